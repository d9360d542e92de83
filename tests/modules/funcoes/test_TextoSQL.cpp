#include "modules/funcoes/ParametrosNoTexto.h"
#include "modules/funcoes/TextoSQL.h"

#include "db/SQLDataSet.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(TextoSQL, DataHoraComOpcaoDoDia)
{
  const QDate d(2024, 3, 15);
  EXPECT_EQ(DateTimeToSQLDateTime(u"INTERBASE"_qs, QDateTime(d, QTime(0, 0)), doEndDay),
            u"CAST('2024-03-15 23:59:59' AS TIMESTAMP)"_qs);
  // The day options do not drop a time of day the value already has.
  EXPECT_EQ(DateTimeToSQLDateTime(u"INTERBASE"_qs, QDateTime(d, QTime(10, 0)), doBeginDay),
            u"CAST('2024-03-15 10:00:00' AS TIMESTAMP)"_qs);
  EXPECT_EQ(DateTimeToSQLDateTime(u"ORACLE"_qs, QDateTime(d, QTime(10, 5, 7)), doNone),
            u"TO_DATE('15/03/2024 10:05:07', 'DD/MM/YYYY HH24:MI:SS')"_qs);
}

TEST(TextoSQL, FiltroDeEmpresasERevendas)
{
  EXPECT_EQ(SQLEmpresaRevenda(u"1.1;1.2"_qs, u"EMPRESA"_qs, u"REVENDA"_qs, 0, u";"_qs),
            u"(EMPRESA = 1 and REVENDA = 1) or (EMPRESA = 1 and REVENDA = 2)"_qs);
  EXPECT_EQ(SQLEmpresaRevenda(u"1.1;1.2"_qs, u"EMPRESA"_qs, u"REVENDA"_qs, 1, u";"_qs), u"EMPRESA in (1,1)"_qs);
  EXPECT_EQ(SQLEmpresaRevenda(u"1.1;2.3"_qs, u"EMPRESA"_qs, u"REVENDA"_qs, 2, u";"_qs), u"1,2"_qs);
  EXPECT_EQ(SQLEmpresaRevenda(QString(), u"EMPRESA"_qs, u"REVENDA"_qs, 0, u";"_qs), QString());
  EXPECT_EQ(SQLEmpresaRevenda(QString(), u"EMPRESA"_qs, u"REVENDA"_qs, 1, u";"_qs), u"EMPRESA in ()"_qs);
  // A typed list cannot carry SQL of its own.
  EXPECT_THROW(SQLEmpresaRevenda(u"1.1 or 1=1"_qs, u"EMPRESA"_qs, u"REVENDA"_qs, 0, u";"_qs),
               std::invalid_argument);
  EXPECT_THROW(SQLEmpresaRevenda(u"1);drop table X;--.1"_qs, u"EMPRESA"_qs, u"REVENDA"_qs, 2, u";"_qs),
               std::invalid_argument);
}

TEST(TextoSQL, ChavesCompostasIdaEVolta)
{
  const QStringList lChaves = SeparaCamposChave(u"1,2;3,4"_qs, u";"_qs, false, u","_qs);
  EXPECT_EQ(lChaves, (QStringList{u"1<|>2"_qs, u"3<|>4"_qs}));
  EXPECT_EQ(AgrupaCamposChave(lChaves, u";"_qs, false, u","_qs), u"1,2;3,4"_qs);
  EXPECT_EQ(AgrupaCamposChave(lChaves, u";"_qs, true, u","_qs), u"'1,2';'3,4'"_qs);
  EXPECT_EQ(SeparaCamposChave(u"'1,2';'3,4'"_qs, u";"_qs, true, u","_qs), lChaves);
  EXPECT_TRUE(SeparaCamposChave(u"   "_qs, u";"_qs, false, u","_qs).isEmpty());
  EXPECT_EQ(AgrupaCamposChave(QStringList(), u";"_qs, true, u","_qs), QString());
  EXPECT_EQ(SeparaCamposChave(u"'A''"_qs, u";"_qs, false, u","_qs), QStringList{u"A"_qs});
}

TEST(TextoSQL, TrocaDeTextoDataIsoELista)
{
  EXPECT_EQ(ReplaceString("abcabc", "x", "y"), QByteArray("abcabc"));
  EXPECT_EQ(ReplaceString("aaa", "aa", "b"), QByteArray("ba"));
  EXPECT_EQ(ReplaceString("abc", "", "y"), QByteArray("abc"));
  EXPECT_EQ(ReplaceString("", "a", "y"), QByteArray());

  EXPECT_EQ(StrParaData(u"2024-03-15"_qs), QDate(2024, 3, 15));
  EXPECT_EQ(StrParaData(u"2024/03/15T10:00"_qs), QDate(2024, 3, 15));
  EXPECT_EQ(StrParaData(u"abcdefghij"_qs), QDate(1980, 1, 1));
  EXPECT_THROW(StrParaData(u"2023-02-30"_qs), std::invalid_argument);

  QStringList l{u"x"_qs};
  SeparaLista(u" Nome; Valor ;"_qs, l);
  EXPECT_EQ(l, (QStringList{u"Nome"_qs, u" Valor "_qs, QString()}));
  SeparaLista(u"  "_qs, l);
  EXPECT_TRUE(l.isEmpty());
}

namespace {

struct TCasoTexto
{
  const char* sBanco;
  bool bSoComSubSelect;
  const char* sTexto;
  std::vector<std::pair<const char*, QVariant>> lParametros;
  const char* sEsperado;
  int iParametrosDepois;
};

} // namespace

TEST(ParametrosNoTexto, EscritaNoSQLServerEParametrosNosDemais)
{
  const TCasoTexto aCasos[] = {
      // On SQL Server the values go into the text behind their markers (the converter trims the
      // text it is given); no parameter is left.
      {"SQLSERVER", false, "select * from FOR_FORD_FACIL where EMPRESA = :Empresa and REVENDA = :Revenda order by CONTATO",
       {{"Empresa", 3}, {"Revenda", 7}},
       "select * from FOR_FORD_FACIL where EMPRESA = /*Empresa*/'3' and REVENDA = /*Revenda*/'7' order by CONTATO", 0},
      // Twice referenced, written in capitals, closed by a parenthesis; a comma stops the match.
      {"SQLSERVER", false, "select A from T where (B = :Empresa) or C = :EMPRESA and D in (:Empresa, 1)",
       {{"Empresa", 5}},
       "select A from T where (B = /*Empresa*/'5') or C = /*Empresa*/'5' and D in (:Empresa, 1)", 1},
      // Quotes of a value are doubled: the value cannot end its literal.
      {"SQLSERVER", false, "select A from T where NOME = :Nome ", {{"Nome", u"O'Brien' or 1=1 --"_qs}},
       "select A from T where NOME = /*Nome*/'O''Brien'' or 1=1 --'", 0},
      // An empty value is not written and stays a parameter.
      {"SQLSERVER", false, "select A from T where B = :B and C = :C", {{"B", 1}, {"C", QVariant()}},
       "select A from T where B = /*B*/'1' and C = :C", 1},
      // Other kinds keep their parameters; only the conversion runs.
      {"INTERBASE", false, "select A from T where B = :B", {{"B", 1}}, "select A from T where B = :B", 1},
      // The credit module writes values only into a nested query.
      {"SQLSERVER", true, "select A from T where B = :B", {{"B", 1}}, "select A from T where B = :B", 1},
      {"SQLSERVER", true, "select A from T where B in (select C from U where D = :D)", {{"D", 5}},
       "select A from T where B in (select C from U where D = /*D*/'5')", 0},
  };
  for (const TCasoTexto& caso : aCasos) {
    SCOPED_TRACE(caso.sTexto);
    TSQLDataSet sds;
    sds.SetCommandText(QString::fromUtf8(caso.sTexto));
    for (const auto& [sNome, vValor] : caso.lParametros)
      sds.Params().ParamByName(QString::fromUtf8(sNome)).SetValue(vValor);
    EscreveParametrosNoTexto(&sds, {QString::fromLatin1(caso.sBanco), 1, caso.bSoComSubSelect});
    EXPECT_EQ(sds.CommandText().toStdString(), caso.sEsperado);
    EXPECT_EQ(sds.Params().Count(), caso.iParametrosDepois);
  }
}

TEST(ParametrosNoTexto, ValorRenovadoNumTextoJaEscrito)
{
  QString sTexto = u"select A from T where B = /*B*/'1' and C = /*C*/'it''s' and D = /*D*/X "_qs;
  EXPECT_TRUE(EscreveParametroNoTexto(sTexto, u"b"_qs, u"22"_qs));
  EXPECT_TRUE(EscreveParametroNoTexto(sTexto, u"C"_qs, u"no"_qs));
  EXPECT_TRUE(EscreveParametroNoTexto(sTexto, u"D"_qs, u"4"_qs));
  EXPECT_FALSE(EscreveParametroNoTexto(sTexto, u"E"_qs, QString()));
  EXPECT_EQ(sTexto, u"select A from T where B = /*b*/'22'  and C = /*C*/'no'  and D = /*D*/'4' "_qs);

  QString sFim = u"select A from T where B = /*B*/'1'"_qs;
  EscreveParametroNoTexto(sFim, u"B"_qs, u"9"_qs);
  EXPECT_EQ(sFim, u"select A from T where B = /*B*/'9'"_qs);
}

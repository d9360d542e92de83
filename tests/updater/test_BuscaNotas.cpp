#include "db/ClientDataSet.h"
#include "updater/BuscaNotas.h"

#include "tests/support/CapturaComandos.h"
#include "tests/support/ConexaoTeste.h"

#include <gtest/gtest.h>

namespace {

// Stored documents: 1 and 2 from issuer 01.234.567/0001-95 (a company customer), 3 from another
// issuer, 4 a freight document, 5 without an entered invoice, 6 whose invoice is still open.
class BuscaNotas : public ::testing::Test
{
protected:
  void SetUp() override
  {
    QStringList l{
        u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO) values ('E01')"_qs,
        u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO) values ('E02')"_qs,
        u"insert into FAT_CLIENTE (CLIENTE, NOME) values (10, 'AUTOPECAS LTDA')"_qs,
        u"insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (10, '01234567000195')"_qs,
    };
    const std::tuple<int, int, int, qint64, const char*, const char*, const char*, const char*> aDocs[] = {
        {1, 100, 1, 1234567000195, "2024-03-01", "N", "E01", "F"},
        {2, 101, 2, 1234567000195, "2024-03-15", "N", "E02", "F"},
        {3, 102, 1, 99888777000166, "2024-03-31", "N", "E01", "F"},
        {4, 103, 1, 1234567000195, "2024-03-02", "S", "E01", "F"},
        {5, 104, 1, 1234567000195, "2024-03-02", "N", nullptr, nullptr},
        {6, 105, 1, 1234567000195, "2024-03-02", "N", "E01", "A"},
    };
    for (const auto& [iSeq, iNumero, iSerie, iCNPJ, sData, sFrete, sTransacao, sStatus] : aDocs) {
      const QString sChave = u"3524030123456700019555001%1"_qs.arg(iSeq, 19, 10, QChar(u'0'));
      l.append(
          u"insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE, CNPJ_EMISSOR, NUMERO_NOTA_FISCAL,"
          " SERIE_NOTA_FISCAL, DTA_EMISSAO, CONHECIMENTO_FRETE, XML_NOTA) values (%1, '%2', %3, %4, %5, '%6', '%7',"
          " '<NFe/>')"_qs.arg(iSeq)
              .arg(sChave)
              .arg(iCNPJ)
              .arg(iNumero)
              .arg(iSerie)
              .arg(QString::fromLatin1(sData), QString::fromLatin1(sFrete)));
      if (sTransacao)
        l.append(u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                 " TIPO_TRANSACAO, CONTADOR, STATUS, NFE_CHAVE_ACESSO) values (1, 1, %1, '1', '%2', 1, '%3', '%4')"_qs
                     .arg(iNumero)
                     .arg(QString::fromLatin1(sTransacao), QString::fromLatin1(sStatus), sChave));
    }
    // An invoice of another dealership for document 3.
    l.append(u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, STATUS, NFE_CHAVE_ACESSO) select 1, 2, 102, '1', 'E01', 1, 'F', CHAVE_NFE"
             " from FAT_XMLNFE_RECEBIDO where SEQUENCIA = 3"_qs);
    con.Banco().Executa(l);
    filtro.Empresa = filtro.Revenda = 1;
  }

  // The sequences found, in order, and the issuer names by sequence.
  QList<int> Busca()
  {
    std::unique_ptr<TClientDataSet> cds = AbreConsulta(con.Conexao(), SQLBuscaNotas(filtro, u"INTERBASE"_qs), &sErro);
    EXPECT_TRUE(cds) << sErro.toStdString();
    QList<int> l;
    lNomes.clear();
    if (cds)
      for (cds->First(); !cds->Eof(); cds->Next()) {
        l.append(cds->FieldByName(u"SEQUENCIA"_qs)->AsInteger());
        lNomes.append(cds->FieldByName(u"RAZAO_SOCIAL"_qs)->AsString());
      }
    std::sort(l.begin(), l.end());
    return l;
  }

  TConexaoTeste con;
  TFiltroBusca filtro;
  QStringList lNomes;
  QString sErro;
};

TEST_F(BuscaNotas, SoNotasEntradasEFechadasDaRevenda)
{
  EXPECT_EQ(Busca(), (QList<int>{1, 2, 3}));
  filtro.Revenda = 2;
  EXPECT_EQ(Busca(), QList<int>{3});
  EXPECT_EQ(lNomes, QStringList{QString()}); // issuer not among the customers
  filtro.Empresa = 2;
  EXPECT_TRUE(Busca().isEmpty());
}

TEST_F(BuscaNotas, CadaFiltro)
{
  filtro.iNumero = 101;
  EXPECT_EQ(Busca(), QList<int>{2});
  // The issuer's name: the CNPJ stored without its leading zero, padded back to 14 digits.
  EXPECT_EQ(lNomes, QStringList{u"AUTOPECAS LTDA"_qs});
  filtro.iNumero = 0;

  filtro.iSerie = 1;
  EXPECT_EQ(Busca(), (QList<int>{1, 3}));
  filtro.iSerie = 0;

  filtro.CNPJ = 99888777000166;
  EXPECT_EQ(Busca(), QList<int>{3});
  filtro.CNPJ.reset();

  filtro.dInicial = QDate(2024, 3, 2);
  filtro.dFinal = QDate(2024, 3, 31);
  EXPECT_EQ(Busca(), (QList<int>{2, 3}));
  filtro.dFinal = QDate(); // one date alone filters nothing
  EXPECT_EQ(Busca(), (QList<int>{1, 2, 3}));
  filtro.dInicial = QDate();

  filtro.lTransacoes = {u"E02"_qs};
  EXPECT_EQ(Busca(), QList<int>{2});
  filtro.lTransacoes = {u"E01"_qs, u"E02"_qs};
  EXPECT_EQ(Busca(), (QList<int>{1, 2, 3}));
  filtro.lTransacoes = {u"E'--"_qs};
  EXPECT_TRUE(Busca().isEmpty());
}

// The issuer's CNPJ: the numeric column padded to 14 digits, else characters 7 to 20 of the key.
TEST_F(BuscaNotas, ExpressaoDoEmitentePorBanco)
{
  EXPECT_EQ(ExpressaoCNPJEmissor(u"ORACLE"_qs),
            u"coalesce(lpad(FXR.CNPJ_EMISSOR,14,'0'), substr(FXR.CHAVE_NFE, 7, 14))"_qs);
  EXPECT_EQ(ExpressaoCNPJEmissor(u"SQLSERVER"_qs),
            u"coalesce(RIGHT(REPLICATE('0', 14) + cast(FXR.CNPJ_EMISSOR as varchar(14)), 14),"
            " RIGHT(LEFT(FXR.CHAVE_NFE, 20), 14))"_qs);
  EXPECT_TRUE(SQLBuscaNotas(filtro, u"SQLSERVER"_qs).sComando.contains(u"REPLICATE"_qs));
  // DB2 has neither REPLICATE nor "+" between texts.
  EXPECT_EQ(ExpressaoCNPJEmissor(u"DB2"_qs),
            u"coalesce(lpad(cast(FXR.CNPJ_EMISSOR as varchar(14)),14,'0'), RIGHT(LEFT(FXR.CHAVE_NFE, 20), 14))"_qs);
  EXPECT_FALSE(SQLBuscaNotas(filtro, u"DB2"_qs).sComando.contains(u"REPLICATE"_qs));
  // The search of the other kinds goes to their dialect check, with either kind of CNPJ.
  for (const char* sBanco : {"ORACLE", "SQLSERVER", "DB2"}) {
    filtro.CNPJ = 1234567000195;
    CapturaConsultaDoTipo(QLatin1String(sBanco), SQLBuscaNotas(filtro, QLatin1String(sBanco)).sComando);
    filtro.CNPJ.reset();
    filtro.CNPJAlfanumerico = u"12ABC34501DE35"_qs;
    const TConsultaParametros c = SQLBuscaNotas(filtro, QLatin1String(sBanco));
    EXPECT_EQ(c.lParametros.value(u"CNPJ"_qs), u"12ABC34501DE35"_qs) << sBanco;
    EXPECT_FALSE(c.sComando.contains(u"12ABC"_qs)) << sBanco;
    CapturaConsultaDoTipo(QLatin1String(sBanco), c.sComando);
    filtro.CNPJAlfanumerico.clear();
  }
}

// An issuer whose CNPJ has letters (the published example 12.ABC.345/01DE-35): the numeric
// column is empty, the key holds it; found by it and named by the customer of that CNPJ. A
// numeric CNPJ finds what it found before, the document of the alphanumeric one not among them.
TEST_F(BuscaNotas, EmitenteComCnpjAlfanumerico)
{
  const QString sChave = u"41170712ABC34501DE35550010000463201612756521"_qs;
  con.Banco().Executa(
      {u"insert into FAT_CLIENTE (CLIENTE, NOME) values (30, 'FORNECEDOR ALFANUMERICO LTDA')"_qs,
       u"insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (30, '12ABC34501DE35')"_qs,
       u"insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE, CNPJ_EMISSOR, NUMERO_NOTA_FISCAL,"
       " SERIE_NOTA_FISCAL, DTA_EMISSAO, CONHECIMENTO_FRETE, XML_NOTA) values (7, '%1', null, 46320, 1,"
       " '2024-03-05', 'N', '<NFe/>')"_qs.arg(sChave),
       u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
       " CONTADOR, STATUS, NFE_CHAVE_ACESSO) values (1, 1, 46320, '1', 'E01', 1, 'F', '%1')"_qs.arg(sChave)});
  filtro.CNPJAlfanumerico = u"12ABC34501DE35"_qs;
  EXPECT_EQ(Busca(), QList<int>{7});
  EXPECT_EQ(lNomes, QStringList{u"FORNECEDOR ALFANUMERICO LTDA"_qs});
  filtro.CNPJAlfanumerico = u"12ABC34501DE36"_qs;
  EXPECT_TRUE(Busca().isEmpty());
  filtro.CNPJAlfanumerico.clear();
  filtro.CNPJ = 1234567000195;
  EXPECT_EQ(Busca(), (QList<int>{1, 2}));
  filtro.CNPJ.reset();
  EXPECT_EQ(Busca(), (QList<int>{1, 2, 3, 7}));
}

// The documents' invoices are found through the access key's index, with the index statistics
// the schema leaves (those of the empty tables) and many more invoices than documents, as a
// dealership's database holds them: the primary key, which begins with the company and
// dealership, is no road into the headers (through it the engine reads every invoice of the
// dealership for each document).
TEST_F(BuscaNotas, NotasPeloIndiceDaChave)
{
  con.Banco().Executa({u"execute block as declare n integer = 1; begin while (n <= 500) do begin"
                       " insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                       " TIPO_TRANSACAO, CONTADOR, STATUS, NFE_CHAVE_ACESSO) values (1, 1, 1000 + :n, '1', 'E01', 1,"
                       " 'F', lpad(:n, 44, '0')); n = n + 1; end end"_qs});
  // The plan of the issuer's name sub-select first, then that of the search.
  const QString sPlano = u"PLAN JOIN (FXR INDEX (PK_FAT_XMLNFE_RECEBIDO), FMC INDEX (IX_FAT_MOVIMENTO_CAPA_CHAVE),"
                         " TT INDEX (PK_FAT_TIPO_TRANSACAO))"_qs;
  for (const QStringList& lTransacoes : {QStringList(), QStringList{u"E01"_qs, u"E02"_qs}}) {
    filtro.lTransacoes = lTransacoes;
    EXPECT_EQ(con.Plano(SQLBuscaNotas(filtro, u"INTERBASE"_qs).sComando).section(u'\n', 1), sPlano);
  }
  EXPECT_EQ(Busca(), (QList<int>{1, 2, 3}));
}

TEST_F(BuscaNotas, ServicosPorClienteEPeriodo)
{
  con.Banco().Executa({u"update FAT_CLIENTE set CGCCPF = 1234567000195"_qs,
                       u"update FAT_MOVIMENTO_CAPA set CLIENTE = 10, VAL_ICMS = 1, DTA_ENTRADA_SAIDA = '2024-03-05'"
                       " where NUMERO_NOTA_FISCAL in (100, 101)"_qs});
  filtro.CNPJ = 1234567000195;
  filtro.dInicial = QDate(2024, 3, 1);
  filtro.dFinal = QDate(2024, 3, 5);
  filtro.lRevendas = {1};
  std::unique_ptr<TClientDataSet> cds = AbreConsulta(con.Conexao(), SQLBuscaNotasServico(filtro), &sErro);
  ASSERT_TRUE(cds) << sErro.toStdString();
  ASSERT_EQ(cds->RecordCount(), 2);
  EXPECT_EQ(cds->FieldByName(u"CNPJ_CLIENTE"_qs)->AsString(), u"1234567000195"_qs);
  EXPECT_EQ(cds->FieldByName(u"RAZAO_SOCIAL"_qs)->AsString(), u"AUTOPECAS LTDA"_qs);
  filtro.iSerie = 2;
  cds = AbreConsulta(con.Conexao(), SQLBuscaNotasServico(filtro), &sErro);
  ASSERT_TRUE(cds);
  EXPECT_EQ(cds->RecordCount(), 0);
  filtro.iSerie = 0;

  // The services page's period bounds the entry date too, beside the search tab's.
  for (const auto& [dInicial, iNotas] : {std::pair{QDate(2024, 3, 5), 2}, std::pair{QDate(2024, 3, 6), 0}}) {
    filtro.dInicialServicos = dInicial;
    filtro.dFinalServicos = QDate(2024, 3, 31);
    cds = AbreConsulta(con.Conexao(), SQLBuscaNotasServico(filtro), &sErro);
    ASSERT_TRUE(cds) << sErro.toStdString();
    EXPECT_EQ(cds->RecordCount(), iNotas) << dInicial.toString(Qt::ISODate).toStdString();
  }
}

} // namespace

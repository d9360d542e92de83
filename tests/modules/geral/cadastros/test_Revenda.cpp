// Dealership rules on a real database: CNPJ root and validity, defaults of a new dealership,
// FlyChat fields, the single head office, the e-commerce price stamp and the copy of a master
// company's dealership settings, checked column by column.
#include "tests/modules/geral/cadastros/CadastrosTeste.h"

#include "modules/geral/cadastros/ColunasCopiaRevenda.h"

#include <QSqlError>
#include <QSqlField>

namespace {

// The first eight digits are the root and the last two are check digits. CnpjMatriz and CnpjFilial
// share the root 12345678, so both fit one company. CnpjOutraRaiz has correct check digits, so it
// can fail on the root 11222333 alone.
constexpr const char* CnpjMatriz = "12345678000195";
constexpr const char* CnpjFilial = "12345678000276";
constexpr const char* CnpjOutraRaiz = "11222333000181";

// Fixture for the dealership tests. Each test adds its own rows with Executa, opens the dataset
// through AbreRevendas, changes fields through Define and posts, then compares the tables, the
// change log and the messages collected in dialogo.
class Revenda : public CadastrosTeste
{
protected:
  void SetUp() override
  {
    // Company 5 gets dealership 1, the source of the CNPJ root. Company 2 deliberately gets none,
    // so the case without a root can be tested. Tests that count or list GER_REVENDA must reckon
    // with the row (5, 1).
    Executa({"insert into GER_EMPRESA (EMPRESA) values (1)", "insert into GER_EMPRESA (EMPRESA) values (2)",
             "insert into GER_EMPRESA (EMPRESA) values (5)",
             QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ) values (5, 1, '%1')")
                 .arg(QLatin1String(CnpjMatriz))});
  }

  // Opens the dealerships of the company (the application's company during the open).
  TClientDataSet* AbreRevendas(int iEmpresa)
  {
    // The company has to be set before the open. Both datasets are closed first so that rows a
    // test has just inserted, or another company, are read afresh.
    Apl().SetEmpresa(iEmpresa);
    TClientDataSet* cds = Cds("cdsRevenda");
    cds->Close();
    Cds("cdsEmpresa")->Close();
    cds->Open();
    return cds;
  }

  // Callers put the dataset into insert or edit state with Append or Edit before using this.
  void Define(TClientDataSet* cds, const char* sCampo, const QVariant& v)
  {
    cds->FieldByName(QString::fromLatin1(sCampo))->SetValue(v);
  }
};

// Follows a new dealership from the values Append fills in to the stored row and its log entry.
TEST_F(Revenda, NovaRevendaComecaComARaizDoCnpjDaRevenda1EOsPadroes)
{
  TClientDataSet* cds = AbreRevendas(5);
  // The 0 after the first semicolon keeps the mask's punctuation out of the field, so a CNPJ is
  // held as 14 bare digits.
  EXPECT_EQ(cds->FieldByName(QStringLiteral("CNPJ"))->EditMask(), QStringLiteral("99\\.999\\.999\\.0000\\-00;0;_"));
  // Here the 1 after the first semicolon stores the literals too. The user types hours and
  // minutes, and the escaped zeros fix the seconds at 00.
  EXPECT_EQ(cds->FieldByName(QStringLiteral("HORARIO_BLOQUEIO_INI"))->EditMask(), QStringLiteral("!90:00:\\0\\0;1;_"));
  EXPECT_EQ(cds->FieldByName(QStringLiteral("HORARIO_BLOQUEIO_FIM"))->EditMask(), QStringLiteral("!90:00:\\0\\0;1;_"));
  cds->Append();
  // The root of dealership 1 of company 5: 12345678000195 gives 12345678, and the user completes
  // the remaining six digits.
  EXPECT_EQ(cds->FieldByName(QStringLiteral("CNPJ"))->AsString(), QStringLiteral("12345678"));
  EXPECT_EQ(cds->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(), 5);
  EXPECT_EQ(cds->FieldByName(QStringLiteral("DTA_PROCESSAMENTO"))->AsDateTime().date(), QDate::currentDate());
  for (const char* sCampo : {"DESC_ICMS", "SEPARAR_NOTAS_PECAS_ST", "BLOQ_VENDA_VEIC_NOVO_OS_INT",
                             "BLOQ_VENDA_VEIC_USADO_OS_INT", "CDCI_AUTOMATICO", "ESTPECAS_ST", "SOMA_FRETEPF_ICMRET"})
    EXPECT_EQ(cds->FieldByName(QString::fromLatin1(sCampo))->AsString(), QStringLiteral("N")) << sCampo;
  for (const char* sCampo :
       {"PCT_IR", "PCT_IR_SERVICOS_GOVERNO", "PCT_ISSQN", "PCT_PIS", "PCT_COFINS", "MARGEM_LUCRO"}) {
    // Checked apart from the value, so that an unset field cannot pass for a default of zero.
    EXPECT_FALSE(cds->FieldByName(QString::fromLatin1(sCampo))->IsNull()) << sCampo;
    EXPECT_EQ(cds->FieldByName(QString::fromLatin1(sCampo))->AsFloat(), 0.0) << sCampo;
  }
  // This one default is S, unlike the flags above. BancoSemAsColunasDoFlyChatPulaAVerificacao
  // covers a table that lacks the column.
  EXPECT_EQ(cds->FieldByName(QStringLiteral("EH_ENCERRAMES_CONVERSAO"))->AsString(), QStringLiteral("S"));

  Define(cds, "REVENDA", 2);
  // Replaces the prefilled root, which is not a complete CNPJ, with a full number of the same
  // root.
  Define(cds, "CNPJ", QLatin1String(CnpjFilial));
  cds->Post();
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
  EXPECT_EQ(Valor("select CNPJ from GER_REVENDA where EMPRESA = 5 and REVENDA = 2").toString(),
            QLatin1String(CnpjFilial));
  EXPECT_EQ(Logs(), QStringList{QStringLiteral("I|GER_REVENDA")});
}

// Without a dealership 1 there is no root to copy, so the CNPJ starts empty while the company
// number is still filled in.
TEST_F(Revenda, CompanhiaSemRevenda1DeixaOCnpjVazio)
{
  TClientDataSet* cds = AbreRevendas(2);
  cds->Append();
  EXPECT_TRUE(cds->FieldByName(QStringLiteral("CNPJ"))->AsString().isEmpty());
  EXPECT_EQ(cds->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(), 2);
  cds->Cancel();
}

TEST_F(Revenda, CnpjInvalidoOuDeOutraRaizERecusado)
{
  TClientDataSet* cds = AbreRevendas(5);
  // The first case has wrong check digits: branch 0001 of this root ends in 95, not 00. The second
  // is CnpjFilial with punctuation, refused because the field must hold bare digits. The third is
  // valid in itself but starts with 11222333 instead of 12345678, which brings the other message
  // and an error instead of a warning.
  struct TCaso
  {
    const char* sCnpj;
    const char* sMensagem;
    TMsgDlgType eTipo;
  } casos[] = {
      {"12345678000100", "CNPJ informado não é válido.", mtWarning},
      {"12.345.678/0002-76", "CNPJ informado não é válido.", mtWarning},
      {CnpjOutraRaiz, "[Erro 2011] Parte inicial do CNPJ deve ser igual em todas as revendas cadastradas.", mtError},
  };
  for (const TCaso& c : casos) {
    // The count below is per case, so messages of the previous pass must go first.
    dialogo.Mensagens.clear();
    cds->Append();
    Define(cds, "REVENDA", 3);
    Define(cds, "CNPJ", QString::fromUtf8(c.sCnpj));
    EXPECT_THROW(cds->Post(), EOperacaoCancelada) << c.sCnpj;
    // Fatal on purpose: the next lines read the first message, which an empty list does not have.
    ASSERT_EQ(dialogo.Mensagens.size(), 1) << c.sCnpj;
    EXPECT_EQ(dialogo.Mensagens.first().sMensagem, QString::fromUtf8(c.sMensagem));
    EXPECT_EQ(dialogo.Mensagens.first().Tipo, c.eTipo);
    // The record keeps the user's values in insert state.
    EXPECT_EQ(cds->State(), dsInsert);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("CNPJ"))->AsString(), QString::fromUtf8(c.sCnpj));
    // Leaves insert state so that the next case starts with a fresh Append.
    cds->Cancel();
  }
  // The row from SetUp is the one left: no refused record reached the table or the log.
  EXPECT_EQ(Valor("select count(*) from GER_REVENDA").toInt(), 1);
  EXPECT_TRUE(Logs().isEmpty());
}

TEST_F(Revenda, FlyChatListaOsCamposQueFaltamNaOrdem)
{
  TClientDataSet* cds = AbreRevendas(5);
  cds->Edit();
  Define(cds, "USA_INTEGRACAO_FLYCHAT", QStringLiteral("S"));
  Define(cds, "TIPO_TRANSACAO_FLYCHAT", QStringLiteral("VD1"));
  // A user of 0 counts as missing, just like the department, which is never set here. The
  // transaction type and the sellers are filled in and so must not be listed.
  Define(cds, "USUARIO_FLYCHAT", 0);
  Define(cds, "VENDEDORES_FLYCHAT", QStringLiteral("1,2"));
  EXPECT_THROW(cds->Post(), EOperacaoCancelada);
  // All missing fields come in a single message, each on a line ended by CR LF, with the user
  // ahead of the department.
  EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("ATENÇÃO. É necessário informar os campos abaixo: \r\n"
                                                    "Usuário na aba FlyChats.\r\nDepartamento na aba FlyChats.\r\n")});
  EXPECT_EQ(cds->State(), dsEdit);
  // The refused post kept the edit and its values, so supplying the two missing fields is enough
  // for the second post.
  Define(cds, "USUARIO_FLYCHAT", 4);
  Define(cds, "DEPARTAMENTO_FLYCHAT", 2);
  cds->Post();
  EXPECT_EQ(Valor("select USUARIO_FLYCHAT from GER_REVENDA where EMPRESA = 5").toInt(), 4);
}

TEST_F(Revenda, BancoSemAsColunasDoFlyChatPulaAVerificacao)
{
  // Takes away the five FlyChat columns and the one behind the S default, so both the check and
  // the defaults must cope with absent fields.
  Executa({"alter table GER_REVENDA drop USA_INTEGRACAO_FLYCHAT", "alter table GER_REVENDA drop TIPO_TRANSACAO_FLYCHAT",
           "alter table GER_REVENDA drop USUARIO_FLYCHAT", "alter table GER_REVENDA drop VENDEDORES_FLYCHAT",
           "alter table GER_REVENDA drop DEPARTAMENTO_FLYCHAT",
           "alter table GER_REVENDA drop EH_ENCERRAMES_CONVERSAO"});
  // The module's connection reads the table's new shape once it connects again.
  con.Conexao().SQLConnection()->Close();
  con.Conexao().SQLConnection()->Open();
  TClientDataSet* cds = AbreRevendas(5);
  cds->Append();
  // FindField gives a null pointer for an absent field, which makes it fit for this question.
  EXPECT_EQ(cds->FindField(QStringLiteral("EH_ENCERRAMES_CONVERSAO")), nullptr);
  Define(cds, "REVENDA", 2);
  Define(cds, "CNPJ", QLatin1String(CnpjFilial));
  cds->Post();
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
  EXPECT_EQ(Valor("select count(*) from GER_REVENDA").toInt(), 2);
}

TEST_F(Revenda, UmaSoMatrizEmTodoOBanco)
{
  // Together with (5, 1) from SetUp this makes five dealerships in three companies, with (1, 1) as
  // the current head office.
  Executa(
      {"insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, EMPRESA_REVENDA_MATRIZ) values (1, 1, '12345678000195', 'S')",
       "insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ) values (1, 2, '12345678000276')",
       "insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ) values (2, 1, '11222333000181')",
       "insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ) values (2, 2, '11222333000262')"});
  const QString sMatrizes =
      QStringLiteral("select EMPRESA, REVENDA, EMPRESA_REVENDA_MATRIZ from GER_REVENDA order by EMPRESA, REVENDA");
  // A lower-case mark is no head office: nothing else changes.
  TClientDataSet* cds = AbreRevendas(2);
  ASSERT_TRUE(cds->Locate(QStringLiteral("REVENDA"), 2));
  cds->Edit();
  Define(cds, "EMPRESA_REVENDA_MATRIZ", QStringLiteral("s"));
  cds->Post();
  // Each row reads company, dealership and mark, and a null mark shows as empty. The old head
  // office (1, 1) still has its S.
  EXPECT_EQ(Linhas(sMatrizes), QStringList({QStringLiteral("1|1|S"), QStringLiteral("1|2|"), QStringLiteral("2|1|"),
                                            QStringLiteral("2|2|s"), QStringLiteral("5|1|")}));
  ASSERT_TRUE(cds->Locate(QStringLiteral("REVENDA"), 1));
  cds->Edit();
  Define(cds, "EMPRESA_REVENDA_MATRIZ", QStringLiteral("S"));
  cds->Post();
  // Naming (2, 1) sets every other row to N, across companies: the old S of (1, 1), the lower-case
  // s of (2, 2) and the nulls of (1, 2) and (5, 1).
  EXPECT_EQ(Linhas(sMatrizes), QStringList({QStringLiteral("1|1|N"), QStringLiteral("1|2|N"), QStringLiteral("2|1|S"),
                                            QStringLiteral("2|2|N"), QStringLiteral("5|1|N")}));
  // One entry per post: the rows reset to N as a side effect get no log entries of their own.
  EXPECT_EQ(Logs(), QStringList({QStringLiteral("A|GER_REVENDA"), QStringLiteral("A|GER_REVENDA")}));
  // An item reads column, old value, new value and key. The old value is empty because the mark
  // was null, and 2-1 is company and dealership.
  EXPECT_EQ(ItensUltimoLog(), QStringList{QStringLiteral("EMPRESA_REVENDA_MATRIZ||S|2-1")});
}

TEST_F(Revenda, MudancaDoPrecoEcommerceCarimbaOsItensIntegrados)
{
  // Each row that must stay unstamped breaks one condition: item 101 is not integrated, item 102
  // has its own index of 2, kit 8 is inactive, kit 9 has no integration row and group G2 belongs
  // to dealership 2. Item 103 has an index of 0, which counts as having none, like the null of
  // item 100.
  Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ) values (1, 1, '12345678000195')",
           "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE) values (1, 100)",
           "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE) values (1, 101)",
           "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, INDICE_VUDEDEDEDIDA) values (1, 102, 2)",
           "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, INDICE_VUDEDEDEDIDA) values (1, 103, 0)",
           "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE) values (1, 1, 100)",
           "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE) values (1, 1, 101)",
           "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE) values (1, 1, 102)",
           "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE) values (1, 1, 103)",
           "insert into PEC_ITENS_INTEGRADOS (EMPRESA, REVENDA, ITEM_ESTOQUE, INTEGRADO) values (1, 1, 100, 'S')",
           "insert into PEC_ITENS_INTEGRADOS (EMPRESA, REVENDA, ITEM_ESTOQUE, INTEGRADO) values (1, 1, 101, 'N')",
           "insert into PEC_ITENS_INTEGRADOS (EMPRESA, REVENDA, ITEM_ESTOQUE, INTEGRADO) values (1, 1, 102, 'S')",
           "insert into PEC_ITENS_INTEGRADOS (EMPRESA, REVENDA, ITEM_ESTOQUE, INTEGRADO) values (1, 1, 103, 'S')",
           "insert into PEC_KIT (EMPRESA, KIT, KIT_ATIVO) values (1, 7, 'S')",
           "insert into PEC_KIT (EMPRESA, KIT, KIT_ATIVO) values (1, 8, 'N')",
           "insert into PEC_KIT (EMPRESA, KIT, KIT_ATIVO) values (1, 9, 'S')",
           "insert into PEC_KITS_INTEGRADOS (EMPRESA, REVENDA, KIT, INTEGRADO) values (1, 1, 7, 'S')",
           "insert into PEC_KITS_INTEGRADOS (EMPRESA, REVENDA, KIT, INTEGRADO) values (1, 1, 8, 'S')",
           "insert into PEC_GRUPOS_INTEGRADOS (EMPRESA, REVENDA, GRUPO) values (1, 1, 'G1')",
           "insert into PEC_GRUPOS_INTEGRADOS (EMPRESA, REVENDA, GRUPO) values (1, 2, 'G2')"});
  // The leading letter tells the three tables apart in one list, so group G1 reads GG1.
  const QString sCarimbos = QStringLiteral(
      "select 'I' || ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where DTA_ALTER_PRECO_ECOMMERCE is not null union all "
      "select 'K' || KIT from PEC_KIT where DTA_ULTIMA_ALTERACAO is not null union all "
      "select 'G' || GRUPO from PEC_GRUPOS_INTEGRADOS where DTA_ALTERACAO is not null");
  TClientDataSet* cds = AbreRevendas(1);
  // Another setting changes nothing of the stamps.
  cds->Edit();
  Define(cds, "NOME_FANTASIA", QStringLiteral("Matriz"));
  cds->Post();
  EXPECT_TRUE(Linhas(sCarimbos).isEmpty());
  cds->Edit();
  // Changing this default coefficient is what triggers the stamps. The name change above went
  // through the same post without any.
  Define(cds, "COEF_PADRAO_VUDEDEDEDIDA", 1.5);
  cds->Post();
  QStringList lCarimbos = Linhas(sCarimbos);
  // The union has no order of its own, so the list is sorted before it is compared.
  lCarimbos.sort();
  EXPECT_EQ(lCarimbos,
            QStringList({QStringLiteral("GG1"), QStringLiteral("I100"), QStringLiteral("I103"), QStringLiteral("K7")}));
  // The stamp is the database clock.
  EXPECT_LE(qAbs(Valor("select DTA_ALTER_PRECO_ECOMMERCE from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE = 100")
                     .toDateTime()
                     .secsTo(QDateTime::currentDateTime())),
            3600 * 24);
}

// A value of a column of GER_REVENDA for the copy test: different per column and per row.
QVariant ValorDaColuna(const QSqlField& campo, int iColuna, int iRow)
{
  // The value must suit the column's type, or the update would fail or alter it. Callers pass row
  // numbers 1 to 3.
  switch (campo.metaType().id()) {
  case QMetaType::Int:
  case QMetaType::LongLong:
  // Column 12 in row 2 gives 122. Rows stay below 10, so no two columns share a value, and the
  // highest, 3053 for column 305, still fits a short integer.
  case QMetaType::Short: return iColuna * 10 + iRow;
  // Quarters are exact in binary and need just two decimals, so they come back unchanged: column
  // 12 in row 2 gives 12.5.
  case QMetaType::Double: return iColuna + iRow / 4.0;
  case QMetaType::QDate: return QDate(2024, 1, 1).addDays(iColuna * 2 + iRow);
  case QMetaType::QTime:
  // Two minutes per column and one second per row: column 5 in row 1 gives 08:10:01. Even column
  // 305 stays within the same day.
  case QMetaType::QDateTime: return QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(iColuna * 120 + iRow);
  case QMetaType::QByteArray: return QByteArray("logo-") + QByteArray::number(iRow);
  default: {
    // The driver may give the size in bytes (four per character) or in characters.
    const int iCaracteres = std::max(1, campo.length() / 4);
    // A single character has no room for a column number, so the row shifts the letter: column 12
    // gives L, M and N for rows 1, 2 and 3.
    if (iCaracteres == 1)
      return QString(QChar(u'A' + (iColuna * 3 + iRow) % 26));
    // The row's letter comes first so that rows still differ after the cut: column 123 in row 2
    // gives d123, or d1 in two characters. The index requires a row from 1 to 3.
    return (QString(QChar(u"odt"[iRow - 1])) + QString::number(iColuna)).left(iCaracteres);
  }
  }
}

// A column's value as text to compare (fixed-width texts come back padded).
QString T(const QVariant& v) { return v.toString().trimmed(); }

TEST_F(Revenda, MatrizCopiaAsConfiguracoesParaADestinoColunaAColuna)
{
  // Company 1 is the master and lists 3 and 4 as destinations, with a blank after the comma.
  // Company 3 has a dealership 2 to match the source (1, 2), while company 4 has only a dealership
  // 1.
  Executa({"update GER_EMPRESA set EMPRESA_MASTER = 'S', EMPRESAS_DESTINO = '3, 4' where EMPRESA = 1",
           "insert into GER_EMPRESA (EMPRESA) values (3)", "insert into GER_EMPRESA (EMPRESA) values (4)",
           "insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ) values (1, 1, '12345678000195')",
           "insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ) values (1, 2, '12345678000276')",
           "insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, EMPRESA_REVENDA_MATRIZ) values (3, 2, '98765432000198', "
           "'N')",
           "insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ) values (4, 1, '98765432000198')"});
  QSqlDatabase db = con.Banco().Conexao();
  const QSqlRecord registro = db.record(QStringLiteral("GER_REVENDA"));
  QStringList lColunas;
  for (const ::Cadastros::TColunaCopiaRevenda& c : ::Cadastros::ColunasCopiaRevenda)
    lColunas << QString::fromLatin1(c.sNome);
  // Guards the size of the copy list. A column added to or removed from ColunasCopiaRevenda must
  // be reflected here and in the count of copied columns at the end.
  ASSERT_EQ(lColunas.size(), 306);
  // The source (1, 2) and the destinations (3, 2) and (4, 1) filled with their own values.
  auto preenche = [&](int iEmpresa, int iRevenda, int iRow) {
    QStringList lAtribuicoes;
    for (const QString& c : lColunas)
      lAtribuicoes << c + QStringLiteral(" = ?");
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QStringLiteral("update GER_REVENDA set %1 where EMPRESA = %2 and REVENDA = %3")
                              .arg(lAtribuicoes.join(u','))
                              .arg(iEmpresa)
                              .arg(iRevenda)))
        << q.lastError().text().toStdString();
    // The placeholders are positional, so values are bound in the same column order that built the
    // statement.
    for (int i = 0; i < lColunas.size(); ++i) {
      const QSqlField campo = registro.field(lColunas[i]);
      ASSERT_TRUE(campo.isValid()) << lColunas[i].toStdString();
      q.addBindValue(ValorDaColuna(campo, i, iRow));
    }
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  };
  // Filled before the dataset opens, so that it reads these values. The row numbers 1, 2 and 3
  // mark source, destination and bystander, which shows later whose value a column holds.
  preenche(1, 2, 1);
  preenche(3, 2, 2);
  preenche(4, 1, 3);

  TClientDataSet* cds = AbreRevendas(1);
  ASSERT_TRUE(cds->Locate(QStringLiteral("REVENDA"), 2));
  cds->Edit();
  // The edited field is not itself copied; posting any change to the master's dealership is enough
  // here to send its settings along.
  Define(cds, "NOME_FANTASIA", QStringLiteral("Filial"));
  cds->Post();
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());

  auto linha = [&](int iEmpresa, int iRevenda) {
    QSqlQuery q(db);
    // EXPECT instead of ASSERT, because GoogleTest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(q.exec(
        QStringLiteral("select * from GER_REVENDA where EMPRESA = %1 and REVENDA = %2").arg(iEmpresa).arg(iRevenda)));
    EXPECT_TRUE(q.next());
    return q.record();
  };
  const QSqlRecord origem = linha(1, 2);
  const QSqlRecord destino = linha(3, 2);
  const QSqlRecord outra = linha(4, 1);
  int iCopiadas = 0;
  for (int i = 0; i < lColunas.size(); ++i) {
    const QString& c = lColunas[i];
    const QSqlField campo = registro.field(c);
    // Both lists were built in the same order, so one index serves the column name and its
    // password flag.
    if (::Cadastros::ColunasCopiaRevenda[i].bSenha) {
      // Passwords stay the destination's own.
      EXPECT_EQ(T(destino.value(c)), T(ValorDaColuna(campo, i, 2))) << c.toStdString();
      continue;
    }
    // Rules out a match between two empty values, which would prove nothing about the copy.
    EXPECT_FALSE(origem.value(c).isNull()) << c.toStdString();
    EXPECT_EQ(T(destino.value(c)), T(origem.value(c))) << c.toStdString();
    // Confirms that the post left the source's own settings alone, so the match above comes from
    // the destination having changed.
    EXPECT_EQ(T(origem.value(c)), T(ValorDaColuna(campo, i, 1))) << c.toStdString();
    // The company without that dealership keeps its rows as they were.
    EXPECT_EQ(T(outra.value(c)), T(ValorDaColuna(campo, i, 3))) << c.toStdString();
    ++iCopiadas;
  }
  // The 306 listed columns less the 4 flagged as passwords.
  EXPECT_EQ(iCopiadas, 302);
  // Neither the key, the CNPJ, the head-office mark nor the other columns travel.
  EXPECT_EQ(destino.value(QStringLiteral("CNPJ")).toString(), QStringLiteral("98765432000198"));
  EXPECT_EQ(T(destino.value(QStringLiteral("EMPRESA_REVENDA_MATRIZ"))), QStringLiteral("N"));
  // The source now holds Filial, yet the destination stays null because this column is outside the
  // copy list.
  EXPECT_TRUE(destino.value(QStringLiteral("NOME_FANTASIA")).isNull());
  // No dealership 2 was created for company 4: the copy updates existing rows and adds none.
  EXPECT_EQ(Valor("select count(*) from GER_REVENDA where EMPRESA = 4").toInt(), 1);
}

} // namespace

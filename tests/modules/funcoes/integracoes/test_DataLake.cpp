/*
 * Exercises the data lake exports end to end against a test database and a local HTTP server, so
 * that what leaves the program, what it logs and what it marks as sent can be compared. A test
 * inserts rows, may choose the server's answer in servidor.Responde, starts an export and then
 * waits for it, since posts are answered while AguardaEnviosDataLake runs. After that it reads the
 * recorded posts, the day's log and the ENVIADO_DATALAKE and DTA_ENVIADO_DATALAKE columns. Rows
 * are marked after an accepted post, and the mark waits for the application's open transaction.
 * The vehicle and labour service calls differ: they return after the answer and raise errors to
 * the caller.
 */
#include "tests/app/ServidorHTTPTeste.h"
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/support/DemoAtualizada.h"
#include "tests/support/Espera.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/PortaFechada.h"
#include "tests/support/TravaDeOutroUsuario.h"

#include "app/DialetoBanco.h"
#include "app/GravacaoArquivo.h"
#include "app/RequisicaoREST.h"
#include "db/SQLConnection.h"
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/integracoes/DataLakeVeiculos.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <sys/file.h>
#include <sys/stat.h>

namespace {

// A dealership (company 1, dealership 1, its own customer 900 in the municipality 3550308), a
// registration service on 127.0.0.1 that records every post, and the log beside the "executable".
class DataLake : public FuncoesGeraisTeste
{
protected:
  using FuncoesGeraisTeste::FuncoesGeraisTeste;

  // Sets up the three things the tests read back: the log folder, the session data and the seeded
  // rows. Company 1, dealership 1 and customer 900 belong together: the municipality 3550308 sent
  // as "ibge" is found from the dealership through customer 900 and its CEP 1001000.
  void SetUp() override
  {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its folder
    // or marker.
    ASSERT_TRUE(pasta.isValid());
    // The empty marker file switches the log on. SemArquivoMarcadorNadaEhRegistrado removes it and
    // finds no log although the post still goes out.
    QFile marcador(QDir(pasta.path()).filePath(u"TrovDmsDlkNfe.cfg"_qs));
    ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
    marcador.close();
    TAplicacao& apl = con.Apl();
    apl.DefinePastaExecutavel(pasta.path());
    // These session values are the fallback when a dealership has no row of its own, as
    // ConfiguracaoAmbienteEPadroes shows with dealership 5. The legal name posted as "razao" comes
    // from here even when the dealership has a row with another one.
    apl.SetCNPJ(u"44555666000177"_qs);
    apl.SetMarca(u"VW"_qs);
    apl.SetNomeFantasia(u"Orvane Aplicação"_qs);
    apl.SetRazaoSocial(u"Orvane Veículos Ltda"_qs);
    // The log prefix carries this login, and the pattern in Log() expects exactly it; change both
    // together.
    apl.SetLoginUsuario(u"ANA"_qs);
    // Customer 900 and dealership 1 start with ENVIADO_DATALAKE 'S', so an export of everything
    // unsent picks up just what a test inserts or resets to null. They have no
    // DTA_ENVIADO_DATALAKE, which lets a test tell a mark written by an export from the seeded
    // one.
    Executa(
        {u"insert into GER_EMPRESA (EMPRESA, DMN_DATALAKE, PWD_DATALAKE) values (1, 'orvane-sul', 'segredo-db')"_qs,
         u"insert into FAT_CEP (CEP, COD_MUNICIPIO) values (1001000, '3550308')"_qs,
         u"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, CEP_ENTREGA, ENVIADO_DATALAKE) values"
         " (900, 'ORVANE CENTRO', 'J', 1001000, 'S')"_qs,
         u"insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE, CNPJ, NOME_FANTASIA, MARCA, RAZAO_SOCIAL,"
         " ENVIADO_DATALAKE) values (1, 1, 900, '44555666000177', 'Orvane Centro', 'VW', 'Orvane Centro Ltda', 'S')"_qs});
    // Starts from the default settings and replaces just the address, so the posts go to the local
    // server while the default password stays in place.
    TAjustesDataLake a;
    a.sEnderecoRegistro = servidor.Url(u"/datalake/restregistra.php"_qs);
    Servidor().DataLake().DefineAjustes(a);
  }

  // A test that resets pFuncoes and then calls this gets a module without the address given in
  // SetUp, and has to define the settings again before it exports.
  TdmFuncoesGeraisServer& Servidor() { return *Funcoes().Servidor(); }

  // The fields of a recorded post, in order.
  static QList<QPair<QString, QString>> Campos(const TPedidoRecebido& p)
  {
    // FullyDecoded turns percent escapes back into text, but QUrlQuery leaves a "+" as it is. The
    // comparisons therefore also require spaces to be sent as %20.
    return QUrlQuery(QString::fromUtf8(p.baCorpo)).queryItems(QUrl::FullyDecoded);
  }
  static QString Campo(const TPedidoRecebido& p, const QString& sNome)
  {
    // A missing field and an empty one both come back as an empty string. Where the difference
    // matters, the tests look at Nomes() instead.
    return QUrlQuery(QString::fromUtf8(p.baCorpo)).queryItemValue(sNome, QUrl::FullyDecoded);
  }
  // Keeps the order of the post and any repeated name, so that a comparison with a full list fixes
  // presence, absence and order at once.
  static QStringList Nomes(const TPedidoRecebido& p)
  {
    QStringList l;
    for (const auto& c : Campos(p))
      l << c.first;
    return l;
  }
  static QJsonArray Documento(const TPedidoRecebido& p)
  {
    // Text that is not a JSON array ends up as an empty array, so the tests check the size before
    // they take an element.
    return QJsonDocument::fromJson(Campo(p, u"bodyJson"_qs).toUtf8()).array();
  }
  // The messages of the day's log, without the login and time.
  QStringList Log() const
  {
    // The file name holds the current date, so this reads today's log and no other. A file that
    // cannot be opened gives an empty list, the same result as no log at all.
    QFile f(
        QDir(pasta.path()).filePath(u"TrovDmsDlkNfe_"_qs + QDate::currentDate().toString(u"yyyyMMdd"_qs) + u".log"_qs));
    if (!f.open(QIODevice::ReadOnly))
      return {};
    // Matches, for example, "[ANA 09:15:02]-> " at the start of a line, the final space included.
    static const QRegularExpression rePrefixo(u"^\\[ANA \\d\\d:\\d\\d:\\d\\d\\]-> "_qs);
    QStringList l;
    // Splitting on CR LF leaves one empty piece after the last terminator. A blank message is
    // different: it still has its prefix, as in "[ANA 09:15:02]-> ", and becomes an empty string
    // in the result.
    for (QString s : QString::fromUtf8(f.readAll()).split(u"\r\n"_qs)) {
      // A line without the prefix fails the test but does not stop it, and it is still returned,
      // so the caller's own comparison shows it in place.
      if (!s.isEmpty() && !s.contains(rePrefixo))
        ADD_FAILURE() << s.toStdString();
      l << s.remove(rePrefixo);
    }
    // Drops just the piece after the final terminator. With a blank message at the end the list
    // closes with two empty strings, and one of them stays, which is why the tests can expect
    // QString() as the last message.
    if (!l.isEmpty() && l.last().isEmpty())
      l.removeLast();
    return l;
  }

  // A finished parts sale V21 of dealership 1/1: invoice 123 series 1 counter 1 to customer 500.
  void NotaPecas()
  {
    // The values are picked so that each rule shows in the result. The CPF has ten digits and
    // needs padding; the billing CEP leads to municipality 4106902 and the delivery CEP to
    // 3550308; one e-mail has no "@". Item 10 has a zero four-decimal price, so its price must
    // come from 25 / 2. Its stock row gives a last purchase of 3 units at 9.999, which must lose
    // to purchase invoice 50, while item 11 has no purchase invoice and falls back on its stock
    // row.
    Executa(
        {u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V21', 'S', 'N')"_qs,
         u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E10', 'E', 'N')"_qs,
         u"insert into FAT_CEP (CEP, COD_MUNICIPIO) values (2002000, '4106902')"_qs,
         u"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, CEP_COBRANCA, CEP_ENTREGA, E_MAIL_CASA, E_MAIL_TRABALHO)"
         " values (500, 'BIA', 'F', 2002000, 1001000, ' sem-arroba ', 'bia@oficina.com ')"_qs,
         u"insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (500, '1234567890')"_qs,
         u"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, CEP_ENTREGA) values (600, 'FORNECEDOR', 'J', 1001000)"_qs,
         u"insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (600, '12345678000190')"_qs,
         u"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, CODIGO_LIVROFISCAL)"
         " values (1, 1, 7, 5405)"_qs,
         u"insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO) values (1, 60)"_qs,
         u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, ITEM_EDICAO, DES_ITEM_ESTOQUE,"
         " POSICAO_FISCAL, UNIDADE_MEDIDA, COD_EAN_GTIN) values (1, 10, 'F10', '5U0.807', 'FILTRO; OLEO ', "
         "'84212300', 'PC', 'SEM GTIN')"_qs,
         u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, ITEM_EDICAO, DES_ITEM_ESTOQUE,"
         " POSICAO_FISCAL, UNIDADE_MEDIDA, COD_EAN_GTIN, DES_ITEM_ESTOQUE_ANP) values (1, 11, 'V11', '', 'VELA',"
         " '8511', 'UN', '7891234567895', 'VELA ANP')"_qs,
         u"insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_ULT_COMPRA, QTD_ULT_COMPRA,"
         " CUS_ULT_COMPRA) values (1, 1, 10, '2024-01-02', 3, 9.999)"_qs,
         u"insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_ULT_COMPRA, QTD_ULT_COMPRA,"
         " CUS_ULT_COMPRA) values (1, 1, 11, '2024-02-03', 8, 4.5)"_qs,
         u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
         " CONTADOR, STATUS, CANCELAR, CLIENTE, DTA_PROCESSAMENTO, DTA_ENTRADA_SAIDA, TIPO_NF,"
         " COD_MODELO_NF_USOFISCAL, VALDESCONTO, VALDESCONTO_MO, CONTATO) values (1, 1, 123, '1', 'V21', 1,"
         " 'F', 'C', 500, '2024-03-15', '2024-03-15', 'S', '55', 2, 0.5, 77)"_qs,
         u"insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
         " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO_ITEM_4CASAS,"
         " VAL_TOTAL_NOTA_ITEM, VAL_DESCONTO, CODFISCAL_OPERACAO, CODTRIBUTACAO_ITEM) values"
         " (1, 1, 123, '1', 'V21', 1, 1, 10, 2, 0, 25, 1.5, 7, 60)"_qs,
         u"insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
         " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO_ITEM_4CASAS,"
         " VAL_TOTAL_NOTA_ITEM, VAL_DESCONTO, CODFISCAL_OPERACAO, CODTRIBUTACAO_ITEM) values"
         " (1, 1, 123, '1', 'V21', 1, 2, 11, 4, 7.1234, 28.48, 0, 7, 60)"_qs,
         // The last purchase of item 10: supplier 600, 5 units for 40.00 less 2.50.
         u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
         " CONTADOR, STATUS, CLIENTE, DTA_ENTRADA_SAIDA) values (1, 1, 50, '1', 'E10', 1, 'F', 600, '2024-02-20')"_qs,
         u"insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
         " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, VAL_DESCONTO)"
         " values (1, 1, 50, '1', 'E10', 1, 1, 10, 5, 40, 2.5)"_qs,
         u"insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, CONSUMIDOR_FINAL)"
         " values (1, 1, 77, 'P', 'S')"_qs});
  }

  // Vehicle 31 (a new GOL of plate ABC1D23) and labour service 7 (an oil change) of company 1.
  void VeiculoEServico()
  {
    // The vehicle's description is spread over several tables: model GOL16 leads to family 4,
    // colour PR to its text, and the plate and years are in OFI_FICHA_SEGUIMENTO, tied to the
    // vehicle by company and chassis. The chassis has to be the same in both inserts. The service
    // likewise takes its long description and category from labour code MO-TROCA.
    Executa({u"insert into VEI_FAMILIA (EMPRESA, FAMILIA, DES_FAMILIA, MARCA) values (1, 4, 'GOL', 'VW')"_qs,
             u"insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) values (1, 'GOL16', 'GOL 1.6 MSI', 4)"_qs,
             u"insert into VEI_COR (EMPRESA, COR, DES_COR) values (1, 'PR', 'PRETO NINJA')"_qs,
             u"insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, NOVO_USADO, COR, POSICAO_FISCAL,"
             " COD_EAN_GTIN, DTA_ENTRADA) values (1, 31, '9BWAB45U0LT000031', 'GOL16', 'N', 'PR', '87032310',"
             " 'SEM GTIN', '2024-02-10')"_qs,
             u"insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, ANO_MODELO, ANO_FABRICACAO, PLACA) values (1,"
             " '9BWAB45U0LT000031', 2025, 2024, 'ABC1D23')"_qs,
             u"insert into OFI_MAODEOBRA (EMPRESA, MAODEOBRA, DES_RESUMIDA, DESCRICAO, CATEGORIA_SERVICO) values (1,"
             " 'MO-TROCA', 'TROCA OLEO', 'Troca de óleo do motor', 2)"_qs,
             u"insert into OFI_SERVICO (EMPRESA, SERVICO, DES_SERVICO, MAODEOBRA, VAL_SERVICO_UNITARIO) values (1,"
             " '7', 'TROCA DE OLEO', 'MO-TROCA', 89.9)"_qs});
  }

  // GoogleTest builds a new fixture for each test, so each one has its own folder and no log lines
  // of another test. The folder is deleted with the object.
  QTemporaryDir pasta;
  // With no Responde set, the server accepts the post with an empty body: the export is marked as
  // sent and logs "Retorno: " with nothing after it.
  TServidorHTTPTeste servidor;
};

// The dealership's rows of the fixture take the place of the demo's.
class DataLakeNaDemoAtualizada : public DataLake
{
protected:
  // The inherited constructor takes the database file, so the same fixture and helpers run on the
  // updated demo database.
  DataLakeNaDemoAtualizada() : DataLake(DemoAtualizada().sArquivo) {}
  void SetUp() override
  {
    // Has to come before DataLake::SetUp, which inserts the fixture's own company and dealership;
    // run after it, these deletes would remove them too.
    Executa({u"delete from GER_REVENDA"_qs, u"delete from GER_EMPRESA"_qs});
    DataLake::SetUp();
  }
};

} // namespace

TEST_F(DataLake, ItensVendidosDeUmaNotaDePecas)
{
  // Expected values further down are worked out from these rows, so a change in NotaPecas()
  // changes the results of several tests.
  NotaPecas();
  // Names one invoice by company, dealership, number, series and transaction type, followed by its
  // contact 77 and its counter 1.
  Servidor().EnviaSoldItemsDataLake(1, 1, 123, u"1"_qs, u"V21"_qs, 77, 1);
  // The export call just starts the post. Until this wait has run the event loop, the server has
  // recorded nothing and the size checked next would be zero.
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  // The reference points into the server's list, so it is used here without any further export
  // that could make the list grow.
  const TPedidoRecebido& p = servidor.Pedidos.at(0);
  EXPECT_EQ(p.sMetodo, "POST");
  EXPECT_EQ(p.sCaminho, "/datalake/restregistra.php");
  // Compares the start alone, because a charset may follow the media type.
  EXPECT_TRUE(p.Cabecalhos.value("content-type").startsWith("application/x-www-form-urlencoded"));
  // Parts: no plate, no chassis.
  EXPECT_EQ(Nomes(p), (QStringList{u"operacao"_qs, u"company"_qs, u"razao"_qs, u"ibge"_qs, u"dlkauto"_qs, u"origem"_qs,
                                   u"versao"_qs, u"CNPJ"_qs, u"referenceDate"_qs, u"dateTime"_qs, u"bodyJson"_qs}));
  EXPECT_EQ(Campo(p, u"operacao"_qs), u"sold-items"_qs);
  // The dealership's trade name is sent as "company", while "razao" on the next line is the
  // session's legal name and not the 'Orvane Centro Ltda' of the dealership's row.
  EXPECT_EQ(Campo(p, u"company"_qs), u"Orvane Centro"_qs);
  EXPECT_EQ(Campo(p, u"razao"_qs), u"Orvane Veículos Ltda"_qs);
  EXPECT_EQ(Campo(p, u"ibge"_qs), u"3550308"_qs);
  EXPECT_EQ(Campo(p, u"origem"_qs), u"P"_qs);
  EXPECT_EQ(Campo(p, u"versao"_qs), u"5.19"_qs);
  EXPECT_EQ(Campo(p, u"CNPJ"_qs), u"44555666000177"_qs);
  // A single invoice is dated with the day of the post and not with its own 2024-03-15. The
  // inventory export instead uses the end of its period.
  EXPECT_EQ(Campo(p, u"referenceDate"_qs), QDate::currentDate().toString(u"yyyy-MM-dd"_qs));
  // The moment of the post cannot be foreseen, so just its shape is checked: seconds with three
  // decimals and no time zone.
  EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"_qs)
                  .match(Campo(p, u"dateTime"_qs))
                  .hasMatch());

  const QJsonArray lLinhas = Documento(p);
  ASSERT_EQ(lLinhas.size(), 2);
  const QJsonObject l1 = lLinhas.at(0).toObject();
  // Derived values: CPF 1234567890 is padded to 01234567890; unitPrice is 25 / 2 = 12.5;
  // orderDiscountValue adds the header's 2 and 0.5. With no access key, orderId is the year 2024
  // followed by 123 padded to eleven digits. orderTotalValue is this line's 25 and leaves out the
  // 28.48 of the second line. The name loses its trailing blank, whereas the e-mail keeps the one
  // it was stored with.
  const QJsonObject l1Esperada{{u"NCM"_qs, u"84212300"_qs},
                               {u"cfop"_qs, u"5405"_qs},
                               {u"channel"_qs, u"offline"_qs},
                               {u"currency"_qs, u"BRL"_qs},
                               {u"customerCpf"_qs, u"01234567890"_qs},
                               {u"customerDatabaseId"_qs, u"500"_qs},
                               {u"customerEmail"_qs, u"bia@oficina.com "_qs},
                               {u"datetime"_qs, u"2024-03-15T00:00:00Z"_qs},
                               {u"device"_qs, u"traditional"_qs},
                               {u"discountValue"_qs, 1.5},
                               {u"division"_qs, u"concessionárias"_qs},
                               {u"documentModel"_qs, u"55"_qs},
                               {u"documentNumber"_qs, u"123"_qs},
                               {u"documentSerialNumber"_qs, u"1"_qs},
                               {u"domain"_qs, u"orvane-sul"_qs},
                               {u"orderDiscountValue"_qs, 2.5},
                               {u"orderId"_qs, u"202400000000123"_qs},
                               {u"orderTotalValue"_qs, 25},
                               {u"productCode"_qs, u"5U0.807"_qs},
                               {u"productName"_qs, u"FILTRO; OLEO"_qs},
                               {u"quantity"_qs, 2},
                               {u"sequenceNumber"_qs, 1},
                               {u"status"_qs, u"CONFIRMED"_qs},
                               {u"storeCnpj"_qs, u"44555666000177"_qs},
                               {u"terminalId"_qs, u"1"_qs},
                               {u"unit"_qs, u"PC"_qs},
                               {u"unitPrice"_qs, 12.5}};
  // Comparing key by key names the field that differs. It would miss an extra field, which is what
  // the comparison of the key lists after the loop catches.
  for (const QString& sChave : l1Esperada.keys())
    EXPECT_EQ(l1.value(sChave), l1Esperada.value(sChave)) << sChave.toStdString();
  EXPECT_EQ(l1.keys(), l1Esperada.keys()); // no gtin ("SEM GTIN"), no customerCnpj
  const QJsonObject l2 = lLinhas.at(1).toObject();
  // The stored code 8511 has no eight digits, so it is cut to its first two; see the NCM cases in
  // PrimeirasLinhasEDeclaracoesPorOrigem.
  EXPECT_EQ(l2.value(u"NCM"_qs).toString(), u"85"_qs);
  // A real barcode is sent, unlike the "SEM GTIN" of the first item, and the ANP description is
  // preferred to the plain 'VELA'.
  EXPECT_EQ(l2.value(u"gtin"_qs).toString(), u"7891234567895"_qs);
  EXPECT_EQ(l2.value(u"productName"_qs).toString(), u"VELA ANP"_qs);
  // With the edition code empty, the fallback is "CFOP" followed by 5405, the fiscal code reached
  // through operation 7.
  EXPECT_EQ(l2.value(u"productCode"_qs).toString(), u"CFOP5405"_qs); // no edition code, no municipal code
  // A four-decimal price that is filled in is sent as stored; dividing 28.48 by 4 would have given
  // 7.12.
  EXPECT_DOUBLE_EQ(l2.value(u"unitPrice"_qs).toDouble(), 7.1234);
  EXPECT_EQ(l2.value(u"sequenceNumber"_qs).toInt(), 2);

  // The summary of the sale, one entry per line, as its readers take it: 5 units bought for
  // 40.00 less 2.50 (7.5 each, one decimal); 2 sold for 25.00 less 1.50 (11.75 each). The
  // second item was never bought: the stock item's 8 at 4.5, one decimal as well; 28.48 / 4 = 7.12.
  EXPECT_EQ(Campo(p, u"dlkauto"_qs).toStdString(),
            "{\"vendas\": [{\"Item\": \"VW.F10\",\"Descricao\": \"FILTRO  OLEO\", \"Fornecedor\": "
            "\"12345678000190\",\"MunicipioFornecedor\": \"3550308\", \"Cliente\": \"01234567890\","
            "\"MunicipioCliente\": \"4106902\",\"TipoVenda\": \"B2C\",\"QtEntrada\": 5.0,\"ValUntEnt\": 7.5,"
            "\"QtSaida\": 2.00,\"ValUntSai\": 11.75,\"DataCompra\": \"2024-02-20\"}, "
            "{\"Item\": \"7891234567895\",\"Descricao\": \"VELA\", \"Fornecedor\": \"\",\"MunicipioFornecedor\": "
            "\"\", \"Cliente\": \"01234567890\",\"MunicipioCliente\": \"4106902\",\"TipoVenda\": \"B2C\","
            "\"QtEntrada\": 8.0,\"ValUntEnt\": 4.5,\"QtSaida\": 4.00,\"ValUntSai\": 7.12,\"DataCompra\": "
            "\"2024-02-03\"}]}");

  // The log of the post; sold items mark nothing.
  const QStringList lLog = Log();
  // Five opening lines, one warning and three closing lines make nine. The indexed reads below
  // need them, and the comparison of mid(6) with three entries also rules out a tenth.
  ASSERT_GE(lLog.size(), 9);
  EXPECT_EQ(lLog.mid(0, 5),
            (QStringList{QString(), u"===== Inicio Envio Trov DLK ====="_qs, u"Empresa: [Orvane Centro]"_qs,
                         u"Operacao: [sold-items]"_qs, u"Envio: "_qs + Campo(p, u"bodyJson"_qs)}));
  // The port of the test server varies, so the text is compared up to the colon before it.
  EXPECT_TRUE(lLog.at(5).startsWith(u"Aviso: envio sem criptografia (http) para [http://127.0.0.1:"_qs));
  EXPECT_EQ(lLog.mid(6), (QStringList{u"Retorno: "_qs, u"===== Fim Envio Trov DLK ====="_qs, QString()}));
  // Neither the password of the company's row nor the one in the settings may appear in the log,
  // even though the body of the post is logged in full.
  EXPECT_FALSE(Log().join(u'\n').contains(u"segredo"_qs));
  EXPECT_FALSE(Log().join(u'\n').contains(Servidor().DataLake().Ajustes().sSenha));
}

TEST_F(DataLake, NotaComChaveEClientePessoaJuridica)
{
  NotaPecas();
  // Turns the sale into one with an access key and a company as its customer, without touching its
  // lines.
  Executa({u"update FAT_MOVIMENTO_CAPA set TIPO_NF = 'E', NFE_CHAVE_ACESSO = "
           u"'35240344555666000177550010000001231000001234',"
           " CLIENTE = 600 where NUMERO_NOTA_FISCAL = 123"_qs});
  // Contact 0 stands for no contact given; the invoice is still found by its number, series, type
  // and counter.
  Servidor().EnviaSoldItemsDataLake(1, 1, 123, u"1"_qs, u"V21"_qs, 0, 1);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  const QJsonObject l1 = Documento(servidor.Pedidos.at(0)).at(0).toObject();
  // Once the invoice has an access key, that key is the order id and the form made of year and
  // number is not used.
  EXPECT_EQ(l1.value(u"orderId"_qs).toString(), u"35240344555666000177550010000001231000001234"_qs);
  // Customer 600 is a 'J' with its CGC in FAT_PESSOA_JURIDICA, so the number goes out as a CNPJ
  // and the CPF field is absent. No e-mail was stored for it, and the field is left out instead of
  // being sent empty.
  EXPECT_EQ(l1.value(u"customerCnpj"_qs).toString(), u"12345678000190"_qs);
  EXPECT_FALSE(l1.contains(u"customerCpf"_qs));
  EXPECT_FALSE(l1.contains(u"customerEmail"_qs));
}

TEST_F(DataLake, ClientesMarcadosSoDepoisDoEnvioAceito)
{
  // Customer 501 has a null flag and customer 502 has 'N'; both count as unsent. Customer 900 has
  // 'S' and must stay out of the document.
  Executa({u"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, CEP_ENTREGA, UF_ENTREGA, DDD_CELULAR, CELULAR,"
           " DDD_TELEFONE, TELEFONE, E_MAIL_TRABALHO, E_MAIL_CASA) values (501, 'CAIO', 'F', 1001000, 'SP', 11,"
           " 987654321, 11, 1234567, 'caio@x.com', 'sem')"_qs,
           u"insert into FAT_PESSOA_FISICA (CLIENTE, CPF, SEXO, ESTADO_CIVIL, FORMACAO_ACADEMICA, CARTEIRA_HABILITACAO)"
           " values (501, '98765432100', 'M', 0, 4, '0')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, ENVIADO_DATALAKE) values (502, 'DANI LTDA', 'J', 'N')"_qs,
           u"insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC, DTA_FUNDACAO) values (502, '123000190', '2001-05-06')"_qs});
  // The service refuses the first post: nothing is marked and the next export sends the same
  // customers again.
  servidor.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{500, {}, {}, false}; };
  // The last argument 0 asks for all customers not yet sent; a customer number there names one, as
  // at the end of this test.
  Servidor().EnviaCustomersDataLake(1, 1, 0);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  // Only the seeded 'S' of customer 900 remains: the refused post left 501 and 502 as they were.
  EXPECT_EQ(Linhas(u"select CLIENTE from FAT_CLIENTE where ENVIADO_DATALAKE = 'S' order by CLIENTE"_qs),
            QStringList{u"900"_qs});
  EXPECT_TRUE(Log().contains(u"Erro ao enviar Trov DLK: [HTTP/1.1 500 Resposta]"_qs));

  servidor.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{200, "ok", {}, false}; };
  Servidor().EnviaCustomersDataLake(1, 1, 0);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 2);
  // Equal documents show that the refusal lost nothing and changed nothing in what is sent.
  EXPECT_EQ(Documento(servidor.Pedidos.at(0)), Documento(servidor.Pedidos.at(1)));
  // An export writes flag and date together, so 501 and 502 need both. Customer 900 is let through
  // without a date because its flag was seeded.
  EXPECT_EQ(Linhas(u"select CLIENTE from FAT_CLIENTE where ENVIADO_DATALAKE = 'S' and (CLIENTE = 900 or"
                   " DTA_ENVIADO_DATALAKE is not null) order by CLIENTE"_qs),
            (QStringList{u"501"_qs, u"502"_qs, u"900"_qs}));
  EXPECT_TRUE(Log().contains(u"Retorno: ok"_qs));

  const QJsonArray lClientes = Documento(servidor.Pedidos.at(1));
  ASSERT_EQ(lClientes.size(), 2);
  QJsonObject caio, dani;
  // The order of customers in the document is not relied on. The conditional yields one of the two
  // variables, and the object is assigned to whichever was chosen.
  for (const QJsonValue& v : lClientes)
    (v.toObject().value(u"databaseId"_qs).toString() == u"501"_qs ? caio : dani) = v.toObject();
  EXPECT_EQ(caio.value(u"cpf"_qs).toString(), u"98765432100"_qs);
  // No birth date is stored for this customer, and the document then carries 1899-12-30 where
  // other empty fields are left out.
  EXPECT_EQ(caio.value(u"birthDate"_qs).toString(), u"1899-12-30T00:00:00Z"_qs);
  // The stored codes are translated to words: marital status 0 to "single", education 4 to
  // "bachelor" and sex 'M' to "male".
  EXPECT_EQ(caio.value(u"maritalStatus"_qs).toString(), u"single"_qs);
  EXPECT_EQ(caio.value(u"educationLevel"_qs).toString(), u"bachelor"_qs);
  EXPECT_EQ(caio.value(u"gender"_qs).toString(), u"male"_qs);
  // A licence number of '0' counts as none.
  EXPECT_FALSE(caio.contains(u"driverLicense"_qs));
  // A seven-digit landline is left out; the mobile keeps its nine digits.
  EXPECT_EQ(caio.value(u"phones"_qs).toArray(), QJsonArray{u"+5511987654321"_qs});
  // The private address 'sem' has no "@" and is dropped from the list, which keeps the work
  // address.
  EXPECT_EQ(caio.value(u"emails"_qs).toArray(), QJsonArray{u"caio@x.com"_qs});
  const QJsonObject endereco = caio.value(u"addresses"_qs).toArray().at(0).toObject();
  // A customer's CEP 1001000 is expected with nine digits, a store's with eight, as
  // LojasComEnderecoEMarcaDeEnvio shows for the same number.
  EXPECT_EQ(endereco.value(u"zipcode"_qs).toString(), u"001001000"_qs);
  EXPECT_EQ(endereco.value(u"addressType"_qs).toString(), u"shipping"_qs);
  // Number and brand of the store are those of the dealership that exports, repeated in each
  // customer's entry.
  EXPECT_EQ(caio.value(u"storeCnpj"_qs).toString(), u"44555666000177"_qs);
  EXPECT_EQ(caio.value(u"storeBrand"_qs).toString(), u"VW"_qs);
  // A company with at most 11 significant digits goes as a CPF; no marital status without one.
  EXPECT_EQ(dani.value(u"cpf"_qs).toString(), u"00123000190"_qs);
  EXPECT_EQ(dani.value(u"birthDate"_qs).toString(), u"2001-05-06T00:00:00Z"_qs);
  EXPECT_FALSE(dani.contains(u"maritalStatus"_qs));
  EXPECT_FALSE(dani.contains(u"phones"_qs));

  // Everything sent: no document, no post, no log lines.
  const qsizetype iLinhasLog = Log().size();
  // Both customers are marked by now, so this export has nothing to send and must not even open an
  // entry in the log.
  Servidor().EnviaCustomersDataLake(1, 1, 0);
  Servidor().AguardaEnviosDataLake();
  EXPECT_EQ(servidor.Pedidos.size(), 2);
  EXPECT_EQ(Log().size(), iLinhasLog);
  // A customer named is sent whatever its flag.
  Servidor().EnviaCustomersDataLake(1, 1, 502);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 3);
  // Customer 502 goes alone although it is already marked; the other customers are not pulled in.
  EXPECT_EQ(Documento(servidor.Pedidos.at(2)).size(), 1);
}

TEST_F(DataLake, LojasComEnderecoEMarcaDeEnvio)
{
  // Order matters: the update has no condition and runs while dealership 1 is the only row.
  // Dealership 2 comes last and keeps its 'S'; inserted earlier, it would be reset to null as well
  // and the document would hold two stores.
  Executa(
      {u"update GER_REVENDA set ENVIADO_DATALAKE = null, CEP = 1001000, ENDERECO = 'PAULISTA', TIPOVIA = 'AV',"
       " COD_CNAE_FISCAL = '4511101', INSC_ESTADUAL = '111', CIDADE = 'SAO PAULO', UF = 'SP'"_qs,
       u"insert into GER_TIPOVIA (TIPOVIA, DES_TIPOVIA) values ('AV', 'AVENIDA')"_qs,
       u"update FAT_CLIENTE set E_MAIL_CASA = 'loja@orvane.com', DDD_TELEFONE = 11, TELEFONE = 33334444"
       " where CLIENTE = 900"_qs,
       u"insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, ENVIADO_DATALAKE) values (1, 2, '44555666000258', 'S')"_qs});
  // Dealership 0 asks for all the unsent dealerships of company 1.
  Servidor().EnviaStoresDataLake(1, 0);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  const QJsonArray lLojas = Documento(servidor.Pedidos.at(0));
  ASSERT_EQ(lLojas.size(), 1);
  const QJsonObject loja = lLojas.at(0).toObject();
  // A store has one CNAE, yet the field is a list, just as e-mails and phones are.
  EXPECT_EQ(loja.value(u"cnae"_qs).toArray(), QJsonArray{u"4511101"_qs});
  // The dealership's row was given no e-mail or phone; both come from customer 900, the customer
  // record of the dealership itself.
  EXPECT_EQ(loja.value(u"emails"_qs).toArray(), QJsonArray{u"loja@orvane.com"_qs});
  EXPECT_EQ(loja.value(u"phones"_qs).toArray(), QJsonArray{u"+551133334444"_qs});
  EXPECT_EQ(loja.value(u"name"_qs).toString(), u"Orvane Centro Ltda"_qs);
  const QJsonObject endereco = loja.value(u"addresses"_qs).toArray().at(0).toObject();
  // The street type code 'AV' is looked up in GER_TIPOVIA, and its description 'AVENIDA' goes
  // before the street name.
  EXPECT_EQ(endereco.value(u"street"_qs).toString(), u"AVENIDA PAULISTA"_qs);
  EXPECT_EQ(endereco.value(u"zipcode"_qs).toString(), u"01001000"_qs);
  EXPECT_EQ(endereco.value(u"addressType"_qs).toString(), u"billing"_qs);
  // Dealership 2 was seeded as sent and has no date, so the date is required of dealership 1
  // alone.
  EXPECT_EQ(Linhas(u"select REVENDA from GER_REVENDA where ENVIADO_DATALAKE = 'S' and"
                   " (REVENDA = 2 or DTA_ENVIADO_DATALAKE is not null) order by REVENDA"_qs),
            (QStringList{u"1"_qs, u"2"_qs}));
  // All sent now: no post and no log lines.
  const qsizetype iLinhasLog = Log().size();
  Servidor().EnviaStoresDataLake(1, 0);
  Servidor().AguardaEnviosDataLake();
  EXPECT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_EQ(Log().size(), iLinhasLog);
  // A dealership named is sent again; dealership 0 has no configuration row: a new
  // configuration from the defaults, without municipality.
  Servidor().EnviaStoresDataLake(1, 1);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 2);
  // The second post names dealership 1 and finds the municipality through customer 900. The first
  // was made for dealership 0, where no such row exists.
  EXPECT_EQ(Campo(servidor.Pedidos.at(1), u"ibge"_qs), u"3550308"_qs);
  EXPECT_EQ(Campo(servidor.Pedidos.at(0), u"ibge"_qs), QString());
  // The company name falls back on the session's trade name and loses its accents on the way:
  // "Aplicação" is sent as "Aplicacao". The legal name, by contrast, is posted with its accents.
  EXPECT_EQ(Campo(servidor.Pedidos.at(0), u"company"_qs), u"Orvane Aplicacao"_qs);
}

TEST_F(DataLake, ProdutosEPosicoesDeEstoque)
{
  NotaPecas();
  // The first update has no condition, so both items get the same category, group and price. The
  // quantities differ: item 10 also has 7 units quoted, item 11 has none recorded.
  Executa({u"update PEC_ITEM_ESTOQUE set CATEGORIA = 'FIL', GRUPO = 3, MARCA = 'VW', PRECO_PUBLICO_ATUAL = 19.9"_qs,
           u"insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, DES_CATEGORIA) values (1, 'FIL', 'FILTROS')"_qs,
           u"insert into PEC_GRUPO (MARCA, GRUPO, DES_GRUPO) values ('VW', 3, 'MOTOR')"_qs,
           u"update PEC_ITEM_REVENDA set QTD_CONTABIL = 10, QTD_ALOCADA = 4, QTD_ORCADA = 7 where ITEM_ESTOQUE = 10"_qs,
           u"update PEC_ITEM_REVENDA set QTD_CONTABIL = 10, QTD_ALOCADA = 4 where ITEM_ESTOQUE = 11"_qs});
  // Item 0 asks for all the items not yet sent.
  Servidor().EnviaItemEstoqueDataLake(1, 1, 0);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  const QJsonArray lProdutos = Documento(servidor.Pedidos.at(0));
  ASSERT_EQ(lProdutos.size(), 2);
  for (const QJsonValue& v : lProdutos) {
    const QJsonObject o = v.toObject();
    EXPECT_EQ(o.value(u"categories"_qs).toArray(), QJsonArray{u"FILTROS"_qs});
    // The item with a real barcode has it in a list here; the inventory document further down has
    // it as plain text. The item with 'SEM GTIN' must have no such field.
    if (o.value(u"productCode"_qs).toString() == u"V11"_qs)
      EXPECT_EQ(o.value(u"gtin"_qs).toArray(), QJsonArray{u"7891234567895"_qs});
    else
      EXPECT_FALSE(o.contains(u"gtin"_qs));
  }
  // The product export marks PEC_ITEM_ESTOQUE, the item of the company, while the inventory export
  // below marks PEC_ITEM_REVENDA, the item of one dealership. Neither mark stands in for the
  // other.
  EXPECT_EQ(Linhas(u"select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where ENVIADO_DATALAKE = 'S' order by 1"_qs),
            (QStringList{u"10"_qs, u"11"_qs}));

  // The period's moved items: stock available, never below zero, marked with the period's end.
  Servidor().EnviaProductInventoriesDataLake(1, 1, QDateTime(QDate(2024, 3, 1), QTime()),
                                             QDateTime(QDate(2024, 3, 31), QTime()));
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 2);
  EXPECT_EQ(Campo(servidor.Pedidos.at(1), u"operacao"_qs), u"product-inventories"_qs);
  // The inventory is dated with the end of the period asked for and not with the day of the post.
  EXPECT_EQ(Campo(servidor.Pedidos.at(1), u"referenceDate"_qs), u"2024-03-31"_qs);
  // Keyed by product code, so the order of the document does not matter and keys() comes back
  // sorted.
  QMap<QString, QJsonObject> lPosicoes;
  for (const QJsonValue& v : Documento(servidor.Pedidos.at(1)))
    lPosicoes.insert(v.toObject().value(u"productCode"_qs).toString(), v.toObject());
  ASSERT_EQ(lPosicoes.keys(), (QStringList{u"F10"_qs, u"V11"_qs}));
  // Item 10: 10 on the books less 4 allocated and 7 quoted is -1, sent as 0. Item 11 has no quoted
  // quantity, and 10 less 4 gives 6.
  EXPECT_EQ(lPosicoes[u"F10"_qs].value(u"stock"_qs).toDouble(), 0);
  EXPECT_EQ(lPosicoes[u"V11"_qs].value(u"stock"_qs).toDouble(), 6);
  EXPECT_EQ(lPosicoes[u"V11"_qs].value(u"gtin"_qs).toString(), u"7891234567895"_qs);
  EXPECT_DOUBLE_EQ(lPosicoes[u"V11"_qs].value(u"price"_qs).toDouble(), 19.9);
  // The entry carries the date of the item's movement in the period, the sale of 2024-03-15.
  EXPECT_EQ(lPosicoes[u"V11"_qs].value(u"datetime"_qs).toString(), u"2024-03-15T00:00:00Z"_qs);
  // Linhas() joins the columns of a row with "|". The cast drops the time, leaving the period's
  // last day to compare.
  EXPECT_EQ(Linhas(u"select ITEM_ESTOQUE, ENVIADO_DATALAKE, CAST(DTA_ENVIADO_DATALAKE AS DATE) from PEC_ITEM_REVENDA"
                   " order by 1"_qs),
            (QStringList{u"10|S|2024-03-31"_qs, u"11|S|2024-03-31"_qs}));
}

TEST_F(DataLake, OrigemDesconhecidaPulaSoAquelaNota)
{
  NotaPecas();
  // Invoice 124: a contact of origin "E" without parts or vehicle lines.
  Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
           " CONTADOR, STATUS, CANCELAR, CLIENTE, DTA_PROCESSAMENTO, DTA_ENTRADA_SAIDA, CONTATO) values (1, 1, 124,"
           " '1', 'V21', 1, 'F', 'C', 500, '2024-03-16', '2024-03-16', 78)"_qs,
           u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 78, 'E')"_qs});
  // Invoice 124 keeps the raw origin "E" of its contact because it has no lines that would settle
  // another one. No item query exists for "E", so the export has nothing to read for it.
  EXPECT_EQ(Servidor().BuscaOrigem(1, 1, 124, 1, u"1"_qs, u"V21"_qs), u"E"_qs);
  EXPECT_EQ(Servidor().BuscaOrigem(1, 1, 123, 1, u"1"_qs, u"V21"_qs), u"P"_qs);
  // Both invoices, of 15 and 16 March, fall in this period. One that cannot be sent must not stop
  // the others.
  Servidor().EnviaSoldItemsFullDataLake(1, 1, QDateTime(QDate(2024, 3, 1), QTime()),
                                        QDateTime(QDate(2024, 3, 31), QTime()));
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  const TPedidoRecebido& p = servidor.Pedidos.at(0);
  EXPECT_EQ(Documento(p).size(), 2); // the lines of invoice 123
  // The summary goes with the export of a single invoice; the export of a period leaves the field
  // out.
  EXPECT_FALSE(Nomes(p).contains(u"dlkauto"_qs));
  // The skipped invoice is named by number, series and type so that it can be found from the log.
  EXPECT_TRUE(Log().contains(u"Nota 124/1/V21 da empresa 1, revenda 1 não enviada: origem [E] desconhecida."_qs));
}

TEST_F(DataLake, ConfiguracaoAmbienteEPadroes)
{
  // Environment: the fixed CNPJ root of the signed-in dealership, or the trade name.
  struct TCaso
  {
    const char *sCNPJ, *sFantasia, *sAmbiente;
  };
  // "P" needs both the expected CNPJ root and a trade name without one of the marking words. The
  // first case passes both; the next three fail on the name, in any letter case and with accents;
  // the last fails on the CNPJ although its name is fine.
  for (const TCaso& c : {TCaso{"44555666000177", "Orvane Centro", "P"}, TCaso{"44555666000177", "Loja teste", "H"},
                         TCaso{"44555666000177", "trovão motors", "H"}, TCaso{"44555666000177", "Treinamento", "H"},
                         TCaso{"11222333000181", "Orvane Centro", "H"}})
    EXPECT_EQ(TDataLake::Ambiente(QLatin1String(c.sCNPJ), QString::fromUtf8(c.sFantasia)), QLatin1String(c.sAmbiente))
        << c.sFantasia;

  // Reads the configuration directly, without a post. Config() holds the result of the last load,
  // so the checks after each load concern that load alone.
  TDataLake& dl = Servidor().DataLake();
  dl.CarregaConfigDataLake(1, 1);
  EXPECT_EQ(dl.Config().FDominioDataLake, u"orvane-sul"_qs);
  EXPECT_EQ(dl.Config().FSenhaDataLake, u"segredo-db"_qs);
  EXPECT_EQ(dl.Config().FCodigoMunicipio, u"3550308"_qs);
  EXPECT_EQ(dl.Config().FAmbienteDataLake, u"P"_qs);
  // Another dealership without a row starts over from the defaults.
  dl.CarregaConfigDataLake(1, 5);
  // Nothing of dealership 1 may linger. Company 1 does have a row with its own domain, yet without
  // the dealership's row the default domain and password apply.
  EXPECT_EQ(dl.Config().FDominioDataLake, u"orvane"_qs);
  EXPECT_EQ(dl.Config().FSenhaDataLake, u"q3mb9xk2wh7p4rzn5vd"_qs);
  // Trade name and CNPJ are filled from the session, while the municipality has no fallback and
  // stays empty.
  EXPECT_EQ(dl.Config().FFantasiaDataLake, u"Orvane Aplicação"_qs);
  EXPECT_EQ(dl.Config().FCNPJDataLake, u"44555666000177"_qs);
  EXPECT_EQ(dl.Config().FCodigoMunicipio, QString());

  // A test dealership posts as a demonstration.
  Executa({u"update GER_REVENDA set NOME_FANTASIA = 'Revenda Teste'"_qs});
  // Naming dealership 1 sends it although its flag is already 'S'.
  Servidor().EnviaStoresDataLake(1, 1);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  // The trade name "Revenda Teste" leads to environment "H", and the post then hides the real
  // name. The log shows the same replaced name.
  EXPECT_EQ(Campo(servidor.Pedidos.at(0), u"company"_qs), u"Demonstracao"_qs);
  EXPECT_TRUE(Log().contains(u"Empresa: [Demonstracao]"_qs));

  // The password is a setting with the suite's default; the service addresses too.
  QTemporaryDir dirIni;
  // An INI file in its own temporary folder keeps the settings of the machine out of the test.
  QSettings ini(QDir(dirIni.path()).filePath(u"a.ini"_qs), QSettings::IniFormat);
  // The file is still empty here, so these two checks read the defaults; the values written next
  // must replace them.
  EXPECT_EQ(TAjustesDataLake::DaConfiguracao(ini).sSenha, u"q3mb9xk2wh7p4rzn5vd"_qs);
  EXPECT_TRUE(TAjustesDataLake::DaConfiguracao(ini).sEnderecoRegistro.startsWith(u"https://"_qs));
  ini.setValue(u"DataLake/Senha"_qs, u"outra"_qs);
  ini.setValue(u"DataLake/EnderecoRegistro"_qs, u"https://127.0.0.1:1/r"_qs);
  EXPECT_EQ(TAjustesDataLake::DaConfiguracao(ini).sSenha, u"outra"_qs);
  EXPECT_EQ(TAjustesDataLake::DaConfiguracao(ini).sEnderecoRegistro, u"https://127.0.0.1:1/r"_qs);
}

TEST_F(DataLake, ErrosDoServicoNoLog)
{
  struct TCaso
  {
    int iStatus;
    QByteArray baCorpo;
    const char* sLinha;
  };
  // A body, when there is one, is what the log shows, as with 422 and 503. With an empty body the
  // two cases differ: a 500 shows the status line, a 404 shows empty brackets.
  const TCaso lCasos[] = {{404, "", "Erro ao enviar Trov DLK: []"},
                          {422, "campo invalido", "Erro ao enviar Trov DLK: [campo invalido]"},
                          {500, "", "Erro ao enviar Trov DLK: [HTTP/1.1 500 Resposta]"},
                          {503, "fora", "Erro ao enviar Trov DLK: [fora]"}};
  for (const TCaso& c : lCasos) {
    // The lambda refers to the current case, which is fine because the wait two lines below ends
    // inside the same turn of the loop.
    servidor.Responde = [&](const TPedidoRecebido&) { return TRespostaTeste{c.iStatus, c.baCorpo, {}, false}; };
    Servidor().EnviaStoresDataLake(1, 1);
    Servidor().AguardaEnviosDataLake();
    // The log grows over the four turns. The expected texts all differ, so a line left by an
    // earlier case cannot satisfy a later one.
    EXPECT_TRUE(Log().contains(QString::fromUtf8(c.sLinha))) << c.iStatus;
  }
  // Nothing accepted, nothing marked.
  EXPECT_TRUE(Valor(u"select DTA_ENVIADO_DATALAKE from GER_REVENDA where REVENDA = 1"_qs).isNull());

  // An address that is neither http nor https is refused without a connection.
  TAjustesDataLake a = Servidor().DataLake().Ajustes();
  // Changes a copy of the current settings and gives it back whole, so the other settings stay as
  // they were.
  a.sEnderecoRegistro = u"ftp://127.0.0.1/x"_qs;
  Servidor().DataLake().DefineAjustes(a);
  const qsizetype iPedidos = servidor.Pedidos.size();
  Servidor().EnviaStoresDataLake(1, 1);
  Servidor().AguardaEnviosDataLake();
  EXPECT_EQ(servidor.Pedidos.size(), iPedidos);
  // The refusal is reported through the same log entry as an error of the service, and the two
  // checks below require that entry to be closed as usual.
  EXPECT_TRUE(Log().contains(u"Erro ao enviar Trov DLK: [Endereço de registro inválido: ftp://127.0.0.1/x]"_qs));
  EXPECT_EQ(Log().last(), QString());
  EXPECT_EQ(Log().at(Log().size() - 2), u"===== Fim Envio Trov DLK ====="_qs);
}

TEST_F(DataLake, SemArquivoMarcadorNadaEhRegistrado)
{
  // Without the marker the log is off. Post and mark must not depend on it, and the checks below
  // confirm both.
  ASSERT_TRUE(QFile::remove(QDir(pasta.path()).filePath(u"TrovDmsDlkNfe.cfg"_qs)));
  Servidor().EnviaStoresDataLake(1, 1);
  Servidor().AguardaEnviosDataLake();
  EXPECT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_EQ(Log(), QStringList());
  EXPECT_FALSE(Valor(u"select DTA_ENVIADO_DATALAKE from GER_REVENDA where REVENDA = 1"_qs).isNull());
}

TEST_F(DataLake, PostAceitoComLogQueNaoGravaFicaMarcado)
{
  Executa({u"update GER_REVENDA set ENVIADO_DATALAKE = null"_qs});
  // While the service answers, the day's log stops taking lines (a folder takes its name): the
  // accepted post is marked all the same, so the next export does not send the store again.
  const QString sLog =
      QDir(pasta.path()).filePath(u"TrovDmsDlkNfe_"_qs + QDate::currentDate().toString(u"yyyyMMdd"_qs) + u".log"_qs);
  // Runs when the post arrives. The log file has to be removed first, because a folder cannot be
  // created while a file has that name. From then on, opening the log for writing fails.
  servidor.Responde = [&](const TPedidoRecebido&) {
    QFile::remove(sLog);
    QDir().mkpath(sLog);
    return TRespostaTeste{200, "ok", {}, false};
  };
  Servidor().EnviaStoresDataLake(1, 0);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  // The value is trimmed before the comparison, so blanks that pad the flag column do not matter.
  EXPECT_EQ(Valor(u"select ENVIADO_DATALAKE from GER_REVENDA where REVENDA = 1"_qs).toString().trimmed(), u"S"_qs);
  // With the store marked, this export finds nothing to send and the number of posts stays at one.
  Servidor().EnviaStoresDataLake(1, 0);
  Servidor().AguardaEnviosDataLake();
  EXPECT_EQ(servidor.Pedidos.size(), 1);
}

// Another user's program (a backup, an antivirus) holds the day's log locked while a store is
// posted: the log is the post's diagnostic, so the post goes out all the same and, accepted, is
// marked, none of its lines in the log. Once the holder let go, the next post's lines are written
// again.
TEST_F(DataLake, PostComLogTravadoPorOutroProgramaSaiEFicaMarcado)
{
  // The lock has to be held by a process of another user, which takes the rights to switch users.
  if (!OutroUsuario())
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  Executa({u"update GER_REVENDA set ENVIADO_DATALAKE = null"_qs});
  const QString sLog =
      QDir(pasta.path()).filePath(u"TrovDmsDlkNfe_"_qs + QDate::currentDate().toString(u"yyyyMMdd"_qs) + u".log"_qs);
  // Creates the log empty beforehand, so that the other process has a file to lock before the
  // program writes its first line.
  ASSERT_TRUE(SubstituiArquivo(sLog, QByteArray()));
  // QTemporaryDir makes a folder that its owner alone can enter; the other user has to get through
  // it to reach the log.
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0755), 0);
  // Read access is enough for the other user, since flock needs an open descriptor and no right to
  // write.
  ASSERT_EQ(chmod(QFile::encodeName(sLog).constData(), 0644), 0);
  servidor.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{200, "ok", {}, false}; };
  {
    // The lock lasts as long as this object, to the end of the block. The wait for the post is
    // inside the block, so the whole post runs with the log locked.
    const TTravaDeOutroUsuario Trava(sLog, LOCK_EX);
    // Without this check the test would also pass when no lock was ever obtained, and would prove
    // nothing.
    ASSERT_TRUE(Trava.Posta());
    Servidor().EnviaStoresDataLake(1, 0);
    Servidor().AguardaEnviosDataLake();
  }
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_EQ(Valor(u"select ENVIADO_DATALAKE from GER_REVENDA where REVENDA = 1"_qs).toString().trimmed(), u"S"_qs);
  // The file exists and is empty. Splitting it gives one empty piece, which Log() removes, leaving
  // an empty list.
  EXPECT_EQ(Log(), QStringList());

  // Resets the flag so that the store is due again and a second post goes out with the log free.
  Executa({u"update GER_REVENDA set ENVIADO_DATALAKE = null"_qs});
  Servidor().EnviaStoresDataLake(1, 0);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 2);
  EXPECT_TRUE(Log().contains(u"===== Inicio Envio Trov DLK ====="_qs));
  EXPECT_TRUE(Log().contains(u"Retorno: ok"_qs));
  EXPECT_EQ(Log().at(Log().size() - 2), u"===== Fim Envio Trov DLK ====="_qs);
}

TEST(DataLakeSql, PrimeirasLinhasEDeclaracoesPorOrigem)
{
  // No fixture here: these are functions from text to text and need neither database nor server.
  const QString q = u"select A from T where B = 1"_qs;
  EXPECT_EQ(TDialetoBanco::DoTipo(u"INTERBASE"_qs).PrimeirasLinhas(q, 300),
            u"select FIRST 300 A from T where B = 1"_qs);
  EXPECT_EQ(TDialetoBanco::DoTipo(u"SQLSERVER"_qs).PrimeirasLinhas(q, 1), u"select TOP 1 A from T where B = 1"_qs);
  // Oracle's form wraps the query, so ROWNUM limits the finished result of the inner select; the
  // other dialects add their clause to the query itself.
  EXPECT_EQ(TDialetoBanco::DoTipo(u"ORACLE"_qs).PrimeirasLinhas(q, 300),
            u"SELECT * FROM (select A from T where B = 1) WHERE ROWNUM <= 300"_qs);
  EXPECT_EQ(TDialetoBanco::DoTipo(u"DB2"_qs).PrimeirasLinhas(q, 300),
            u"select A from T where B = 1 FETCH FIRST 300 ROWS ONLY"_qs);

  // An origin without a query of its own gives an empty text. The period export meets this case
  // with "E" and skips the invoice.
  EXPECT_EQ(TDataLake::SqlItensNota(u"X"_qs, u"VW"_qs, false), QString());
  EXPECT_EQ(TDataLake::SqlItensNota(u"E"_qs, u"VW"_qs, false), QString());
  // The session's brand decides which column is the product code: the public code for some brands,
  // the edition code for others.
  EXPECT_TRUE(TDataLake::SqlItensNota(u"P"_qs, u"FORD"_qs, false).contains(u"ITEM.ITEM_ESTOQUE_PUB AS PROD_CODIGO"_qs));
  EXPECT_TRUE(TDataLake::SqlItensNota(u"O"_qs, u"VW"_qs, false).contains(u"ITEM.ITEM_EDICAO AS PROD_CODIGO"_qs));
  // Origin "A" reads a table that depends on the brand. For one brand the last argument also
  // chooses between two tables.
  EXPECT_TRUE(TDataLake::SqlItensNota(u"A"_qs, u"CUMI"_qs, true).contains(u"CUM_CUMPAS_PEDIDO_ITENS CUM"_qs));
  EXPECT_TRUE(TDataLake::SqlItensNota(u"A"_qs, u"CUMI"_qs, false).contains(u"CUM_PARTNET CUM"_qs));
  EXPECT_TRUE(TDataLake::SqlItensNota(u"A"_qs, u"MBB"_qs, false).contains(u"MBB_RECOMPRA MBB"_qs));
  EXPECT_TRUE(TDataLake::SqlItensNota(u"A"_qs, u"GM"_qs, false).contains(u"FAT_MOVIMENTO_CAPA CAPG"_qs));
  EXPECT_TRUE(TDataLake::SqlItensNota(u"L"_qs, u"VW"_qs, false).contains(u"FAT_MOVIMENTO_DESC_LIVRE NOTA"_qs));
  EXPECT_TRUE(TDataLake::SqlItensNota(u"V"_qs, u"VW"_qs, false).contains(u"FAT_MOVIMENTO_VEICULO NOTA"_qs));
  EXPECT_EQ(TDataLake::SqlItensNota(u"F"_qs, u"VW"_qs, false), TDataLake::SqlServicosNota());

  // Eight digits pass unchanged and longer codes are cut to eight, so 842123001 becomes 84212300.
  // The four digits of 8421 are cut to the first two. 99 and an empty code become eight zeros.
  EXPECT_EQ(TDataLake::NCM(u"84212300"_qs), u"84212300"_qs);
  EXPECT_EQ(TDataLake::NCM(u"842123001"_qs), u"84212300"_qs);
  EXPECT_EQ(TDataLake::NCM(u"8421"_qs), u"84"_qs);
  EXPECT_EQ(TDataLake::NCM(u"99"_qs), u"00000000"_qs);
  EXPECT_EQ(TDataLake::NCM(QString()), u"00000000"_qs);
  // A lone zero passes unchanged; it is what a labour service line is sent with.
  EXPECT_EQ(TDataLake::NCM(u"0"_qs), u"0"_qs);
}

TEST_F(DataLake, VendaDeVeiculoComPlacaEChassi)
{
  NotaPecas();
  // The contact says origin 'E', but the invoice has a vehicle line, and that line has to decide.
  // The *_NFENTRADA columns point vehicle 31 to purchase invoice 50, which gives the summary its
  // supplier 600, its entry date 2024-02-20 and, after the update, its cost of 70000.
  Executa(
      {u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V10', 'S', 'N')"_qs,
       u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 80, 'E')"_qs,
       u"insert into VEI_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"_qs,
       u"insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO) values (1, 'POLO', 'POLO TSI')"_qs,
       u"insert into VEI_VEICULO (EMPRESA, VEICULO, MODELO, CHASSI, NOVO_USADO, POSICAO_FISCAL, EMPRESA_NFENTRADA,"
       " REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA,"
       " CONTADOR_NFENTRADA) values (1, 31, 'POLO', '9BWZZZ', 'N', '87032310', 1, 1, 50, '1', 'E10', 1)"_qs,
       u"insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, PLACA) values (1, '9BWZZZ', 'ABC1D23')"_qs,
       u"update FAT_MOVIMENTO_CAPA set TOT_NOTA_FISCAL = 70000 where NUMERO_NOTA_FISCAL = 50"_qs,
       u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
       " CONTADOR, STATUS, CANCELAR, CLIENTE, DTA_PROCESSAMENTO, CONTATO, TOT_NOTA_FISCAL) values (1, 1, 200, '1',"
       " 'V10', 1, 'F', 'C', 500, '2024-04-01', 80, 80000)"_qs,
       u"insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
       " CONTADOR, ORDEM, VEICULO, VAL_TOTAL, VAL_DESCONTO, ICMS_DESONERADO, CODFISCAL_OPERACAO,"
       " CODTRIBUTACAO_VEICULO) values (1, 1, 200, '1', 'V10', 1, 1, 31, 80000, 500, 100, 7, 60)"_qs});
  EXPECT_EQ(Servidor().BuscaOrigem(1, 1, 200, 1, u"1"_qs, u"V10"_qs), u"V"_qs);
  Servidor().EnviaSoldItemsDataLake(1, 1, 200, u"1"_qs, u"V10"_qs, 80, 1);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  const TPedidoRecebido& p = servidor.Pedidos.at(0);
  // A vehicle sale adds plate and chassis to the post. The plate is found in OFI_FICHA_SEGUIMENTO
  // through the vehicle's chassis.
  EXPECT_EQ(Campo(p, u"placa"_qs), u"ABC1D23"_qs);
  EXPECT_EQ(Campo(p, u"chassi"_qs), u"9BWZZZ"_qs);
  EXPECT_EQ(Campo(p, u"origem"_qs), u"V"_qs);
  // Compared as raw text and not as parsed JSON, so the spacing counts too, including the two
  // blanks before "Cliente".
  EXPECT_EQ(Campo(p, u"dlkauto"_qs).toStdString(),
            "{\"vendas\": [{\"NovoUsado\": \"N\", \"DataEntrada\": \"2024-02-20\", \"ValorCompra\": 70000.00, "
            "\"ValorVenda\": 80000.00, \"Fornecedor\": \"12345678000190\", \"MunicipioFornecedor\": \"3550308\", "
            " \"Cliente\": \"01234567890\", \"MunicipioCliente\": \"4106902\"}]}");
  const QJsonArray lLinhas = Documento(p);
  ASSERT_EQ(lLinhas.size(), 1);
  const QJsonObject l = lLinhas.at(0).toObject();
  // The product code of a vehicle is its number, and its name is the description of its model.
  EXPECT_EQ(l.value(u"productCode"_qs).toString(), u"31"_qs);
  EXPECT_EQ(l.value(u"productName"_qs).toString(), u"POLO TSI"_qs);
  EXPECT_EQ(l.value(u"unit"_qs).toString(), u"UN"_qs);
  // The vehicle line stores no quantity; one unit is sent.
  EXPECT_EQ(l.value(u"quantity"_qs).toDouble(), 1);
  EXPECT_EQ(l.value(u"discountValue"_qs).toDouble(), 600); // a sale adds the relieved ICMS
  EXPECT_EQ(l.value(u"NCM"_qs).toString(), u"87032310"_qs);
}

TEST_F(DataLake, OrdemDeServicoSemPecasEnviaOsServicos)
{
  NotaPecas();
  // The contact has origin 'O', its chassis leads to the plate, and the invoice has a service line
  // but no parts line. The labour description holds a semicolon, quotes and a trailing blank, all
  // of which the summary has to cope with.
  Executa(
      {u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('O21', 'S', 'N')"_qs,
       u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, CHASSI, NRO_OS) values (1, 1, 81, 'O',"
       " '9BWOS', 700)"_qs,
       u"insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS) values (1, 1, 700)"_qs,
       u"insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, PLACA) values (1, '9BWOS', 'OSX1234')"_qs,
       u"insert into OFI_MAODEOBRA (EMPRESA, MAODEOBRA, DES_RESUMIDA) values (1, 'TROCA', 'TROCA; OLEO \"5W30\" ')"_qs,
       u"insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA) values (1, 'S1', 'TROCA')"_qs,
       u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
       " CONTADOR, STATUS, CANCELAR, CLIENTE, DTA_PROCESSAMENTO, CONTATO) values (1, 1, 300, '1', 'O21', 1, 'F',"
       " 'C', 500, '2024-04-02', 81)"_qs,
       u"insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
       " TIPO_TRANSACAO, CONTADOR, SEQUENCIA, ORDEM, SERVICO, QUANTIDADE, VAL_NOTA_UNITARIO, VAL_NOTA_TOTAL,"
       " VAL_DESCONTO, DESCRICAO, CODFISCAL_OPERACAO, CODTRIBUTACAO_SERVICO) values (1, 1, 300, '1', 'O21', 1, 1,"
       " 1, 'S1', 1.5, 100, 150, 0, 'TROCA DE OLEO', 7, 60)"_qs});
  // Origin "S": the services summary, then (no parts) the service lines.
  EXPECT_EQ(Servidor().BuscaOrigem(1, 1, 300, 1, u"1"_qs, u"O21"_qs), u"S"_qs);
  Servidor().EnviaSoldItemsDataLake(1, 1, 300, u"1"_qs, u"O21"_qs, 81, 1);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  const TPedidoRecebido& p = servidor.Pedidos.at(0);
  EXPECT_EQ(Campo(p, u"origem"_qs), u"S"_qs);
  // The chassis is taken from the contact here, since a service order's invoice has no vehicle
  // line.
  EXPECT_EQ(Campo(p, u"placa"_qs), u"OSX1234"_qs);
  // A quote of the description is escaped: the summary stays valid JSON.
  EXPECT_EQ(Campo(p, u"dlkauto"_qs).toStdString(),
            "{\"vendas\": [{\"Servico\": \"VW.TROCA\", \"Descricao\": \"TROCA  OLEO \\\"5W30\\\"\", "
            "\"Quantidade\": 1.50, \"Valor\": 100.00,  \"Cliente\": \"01234567890\", \"MunicipioCliente\": "
            "\"4106902\"}]}");
  // Parses the summary as its reader would; fromJson gives a null document if an unescaped quote
  // broke it.
  EXPECT_FALSE(QJsonDocument::fromJson(Campo(p, u"dlkauto"_qs).toUtf8()).isNull());
  const QJsonArray lLinhas = Documento(p);
  ASSERT_EQ(lLinhas.size(), 1);
  // Services are sent in hours, under NCM "0" and with the labour code as their product code, not
  // the service code S1.
  EXPECT_EQ(lLinhas.at(0).toObject().value(u"unit"_qs).toString(), u"HR"_qs);
  EXPECT_EQ(lLinhas.at(0).toObject().value(u"NCM"_qs).toString(), u"0"_qs);
  EXPECT_EQ(lLinhas.at(0).toObject().value(u"productCode"_qs).toString(), u"TROCA"_qs);
  // The line's stored total, which matches 1.5 hours at 100.
  EXPECT_EQ(lLinhas.at(0).toObject().value(u"orderTotalValue"_qs).toDouble(), 150);
}

TEST_F(DataLake, RecompraEDescricaoLivre)
{
  NotaPecas();
  // The repurchase table that is looked up depends on the session's brand, so the brand has to
  // change before the origin is asked for.
  con.Apl().SetMarca(u"MBB"_qs);
  Executa({u"insert into MBB_RECOMPRA (EMPRESA, REVENDA, SEQUENCIA, ITEM_ESTOQUE, SITUACAO_ITEM, NUMERO_NOTA_SAIDA,"
           " SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, ORDEM_NOTA_SAIDA) values (1, 1, 1, 11, 'E', 123,"
           " '1', 'V21', 1, 2)"_qs});
  // The same invoice gives "P" in OrigemDesconhecidaPulaSoAquelaNota; a repurchase row of the
  // current brand takes precedence over its parts lines.
  EXPECT_EQ(Servidor().BuscaOrigem(1, 1, 123, 1, u"1"_qs, u"V21"_qs), u"A"_qs);
  Servidor().EnviaSoldItemsDataLake(1, 1, 123, u"1"_qs, u"V21"_qs, 77, 1);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  // Only the line given back; no summary for a repurchase.
  const QJsonArray lLinhas = Documento(servidor.Pedidos.at(0));
  ASSERT_EQ(lLinhas.size(), 1);
  EXPECT_EQ(lLinhas.at(0).toObject().value(u"sequenceNumber"_qs).toInt(), 2);
  EXPECT_FALSE(Nomes(servidor.Pedidos.at(0)).contains(u"dlkauto"_qs));

  // Back to the fixture's brand, for which the repurchase row still in the table no longer counts.
  con.Apl().SetMarca(u"VW"_qs);
  // A free-text line with an empty item code but a municipal service code, added to an invoice
  // that keeps its two parts lines.
  Executa({u"insert into FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, ORDEM, TIPO, CODIGO_ITEM, DESCRICAO, QUANTIDADE, VAL_TOTAL_NOTA_ITEM,"
           " VAL_DESCONTO, PREF_COD_MUNICIPAL, CODFISCAL_OPERACAO, CODIGO_TRIBUTACAO) values (1, 1, 123, '1', 'V21', 1,"
           " 1, 'S', '', 'MONTAGEM', 3, 10, 0, '1401', 7, 60)"_qs});
  // The free-text line now decides the origin, ahead of the parts lines, and the document holds
  // that one line alone.
  EXPECT_EQ(Servidor().BuscaOrigem(1, 1, 123, 1, u"1"_qs, u"V21"_qs), u"L"_qs);
  Servidor().EnviaSoldItemsDataLake(1, 1, 123, u"1"_qs, u"V21"_qs, 77, 1);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 2);
  const QJsonArray lLivres = Documento(servidor.Pedidos.at(1));
  ASSERT_EQ(lLivres.size(), 1);
  const QJsonObject l = lLivres.at(0).toObject();
  // An empty item code falls back on the municipal code 1401. Only without that one as well is
  // "CFOP" plus the fiscal code used, as in the first test.
  EXPECT_EQ(l.value(u"productCode"_qs).toString(), u"1401"_qs);
  EXPECT_EQ(l.value(u"unit"_qs).toString(), u"UN"_qs);
  EXPECT_EQ(l.value(u"NCM"_qs).toString(), u"00000000"_qs);
  // 10 / 3 has no exact decimal form, so the comparison allows a difference of 0.0001.
  EXPECT_NEAR(l.value(u"unitPrice"_qs).toDouble(), 3.3333, 0.0001);
}

TEST_F(DataLake, MarcasEsperamATransacaoAberta)
{
  Executa({u"update GER_REVENDA set ENVIADO_DATALAKE = null"_qs});
  // Opened on the application's own connection before the export. The post goes out regardless;
  // just the mark has to wait.
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  Servidor().EnviaStoresDataLake(1, 0);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  // No events are processed between this commit and the next check, so the mark is still held by
  // the module and the column is null.
  ASSERT_TRUE(con.Conexao().ComitaTransacao());
  EXPECT_TRUE(Valor(u"select ENVIADO_DATALAKE from GER_REVENDA where REVENDA = 1"_qs).isNull());
  // The next call outside a transaction writes them.
  Servidor().DataLake().GravaMarcasEnviadas();
  EXPECT_EQ(Valor(u"select ENVIADO_DATALAKE from GER_REVENDA where REVENDA = 1"_qs).toString().trimmed(), u"S"_qs);
}

TEST_F(DataLake, MarcasDaTransacaoAbertaNaoSePerdem)
{
  Executa({u"update GER_REVENDA set ENVIADO_DATALAKE = null"_qs});
  // Accepted while a transaction is open: written once it closes, with no export to follow.
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  // The flag was set to null above, which makes dealership 1 due for this export.
  Servidor().EnviaStoresDataLake(1, 0);
  Servidor().AguardaEnviosDataLake();
  // Whatever the post queued runs while the transaction is still open: 300 ms of the event loop
  // with it open, a span of time on purpose.
  for (QDeadlineTimer espera(300); !espera.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // From here on nothing calls the module: the mark has to be written by the event loop alone.
  ASSERT_TRUE(con.Conexao().ComitaTransacao());
  // A null flag is read as 'N', so the loop below compares plain text whether or not the mark is
  // there.
  const QString sMarca = u"select coalesce(ENVIADO_DATALAKE, 'N') from GER_REVENDA where REVENDA = 1"_qs;
  // Upper limit for the wait. The loop ends as soon as the mark appears, and the check after it
  // fails if the time ran out first.
  QDeadlineTimer prazo(iEsperaTeste);
  while (Valor(sMarca).toString().trimmed() != u"S"_qs && !prazo.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(Valor(sMarca).toString().trimmed(), u"S"_qs);

  // Accepted in a transaction and the module ends right after it: written on the way out.
  Executa({u"update GER_REVENDA set ENVIADO_DATALAKE = null"_qs});
  // Second half: the module is destroyed right after the commit, with no turn of the event loop in
  // between, so its end is the last chance to write the mark.
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  Servidor().EnviaStoresDataLake(1, 0);
  Servidor().AguardaEnviosDataLake();
  ASSERT_TRUE(con.Conexao().ComitaTransacao());
  pFuncoes.reset();
  // Needs just the connection, which outlives the module.
  EXPECT_EQ(Valor(sMarca).toString().trimmed(), u"S"_qs);
  // One post for each half; writing a mark late must not send the store again.
  EXPECT_EQ(servidor.Pedidos.size(), 2);
}

TEST_F(DataLake, MarcasEscritasNoFimSobrevivemAoRollback)
{
  const QString sMarca = u"select coalesce(ENVIADO_DATALAKE, 'N') from GER_REVENDA where REVENDA = 1"_qs;
  Executa({u"update GER_REVENDA set ENVIADO_DATALAKE = null"_qs});
  // Accepted in a transaction that is still open when the module ends, and rolled back after.
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  // Accepted by the service before the transaction's fate is known. The post cannot be undone, so
  // its mark must not be undone with the transaction either.
  Servidor().EnviaStoresDataLake(1, 0);
  Servidor().AguardaEnviosDataLake();
  // The module ends while the transaction is open, so its mark has to be written outside that
  // transaction; the rollback below would otherwise take it away.
  pFuncoes.reset();
  ASSERT_TRUE(con.Conexao().RollbackTransacao());
  EXPECT_EQ(Valor(sMarca).toString().trimmed(), u"S"_qs);
  EXPECT_EQ(servidor.Pedidos.size(), 1);

  // The open transaction changed the dealership's row itself: the end does not wait for it (it
  // never could end meanwhile) and marks the row inside that transaction, which keeps it.
  TAjustesDataLake a;
  // The reset above ended the module and its settings with it. The new one has to be pointed at
  // the test server again.
  a.sEnderecoRegistro = servidor.Url(u"/datalake/restregistra.php"_qs);
  Servidor().DataLake().DefineAjustes(a);
  Executa({u"update GER_REVENDA set ENVIADO_DATALAKE = null"_qs});
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  Servidor().EnviaStoresDataLake(1, 0);
  Servidor().AguardaEnviosDataLake();
  // Writes the same name back: no value changes, but the row now belongs to the open transaction,
  // and a write from another connection would conflict with it.
  ASSERT_TRUE(con.Conexao().ExecutaDML(u"update GER_REVENDA set NOME_FANTASIA = NOME_FANTASIA where REVENDA = 1"_qs))
      << con.Conexao().GetMensagemErro().toStdString();
  pFuncoes.reset();
  // The commit matters here, since the mark is part of this transaction and a rollback would drop
  // it.
  ASSERT_TRUE(con.Conexao().ComitaTransacao());
  EXPECT_EQ(Valor(sMarca).toString().trimmed(), u"S"_qs);
  EXPECT_EQ(servidor.Pedidos.size(), 2);
}

TEST_F(DataLake, FimSemMarcasNaoAbreConexao)
{
  // Firebird numbers each attachment of a database one after the other: the number two new
  // connections get tells whether the module's end attached in between.
  const auto Numero = [&] {
    // A clone opens an attachment of its own to the same database, which ends when the function
    // returns.
    const std::unique_ptr<TSQLConnection> pNova = con.Conexao().SQLConnection()->CloneConnection();
    pNova->Open();
    QSqlQuery q(pNova->Banco());
    EXPECT_TRUE(q.exec(u"select current_connection from rdb$database"_qs) && q.next());
    return q.value(0).toLongLong();
  };
  // If the first clone gets number 40, the second gets 41 when nothing attached in between, and 42
  // or more when the module's end opened a connection.
  const qint64 iAntes = Numero();
  pFuncoes.reset();
  EXPECT_EQ(Numero(), iAntes + 1);
}

TEST_F(DataLake, RegistroEmEnvioNaoVaiDuasVezes)
{
  // Both customers have a null flag and are due. No other customer is, since 900 was seeded as
  // sent.
  Executa({u"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (501, 'CAIO', 'F')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (502, 'DANI', 'F')"_qs});
  // The service answers only when the test waits: the second export starts while the first
  // post of the same customers is on its way, and has nothing left to send.
  Servidor().EnviaCustomersDataLake(1, 1, 0);
  // The flags are still null in the database at this point, so it is the module's own record of
  // what is on its way that keeps these customers out.
  Servidor().EnviaCustomersDataLake(1, 1, 0);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_EQ(Documento(servidor.Pedidos.at(0)).size(), 2);
  EXPECT_EQ(Linhas(u"select CLIENTE from FAT_CLIENTE where CLIENTE in (501, 502) and ENVIADO_DATALAKE = 'S'"
                   " order by CLIENTE"_qs),
            (QStringList{u"501"_qs, u"502"_qs}));

  // A post refused while another export waited: that export skipped its customers, the next
  // one sends them.
  Executa({u"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (503, 'EVA', 'F')"_qs});
  // Refuses the next post, so that customer 503 has to be released again after having been on its
  // way.
  servidor.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{500, {}, {}, false}; };
  Servidor().EnviaCustomersDataLake(1, 1, 0);
  Servidor().EnviaCustomersDataLake(1, 1, 0);
  Servidor().AguardaEnviosDataLake();
  // Two exports but one more post: the second export of this pair had nothing to send.
  ASSERT_EQ(servidor.Pedidos.size(), 2);
  servidor.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{200, "ok", {}, false}; };
  Servidor().EnviaCustomersDataLake(1, 1, 0);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 3);
  // The earlier customers are marked and 503 is due again, which shows that a refused record does
  // not stay blocked.
  EXPECT_EQ(Documento(servidor.Pedidos.at(2)).at(0).toObject().value(u"databaseId"_qs).toString(), u"503"_qs);
  EXPECT_EQ(Valor(u"select ENVIADO_DATALAKE from FAT_CLIENTE where CLIENTE = 503"_qs).toString().trimmed(), u"S"_qs);
}

TEST_F(DataLake, CadaEnvioLevaSuaPropriaConfiguracao)
{
  // Both dealerships share customer 900 but differ in trade name and CNPJ, the two fields compared
  // below.
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE, CNPJ, NOME_FANTASIA, MARCA) values (1, 2, 900,"
           " '44555666000258', 'Orvane Norte', 'VW')"_qs});
  // The service answers only after both exports started.
  servidor.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{200, "ok", {}, false}; };
  Servidor().EnviaStoresDataLake(1, 1);
  // Loading this dealership's configuration must not reach back into the post already started for
  // dealership 1; otherwise both posts would carry the name of the second.
  Servidor().EnviaStoresDataLake(1, 2);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 2);
  QStringList lEnvios;
  for (const TPedidoRecebido& p : servidor.Pedidos)
    lEnvios << Campo(p, u"company"_qs) + u'|' + Campo(p, u"CNPJ"_qs);
  // The order in which the two posts arrive is not part of the check.
  lEnvios.sort();
  EXPECT_EQ(lEnvios, (QStringList{u"Orvane Centro|44555666000177"_qs, u"Orvane Norte|44555666000258"_qs}));
}

TEST_F(DataLake, VeiculoEServicoPelaBibliotecaDoDataLake)
{
  VeiculoEServico();
  // Each call returns once the service answered, its record marked.
  Funcoes().EnviaVeiculoDataLake(1, 1, u"31"_qs);
  // No wait is needed before this check, unlike after the other exports.
  EXPECT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_EQ(Linhas(u"select VEICULO, ENVIADO_DATALAKE from VEI_VEICULO where DTA_ENVIADO_DATALAKE is not null"_qs),
            QStringList{u"31|S"_qs});
  Funcoes().EnviaMaoDeObraDataLake(1, 1, 7);
  ASSERT_EQ(servidor.Pedidos.size(), 2);
  // Keyed by operation, so the checks below do not depend on the order of the posts; keys() comes
  // back sorted.
  QMap<QString, TPedidoRecebido> lPosts;
  for (const TPedidoRecebido& p : servidor.Pedidos)
    lPosts.insert(Campo(p, u"operacao"_qs), p);
  ASSERT_EQ(lPosts.keys(), (QStringList{u"labor-services"_qs, u"vehicles"_qs}));
  for (const TPedidoRecebido& p : lPosts) {
    // Nine fields: neither "dlkauto" nor "origem", which belong to the sales.
    EXPECT_EQ(Nomes(p), (QStringList{u"operacao"_qs, u"company"_qs, u"razao"_qs, u"ibge"_qs, u"versao"_qs, u"CNPJ"_qs,
                                     u"referenceDate"_qs, u"dateTime"_qs, u"bodyJson"_qs}));
    EXPECT_EQ(Campo(p, u"company"_qs), u"Orvane Centro"_qs);
    EXPECT_EQ(Campo(p, u"ibge"_qs), u"3550308"_qs);
    EXPECT_EQ(Campo(p, u"CNPJ"_qs), u"44555666000177"_qs);
  }
  // Both sides are parsed, so key order and spacing do not count, but an extra or missing field
  // does. 'N' becomes "new", and the entry date goes without a time.
  EXPECT_EQ(
      Documento(lPosts.value(u"vehicles"_qs)),
      QJsonDocument::fromJson(uR"([{"NCM":"87032310","brand":"VW","chassis":"9BWAB45U0LT000031","channel":"offline",
                     "color":"PRETO NINJA","condition":"new","division":"concessionárias","domain":"orvane-sul",
                     "entryDate":"2024-02-10","family":"GOL","licensePlate":"ABC1D23","manufactureYear":2024,
                     "modelCode":"GOL16","modelName":"GOL 1.6 MSI","modelYear":2025,"productCode":"31",
                     "storeBrand":"VW","storeCnpj":"44555666000177"}])"_qs.toUtf8())
          .array());
  // The labour code MO-TROCA is the product code and the service number 7 has a field of its own.
  EXPECT_EQ(Documento(lPosts.value(u"labor-services"_qs)),
            QJsonDocument::fromJson(
                uR"([{"category":2,"channel":"offline","currency":"BRL","description":"Troca de óleo do motor",
                     "division":"concessionárias","domain":"orvane-sul","name":"TROCA DE OLEO",
                     "productCode":"MO-TROCA","serviceCode":"7","storeBrand":"VW","storeCnpj":"44555666000177",
                     "unit":"HR","unitPrice":89.9}])"_qs.toUtf8())
                .array());
  // Marked once the posts were accepted; both in the log.
  EXPECT_EQ(Linhas(u"select VEICULO, ENVIADO_DATALAKE from VEI_VEICULO where DTA_ENVIADO_DATALAKE is not null"_qs),
            QStringList{u"31|S"_qs});
  EXPECT_EQ(Linhas(u"select SERVICO, ENVIADO_DATALAKE from OFI_SERVICO where DTA_ENVIADO_DATALAKE is not null"_qs),
            QStringList{u"7|S"_qs});
  EXPECT_TRUE(Log().contains(u"Operacao: [vehicles]"_qs));
  EXPECT_TRUE(Log().contains(u"Operacao: [labor-services]"_qs));

  // What cannot be sent reaches the caller, and nothing is posted.
  const auto Erro = [&](const std::function<void()>& f) {
    // Gives the message of the expected exception, or an empty string if nothing was thrown. An
    // exception of another type passes through and fails the test.
    try {
      f();
    } catch (const EDataLakeNFePdt& e) {
      return e.Mensagem();
    }
    return QString();
  };
  // Three refusals made before a post: a vehicle that does not exist, a vehicle code that is not a
  // number, and a service that does not exist.
  EXPECT_EQ(Erro([&] { Funcoes().EnviaVeiculoDataLake(1, 1, u"99"_qs); }),
            u"Veículo 99 da empresa 1 não encontrado: não enviado ao data lake."_qs);
  EXPECT_EQ(Erro([&] { Funcoes().EnviaVeiculoDataLake(1, 1, u"3A"_qs); }),
            u"Código de veículo inválido para o data lake: [3A]."_qs);
  EXPECT_EQ(Erro([&] { Funcoes().EnviaMaoDeObraDataLake(1, 1, 8); }),
            u"Serviço 8 da empresa 1 não encontrado: não enviado ao data lake."_qs);
  // Calls the library directly through an adapter of the application's connection, because the
  // technology argument cannot be given through Funcoes().
  TConexaoGeral01Adaptador conexao(*con.Conexao().SQLConnection());
  TDataLakeNFePdtExportacao biblioteca(Servidor());
  EXPECT_EQ(Erro([&] { biblioteca.EnviaDLVeiculo(conexao, "WEB", 1, 1, u"31"_qs); }),
            u"Tecnologia [WEB] não suportada pela biblioteca TrovDmsDlkNFePdt."_qs);
  // Gives a post started by mistake the chance to arrive before the count, which must still be the
  // two from above.
  Servidor().AguardaEnviosDataLake();
  EXPECT_EQ(servidor.Pedidos.size(), 2);
}

// A post the service refuses, or that cannot reach it, raises to the caller with the service's
// answer and leaves the record unmarked; sent again and accepted, it is marked.
TEST_F(DataLake, VeiculoOuServicoRecusadoChegaAoChamador)
{
  VeiculoEServico();
  const auto Erro = [&](const std::function<void()>& f) {
    try {
      f();
    } catch (const EDataLakeNFePdt& e) {
      return e.Mensagem();
    }
    return QString();
  };
  // The first letter tells vehicle from service, so vehicle 31 reads "V31". Either column alone
  // counts as a mark, which also catches one half written.
  const auto Marcados = [&] {
    return Linhas(u"select 'V' || VEICULO from VEI_VEICULO where ENVIADO_DATALAKE = 'S' or DTA_ENVIADO_DATALAKE is"
                  " not null union all select 'S' || SERVICO from OFI_SERVICO where ENVIADO_DATALAKE = 'S' or"
                  " DTA_ENVIADO_DATALAKE is not null"_qs);
  };
  struct TCaso
  {
    int iStatus;
    QByteArray baCorpo;
    const char* sErro;
  };
  // The message quotes the answer's body or, when that is empty, the status line.
  const TCaso lCasos[] = {
      {422, "chassi invalido",
       "Veículo 31 da empresa 1 recusado pelo data lake: [chassi invalido]. Não foi marcado"
       " como enviado."},
      {500, "",
       "Veículo 31 da empresa 1 recusado pelo data lake: [HTTP/1.1 500 Resposta]. Não foi marcado como"
       " enviado."}};
  for (const TCaso& c : lCasos) {
    servidor.Responde = [&](const TPedidoRecebido&) { return TRespostaTeste{c.iStatus, c.baCorpo, {}, false}; };
    EXPECT_EQ(Erro([&] { Funcoes().EnviaVeiculoDataLake(1, 1, u"31"_qs); }), QString::fromUtf8(c.sErro));
  }
  servidor.Responde = [&](const TPedidoRecebido&) { return TRespostaTeste{404, "servico inexistente", {}, false}; };
  EXPECT_EQ(Erro([&] { Funcoes().EnviaMaoDeObraDataLake(1, 1, 7); }),
            u"Serviço 7 da empresa 1 recusado pelo data lake: [servico inexistente]. Não foi marcado como enviado."_qs);
  // Two refusals for the vehicle and one for the service: each call posted once, and none was
  // repeated by itself.
  EXPECT_EQ(servidor.Pedidos.size(), 3);
  // Lets anything still pending run before the marks are read, so a late mark would be caught.
  Servidor().AguardaEnviosDataLake();
  EXPECT_EQ(Marcados(), QStringList());

  // Accepted the next time: marked when the call returns.
  servidor.Responde = nullptr;
  Funcoes().EnviaVeiculoDataLake(1, 1, u"31"_qs);
  // Read without a wait: the mark has to be in place when the call returns.
  EXPECT_EQ(Marcados(), QStringList{u"V31"_qs});

  // A service that cannot be reached: the failure reaches the caller, nothing is marked.
  const TPortaFechada Fechada;
  TAjustesDataLake a = Servidor().DataLake().Ajustes();
  // Points to a port where nothing listens, so connecting fails at once and no request is ever
  // recorded.
  a.sEnderecoRegistro = u"http://127.0.0.1:%1/datalake/restregistra.php"_qs.arg(Fechada.Porta());
  Servidor().DataLake().DefineAjustes(a);
  // Just the start is compared below, since the rest comes from the network layer.
  const QString sSemConexao = Erro([&] { Funcoes().EnviaMaoDeObraDataLake(1, 1, 7); });
  EXPECT_TRUE(sSemConexao.startsWith(u"Serviço 7 da empresa 1 não enviado ao data lake: "_qs))
      << sSemConexao.toStdString();
  EXPECT_EQ(Marcados(), QStringList{u"V31"_qs});

  // Sent, and no answer within the read limit: said so, and not marked either.
  TServidorHTTPTeste mudo;
  // The last field set to true makes the server take the request and leave it unanswered.
  mudo.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{200, {}, {}, true}; };
  a.sEnderecoRegistro = mudo.Url(u"/datalake/restregistra.php"_qs);
  Servidor().DataLake().DefineAjustes(a);
  // Shortened so that the test waits 300 ms. This limit is not part of the fixture, so it is put
  // back to 0 right after the call, before any check.
  DefineTempoLimiteLeituraREST(300);
  const QString sSemResposta = Erro([&] { Funcoes().EnviaMaoDeObraDataLake(1, 1, 7); });
  DefineTempoLimiteLeituraREST(0);
  // The wording differs from that of the failed connection: here the request did go out, and the
  // service may have stored the record although no answer came.
  EXPECT_TRUE(sSemResposta.startsWith(u"Serviço 7 da empresa 1 sem resposta do data lake: Falha na requisição a "_qs +
                                      a.sEnderecoRegistro + u": o servidor ficou 300 ms sem responder"_qs))
      << sSemResposta.toStdString();
  EXPECT_TRUE(sSemResposta.endsWith(u"Não foi marcado como enviado."_qs)) << sSemResposta.toStdString();
  // The request arrived once. Running out of time must not lead to a second attempt.
  EXPECT_EQ(mudo.Pedidos.size(), 1);
  EXPECT_EQ(Marcados(), QStringList{u"V31"_qs});
}

TEST_F(DataLake, ClienteEAvaliacaoPelaBibliotecaGeral)
{
  // Asked with 0 here, with the rows of the fixture in place.
  EXPECT_TRUE(Funcoes().UtilizaDataLake(0));
  // The customer lookup answers the web service's text; the evaluation update stores the JSON.
  servidor.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{200, R"({"nome":"ANA"})", {}, false}; };
  // The body comes back unchanged. This call takes the service's address as an argument, not from
  // the data lake settings.
  EXPECT_EQ(
      Funcoes().BuscaClienteDataLake(u"12345678900"_qs, u"ANA"_qs, u"44555666000177"_qs, servidor.Url(u"/clientes"_qs)),
      uR"({"nome":"ANA"})"_qs);
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  // Checks that the CPF is the first parameter; the ones after it are left open.
  EXPECT_TRUE(servidor.Pedidos.at(0).sCaminho.startsWith("/clientes?cpf=12345678900"));
  // The table holds no row for evaluation 31, so the update has to create it. The raw strings keep
  // the quotes of the JSON as they are.
  Funcoes().AtualizaQuellmot(31, 900, uR"({"valor":1})"_qs);
  EXPECT_EQ(Linhas(u"select AVALIACAO, ID_QUELLMOT, RETORNO from VEI_AVALIACAO_QUELLMOT"_qs),
            QStringList{uR"(31|900|{"valor":1})"_qs});
}

// On a dealer database made before the vehicles' and services' marks, brought up to date by
// atualizabanco.
TEST_F(DataLakeNaDemoAtualizada, VeiculoMarcadoDepoisDoEnvioAceito)
{
  // Adds the same vehicle and service as in the other tests, this time to the updated demo
  // database.
  VeiculoEServico();
  Funcoes().EnviaVeiculoDataLake(1, 1, u"31"_qs);
  Servidor().AguardaEnviosDataLake();
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  // Requires flag and date, the two columns that the update of an older database has to supply.
  EXPECT_EQ(Linhas(u"select VEICULO, ENVIADO_DATALAKE from VEI_VEICULO where DTA_ENVIADO_DATALAKE is not null"_qs),
            QStringList{u"31|S"_qs});
}

TEST_F(DataLake, SemAsColunasDaMarcaRecusaAntesDeEnviar)
{
  VeiculoEServico();
  // Drops a column of the services, while the call below sends a vehicle. The check therefore has
  // to cover the columns of both tables, whichever record is sent.
  Executa({u"alter table OFI_SERVICO drop DTA_ENVIADO_DATALAKE"_qs});
  try {
    Funcoes().EnviaVeiculoDataLake(1, 1, u"31"_qs);
    // Reached only if the call returns without throwing; any exception other than EDatabaseError
    // leaves the test and fails it.
    ADD_FAILURE() << "posted without the mark's column";
  } catch (const EDatabaseError& e) {
    // The message names table and column and the command that creates them, so the user can act on
    // it.
    EXPECT_EQ(e.Mensagem(), u"O banco de dados não tem o que esta versão do programa usa: coluna "
                            "OFI_SERVICO.DTA_ENVIADO_DATALAKE.\nO comando atualizabanco, com o banco de dados do "
                            "conexao.dat, cria o que falta."_qs);
  }
  // Without this wait, a post already under way would go unnoticed by the check below.
  Servidor().AguardaEnviosDataLake();
  EXPECT_TRUE(servidor.Pedidos.isEmpty());
}

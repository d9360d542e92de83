/*
 * Drives the download of fiscal documents against a local test server and a test database. The
 * fixture fills the tables that hold company, state, reseller and service addresses, then builds
 * the function module on them and plugs in a clock and a server callback that read its own fields.
 * A test prepares document bytes with the sample builders, wraps them in an answer with Responde,
 * calls BaixaNFe or BaixaCTe, and can then read the stored number with NSUGravado. The free
 * functions at the end do the same kind of download, and run SQL, on a demo database file in a
 * given folder.
 */
#include "tests/modules/fiscal/DistribuicaoTeste.h"

#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include "modules/fiscal/ServicosFiscais.h"
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "platform/Utilitarios.h"

#include "db/demo/BancoDemo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A sample that can't be opened is recorded as a test failure naming the file, and the caller goes
// on with empty bytes.
QByteArray Amostra(const char* sArquivo)
{
  QFile f(ArquivoFixture(QString::fromLatin1(sArquivo)));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << sArquivo;
  return f.readAll();
}

} // namespace

// Any code other than the three tested here, unknown ones included, gets the "no document found"
// text, so a new status needs its own branch before Retorno can use it.
QString DistribuicaoTeste::MotivoDoServico(const QString& sCStat)
{
  if (sCStat == u"138")
    return u"Documento(s) localizado(s)"_qs;
  if (sCStat == u"656")
    return QStringLiteral("Rejeição: Consumo Indevido (Deve ser utilizado o ultNSU nas solicitações subsequentes. "
                          "Tente após 1 hora)");
  if (sCStat == u"589")
    return QStringLiteral("Rejeição: Número do NSU informado superior ao maior NSU da base de dados do Ambiente "
                          "Nacional");
  return u"Nenhum documento localizado"_qs;
}

DistribuicaoTeste::DistribuicaoTeste(const QString& sModelo) : con(sModelo)
{
  // Rows of GER_REVENDA name a company and a state, so they are deleted first and inserted last.
  // The encrypted password may contain a single quote, which is doubled to keep the SQL literal
  // whole. The values go through one arg call, so a percent sign inside one of them isn't taken
  // for a place marker.
  Executa({
      u"delete from GER_REVENDA"_qs,
      u"delete from GER_EMPRESA"_qs,
      u"delete from GER_ESTADO"_qs,
      u"insert into GER_EMPRESA (EMPRESA, TIPOINT_NFE) values (1, 'N')"_qs,
      u"insert into GER_ESTADO (UF, DES_ESTADO, COD_UF) values ('SP', 'SAO PAULO', 35)"_qs,
      QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, CNPJ, UF, NFE_UF_NORMAL,"
                     " NFE_AMBIENTE, TIPO_UTILIZACAO_NFE, PATH_CERTIFICADO, PASSWORD_CERTIFICADO, NFE_CERTIFICADO)"
                     " values (1, 1, 'REVENDA DE TESTE', '%1', 'SP', 'SP', 2, 'WS', '%2', '%3', 'REVENDA')")
          .arg(CNPJ_REVENDA, CertificadosTeste().sArquivoRevenda,
               Utilitarios::Cript(CertificadosTeste().sSenhaRevenda).replace(u'\'', QStringLiteral("''"))),
      QStringLiteral("insert into GER_NFE_WEBSERVICE (WS_UF, VERSAO, HOM_DISTRIBUICAO_NFE, HOM_DISTRIBUICAO_CTE,"
                     " HOM_NFESTATUSSERVICO) values ('SP', '4.00', '%1', '%2', '%3')")
          .arg(servidor.Url(u"/nfe"_qs), servidor.Url(u"/cte"_qs), servidor.Url(u"/status"_qs)),
  });
  geral.CreateCallback();
  Apl().SetCNPJ(CNPJ_REVENDA);
  Apl().SetDownloadDocCnpjRevenda(false);
  pFuncoes = std::make_unique<TdmFuncoesGerais>(con.Apl(), con.Conexao(), geral, nullptr,
                                                std::make_shared<TFuncoesGerais01>(u"2025.01.1"_qs),
                                                std::function<void()>(), pBibliotecaNfe);
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  // The clock is read from dtAgora at each call, so a test can move time after construction. The
  // lambda holds this, so the fixture must stay at its address and outlive the module's use of it.
  Funcoes().Servidor()->ServicosFiscais().AgoraUtc = [this] { return dtAgora; };
  // Each request gets whatever resposta holds at that moment, whatever its path or body. Repeated
  // requests get the same answer until Responde stores another.
  servidor.Responde = [this](const TPedidoFiscal&) { return resposta; };
}

// Reads the counter by company 1, reseller 1 and table name. Text that isn't a number, the empty
// one included, converts to 0.
qint64 DistribuicaoTeste::NSUGravado(const char* sTabela)
{
  return Valor(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 1"
                              " and NUMERADOR = 'ULTIMO_NSU' and TABELA = '%1'")
                   .arg(QLatin1String(sTabela)))
      .toLongLong();
}

QString DistribuicaoTeste::Retorno(const QString& sCStat, qint64 iUltNSU, const QList<TItemLote>& lItens, bool bCTe,
                                   std::optional<qint64> oMaxNSU)
{
  // Without an explicit maximum, an empty lot says there is nothing more to fetch (maximum equal
  // to the last number), and a lot with items says one more is waiting: last 201 gives maximum
  // 202.
  const qint64 iMaxNSU = oMaxNSU.value_or(lItens.isEmpty() ? iUltNSU : iUltNSU + 1);
  // Numbers are padded with zeros to fifteen digits, so 201 becomes 000000000000201.
  auto nsu = [](qint64 i) { return QStringLiteral("%1").arg(i, 15, 10, QChar(u'0')); };
  QString s = QStringLiteral("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/%1\" versao=\"%2\"><tpAmb>2</tpAmb>"
                             "<verAplic>1.0.0</verAplic><cStat>%3</cStat><xMotivo>%4</xMotivo>"
                             "<dhResp>2024-06-10T10:00:00-03:00</dhResp><ultNSU>%5</ultNSU><maxNSU>%6</maxNSU>")
                  .arg(bCTe ? u"cte"_qs : u"nfe"_qs, bCTe ? u"1.00"_qs : u"1.01"_qs, sCStat, MotivoDoServico(sCStat),
                       nsu(iUltNSU), nsu(iMaxNSU));
  // An empty lot leaves the whole element out instead of writing it with no children.
  if (!lItens.isEmpty()) {
    s += u"<loteDistDFeInt>"_qs;
    for (const TItemLote& i : lItens)
      s += QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>").arg(nsu(i.iNSU), i.sSchema, i.sDocZip);
    s += u"</loteDistDFeInt>"_qs;
  }
  s += u"</retDistDFeInt>"_qs;
  // Only the NF-e form is checked against a schema here. A mismatch marks the test as failed but
  // the text is still returned.
  if (!bCTe)
    EXPECT_EQ(ErrosDeEsquema(s, ArquivoFixture(u"schemas/distribution/retDistDFeInt_v1.01.xsd"_qs)), "");
  return s;
}

// The envelope is built now and kept, so later changes to the arguments don't reach it. It is sent
// with HTTP status 200 even for rejection codes, which travel inside the XML.
void DistribuicaoTeste::Responde(const QString& sCStat, qint64 iUltNSU, const QList<TItemLote>& lItens, bool bCTe,
                                 std::optional<qint64> oMaxNSU)
{
  resposta = TRespostaFiscal{200, RespostaSoapDistribuicao(Retorno(sCStat, iUltNSU, lItens, bCTe, oMaxNSU), bCTe)};
}

// Status and reason land in the fixture's sStatus and sMotivo, where the test reads them after the
// call; the next download passes the same two fields again.
bool DistribuicaoTeste::BaixaNFe(qint64 iNSU, const QString& sCnpj)
{
  return Funcoes().DistribuicaoDFe(1, 1, iNSU, sStatus, sMotivo, sCnpj);
}

bool DistribuicaoTeste::BaixaCTe(qint64 iNSU, const QString& sCnpj)
{
  return Funcoes().DistribuicaoCTe(1, 1, iNSU, sStatus, sMotivo, sCnpj);
}

// Two letters of the new name take two bytes each in UTF-8, so byte count and character count
// differ, which shows up any step that mixes encodings.
QByteArray DistribuicaoTeste::NFeAcentuada()
{
  QByteArray ba = Amostra("samples/nfe-4.00/41170706117473000150550010000463201612756527-procNFe.xml");
  ba.replace("<xNome>UNIMAKE SOLUCOES CORPORATIVAS LTDA</xNome>",
             QStringLiteral("<xNome>UNIMAKE SOLUÇÕES CORPORATIVAS LTDA</xNome>").toUtf8());
  return ba;
}

QByteArray DistribuicaoTeste::NFeOutroDestino()
{
  return Amostra("samples/distribution/docZip_NSU201_procNFe_v4.00.xml");
}

QByteArray DistribuicaoTeste::NFeCnpjAlfanumerico()
{
  QByteArray ba = Amostra("samples/nfe-4.00/41170706117473000150550010000463201612756527-procNFe.xml");
  // The key must appear exactly three times in the sample; the replacement below changes them all,
  // so the document stays consistent with itself.
  EXPECT_EQ(ba.count(CHAVE_NFE.toLatin1()), 3);
  ba.replace(CHAVE_NFE.toLatin1(), CHAVE_ALFANUMERICA.toLatin1());
  ba.replace("<CNPJ>06117473000150</CNPJ>", "<CNPJ>" + CNPJ_ALFANUMERICO.toLatin1() + "</CNPJ>");
  // cDV repeats the check digit of the access key, so it has to change along with the key.
  ba = TrocaElemento(ba, "cDV", "1");
  const QString sXml = QString::fromUtf8(ba);
  // The pair of checks pins down what the sample is for: it must pass the reform schema and must
  // fail the earlier one, which shows that the letters really reached the document.
  EXPECT_EQ(ErrosDeEsquema(sXml, ArquivoFixture(u"schemas/nfe-4.00-reform/procNFe_v4.00.xsd"_qs)), "");
  EXPECT_NE(ErrosDeEsquema(sXml, ArquivoFixture(u"schemas/nfe-4.00/procNFe_v4.00.xsd"_qs)), "");
  return ba;
}

// An empty argument keeps the sample's own value, so key and CNPJ can be changed independently.
QByteArray DistribuicaoTeste::ResumoNFe(const QString& sChave, const QString& sCnpj)
{
  QByteArray ba = Amostra("samples/distribution/docZip_NSU200_resNFe_v1.00.xml");
  if (!sChave.isEmpty())
    ba.replace(CHAVE_RESUMO.toLatin1(), sChave.toLatin1());
  if (!sCnpj.isEmpty())
    ba.replace("<CNPJ>10588201000105</CNPJ>", "<CNPJ>" + sCnpj.toLatin1() + "</CNPJ>");
  return ba;
}

// The event carries CHAVE_RESUMO, the key ResumoNFe has by default, so the two can be used as a
// summary and its cancellation.
QByteArray DistribuicaoTeste::ResumoEvento()
{
  const QString s =
      QStringLiteral("<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cOrgao>91</cOrgao>"
                     "<CNPJ>10588201000105</CNPJ><chNFe>%1</chNFe><dhEvento>2020-10-07T10:00:00-03:00</dhEvento>"
                     "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</xEvento>"
                     "<dhRecbto>2020-10-07T10:00:05-03:00</dhRecbto><nProt>131203850706418</nProt></resEvento>")
          .arg(CHAVE_RESUMO);
  EXPECT_EQ(ErrosDeEsquema(s, ArquivoFixture(u"schemas/distribution/resEvento_v1.01.xsd"_qs)), "");
  return s.toUtf8();
}

// The freight payer stays code 3, the recipient, so the CNPJ given here is also the payer's. Each
// CNPJ element with the sample's value is replaced.
QByteArray DistribuicaoTeste::CTeToma3(const QString& sDestCnpj)
{
  QByteArray ba = Amostra("samples/cte-3.00/24210231626841000132570010000007811746401259.xml");
  ba.replace("<CNPJ>01318353000105</CNPJ>", "<CNPJ>" + sDestCnpj.toLatin1() + "</CNPJ>");
  return ba;
}

QByteArray DistribuicaoTeste::CTeToma4()
{
  QByteArray ba = Amostra("samples/cte-3.00/24210231626841000132570010000007811746401259.xml");
  // A key of its own makes this a different document from the one CTeToma3 returns.
  ba.replace(CHAVE_CTE3.toLatin1(), CHAVE_CTE4.toLatin1());
  // The pattern allows white space between the tags, so the indentation of the sample doesn't
  // matter. It works on QString, hence the decoding before and the encoding after.
  const QRegularExpression reToma3(u"<toma3>\\s*<toma>3</toma>\\s*</toma3>"_qs);
  QString s = QString::fromUtf8(ba);
  s.replace(reToma3, QStringLiteral("<toma4><toma>4</toma><CNPJ>%1</CNPJ><IE>123456789012</IE>"
                                    "<xNome>REVENDA DE TESTE</xNome><enderToma><xLgr>RUA A</xLgr><nro>1</nro>"
                                    "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun>"
                                    "<UF>SP</UF></enderToma></toma4>")
                         .arg(CNPJ_REVENDA));
  return s.toUtf8();
}

QByteArray DistribuicaoTeste::CTeExpedidor(const QString& sExpedCnpj, const QString& sChave)
{
  // Passing the CNPJ the sample already has leaves the recipient unchanged; only key, payer and
  // shipper differ.
  QByteArray ba = CTeToma3(u"01318353000105"_qs);
  ba.replace(CHAVE_CTE3.toLatin1(), sChave.toLatin1());
  const QRegularExpression reToma3(u"<toma3>\\s*<toma>3</toma>\\s*</toma3>"_qs);
  QString s = QString::fromUtf8(ba);
  // Code 1 makes the shipper the payer, so the exped block inserted next, right after rem as the
  // CT-e layout orders it, supplies the payer's CNPJ.
  s.replace(reToma3, u"<toma3><toma>1</toma></toma3>"_qs);
  s.replace(u"</rem>"_qs, QStringLiteral("</rem><exped><CNPJ>%1</CNPJ><IE>ISENTO</IE><xNome>EXPEDIDOR</xNome>"
                                         "<enderExped><xLgr>RUA B</xLgr><nro>2</nro><xBairro>CENTRO</xBairro>"
                                         "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF></enderExped></exped>")
                              .arg(sExpedCnpj));
  return s.toUtf8();
}

// Breaks the encoded text as MIME does: 100 characters become a line of 76 and one of 24. The last
// line also ends in CR LF, and empty text gives no lines.
QString DistribuicaoTeste::ZipEmLinhas(const QByteArray& ba)
{
  const QString s = Zip(ba);
  QString sLinhas;
  for (qsizetype i = 0; i < s.size(); i += 76)
    sLinhas += s.mid(i, 76) + u"\r\n"_qs;
  return sLinhas;
}

// Changes the content of the first such element only, found by a start tag without attributes,
// which must be present. For <cDV>7</cDV> at position 100 the end tag is at 106, so 106 - 100 - 5
// = 1 byte is replaced. The caller's bytes stay as they were, since ba is a copy.
QByteArray DistribuicaoTeste::TrocaElemento(QByteArray ba, const char* sElemento, const QByteArray& baValor)
{
  const QByteArray baInicio = QByteArray("<") + sElemento + ">";
  const qsizetype i = ba.indexOf(baInicio);
  const qsizetype f = ba.indexOf(QByteArray("</") + sElemento + ">", i);
  EXPECT_TRUE(i >= 0 && f > i) << sElemento;
  return ba.replace(i + baInicio.size(), f - i - baInicio.size(), baValor);
}

bool BaixaNaDemonstracao(const QString& sPasta, const QString& sRetDistDFeInt, QString& sMotivo)
{
  TAplicacao apl;
  apl.SetBancoDados(u"INTERBASE"_qs);
  apl.SetDataBase(QDir(sPasta).filePath(sArquivoBancoDemo));
  apl.SetUsuarioPadraoFirebird(true);
  apl.SetUsuario(1);
  apl.SetEmpresa(1);
  apl.SetRevenda(1);
  TdmConexao con(apl);
  // This early return comes before the globals are changed, so there is nothing to restore.
  if (!con.AbreConexao()) {
    sMotivo = con.GetMensagemErro();
    return false;
  }
  // The globals point to this function's own objects during the download and must go back before
  // apl and con are destroyed.
  TAplicacao* pAplicacaoAnterior = Aplicacao;
  TdmConexao* pConexaoAnterior = dmConexao;
  Aplicacao = &apl;
  dmConexao = &con;
  bool bOk = false;
  {
    // The inner block destroys the module, the query and the server while the globals still point
    // to a live application and connection.
    TServidorFiscalTeste servidor;
    TDialogoRoteirizado dialogo;
    QSqlQuery q(con.SQLConnection()->Banco());
    // Nothing is deleted first, unlike in the fixture, and the update has no filter, so it sets up
    // every reseller of the demo database.
    for (const QString& s :
         {u"insert into GER_ESTADO (UF, DES_ESTADO, COD_UF) values ('SP', 'SAO PAULO', 35)"_qs,
          QStringLiteral("update GER_REVENDA set NFE_UF_NORMAL = 'SP', NFE_AMBIENTE = 2, TIPO_UTILIZACAO_NFE = 'WS',"
                         " PATH_CERTIFICADO = '%1', PASSWORD_CERTIFICADO = '%2'")
              .arg(CertificadosTeste().sArquivoRevenda,
                   Utilitarios::Cript(CertificadosTeste().sSenhaRevenda).replace(u'\'', u"''"_qs)),
          QStringLiteral(
              "insert into GER_NFE_WEBSERVICE (WS_UF, VERSAO, HOM_DISTRIBUICAO_NFE) values ('SP', '4.00', '%1')")
              .arg(servidor.Url(u"/nfe"_qs))})
      EXPECT_TRUE(q.exec(s)) << s.toStdString();
    TdmGeral geral{apl, con};
    geral.CreateCallback();
    TdmFuncoesGerais funcoes(apl, con, geral, nullptr, std::make_shared<TFuncoesGerais01>(u"2025.01.1"_qs),
                             std::function<void()>(),
                             std::make_shared<TTrovDmsNfeCon>(QList<QSslCertificate>{CertificadosTeste().Autoridade}));
    funcoes.CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
    apl.SetCNPJ(u"23984715000121"_qs);
    servidor.Responde = [&sRetDistDFeInt](const TPedidoFiscal&) {
      return TRespostaFiscal{200, RespostaSoapDistribuicao(sRetDistDFeInt)};
    };
    QString sStatus;
    // An exception is recorded as a failure and stops here, so bOk stays false and the globals are
    // still restored.
    EXPECT_NO_THROW(bOk = funcoes.DistribuicaoDFe(1, 1, 0, sStatus, sMotivo, QString()));
  }
  Aplicacao = pAplicacaoAnterior;
  dmConexao = pConexaoAnterior;
  return bOk;
}

namespace {

// fUsa on a connection of its own to the demo database of sPasta.
void NaDemonstracao(const QString& sPasta, const std::function<void(QSqlQuery&)>& fUsa)
{
  // The name is fixed, so one call must not be nested inside the fUsa of another.
  const QString sNome = u"demo-distribuicao"_qs;
  {
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, so both live
    // in this block and are gone before removeDatabase.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_qs, sNome);
    db.setDatabaseName(QDir(sPasta).filePath(sArquivoBancoDemo));
    db.setUserName(u"SYSDBA"_qs);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery q(db);
    fUsa(q);
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase(sNome);
}

} // namespace

// Returns the columns of the first row as text, further rows being ignored. No row gives an empty
// list, and a NULL gives a null QString, which still compares equal to an empty one.
QStringList LinhaDemonstracao(const QString& sPasta, const QString& sSql)
{
  QStringList l;
  NaDemonstracao(sPasta, [&](QSqlQuery& q) {
    EXPECT_TRUE(q.exec(sSql)) << sSql.toStdString() << q.lastError().text().toStdString();
    if (q.next())
      for (int i = 0; i < q.record().count(); ++i)
        l.append(q.value(i).isNull() ? QString() : q.value(i).toString());
  });
  return l;
}

// The commands run in order on one connection; one that fails is recorded and the next ones still
// run.
void ExecutaNaDemonstracao(const QString& sPasta, const QStringList& lComandos)
{
  NaDemonstracao(sPasta, [&](QSqlQuery& q) {
    for (const QString& s : lComandos)
      EXPECT_TRUE(q.exec(s)) << s.toStdString() << q.lastError().text().toStdString();
  });
}

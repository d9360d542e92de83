// The tax-calculation client and the reform's item tax rows against a web API faked on
// 127.0.0.1 and a real database: computed, refused, malformed and unanswered requests, the day
// log, the rows of each origin, referenced lines and the header totals.
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/modules/geral/ApiTeste.h"

#include "modules/funcoes/ApiTributacao.h"

#include "app/Aplicacao.h"
#include "app/RequisicaoREST.h"
#include "network/Esperas.h"
#include "platform/Utilitarios.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// A computed answer with the given members replaced.
QByteArray Resposta(const QJsonObject& Alteracoes = {})
{
  // The tests' expected rows come from these figures: state 0.1 and municipal 0.05 give an IBS of
  // 0.15 per line, and key 11 and REF-1 are stored as received. The two EhNull flags keep the IS
  // and regular groups out of the row unless a test replaces them.
  QJsonObject o{{"CstCbsIbs", 0},
                {"CodClassifIbsCbs", 1},
                {"CstIs", 0},
                {"CodClassTribIs", 0},
                {"VItemRefTrib", 100.0},
                {"BaseCbsIbs", 100.0},
                {"AliquotaCbs", 0.9},
                {"AliquotaEfetivaCbs", 0.0},
                {"ValorCbs", 0.9},
                {"AliquotaIbsEstadual", 0.1},
                {"AliquotaEfetivaIbsEstadual", 0.1},
                {"ValorIbsEstadual", 0.1},
                {"AliquotaIbsMunicipal", 0.1},
                {"ValorIbsMunicipal", 0.05},
                {"EhNullGrupoIs", true},
                {"EhNullGrupoRegular", true},
                {"IdCstIbsCbs", 11},
                {"IdReferenciaCst", "REF-1"},
                {"TipoEnteGov", 0},
                {"ServidorPublico", 0}};
  // Inserting replaces a member that exists and adds one that does not, such as EhSuframa, which
  // the default answer lacks.
  for (auto it = Alteracoes.begin(); it != Alteracoes.end(); ++it)
    o.insert(it.key(), it.value());
  // QJsonObject keeps its keys sorted, so two calls with the same members give the same bytes and
  // can be compared as text.
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Runs the tax client and the writer of item tax rows against a local fake server and a real
// database. SetUp leaves sale 10 with two part lines, and the fake route answers from
// filaRespostas in order, or with a default computed answer once the queue is empty. A test queues
// its answers, calls the client directly or the writer through Insere, and then compares the
// requests received, the dialogs shown, the day log and the stored rows.
class ReformaImpostos : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    // The current folder belongs to the whole process, so it is kept here and put back by
    // TearDown.
    sPastaAnterior = QDir::currentPath();
    // The temporary folder is also the dealership's DIR_ARQUIVOS below, so the files of one test
    // do not reach another.
    QDir::setCurrent(pasta.path());
    con.Apl().SetAPITrovDMS(api.Url());
    con.Apl().SetLoginUsuario(u"ANA"_qs);
    con.Apl().SetDataProcessamento(QDate(2026, 3, 10));
    // The route ignores what was asked: the order of the queue alone decides which request gets
    // which answer.
    api.Rota = [this](const TPedidoRecebido&) { return Proxima(); };
    // The two customers differ in their CEP: that of 900 leads to municipality 3550308, while that
    // of 901 leads to code '0', which the writer treats as having no CEP. The mandatory date of
    // 01/01/2026 has passed on the processing date, so the reform applies unless a test removes
    // that row.
    Executa({u"insert into GER_USUARIO (USUARIO, LOGIN, SENHA) values (1, 'ANA', '%1')"_qs.arg(
                 Utilitarios::Cript(u"S3nh@"_qs)),
             u"insert into FAT_CLIENTE (CLIENTE, CATEGORIA, UF_ENTREGA, ENQUADRADO_NO_SIMPLES, CEP_ENTREGA, FISJUR) "
             "values (900, 4, 'SP', 'N', 1000000, 'J')"_qs,
             u"insert into FAT_CLIENTE (CLIENTE, CATEGORIA, UF_ENTREGA, CEP_ENTREGA, FISJUR) values (901, 2, 'SP', "
             "2000000, 'F')"_qs,
             u"insert into FAT_CEP (CEP, UF, COD_MUNICIPIO) values (1000000, 'SP', '3550308')"_qs,
             u"insert into FAT_CEP (CEP, UF, COD_MUNICIPIO) values (2000000, 'SP', '0')"_qs,
             u"insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE, NFE_AMBIENTE, DIR_ARQUIVOS) values (1, 1, 900, 1, "
             "'%1')"_qs.arg(pasta.path()),
             u"insert into GER_PARAM_CORINGA (PARAMETRO, NIVEL, VALOR) values ('REFORMA_PROD_OBRIGATORIO', 'B', "
             "'01/01/2026')"_qs,
             u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V21', 'S', 'V')"_qs,
             u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('D10', 'E', 'D')"_qs,
             u"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, CODIGO_LIVROFISCAL) values "
             "(1, 1, 5102, '5102')"_qs,
             u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, POSICAO_FISCAL) values (1, 501, "
             "'P-501', '87083090')"_qs,
             u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, POSICAO_FISCAL) values (1, 502, "
             "'P-502', '40111000')"_qs});
    Nota(10, u"V21"_qs, 900);
    // Value less ICMS gives this line a base of 120 - 20 = 100; the next one, without ICMS, keeps
    // its 50.
    Item(10, u"V21"_qs, 1, 501, 2, 120, 20);
    Item(10, u"V21"_qs, 2, 502, 10, 50, 0);
  }
  void TearDown() override
  {
    // The read limit outlives the fixture, so a test that shortened it would otherwise affect the
    // ones after it.
    DefineTempoLimiteLeituraREST(0);
    QDir::setCurrent(sPastaAnterior);
  }
  // The access key is built from the number, so invoice 10 has CHAVE-10, and a return refers to it
  // by passing that text. An empty reference is stored as null.
  void Nota(int iNumero, const QString& sTipo, int iCliente, const QString& sReferencia = QString())
  {
    Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, CLIENTE, NFE_CHAVE_ACESSO, NFE_REFERENCIAL_CHAVE_ACESSO) values (1, 1, %1, "
             "'1', '%2', 1, %3, 'CHAVE-%1', %4)"_qs.arg(iNumero)
                 .arg(sTipo)
                 .arg(iCliente)
                 .arg(sReferencia.isEmpty() ? u"null"_qs : u"'%1'"_qs.arg(sReferencia))});
  }
  // Writes only the fields the base depends on by default: the line's total and its ICMS. Import
  // costs and IPI stay null until a test updates them.
  void Item(int iNumero, const QString& sTipo, int iOrdem, int iPeca, double dQuantidade, double dValor, double dIcms)
  {
    Executa({u"insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, VAL_ICMS, "
             "CODFISCAL_OPERACAO, INDTOT) values (1, 1, %1, '1', '%2', 1, %3, %4, %5, %6, %7, 5102, 1)"_qs.arg(iNumero)
                 .arg(sTipo)
                 .arg(iOrdem)
                 .arg(iPeca)
                 .arg(dQuantidade)
                 .arg(dValor)
                 .arg(dIcms)});
  }
  TRespostaTeste Proxima()
  {
    // A test needs to queue only the answers that matter to it; lines beyond the queue are
    // computed normally.
    if (filaRespostas.isEmpty())
      return TApiTeste::Resposta(200, Resposta());
    return filaRespostas.takeFirst();
  }
  // Gathers the return value and the four output parameters of one call, so that a test can check
  // them together.
  struct TResultado
  {
    bool bOk = false;
    QString sMensagem, sSQL, sExcecao;
    bool bEmitiu = false;
  };
  // The defaults describe sale 10 with origin and item type "P"; a test passes only what differs.
  TResultado Insere(int iNumero = 10, const QString& sTipo = u"V21"_qs, const QString& sOrigem = u"P"_qs,
                    const QString& sTipoItem = u"P"_qs)
  {
    TResultado r;
    // Item type comes before origin here, the reverse of this helper's own parameters; swapping
    // them would go unnoticed while both are "P". The 77 is the contact, which the delivery-place
    // test relies on.
    r.bOk = Funcoes().InsereMovimentoImpostos(iNumero, u"1"_qs, sTipo, sTipoItem, sOrigem, 77, 1, 0, false, false,
                                              r.sMensagem, r.bEmitiu, r.sSQL, r.sExcecao, 0, 0, 0, 0);
    return r;
  }
  // The computation requests received (token requests left out).
  QList<QJsonObject> Pedidos() const
  {
    QList<QJsonObject> l;
    // The order of arrival is kept, so the position in the list tells the invoice line a request
    // was made for.
    for (const TPedidoRecebido& p : api.PedidosRota())
      l << QJsonDocument::fromJson(p.baCorpo).object();
    return l;
  }
  QString Log() const
  {
    QFile f(Funcoes0()->RetornaFileLogImpostos());
    // A log that does not exist reads as empty text, so counting entries in it gives zero instead
    // of an error.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Gives the const Log() a way to the functions object.
  TdmFuncoesGerais* Funcoes0() const { return pFuncoes.get(); }

  QTemporaryDir pasta;
  QString sPastaAnterior;
  TApiTeste api;
  // Taken from the front, one for each computation request; token requests do not use it up.
  QList<TRespostaTeste> filaRespostas;
};

// ---- the client --------------------------------------------------------------------------------

TEST_F(ReformaImpostos, RequisicaoCalculadaSemLog)
{
  const QString sResposta = Funcoes().ChamaAPICalculoMovimentoImpostos(1, 1, u"V21"_qs, u"P"_qs, u"N"_qs, 77, 900,
                                                                       u"501"_qs, 501, 1, u"87083090"_qs, 100.5, 0, 0,
                                                                       12, 0, 0, 0, 0, 2, u"SP"_qs, u"3550308"_qs, 4);
  // The client hands back the body as received, without parsing or reformatting it.
  EXPECT_EQ(sResposta, QString::fromUtf8(Resposta()));
  ASSERT_EQ(api.PedidosRota().size(), 1);
  const TPedidoRecebido p = api.PedidosRota().first();
  EXPECT_EQ(p.sMetodo, "POST");
  EXPECT_EQ(p.sCaminho, "/api/fiscal/tributacao");
  // The token comes from an earlier request, which PedidosRota leaves out; that is why one request
  // is counted above.
  EXPECT_EQ(p.Cabecalhos.value("authorization"), "Bearer tk-1");
  // The keys travel in the record's order.
  const QByteArray baEsperado =
      R"({"Empresa":1,"Revenda":1,"OrigemDaTabelaImpostos":"P","RealizaGravacao":"N","Contato":77,"DataMovimentacao":")" +
      QDate::currentDate().toString(u"yyyy-MM-dd"_qs).toUtf8() +
      R"(T00:00:00.000","CodigoCliente":900,"UFCliente":"SP","CodMunicipioCliente":"3550308","CategoriaCliente":4,)"
      R"("VeiculoServico":"501","NCM":"87083090","ItemEstoque":501,"BaseCalculo":100.5,"TipoTransacao":"V21",)"
      R"("PropostaVeiculo":0,"NegociacaoVeiculo":0,"OrdemItem":1,"NroOs":12,"NroLancamento":0,"NroSolicitacao":0,)"
      R"("NroLancamentoSol":0,"NBSServico":0,"Quantidade":2})";
  EXPECT_EQ(p.baCorpo, baEsperado);
  EXPECT_TRUE(Mensagens().isEmpty());
  // Without the marker file the day's log is not touched.
  EXPECT_FALSE(QFile::exists(Funcoes().RetornaFileLogImpostos()));
  EXPECT_TRUE(Funcoes().RetornaFileLogImpostos().startsWith(pasta.path()));
  EXPECT_TRUE(Funcoes().RetornaFileLogImpostos().endsWith(u"/LogMovImposto-"_qs +
                                                          QDate::currentDate().toString(u"ddMMyyyy"_qs) + u".txt"_qs));
}

TEST_F(ReformaImpostos, ArquivoDeDepuracaoRegistraEnvioERetornoSemSegredos)
{
  // The presence of this file switches the detailed log on; it is created empty because its
  // content does not matter.
  QFile marcador(pasta.filePath(TMovimentoImpostosMetodos::ArquivoDepuracao()));
  ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
  marcador.close();
  // The answer carries a token so that the last check can prove its value is kept out of the log.
  filaRespostas << TApiTeste::Resposta(200, R"({"CstCbsIbs":0,"token":"segredo-1"})");
  Funcoes().ChamaAPICalculoMovimentoImpostos(1, 1, u"V21"_qs, u"P"_qs, u"N"_qs, 77, 900, u"501"_qs, 501, 1,
                                             u"87083090"_qs, 10, 0, 0, 0, 0, 0, 0, 0, 1, u"SP"_qs, u"3550308"_qs, 4);
  const QStringList lLinhas = Log().split(u'\n', Qt::SkipEmptyParts);
  // Sending and receiving give one entry each, and each entry has a heading line and a line with
  // the JSON: four lines in all.
  ASSERT_EQ(lLinhas.size(), 4) << Log().toStdString();
  EXPECT_TRUE(lLinhas[0].contains(u" Envio: debugando JSONEnvio:"_qs));
  EXPECT_TRUE(lLinhas[1].contains(u"\"Empresa\":1"_qs));
  EXPECT_TRUE(lLinhas[2].contains(u" Envio: debugando JSONRetorno:"_qs));
  EXPECT_TRUE(lLinhas[3].contains(u" Erro.: {"_qs));
  EXPECT_FALSE(Log().contains(u"segredo-1"_qs));
}

// When the server does answer, a failure raises no exception: the text shown in the dialog is also
// what the call returns, so the caller must recognise it as not being a result.
TEST_F(ReformaImpostos, FalhasComResposta)
{
  struct TCaso
  {
    int iStatus;
    QByteArray baCorpo;
    QString sResultado;
  };
  // A body with MensagemDeErro shows just that text and the status. Any other body, JSON or not,
  // is shown whole inside [Mensagem: ...].
  const TCaso aCasos[] = {
      {400, R"({"MensagemDeErro":"NCM sem regra"})", u"NCM sem regra. [Erro: 400]"_qs},
      {500, "falha interna", u"[Mensagem: falha interna] [Erro: 500]"_qs},
      {404, R"({"outra":"x"})", u"[Mensagem: {\"outra\":\"x\"}] [Erro: 404]"_qs},
  };
  for (const TCaso& c : aCasos) {
    // Cleared in each round so that the comparison below sees only the dialog of its own case.
    dialogo.Mensagens.clear();
    filaRespostas << TApiTeste::Resposta(c.iStatus, c.baCorpo);
    EXPECT_EQ(Funcoes().ChamaAPICalculoMovimentoImpostos(1, 1, u"V21"_qs, u"P"_qs, u"N"_qs, 77, 900, u"501"_qs, 501, 1,
                                                         QString(), 10, 0, 0, 0, 0, 0, 0, 0, 1, u"SP"_qs, u"3550308"_qs,
                                                         4),
              c.sResultado);
    // One dialog with the server's message and the status.
    EXPECT_EQ(Mensagens(), QStringList{c.sResultado}) << c.iStatus;
  }
  // Each failure is in the day's log.
  EXPECT_TRUE(Log().contains(u"NCM sem regra"_qs));
  // These entries are written without the marker file: failures are logged in any case.
  EXPECT_TRUE(Log().contains(u"falha interna"_qs));
}

// A success status with no body counts as a failure to receive: two dialogs appear in a fixed
// order and the result is empty, with no exception.
TEST_F(ReformaImpostos, RespostaVaziaMostra3800E3801)
{
  filaRespostas << TApiTeste::Resposta(200, QByteArray());
  EXPECT_EQ(Funcoes().ChamaAPICalculoMovimentoImpostos(1, 1, u"V21"_qs, u"P"_qs, u"N"_qs, 77, 900, u"501"_qs, 501, 1,
                                                       QString(), 10, 0, 0, 0, 0, 0, 0, 0, 1, u"SP"_qs, u"3550308"_qs,
                                                       4),
            QString());
  const QString sLog = Funcoes().RetornaFileLogImpostos();
  // Stops the test if a dialog is missing, since the lines below read both positions.
  ASSERT_EQ(Mensagens().size(), 2);
  EXPECT_EQ(Mensagens()[0], TMovimentoImpostosMetodos::MensagemErro3800(sLog));
  EXPECT_EQ(Mensagens()[1], TMovimentoImpostosMetodos::MensagemErro3801(sLog));
  EXPECT_TRUE(
      Mensagens()[1].startsWith(u"[Erro 3801] Problemas no recebimento da resposta do retorno do Cálculo  dos"_qs));
}

TEST_F(ReformaImpostos, SemRespostaTerminaEmAbortoSilencioso)
{
  // The last member makes the server take the request and never answer.
  filaRespostas << TRespostaTeste{200, QByteArray(), {}, true};
  // Set before the call so that the wait ends soon; TearDown puts the limit back to 0.
  DefineTempoLimiteLeituraREST(300);
  // Unlike a refusal, silence leaves the call through an exception, so no text comes back that
  // could be taken for an answer.
  EXPECT_THROW(Funcoes().ChamaAPICalculoMovimentoImpostos(1, 1, u"V21"_qs, u"P"_qs, u"N"_qs, 77, 900, u"501"_qs, 501, 1,
                                                          QString(), 10, 0, 0, 0, 0, 0, 0, 0, 1, u"SP"_qs,
                                                          u"3550308"_qs, 4),
               EOperacaoCancelada);
  ASSERT_EQ(Mensagens().size(), 2);
  EXPECT_TRUE(Mensagens()[0].startsWith(u"[Erro 3802] Erro ao encontrar API BuscaCalcularMovimentoImpostos"_qs));
  // The first dialog carries the 3801 text inside the 3802 one; the second has 3802 alone and ends
  // with the path of the log.
  EXPECT_TRUE(Mensagens()[0].contains(u"[Erro 3801]"_qs));
  EXPECT_TRUE(Mensagens()[1].startsWith(u"[Erro 3802]"_qs));
  EXPECT_FALSE(Mensagens()[1].contains(u"[Erro 3801]"_qs));
  EXPECT_TRUE(Mensagens()[1].endsWith(Funcoes().RetornaFileLogImpostos()));
  // Two entries: the failure and the abort.
  EXPECT_EQ(Log().count(u" Envio: "_qs), 2);
}

// The request cancelled by the user (the wait's Cancelar, once the server took it and kept
// silent): every wait of the thread ends at once until its loop runs again, but the day's log is
// free, and a free lock is taken: it still gets the request's two entries, the failure and the
// abort.
TEST_F(ReformaImpostos, RequisicaoCanceladaAindaVaiAoLog)
{
  // Replaces the route of the fixture, so the queue has no part in this test.
  api.Rota = [](const TPedidoRecebido&) {
    // Queued on the application object, the cancellation runs from its event loop and not inside
    // the route, so the request has already reached the server and the client is waiting for it.
    QMetaObject::invokeMethod(
        qApp, [] { CancelaEsperas(); }, Qt::QueuedConnection);
    return TRespostaTeste{200, QByteArray(), {}, true};
  };
  EXPECT_THROW(Funcoes().ChamaAPICalculoMovimentoImpostos(1, 1, u"V21"_qs, u"P"_qs, u"N"_qs, 77, 900, u"501"_qs, 501, 1,
                                                          QString(), 10, 0, 0, 0, 0, 0, 0, 0, 1, u"SP"_qs,
                                                          u"3550308"_qs, 4),
               EOperacaoCancelada);
  EXPECT_EQ(Log().count(u" Envio: "_qs), 2) << Log().toStdString();
  // The entry names the user's cancellation, which tells it from a time limit that ran out.
  EXPECT_TRUE(Log().contains(u"cancelada pelo usuário"_qs)) << Log().toStdString();
}

TEST_F(ReformaImpostos, EnderecoConfiguradoSemAutenticacao)
{
  // The address configured here is used directly, and with authentication off it needs no token.
  con.Apl().SetURL_API_TROV(api.Url());
  con.Apl().SetAutenticaTrovDMS(false);
  Funcoes().ChamaAPICalculoMovimentoImpostos(1, 1, u"V21"_qs, u"P"_qs, u"N"_qs, 77, 900, u"501"_qs, 501, 1, QString(),
                                             10, 0, 0, 0, 0, 0, 0, 0, 1, u"SP"_qs, u"3550308"_qs, 4);
  // Counts every request, token requests included, so a single one proves that no token was asked
  // for.
  ASSERT_EQ(api.Pedidos.size(), 1);
  EXPECT_FALSE(api.Pedidos[0].Cabecalhos.contains("authorization"));
  con.Apl().SetAutenticaTrovDMS(true);
  Funcoes().ChamaAPICalculoMovimentoImpostos(1, 1, u"V21"_qs, u"P"_qs, u"N"_qs, 77, 900, u"501"_qs, 501, 1, QString(),
                                             10, 0, 0, 0, 0, 0, 0, 0, 1, u"SP"_qs, u"3550308"_qs, 4);
  // The same address receives the token once authentication is on again.
  EXPECT_EQ(api.PedidosRota().last().Cabecalhos.value("authorization"), "Bearer tk-1");
}

TEST_F(ReformaImpostos, TlsVerificado)
{
  // A second server, with TLS, stands beside the plain one of the fixture and needs its own route.
  TApiTeste apiTls(true);
  apiTls.Rota = [](const TPedidoRecebido&) { return TApiTeste::Resposta(200, Resposta()); };
  con.Apl().SetAPITrovDMS(apiTls.Url());
  // The same call is made twice, so the trust in the certificate is the only thing that changes
  // between the two results.
  auto chama = [&] {
    return Funcoes().ChamaAPICalculoMovimentoImpostos(1, 1, u"V21"_qs, u"P"_qs, u"N"_qs, 77, 900, u"501"_qs, 501, 1,
                                                      QString(), 10, 0, 0, 0, 0, 0, 0, 0, 1, u"SP"_qs, u"3550308"_qs,
                                                      4);
  };
  // A certificate the program does not trust: nothing is sent and the request is abandoned.
  EXPECT_THROW(chama(), EOperacaoCancelada);
  // The refusal happens during the handshake, before the request and its data leave the program.
  EXPECT_TRUE(apiTls.PedidosRota().isEmpty());
  // With this object alive the test certificate is accepted, and the same call gets its answer.
  TConfiaCertificado confia;
  EXPECT_EQ(chama(), QString::fromUtf8(Resposta()));
}

TEST_F(ReformaImpostos, MensagemDeErroEmPortugues)
{
  // The inner error object exists from construction, so its fields can be filled straight away.
  TMovimentoImpostosError e;
  e.error->_message = u"generic"_qs;
  // With no translations the general message is the one returned.
  EXPECT_EQ(e.RetornaMensagemErro(), u"generic"_qs);
  e.error->languages.push_back({});
  e.error->languages.back().tag = u"en-us"_qs;
  e.error->languages.back().description = u"english"_qs;
  e.error->languages.push_back({});
  e.error->languages.back().tag = u"PT-BR"_qs;
  e.error->languages.back().description = u"português"_qs;
  // The Portuguese text is chosen by its tag, here in capitals, and not by position, since the
  // English one comes first.
  EXPECT_EQ(e.RetornaMensagemErro(), u"português"_qs);
}

// ---- the rows ----------------------------------------------------------------------------------

TEST_F(ReformaImpostos, LinhasCalculadasETotaisDaCapa)
{
  // The two answers differ in what the header must resolve: the first brings government kind 2 and
  // Suframa, the second lacks both and brings public servant 3. Classification 410026 is what
  // marks the first row as a donation.
  filaRespostas << TApiTeste::Resposta(
                       200, Resposta({{"CodClassifIbsCbs", 410026}, {"TipoEnteGov", 2}, {"EhSuframa", true}}))
                << TApiTeste::Resposta(200, Resposta({{"BaseCbsIbs", 50.0},
                                                      {"ValorCbs", 0.45},
                                                      {"VItemRefTrib", 50.0},
                                                      {"EhSuframa", false},
                                                      {"ServidorPublico", 3}}));
  // Only the origin changes to "S"; the items are still parts. An effective rate of 0 is stored as
  // null, as with PALIQEFET_CBS, while the state's 0.1 is kept.
  const TResultado r = Insere(10, u"V21"_qs, u"S"_qs);
  ASSERT_TRUE(r.bOk) << r.sExcecao.toStdString() << r.sMensagem.toStdString();
  // The flag is false when rows were written; it comes back true when the reform does not apply.
  EXPECT_FALSE(r.bEmitiu);
  EXPECT_TRUE(r.sSQL.startsWith(u"insert into FAT_MOVIMENTO_IMPOSTOS"_qs));
  // The bases sent: value less the taxes.
  const QList<QJsonObject> lPedidos = Pedidos();
  ASSERT_EQ(lPedidos.size(), 2);
  // 120.00 less 20.00 of ICMS.
  EXPECT_EQ(lPedidos[0].value("BaseCalculo").toDouble(), 100.0);
  EXPECT_EQ(lPedidos[0].value("NCM").toString(), u"87083090"_qs);
  EXPECT_EQ(lPedidos[0].value("CodMunicipioCliente").toString(), u"3550308"_qs);
  EXPECT_EQ(lPedidos[1].value("BaseCalculo").toDouble(), 50.0);
  EXPECT_EQ(lPedidos[1].value("OrdemItem").toInt(), 2);

  // Origin "S": the order goes to ORDEM_SERVICO only; three decimals, four or null.
  EXPECT_EQ(Linhas(u"select ORIGEM_DA_TABELA_IMPOSTOS, ORDEM_ITEM, ORDEM_SERVICO, ORDEM_DESC_LIVRE, ORDEM_VEICULO, "
                   "ALIQ_IBS_MUNICIPAL, PALIQEFET_CBS, PALIQEFET_IBS_UF, CST_IS, CST_REG, ID_CST_IBSCBS, ID_CST_IS, "
                   "ID_REFERENCIA_CST, VAL_IBS, IND_DOACAO from FAT_MOVIMENTO_IMPOSTOS order by ORDEM_SERVICO"_qs),
            (QStringList{u"S||1|||0.1||0.1|||11||REF-1|0.15|1"_qs, u"S||2|||0.1||0.1|||11||REF-1|0.15|0"_qs}));
  // Amounts are summed over the rows: 100 + 50 = 150 of base, 0.9 + 0.45 = 1.35 of CBS and twice
  // 0.15 = 0.3 of IBS. The other columns follow the last answer: its government kind 0 leaves
  // null, Suframa becomes "N" and the public servant 3.
  EXPECT_EQ(Linhas(u"select BASE_CBSIBS, VAL_CBS, VAL_IBS, TIPO_ENTIDADE_GOVERNO, EH_SUFRAMA, "
                   "SERVIDOR_PUBLICO, VAL_VNFTOT_REF_TRIB from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 10"_qs),
            QStringList{u"150|1.35|0.3||N|3|150"_qs});
  // Written in the operation's own transaction, committed.
  EXPECT_FALSE(con.Conexao().EmTransacao());
}

TEST_F(ReformaImpostos, SemReformaNadaEGravado)
{
  // Removes the mandatory date, the only parameter the fixture gives.
  Executa({u"delete from GER_PARAM_CORINGA"_qs});
  const TResultado r = Insere();
  EXPECT_TRUE(r.bOk);
  // Not applying is a success, and this flag is what tells it from a run that wrote rows.
  EXPECT_TRUE(r.bEmitiu);
  // Not even a token is requested, because the reform is checked before the server is contacted.
  EXPECT_TRUE(api.Pedidos.isEmpty());
  EXPECT_EQ(Valor(u"select count(*) from FAT_MOVIMENTO_IMPOSTOS"_qs).toInt(), 0);
}

// Whatever stops a line undoes the whole invoice; the cases differ only in how the stop is
// reported to the caller.
TEST_F(ReformaImpostos, ParadasDesfazemAsLinhasERegistramNoLog)
{
  struct TCaso
  {
    const char* sNome;
    QList<TRespostaTeste> lRespostas;
    QString sMensagem;
    bool bExcecao;
  };
  const QString sCst400 = u"O CST CBS/IBS = 400, só poderá ser utilizado em notas fiscais de Serviço!\r\nReconfigure-o "
                          "pelo Configurador da Reforma Tributária e emita a nota novamente!"_qs;
  // Each case starts with a good answer, so the stop comes at the second line, when there is
  // already a row to undo. Only the malformed answer fills sExcecao and only CST 400 fills
  // sMensagem; the other two return just false.
  const TCaso aCasos[] = {
      {"recusada",
       {TApiTeste::Resposta(200, Resposta()), TApiTeste::Resposta(400, R"({"MensagemDeErro":"x"})")},
       QString(),
       false},
      {"sem referência",
       {TApiTeste::Resposta(200, Resposta()), TApiTeste::Resposta(200, "Nenhuma referência encontrada")},
       QString(),
       false},
      {"malformada", {TApiTeste::Resposta(200, Resposta()), TApiTeste::Resposta(200, "<html>")}, QString(), true},
      {"cst 400",
       {TApiTeste::Resposta(200, Resposta()), TApiTeste::Resposta(200, Resposta({{"CstCbsIbs", 400}}))},
       sCst400,
       false},
  };
  for (const TCaso& c : aCasos) {
    // Assigning the whole list also drops any answer left over from the round before.
    filaRespostas = c.lRespostas;
    const TResultado r = Insere();
    EXPECT_FALSE(r.bOk) << c.sNome;
    EXPECT_EQ(r.sMensagem, c.sMensagem) << c.sNome;
    EXPECT_EQ(!r.sExcecao.isEmpty(), c.bExcecao) << c.sNome << r.sExcecao.toStdString();
    // The first line's row went back with the stop.
    EXPECT_EQ(Valor(u"select count(*) from FAT_MOVIMENTO_IMPOSTOS"_qs).toInt(), 0) << c.sNome;
    EXPECT_FALSE(con.Conexao().EmTransacao());
  }
  // The log is not part of the transaction: it keeps one entry for each of the four stops although
  // their rows are gone.
  EXPECT_EQ(Log().count(u"InsereMovimentoImpostos Nota: 10"_qs), 4) << Log().toStdString();
}

// A stop rolls back the transaction even when the caller opened it, so the caller's own changes
// are lost and it must not go on as if the transaction were still open.
TEST_F(ReformaImpostos, ParadaDesfazATransacaoDoChamador)
{
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  // This change of the caller serves as the marker looked for after the stop.
  ASSERT_TRUE(con.Conexao().ExecutaDML(u"update FAT_MOVIMENTO_CAPA set TOT_NOTA_FISCAL = 9"_qs));
  filaRespostas << TApiTeste::Resposta(200, Resposta({{"CstCbsIbs", 400}}));
  EXPECT_FALSE(Insere().bOk);
  EXPECT_FALSE(con.Conexao().EmTransacao());
  // The 9 written before the call is gone as well.
  EXPECT_EQ(Valor(u"select count(*) from FAT_MOVIMENTO_CAPA where TOT_NOTA_FISCAL = 9"_qs).toInt(), 0);

  // In the caller's transaction a success leaves the commit to the caller.
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  // The queue is empty by now, so both lines receive the default answer.
  EXPECT_TRUE(Insere().bOk);
  EXPECT_TRUE(con.Conexao().EmTransacao());
  ASSERT_TRUE(con.Conexao().ComitaTransacao());
  // Both rows appear once the caller commits.
  EXPECT_EQ(Valor(u"select count(*) from FAT_MOVIMENTO_IMPOSTOS"_qs).toInt(), 2);
}

TEST_F(ReformaImpostos, SemRespostaDesfazEPassaOAborto)
{
  // The first line is computed and stored; the second one never gets its answer.
  filaRespostas << TApiTeste::Resposta(200, Resposta()) << TRespostaTeste{200, QByteArray(), {}, true};
  DefineTempoLimiteLeituraREST(300);
  // The exception passes through the writer to its caller, but only after the rollback, as the two
  // checks below show.
  EXPECT_THROW(Insere(), EOperacaoCancelada);
  EXPECT_FALSE(con.Conexao().EmTransacao());
  EXPECT_EQ(Valor(u"select count(*) from FAT_MOVIMENTO_IMPOSTOS"_qs).toInt(), 0);
}

TEST_F(ReformaImpostos, ClienteSemCep)
{
  // The CEP of customer 901 exists but has municipality code '0'.
  Executa({u"update FAT_MOVIMENTO_CAPA set CLIENTE = 901"_qs});
  const TResultado r = Insere();
  EXPECT_FALSE(r.bOk);
  EXPECT_EQ(r.sMensagem, u"Cliente não possui CEP\r\nAtualize o cadastro do cliente e emita a nota novamente!"_qs);
  // The address is checked before any contact with the server.
  EXPECT_TRUE(api.Pedidos.isEmpty());

  // The sale's delivery place decides the address taxed.
  Executa({u"insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, COD_LOCAL_ENTREGA) values (1, 1, 77, 900)"_qs});
  // Contact 77, passed by Insere, now has customer 900 as its delivery place, so the same invoice
  // goes through.
  EXPECT_TRUE(Insere().bOk);
  // The header still names customer 901; the request carries the one of the delivery place.
  EXPECT_EQ(Pedidos().first().value("CodigoCliente").toInt(), 900);
}

TEST_F(ReformaImpostos, ClienteNoExteriorSomaOISNaBase)
{
  // A customer abroad has no CEP. The line: 120.00 less 20.00 of ICMS, import tax 10.00 and
  // customs 5.00, IPI 3.00.
  Executa({u"insert into FAT_CLIENTE (CLIENTE, CATEGORIA, UF_ENTREGA, FISJUR) values (902, 1, 'EX', 'J')"_qs});
  // A second invoice, so the lines of sale 10 have no part in the figures below.
  Nota(11, u"V21"_qs, 902);
  Item(11, u"V21"_qs, 1, 501, 2, 120, 20);
  Executa({u"update FAT_MOVIMENTO_ITEM set IMPOSTO_IMPORTACAO = 10, VAL_DESP_ADUANEIRA = 5, VAL_IPI = 3 where "
           "NUMERO_NOTA_FISCAL = 11"_qs});
  // The first answer says its IS group is null and still its 7.5 is used. The bases 99.0 and 2.0
  // and the second value, 1.0, are there to show that they are not stored.
  filaRespostas << TApiTeste::Resposta(200, Resposta({{"ValorIs", 7.5}, {"BaseIs", 99.0}}))
                << TApiTeste::Resposta(
                       200,
                       Resposta({{"EhNullGrupoIs", false}, {"ValorIs", 1.0}, {"BaseIs", 2.0}, {"AliquotaIs", 3.0}}));
  const TResultado r = Insere(11);
  ASSERT_TRUE(r.bOk) << r.sExcecao.toStdString() << r.sMensagem.toStdString();
  // Two requests: the base of the line (100.00), then with the import costs and the first
  // answer's IS: 120 + 10 + 5 + 7.5 - (20 + 3) = 119.50.
  const QList<QJsonObject> lPedidos = Pedidos();
  ASSERT_EQ(lPedidos.size(), 2);
  EXPECT_EQ(lPedidos[0].value("UFCliente").toString(), u"EX"_qs);
  EXPECT_EQ(lPedidos[0].value("BaseCalculo").toDouble(), 100.0);
  EXPECT_EQ(lPedidos[1].value("UFCliente").toString(), u"EX"_qs);
  EXPECT_EQ(lPedidos[1].value("BaseCalculo").toDouble(), 119.5);
  // The row keeps the first answer's IS value on the first base; the rate is the second answer's.
  EXPECT_EQ(Linhas(u"select BASE_IS, VAL_IS, ALIQ_IS from FAT_MOVIMENTO_IMPOSTOS where NUMERO_NOTA_FISCAL = 11"_qs),
            QStringList{u"100|7.5|3"_qs});
  // The header sums the stored row, not the answers, and so repeats 100 and 7.5.
  EXPECT_EQ(Linhas(u"select BASE_IS, VAL_IS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 11"_qs),
            QStringList{u"100|7.5"_qs});
}

// The origin decides which order column a row fills, so an unknown one is refused at the start,
// with a message naming it and no request sent.
TEST_F(ReformaImpostos, OrigemDesconhecidaNaoGravaNada)
{
  const TResultado r = Insere(10, u"V21"_qs, u"X"_qs);
  EXPECT_FALSE(r.bOk);
  EXPECT_EQ(r.sMensagem, u"Origem da tabela de impostos desconhecida: [X]."_qs);
  EXPECT_TRUE(api.Pedidos.isEmpty());
  EXPECT_EQ(Valor(u"select count(*) from FAT_MOVIMENTO_IMPOSTOS"_qs).toInt(), 0);
  EXPECT_FALSE(con.Conexao().EmTransacao());
}

// A return does not compute its taxes again: it takes them from the tax rows of the invoice its
// header refers to, reduced to the quantity returned.
TEST_F(ReformaImpostos, LinhaDeDevolucaoCopiaANotaReferenciadaNaProporcao)
{
  // The sale of 10 units of part 502 has its tax row.
  ASSERT_TRUE(Insere().bOk);
  Executa({u"update FAT_MOVIMENTO_IMPOSTOS set BASE_CBSIBS = 200, VAL_CBS = 10, VAL_IBS_ESTADUAL = 5, "
           "VDIFCBS = 1, ALIQ_CBS = 0.9, BASE_IS = 30, VAL_IS = 3, CST_IS = 0, COD_CLASSIF_IS = 7, CST_REG = 1, "
           "VAL_TRIBCBS_REG = 8 where ORDEM_ITEM = 2"_qs});
  // A return of 4 of them refers to it.
  Nota(20, u"D10"_qs, 900, u"CHAVE-10"_qs);
  Item(20, u"D10"_qs, 1, 502, 4, 20, 0);
  // Forgets the requests of the sale, so that the check below counts only those of the return.
  api.Pedidos.clear();
  const TResultado r = Insere(20, u"D10"_qs);
  ASSERT_TRUE(r.bOk) << r.sExcecao.toStdString();
  EXPECT_TRUE(api.PedidosRota().isEmpty());
  // The share is 4 of 10 units: the base 200 becomes 80, the CBS 10 becomes 4, the state IBS 5
  // becomes 2 and VDIFCBS 1 becomes 0.4. The rate, the codes, the IS amounts and the regular value
  // are copied whole.
  EXPECT_EQ(
      Linhas(u"select BASE_CBSIBS, VAL_CBS, VAL_IBS_ESTADUAL, VDIFCBS, ALIQ_CBS, BASE_IS, VAL_IS, CST_IS, "
             "COD_CLASSIF_IS, CST_REG, VAL_TRIBCBS_REG from FAT_MOVIMENTO_IMPOSTOS where NUMERO_NOTA_FISCAL = 20"_qs),
      QStringList{u"80|4|2|0.4|0.9|30|3|0|7|1|8"_qs});

  // A return whose referenced invoice has no tax rows stops.
  Nota(21, u"D10"_qs, 900, u"CHAVE-SEM-LINHAS"_qs);
  Item(21, u"D10"_qs, 1, 502, 1, 5, 0);
  // No invoice has that access key, and the writer stops instead of turning to the server for a
  // new computation.
  EXPECT_FALSE(Insere(21, u"D10"_qs).bOk);
}

// The referenced invoice is found through its access key's index alone, with the index
// statistics the schema leaves (those of the empty tables): not also through the primary key,
// which begins with the company and dealership, over every invoice of the dealership.
TEST_F(ReformaImpostos, NotaReferenciadaPeloIndiceDaChave)
{
  // Parts and vehicles have separate statements, and both must keep to this plan.
  for (const bool bVeiculo : {false, true}) {
    const QString sPlano = con.Plano(TdmFuncoesGerais::SQLImpostosNotaReferenciada(bVeiculo));
    // The closing parenthesis is part of the text searched: a second index would be listed before
    // it, and the check would fail.
    EXPECT_TRUE(sPlano.contains(u"FMC INDEX (IX_FAT_MOVIMENTO_CAPA_CHAVE)"_qs)) << sPlano.toStdString();
  }
}

// The base is the value less the taxes, plus the first additional amount and less the second; the
// cases also fix what happens when the taxes exceed the value.
TEST_F(ReformaImpostos, BaseDosImpostos)
{
  struct TCaso
  {
    const char* sTipo;
    // With "S" the other taxes are taken off as well; with "N" they are ignored.
    const char* sNaoGrava;
    double dValor, dImpostos, dOutros, dAd1, dAd2, dBase;
  };
  // 100 - 20 gives 80, and with "S" and 5 of other taxes 75. The additional amounts give 100 - 20
  // + 15 - 5 = 90. When taxes of 30 exceed a value of 10, type "P" falls back to the value, 10,
  // and type "L" to the taxes, 30, or 34 with 2 and 4 as the additional amounts.
  const TCaso aCasos[] = {
      {"P", "N", 100, 20, 5, 0, 0, 80}, {"P", "S", 100, 20, 5, 0, 0, 75}, {"P", "S", 100, 20, 0, 0, 0, 80},
      {"L", "N", 10, 30, 0, 0, 0, 30},  {"P", "N", 10, 30, 0, 0, 0, 10},  {"P", "N", 100, 20, 0, 15, 5, 90},
      {"L", "N", 10, 30, 0, 2, 4, 34},
  };
  for (const TCaso& c : aCasos)
    EXPECT_DOUBLE_EQ(TdmFuncoesGerais::CalculaBaseImpostos(QString::fromLatin1(c.sTipo),
                                                           QString::fromLatin1(c.sNaoGrava), c.dValor, c.dImpostos,
                                                           c.dOutros, c.dAd1, c.dAd2),
                     c.dBase)
        << c.sTipo << " " << c.dValor;
}

} // namespace

namespace {

// Each item type reads its own table, but all the statements return the same column names, so the
// writer can treat their rows alike.
TEST_F(ReformaImpostos, ConsultaDosItensDeCadaTipo)
{
  // Adds one vehicle, one service and one free-description line to sale 10, which already has its
  // two parts. Service and free line both belong to category 5, the only place where the NBS code
  // is given.
  Executa({u"insert into VEI_VEICULO (EMPRESA, VEICULO, POSICAO_FISCAL) values (1, 7001, '87032310')"_qs,
           u"insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
           "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_TOTAL, VAL_DESCONTO, VAL_FRETE, CODFISCAL_OPERACAO) values "
           "(1, 1, 10, '1', 'V21', 1, 3, 7001, 90000, 1000, 500, 5102)"_qs,
           u"insert into OFI_SERVICO (EMPRESA, SERVICO, CATEGORIA) values (1, '12', 5)"_qs,
           u"insert into OFI_CATEGORIA_SERVICO (EMPRESA, CATEGORIA_SERVICO, COD_NBS) values (1, 5, 114052000)"_qs,
           u"insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
           "TIPO_TRANSACAO, CONTADOR, SEQUENCIA, ORDEM, SERVICO, QUANTIDADE, VAL_NOTA_TOTAL, VAL_ISSQN) values "
           "(1, 1, 10, '1', 'V21', 1, 1, 4, '12', 1, 300, 15)"_qs,
           u"insert into FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
           "TIPO_TRANSACAO, CONTADOR, ORDEM, CODIGO_ITEM, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, VAL_ICMS_COMB_POBREZA, "
           "VAL_FCP_OUTROS, CATEGORIA, CODFISCAL_OPERACAO) values (1, 1, 10, '1', 'V21', 1, 5, 'P-502', 2, 40, 0, 5, "
           "5, 5102)"_qs});
  auto linhas = [&](const char* sTipo) {
    return con.Conexao().Consulta(
        Funcoes().RetornaSQLItensDaNF(10, u"1"_qs, u"V21"_qs, QString::fromLatin1(sTipo), 1, 1, 1));
  };
  const TResultadoConsulta Pecas = linhas("P");
  ASSERT_EQ(Pecas.Quantidade(), 2);
  EXPECT_EQ(Pecas.Real(0, u"VAL_IMPOSTOS"_qs), 20);
  // Trimmed because the column may come back padded with blanks.
  EXPECT_EQ(Pecas.Texto(0, u"POSICAO_FISCAL"_qs).trimmed(), u"87083090"_qs);

  const TResultadoConsulta Veiculos = linhas("V");
  ASSERT_EQ(Veiculos.Quantidade(), 1);
  // A vehicle line has no quantity of its own and counts as one unit.
  EXPECT_EQ(Veiculos.Real(0, u"QUANTIDADE"_qs), 1);
  EXPECT_EQ(Veiculos.Inteiro(0, u"ORDEM_DEVOLUCAO"_qs), 3);
  // Total less discount plus freight: 90000 - 1000 + 500 = 89500.
  EXPECT_EQ(Veiculos.Real(0, u"VALOR_ITEM"_qs), 89500);
  EXPECT_EQ(Veiculos.Texto(0, u"CODIGO_ITEM"_qs), u"7001"_qs);

  const TResultadoConsulta Servicos = linhas("S");
  ASSERT_EQ(Servicos.Quantidade(), 1);
  // The code is reached through the service's category, since the line itself has none.
  EXPECT_EQ(Servicos.Real(0, u"NBS_SERVICO"_qs), 114052000);
  // For a service the tax taken off is the ISSQN.
  EXPECT_EQ(Servicos.Real(0, u"VAL_IMPOSTOS"_qs), 15);
  EXPECT_EQ(Servicos.Texto(0, u"CALCULAICMS_NAOGRAVA_NANF"_qs), u"N"_qs);

  // A null category NBS of the line gives the category's; the poverty fund's 0 wins over 5.
  const TResultadoConsulta Livres = linhas("L");
  ASSERT_EQ(Livres.Quantidade(), 1);
  EXPECT_EQ(Livres.Real(0, u"NBS_SERVICO"_qs), 114052000);
  // A stored 0 is a value and not a missing one, so the other column is not consulted.
  EXPECT_EQ(Livres.Real(0, u"VAL_IMPOSTOS"_qs), 0);

  // An unknown type gives an empty text instead of a statement, which the caller must test for
  // before running it.
  EXPECT_EQ(Funcoes().RetornaSQLItensDaNF(10, u"1"_qs, u"V21"_qs, u"X"_qs, 1, 1, 1), QString());
  // Texts are quoted with inner quotes doubled.
  EXPECT_TRUE(Funcoes().RetornaSQLItensDaNF(10, u"O'1"_qs, u"V21"_qs, u"P"_qs, 1, 1, 1).contains(u"'O''1'"_qs));
}

} // namespace

namespace {

// The modality on the header changes what the writer does with the lines: it updates existing rows
// for "F" and writes none for "J".
TEST_F(ReformaImpostos, ValoresDaRetaguarda)
{
  // The first run, still without a modality, creates the two rows that the "F" run needs to find.
  ASSERT_TRUE(Insere().bOk);
  // Modality "F": the lines' rows keep their values and get the government group and the
  // reference value; the operation kind becomes 2.
  Executa({u"update FAT_MOVIMENTO_CAPA set MODALIDADE = 'F'"_qs});
  filaRespostas << TApiTeste::Resposta(200, Resposta({{"AliquotaCbsGov", 0.5}, {"TribCbsGov", 1.25}}))
                << TApiTeste::Resposta(200, Resposta({{"AliquotaCbsGov", 0.5}, {"TribCbsGov", 0.75}}));
  const TResultado r = Insere();
  ASSERT_TRUE(r.bOk) << r.sExcecao.toStdString();
  // The statement is now an update, so the invoice keeps its two rows instead of gaining two more.
  EXPECT_TRUE(r.sSQL.startsWith(u"update FAT_MOVIMENTO_IMPOSTOS set ALIQIBSUF_GOV = 0.00"_qs)) << r.sSQL.toStdString();
  // Each row takes the figures of its own answer, and a government value the answer does not bring
  // becomes 0.
  EXPECT_EQ(Linhas(u"select ORDEM_ITEM, ALIQCBS_GOV, VAL_TRIBCBS_GOV, VAL_TRIBIBSUF_GOV from FAT_MOVIMENTO_IMPOSTOS "
                   "order by ORDEM_ITEM"_qs),
            (QStringList{u"1|0.5|1.25|0"_qs, u"2|0.5|0.75|0"_qs}));
  EXPECT_EQ(Valor(u"select TIPO_OPERACAO_GOVERNO from FAT_MOVIMENTO_CAPA"_qs).toInt(), 2);
  // The sum of the two rows: 1.25 + 0.75.
  EXPECT_EQ(Valor(u"select VAL_TRIBCBS_GOV from FAT_MOVIMENTO_CAPA"_qs).toDouble(), 2);

  // Modality "J": nothing is written for the lines.
  Executa({u"delete from FAT_MOVIMENTO_IMPOSTOS"_qs, u"update FAT_MOVIMENTO_CAPA set MODALIDADE = 'J'"_qs});
  // The call still succeeds, so success alone does not mean that rows exist.
  ASSERT_TRUE(Insere().bOk);
  EXPECT_EQ(Valor(u"select count(*) from FAT_MOVIMENTO_IMPOSTOS"_qs).toInt(), 0);
}

TEST_F(ReformaImpostos, BemMovelUsadoNaEntrada)
{
  // The mark needs all of this: an entry of subtype "C" from a person, FISJUR "F", with state
  // registration indicator 9.
  Executa({u"update FAT_TIPO_TRANSACAO set TIPO = 'E', SUBTIPO_TRANSACAO = 'C' where TIPO_TRANSACAO = 'V21'"_qs,
           u"update FAT_CLIENTE set FISJUR = 'F', INDICADOR_IE = 9 where CLIENTE = 900"_qs});
  ASSERT_TRUE(Insere().bOk);
  EXPECT_EQ(Valor(u"select IND_BEM_MOVEL_USADO from FAT_MOVIMENTO_CAPA"_qs).toInt(), 1);
  // A rural producer is left out.
  Executa({u"delete from FAT_MOVIMENTO_IMPOSTOS"_qs, u"update FAT_CLIENTE set PRODUTOR_RURAL = 'S'"_qs});
  ASSERT_TRUE(Insere().bOk);
  // The earlier run had stored 1 here, so the null shows that the column is written again on each
  // run and not only when the mark applies.
  EXPECT_TRUE(Valor(u"select IND_BEM_MOVEL_USADO from FAT_MOVIMENTO_CAPA"_qs).isNull());
}

} // namespace

// Parts with two tax regimes: the batch web API client against a server on 127.0.0.1 (routes,
// outcomes, process log and error files, the consultation screen) and the consumption of batches
// on a real database (partial, exact and short batches, workshop orders, budgets).
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/modules/geral/ApiTeste.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/TravaDeOutroUsuario.h"

#include "modules/funcoes/Bitributacao.h"

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"
#include "platform/Utilitarios.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Tests the handling of parts under two tax regimes from both ends: the requests sent to a web API
// played by a local server, and the batch balances kept in a real database. The base fixture
// points the application at that server and its file directory at a temporary folder, so a test
// sets Rota, makes a call, then reads back the request, the process log, the error files and the
// dialogs. LotesBitributacao adds three batches and an outgoing invoice on top of that setup, and
// its tests compare balances and reference rows after each consumption.
class Bitributacao : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    con.Apl().SetAPITrovDMS(api.Url());
    con.Apl().SetLoginUsuario(u"ANA"_qs);
    con.Apl().SetBitributacao(true);
    // The handler looks at Rota when a request arrives, not when it is installed, so a test can
    // change the answer between two calls on the same client. While Rota is empty, the server
    // answers 200 with Codigo 0, which counts as success.
    api.Rota = [this](const TPedidoRecebido& p) {
      return Rota ? Rota(p) : TApiTeste::Resposta(200, R"({"Codigo":0,"Mensagem":"gravado"})");
    };
    // The user row carries the same login as the one set on the application above. DIR_ARQUIVOS is
    // what brings the log and the error files into the temporary folder; without it LogProcesso
    // and ArquivosErro would have nothing to read.
    Executa({u"insert into GER_USUARIO (USUARIO, LOGIN, SENHA) values (1, 'ANA', '%1')"_qs.arg(
                 Utilitarios::Cript(u"S3nh@"_qs)),
             u"insert into GER_REVENDA (EMPRESA, REVENDA, DIR_ARQUIVOS) values (1, 1, '%1')"_qs.arg(pasta.path())});
  }
  // A log that does not exist and an empty log both give an empty string, so a test cannot tell
  // them apart through this method.
  QString LogProcesso() const
  {
    QFile f(QDir(pasta.path()).filePath(u"LogProcessoBitributacao.txt"_qs));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Gives bare file names, sorted by name, and an empty list while the folder does not exist. A
  // caller that opens one has to put the folder in front again.
  QStringList ArquivosErro() const
  {
    return QDir(QDir(pasta.path()).filePath(u"BitributacaoErrors"_qs)).entryList(QDir::Files);
  }
  // A batch of part iItem: entry invoice iNota, item order iOrdem, entered at the given day.
  void Lote(int iNota, int iOrdem, int iItem, double dSaldo, const QString& sDia)
  {
    // %1 fills both the invoice number and the access key, and %5 both the invoiced quantity and
    // the balance, so a batch starts untouched: Lote(100, 1, 501, 3, ...) gives key CHAVE-100 and
    // 3 of 3 units. The arg calls must follow the marker numbers, which is why the day comes
    // before the balance.
    Executa({u"insert into PEC_PECA_DUAS_TRIBUTACOES (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, ORDEM_ITEM_NF, ITEM_ESTOQUE, DATA_HORA_ENTRADA_SAIDA, OPERACAO_ENTRADA_SAIDA, "
             "NFE_CHAVE_ACESSO, CODTRIBUTACAO_ITEM, CODFISCAL_OPERACAO, QTDE_NOTA, QTDE_SALDO, STATUS) values (1, 1, "
             "%1, '1', 'E01', 1, %2, %3, '%4 10:00:00', 'E', 'CHAVE-%1', 60, 1403, %5, %5, 'F')"_qs.arg(iNota)
                 .arg(iOrdem)
                 .arg(iItem)
                 .arg(sDia)
                 .arg(dSaldo)});
  }
  QStringList Saldos()
  {
    // Lists the batches of all parts in invoice order, as in "100|3", so each comparison also
    // shows that the batches that should stay alone were not touched.
    return Linhas(u"select NUMERO_NOTA_FISCAL, QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES order by 1"_qs);
  }

  QTemporaryDir pasta;
  TApiTeste api;
  std::function<TRespostaTeste(const TPedidoRecebido&)> Rota;
};

// ---- the client ---------------------------------------------------------------------------------

TEST_F(Bitributacao, RotasEResultados)
{
  TBitributacaoMetodos m(con.Apl(), geral);
  struct TCaso
  {
    QString (TBitributacaoMetodos::*pOperacao)(const QString&);
    const char* sRota;
  };
  // Four operations post to a route with their own name; ExclusaoNotaEntrada is the exception and
  // posts to ExcluiNotaEntrada.
  const TCaso aCasos[] = {
      {&TBitributacaoMetodos::ExclusaoNotaEntrada, "ExcluiNotaEntrada"},
      {&TBitributacaoMetodos::GravaNotaPecPecaDuasTributacoes, "GravaNotaPecPecaDuasTributacoes"},
      {&TBitributacaoMetodos::PermiteCancelarExcluirNotaPecPecaDuasTributacoes,
       "PermiteCancelarExcluirNotaPecPecaDuasTributacoes"},
      {&TBitributacaoMetodos::CancelaNotaPecPecaDuasTributacoes, "CancelaNotaPecPecaDuasTributacoes"},
      {&TBitributacaoMetodos::SelecionaNotaBiTributacoesPendetes, "SelecionaNotaBiTributacoesPendetes"},
  };
  for (const TCaso& c : aCasos) {
    EXPECT_EQ((m.*c.pOperacao)(u"{\"a\":1}"_qs), u"{\"Codigo\":0,\"Mensagem\":\"gravado\"}"_qs);
    const TPedidoRecebido p = api.PedidosRota().last();
    EXPECT_EQ(p.sMetodo, "POST");
    EXPECT_EQ(p.sCaminho, "/Pecas/PecPecaDuasTributacoes/" + QByteArray(c.sRota));
    EXPECT_EQ(p.baCorpo, "{\"a\":1}");
  }
  // The log is appended to from call to call, so the five operations leave five success lines,
  // each quoting the Mensagem of its answer.
  EXPECT_EQ(LogProcesso().count(u"Retorno OK gravado"_qs), 5);

  // The HTTP status is still 200 here: it is the non-zero Codigo in the body that turns the answer
  // into a logged error.
  Rota = [](const TPedidoRecebido&) { return TApiTeste::Resposta(200, R"({"Codigo":3,"Mensagem":"nota sem itens"})"); };
  m.GravaNotaPecPecaDuasTributacoes(u"{}"_qs);
  EXPECT_TRUE(LogProcesso().contains(u"Retorno com Erro : {\"Codigo\":3"_qs));

  // Reprocessing is judged by the text of its answer.
  Rota = [](const TPedidoRecebido&) { return TApiTeste::Resposta(200, R"([{"Codigo":0,"Mensagem":"x"}])"); };
  // The answer is a JSON array, not a return record, and still counts as success; the empty body
  // further down is what makes this operation log a failure.
  m.ReprocessaNotasPendentes(u"{}"_qs);
  EXPECT_TRUE(LogProcesso().contains(u"ReprocessaNotasPendentes Retorno OK [{"_qs));
  Rota = [](const TPedidoRecebido&) { return TApiTeste::Resposta(200, QByteArray()); };
  m.ReprocessaNotasPendentes(u"{}"_qs);
  EXPECT_TRUE(LogProcesso().contains(u"ReprocessaNotasPendentes Retorno não OK"_qs));

  // The workshop route posts nothing.
  const qsizetype iPedidos = api.Pedidos.size();
  EXPECT_EQ(m.ChamaGravaOSOfiPecaDuasTributacoes(u"{}"_qs), QString());
  EXPECT_EQ(api.Pedidos.size(), iPedidos);
  EXPECT_TRUE(Mensagens().isEmpty());
}

TEST_F(Bitributacao, FalhasViramCodigoErroComArquivo)
{
  TBitributacaoMetodos m(con.Apl(), geral);
  // The request body selects the failure, so one handler serves the three cases: "vazio" gives 500
  // without a body, "html" gives 200 with a page, and other bodies give 400 with a JSON string.
  Rota = [](const TPedidoRecebido& p) {
    if (p.baCorpo == "vazio")
      return TApiTeste::Resposta(500, QByteArray());
    if (p.baCorpo == "html")
      return TApiTeste::Resposta(200, "<html>erro</html>");
    // The quotes belong to the JSON string and are gone from the result: the prefix, the status
    // 400, the bare text and a closing brace make "Código Erro:400nota inexistente}".
    return TApiTeste::Resposta(400, R"("nota inexistente")");
  };
  // An HTTP status: no dialog.
  EXPECT_EQ(m.GravaNotaPecPecaDuasTributacoes(u"x"_qs), u"Código Erro:400nota inexistente}"_qs);
  EXPECT_EQ(m.Error->error->code, u"400"_qs);
  const QString s500 = m.GravaNotaPecPecaDuasTributacoes(u"vazio"_qs);
  EXPECT_TRUE(s500.startsWith(u"Código Erro:500"_qs)) << s500.toStdString();
  // With an empty body there is no server text to quote, so the result must be longer than prefix,
  // status and brace alone: some description of the failure has to stand between them.
  EXPECT_GT(s500.size(), QString(u"Código Erro:500}"_qs).size());
  EXPECT_TRUE(s500.endsWith(u'}'));
  EXPECT_TRUE(Mensagens().isEmpty());
  // An answer that is no return record: the warning.
  EXPECT_TRUE(m.GravaNotaPecPecaDuasTributacoes(u"html"_qs).startsWith(u"Código Erro:"_qs));
  // One dialog after three failures: the 400 and the 500 added none, so this one belongs to the
  // page received with status 200.
  ASSERT_EQ(Mensagens().size(), 1);
  EXPECT_EQ(Mensagens()[0], u"Informação da BITRIBUTAÇÃO não foi gravada\nPossível causa - acesso ao TROV DMS WEB"_qs);
  EXPECT_EQ(dialogo.Mensagens[0].Tipo, mtWarning);

  // One error file per failure, also within the same second.
  EXPECT_EQ(ArquivosErro().size(), 3);
  EXPECT_TRUE(LogProcesso().contains(u"Erro do retorno do Envio JSON Exception 1:"_qs));
  EXPECT_TRUE(LogProcesso().contains(u"Erro do retorno do Envio JSON Exception 2:"_qs));
  // Which of the three files is opened does not matter, as each holds the text sent followed by
  // the error.
  QFile f(QDir(QDir(pasta.path()).filePath(u"BitributacaoErrors"_qs)).filePath(ArquivosErro().first()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString sArquivo = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(sArquivo.startsWith(u"Envio: "_qs));
  EXPECT_TRUE(sArquivo.contains(u"\nErro: "_qs));
  EXPECT_TRUE(ArquivosErro().first().startsWith(u"Bitributacao-"_qs));
}

TEST_F(Bitributacao, SemServidorAvisaENaoLevanta)
{
  // Replaces the address given by SetUp with a local port where no server is expected to listen.
  // The connection fails without an HTTP status, and the caller still gets the error text and one
  // warning instead of an exception.
  con.Apl().SetAPITrovDMS(u"http://127.0.0.1:1"_qs);
  TBitributacaoMetodos m(con.Apl(), geral);
  EXPECT_TRUE(m.CancelaNotaPecPecaDuasTributacoes(u"{}"_qs).startsWith(u"Código Erro:"_qs));
  EXPECT_EQ(Mensagens().size(), 1);
}

TEST_F(Bitributacao, TelaDeConsultaComTokenSemSenha)
{
  con.Apl().SetURLTrovDMS(u"https://web.exemplo/TrovDMSPrincipal"_qs);
  con.Apl().SetsPbSenhaUsuario(u"S3nh@"_qs);
  QStringList lArgumentos;
  // Takes the place of the browser launch, so no window opens and the command line can be
  // examined.
  geral.IniciaNavegador = [&](const QString&, const QStringList& l) { lArgumentos = l; };
  TFiltrosConsultaMovimentoBiTributacao Filtros(1, 1);
  EXPECT_EQ(Filtros.NumeroNotaFiscal, -1);
  Filtros.ItemEstoquePublico = u"P-501"_qs;
  TBitributacaoMetodos(con.Apl(), geral).AbreTelaExternaConsultaMovimentoBiTributacao(Filtros);
  ASSERT_EQ(lArgumentos.size(), 1);
  const QString sPrefixo = u"--app=https://web.exemplo/TrovDMSPrincipal/#/externallogin?token="_qs;
  ASSERT_TRUE(lArgumentos[0].startsWith(sPrefixo)) << lArgumentos[0].toStdString();
  // The decoding undoes the encoding from the outside in: percent escapes first, because base64
  // may contain "+", "/" and "=", which are escaped inside an address, then base64, which yields
  // the JSON.
  const QByteArray baToken =
      QByteArray::fromBase64(QUrl::fromPercentEncoding(lArgumentos[0].mid(sPrefixo.size()).toLatin1()).toLatin1());
  const QJsonObject o = QJsonDocument::fromJson(baToken).object();
  EXPECT_EQ(o.value("pathFrontend").toString(), u"consulta-bi-tributacao"_qs);
  EXPECT_EQ(o.value("user").toObject().value("token").toString(), u"Bearer tk-1"_qs);
  // Searched in the decoded bytes on purpose: in the address itself base64 would hide the password
  // and the check would pass even if it were there.
  EXPECT_FALSE(baToken.contains("S3nh@"));
  const QJsonObject d = o.value("data").toObject();
  EXPECT_EQ(d.value("ItemEstoquePublico").toString(), u"P-501"_qs);
  EXPECT_EQ(d.value("Contador").toInt(), -1);
  // A date left unset in the filter is sent as midnight of 1899-12-30, just as an unset number is
  // sent as -1; neither is omitted.
  EXPECT_EQ(d.value("DataInicial").toString(), u"1899-12-30T00:00:00.000"_qs);
}

TEST_F(Bitributacao, RegistroDaNotaComTipoDeAtendimento)
{
  // The three rows cover the choice of service type: subtype A wins even with the workshop flag
  // on, another subtype with the flag gives O, and without it P. ZZ, which has no row, also falls
  // back to P.
  Executa({u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, SUBTIPO_TRANSACAO, UTILIZA_OFICINA) values ('A1', 'A', "
           "'S')"_qs,
           u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, SUBTIPO_TRANSACAO, UTILIZA_OFICINA) values ('O1', 'N', "
           "'S')"_qs,
           u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, SUBTIPO_TRANSACAO, UTILIZA_OFICINA) values ('P1', 'N', "
           "'N')"_qs});
  for (const char* s : {"A1", "O1", "P1", "ZZ"})
    Funcoes().ChamaGravaNotaPecPecaDuasTributacoes(1, 1, 123, u"1"_qs, QString::fromLatin1(s), 2);
  QStringList lTipos;
  for (const TPedidoRecebido& p : api.PedidosRota())
    lTipos << QJsonDocument::fromJson(p.baCorpo).object().value("TipoAtendimento").toString();
  EXPECT_EQ(lTipos, (QStringList{u"A"_qs, u"O"_qs, u"P"_qs, u"P"_qs}));
  // Compared as raw text, so the order of the fields counts as well as their values; what follows
  // DataEmissaoInicio is left open.
  EXPECT_TRUE(api.PedidosRota().first().baCorpo.startsWith(
      R"({"Empresa":1,"Revenda":1,"NumeroNotaFiscal":123,"SerieNotaFiscal":"1","TipoTransacao":"A1",)"
      R"("Contador":2,"TipoAtendimento":"A","StatusBitributacao":"","DataEmissaoInicio":"1899-12-30T00:00:00.000")"))
      << api.PedidosRota().first().baCorpo.data();
  EXPECT_TRUE(LogProcesso().contains(u"Inicio Inserção BiTributação - Nota : 123 Série: 1"_qs));
  EXPECT_TRUE(Mensagens().isEmpty());

  Rota = [](const TPedidoRecebido&) { return TApiTeste::Resposta(200, R"({"Codigo":2,"Mensagem":"sem itens"})"); };
  Funcoes().ChamaGravaNotaPecPecaDuasTributacoes(1, 1, 124, u"1"_qs, u"P1"_qs, 1);
  ASSERT_EQ(Mensagens().size(), 1);
  EXPECT_TRUE(
      Mensagens()[0].startsWith(u"Ocorreu algum erro na inclusão da tabela da BiTributação!\nVeja detalhes"_qs));
  EXPECT_TRUE(Mensagens()[0].endsWith(u" - \nsem itens"_qs));
}

// Another user's program holds the process log locked while an invoice is registered and the web
// API answers an error: the invoice is registered all the same (its request made), and the
// warning tells the log's refusal instead of sending the user to a log that lacks the details.
TEST_F(Bitributacao, AvisoNaoMandaAoLogQueRecusouOsDetalhes)
{
  if (!OutroUsuario())
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  Executa({u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, SUBTIPO_TRANSACAO, UTILIZA_OFICINA) values ('P1', 'N', "
           "'N')"_qs});
  const QString sLog = QDir(pasta.path()).filePath(u"LogProcessoBitributacao.txt"_qs);
  ASSERT_TRUE(SubstituiArquivo(sLog, QByteArray()));
  // A temporary folder is created for its owner alone. The other user needs to pass through the
  // folder and read the log in order to open it and take the lock, hence 0755 and 0644.
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0755), 0);
  ASSERT_EQ(chmod(QFile::encodeName(sLog).constData(), 0644), 0);
  Rota = [](const TPedidoRecebido&) { return TApiTeste::Resposta(200, R"({"Codigo":2,"Mensagem":"sem itens"})"); };
  {
    // The lock lasts until the end of this block, so it covers the whole registration, including
    // the log's wait for the file, and is released before the checks.
    const TTravaDeOutroUsuario Trava(sLog, LOCK_EX);
    ASSERT_TRUE(Trava.Posta());
    Funcoes().ChamaGravaNotaPecPecaDuasTributacoes(1, 1, 124, u"1"_qs, u"P1"_qs, 1);
  }
  EXPECT_EQ(api.PedidosRota().size(), 1);
  EXPECT_EQ(LogProcesso(), QString());
  ASSERT_EQ(Mensagens().size(), 1);
  EXPECT_EQ(Mensagens()[0], u"Ocorreu algum erro na inclusão da tabela da BiTributação!\nOs detalhes não puderam ser "
                            "registrados no log. Não foi possível gravar o arquivo ["_qs +
                                sLog +
                                u"]: o arquivo continua em uso por outro programa, que já o manteve travado além da "
                                "espera. - \nsem itens"_qs);
}

// ---- the batches ----------------------------------------------------------------------------------

class LotesBitributacao : public Bitributacao
{
protected:
  void SetUp() override
  {
    // The base setup comes first because it creates the dealership row with the log folder, which
    // the batch operations write to.
    Bitributacao::SetUp();
    Lote(100, 1, 501, 3, u"2026-01-10"_qs); // older
    Lote(200, 1, 501, 5, u"2026-02-10"_qs);
    // The oldest date of all belongs to part 502, so a search that forgot to filter by part would
    // take this batch first and the balances would show it.
    Lote(300, 1, 502, 2, u"2026-01-01"_qs); // another part
    Saida.Empresa = 1;
    Saida.Revenda = 1;
    Saida.NumeroNotaFiscal = 900;
    Saida.SerieNotaFiscal = u"1"_qs;
    Saida.TipoTransacao = u"V21"_qs;
    Saida.Contador = 1;
  }
  double Item(int iOrdem, double dQuantidade, const QString& sOpcao = QString(), const QString& sComando = QString())
  {
    // Returns the quantity taken from a single batch, which may be less than asked; the caller
    // then asks again for the rest. 100000 is no quantity but the answer for "no batch left".
    return Funcoes().GravaFatMovimentoItemReferencia(Saida, 501, iOrdem, dQuantidade, nullptr, sComando, sOpcao);
  }
  // Workshop order 40 of contact 7 with its part 501 (request 2, entry 11, 2 units), and its request.
  TNFRequest_Bitrib_Oficina OrdemDeServico()
  {
    Executa({u"insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, ITEM_ESTOQUE, CONTATO, NRO_SOLICITACAO, "
             "NRO_LANCAMENTO, QUANTIDADE) values (1, 1, 40, 1, 501, 7, 2, 11, 2)"_qs});
    // NroLancamento is left unset although the part's row has entry 11, so that a test can see the
    // service fill it in.
    TNFRequest_Bitrib_Oficina Os;
    Os.Empresa = 1;
    Os.Revenda = 1;
    Os.Contato = 7;
    Os.NroDocumento = 40;
    Os.NroSolicitacao = 2;
    Os.TipoAtendimento = u"O"_qs;
    return Os;
  }
  QStringList Referencias()
  {
    return Linhas(u"select ORDEM, REF_NUMERO_NOTA_FISCAL, REF_ORDEM, REF_ITEM_NF from FAT_MOVIMENTO_ITEM_REFERENCIA "
                  "order by ORDEM, REF_NUMERO_NOTA_FISCAL"_qs);
  }
  TNFRequest_bitributacao Saida;
};

TEST_F(LotesBitributacao, DisponiveisDoMaisAntigo)
{
  // The caller owns the returned data set, hence the unique_ptr; the reset further down frees the
  // first one.
  std::unique_ptr<TClientDataSet> cds(Funcoes().BuscaQtdDisponivel_PecPecaDuasTributacoes(1, 1, 501));
  ASSERT_EQ(cds->RecordCount(), 2);
  cds->First();
  EXPECT_EQ(cds->FieldByName(u"NUMERO_NOTA_FISCAL"_qs)->AsInteger(), 100);
  // The batch still has its 3 units: the status alone takes it off the list.
  Executa({u"update PEC_PECA_DUAS_TRIBUTACOES set STATUS = 'P' where NUMERO_NOTA_FISCAL = 100"_qs});
  cds.reset(Funcoes().BuscaQtdDisponivel_PecPecaDuasTributacoes(1, 1, 501));
  EXPECT_EQ(cds->RecordCount(), 1);
}

TEST_F(LotesBitributacao, ParcialEDepoisOResto)
{
  // 4 units: 3 from the older batch, then the remaining 1 from the newer.
  EXPECT_EQ(Item(1, 4), 3);
  // The caller asks for what the first call left, 4 - 3 = 1, and the newer batch goes from 5 to 4.
  // Both references may carry order 1 because they name different batches.
  EXPECT_EQ(Item(1, 1), 1);
  EXPECT_EQ(Saldos(), (QStringList{u"100|0"_qs, u"200|4"_qs, u"300|2"_qs}));
  EXPECT_EQ(Referencias(), (QStringList{u"1|100|1|501"_qs, u"1|200|1|501"_qs}));
}

TEST_F(LotesBitributacao, ExatoECurto)
{
  // Asking for exactly the balance empties batch 100, and the next item passes over it to take all
  // 5 units of batch 200.
  EXPECT_EQ(Item(1, 3), 3);
  EXPECT_EQ(Item(2, 5), 5);
  EXPECT_EQ(Saldos(), (QStringList{u"100|0"_qs, u"200|0"_qs, u"300|2"_qs}));
  // Nothing left: 100000 and nothing written.
  EXPECT_EQ(Item(3, 1), 100000);
  EXPECT_EQ(Referencias().size(), 2);
  EXPECT_TRUE(LogProcesso().contains(u"Nao localizamos nota de entrada do item : 501"_qs));
}

TEST_F(LotesBitributacao, OpcaoESoRegistraEComandoDoChamador)
{
  // With option E the quantity comes back and the reference to batch 100 is written, as the list
  // at the end shows, but no balance changes.
  EXPECT_EQ(Item(1, 2, u"E"_qs), 2);
  EXPECT_EQ(Saldos(), (QStringList{u"100|3"_qs, u"200|5"_qs, u"300|2"_qs}));
  // The caller's query chooses the batch; it gives at most its balance (5 of the 7 asked), and
  // once empty it gives nothing: no reference, no charge, the answer for "no batch left".
  const QString sLote200 =
      u"select * from PEC_PECA_DUAS_TRIBUTACOES where NUMERO_NOTA_FISCAL = 200 and ITEM_ESTOQUE = 501"_qs;
  EXPECT_EQ(Item(2, 7, QString(), sLote200), 5);
  EXPECT_EQ(Saldos(), (QStringList{u"100|3"_qs, u"200|0"_qs, u"300|2"_qs}));
  EXPECT_EQ(Item(3, 2, QString(), sLote200), 100000);
  EXPECT_EQ(Saldos(), (QStringList{u"100|3"_qs, u"200|0"_qs, u"300|2"_qs}));
  EXPECT_EQ(Referencias(), (QStringList{u"1|100|1|501"_qs, u"2|200|1|501"_qs}));
  EXPECT_TRUE(LogProcesso().contains(u"Lote sem saldo para o item : 501 Nota: 200"_qs));
}

// A charge the database refuses takes the reference back with it, and the caller learns of it:
// an invoice item and a workshop-order part alike.
TEST_F(LotesBitributacao, BaixaRecusadaDesfazOUsoDoLote)
{
  // The trigger refuses updates but not reads, so a batch is found and the failure comes at the
  // charge, the step whose undoing is tested.
  Executa({u"create exception E_SALDO 'saldo bloqueado'"_qs,
           u"create trigger T_SALDO for PEC_PECA_DUAS_TRIBUTACOES before update as "
           "begin exception E_SALDO; end"_qs});
  EXPECT_THROW(Item(1, 2), EDatabaseError);
  EXPECT_TRUE(Referencias().isEmpty());

  TNFRequest_Bitrib_Oficina Os = OrdemDeServico();
  EXPECT_THROW(Funcoes().ChamaGravaOSPecPecaDuasTributacoes(Os), EDatabaseError);
  EXPECT_EQ(Valor(u"select count(*) from OFI_PECA_OS_MAISTRIB"_qs).toInt(), 0);
  EXPECT_EQ(Saldos(), (QStringList{u"100|3"_qs, u"200|5"_qs, u"300|2"_qs}));
  EXPECT_TRUE(LogProcesso().contains(u"Erro TdmFuncoesGerais.GravaOficinaMaisTrib : "_qs));
  // The failed calls must also close their transaction; one left open would take later work on
  // this connection into it.
  EXPECT_FALSE(con.Conexao().EmTransacao());
}

TEST_F(LotesBitributacao, ReferenciaRecusadaNaoBaixaOSaldo)
{
  EXPECT_EQ(Item(1, 1), 1);
  // The same item and order taking the same batch again: the reference is refused.
  EXPECT_THROW(Item(1, 1), EDatabaseError);
  // 3 - 1 = 2: the first call is charged, while the refused second one leaves the balance as it
  // was.
  EXPECT_EQ(Saldos(), (QStringList{u"100|2"_qs, u"200|5"_qs, u"300|2"_qs}));
}

TEST_F(LotesBitributacao, OrdemDeServicoBaixaUmaVezSo)
{
  TNFRequest_Bitrib_Oficina Os = OrdemDeServico();
  Funcoes().ChamaGravaOSPecPecaDuasTributacoes(Os);
  // The request is filled in by the call: 11 is the entry read from the part's row, which the
  // later call for the same part depends on.
  EXPECT_EQ(Os.NroLancamento, 11);
  EXPECT_EQ(Linhas(u"select NRO_OS, NRO_LANCAMENTO, NUMERO_NOTA_FISCAL_E, NFE_CHAVE_ACESSO_E, CODTRIBUTACAO_ITEM_E, "
                   "CODFISCAL_OPERACAO_E from OFI_PECA_OS_MAISTRIB"_qs),
            QStringList{u"40|11|100|CHAVE-100|60|1403"_qs});
  EXPECT_EQ(Saldos(), (QStringList{u"100|1"_qs, u"200|5"_qs, u"300|2"_qs}));
  // Recorded already: no second row and the batch is not charged again.
  EXPECT_EQ(Funcoes().GravaOficinaMaisTrib(Os, 501, 2), 1);
  EXPECT_EQ(Valor(u"select count(*) from OFI_PECA_OS_MAISTRIB"_qs).toInt(), 1);
  EXPECT_EQ(Saldos(), (QStringList{u"100|1"_qs, u"200|5"_qs, u"300|2"_qs}));
  EXPECT_TRUE(LogProcesso().contains(u"QUANTIDADE POR NF ENTRADA 2"_qs));
}

// The client moves the batches of a workshop-order part through the general module: a return
// goes back to the part's batch, a deletion returns what is left and drops the link, and the
// balance operations log into this dealership's process log.
TEST_F(LotesBitributacao, ClienteMoveOsLotesPeloModuloGeral)
{
  TNFRequest_Bitrib_Oficina Os = OrdemDeServico();
  Funcoes().ChamaGravaOSPecPecaDuasTributacoes(Os);
  EXPECT_EQ(Saldos(), (QStringList{u"100|1"_qs, u"200|5"_qs, u"300|2"_qs}));
  EXPECT_TRUE(LogProcesso().contains(u"SubtraiQuantidadePecPecaDuasTributacoes"_qs));

  TBitributacaoMetodos m(con.Apl(), geral);
  EXPECT_TRUE(m.DevolveItemOS(1, 1, 7, 2, 11, 1));
  EXPECT_EQ(Saldos(), (QStringList{u"100|2"_qs, u"200|5"_qs, u"300|2"_qs}));
  // A batch is named by its full key: company, dealership, invoice, series, transaction, counter,
  // part and item order, with the quantity last. The two calls move fractions, 5 - 0.5 = 4.5 and 2
  // + 1.25 = 3.25.
  m.SubtraiQuantidadePecPecaDuasTributacoes(1, 1, 200, u"1"_qs, u"E01"_qs, 1, 501, 1, 0.5);
  m.SomaQuantidadePecPecaDuasTributacoes(1, 1, 300, u"1"_qs, u"E01"_qs, 1, 502, 1, 1.25);
  EXPECT_EQ(Saldos(), (QStringList{u"100|2"_qs, u"200|4.5"_qs, u"300|3.25"_qs}));
  EXPECT_TRUE(m.ExclusaoItemOS(1, 1, 7, 2, 11));
  EXPECT_EQ(Valor(u"select count(*) from OFI_PECA_OS_MAISTRIB"_qs).toInt(), 0);
  // A budget without an allocation moves nothing.
  EXPECT_TRUE(m.Orcamento_OperacoesNaPecPecaDuasTrib(1, 1, 7, 99, 2, 11, 501, u"S"_qs));
}

TEST_F(LotesBitributacao, OrcamentoNaoReservaEPulaLoteJaAlocado)
{
  TNFRequest_Bitrib_Oficina Orc;
  Orc.Empresa = 1;
  Orc.Revenda = 1;
  Orc.Contato = 8;
  Orc.NroDocumento = 55;
  Orc.NroSolicitacao = 1;
  Orc.NroLancamento = 3;
  // Type B sends the allotment to the budget table, where the workshop order's type O uses
  // OFI_PECA_OS_MAISTRIB.
  Orc.TipoAtendimento = u"B"_qs;
  // The budget's part already takes the older batch under another entry.
  Executa({u"insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, "
           "ITEM_ESTOQUE, QUANTIDADE, SITUACAO) values (1, 1, 8, 2, 1, 501, 1, 1)"_qs,
           u"insert into OFI_ORCAMENTO_MAISTRIB (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
           "NRO_ORCAMENTO, NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, TIPO_TRANSACAO_E, CONTADOR_E) values (1, 1, 8, "
           "1, 2, 55, 100, '1', 'E01', 1)"_qs});
  // Batch 100 is older but already linked to entry 2 of this budget, so entry 3 gets batch 200,
  // whose 5 units cover the 4 asked.
  EXPECT_EQ(Funcoes().GravaOficinaMaisTrib(Orc, 501, 4), 4);
  EXPECT_EQ(Linhas(u"select NRO_LANCAMENTO, NUMERO_NOTA_FISCAL_E from OFI_ORCAMENTO_MAISTRIB order by 1"_qs),
            (QStringList{u"2|100"_qs, u"3|200"_qs}));
  EXPECT_EQ(Saldos(), (QStringList{u"100|3"_qs, u"200|5"_qs, u"300|2"_qs}));
  // Allotted already: the requested quantity comes back and nothing is written.
  EXPECT_EQ(Funcoes().GravaOficinaMaisTrib(Orc, 501, 9), 9);
  EXPECT_EQ(Valor(u"select count(*) from OFI_ORCAMENTO_MAISTRIB"_qs).toInt(), 2);
  // No batch of the part: nothing allotted.
  EXPECT_EQ(Funcoes().GravaOficinaMaisTrib(Orc, 777, 1), 0);
}

} // namespace

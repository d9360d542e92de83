// Questions to the web front end and their answers; the memory report; small helpers.

#include "app/Aplicacao.h"
#include "app/MensagemWeb.h"
#include "network/Esperas.h"
#include "tests/support/LacoDeConsulta.h"
#include "tests/support/TempoMedido.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <functional>
#include <thread>

namespace {

std::shared_ptr<TMensagemWebConfirmacao> Resposta(double id, int iResposta, int iTipo)
{
  auto pConfirmacao = std::make_shared<TMensagemWebConfirmacao>();
  pConfirmacao->id = id;
  pConfirmacao->Resposta = iResposta;
  pConfirmacao->Tipo = iTipo;
  return pConfirmacao;
}

QJsonObject Objeto(const QString& sJson) { return QJsonDocument::fromJson(sJson.toUtf8()).object(); }

} // namespace

TEST(MensagemWeb, FormasJson)
{
  TMensagemWebPergunta Pergunta(90000, ttInputBox);
  EXPECT_GE(Pergunta.id, 0);
  EXPECT_LE(Pergunta.id, 99998);
  Pergunta.id = 42;
  Pergunta.mensagem = "Confirma?";
  Pergunta.nomeComponente = "TfrmAtualizaDados";
  EXPECT_EQ(Pergunta.ToJson(),
            "{\"Timer\":null,\"WebRespondeu\":false,\"id\":42,\"tipo\":4,\"mensagem\":\"Confirma?\","
            "\"nomeComponente\":\"TfrmAtualizaDados\",\"tempoEmSegundo\":0,\"dadosSelRegistro\":null}");

  TMensagemWebConfirmacao Confirmacao;
  Confirmacao.Resposta = mrYes;
  Confirmacao.id = 42;
  Confirmacao.Observacao = "ok";
  Confirmacao.Tipo = ttSelecionaRegistro;
  Confirmacao.ResultadoSelRegistro.listaSelecionados = "1\n2";
  Confirmacao.ResultadoSelRegistro.retorno = true;
  Confirmacao.ResultadoSelRegistro.selecionados = "1,2";
  EXPECT_EQ(
      Confirmacao.ToJson(),
      "{\"FResposta\":6,\"Fid\":42,\"FObservacao\":\"ok\",\"FTipo\":5,\"FResultadoSelRegistro\":"
      "{\"FlistaSelecionados\":\"1\\n2\",\"FRetorno\":true,\"FdescSelecionados\":\"\",\"FSelecionados\":\"1,2\"}}");
  EXPECT_EQ(TUtils::ToJson(), "{}");
}

TEST(MensagemWeb, EsperaARespostaDaPropriaPergunta)
{
  TAplicacao A;
  A.DefinePausaCallback(10);
  TMensagemWebPergunta Pergunta(60000, ttPergunta);
  // First an answer to another question, there at the wait's first look; then, in the pause after
  // that look, the right one.
  A.SetMensagemWebConfirmacao(Resposta(Pergunta.id + 1, mrNo, ttPergunta));
  QTimer::singleShot(0, [&] {
    EXPECT_FALSE(Pergunta.Respondida());
    EXPECT_EQ(A.MensagemWebConfirmacao()->id, Pergunta.id + 1); // left in place
    A.SetMensagemWebConfirmacao(Resposta(Pergunta.id, mrYes, ttPergunta));
  });
  EXPECT_EQ(Pergunta.Resposta(A), mrYes);
  EXPECT_TRUE(Pergunta.Respondida());
  EXPECT_EQ(A.MensagemWebConfirmacao(), nullptr); // dropped
}

TEST(MensagemWeb, RespostaDeSelecaoFicaNaAplicacao)
{
  TAplicacao A;
  A.DefinePausaCallback(10);
  TMensagemWebPergunta Pergunta(60000, ttSelecionaRegistro);
  // The answer arrives from the thread that serves the front end, paced to come while the question
  // waits (it is taken the same way when it comes first).
  std::thread Servidor([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    A.SetMensagemWebConfirmacao(Resposta(Pergunta.id, mrOk, ttSelecionaRegistro));
  });
  EXPECT_EQ(Pergunta.Resposta(A), mrOk);
  Servidor.join();
  ASSERT_NE(A.MensagemWebConfirmacao(), nullptr);
  EXPECT_EQ(A.MensagemWebConfirmacao()->id, Pergunta.id);
}

TEST(MensagemWeb, SemRespostaNoPrazoCancela)
{
  TAplicacao A;
  A.DefinePausaCallback(10);
  TMensagemWebPergunta Pergunta(200, ttForm);
  bool bJanelaRespondeu = false;
  QTimer::singleShot(20, [&] { bJanelaRespondeu = true; });
  EXPECT_EQ(Pergunta.Resposta(A), mrCancel);
  EXPECT_FALSE(Pergunta.Respondida());
  EXPECT_TRUE(bJanelaRespondeu); // the event loop ran during the wait
}

// A pause of 300 ms whose event begins a wait of 3 s (a pause, a question to the front end): the
// inner one ends by the pause's end, cut short (a pause that did not pass, a question unanswered),
// and the outer pause ends near its own time.
TEST(MensagemWeb, EsperaDentroDeUmaPausaTerminaComEla)
{
  TAplicacao A;
  const int iExterna = 300, iInterna = 3000;
  const struct
  {
    const char* sCaso;
    std::function<void()> fInterna;
  } Casos[] = {
      {"a pause", [&] { EXPECT_FALSE(Pausa(iInterna)); }},
      {"a question to the front end",
       [&] {
         TMensagemWebPergunta Pergunta(iInterna, ttPergunta);
         EXPECT_EQ(Pergunta.Resposta(A), mrCancel);
       }},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    bool bInternaTerminou = false;
    QTimer::singleShot(0, [&] {
      c.fInterna();
      bInternaTerminou = true;
    });
    TTempoMedido Relogio;
    EXPECT_TRUE(Pausa(iExterna));
    const qint64 iMs = Relogio.Ms();
    const qint64 iMsSemFila = Relogio.SemFila();
    EXPECT_TRUE(bInternaTerminou);
    EXPECT_GE(iMs, iExterna);
    EXPECT_LT(iMsSemFila, (iExterna + iInterna) / 2) << "the pause was held by the wait begun inside it";
  }
}

// A question's wait for its answer and the wait for the front end to take the question, nothing
// coming, are one wait each up to their own limit, however often they look: a pause an event of
// them begins keeps that limit, not the next look's.
TEST(MensagemWeb, EsperaDentroDaEsperaPelaWebGuardaOPrazoDela)
{
  TAplicacao A;
  A.DefinePausaCallback(50);
  const int iLimite = 30 * 50; // the 30 pauses of VerificaCallBack
  const struct
  {
    const char* sCaso;
    std::function<void()> fLaco;
  } Casos[] = {
      {"a question to the front end",
       [&] {
         TMensagemWebPergunta Pergunta(iLimite, ttPergunta);
         EXPECT_EQ(Pergunta.Resposta(A), mrCancel);
       }},
      {"the wait for the front end to take the question",
       [&] {
         A.SetRetornoCallback("{}");
         A.VerificaCallBack();
         EXPECT_EQ(A.RetornoCallback(), "{}");
       }},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    ConferePausaDentroDoLaco(c.fLaco, iLimite);
  }
}

// Begun by an event of a pause of 300 ms, the wait for the front end to take the question ends
// with that pause and looks no more: past the pause's end its thread's loop wakes once, to end it,
// where every further look would wake it again (24 pauses of 50 ms were left).
TEST(MensagemWeb, VerificaCallBackDentroDeUmaPausaTerminaComEla)
{
  TAplicacao A;
  A.DefinePausaCallback(50);
  A.SetRetornoCallback("{}");
  bool bNaEspera = false;
  int iDespertaresDepois = 0;
  const QMetaObject::Connection Despertar =
      QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] {
        if (bNaEspera && PrazoDasEsperas().hasExpired())
          ++iDespertaresDepois;
      });
  ConfereLacoDentroDeUmaPausa(
      [&] {
        bNaEspera = true;
        A.VerificaCallBack();
        bNaEspera = false;
        EXPECT_EQ(A.RetornoCallback(), "{}");
      },
      300, 30 * 50);
  QObject::disconnect(Despertar);
  RecordProperty("despertares_depois_do_fim", iDespertaresDepois);
  EXPECT_LT(iDespertaresDepois, 24 / 2) << "the wait went on looking once cut";
}

TEST(MensagemWeb, UmaPausaDepoisDaRespostaTomada)
{
  TAplicacao A;
  EXPECT_EQ(A.PausaCallback(), 1000);
  A.DefinePausaCallback(10);
  TMensagemWebPergunta Pergunta(60000, ttPergunta);
  // The answer is there at the first look: the wait still ends only after one pause, during
  // which the window goes on answering.
  A.SetMensagemWebConfirmacao(Resposta(Pergunta.id, mrNo, ttPergunta));
  bool bJanelaRespondeu = false;
  QTimer::singleShot(0, [&] { bJanelaRespondeu = true; });
  EXPECT_EQ(Pergunta.Resposta(A), mrNo);
  EXPECT_TRUE(bJanelaRespondeu);
}

TEST(MensagemWeb, VerificaRespostaEsqueceARespostaTomada)
{
  TAplicacao A;
  A.DefinePausaCallback(10);
  TMensagemWebPergunta Pergunta(60000, ttPergunta);
  A.SetMensagemWebConfirmacao(Resposta(Pergunta.id, mrYes, ttPergunta));
  EXPECT_EQ(Pergunta.Resposta(A), mrYes);
  EXPECT_TRUE(Pergunta.Respondida());

  // Answered, the question gives its default at once; after VerificaResposta it waits for a
  // new answer to the same id.
  EXPECT_EQ(Pergunta.Resposta(A), mrOk);
  Pergunta.VerificaResposta();
  EXPECT_FALSE(Pergunta.Respondida());
  QTimer::singleShot(20, [&] { A.SetMensagemWebConfirmacao(Resposta(Pergunta.id, mrRetry, ttPergunta)); });
  EXPECT_EQ(Pergunta.Resposta(A), mrRetry);

  // CriaTimer sets the time left to answer.
  Pergunta.VerificaResposta();
  Pergunta.CriaTimer(30);
  EXPECT_EQ(Pergunta.TempoLimiteMs(), 30);
  EXPECT_EQ(Pergunta.Resposta(A), mrCancel);
}

TEST(MensagemWeb, ExibeModalWebGuardaAPilha)
{
  TAplicacao A;
  A.DefinePausaCallback(10);
  QObject Form;
  A.SetPilhaCallback(3);
  int iPilhaNaEspera = -1;
  QString sPergunta;
  QTimer::singleShot(20, [&] {
    iPilhaNaEspera = A.PilhaCallback();
    sPergunta = A.RetornoCallback();
    A.SetMensagemWebConfirmacao(Resposta(A.MensagemPergunta()->id, mrAbort, ttForm));
  });
  EXPECT_EQ(ExibeModalWeb(Form, A), mrAbort);
  EXPECT_EQ(iPilhaNaEspera, 0);
  EXPECT_EQ(A.PilhaCallback(), 3);
  const QJsonObject Pergunta = Objeto(sPergunta);
  EXPECT_EQ(Pergunta.value("nomeComponente").toString(), "QObject");
  EXPECT_EQ(Pergunta.value("tipo").toInt(), int(ttForm));

  // A stack below 1 stays during the wait and comes back as 0.
  A.SetPilhaCallback(-2);
  QTimer::singleShot(20, [&] {
    iPilhaNaEspera = A.PilhaCallback();
    A.SetMensagemWebConfirmacao(Resposta(A.MensagemPergunta()->id, mrOk, ttForm));
  });
  ExibeModalWeb(Form, A);
  EXPECT_EQ(iPilhaNaEspera, -2);
  EXPECT_EQ(A.PilhaCallback(), 0);
}

TEST(MensagemWeb, SelecaoDeRegistroPelaWeb)
{
  TAplicacao A;
  A.DefinePausaCallback(10);
  QString sPergunta;
  QTimer::singleShot(20, [&] {
    sPergunta = A.RetornoCallback();
    auto pConfirmacao = Resposta(A.MensagemPergunta()->id, mrOk, ttSelecionaRegistro);
    pConfirmacao->ResultadoSelRegistro.selecionados = "'7'";
    pConfirmacao->ResultadoSelRegistro.retorno = true;
    A.SetMensagemWebConfirmacao(pConfirmacao);
  });
  const QString sResultado = A.ExecutaSelRegistro(QJsonObject{{"CommandText", "select 1 from X"}});
  EXPECT_EQ(Objeto(sResultado).value("FSelecionados").toString(), "'7'");
  EXPECT_TRUE(Objeto(sResultado).value("FRetorno").toBool());
  EXPECT_EQ(Objeto(sPergunta).value("dadosSelRegistro").toObject().value("CommandText").toString(), "select 1 from X");
  EXPECT_EQ(Objeto(sPergunta).value("tipo").toInt(), int(ttSelecionaRegistro));
  EXPECT_EQ(A.MensagemWebConfirmacao(), nullptr);
  EXPECT_EQ(A.MensagemPergunta(), nullptr);

  // An answer of another kind leaves no result to read.
  QTimer::singleShot(20, [&] { A.SetMensagemWebConfirmacao(Resposta(A.MensagemPergunta()->id, mrOk, ttForm)); });
  EXPECT_TRUE(A.ExecutaSelRegistro(QJsonValue::Null).isEmpty());
}

TEST(MensagemWeb, VerificaCallBackEsperaAWebLerAPergunta)
{
  TAplicacao A;
  A.DefinePausaCallback(10);
  A.VerificaCallBack(); // nothing pending: one pause

  A.SetRetornoCallback("{}");
  QTimer::singleShot(45, [&] { A.SetRetornoCallback(QString()); });
  A.VerificaCallBack();
  EXPECT_TRUE(A.RetornoCallback().isEmpty());

  // Never taken: it gives up after its pauses.
  A.SetRetornoCallback("{}");
  A.VerificaCallBack();
  EXPECT_EQ(A.RetornoCallback(), "{}");
}

TEST(MensagemWeb, RelatorioDeMemoria)
{
  TStatusMemoria Status;
  Status.iCarga = 37;
  Status.iFisicaTotal = 17179869184;
  Status.iFisicaLivre = 1024;
  Status.iPaginacaoTotal = 999;
  Status.iVirtualTotal = 140737488355328;
  Status.iVirtualLivre = 140737000000000;
  EXPECT_EQ(TextoStatusMemoria(Status), "Current memory load: 37%\n"
                                        "Total physical memory: 17.179.869.184 bytes\n"
                                        "Total available physical memory: 1.024 bytes\n"
                                        "Total paging file size: 999 bytes\n"
                                        "Total available paging file memory: 0 bytes\n"
                                        "Total virtual memory: 140.737.488.355.328 bytes\n"
                                        "Total available virtual memory: 140.737.000.000.000 bytes");

  TAplicacao A;
  A.DefinePastaExecutavel("/opt/eis");
  A.AtualizaMemoriaUsada(true);
  EXPECT_EQ(A.StrMensagem().count(u'\n'), 6);
  EXPECT_GT(LeStatusMemoria().iFisicaTotal, 0);
  EXPECT_GE(A.PctMemoriaUsada(), 0);
  EXPECT_LE(A.PctMemoriaUsada(), 100);
  EXPECT_EQ(A.NomeArquivoLog(), "/opt/eis/logmemo.txt");
  A.SetNomeArquivoLog("/tmp/outro.txt");
  A.AtualizaMemoriaUsada();
  EXPECT_EQ(A.NomeArquivoLog(), "/tmp/outro.txt");
}

TEST(MensagemWeb, ListaContemEIfThenStr)
{
  const QStringList lstMarcas = {"FIAT", "Gm"};
  EXPECT_TRUE(ListaContem(lstMarcas, "gm"));
  EXPECT_FALSE(ListaContem(lstMarcas, "gm", Qt::CaseSensitive));
  EXPECT_FALSE(ListaContem(lstMarcas, "FIA"));
  EXPECT_EQ(TUtils::IfThenStr(true, "S", "N"), "S");
  EXPECT_EQ(IfThenStr(false, "S", "N"), "N");
}

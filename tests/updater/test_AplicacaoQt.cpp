// The program's net for the exceptions its windows' events let out (TAplicacaoQt, this suite's
// application): outside every wait the user is told in the exception's words, through the dialog
// service, and the program goes on; during a wait the wait ends and its caller receives the
// exception; a modal window whose event raised stays open and closes as any other.

#include "tests/network/TiposDeEspera.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/Espera.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/RespostaModal.h"
#include "tests/support/TarefasSoltas.h"

#include "db/TiposDataSet.h"
#include "network/Esperas.h"
#include "updater/AplicacaoQt.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

namespace test_AplicacaoQt {

// An exception an event lets out, and what the user reads of it.
struct TCasoExcecao
{
  const char* sNome;
  std::function<void()> fLanca;
  QString sMensagem;
};

std::vector<TCasoExcecao> CasosExcecao()
{
  return {
      {"std::runtime_error", [] { throw std::runtime_error("Não foi possível ler o arquivo \"nota ção.xml\"."); },
       u"Não foi possível ler o arquivo \"nota ção.xml\"."_qs},
      {"EDatabaseError",
       [] { throw EDatabaseError(u"Dynamic SQL Error\nSQL error code = -206\nColumn unknown\nACERTA_ESTOQUE"_qs); },
       u"Dynamic SQL Error\nSQL error code = -206\nColumn unknown\nACERTA_ESTOQUE"_qs},
      {"EDatabaseError of a row another workstation holds",
       [] { throw EDatabaseError(u"lock conflict on no wait transaction\ndeadlock"_qs); },
       u"Outra estação está atualizando as mesmas notas; execute novamente quando ela terminar. "
       "Detalhe: lock conflict on no wait transaction deadlock"_qs},
      {"std::bad_alloc", [] { throw std::bad_alloc(); }, u"Memória insuficiente para concluir a operação."_qs},
      // The standard library's own words (libstdc++'s index check) come after the program's.
      {"a container's std::out_of_range",
       [] {
         const std::vector<int> v(2);
         static_cast<void>(v.at(5));
       },
       u"Ocorreu um erro inesperado e a operação não foi concluída. Detalhe: vector::_M_range_check: __n (which is "
       "5) >= this->size() (which is 2)"_qs},
      {"no std::exception", [] { throw 42; }, u"Ocorreu um erro inesperado e a operação não foi concluída."_qs},
  };
}

QStringList Textos(const TDialogoRoteirizado& Dialogos)
{
  QStringList l;
  for (const TPedidoDialogo& m : Dialogos.Mensagens) {
    EXPECT_EQ(m.Tipo, mtError);
    EXPECT_EQ(m.Botoes, TMsgDlgButtons(mbOK));
    l << m.sMensagem;
  }
  return l;
}

// Scripted dialogs that end the thread's waits when a message is shown: a wait that told its
// exception to the user instead of its caller ends at once (the test fails without waiting out its
// deadline).
class TDialogoQueCancela : public TDialogoRoteirizado
{
public:
  int Mensagem(const TPedidoDialogo& Pedido) override
  {
    CancelaEsperas();
    return TDialogoRoteirizado::Mensagem(Pedido);
  }
};

// A wait of the thread begun once fEvento was posted to run inside it (iMs: its deadline).
using TEsperaComEvento = std::function<TFimEspera(int iMs, const std::function<void()>& fEvento)>;

// fEspera, whose event raises an EDatabaseError: the wait's caller receives it, well before the
// wait's deadline, nobody was told, the thread is in no wait and not busy, a task set apart is left
// to end alone (bApartada), and the event loop goes on.
void ConfereExcecaoNaEspera(const TEsperaComEvento& fEspera, bool bApartada)
{
  TDialogoQueCancela Dialogos;
  const QString sErro = u"Connection lost to database"_qs;
  QElapsedTimer Relogio;
  Relogio.start();
  try {
    fEspera(2 * iEsperaTeste, [sErro] { throw EDatabaseError(sErro); });
    ADD_FAILURE() << "the wait answered";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(), sErro);
  }
  EXPECT_LT(Relogio.elapsed(), iEsperaTeste) << "the wait ran on to its deadline";
  EXPECT_EQ(Textos(Dialogos), QStringList());
  EXPECT_TRUE(PrazoDasEsperas().isForever());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(TarefasSoltas(), bApartada ? 1 : 0);
  bool bDepois = false;
  QTimer::singleShot(0, [&bDepois] { bDepois = true; });
  EXPECT_TRUE(QTest::qWaitFor([&bDepois] { return bDepois; }, iEsperaTeste));
}

// f run in a child process of its own (fork: the calling thread only), its failures printed there
// and told here. A click's exception unwinds through Qt's widget code, which is built without
// clean-ups for exceptions: its copy of the mouse event is never freed (a few hundred bytes each
// time, in the program too), which the sanitizer build's leak check, run at the end of the process
// but not of a child ended by _exit, would count against the suite.
void NoProcessoFilho(const std::function<void()>& f)
{
  std::fflush(stdout);
  std::fflush(stderr);
  EXPECT_EQ(EmProcessoFilho([&] {
              f();
              std::fflush(stdout);
              return ::testing::Test::HasFailure() ? 1 : 0;
            }),
            0)
      << "the child failed (its failures above) or did not end";
}

} // namespace test_AplicacaoQt

using namespace test_AplicacaoQt;

// What a click's slot or a repeating timer's lets out, outside every wait: a message dialog in the
// exception's words each time, and the program goes on (the button is clicked again, the timer
// fires again). In a child process (NoProcessoFilho).
TEST(AplicacaoQt, ExcecaoForaDeEsperaEMostradaEOProgramaSegue)
{
  // The suite runs on the program's application, whose net these tests are.
  ASSERT_NE(dynamic_cast<TAplicacaoQt*>(QCoreApplication::instance()), nullptr);
  NoProcessoFilho([] {
    for (const TCasoExcecao& c : CasosExcecao()) {
      SCOPED_TRACE(c.sNome);
      TDialogoRoteirizado Dialogos;
      QPushButton Botao(u"Atualizar"_qs);
      int iCliques = 0;
      QObject::connect(&Botao, &QPushButton::clicked, [&] {
        ++iCliques;
        c.fLanca();
      });
      Botao.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&Botao, iEsperaTeste));
      ComandoPorClique(&Botao);
      ComandoPorClique(&Botao);
      EXPECT_EQ(iCliques, 2);
      QTimer Relogio;
      int iDisparos = 0;
      QObject::connect(&Relogio, &QTimer::timeout, [&] {
        if (++iDisparos <= 2)
          c.fLanca();
      });
      Relogio.start(0);
      EXPECT_TRUE(QTest::qWaitFor([&] { return iDisparos > 2; }, iEsperaTeste));
      Relogio.stop();
      EXPECT_EQ(Textos(Dialogos), QStringList(4, c.sMensagem));
    }
  });
}

// An event that raises the same again while its message is on screen (the paint of a window behind
// it, posted anew each time) is told once, not stacked; once that message closed, it is told again.
TEST(AplicacaoQt, MesmaExcecaoNaoSeEmpilha)
{
  // The first message stays on screen until the event raised three times more.
  class TMensagemQueEspera : public TDialogoRoteirizado
  {
  public:
    std::function<bool()> fFecha;
    int Mensagem(const TPedidoDialogo& Pedido) override
    {
      const int iResposta = TDialogoRoteirizado::Mensagem(Pedido);
      if (Mensagens.size() == 1)
        EXPECT_TRUE(QTest::qWaitFor(fFecha, iEsperaTeste));
      return iResposta;
    }
  } Dialogos;
  int iVezes = 0;
  std::function<void()> fPinta = [&] {
    if (++iVezes < 5)
      QTimer::singleShot(0, fPinta);
    throw std::runtime_error("Falha ao pintar a grade.");
  };
  Dialogos.fFecha = [&] { return iVezes >= 4; };
  QTimer::singleShot(0, fPinta);
  EXPECT_TRUE(QTest::qWaitFor([&] { return iVezes == 5 && Dialogos.Mensagens.size() == 2; }, iEsperaTeste));
  EXPECT_EQ(Textos(Dialogos), QStringList(2, u"Falha ao pintar a grade."_qs));
}

// A modal window whose event raised, outside every wait: the message is shown, the window stays
// open for its user, and closes as any other, its exec returning its answer.
TEST(AplicacaoQt, JanelaModalCujoEventoLancouSegueAberta)
{
  TDialogoRoteirizado Dialogos;
  QDialog Janela;
  bool bAberta = false;
  RespondeModal(
      [&](QWidget* pJanela) {
        QTimer::singleShot(0, &Janela, [] { throw std::runtime_error("Falha no evento da janela."); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Dialogos.Mensagens.isEmpty(); }, iEsperaTeste));
        bAberta = pJanela->isVisible();
        Janela.accept();
      },
      &Janela);
  EXPECT_EQ(Janela.exec(), QDialog::Accepted);
  EXPECT_TRUE(bAberta);
  EXPECT_EQ(Textos(Dialogos), QStringList{u"Falha no evento da janela."_qs});
  // Shown again, it is closed again.
  RespondeModal([&](QWidget*) { Janela.reject(); }, &Janela);
  EXPECT_EQ(Janela.exec(), QDialog::Rejected);
}

// A window whose close raised (what guards it could not decide) stays open, closed by the program or
// by the window system: the user is told, and it closes once its handler lets it. In a child
// process (NoProcessoFilho): the exception unwinds through Qt's code.
TEST(AplicacaoQt, FechamentoQueLancouDeixaAJanelaAberta)
{
  class TJanelaQueGuarda : public QWidget
  {
  public:
    bool bLanca = true;

  protected:
    void closeEvent(QCloseEvent* pEvento) override
    {
      if (bLanca)
        throw std::runtime_error("O log de execução não foi gravado.");
      QWidget::closeEvent(pEvento);
    }
  };
  NoProcessoFilho([] {
    TDialogoRoteirizado Dialogos;
    TJanelaQueGuarda Janela;
    Janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Janela, iEsperaTeste));
    EXPECT_FALSE(Janela.close());
    EXPECT_TRUE(Janela.isVisible());
    EXPECT_FALSE(Janela.windowHandle()->close());
    EXPECT_TRUE(Janela.isVisible());
    EXPECT_EQ(Textos(Dialogos), QStringList(2, u"O log de execução não foi gravado."_qs));
    Janela.bLanca = false;
    EXPECT_TRUE(Janela.close());
    EXPECT_FALSE(Janela.isVisible());
  });
}

// An exception an event raises during each kind of wait (a modal window's loop, a wait begun by an
// event of another among them) reaches the wait's caller, the wait ended.
TEST(AplicacaoQt, ExcecaoNaEsperaChegaAQuemEspera)
{
  ParaCadaTipoDeEspera([](const TTipoEspera& Tipo, TTarefasPresas&) {
    ConfereExcecaoNaEspera(
        [&Tipo](int iMs, const std::function<void()>& fEvento) {
          QTimer::singleShot(0, fEvento);
          return Tipo.fEspera(iMs);
        },
        std::string(Tipo.sNome) == "task set apart");
  });
  const struct
  {
    const char* sNome;
    TEsperaComEvento fEspera;
  } Casos[] = {
      {"modal window",
       [](int iMs, const std::function<void()>& fEvento) {
         QDialog Janela;
         QTimer::singleShot(0, &Janela, fEvento);
         return EsperaNoLaco([&] { Janela.exec(); }, [&] { Janela.reject(); }, QDeadlineTimer(iMs, Qt::PreciseTimer));
       }},
      {"pause begun by an event of another",
       [](int iMs, const std::function<void()>& fEvento) {
         QTimer::singleShot(0, [iMs, fEvento] {
           QTimer::singleShot(0, fEvento);
           EsperaAte(QDeadlineTimer(iMs, Qt::PreciseTimer));
         });
         return EsperaAte(QDeadlineTimer(iMs, Qt::PreciseTimer));
       }},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sNome);
    ConfereExcecaoNaEspera(c.fEspera, false);
  }
}

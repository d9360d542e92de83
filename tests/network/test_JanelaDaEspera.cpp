// What the user meets during a wait of the window's thread (each kind: a pause, a polling loop, a
// task set apart, a transfer): the clicks and keys meant for the windows that stood before it are
// dropped, never acted on after it, while a window its own events open takes them; the pointer is
// busy; past a moment a window says what is awaited, and its Cancelar (or Esc) ends every wait of
// the thread, the nested ones too, and those begun before the thread's loop runs again.

#include "app/widgets/JanelaEspera.h"
#include "network/Esperas.h"
#include "tests/network/EsperaDeOutraChamada.h"
#include "tests/network/TiposDeEspera.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/Espera.h"
#include "tests/support/LacoDeConsulta.h"
#include "tests/support/TempoMedido.h"
#include "tests/support/VigiaDaEspera.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString sCanceladaPeloUsuario = QStringLiteral("a espera pela resposta foi cancelada pelo usuário");

// A window that stands when the wait begins: a button with a mnemonic (Alt+E) and a field.
class TJanelaDeAntes : public QWidget
{
public:
  TJanelaDeAntes()
  {
    btnExecutar = new QPushButton(QStringLiteral("&Executar"), this);
    edtTexto = new QLineEdit(this);
    auto* pLayout = new QVBoxLayout(this);
    // No size hints on the window: the offscreen platform takes none.
    pLayout->setSizeConstraint(QLayout::SetNoConstraint);
    pLayout->addWidget(edtTexto);
    pLayout->addWidget(btnExecutar);
    QObject::connect(btnExecutar, &QPushButton::clicked, [this] { ++iCliques; });
    show();
  }

  QPushButton* btnExecutar;
  QLineEdit* edtTexto;
  int iCliques = 0;
};

// The pointer's shape the application sets now (none: nullopt).
std::optional<Qt::CursorShape> Ponteiro()
{
  const QCursor* pCursor = QGuiApplication::overrideCursor();
  return pCursor ? std::optional(pCursor->shape()) : std::nullopt;
}

} // namespace

// Clicks, typing and a mnemonic given to a window that stood before a wait of 300 ms, at its first
// event: none acts, during the wait or after it, while a button of a window that event opens takes
// its click; the pointer is busy meanwhile, and the application's own again after. The same
// commands act once the wait is over.
TEST(JanelaDaEspera, EntradaNaEsperaEDescartada)
{
  ParaCadaTipoDeEspera([](const TTipoEspera& t, TTarefasPresas&) {
    TJanelaDeAntes Janela;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Janela));
    std::optional<Qt::CursorShape> PonteiroNaEspera;
    bool bAtalhoApertou = false;
    int iCliquesDaNova = 0;
    QTimer::singleShot(0, [&] {
      PonteiroNaEspera = Ponteiro();
      for (int i = 0; i < 3; ++i)
        QTest::mouseClick(Janela.btnExecutar, Qt::LeftButton);
      QTest::keyClicks(Janela.edtTexto, QStringLiteral("abc"));
      QTest::keyClick(&Janela, Qt::Key_E, Qt::AltModifier);
      // A mnemonic that fired holds its button down for its click to come.
      bAtalhoApertou = Janela.btnExecutar->isDown();
      QPushButton Nova(QStringLiteral("Nova"));
      QObject::connect(&Nova, &QPushButton::clicked, [&] { ++iCliquesDaNova; });
      Nova.show();
      QTest::mouseClick(&Nova, Qt::LeftButton);
    });
    EXPECT_EQ(t.fEspera(300), TFimEspera::Prazo);
    ProcessaPostados();
    EXPECT_EQ(Janela.iCliques, 0) << "clicks made during the wait acted";
    EXPECT_FALSE(bAtalhoApertou) << "the mnemonic given during the wait fired";
    EXPECT_EQ(Janela.edtTexto->text(), QString()) << "typing during the wait went in";
    EXPECT_EQ(iCliquesDaNova, 1) << "the window the wait's event opened took no click";
    EXPECT_EQ(PonteiroNaEspera, Qt::WaitCursor);
    EXPECT_EQ(Ponteiro(), std::nullopt);
    QTest::mouseClick(Janela.btnExecutar, Qt::LeftButton);
    EXPECT_EQ(Janela.iCliques, 1);
  });
}

// A modal window's loop run as a wait (a payment's window) is the user's to work in: its buttons
// take their clicks, and neither the busy pointer nor a wait's window comes over it.
TEST(JanelaDaEspera, JanelaDoLacoModalRecebeAEntrada)
{
  QDialog Dialogo;
  auto* pOk = new QPushButton(QStringLiteral("OK"), &Dialogo);
  QObject::connect(pOk, &QPushButton::clicked, &Dialogo, &QDialog::accept);
  std::optional<Qt::CursorShape> PonteiroNaEspera;
  TVigiaDaEspera Vigia;
  // Past the moment a wait's window would take to show.
  QTimer Clique;
  Clique.setSingleShot(true);
  QObject::connect(&Clique, &QTimer::timeout, [&] {
    PonteiroNaEspera = Ponteiro();
    QTest::mouseClick(pOk, Qt::LeftButton);
  });
  Clique.start(2 * iMomentoEspera);
  EXPECT_EQ(EsperaNoLaco([&] { Dialogo.exec(); }, [&] { Dialogo.reject(); }, QDeadlineTimer(iEsperaTeste)),
            TFimEspera::Terminou);
  EXPECT_EQ(Dialogo.result(), QDialog::Accepted);
  EXPECT_EQ(PonteiroNaEspera, std::nullopt);
  EXPECT_FALSE(Vigia.Mostrou());
}

// Each kind of wait, described by its caller and nothing ending it for a minute: past the moment,
// its window says what it waits for (the pointer still busy, over it one that can click); its
// Cancelar, or Esc, ends it at once as cancelled by the user, the window and the pointer gone.
TEST(JanelaDaEspera, JanelaDepoisDeUmMomentoECancelarTermina)
{
  const struct
  {
    const char* sComo;
    void (*fResposta)(TfrmEspera&);
  } Respostas[] = {{"Cancelar", &ClicaCancelar}, {"Esc", &TeclaEsc}};
  ParaCadaTipoDeEspera([&](const TTipoEspera& t, TTarefasPresas&) {
    for (const auto& r : Respostas) {
      SCOPED_TRACE(r.sComo);
      std::optional<Qt::CursorShape> PonteiroNaJanela;
      TVigiaDaEspera Vigia([&](TfrmEspera& Janela) {
        PonteiroNaJanela = Ponteiro();
        r.fResposta(Janela);
      });
      TTempoMedido Relogio;
      TFimEspera Fim;
      {
        const TDescricaoEspera Descricao(QStringLiteral("o teste"));
        Fim = t.fEspera(iEsperaTeste);
      }
      const QString sTexto = TextoEsperaInterrompida();
      const qint64 iMs = Relogio.Ms();
      const qint64 iMsSemFila = Relogio.SemFila();
      RecordProperty(std::string("ms_ate_o_fim, ") + t.sNome + ", " + r.sComo, int(iMs));
      EXPECT_EQ(Fim, TFimEspera::Cancelada);
      EXPECT_EQ(sTexto, sCanceladaPeloUsuario);
      EXPECT_GE(Vigia.MsAteMostrar(), iMomentoEspera);
      EXPECT_EQ(Vigia.Textos(), QStringList{QStringLiteral("Aguardando o teste…")});
      EXPECT_EQ(PonteiroNaJanela, Qt::BusyCursor);
      EXPECT_LT(iMsSemFila, iEsperaTeste / 2) << "the wait ran on past its Cancelar";
      EXPECT_TRUE(TVigiaDaEspera::Mostradas().isEmpty());
      EXPECT_EQ(Ponteiro(), std::nullopt);
      // The cancel lasts until the thread's loop runs again.
      ProcessaPostados();
    }
  });
}

// Keys the window system gives the waits' window once it shows (as it gives what the user types
// there: to the window's focus), meant for something else: a type-ahead Return (or keypad Enter),
// a barcode reader's trailing Return, a Space. None cancels the wait: a moment after it the wait
// still runs, and only the Esc sent next ends it, as the user's stop.
TEST(JanelaDaEspera, SoEscCancelaPeloTeclado)
{
  const struct
  {
    const char* sTecla;
    Qt::Key Tecla;
    Qt::KeyboardModifiers Modificadores;
  } Teclas[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
                {"Space", Qt::Key_Space, Qt::NoModifier}};
  for (const auto& t : Teclas) {
    SCOPED_TRACE(t.sTecla);
    // A moment after the key, within the wait: whether the key had cut it, and what Esc does.
    bool bSeguiu = false;
    std::optional<TFimEspera> CortadaPelaTecla;
    bool bMostradaDepoisDaTecla = false;
    std::optional<TFimEspera> CortadaPeloEsc;
    QTimer Depois;
    Depois.setSingleShot(true);
    QPointer<TfrmEspera> pJanela;
    QObject::connect(&Depois, &QTimer::timeout, [&] {
      bSeguiu = true;
      CortadaPelaTecla = EsperaJaCortada();
      bMostradaDepoisDaTecla = pJanela && pJanela->isVisible();
      if (bMostradaDepoisDaTecla)
        QTest::keyClick(pJanela->windowHandle(), Qt::Key_Escape);
      CortadaPeloEsc = EsperaJaCortada();
    });
    TVigiaDaEspera Vigia([&](TfrmEspera& Janela) {
      pJanela = &Janela;
      QTest::keyClick(Janela.windowHandle(), t.Tecla, t.Modificadores);
      // A moment for what the key would set going (a button's click animation lasts 100 ms).
      Depois.start(500);
    });
    TFimEspera Fim;
    {
      const TDescricaoEspera Descricao(QStringLiteral("o teste"));
      Fim = EsperaAte(QDeadlineTimer(iEsperaTeste, Qt::PreciseTimer));
    }
    Depois.stop();
    ASSERT_TRUE(Vigia.Mostrou());
    if (!bSeguiu) {
      ADD_FAILURE() << "the key ended the wait";
      ProcessaPostados();
      continue;
    }
    EXPECT_EQ(CortadaPelaTecla, std::nullopt) << "the key cancelled the wait";
    EXPECT_TRUE(bMostradaDepoisDaTecla) << "the key closed the wait's window";
    EXPECT_EQ(CortadaPeloEsc, TFimEspera::Cancelada) << "Esc, where the window system gives keys, did not cancel";
    EXPECT_EQ(Fim, TFimEspera::Cancelada);
    EXPECT_TRUE(TVigiaDaEspera::Mostradas().isEmpty());
    // The cancel lasts until the thread's loop runs again.
    ProcessaPostados();
  }
}

// A transfer (described by its server) begun by an event of a pause described by its caller: both
// windows show, and the Cancelar of the one on top ends both waits, and the wait the transfer's
// caller begins next, at once; so does a wait begun after the pause ended, before the thread's
// loop runs again (a caller's second try), showing nothing. Once that loop ran, a wait runs its
// course again.
TEST(JanelaDaEspera, CancelarEncerraTodasAsEsperasDaLinha)
{
  std::optional<TFimTransferencia> FimInterna;
  QString sFalhaInterna;
  std::optional<TFimEspera> FimSeguinte;
  qint64 iMsSeguinte = -1;
  QTimer::singleShot(0, [&] {
    TRespostaRede Resposta;
    FimInterna = ChamadaSemResposta(iEsperaTeste, Resposta);
    sFalhaInterna = Resposta.sFalha;
    TTempoMedido Relogio;
    FimSeguinte = EsperaAte(QDeadlineTimer(iEsperaTeste, Qt::PreciseTimer));
    iMsSeguinte = Relogio.SemFila();
  });
  TVigiaDaEspera Vigia(&ClicaCancelar, 2);
  TTempoMedido Relogio;
  TFimEspera FimExterna;
  {
    const TDescricaoEspera Descricao(QStringLiteral("o teste"));
    FimExterna = EsperaAte(QDeadlineTimer(iEsperaTeste, Qt::PreciseTimer));
  }
  const qint64 iMs = Relogio.Ms();
  const qint64 iMsSemFila = Relogio.SemFila();
  Relogio.Reinicia();
  const TFimEspera FimSegundaTentativa =
      EsperaCondicao([] { return false; }, 10, QDeadlineTimer(iEsperaTeste, Qt::PreciseTimer));
  const qint64 iMsSegundaTentativa = Relogio.Ms();
  const qint64 iMsSegundaTentativaSemFila = Relogio.SemFila();
  EXPECT_TRUE(TVigiaDaEspera::Mostradas().isEmpty());

  EXPECT_EQ(Vigia.Textos(),
            (QStringList{QStringLiteral("Aguardando o teste…"), QStringLiteral("Aguardando o servidor 127.0.0.1…")}));
  EXPECT_EQ(FimInterna, TFimTransferencia::Cancelada);
  EXPECT_EQ(sFalhaInterna, sCanceladaPeloUsuario);
  EXPECT_EQ(FimSeguinte, TFimEspera::Cancelada);
  EXPECT_EQ(FimExterna, TFimEspera::Cancelada);
  EXPECT_EQ(FimSegundaTentativa, TFimEspera::Cancelada);
  EXPECT_LT(iMsSemFila, iEsperaTeste / 2) << "the outer wait ran on past the Cancelar";
  EXPECT_LT(iMsSeguinte, iEsperaTeste / 2);
  EXPECT_LT(iMsSegundaTentativaSemFila, iEsperaTeste / 2);

  ProcessaPostados();
  EXPECT_EQ(EsperaAte(QDeadlineTimer(50, Qt::PreciseTimer)), TFimEspera::Prazo);
}

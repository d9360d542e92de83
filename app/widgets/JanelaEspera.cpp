#include "app/widgets/JanelaEspera.h"

#include "network/Esperas.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

const char* const sPropriedadeEspera = "eisJanelaDeEspera";

// What a wait shows while it lives (TEsperasNaJanela).
class TVistaNaJanela : public QObject, public TVistaEspera
{
public:
  TVistaNaJanela(const QString& sDescricao, bool bImediata) : sPvDescricao(sDescricao)
  {
    for (QWidget* pJanela : QApplication::topLevelWidgets())
      lPvJanelas.emplace_back(pJanela);
    QCoreApplication::instance()->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (bImediata) {
      Abre();
      return;
    }
    tmrPv.setSingleShot(true);
    tmrPv.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tmrPv, &QTimer::timeout, this, [this] { Abre(); });
    tmrPv.start(iMomentoEspera);
  }

  ~TVistaNaJanela() override
  {
    QCoreApplication::instance()->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
    if (!pPvJanela)
      return;
    delete pPvJanela;
    // The keyboard goes back where it was.
    if (pPvAtiva && pPvAtiva->isVisible())
      pPvAtiva->activateWindow();
    if (pPvFoco)
      pPvFoco->setFocus(Qt::OtherFocusReason);
  }

protected:
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override
  {
    switch (pEvento->type()) {
    // No shortcut or mnemonic of those windows fires: the key goes to its widget, and is dropped.
    case QEvent::ShortcutOverride:
      if (!DeAntes(pObjeto))
        return false;
      pEvento->accept();
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      // What the user did (the program's own events go on).
      return pEvento->spontaneous() && DeAntes(pObjeto);
    case QEvent::Close:
      // The window's close button.
      if (!pEvento->spontaneous() || !DeAntes(pObjeto))
        return false;
      pEvento->ignore();
      return true;
    default: return false;
    }
  }

private:
  // Whether pObjeto is a widget of a window that stood when the wait began (other than a wait's).
  bool DeAntes(QObject* pObjeto) const
  {
    if (!pObjeto->isWidgetType())
      return false;
    const QWidget* pJanela = static_cast<QWidget*>(pObjeto)->window();
    if (JanelaDeEspera(pJanela))
      return false;
    return std::any_of(lPvJanelas.begin(), lPvJanelas.end(),
                       [pJanela](const QPointer<QWidget>& p) { return p == pJanela; });
  }

  void Abre()
  {
    pPvAtiva = QApplication::activeWindow();
    pPvFoco = QApplication::focusWidget();
    pPvJanela = new TfrmEspera(sPvDescricao, pPvAtiva);
    pPvJanela->show();
    // The pointer over it can click Cancelar.
    QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
  }

  QString sPvDescricao;
  std::vector<QPointer<QWidget>> lPvJanelas;
  QTimer tmrPv;
  QPointer<TfrmEspera> pPvJanela;
  QPointer<QWidget> pPvAtiva;
  QPointer<QWidget> pPvFoco;
};

} // namespace

TfrmEspera::TfrmEspera(const QString& sDescricao, QWidget* pParent) : QDialog(pParent)
{
  setObjectName(QStringLiteral("frmEspera"));
  setProperty(sPropriedadeEspera, true);
  setWindowTitle(QStringLiteral("Aguarde"));
  setWindowModality(Qt::ApplicationModal);
  // Still: an animation would cost the processor for as long as the wait lasts. One line, cut in
  // its middle where the screen is too narrow for it: a file's name keeps its end, the text what
  // follows the name.
  lblTexto = new TRotuloEntrada(this);
  lblTexto->setText(Texto(sDescricao));
  lblTexto->DefineElisao(Qt::ElideMiddle);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  // Only a deliberate act cancels (a click, Esc, the close button): the button takes neither the
  // keyboard nor Return, so that a Return or a Space meant for something else (typed ahead, a
  // barcode reader's last key) reaches the window, which drops it.
  btnCancelar->setAutoDefault(false);
  btnCancelar->setFocusPolicy(Qt::NoFocus);
  connect(btnCancelar, &QPushButton::clicked, this, &TfrmEspera::reject);
  auto* pBotoes = new QHBoxLayout;
  pBotoes->addStretch();
  pBotoes->addWidget(btnCancelar);
  lblTexto->setMinimumWidth(360);
  auto* pLayout = new QVBoxLayout(this);
  // Sized once, to its text, and kept inside its screen as it shows: constraints on the window
  // itself are hints some platforms refuse.
  pLayout->setSizeConstraint(QLayout::SetNoConstraint);
  pLayout->addWidget(lblTexto);
  pLayout->addLayout(pBotoes);
  resize(sizeHint());
}

QString TfrmEspera::Texto(const QString& sDescricao)
{
  return sDescricao.isEmpty() ? QStringLiteral("Aguardando…") : QStringLiteral("Aguardando %1…").arg(sDescricao);
}

void TfrmEspera::showEvent(QShowEvent* pEvento)
{
  QDialog::showEvent(pEvento);
  CabeNaTela(this);
}

void TfrmEspera::reject()
{
  CancelaEsperas();
  QDialog::reject();
}

bool JanelaDeEspera(const QObject* pJanela) { return pJanela && pJanela->property(sPropriedadeEspera).toBool(); }

TEsperasNaJanela::TEsperasNaJanela() : pPvAnterior(InstalaApresentacaoEsperas(this)) {}

TEsperasNaJanela::~TEsperasNaJanela() { InstalaApresentacaoEsperas(pPvAnterior); }

std::unique_ptr<TVistaEspera> TEsperasNaJanela::Mostra(const QString& sDescricao, bool bImediata)
{
  return std::make_unique<TVistaNaJanela>(sDescricao, bImediata);
}

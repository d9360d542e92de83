// Program entry: the platform application, the dialogs (on screen, or logged in the unattended
// run), the main window's start-up, the message loop. The exit code tells how the program ended
// (TCodigoSaida).

#include "updater/LinhaComando.h"
#include "updater/Menu.h"
#include "updater/MenuDesassistido.h"

#include "app/Processo.h"
#include "app/widgets/DialogoQt.h"
#include "app/widgets/TraducoesQt.h"
#include "db/widgets/ReconcileErrorForm.h"
#include "modules/geral/Geral.h"
#include "modules/geral/MsgErro.h"
#include "network/EsperaApartada.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <memory>

int main(int argc, char** argv)
{
  AjustaHeapDoPrograma();
  TrataLimiteDeArquivo();
  QApplication app(argc, argv);
  // The standard dialogs (saving the log, printing) in Portuguese.
  InstalaTraducoesQt(&app);

  // The program's end waits for no opening of a database left running at its limit (FimDoPrograma),
  // once the window and the modules are gone.
  return FimDoPrograma([] {
    const QStringList lParametros = QApplication::arguments().mid(1);
    // Nobody sits at the screen only when a stored schedule runs (/PRO with /MEN); /PRO alone
    // leaves the window to the user.
    const bool bDesassistido =
        !ProcessoAutomatico(lParametros).isEmpty() && !LeSwitchesLogin(lParametros).sMenu.isEmpty();
    // The program's title names its messages; the windows keep their own captions (a display name
    // would be appended to every one of them).
    TServicoDialogoQt servicoQt;
    servicoQt.sTituloPadrao = QString::fromUtf8(TituloPrograma);
    TServicoReconciliacaoQt reconciliacaoQt;
    std::unique_ptr<TServicoDialogoDesassistido> servicoDesassistido;
    if (bDesassistido) {
      servicoDesassistido = std::make_unique<TServicoDialogoDesassistido>(QStringLiteral("logorvane.txt"));
    } else {
      DefineServicoDialogo(&servicoQt);
      DefineServicoReconciliacao(&reconciliacaoQt);
    }

    TInicioPrograma inicio;
    inicio.lParametros = lParametros;
    inicio.sExecutavel = QApplication::applicationFilePath();
    TfrmMenu janela(std::move(inicio));
    if (!janela.FormCreate())
      return janela.CodigoSaida();
    if (bDesassistido)
      janela.GeralPrograma()->ExibeAvisoErro = [](TfrmMsgErro& frm) {
        MensagemDlg(frm.memoLog->toPlainText(), mtError, mbOK);
      };
    if (!janela.FormShow())
      return janela.CodigoSaida();
    QApplication::exec();
    return janela.CodigoSaida();
  }());
}

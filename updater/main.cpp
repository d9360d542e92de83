// Program entry: the platform application (with its net for the exceptions of events), the dialogs
// (on screen, or logged in the unattended run), the main window's start-up, the message loop. The
// exit code tells how the program ended (TCodigoSaida).

#include "updater/AplicacaoQt.h"
#include "updater/LinhaComando.h"
#include "updater/Menu.h"
#include "updater/MenuDesassistido.h"

#include "app/Dialogos.h"
#include "app/Processo.h"
#include "app/widgets/DialogoQt.h"
#include "app/widgets/JanelaEspera.h"
#include "app/widgets/TraducoesQt.h"
#include "db/SinalFirebird.h"
#include "db/widgets/ReconcileErrorForm.h"
#include "modules/geral/Geral.h"
#include "modules/geral/MsgErro.h"
#include "network/EncerramentoPorSinal.h"
#include "network/EsperaApartada.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QThread>

#include <cstdio>
#include <memory>
#include <optional>

int main(int argc, char** argv)
{
  AjustaHeapDoPrograma();
  TrataLimiteDeArquivo();
  // An exception an event's handler lets out is told to the user and the program goes on; during a
  // wait it reaches the wait's caller (AplicacaoQt.h).
  TAplicacaoQt app(argc, argv);
  // The standard dialogs (saving the log, printing) in Portuguese.
  InstalaTraducoesQt(&app);
  const QStringList lParametros = QApplication::arguments().mid(1);
  // Nobody sits at the screen only when a stored schedule runs (/PRO with /MEN); /PRO alone leaves
  // the window to the user.
  const bool bDesassistido =
      !ProcessoAutomatico(lParametros).isEmpty() && !LeSwitchesLogin(lParametros).sMenu.isEmpty();
  // The waits of the window's thread drop the user's input, show the busy pointer and, past a
  // moment, a window that says what they wait for and cancels them (for a user at the screen).
  std::optional<TEsperasNaJanela> esperas;
  if (!bDesassistido)
    esperas.emplace();
  // A stop (SIGTERM, SIGINT, SIGHUP, SIGQUIT) ends the program in order: its waits end, every loop
  // of the window's thread leaves (a dialog's too, and any begun until the program ends), the
  // update stops before its next invoice, and the program ends with 128 plus the signal's number.
  // Firebird's client leaves the signals to it, and cuts a statement that keeps the window's
  // thread from that end; the program ends by itself if that end stands still (network/
  // EncerramentoPorSinal.h). A signal the program's starter left ignored stays ignored.
  // An unattended run writes the stop in the log of its messages too, its end by the stop's thread
  // included (MenuDesassistido.h).
  InstalaEncerramentoDoPrograma([bDesassistido](int iSinal) {
    if (bDesassistido)
      AvisaEncerramentoDesassistido(iSinal);
    else
      std::fprintf(stderr, "%s\n", qPrintable(AvisoDeEncerramento(iSinal)));
    QThread::currentThread()->exit(128 + iSinal);
  });

  // The program's end waits for no opening of a database left running at its limit (FimDoPrograma),
  // once the window and the modules are gone.
  const int iCodigo = [&lParametros, bDesassistido] {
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
    if (janela.FormCreate()) {
      if (bDesassistido)
        janela.GeralPrograma()->ExibeAvisoErro = [](TfrmMsgErro& frm) {
          MensagemDlg(frm.memoLog->toPlainText(), mtError, mbOK);
        };
      if (janela.FormShow() && SinalDeEncerramento() == 0)
        QApplication::exec();
    }
    // A stop that came while no loop ran (the start-up's last steps) is told as any other.
    LeSinalNaJanela();
    // Ended by a signal, the window was not closed: nobody is asked anything, but the user's row
    // no longer names this workstation.
    if (SinalDeEncerramento() != 0)
      janela.DeixaAEstacao();
    return janela.CodigoSaida();
  }();
  return FimDoPrograma(CodigoDoFim(iCodigo));
}

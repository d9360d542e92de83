// The main window's commands besides the fixed-command table: the environment switch, the mail
// and about windows, the background picture and the menu hints of the status bar.
#include "updater/Menu.h"

#include "updater/AtualizaDados.h"
#include "updater/MntAmbiente.h"
#include "updater/Sobre.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/LeituraArquivo.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "db/OutraEstacao.h"
#include "db/SQLDataSetTrov.h"
#include "modules/geral/Geral.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStatusTipEvent>

namespace {

// The dealership's data loaded with its messages shown; an error the database raises meanwhile is
// a failure too, told in its words.
bool CarregaRevenda(TAplicacao& apl)
{
  try {
    return apl.BuscaDadosRevenda(true);
  } catch (const std::exception& e) {
    MensagemDlg(MensagemExcecao(e), mtError, mbOK);
    return false;
  }
}

} // namespace

void TfrmMenu::TrocaAmbiente()
{
  // The inner windows, with their unsaved work, stay until the switch is made.
  TAplicacao& apl = *pPvAplicacao;
  TfrmMntAmbiente dlg(apl, *pPvConexao, *pPvGeral, this);
  if (dlg.exec() != QDialog::Accepted)
    return;

  const QDate dAnterior = apl.DataProcessamento();
  const int iEmpresaAnterior = apl.Empresa();
  const int iRevendaAnterior = apl.Revenda();
  // Confirmed as it was: the working form keeps its results (the dialog undoes its preparations).
  if (dlg.NovaData == dAnterior && dlg.NovaEmpresa == iEmpresaAnterior && dlg.NovaRevenda == iRevendaAnterior)
    return;
  // The switch closes the working form: its unsaved run log is asked about before anything
  // changes, and No leaves the environment, the form and its results as they are.
  const QPointer<TfrmAtualizaDados> frmAtualiza = JaExiste(frmAtualizaDados) ? frmAtualizaDados.data() : nullptr;
  if (frmAtualiza && !frmAtualiza->PodeTrocarAmbiente()) {
    dlg.DesfazTroca();
    return;
  }
  apl.SetDataProcessamento(dlg.NovaData);
  apl.SetEmpresa(dlg.NovaEmpresa);
  apl.SetRevenda(dlg.NovaRevenda);
  // The dialog's preparations (session row, cashier, salesman, department) are kept only with
  // the new dealership loaded; otherwise they are undone and the previous environment comes back.
  const bool bCarregada = CarregaRevenda(apl);
  if (!bCarregada)
    dlg.DesfazTroca();
  if (!bCarregada || !dlg.ConfirmaTroca()) {
    apl.SetDataProcessamento(dAnterior);
    apl.SetEmpresa(iEmpresaAnterior);
    apl.SetRevenda(iRevendaAnterior);
    CarregaRevenda(apl);
    return;
  }
  // Its answer was given: the working form goes without a second question.
  FechaJanelasRespondidas(frmAtualiza);
  PreenchePaineis();
  // The entries a user may reach depend on the dealership.
  ConstroiMenuPrincipal();

  try {
    TSQLDataSetTrov* sds = pPvGeral->SdsTrov(QStringLiteral("sdsAAux"));
    sds->Close();
    sds->SetCommandText(QStringLiteral("select vendedor from fat_vendedor  where empresa = %1   and revenda = %2"
                                       "   and usuario = %3")
                            .arg(apl.Empresa())
                            .arg(apl.Revenda())
                            .arg(apl.Usuario()));
    sds->Open();
    if (!sds->IsEmpty())
      apl.SetVendedorUsuario(sds->FieldByName(QStringLiteral("VENDEDOR"))->AsInteger());
    sds->Close();
  } catch (const std::exception& e) {
    MensagemDlg(MensagemExcecao(e), mtError, mbOK);
  }
  AbreAtualizaDados();
}

void TfrmMenu::ExibeSobre()
{
  if (FrmSobre && JaExiste(FrmSobre)) {
    for (QMdiSubWindow* janela : mdiArea->subWindowList())
      if (janela->widget() == FrmSobre) {
        janela->showNormal();
        mdiArea->setActiveSubWindow(janela);
      }
    return;
  }
  auto* frm = new TFrmSobre(*pPvAplicacao, *pPvConexao);
  QMdiSubWindow* janela = mdiArea->addSubWindow(frm);
  // Closing the box closes its inner window too.
  connect(frm, &QObject::destroyed, janela, &QWidget::close);
  janela->show();
  mdiArea->setActiveSubWindow(janela);
}

// ---- background and hints ------------------------------------------------------------------------

QString TfrmMenu::ArquivoFundo(int iLarguraTela) const
{
  const QString sNome = iLarguraTela <= 800   ? QStringLiteral("/Fundo800.bmp")
                        : iLarguraTela > 1024 ? QStringLiteral("/Fundo1280.bmp")
                                              : QStringLiteral("/Fundo1024.bmp");
  return QFileInfo(inicioPv.sExecutavel).absolutePath() + sNome;
}

void TfrmMenu::FormPaint()
{
  const QScreen* tela = screen();
  const QString sArquivo = ArquivoFundo(tela ? tela->geometry().width() : 1024);
  QByteArray baFundo;
  if (QString sMotivo; !QFileInfo::exists(sArquivo) || !LeArquivo(sArquivo, LimiteImagem, baFundo, sMotivo))
    return;
  QPixmap fundo;
  if (fundo.loadFromData(baFundo))
    mdiArea->setBackground(QBrush(fundo));
}

void TfrmMenu::showEvent(QShowEvent* pEvento)
{
  QMainWindow::showEvent(pEvento);
  FormPaint();
}

void TfrmMenu::DisplayHint(const QString& sHint)
{
  barAmbientePaineis[2]->setText(sHint.left(10) == u"MenuOpcao:" ? sHint.mid(10, 20) : QString());
}

bool TfrmMenu::event(QEvent* pEvento)
{
  if (bPvDisplayHint && pEvento->type() == QEvent::StatusTip) {
    DisplayHint(static_cast<QStatusTipEvent*>(pEvento)->tip());
    return true;
  }
  return QMainWindow::event(pEvento);
}

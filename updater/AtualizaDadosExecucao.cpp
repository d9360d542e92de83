// The runs of the working window: Executar (the rows listed, a folder, the services), Atualiza Nota
// Selecionada, their progress and their end as told to the user, and the user's input while a run
// goes through its invoices.
#include "updater/AtualizaDados.h"
#include "updater/AtualizaDadosComum.h"

#include "app/Dialogos.h"
#include "db/ClientDataSet.h"
#include "ui/ConfirmaEdicao.h"
#include "ui/DBGridZEP.h"
#include "ui/RadioGroup.h"
#include "updater/FiltrosAtualizacao.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

const QString sMsgNenhumaNotaSelecionada = QStringLiteral("Nenhuma nota selecionada.");
const QString sMsgInformeDiretorio = QStringLiteral("Informe o diretório de leitura dos XMLs.");
const QString sPerguntaInterromper = QStringLiteral("Interromper a atualização após a nota em andamento?");

// Marks a run as going through its invoices while it lives; the filter hears the user's input
// of the whole program meanwhile. What does nothing during the run looks so, disabled until it
// ends: the form's buttons, the kind, the option pages, the tabs (the search's fields with theirs),
// the log's buttons and the menus of the main window holding the form. The keyboard then goes
// back where it was.
class TEmExecucao
{
public:
  TEmExecucao(bool& b, TfrmAtualizaDados* pForm) : bPv(b), pPvFiltro(pForm), pPvFoco(QApplication::focusWidget())
  {
    bPv = true;
    QCoreApplication::instance()->installEventFilter(pPvFiltro);
    QList<QWidget*> lDesabilitar{pForm->btnLimpar,
                                 pForm->btnExecutar,
                                 pForm->btnFechar,
                                 pForm->rbtTipoItens,
                                 pForm->pcOptions,
                                 pForm->gbxRemoverCaracteres,
                                 pForm->PageControl1->tabBar(),
                                 pForm->tabBusca,
                                 pForm->pnlBotoes};
    for (QMenuBar* m : pForm->window()->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
      lDesabilitar.append(m);
    // Each keeps its own state (a child disabled on its own stays so once its parent is enabled).
    for (QWidget* w : lDesabilitar) {
      lPvDesabilitados.append({w, !w->testAttribute(Qt::WA_ForceDisabled)});
      w->setEnabled(false);
    }
  }
  ~TEmExecucao()
  {
    for (const auto& [w, bHabilitado] : lPvDesabilitados)
      if (w)
        w->setEnabled(bHabilitado);
    if (pPvFoco && pPvFoco->isEnabled() && pPvFoco->isVisible())
      pPvFoco->setFocus();
    QCoreApplication::instance()->removeEventFilter(pPvFiltro);
    bPv = false;
  }
  TEmExecucao(const TEmExecucao&) = delete;
  TEmExecucao& operator=(const TEmExecucao&) = delete;

private:
  bool& bPv;
  QObject* pPvFiltro;
  QPointer<QWidget> pPvFoco;
  QList<std::pair<QPointer<QWidget>, bool>> lPvDesabilitados;
};

} // namespace

bool TfrmAtualizaDados::EntradaDuranteExecucao(QObject* pObjeto, QEvent* pEvento)
{
  // The run's own dialogs (its question, an error) take the keyboard and the mouse.
  if (QApplication::activeModalWidget())
    return false;
  if (pEvento->type() == QEvent::Close) {
    // Neither this form nor the window holding it closes under the run.
    if (pObjeto != this && pObjeto != parentWidget() && pObjeto != window())
      return false;
    pEvento->ignore();
    return true;
  }
  // The window's own copy of an input goes on to its widget, which is filtered here.
  if (!pObjeto->isWidgetType())
    return false;
  // No shortcut or mnemonic fires.
  if (pEvento->type() == QEvent::ShortcutOverride) {
    pEvento->accept();
    return true;
  }
  // Esc asks to stop the run; the invoice under way ends first, each invoice being its own
  // transaction.
  if (pEvento->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(pEvento);
    if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier &&
        MensagemDlg(sPerguntaInterromper, mtConfirmation, mbYes | mbNo) == mrYes)
      execucaoPv.Interrompe();
  }
  return true;
}

bool TfrmAtualizaDados::ConferePasta(const QString& sPasta)
{
  if (!sPasta.isEmpty() && QDir(sPasta).exists())
    return true;
  // Told here: leaving the edit unchanged does not tell it again.
  sPvDiretorioRecusado = sPasta;
  RecusaExecucao(sPasta.isEmpty() ? sMsgInformeDiretorio : sMsgDiretorioInvalido);
  edtDirEntradaXML->setFocus();
  return false;
}

void TfrmAtualizaDados::IniciaProgresso(const QString& sTexto, int iMaximo)
{
  sPvTextoProgresso = sTexto;
  cxProgressBar->setRange(0, std::max(iMaximo, 1));
  cxProgressBar->setValue(0);
  // While invoices are being updated the bar counts them and tells how to stop.
  cxProgressBar->setFormat(sTexto == sProgressoAtualizando    ? sTexto + QStringLiteral(": %v de %m (Esc interrompe)")
                           : sTexto == sProgressoInterrompido ? sTexto + QStringLiteral(": %v de %m")
                                                              : sTexto);
  cxProgressBar->setVisible(true);
  QApplication::processEvents();
}

void TfrmAtualizaDados::AvancaProgresso(int iPosicao)
{
  cxProgressBar->setValue(iPosicao);
  QApplication::processEvents();
}

// ---- runs ------------------------------------------------------------------------------------------------

TOpcoesAtualizacao TfrmAtualizaDados::OpcoesDaExecucao(const TFiltroBusca& Filtro) const
{
  TOpcoesAtualizacao o;
  o.Empresa = Filtro.Empresa;
  o.Revenda = Filtro.Revenda;
  o.lTransacoes = Filtro.lTransacoes;
  o.Tipo = Filtro.Tipo;
  o.sPrefixos = edtPrefixos->text();
  o.Limpeza.bRemoverZeros = ckbRemoverZeros->isChecked();
  o.Limpeza.bRemoverBarras = ckbRemoverBarras->isChecked();
  o.Limpeza.bRemoverTraco = ckbRemovertraco->isChecked();
  o.Limpeza.bRemoverEspacos = ckbRemoverEspacos->isChecked();
  o.Limpeza.bRemovePonto = ckbRemoveponto->isChecked();
  switch (rgpRetirar->ItemIndex()) {
  case rtSufixo: o.Limpeza.Retirar = rtSufixo; break;
  case rtNenhum: o.Limpeza.Retirar = rtNenhum; break;
  default: o.Limpeza.Retirar = rtPrefixo; break;
  }
  o.Limpeza.sRetirar = EdtRetirar->text().toUpper().left(3);
  return o;
}

void TfrmAtualizaDados::ConcluiExecucao()
{
  if (!execucaoPv.Interrompida())
    cxProgressBar->setValue(cxProgressBar->maximum());
  bPvSucesso = execucaoPv.Sucesso();
  if (!bPvSucesso) {
    // Stopped by the user with no invoice failing: a warning; a failure is an error.
    const bool bSoInterrompida =
        execucaoPv.Interrompida() && !execucaoPv.ErroResumo().contains(sMsgProblemasAtualizacao);
    MensagemDlg(execucaoPv.ErroResumo(), bSoInterrompida ? mtWarning : mtError, mbOK);
    tabLog->setVisible(true);
    PageControl1->setCurrentWidget(tabLog);
  } else if (execucaoPv.Processadas() == 0) {
    NadaEncontrado(); // a folder without documents, a services period without invoices
  } else {
    MensagemDlg(sMsgProcessoConcluido, mtInformation, mbOK);
  }
}

void TfrmAtualizaDados::RecusaExecucao(const QString& sMensagem)
{
  bPvSucesso = false;
  btnExecutar->setEnabled(false);
  cxProgressBar->setVisible(false);
  MensagemDlg(sMensagem, mtError, mbOK);
}

QString TfrmAtualizaDados::TextoInicioNaSelecionada(int iLinha) const
{
  const TModeloDataSet* modelo = gridResultado->Modelo();
  const TField* fNumero = pPvNotas->FindField(QStringLiteral("NUMERO_NOTA_FISCAL"));
  const QString sNumero =
      fNumero ? pPvNotas->Valor(modelo->Registro(iLinha) - 1, fNumero->Index()).toString() : QString();
  return QStringLiteral("nota %1, linha %2 de %3").arg(sNumero).arg(iLinha + 1).arg(modelo->rowCount());
}

bool TfrmAtualizaDados::ConfirmaInicioNaSelecionada(int iLinha)
{
  return MensagemDlg(QStringLiteral("A atualização começa a partir da nota selecionada (%1).\n"
                                    "Notas acima dela que não serão atualizadas: %2.\nDeseja continuar?")
                         .arg(TextoInicioNaSelecionada(iLinha))
                         .arg(iLinha),
                     mtConfirmation, mbYes | mbNo) == mrYes;
}

std::optional<QList<int>> TfrmAtualizaDados::LinhasAPartirDaSelecionada(bool bLogIniciado)
{
  const TModeloDataSet* modelo = gridResultado->Modelo();
  const int iPrimeira = std::max(modelo->LinhaAtual(), 0);
  if (iPrimeira > 0 && !ConfirmaInicioNaSelecionada(iPrimeira))
    return std::nullopt;
  if (!bLogIniciado && !IniciaLog())
    return std::nullopt;
  if (iPrimeira > 0)
    logPv.AdicionaInformacao(QStringLiteral("Atualização a partir da nota selecionada (%1); notas acima dela não "
                                            "processadas: %2.")
                                 .arg(TextoInicioNaSelecionada(iPrimeira))
                                 .arg(iPrimeira));
  QList<int> lLinhas;
  for (int iLinha = iPrimeira; iLinha < modelo->rowCount(); ++iLinha)
    lLinhas.append(modelo->Registro(iLinha) - 1);
  return lLinhas;
}

void TfrmAtualizaDados::btnExecutarClick()
{
  if (!ConfirmaEdicao(this)) {
    bPvSucesso = false;
    return;
  }
  bPvSucesso = true;
  if (TipoItens() == tiServicos) {
    ExecutaServicos();
    return;
  }

  if (chkLerDiretorio->isChecked()) {
    // The folder the edit shows, typed or accepted; one that is empty, never given or gone since it
    // was accepted, is refused before anything changes.
    const QString sPasta = edtDirEntradaXML->text().trimmed();
    if (!ConferePasta(sPasta))
      return;
    const std::optional<TFiltroBusca> f = LeFiltro();
    if (!f || !IniciaLog())
      return;
    // The rows an earlier search listed are not the folder's: they go as the run starts.
    DescartaNotas();
    execucaoPv.Atualizacao().DefineOpcoes(OpcoesDaExecucao(*f));
    bool bExecutou = false;
    {
      const TEmExecucao emExecucao(bPvExecutando, this);
      bExecutou = execucaoPv.ExecutaDiretorio(sPasta);
    }
    if (!bExecutou) {
      RecusaExecucao(sMsgDiretorioInvalido);
      return;
    }
  } else {
    // The rows listed run under the filter they were listed by, while the fields show it. Nothing
    // listed yet (a scheduled run presses "Executar" right away): search with the filter first, as
    // the user would; the run starts with that search. A filter refused leaves the log as it was;
    // a search that finds nothing says so in the new log.
    bool bLogIniciado = false;
    std::optional<TFiltroBusca> f;
    if (HaNotasListadas()) {
      f = FiltroDasNotasListadas();
      if (!f)
        return;
    } else {
      f = LeFiltro();
      if (!f) {
        DescartaBusca();
        return;
      }
      if (!IniciaLog())
        return;
      bLogIniciado = true;
      BuscaNotas(*f);
      if (!pPvNotas) {
        if (bPvSucesso)
          logPv.AdicionaInformacao(sMsgNenhumRegistro);
        bPvSucesso = false;
        return;
      }
    }
    const std::optional<QList<int>> lLinhas = LinhasAPartirDaSelecionada(bLogIniciado);
    if (!lLinhas)
      return;
    execucaoPv.Atualizacao().DefineOpcoes(OpcoesDaExecucao(*f));
    const TEmExecucao emExecucao(bPvExecutando, this);
    execucaoPv.ExecutaNotas(*pPvNotas, *lLinhas);
  }
  btnExecutar->setEnabled(false);
  ConcluiExecucao();
  if (!chkLerDiretorio->isChecked())
    DescartaNotas();
}

void TfrmAtualizaDados::AtualizaNotaClick()
{
  if (!ConfirmaEdicao(this)) {
    bPvSucesso = false;
    return;
  }
  // The grid's current row, on either kind; none when nothing is listed.
  const int iAtual = HaNotasListadas() ? pPvNotas->RecNo() - 1 : -1;
  if (iAtual < 0) {
    bPvSucesso = false;
    MensagemDlg(sMsgNenhumaNotaSelecionada, mtWarning, mbOK);
    return;
  }
  bPvSucesso = true;
  const std::optional<TFiltroBusca> f = FiltroDasNotasListadas();
  if (!f || !IniciaLog())
    return;
  {
    // The busy pointer goes with the run, however it ends (an error it lets out too).
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto Cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const TEmExecucao emExecucao(bPvExecutando, this);
    if (f->Tipo == tiServicos) {
      execucaoPv.ExecutaServicos(NotasServico(*pPvNotas, {iAtual}));
    } else {
      execucaoPv.Atualizacao().DefineOpcoes(OpcoesDaExecucao(*f));
      execucaoPv.ExecutaNotas(*pPvNotas, iAtual, iAtual);
    }
  }
  if (f->Tipo != tiServicos)
    btnExecutar->setEnabled(false);
  ConcluiExecucao();
}

void TfrmAtualizaDados::ExecutaServicos()
{
  bPvSucesso = true;
  // After a search, the invoices it listed, each by its whole key, from the selected one; without
  // one, those of the dealerships, transactions and entry period of the services page.
  if (HaNotasListadas()) {
    if (!FiltroDasNotasListadas())
      return;
    const std::optional<QList<int>> lLinhas = LinhasAPartirDaSelecionada(false);
    if (!lLinhas)
      return;
    const TEmExecucao emExecucao(bPvExecutando, this);
    execucaoPv.ExecutaServicos(NotasServico(*pPvNotas, *lLinhas));
  } else {
    const TLeituraFiltro<TFiltroServicos> l = LeFiltroServicos(CamposFiltro());
    if (!l.Filtro) {
      RecusaCampo(l.Recusa);
      return;
    }
    if (!IniciaLog())
      return;
    QString sErro;
    bool bExecutou = false;
    {
      const TEmExecucao emExecucao(bPvExecutando, this);
      bExecutou = execucaoPv.ExecutaServicos(*l.Filtro, &sErro);
    }
    if (!bExecutou) {
      ErroBusca(sErro);
      return;
    }
  }
  ConcluiExecucao();
}

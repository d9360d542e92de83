#include "updater/AtualizaDados.h"
#include "updater/AtualizaDadosComum.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/widgets/LarguraEntradas.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "db/OutraEstacao.h"
#include "ui/ConfirmaEdicao.h"
#include "ui/DBGridZEP.h"
#include "ui/DatePicker.h"
#include "ui/RadioGroup.h"
#include "ui/SelRegistro.h"
#include "ui/TextoColuna.h"
#include "updater/FiltrosAtualizacao.h"
#include "updater/ListagemLog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

const QString sPerguntaSairSemLog = QStringLiteral("O log de execução não foi salvo. Sair assim mesmo?");
const QString sPerguntaFecharSemLog = QStringLiteral("O log de execução não foi salvo. Fechar a janela assim mesmo?");
const QString sPerguntaTrocarUsuarioSemLog =
    QStringLiteral("O log de execução não foi salvo. Trocar de usuário assim mesmo?");
const QString sPerguntaTrocarSemLog =
    QStringLiteral("O log de execução não foi salvo. Alterar o ambiente assim mesmo?");
const QString sPerguntaApagarLog = QStringLiteral("O log de execução não foi salvo. Apagá-lo assim mesmo?");

// Columns of the result grid: number, series, date, key, CNPJ, name. Services have no key; their
// invoices are told apart by dealership and transaction too (two dealerships may both have a
// "9001 / 1").
std::vector<TColunaModelo> ColunasResultado(bool bServicos)
{
  const auto coluna = [](const char* sCampo, const QString& sTitulo) {
    TColunaModelo c;
    c.sCampo = QString::fromLatin1(sCampo);
    c.sTitulo = sTitulo;
    return c;
  };
  if (bServicos)
    return {coluna("REVENDA", QStringLiteral("Revenda")), coluna("NUMERO_NOTA_FISCAL", QStringLiteral("Número NF")),
            coluna("SERIE_NOTA_FISCAL", QStringLiteral("Série NF")),
            coluna("TIPO_TRANSACAO", QStringLiteral("Transação")),
            coluna("DTA_ENTRADA_SAIDA", QStringLiteral("Data Ent./Saída")),
            // A client of services may be a person: the column shows his CPF then.
            coluna("CNPJ_CLIENTE", QStringLiteral("CPF/CNPJ do cliente")),
            coluna("RAZAO_SOCIAL", QStringLiteral("Razão Social"))};
  return {coluna("NUMERO_NOTA_FISCAL", QStringLiteral("Número NF")),
          coluna("SERIE_NOTA_FISCAL", QStringLiteral("Série NF")),
          coluna("DTA_EMISSAO", QStringLiteral("Data emissão")),
          coluna("CHAVE_NFE", QStringLiteral("Chave NFE")),
          coluna("CNPJ_EMISSOR", TituloCNPJ(false)),
          coluna("RAZAO_SOCIAL", QStringLiteral("Razão Social"))};
}

// The name each kind's layout of the result columns is kept under (the parts' one is the grid's own).
QString NomeLayoutResultado(TTipoItens Tipo)
{
  switch (Tipo) {
  case tiVeiculos: return QStringLiteral("gridResultadoVeiculos");
  case tiServicos: return QStringLiteral("gridResultadoServicos");
  case tiPecas: break;
  }
  return QStringLiteral("gridResultado");
}

// A number as the numeric columns hold a CNPJ or a CPF, with its leading zeros put back to
// iDigitos; empty for a text that is no such number.
QString DigitosDoNumero(const QVariant& vValor, int iDigitos)
{
  const QString s = vValor.toString().trimmed();
  if (s.isEmpty() || s.size() > iDigitos || std::any_of(s.begin(), s.end(), [](QChar c) { return !c.isDigit(); }))
    return QString();
  return s.rightJustified(iDigitos, u'0');
}

// The issuer's CNPJ as it is written: the numeric column (stored without its leading zeros), or,
// where it is empty, the CNPJ of the access key (characters 7 to 20), which may hold letters.
QString CNPJEmitente(const QVariant& vCNPJ, const QVariant& vChave)
{
  if (vCNPJ.toString().trimmed().isEmpty()) {
    const QString sDaChave = vChave.toString().mid(6, 14);
    return CNPJDaChave(sDaChave) ? CNPJComMascara(sDaChave) : QString();
  }
  const QString d = DigitosDoNumero(vCNPJ, 14);
  return d.isEmpty() ? vCNPJ.toString() : CNPJComMascara(d);
}

// A services client's document as it is written, by the client's kind: the CPF of a person
// ("F"), the CNPJ of a company ("J"); the number as stored when the kind is not known.
QString DocumentoCliente(const QVariant& vNumero, const QVariant& vFisJur)
{
  const QString sFisJur = vFisJur.toString().trimmed();
  if (sFisJur == u"F") {
    const QString d = DigitosDoNumero(vNumero, 11);
    if (!d.isEmpty())
      return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
  } else if (sFisJur == u"J") {
    const QString d = DigitosDoNumero(vNumero, 14);
    if (!d.isEmpty())
      return CNPJComMascara(d);
  }
  return vNumero.toString().trimmed();
}

// An inner window in normal state brought inside the visible part of its area, but not made
// smaller than its controls need: the area scrolls to what does not fit.
void CabeNaArea(QMdiSubWindow& janela)
{
  if (!janela.mdiArea() || janela.isMaximized() || janela.isMinimized())
    return;
  CabeEm(&janela, QRect(QPoint(0, 0), janela.mdiArea()->viewport()->size()), janela.minimumSizeHint());
}

// The user's own input: keys, mouse buttons and menus asked for.
bool EntradaDoUsuario(QEvent::Type Tipo)
{
  switch (Tipo) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::ShortcutOverride:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::ContextMenu: return true;
  default: return false;
  }
}

// A letter or digit typed with Alt (without Ctrl, which AltGr may bring): a mnemonic.
bool TeclaComAlt(const QKeyEvent& k)
{
  const Qt::KeyboardModifiers m = k.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  return m == Qt::AltModifier && !k.text().isEmpty() && k.text().at(0).isPrint();
}

} // namespace

TfrmAtualizaDados::TfrmAtualizaDados(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, TdmFuncoesGerais& funcoes,
                                     QWidget* pPai)
    : QWidget(pPai), aplPv(apl), conPv(con), execucaoPv(con, geral, funcoes, logPv)
{
  setObjectName(sNomeFormAtualizaDados);
  setWindowTitle(QStringLiteral("Atualiza os dados do XML de Entrada na Nota fiscal"));
  CriaControles();

  // The memo reads the log's lines; each line added brings it to the last one, from its first
  // column, under the header.
  mmoLog->DefineLinhas([this] { return logPv.Tamanho(); }, [this](qsizetype i) { return logPv.Linha(i); });
  logPv.AoAdicionar = [this](const QString& sLinha) {
    mmoLog->LinhaAdicionada(sLinha);
    HabilitaImprimir();
  };
  logPv.AoLimpar = [this] {
    mmoLog->Esvaziada();
    HabilitaImprimir();
    // Emptied by a run or by Limpar: the lines to come are of the kind chosen.
    DefineCabecalhoLog(TipoItens());
  };
  execucaoPv.AoProgresso = [this](const QString& sTexto, int iMaximo, int iPosicao) {
    if (iPosicao == 0 || sTexto != sPvTextoProgresso)
      IniciaProgresso(sTexto, iMaximo);
    AvancaProgresso(iPosicao);
  };
  execucaoPv.Atualizacao().AoErro = [](const QString& sMensagem) { MensagemDlg(sMensagem, mtError, mbOK); };

  FormShow();
}

TfrmAtualizaDados::~TfrmAtualizaDados() { gridResultado->SetDataSet(nullptr); }

void TfrmAtualizaDados::showEvent(QShowEvent* pEvento)
{
  QWidget::showEvent(pEvento);
  // The first time on screen the keyboard starts at "Tipo".
  if (bPvPrimeiroFoco)
    return;
  bPvPrimeiroFoco = true;
  if (QRadioButton* b = rbtTipoItens->Botao(rbtTipoItens->ItemIndex()))
    b->setFocus(Qt::TabFocusReason);
}

bool TfrmAtualizaDados::eventFilter(QObject* pObjeto, QEvent* pEvento)
{
  if (bPvExecutando)
    return (EntradaDoUsuario(pEvento->type()) || pEvento->type() == QEvent::Close) &&
           EntradaDuranteExecucao(pObjeto, pEvento);
  // A mnemonic whose button is disabled reaches the field that has the keyboard: it writes
  // nothing there.
  if (pEvento->type() == QEvent::KeyPress && TeclaComAlt(*static_cast<QKeyEvent*>(pEvento)))
    return true;
  // Leaving the folder's box checks the folder, changed or not (a window losing the keyboard or a
  // menu opening is no leaving).
  if (pObjeto == edtDirEntradaXML && pEvento->type() == QEvent::FocusOut) {
    const Qt::FocusReason Motivo = static_cast<QFocusEvent*>(pEvento)->reason();
    if (Motivo != Qt::ActiveWindowFocusReason && Motivo != Qt::PopupFocusReason)
      edtDirEntradaXMLExit();
  }
  return QWidget::eventFilter(pObjeto, pEvento);
}

bool TfrmAtualizaDados::event(QEvent* pEvento)
{
  // Inside the main window: restored from maximized, the inner window fits the main window.
  if (pEvento->type() == QEvent::ParentChange)
    if (auto* janela = qobject_cast<QMdiSubWindow*>(parentWidget()))
      connect(janela, &QMdiSubWindow::windowStateChanged, janela, [janela](Qt::WindowStates, Qt::WindowStates estado) {
        if (estado & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
          return;
        // After the window took back its normal geometry.
        QMetaObject::invokeMethod(
            janela, [janela] { CabeNaArea(*janela); }, Qt::QueuedConnection);
      });
  return QWidget::event(pEvento);
}

// ---- state of the form ---------------------------------------------------------------------------------

TTipoItens TfrmAtualizaDados::TipoItens() const
{
  switch (rbtTipoItens->ItemIndex()) {
  case tiVeiculos: return tiVeiculos;
  case tiServicos: return tiServicos;
  default: return tiPecas;
  }
}

void TfrmAtualizaDados::FormShow()
{
  ConfiguraTipoItens(TipoItens());
  edtPrefixos->setText(sPrefixosPadrao);
  const bool bDiretorio = chkLerDiretorio->isChecked();
  gbxDiretorio->setEnabled(bDiretorio);
  HabilitaBusca();
  if (bDiretorio) {
    edtDataIni->Clear();
    edtDataFin->Clear();
  }
  PageControl1->setCurrentWidget(tabBusca);
}

void TfrmAtualizaDados::HabilitaBusca()
{
  const bool bBusca = TipoItens() == tiServicos || !chkLerDiretorio->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{grpPeriodoDatas, edtNumeroNota, edtSerie, edtCNPJ, btnBuscar})
    w->setEnabled(bBusca);
}

void TfrmAtualizaDados::rbtTipoItensClick() { ConfiguraTipoItens(TipoItens()); }

void TfrmAtualizaDados::ConfiguraTipoItens(int iTipo)
{
  DescartaNotas();
  const bool bServicos = iTipo == tiServicos;
  pcOptions->setCurrentWidget(bServicos ? tsServicos : tsPecasVeic);
  // Parts and vehicles run the rows found (none now), or from the folder, which Executar checks.
  btnExecutar->setEnabled(bServicos || chkLerDiretorio->isChecked());
  // The heading of a log that holds lines stays theirs.
  if (logPv.Vazio())
    DefineCabecalhoLog(TTipoItens(iTipo));
  // Each kind keeps its own layout of the columns it shows.
  gridResultado->DefineColunas(ColunasResultado(bServicos), NomeLayoutResultado(TTipoItens(iTipo)));
  // Each title shown whole: the columns of the other kind leave their widths behind.
  gridResultado->resizeColumnsToContents();
  // The CNPJ column shows the number as it is written.
  for (int i = 0; i < gridResultado->ColumnCount(); ++i)
    gridResultado->setItemDelegateForColumn(i, nullptr);
  gridResultado->setItemDelegateForColumn(gridResultado->Modelo()->ColunaDoCampo(bServicos
                                                                                     ? QStringLiteral("CNPJ_CLIENTE")
                                                                                     : QStringLiteral("CNPJ_EMISSOR")),
                                          pPvTextoCNPJ);
  lblCNPJ->setText(TituloCNPJ(bServicos));
  // The prefixes and the cleaning of the public code find parts: the runs of the other kinds do not
  // read them, and they are shut.
  for (QWidget* w : std::initializer_list<QWidget*>{lblPrefixos, edtPrefixos, gbxRemoverCaracteres})
    w->setEnabled(iTipo == tiPecas);
  cxProgressBar->setVisible(false);
  HabilitaBusca();
}

void TfrmAtualizaDados::chkLerDiretorioClick()
{
  const bool bDiretorio = chkLerDiretorio->isChecked();
  gbxDiretorio->setEnabled(bDiretorio);
  HabilitaBusca();
  // From the folder Executar runs, or tells what the folder lacks; from the database it runs the
  // rows found.
  if (TipoItens() != tiServicos)
    btnExecutar->setEnabled(bDiretorio || (pPvNotas && pPvNotas->RecordCount() > 0));
  if (bDiretorio) {
    edtDataIni->Clear();
    edtDataFin->Clear();
    edtNumeroNota->setValue(0);
    edtSerie->setValue(0);
    edtCNPJ->clear();
  } else {
    edtDirEntradaXML->clear();
  }
}

void TfrmAtualizaDados::edtDirEntradaXMLExit()
{
  const QString sPasta = edtDirEntradaXML->text().trimmed();
  if (!sPasta.isEmpty() && !QDir(sPasta).exists()) {
    // Told once per text: leaving the edit again without changing it (or the dialog taking
    // the focus) does not repeat it while the user corrects the folder; the run checks it too.
    if (sPasta == sPvDiretorioRecusado)
      return;
    sPvDiretorioRecusado = sPasta;
    // Not runnable until a valid folder is given (a click on Executar that left the edit ends here);
    // the bar of an earlier run goes with it.
    btnExecutar->setEnabled(false);
    cxProgressBar->setVisible(false);
    MensagemDlg(sMsgDiretorioInvalido, mtError, mbOK);
    edtDirEntradaXML->setFocus();
    return;
  }
  sPvDiretorioRecusado.clear();
  btnExecutar->setEnabled(true);
}

void TfrmAtualizaDados::RecusaCampo(QWidget* pCampo, const QString& sMensagem)
{
  bPvSucesso = false;
  MensagemDlg(sMensagem, mtError, mbOK);
  // A search field the folder box keeps shut: the keyboard goes to the box, which opens it.
  if (!pCampo->isEnabled() && chkLerDiretorio->isChecked())
    pCampo = chkLerDiretorio;
  for (QWidget* w = pCampo->parentWidget(); w; w = w->parentWidget())
    if (auto* pAbas = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < pAbas->count(); ++i)
        if (pAbas->widget(i)->isAncestorOf(pCampo))
          pAbas->setCurrentIndex(i);
  pCampo->setFocus();
  // What the user types next replaces the text refused.
  if (auto* d = qobject_cast<TDatePicker*>(pCampo))
    d->Edit()->selectAll();
  else if (auto* e = qobject_cast<QLineEdit*>(pCampo))
    e->selectAll();
  else if (auto* n = qobject_cast<QAbstractSpinBox*>(pCampo))
    n->selectAll();
}

void TfrmAtualizaDados::RecusaCampo(const TRecusaFiltro& Recusa)
{
  RecusaCampo(CampoFiltro(Recusa.Campo), Recusa.sMensagem);
}

QWidget* TfrmAtualizaDados::CampoFiltro(TCampoFiltro Campo) const
{
  const bool bServicos = TipoItens() == tiServicos;
  switch (Campo) {
  case TCampoFiltro::EmpresaRevenda:
    if (!bServicos)
      return edtEmpresaRevenda;
    break; // services: the signed-in company, which no field of theirs shows
  case TCampoFiltro::DataInicialServicos: return edtDataIniServ;
  case TCampoFiltro::DataFinalServicos: return edtDataFimServ;
  case TCampoFiltro::Transacoes: return bServicos ? edtTransacServ : edtTransacoes;
  case TCampoFiltro::Revendas: return edtRevendas;
  case TCampoFiltro::Numero: return edtNumeroNota;
  case TCampoFiltro::Serie: return edtSerie;
  case TCampoFiltro::CNPJ: return edtCNPJ;
  case TCampoFiltro::DataInicial: return edtDataIni;
  case TCampoFiltro::DataFinal: return edtDataFin;
  case TCampoFiltro::Tipo: break;
  }
  return rbtTipoItens->Botao(rbtTipoItens->ItemIndex());
}

TCamposFiltro TfrmAtualizaDados::CamposFiltro() const
{
  TCamposFiltro c;
  c.Tipo = TipoItens();
  c.iEmpresaConectada = aplPv.Empresa();
  c.iRevendaConectada = aplPv.Revenda();
  c.sEmpresaRevenda = edtEmpresaRevenda->text();
  c.sTransacoes = (c.Tipo == tiServicos ? edtTransacServ : edtTransacoes)->text();
  c.sRevendas = edtRevendas->text();
  c.dInicialServicos = edtDataIniServ->Date();
  c.dFinalServicos = edtDataFimServ->Date();
  // Reading from the folder, the search filters serve nothing (they are disabled).
  if (c.Tipo == tiServicos || !chkLerDiretorio->isChecked()) {
    c.iNumero = edtNumeroNota->value();
    c.iSerie = edtSerie->value();
    c.sCNPJ = edtCNPJ->text();
    c.dInicial = edtDataIni->Date();
    c.dFinal = edtDataFin->Date();
  }
  return c;
}

std::optional<TFiltroBusca> TfrmAtualizaDados::LeFiltro()
{
  // A pair typed must be a dealership of GER_REVENDA.
  const auto confereRevenda = [this](int iEmpresa, int iRevenda) {
    const TResultadoConsulta r = conPv.ConsultaTolerante(
        QStringLiteral(
            "select EMPRESA from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA and EMPRESA > 0"),
        {{QStringLiteral("EMPRESA"), iEmpresa}, {QStringLiteral("REVENDA"), iRevenda}});
    if (!r.sErro.isEmpty())
      return r.sErro;
    return r.Vazio() ? QStringLiteral("Empresa/Revenda %1.%2 não cadastrada.").arg(iEmpresa).arg(iRevenda) : QString();
  };
  const TLeituraFiltro<TFiltroBusca> l = LeFiltroBusca(CamposFiltro(), confereRevenda);
  if (!l.Filtro) {
    RecusaCampo(l.Recusa);
    return std::nullopt;
  }
  if (l.Filtro->Tipo != tiServicos) {
    Empresa = l.Filtro->Empresa;
    Revenda = l.Filtro->Revenda;
  }
  return l.Filtro;
}

bool TfrmAtualizaDados::HaNotasListadas() const { return pPvNotas && pPvNotas->RecordCount() > 0; }

std::optional<TFiltroBusca> TfrmAtualizaDados::FiltroDasNotasListadas()
{
  const std::optional<TFiltroBusca> f = LeFiltro();
  if (!f)
    return std::nullopt;
  if (*f == filtroPvNotas)
    return f;
  RecusaCampo(CampoFiltro(PrimeiroCampoDiferente(filtroPvNotas, *f).value_or(TCampoFiltro::Tipo)),
              MensagemNotasDeOutraBusca(filtroPvNotas, *f));
  return std::nullopt;
}

QString TfrmAtualizaDados::CNPJMostrado(int iLinha) const
{
  const TModeloDataSet* modelo = gridResultado->Modelo();
  if (TipoItens() == tiServicos)
    return DocumentoCliente(modelo->Valor(iLinha, QStringLiteral("CNPJ_CLIENTE")),
                            modelo->Valor(iLinha, QStringLiteral("FISJUR")));
  return CNPJEmitente(modelo->Valor(iLinha, QStringLiteral("CNPJ_EMISSOR")),
                      modelo->Valor(iLinha, QStringLiteral("CHAVE_NFE")));
}

// ---- pickers ---------------------------------------------------------------------------------------------

bool TfrmAtualizaDados::ExecutaSelecao(const TSelecao& Selecao, QLineEdit* pEdit)
{
  TSelRegistro& sel = *SelecionaRegistros;
  sel.SetConnection(conPv.SQLConnection());
  sel.SetBancoDados(aplPv.BancoDados());
  sel.SetUsuario(aplPv.Usuario());
  sel.AntesDeExibir = AntesDeExibirSelecao;
  sel.SetCaption(Selecao.sTitulo);
  sel.SetMultiplaEscolha(Selecao.bMultipla);
  sel.SetChaveTipoString(Selecao.bChaveTexto);
  sel.SetCommandText(Selecao.sComando);
  sel.Columns() = TCamposColumns();
  for (const auto& [sTitulo, iLargura] : Selecao.lColunas)
    sel.Columns().Add(sTitulo, iLargura, QString());
  sel.SetCampoChave(Selecao.sChave);
  sel.SetSeparadorCampos(Selecao.sSeparadorCampos);
  sel.SetSeparadorRegistros(Selecao.sSeparadorRegistros);
  sel.SetSelecionados(pEdit->text());
  try {
    if (!sel.Execute())
      return false;
  } catch (const std::exception& e) {
    MensagemDlg(MensagemExcecao(e), mtError, mbOK);
    return false;
  }
  pEdit->setText(sel.Selecionados());
  // A code typed there that the list does not hold leaves the field with a word.
  if (const QStringList& lFora = sel.PreSelecaoNaoEncontrada(); !lFora.isEmpty()) {
    const auto* pGrupo = qobject_cast<const QGroupBox*>(pEdit->parentWidget());
    MensagemDlg(QStringLiteral("Código(s) não encontrado(s) na lista e retirado(s) de \"%1\": %2.")
                    .arg(pGrupo ? pGrupo->title().trimmed() : Selecao.sTitulo.trimmed(), sel.MontaSelecionados(lFora)),
                mtWarning, mbOK);
  }
  return true;
}

void TfrmAtualizaDados::btnSelEmpresaRevendaClick()
{
  TSelecao s;
  s.sComando = QStringLiteral(" select EMPRESA, REVENDA, NOME_FANTASIA    from GER_REVENDA   where EMPRESA > 0");
  s.lColunas = {{QStringLiteral("Empresa"), 6}, {QStringLiteral("Revenda"), 10}, {QStringLiteral("Razão Social"), 40}};
  s.sChave = QStringLiteral("Empresa;Revenda");
  s.sSeparadorCampos = QStringLiteral(".");
  s.sSeparadorRegistros = QStringLiteral(", ");
  if (!ExecutaSelecao(s, edtEmpresaRevenda))
    return;
  // Each command reads the field again, as it reads a pair typed there.
  if (const std::optional<TEmpresaRevenda> er = EmpresaRevendaDigitada(edtEmpresaRevenda->text())) {
    Empresa = er->iEmpresa;
    Revenda = er->iRevenda;
  }
}

void TfrmAtualizaDados::bselTransacaoClick()
{
  TSelecao s;
  s.sTitulo = QStringLiteral("Seleção das Transações ");
  s.sComando = QStringLiteral("select TIPO_TRANSACAO, DES_TIPO_TRANSACAO from FAT_TIPO_TRANSACAO");
  s.lColunas = {{QStringLiteral("Cód."), 3}, {QStringLiteral("Descrição"), 43}};
  s.sChave = QStringLiteral("Cód.");
  s.bMultipla = true;
  s.bChaveTexto = true;
  ExecutaSelecao(s, pcOptions->currentWidget() == tsPecasVeic ? edtTransacoes : edtTransacServ);
}

void TfrmAtualizaDados::btnSelRevendasClick()
{
  TSelecao s;
  s.sTitulo = QStringLiteral("Seleção de Revenda");
  s.sComando = QStringLiteral("select REVENDA, NOME_FANTASIA, CNPJ, UF from GER_REVENDA where EMPRESA = ") +
               QString::number(aplPv.Empresa()) + QStringLiteral(" order by NOME_FANTASIA");
  s.lColunas = {{QStringLiteral("Revenda"), 3},
                {QStringLiteral("Nome"), 40},
                {QStringLiteral("CNPJ"), 15},
                {QStringLiteral("UF"), 2}};
  s.sChave = QStringLiteral("Revenda");
  s.bMultipla = true;
  ExecutaSelecao(s, edtRevendas);
}

// ---- search ----------------------------------------------------------------------------------------------

void TfrmAtualizaDados::ErroBusca(const QString& sMensagem)
{
  bPvSucesso = false;
  DescartaBusca();
  // Rows that another workstation's run holds (database kinds whose reads wait on locks): the
  // run log and the message say so and what to do.
  if (const std::optional<QString> sOutraEstacao = MensagemOutraEstacao(sMensagem)) {
    logPv.Adiciona(*sOutraEstacao);
    MensagemDlg(*sOutraEstacao, mtError, mbOK);
    return;
  }
  MensagemDlg(sMensagem, mtError, mbOK);
}

void TfrmAtualizaDados::NadaEncontrado()
{
  bPvSucesso = false;
  logPv.AdicionaInformacao(sMsgNenhumRegistro);
  MensagemDlg(sMsgNenhumRegistro, mtWarning, mbOK);
}

void TfrmAtualizaDados::MostraNotas(std::unique_ptr<TClientDataSet> pNotas)
{
  DescartaNotas();
  if (!pNotas || pNotas->RecordCount() == 0) {
    DescartaBusca();
    MensagemDlg(sMsgNenhumRegistro, mtWarning, mbOK);
    return;
  }
  pPvNotas = std::move(pNotas);
  pPvNotas->First();
  gridResultado->SetDataSet(pPvNotas.get());
  // Key, CNPJ and name shown whole.
  gridResultado->resizeColumnsToContents();
  PageControl1->setCurrentWidget(tabResultado);
  btnExecutar->setEnabled(true);
  // The bar of an earlier run goes: it belongs to no run of these rows.
  cxProgressBar->setVisible(false);
}

void TfrmAtualizaDados::DescartaNotas()
{
  gridResultado->SetDataSet(nullptr);
  pPvNotas.reset();
}

void TfrmAtualizaDados::DescartaBusca()
{
  DescartaNotas();
  if (TipoItens() != tiServicos)
    btnExecutar->setEnabled(false);
  if (PageControl1->currentWidget() == tabResultado)
    PageControl1->setCurrentWidget(tabBusca);
  // The bar of an earlier run goes: nothing is left for it.
  cxProgressBar->setVisible(false);
}

void TfrmAtualizaDados::btnBuscarClick()
{
  // A field that refuses what was typed in it (the user was told) fails the search and leaves no
  // rows of an earlier one behind.
  bPvSucesso = ConfirmaEdicao(this);
  const std::optional<TFiltroBusca> f = bPvSucesso ? LeFiltro() : std::nullopt;
  if (!f) {
    DescartaBusca();
    return;
  }
  BuscaNotas(*f);
}

void TfrmAtualizaDados::BuscaNotas(const TFiltroBusca& Filtro)
{
  QString sErro;
  std::unique_ptr<TClientDataSet> pNotas = AbreConsulta(
      conPv, Filtro.Tipo == tiServicos ? SQLBuscaNotasServico(Filtro) : SQLBuscaNotas(Filtro, aplPv.BancoDados()),
      &sErro);
  if (!pNotas) {
    ErroBusca(sErro);
    return;
  }
  filtroPvNotas = Filtro;
  MostraNotas(std::move(pNotas));
}

void TfrmAtualizaDados::btnLimparClick()
{
  // Limpar empties the log: an unsaved one goes only with the user's yes.
  if (!ConfirmaPerdaLog(sPerguntaApagarLog))
    return;
  LimpaControlesFiltro(pnlGeral);
  if (pPvNotas) {
    DescartaNotas();
    PageControl1->setCurrentWidget(tabBusca);
  }
  edtRevendas->clear();
  edtTransacServ->clear();
  edtDataIniServ->Clear();
  edtDataFimServ->Clear();
  if (TipoItens() != tiServicos)
    btnExecutar->setEnabled(false);
  cxProgressBar->setVisible(false);
}

void TfrmAtualizaDados::LimpaControlesFiltro(QWidget* Pai)
{
  for (QObject* o : Pai->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
      continue;
    if (auto* d = qobject_cast<TDatePicker*>(w))
      d->Clear();
    else if (auto* s = qobject_cast<QSpinBox*>(w))
      s->setValue(0);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
      e->clear();
    else if (auto* c = qobject_cast<QCheckBox*>(w))
      c->setChecked(false);
    else if (auto* cb = qobject_cast<QComboBox*>(w))
      cb->setCurrentIndex(cb->count() > 0 ? 0 : -1);
    else if (auto* t = qobject_cast<QTabWidget*>(w)) {
      // The option pages keep their values.
      if (t != pcOptions)
        for (int i = 0; i < t->count(); ++i)
          LimpaControlesFiltro(t->widget(i));
    } else if (qobject_cast<QGroupBox*>(w) || w->metaObject() == &QWidget::staticMetaObject ||
               w->metaObject() == &QFrame::staticMetaObject)
      LimpaControlesFiltro(w);
  }
  if (Pai != pnlGeral)
    return;
  edtDirEntradaXML->clear();
  edtNumeroNota->setValue(0);
  edtSerie->setValue(0);
  edtCNPJ->clear();
  edtDataIni->Clear();
  edtDataFin->Clear();
  logPv.Limpa();
}

bool TfrmAtualizaDados::ConfirmaPerdaLog(const QString& sPergunta)
{
  // No, the button Enter presses, keeps the log.
  return logPv.Salvo() || MensagemDlg(sPergunta, mtConfirmation, mbYes | mbNo, 0, mbNo) == mrYes;
}

bool TfrmAtualizaDados::IniciaLog()
{
  if (!ConfirmaPerdaLog(sPerguntaApagarLog)) {
    bPvSucesso = false;
    return false;
  }
  logPv.Limpa();
  return true;
}

bool TfrmAtualizaDados::PodeFechar() { return ConfirmaPerdaLog(sPerguntaSairSemLog); }

bool TfrmAtualizaDados::PodeTrocarAmbiente() { return ConfirmaPerdaLog(sPerguntaTrocarSemLog); }

bool TfrmAtualizaDados::PodeTrocarUsuario() { return ConfirmaPerdaLog(sPerguntaTrocarUsuarioSemLog); }

void TfrmAtualizaDados::closeEvent(QCloseEvent* pEvento)
{
  // Inside the main window, closed alone (its inner window's button, "Fechar Todas"), the program
  // goes on; a window of its own ends it.
  if (!ConfirmaPerdaLog(parentWidget() ? sPerguntaFecharSemLog : sPerguntaSairSemLog)) {
    pEvento->ignore();
    return;
  }
  QWidget::closeEvent(pEvento);
}

void TfrmAtualizaDados::btnFecharClick()
{
  // Fechar ends the program: the main window holding the form closes, asking as it does.
  QWidget* pPrincipal = window();
  if (pPrincipal != this)
    pPrincipal->close();
  else
    close();
}

// ---- run log ---------------------------------------------------------------------------------------------

void TfrmAtualizaDados::HabilitaImprimir() { btnImprimir->setEnabled(logPv.TemErro()); }

void TfrmAtualizaDados::DefineCabecalhoLog(TTipoItens Tipo)
{
  logPv.Cabecalho = CabecalhoLog(Tipo);
  pnlCabecalho->setText(logPv.Cabecalho);
}

void TfrmAtualizaDados::tabLogShow()
{
  HabilitaImprimir();
  // The last lines in view, from their first column, once the tab has its size (lines added
  // while it was hidden were placed for the size it had then).
  QTimer::singleShot(0, mmoLog, [this] {
    mmoLog->verticalScrollBar()->setValue(mmoLog->verticalScrollBar()->maximum());
    mmoLog->horizontalScrollBar()->setValue(0);
  });
}

void TfrmAtualizaDados::btnSalvarLogClick()
{
  if (logPv.Vazio())
    return;
  TPedidoArquivo pedido;
  pedido.Modo = TPedidoArquivo::Salvar;
  pedido.sTitulo = QStringLiteral("Salvar Log");
  pedido.sFiltro = QStringLiteral("Log|*.log");
  // A name typed without extension is saved as the filter shows: a .log file.
  pedido.sExtensaoPadrao = QStringLiteral("log");
  pedido.sArquivo = sArquivoLogPadrao;
  QString sArquivo;
  if (!ServicoDialogo().EscolheArquivo(pedido, sArquivo))
    return;
  QString sErro;
  if (!logPv.Salva(sArquivo, &sErro))
    MensagemDlg(sErro, mtError, mbOK);
}

void TfrmAtualizaDados::btnImprimirClick()
{
  TfrmImpErros imp(aplPv, this);
  imp.labTitulo1 = QStringLiteral("LOG DE EXECUÇÃO");
  imp.labTitulo2 = QStringLiteral("ATUALIZAÇÃO DAS NOTAS DE ENTRADA");
  imp.labCabecalho = pnlCabecalho->text();
  imp.CriaArqErros();
  // The errors, as the button says: the lines of invoices updated and the lines that only
  // inform are left out.
  for (const QString& sLinha : logPv.LinhasDeErro())
    imp.AdicionaErro(sLinha);
  if (AntesDeImprimir)
    AntesDeImprimir(imp);
  imp.Executa();
}

#pragma once
// TfrmAtualizaDados: the working window. The user picks the kind of items, the company and
// dealership, the entry transactions and either the search filters over the stored incoming
// NF-e or a folder of XML files; the form searches, lists the invoices found and runs the
// update one invoice at a time through TExecucaoAtualizacao, with a progress bar and the run
// log. The services kind has its own search and run.
//
// Every control carries its object name: the scheduled runs store and restore them by name
// and click the stored button. The form is ready when constructed (its initial state is set
// there), so an unattended run may use it without showing it; the outcome of the last run is
// in UltimaExecucaoSucesso, and every message goes through the dialog service.
//
// From the keyboard: the form opens on "Tipo" and Tab walks every field and button in reading
// order; every action reads its fields as they are typed (the dates, the company and dealership,
// the CNPJ, the folder), and one that refuses what was typed keeps it and the keyboard; during a
// run the bar counts the invoices ("n de N") and Esc asks to stop before the next one; nothing
// else the user does acts until the run ends, and what would act (the buttons, the fields, the
// tabs, the log's buttons, the main window's menus) is shown disabled until then.
//
// A search keeps the record of its filter (TFiltroBusca); a command on the rows it listed runs
// only while the fields still show that filter, else it tells the user to search again.

#include "ui/MemoLinhas.h"
#include "updater/ExecucaoAtualizacao.h"
#include "updater/FiltroBusca.h"
#include "updater/LogExecucao.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QStyledItemDelegate;
class QTabWidget;
class QToolButton;
class TAplicacao;
class TClientDataSet;
class TDBGridZEP;
class TDatePicker;
class TRadioGroup;
class TSelRegistro;
class TfrmFindRegistro;
class TfrmImpErros;

class TfrmAtualizaDados : public QWidget
{
  Q_OBJECT
public:
  TfrmAtualizaDados(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, TdmFuncoesGerais& funcoes,
                    QWidget* pPai = nullptr);
  ~TfrmAtualizaDados() override;

  // Company and dealership of the search and the run: those "Empresa/Revenda" shows, read by each
  // command (the signed-in ones when it is empty); 0 until read.
  int Empresa = 0;
  int Revenda = 0;

  // ---- controls
  QWidget* pnlGeral;
  QPushButton* btnFechar;
  QPushButton* btnExecutar;
  QPushButton* btnLimpar;
  // Kind of items: item 0 "Peças", 1 "Veículos", 2 "Serviços" (the buttons keep names of
  // their own, which older stored schedules name).
  TRadioGroup* rbtTipoItens;
  QRadioButton* rbtTipoItensPecas;
  QRadioButton* rbtTipoItensVeiculos;
  QRadioButton* rbtTipoItensServicos;

  QTabWidget* pcOptions;
  QWidget* tsPecasVeic;
  QGroupBox* grpEmpRev;
  QLineEdit* edtEmpresaRevenda;
  QToolButton* btnSelEmpresaRevenda;
  QGroupBox* GrpTransacoes;
  QLineEdit* edtTransacoes;
  QToolButton* bselTransacao;
  QCheckBox* chkLerDiretorio;
  QGroupBox* gbxDiretorio;
  QLabel* lblDiretorioXML;
  QLineEdit* edtDirEntradaXML;
  QLabel* lblPrefixos;
  QLineEdit* edtPrefixos;

  QWidget* tsServicos;
  QGroupBox* grpPeriodoServ;
  TDatePicker* edtDataIniServ;
  TDatePicker* edtDataFimServ;
  QGroupBox* grpTransacServ;
  QLineEdit* edtTransacServ;
  QToolButton* bselTransacaoServ;
  QGroupBox* grpRevendas;
  QLineEdit* edtRevendas;
  QToolButton* btnSelRevendas;

  QGroupBox* gbxRemoverCaracteres;
  QCheckBox* ckbRemoverZeros;
  QCheckBox* ckbRemoverEspacos;
  QCheckBox* ckbRemoverBarras;
  QCheckBox* ckbRemoveponto;
  QCheckBox* ckbRemovertraco;
  // Cut of the code: item 0 "Prefixo", 1 "Sufixo", 2 "Nenhum".
  TRadioGroup* rgpRetirar;
  QRadioButton* rgpRetirarPrefixo;
  QRadioButton* rgpRetirarSufixo;
  QRadioButton* rgpRetirarNenhum;
  QLineEdit* EdtRetirar;

  QTabWidget* PageControl1;
  QWidget* tabBusca;
  QSpinBox* edtNumeroNota;
  QSpinBox* edtSerie;
  QLabel* lblCNPJ;
  QLineEdit* edtCNPJ;
  QGroupBox* grpPeriodoDatas;
  TDatePicker* edtDataIni;
  TDatePicker* edtDataFin;
  QPushButton* btnBuscar;
  QWidget* tabResultado;
  TDBGridZEP* gridResultado;
  QMenu* popResultado;
  QAction* AtualizaNota;
  QWidget* tabLog;
  QLabel* pnlCabecalho;
  // The run log's lines as the log keeps them (the memo holds none of them).
  TMemoLinhas* mmoLog;
  QWidget* pnlBotoes;
  QPushButton* btnSalvarLog;
  QPushButton* btnImprimir;

  QStatusBar* bar;
  QWidget* pnlProgresso;
  QProgressBar* cxProgressBar;
  TSelRegistro* SelecionaRegistros;

  // ---- handlers
  void FormShow();
  void rbtTipoItensClick();
  void ConfiguraTipoItens(int iTipo);
  void chkLerDiretorioClick();
  void edtDirEntradaXMLExit();
  void btnSelEmpresaRevendaClick();
  void bselTransacaoClick();
  void btnSelRevendasClick();
  void btnBuscarClick();
  void btnExecutarClick();
  void AtualizaNotaClick();
  void btnLimparClick();
  void LimpaControlesFiltro(QWidget* Pai);
  void btnFecharClick();
  void tabLogShow();
  void btnSalvarLogClick();
  void btnImprimirClick();

  // Kind chosen in "Tipo".
  TTipoItens TipoItens() const;
  // Rows of the last search (nullptr when none are kept).
  TClientDataSet* NotasEncontradas() const { return pPvNotas.get(); }
  TLogExecucao& Log() { return logPv; }
  TExecucaoAtualizacao& Execucao() { return execucaoPv; }
  // False when the last run (or search) stopped on an error or an invoice failed.
  bool UltimaExecucaoSucesso() const { return bPvSucesso; }

  // Called with the picker's window just before it is shown (tests answer it).
  std::function<void(TfrmFindRegistro*)> AntesDeExibirSelecao;
  // Called with the listing just before its preview (tests answer it; hosts may adjust it).
  std::function<void(TfrmImpErros&)> AntesDeImprimir;

  // True when the program may end: the form's run log is saved, or the user agrees to lose it.
  // Closed alone inside the main window, the form asks so for its window.
  bool PodeFechar();
  // The same when it closes for a switch of the environment (date, company and dealership).
  bool PodeTrocarAmbiente();
  // The same when another user may sign in.
  bool PodeTrocarUsuario();
  // The CNPJ the result grid shows in a row: the issuer's (from the access key when the numeric
  // column is empty), or for services the client's CPF or CNPJ by the client's kind.
  QString CNPJMostrado(int iLinha) const;

protected:
  bool event(QEvent* pEvento) override;
  void closeEvent(QCloseEvent* pEvento) override;
  void showEvent(QShowEvent* pEvento) override;
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
  // A record picker whose chosen keys go into an edit (pre-selected with its text).
  struct TSelecao
  {
    QString sTitulo = QStringLiteral("Selecione um Registro");
    QString sComando;
    std::vector<std::pair<QString, int>> lColunas; // title, width in characters
    QString sChave;
    bool bMultipla = false;
    bool bChaveTexto = false;
    QString sSeparadorCampos = QStringLiteral(";");
    QString sSeparadorRegistros = QStringLiteral(",");
  };
  // True when the user confirmed and the edit took the choice.
  bool ExecutaSelecao(const TSelecao& Selecao, QLineEdit* pEdit);
  // The controls, by part of the form: its top (kind and buttons), each option page, the cleaning
  // of the parts' code, each tab; then their signals.
  void CriaControles();
  QHBoxLayout* CriaTopo();
  QWidget* CriaPaginaPecasVeiculos();
  QWidget* CriaPaginaServicos();
  QGroupBox* CriaRemoverCaracteres();
  QWidget* CriaAbaBusca();
  QWidget* CriaAbaResultado();
  QWidget* CriaAbaLog();
  void ConectaControles();
  // Tab walks the controls in reading order, the option page shown and the search tab included.
  void DefineOrdemTab();
  // The search filters serve the database source and the services kind, not the folder source.
  void HabilitaBusca();
  void IniciaProgresso(const QString& sTexto, int iMaximo);
  void AvancaProgresso(int iPosicao);
  // A field that refuses what was typed in it: the message, no success, and the keyboard in the
  // field (its tab brought to the front), its text selected.
  void RecusaCampo(QWidget* pCampo, const QString& sMensagem);
  void RecusaCampo(const TRecusaFiltro& Recusa);
  // The control of a filter field (for the kind shown).
  QWidget* CampoFiltro(TCampoFiltro Campo) const;
  // What the filter fields show.
  TCamposFiltro CamposFiltro() const;
  // The filter the fields show (Empresa and Revenda follow it); nullopt, told with the keyboard
  // in the field, when one of them refuses what it shows.
  std::optional<TFiltroBusca> LeFiltro();
  // The filter of the rows listed, while the fields still show it; otherwise nullopt, and the
  // user is told to search again with the keyboard in the first field that changed.
  std::optional<TFiltroBusca> FiltroDasNotasListadas();
  bool HaNotasListadas() const;
  TOpcoesAtualizacao OpcoesDaExecucao(const TFiltroBusca& Filtro) const;
  // The folder of a run from the folder: false, told with the keyboard in the folder's edit, when
  // it is empty or does not exist.
  bool ConferePasta(const QString& sPasta);
  void BuscaNotas(const TFiltroBusca& Filtro);
  // Whether an unsaved run log may go: saved, or the user says yes to the question (Não keeps it).
  bool ConfirmaPerdaLog(const QString& sPergunta);
  // A run starts: the log is emptied, an unsaved one only with the user's yes; false (and no
  // success) when the user keeps it.
  bool IniciaLog();
  // "Imprimir Erros" enabled only while the log holds an error.
  void HabilitaImprimir();
  void MostraNotas(std::unique_ptr<TClientDataSet> pNotas);
  void DescartaNotas();
  // A search refused or without rows: nothing is left for Executar (outside the services kind).
  void DescartaBusca();
  // A run refused before it started: its message; the previous log and state stay.
  void RecusaExecucao(const QString& sMensagem);
  // The rows a run after a search goes through, in the grid's order (dataset rows, 0-based): from
  // the selected one to the last, on both kinds. Below the first row the user confirms that the
  // rows above are skipped, and the log (started here unless bLogIniciado) says so; nullopt when
  // the user says no or keeps the previous log.
  std::optional<QList<int>> LinhasAPartirDaSelecionada(bool bLogIniciado);
  bool ConfirmaInicioNaSelecionada(int iLinha);
  QString TextoInicioNaSelecionada(int iLinha) const;
  // The end of a run, told the same way whatever started it (Executar, Atualiza Nota Selecionada,
  // either kind): a failure as an error, a stop as a warning, nothing to update as
  // "Nenhum registro encontrado ...", otherwise "Processo Concluído com Sucesso." as information.
  void ConcluiExecucao();
  void ExecutaServicos();
  void ErroBusca(const QString& sMensagem);
  // The log's heading names the columns of the kind of run its lines are of.
  void DefineCabecalhoLog(TTipoItens Tipo);
  // A run that found nothing to update: a line in the log, the message, and no success.
  void NadaEncontrado();
  // The user's input while a run goes (the filter of the whole program then): only Esc is heard,
  // to ask to stop; nothing else acts on the rows being run or closes the window under them.
  bool EntradaDuranteExecucao(QObject* pObjeto, QEvent* pEvento);

  TAplicacao& aplPv;
  TdmConexao& conPv;
  TLogExecucao logPv;
  TExecucaoAtualizacao execucaoPv;
  std::unique_ptr<TClientDataSet> pPvNotas;
  // The filter the rows found were listed by.
  TFiltroBusca filtroPvNotas;
  bool bPvSucesso = true;
  // True while a run goes through its invoices (Esc may stop it then).
  bool bPvExecutando = false;
  // Text of the progress being shown (the bar's format adds the count to it).
  QString sPvTextoProgresso;
  bool bPvPrimeiroFoco = false;
  // The missing folder the user was last told of (told once until the text changes).
  QString sPvDiretorioRecusado;
  // Draws the CNPJ column of the result grid.
  QStyledItemDelegate* pPvTextoCNPJ = nullptr;
};

// Object name of the working form (the scheduled runs name it so).
inline const QString sNomeFormAtualizaDados = QStringLiteral("frmAtualizaDados");

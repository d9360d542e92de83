#pragma once
// TfrmBuscaUmRegistro: the generic record-search and selection window ("Selecione um
// registro") that modules build at run time. The host creates it, sets the mode fields,
// declares the fields (CriaCampos, CriaCamposDetalhe: each also makes its grid column), calls
// CriaDataSet or CriaIndice, fills the rows itself or gives the search statement's parts, shows
// it modally, reads the datasets, calls FinalizaSelecao and frees it.
//
// Modes, combined:
// - SelecaoMultipla: a check column "Sel" and the "&Todos" / "&Nenhum" buttons;
// - EscolhaSelecao: a second grid collecting rows copied with "Seleciona" / "Seleciona Todos"
//   and removed with "Remove" / "Remove Todos";
// - TemDetalhes: a detail grid showing the detail rows of the current result row;
// - CampoBUSCA: a search box; the window runs LinhaSELECT with "CampoBUSCA LIKE" the typed
//   text as a prefix (a bound value, its "%" and "_" taken literally). Forces single selection.
// Searches run on the connection module's auxiliary dataset (dmConexao, or Conexao when set).
//
//   TfrmBuscaUmRegistro dlg;
//   dlg.SelecaoMultipla = true;
//   dlg.CriaCampos("Codigo", ftInteger, 0, "COD");
//   dlg.CriaCampos("Nome", ftString, 60, "NOME");
//   dlg.LinhaSELECT = "select COD, NOME from CLIENTE";
//   dlg.LinhaORDEM = " order by NOME";
//   dlg.CriaIndice("Codigo");        // builds the search statement too
//   if (dlg.exec() == QDialog::Accepted) ... dlg.cdsConsRegistro rows with Sel True

#include "app/Listas.h"
#include "db/ClientDataSet.h"
#include "ui/cxDBGridZEP.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QToolButton;
class TdmConexao;

class TfrmBuscaUmRegistro : public QDialog
{
  Q_OBJECT
public:
  explicit TfrmBuscaUmRegistro(QWidget* pPai = nullptr);
  ~TfrmBuscaUmRegistro() override;

  // ---- components
  QWidget* pnlSELECAO;
  QLabel* lblCampoBusca;
  QLineEdit* edtSeleciona;
  QToolButton* SpdBuscaCli;
  QWidget* pnlEsquerdo;
  QSplitter* splPaineis;
  QWidget* pnlConsulta;
  TcxDBGridZEP* cxdbgrdzepConsulta;
  TcxGridDBTableView* cxgrdtvConsulta;
  int columnCheck = 0; // model column of the check box "Sel."
  QWidget* pnlSelecionado;
  TcxDBGridZEP* cxdbgrdzepSelecionado;
  TcxGridDBTableView* cxgrdSelecionado;
  QWidget* pnlDetalhe;
  TcxDBGridZEP* cxdbgrdzepDetalhe;
  TcxGridDBTableView* cxgrdDetalhe;
  QWidget* PanelBotoes;
  QWidget* pnlButtons;
  QPushButton* btnSelecionar;
  QPushButton* btnRemover;
  QPushButton* btnSelTodos;
  QPushButton* BitBtn2;
  QWidget* pnlProcura;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnMarcaTodos;
  QPushButton* btnNenhum;
  QStatusBar* barMsg;
  TClientDataSet* cdsConsRegistro;
  TClientDataSet* cdsSelecionado;
  TClientDataSet* cdsConsDetalhe;

  // ---- modes and statement parts, set by the host before showing
  bool EscolhaSelecao = false;
  bool PermiteSelTodos = false;
  bool TemDetalhes = false;
  bool SelecaoMultipla = false;
  QString LinhaSELECT;
  QString LinhaJOIN; // join conditions written as a WHERE clause
  QString CampoBUSCA;
  QString LinhaORDEM;
  QString LinhaSELECT_Detalhe;
  // Keys to tick after a search, compared whole with the column NomeCampoSelecionados.
  QString CamposSelecionados;
  QString NomeCampoSelecionados;
  QString SelecaoString;
  // Key fields that link a result row to its detail rows (";"-separated).
  QString CamposChave;
  TStringLista ListaCamposChave;
  // Connection module of the searches; unset: dmConexao.
  TdmConexao* Conexao = nullptr;

  // ---- operations
  void CriaCampos(const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL);
  void CriaCamposDetalhe(const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL);
  void CriaDataSet();
  void CriaIndice(const QString& TIndice);
  void FinalizaSelecao();
  void SelecionaRegistros(const QString& RegSelecionados);

  // The search statement built by CriaIndice, with :BUSCA where the typed text goes.
  QString SQLBusca() const { return SQL_Busca; }
  // The detail filter of the current result row, as text (empty: none).
  QString FiltroDetalhe() const { return sPvFiltroDetalhe; }
  QStringList CamposDeclarados() const { return LstCampos; }

  // ---- handlers
  // The search; errors of the statement reach the caller.
  void SpdBuscaCliClick();
  void btnSelecionarClick();
  void btnSelTodosClick();
  void btnRemoverClick();
  void BitBtn2Click();
  void btnMarcaTodosClick();
  void btnNenhumClick();

protected:
  void showEvent(QShowEvent* pEvento) override;
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
  // The search run by the window itself (button, Enter, showing): errors shown as messages.
  void PesquisaNaJanela();
  TdmConexao& Con() const;
  void CriaCampoEm(TClientDataSet* cds, TcxGridDBTableView* pView, int& iContador, QStringList& lLista,
                   const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL);
  // Copies the rows of the auxiliary dataset's current query into cds through the entries.
  void CopiaLinhas(TClientDataSet* cds, const QStringList& lEntradas, bool bMarcaSelecionados);
  bool Selecionado(const QString& sValor) const;
  void FiltraDetalhe();
  void SelecionaAtual();

  QString vIndice;
  QString SQL_Busca;
  QString sPvFiltroDetalhe;
  QStringList LstCampos;
  QStringList LstCamposDetalhe;
  QStringList LstNomeCol;
  int iColuna = 0;
  int iColunaSelecao = 0;
  int iColunaDetalhe = 0;
};

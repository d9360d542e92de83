#pragma once
// TfrmFindRegistro: the record picker's selection window ("Selecione um registro"). The host
// (TSelRegistro, TEditSelRegistro or a module) declares the fields with CriaCampos and the
// grid columns with CriaCamposGrid, creates the dataset with CriaDataSet, appends the rows to
// cdsConsRegistro and shows the window modally. In multiple selection the first field is the
// Boolean "Sel", shown as the check column; "&Todos" and "&Nenhum" tick and untick every row
// (only the rows the find panel shows while it holds a text).

#include "app/Listas.h"
#include "db/ClientDataSet.h"
#include "ui/CamposColumns.h"
#include "ui/cxDBGridZEP.h"

#include <QDialog>

class QPushButton;
class TSQLConnection;

class TfrmFindRegistro : public QDialog
{
  Q_OBJECT
public:
  explicit TfrmFindRegistro(QWidget* pPai = nullptr);
  ~TfrmFindRegistro() override;

  QWidget* pnlEsquerdo;
  QWidget* pnlConsulta;
  TcxDBGridZEP* cxdbgrdzepConsulta;
  TcxGridDBTableView* cxgrdbtblvwConsulta;
  int columnCheck = 0; // model column of the check box "Sel."
  QWidget* pnlProcura;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnMarcaTodos;
  QPushButton* btnNenhum;
  TClientDataSet* cdsConsRegistro;
  // Connection of the catalogue and menu questions of the inactive-record filter.
  TSQLConnection* sdsBuscaInativo = nullptr;

  QString vIndice;
  QStringList LstCampos; // "field;statement column" of the fields declared with a column
  QStringList LstCamposDetalhe;
  QStringList LstNomeCol; // field names of the grid columns, collected at showing time
  bool EscolhaSelecao = false;
  bool VAbrirOrdenada = false;
  bool SelecaoMultipla = false;
  QString SelecaoString;
  QString Tecnologia = QStringLiteral("CLIENTSERVER");
  QString BancoDados;
  TStringLista ListaCamposChave;

  void CriaCampos(const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL);
  void CriaCamposGrid(const QString& TituloCampo, int Index);
  void CriaDataSet();
  // Grid order by the ";"-separated fields; the rows keep their place in the dataset.
  void CriaIndice(const QString& TIndice);
  void FinalizaSelecao();
  // Ticks the rows whose ListaCamposChave values match a key of the list ("-1": SelecaoString).
  void SelecionaRegistros(const QString& RegSelecionados);
  QString VerificaColunaInativo(const QString& pCommandText);
  bool VerificaTipoTelaManutencao();

  void btnMarcaTodosClick();
  void btnNenhumClick();

  // Columns and fields for a query's fields, titled by the column definitions in order (the
  // fields beyond them by their own names; a column with a mask makes a float field), then
  // the dataset with the widths and masks applied.
  void MontaCamposConsulta(const TCamposColumns& lColunas, const TFieldDefs& lCampos);
  // The rows of a packet converted to the dialog's fields (from field iPrimeiro on).
  std::vector<QVariantList> LinhasDoPacote(const TPacoteDados& pacote, int iPrimeiro) const;
  // Appends the rows in the order of the given fields (dialog field indexes) and goes to the
  // first row; nothing is logged.
  void AcrescentaLinhas(std::vector<QVariantList>& lLinhas, const std::vector<int>& lOrdem);

  // Display width (in characters) and numeric mask of a field's grid column.
  void DefineLarguraCampo(const QString& sCampo, int iCaracteres);
  void DefineFormatoCampo(const QString& sCampo, const QString& sMascara);

  // OK, however given (the button, Alt+O, Enter, a double click on a row), takes what the grid
  // shows: the find text typed is applied first, and in single selection the current row must
  // be one shown. In multiple selection with nothing ticked and a find text, the one row shown
  // is ticked. With no row shown, or several shown and none ticked, the user is told and the
  // window stays, the keyboard in the find panel.
  void accept() override;

protected:
  void showEvent(QShowEvent* pEvento) override;

private:
  void MarcaTodos(bool bMarca);
};

// Ticks "Sel" of the rows whose key fields (by name), as text without ".", equal the parts of a
// key of the list: keys separated by "," (one leading and one trailing "," dropped), parts by
// ".", double quotes and apostrophes left out. The dialogs' SelecionaRegistros.
void MarcaPorListaChaves(TClientDataSet* cds, const QStringList& lCamposChave, QString sLista);
// Sets "Sel" of every row (walking from the last one with bDoUltimo), or of the rows the model
// shows while its find text is set; the grid stays still meanwhile and the dataset ends on its
// first row.
void MarcaLinhas(TClientDataSet* cds, TModeloDataSet* pModelo, bool bMarca, bool bDoUltimo);

#pragma once
// TDBGridZEP: the suite's data grid over an in-memory dataset, with
// - a per-user column layout (order, width, title, fixed columns) kept in GER_USUARIO_GRID,
//   read at the first paint and written back after every mouse release (one transaction), as the
//   release left it (a column dragged by its title in its new place); a grid that shows several
//   sets of columns keeps one layout per set (DefineColunas);
// - sorting by a click on a column title, pressed and released on it without dragging (the grid's
//   order: the clicked field, or its "<field>_ORD" companion, after CamposOrdenacaoFixa); the
//   sorted title gets "[*]", which stays in view when the column is too narrow for its title (the
//   title is elided before it); a title dragged moves its column and sorts nothing; another set of
//   columns comes in the dataset's order;
// - zebra rows and an optional check-mark column SEL (GridSelecao) drawn from two images;
// - gestures: right click on a title renames it (a title longer than the stored layout keeps is
//   refused, the box asking again with it), Ctrl + right click fixes the columns up to
//   the clicked one, Shift+R removes the stored layout, Shift+E exports the rows to a
//   ";"-separated text file (Windows-1252, CRLF) named in TBuscaDirExp.
// Texts in Portuguese, or Spanish with Idioma 2.
//
//   auto* grid = new TDBGridZEP(form);      // the form's objectName is the layout's NOME_UNIT
//   grid->setObjectName("grdNotas");
//   grid->SetDataSet(cdsNotas);
//   grid->AdicionaColuna("NUMERO", "Nota", 70);
//   grid->SQLConnection = conexao;  grid->Usuario = Aplicacao->Usuario();

#include "db/ClientDataSet.h"
#include "ui/ModeloDataSet.h"

#include <QPixmap>
#include <QTableView>

#include <functional>
#include <optional>

class TBuscaDirExp;
class TSQLConnection;
class TdmConexaoServerClient;

class TDBGridZEP : public QTableView
{
  Q_OBJECT
public:
  explicit TDBGridZEP(QWidget* pPai = nullptr);
  ~TDBGridZEP() override;

  TClientDataSet* DataSet() const { return pPvModelo->DataSet(); }
  void SetDataSet(TClientDataSet* pDataSet) { pPvModelo->SetDataSet(pDataSet); }
  TModeloDataSet* Modelo() const { return pPvModelo; }

  // ---- columns (logical numbers; PosicaoColuna gives the place on screen, 0 = first)
  int AdicionaColuna(const QString& sCampo, const QString& sTitulo = QString(), int iLargura = 64);
  // Another set of columns, whose layout is kept apart from the other sets' under sLayout (the
  // grid's object name when empty): the columns take the order given, none fixed, the rows the
  // dataset's order (no sort of the set shown before), and the set's stored layout is read at the
  // next paint.
  void DefineColunas(const std::vector<TColunaModelo>& lColunas, const QString& sLayout = QString());
  // The name the layout of the columns shown is kept under (NOME_GRID, upper-cased).
  QString NomeLayout() const { return sPvLayout.isEmpty() ? objectName() : sPvLayout; }
  int ColumnCount() const { return pPvModelo->columnCount(); }
  QString CampoColuna(int iColuna) const;
  QString TituloColuna(int iColuna) const;
  void SetTituloColuna(int iColuna, const QString& sTitulo) { pPvModelo->SetTituloColuna(iColuna, sTitulo); }
  int LarguraColuna(int iColuna) const { return columnWidth(iColuna); }
  void SetLarguraColuna(int iColuna, int iLargura) { setColumnWidth(iColuna, iLargura); }
  int PosicaoColuna(int iColuna) const;
  int ColunaNaPosicao(int iPosicao) const;
  void MoveColuna(int iColuna, int iPosicao);

  // Fixed columns, counting the row indicator: 1 = no data column fixed.
  int FixedCols() const { return iPvFixas; }
  void SetFixedCols(int i);
  // The last column takes the room the others leave in view, never less than its title and the
  // rows in view need (the platform's stretched last column is cut to the room left).
  void SetUltimaColunaOcupaOResto(bool b);

  // ---- properties
  bool GridSelecao = false;
  bool Ordenar = true;
  bool Zebrar() const { return fZebrar; }
  void SetZebrar(bool b);
  bool GravarEstado = true;
  TSQLConnection* SQLConnection = nullptr;
  // Image 0: not selected, image 1: selected.
  QList<QPixmap> ImageListSelecao;
  QString NomeFormPai;
  QString Tecnologia;
  TdmConexaoServerClient* ConexaoServerClient = nullptr;
  QString CamposOrdenacaoFixa;
  int Idioma = 1;
  bool estado_gravado = false;
  int Usuario = 0;
  // Called with the export window just before it is shown.
  std::function<void(TBuscaDirExp*)> AntesDeExibirExportacao;

  void MarcarTodos();
  void DesMarcarTodos();
  // Reads / saves the stored layout under the form name (NomeFormPai, else the searched one).
  void LeEstado();
  void GravaEstado();
  // The most characters the stored layout keeps of a column's title (GER_USUARIO_GRID.TITULO_CAMPO, as
  // the database's catalogue gives it); 0 when it cannot be read (no connection, the remote route).
  int TamanhoMaximoTitulo() const;
  // Removes the stored layout; the columns on screen stay as they are.
  void RemoveEstado();
  void ExportToTxt();
  // Sorts by the column's title, as a title click does.
  void OrdenaPorColuna(int iColuna);

protected:
  void paintEvent(QPaintEvent* pEvento) override;
  void keyPressEvent(QKeyEvent* pEvento) override;
  void mousePressEvent(QMouseEvent* pEvento) override;
  void mouseReleaseEvent(QMouseEvent* pEvento) override;
  void resizeEvent(QResizeEvent* pEvento) override;
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;

private:
  QString NomeForm() const;
  void LeLayoutUsuario(const QString& sForm);
  void GravaLayoutUsuario(const QString& sForm);
  void RemoveLayoutUsuario(const QString& sForm);
  void MarcaTodos(bool bMarca);
  // A mouse button released on the titles, over the column iColuna (-1: the indicator's corner),
  // after the titles handled it: the right button's gestures, then the layout saved; a title renamed
  // and not saved is given back its name.
  void TituloSolto(const QMouseEvent& m, int iColuna);
  // The right button's gestures; the title the column had when it was renamed.
  std::optional<QString> TituloSoltoComBotaoDireito(int iColuna, bool bCtrl);
  // GravaEstado; false when it failed, told as the failure of the act named (sAto: "gravar ...").
  bool GravaEstadoOuAvisa(const QString& sAto);
  QString AtoGravaDisposicao() const;
  bool RotaRemota() const;
  void AtualizaFixas();
  void AjustaUltimaColuna();
  QString Texto(const char* sPortugues, const char* sEspanhol) const;

  TModeloDataSet* pPvModelo;
  QTableView* tvPvFixas; // the fixed columns, over the left of the grid
  bool fZebrar = true;
  int iPvFixas = 1;
  QString sPvLayout;
  bool bPvUltimaOcupaOResto = false;
  bool bPvAjustandoUltima = false;
};

#pragma once
// Shared pieces of the general module's per-user screen persistence (export periods, screen
// snapshots and configuration files): the screen text, the controls it covers, bound
// statements on the module's connection and the wait window.
//
// Screen text: one entry per value, key "||" value ";;", keys being component names (each item
// of a check-list box keyed name + "[" + index + "]"). Texts written here start with the entry
// "#V2||1;;" and carry their values escaped ("\" as "\\", "|" as "\p", ";" as "\s"), so a value
// holding "||" or ";;" comes back whole; texts without that first entry (stored by older
// programs) are read as they are. A key matches only whole: at the start of the text or right
// after a ";;".
//
// Controls, by class (the first that matches): QLineEdit (text), QPlainTextEdit and QTextEdit
// (lines joined by CR LF), QButtonGroup (the radio group: index of the checked button, -1 for
// none), QComboBox (selected index; not the value combo box), QCheckBox ("True"/"False"), a
// QListWidget of checkable items (the check-list box: one entry per item), QSpinBox (value),
// TDatePicker (date "dd/mm/yyyy"), a plain QListWidget (items, each followed by CR LF),
// TEditSelRegistro (its Text). Widgets inside another of these (their inner edits) are not
// entries. A grid (a QTableView over a dataset, or a grid table view) gives its dataset's rows
// as a "C" row. The label of a control in the change log is its dynamic property "HelpKeyword"
// trimmed, else its name.

#include "db/ClientDataSet.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

class QLabel;
class QWidget;
class TdmConexao;

namespace GeralPersistencia {

// ---- screen text
extern const QString sMarcaTexto; // "#V2||1;;"
QString Codifica(const QString& sValor);
QString Decodifica(const QString& sValor);
// Appends one entry (the value escaped).
void AcrescentaEntrada(QString& sTexto, const QString& sChave, const QString& sValor);
// The value of a whole key; false when the key is absent (or no ";;" follows it).
bool LeEntrada(const QString& sTexto, const QString& sChave, QString& sValor);

// ---- controls
enum TClasse {
  cNenhuma,
  cEdit,
  cMemo,
  cGrupoRadio,
  cCombo,
  cCheckBox,
  cListaMarcavel,
  cSpin,
  cData,
  cLista,
  cEditSel,
  cDataSet,
};
TClasse Classe(const QObject* o);
// The value-holding components of a form, in component order (inner widgets left out).
std::vector<QObject*> Componentes(QObject* PForm);
// The value of a control as stored.
QString ValorControle(QObject* o, TClasse c);
// The label of a control for the change log.
QString Rotulo(const QObject* o);
// The dataset shown by a grid component, or nullptr.
TClientDataSet* DataSetDaGrade(QObject* o);
// Puts a stored value into a control. bSemValor: the key was missing (the value is empty).
// Raises std::runtime_error for an integer value that does not read.
void AplicaValor(QObject* o, TClasse c, const QString& sValor, const QString& sTexto);
// Empties a dataset and fills it from the rows' JSON, its controls off meanwhile. Rows that
// cannot be read leave the dataset as it was, and the user is told so (a message dialog naming
// the dataset and the reason).
void CarregaDataSet(TClientDataSet* cds, const QString& sJson);
// The text of item i of a radio group or combo box; empty when there is none.
QString TextoItem(QObject* o, TClasse c, int i);

// ---- statements on the module's connection, values bound as :P1, :P2 ...
TPacoteDados Consulta(TdmConexao& con, const QString& sComando, const QVariantList& lValores = {});
int Executa(TdmConexao& con, const QString& sComando, const QVariantList& lValores = {});
// The next identifier of a table, from its sequence "GEN_" + table (a generator on Firebird):
// two workstations saving at once never get the same one. A sequence that is not past the
// table's largest ID (a table that held rows before it existed) is moved past it first.
// Raises EDatabaseError when no valid identifier comes.
int ProximoId(TdmConexao& con, const QString& sTabela);

// The latest movement of a period's range with the movement status given, among the periods
// whose status is sStatusPeriodo ("F"), or any but closed when it is empty; 0 when none.
qint64 UltimaMovimentacao(TdmConexao& con, int iEmpresa, int iRevenda, int iMenu, const QDate& dInicio,
                          const QDate& dFim, const QString& sStatusPeriodo, const QString& sStatusMovimentacao);

// One business operation's transaction: begun unless the caller has one open, committed by
// Confirma, rolled back otherwise.
class TTransacao
{
public:
  explicit TTransacao(TdmConexao& con);
  ~TTransacao();
  void Confirma();

private:
  TdmConexao& con;
  bool bPropria;
  bool bConfirmada = false;
};

// The borderless wait window (500 × 200, centred) with its message; freed with the object.
class TJanelaAguarde
{
public:
  TJanelaAguarde(bool bExibe, const QString& sTexto, const QRect& rLabel, int iFonte);
  ~TJanelaAguarde();
  QWidget* Janela() const { return pJanela.get(); }

private:
  std::unique_ptr<QWidget> pJanela;
};

} // namespace GeralPersistencia

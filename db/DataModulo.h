#pragma once
// TDataModule: a data module, client or server half of a module pair. Its components
// (datasets, providers, connections, timers) are Qt children found by object name.
//
// Binding rule of a pair: each client dataset of the client half gets the provider of the
// server half whose name is the dataset's own with the first "cds" (for a TSQLDataSetTrov the
// first "sds") replaced by "dsp"; no provider of that name leaves it without one.

#include <QObject>

#include <functional>

class TClientDataSet;
class TSQLConnection;
class TDataSetProvider;

class TDataModule : public QObject
{
  Q_OBJECT
public:
  explicit TDataModule(QObject* pOwner = nullptr) : QObject(pOwner) {}

  template <class T>
  T* Componente(const QString& sNome) const
  {
    return findChild<T*>(sNome, Qt::FindDirectChildrenOnly);
  }
};

// The provider name of a dataset by the rule (first occurrence only).
QString NomeProvider(const TClientDataSet* pDataSet, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// Sets on the dataset the provider of pServidor named by the rule (none when there is no such provider).
void ReligaProvider(TClientDataSet* pDataSet, const TDataModule* pServidor, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// Binds every client dataset of pCliente, in component order: its provider by the rule, and, for a
// TSQLDataSetTrov, the connection and the direct route. A dataset without a BeforeOpen handler
// gets one that repeats the binding.
void LigaDataSets(TDataModule* pCliente, const TDataModule* pServidor, TSQLConnection* pConexao,
                  Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Default handlers of the suite's client datasets, written through at once: a post applied (the
// row stays in edit when the write was refused), a delete applied (undone when refused), and a
// cancel that drops pending changes.
void PadraoAfterPost(TClientDataSet* DataSet);
void PadraoAfterDelete(TClientDataSet* DataSet);
void PadraoAfterCancel(TClientDataSet* DataSet);

// Change log of a dataset, written for exactly the changes the database took. After each apply
// of the dataset, every change of it that the database took (TResultadoAplicacao::Tomada) goes,
// in the order of the apply's changes, to the logger wired for its kind, as AposConfirmacao runs
// it: an insert with "I" and an edit with "A" (a copy in edit whose old values are the values as
// read, none for an insert, and whose values are the ones written), a deletion with "E" (a copy
// in browse holding the values as read); each copy carries the dataset's aggregates, and pChave
// reads the key from it. A change the database refused is not logged, whatever its reconcile
// action did with it; one left pending is logged by the apply that takes it.
// LogAposAplicar wires the edits and inserts (called from a before-post handler),
// LogExclusaoAposAplicar the deletions (from an after-delete handler); the first call wires its
// kinds, later calls find them wired.
using TLogAlteracaoAplicada =
    std::function<void(TClientDataSet* Alteracao, const QString& sChave, const QString& sTipo)>;
void LogAposAplicar(TClientDataSet* DataSet, std::function<QString(TClientDataSet*)> pChave,
                    TLogAlteracaoAplicada pLog);
void LogExclusaoAposAplicar(TClientDataSet* DataSet, std::function<QString(TClientDataSet*)> pChave,
                            TLogAlteracaoAplicada pLog);
// Runs fRegistra once what the dataset's provider has just written is for good: at once or,
// when it was written inside an open transaction of the dataset's connection, once that
// transaction is committed; never when it is rolled back, nor once the dataset is gone.
void AposConfirmacao(TClientDataSet* DataSet, std::function<void()> fRegistra);

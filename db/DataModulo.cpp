/*
 * Binds the client datasets of a module to providers found by name, supplies write-through
 * handlers, and logs changes after an apply. LigaDataSets binds through NomeProvider and
 * ReligaProvider, and a BeforeOpen handler can repeat the lookup at each open. For the log, a
 * child object of the dataset holds one logger per kind of change, and a wrapper around
 * AfterApplyUpdates copies the changes taken while the delta is still at hand. AposConfirmacao
 * then runs the loggers at once or after the open transaction commits.
 */
#include "db/DataModulo.h"

#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/SQLConnection.h"
#include "db/SQLDataSet.h"
#include "db/SQLDataSetTrov.h"

#include <QPointer>

#include <array>
#include <optional>

QString NomeProvider(const TClientDataSet* pDataSet, Qt::CaseSensitivity cs)
{
  const QString sPrefixo =
      qobject_cast<const TSQLDataSetTrov*>(pDataSet) ? QStringLiteral("sds") : QStringLiteral("cds");
  QString sNome = pDataSet->Name();
  // The prefix is looked for anywhere in the name, not only at its start: cdsCliente gives
  // dspCliente, and xcdsItem gives xdspItem. A name without it comes back unchanged.
  const qsizetype i = sNome.indexOf(sPrefixo, 0, cs);
  if (i >= 0)
    sNome.replace(i, sPrefixo.size(), QStringLiteral("dsp"));
  return sNome;
}

void ReligaProvider(TClientDataSet* pDataSet, const TDataModule* pServidor, Qt::CaseSensitivity cs)
{
  // A null server module or an unmatched name sets a null provider, so an earlier binding does not
  // survive the call.
  pDataSet->SetProvider(pServidor ? pServidor->Componente<TDataSetProvider>(NomeProvider(pDataSet, cs)) : nullptr);
}

void LigaDataSets(TDataModule* pCliente, const TDataModule* pServidor, TSQLConnection* pConexao, Qt::CaseSensitivity cs)
{
  for (TClientDataSet* pDataSet : pCliente->findChildren<TClientDataSet*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (auto* pTrov = qobject_cast<TSQLDataSetTrov*>(pDataSet)) {
      pTrov->SetSQLConnection(pConexao);
      pTrov->SetTecnologia(tClientServer);
    }
    ReligaProvider(pDataSet, pServidor, cs);
    // The handler keeps pServidor as a plain pointer, so the server module has to outlive the
    // opens of these datasets. A dataset with its own BeforeOpen keeps just the binding made
    // above.
    if (!pDataSet->BeforeOpen)
      pDataSet->BeforeOpen = [pServidor, cs](TClientDataSet* d) { ReligaProvider(d, pServidor, cs); };
  }
}

void PadraoAfterPost(TClientDataSet* DataSet)
{
  // With -1 there is no error maximum, so one refusal does not stop the remaining changes.
  if (DataSet->ApplyUpdates(-1) > 0)
    DataSet->Edit();
}

void PadraoAfterDelete(TClientDataSet* DataSet)
{
  if (DataSet->ApplyUpdates(-1) > 0)
    DataSet->CancelUpdates();
}

void PadraoAfterCancel(TClientDataSet* DataSet)
{
  if (DataSet->ChangeCount() > 0)
    DataSet->CancelUpdates();
}

void AposConfirmacao(TClientDataSet* DataSet, std::function<void()> fRegistra)
{
  // A dataset without provider, SQL dataset or connection has no transaction to wait for, and
  // fRegistra runs at once.
  TSQLConnection* pConexao =
      DataSet->Provider() && DataSet->Provider()->DataSet() ? DataSet->Provider()->DataSet()->SQLConnection() : nullptr;
  if (!pConexao || !pConexao->InTransaction()) {
    fRegistra();
    return;
  }
  // The transaction may end after the dataset is destroyed; the QPointer is null by then and the
  // callback does nothing.
  pConexao->AoFimDaTransacao([pDataSet = QPointer<TClientDataSet>(DataSet), fRegistra](bool bConfirmada) {
    if (pDataSet && bConfirmada)
      fRegistra();
  });
}

namespace {

// The changes of one kind that a dataset logs (TUpdateKind as index), kept as a child of it.
class TLogsAplicados : public QObject
{
public:
  struct TLog
  {
    std::function<QString(TClientDataSet*)> pChave;
    TLogAlteracaoAplicada pLog;
  };
  static inline const QString sNome = QStringLiteral("eisLogsAplicados");

  // The dataset is the QObject parent and deletes this object, so the pointer held by its
  // AfterApplyUpdates handler needs no release.
  explicit TLogsAplicados(TClientDataSet* pDataSet) : QObject(pDataSet) { setObjectName(sNome); }
  std::array<std::optional<TLog>, 3> vPorTipo;
};

// The change as the log reads it (see LogAposAplicar).
std::shared_ptr<TClientDataSet> CopiaAlteracao(const TDelta& delta, const TAlteracao& alt, const TAggregates& agregados)
{
  auto copia = std::make_shared<TClientDataSet>();
  copia->Aggregates() = agregados;
  if (alt.eTipo == ukDelete) {
    copia->SetName(QStringLiteral("cdsLcDelete"));
    copia->SetData(TPacoteDados{delta.lCampos, alt.vAntigos});
    return copia;
  }
  copia->SetName(QStringLiteral("cdsLcAlteracao"));
  // An insert gets a row of nulls as old values, one per field, so each field of the copy still
  // has an old value to read.
  copia->SetData(
      TPacoteDados{delta.lCampos, alt.eTipo == ukInsert ? std::vector<QVariant>(delta.lCampos.size()) : alt.vAntigos});
  // Edit comes before the new values are set, which keeps the loaded ones as the old values.
  copia->Edit();
  for (size_t i = 0; i < delta.lCampos.size(); ++i)
    if (delta.lCampos[i].FieldKind == fkData)
      copia->Fields(int(i))->SetValue(alt.vNovos[i]);
  return copia;
}

void LigaLog(TClientDataSet* DataSet, std::initializer_list<TUpdateKind> lTipos,
             std::function<QString(TClientDataSet*)> pChave, TLogAlteracaoAplicada pLog)
{
  // The class has no Q_OBJECT macro, so it is searched by object name as a plain QObject and then
  // narrowed with dynamic_cast.
  auto* pLogs =
      dynamic_cast<TLogsAplicados*>(DataSet->findChild<QObject*>(TLogsAplicados::sNome, Qt::FindDirectChildrenOnly));
  if (!pLogs) {
    pLogs = new TLogsAplicados(DataSet);
    // Wrapped once per dataset: a second wrapping would log each change twice. The earlier handler
    // is captured before the assignment and still runs first.
    DataSet->AfterApplyUpdates = [anterior = DataSet->AfterApplyUpdates, pLogs](TClientDataSet* d, const TDelta& delta,
                                                                                const TResultadoAplicacao& resultado) {
      if (anterior)
        anterior(d, delta, resultado);
      struct TRegistro
      {
        // Shared ownership keeps the record copyable, which the std::function that carries the
        // records requires.
        std::shared_ptr<TClientDataSet> alteracao;
        QString sChave, sTipo;
        TLogAlteracaoAplicada pLog;
      };
      std::vector<TRegistro> vRegistros;
      for (size_t i = 0; i < delta.vAlteracoes.size(); ++i) {
        const TAlteracao& alt = delta.vAlteracoes[i];
        const std::optional<TLogsAplicados::TLog>& log = pLogs->vPorTipo[size_t(alt.eTipo)];
        if (!log || !resultado.Tomada(int(i)))
          continue;
        // Copy and key are taken now because the logger may run only at commit, when the delta
        // passed here may no longer exist.
        auto copia = CopiaAlteracao(delta, alt, d->Aggregates());
        const QString sChave = log->pChave(copia.get());
        const QString sTipo = alt.eTipo == ukInsert   ? QStringLiteral("I")
                              : alt.eTipo == ukModify ? QStringLiteral("A")
                                                      : QStringLiteral("E");
        vRegistros.push_back({std::move(copia), sChave, sTipo, log->pLog});
      }
      if (vRegistros.empty())
        return;
      // Written inside the caller's transaction: logged when it is committed.
      AposConfirmacao(d, [vRegistros = std::move(vRegistros)] {
        for (const TRegistro& r : vRegistros)
          r.pLog(r.alteracao.get(), r.sChave, r.sTipo);
      });
    };
  }
  for (const TUpdateKind eTipo : lTipos)
    if (!pLogs->vPorTipo[size_t(eTipo)])
      pLogs->vPorTipo[size_t(eTipo)] = TLogsAplicados::TLog{pChave, pLog};
}

} // namespace

void LogAposAplicar(TClientDataSet* DataSet, std::function<QString(TClientDataSet*)> pChave, TLogAlteracaoAplicada pLog)
{
  LigaLog(DataSet, {ukModify, ukInsert}, std::move(pChave), std::move(pLog));
}

void LogExclusaoAposAplicar(TClientDataSet* DataSet, std::function<QString(TClientDataSet*)> pChave,
                            TLogAlteracaoAplicada pLog)
{
  // In an after-delete handler this has to come before the ApplyUpdates of that handler; otherwise
  // the first deletion is applied before anything is wired to log it.
  LigaLog(DataSet, {ukDelete}, std::move(pChave), std::move(pLog));
}

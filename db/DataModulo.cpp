#include "db/DataModulo.h"

#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/SQLConnection.h"
#include "db/SQLDataSet.h"
#include "db/SQLDataSetTrov.h"

#include <QPointer>

QString NomeProvider(const TClientDataSet* pDataSet, Qt::CaseSensitivity cs)
{
  const QString sPrefixo =
      qobject_cast<const TSQLDataSetTrov*>(pDataSet) ? QStringLiteral("sds") : QStringLiteral("cds");
  QString sNome = pDataSet->Name();
  const qsizetype i = sNome.indexOf(sPrefixo, 0, cs);
  if (i >= 0)
    sNome.replace(i, sPrefixo.size(), QStringLiteral("dsp"));
  return sNome;
}

void ReligaProvider(TClientDataSet* pDataSet, const TDataModule* pServidor, Qt::CaseSensitivity cs)
{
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
    if (!pDataSet->BeforeOpen)
      pDataSet->BeforeOpen = [pServidor, cs](TClientDataSet* d) { ReligaProvider(d, pServidor, cs); };
  }
}

void PadraoAfterPost(TClientDataSet* DataSet)
{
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

std::unique_ptr<TClientDataSet> CopiaAlteracao(TClientDataSet* DataSet)
{
  TPacoteDados pacote;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    pacote.lCampos.push_back(DataSet->Fields(i)->Def());
    pacote.vValores.push_back(DataSet->Fields(i)->OldValue());
  }
  auto copia = std::make_unique<TClientDataSet>();
  copia->SetName(QStringLiteral("cdsLcAlteracao"));
  copia->SetData(std::move(pacote));
  copia->Edit();
  for (int i = 0; i < DataSet->FieldCount(); ++i)
    if (DataSet->Fields(i)->FieldKind() == fkData)
      copia->Fields(i)->SetValue(DataSet->Fields(i)->Value());
  return copia;
}

void AposConfirmacao(TClientDataSet* DataSet, std::function<void()> fRegistra)
{
  TSQLConnection* pConexao =
      DataSet->Provider() && DataSet->Provider()->DataSet() ? DataSet->Provider()->DataSet()->SQLConnection() : nullptr;
  if (!pConexao || !pConexao->InTransaction()) {
    fRegistra();
    return;
  }
  pConexao->AoFimDaTransacao([pDataSet = QPointer<TClientDataSet>(DataSet), fRegistra](bool bConfirmada) {
    if (pDataSet && bConfirmada)
      fRegistra();
  });
}

void LogAposAplicar(TClientDataSet* DataSet, std::function<QString(TClientDataSet*)> pChave, TLogAlteracaoAplicada pLog)
{
  static const char* const sLigado = "eisLogAposAplicar";
  if (DataSet->property(sLigado).toBool())
    return;
  DataSet->setProperty(sLigado, true);
  struct TPendente
  {
    QString sChave, sTipo;
    std::shared_ptr<TClientDataSet> alteracao;
  };
  struct TEstado
  {
    std::vector<TPendente> vPendentes; // one entry per record: a record posted again replaces it
    TLogAlteracaoAplicada pLog;
  };
  auto estado = std::make_shared<TEstado>();
  estado->pLog = std::move(pLog);
  DataSet->AfterPost = [anterior = DataSet->AfterPost, estado, pChave](TClientDataSet* d) {
    const TUpdateStatus eSituacao = d->UpdateStatus();
    if (eSituacao == usModified || eSituacao == usInserted) {
      // Nothing else pending: what was kept belongs to changes cancelled or refused before.
      if (d->ChangeCount() <= 1)
        estado->vPendentes.clear();
      const QString sChave = pChave(d);
      std::erase_if(estado->vPendentes, [&](const TPendente& p) { return p.sChave == sChave; });
      estado->vPendentes.push_back({sChave, eSituacao == usInserted ? QStringLiteral("I") : QStringLiteral("A"),
                                    std::shared_ptr<TClientDataSet>(CopiaAlteracao(d))});
    }
    if (anterior)
      anterior(d);
  };
  DataSet->AfterApplyUpdates = [anterior = DataSet->AfterApplyUpdates, estado](TClientDataSet* d) {
    if (anterior)
      anterior(d);
    if (d->ChangeCount() > 0)
      return;
    // Written inside the caller's transaction: logged when it is committed, never when it is
    // rolled back (nor once the dataset is gone).
    AposConfirmacao(d, [estado, vAplicados = std::exchange(estado->vPendentes, {})] {
      for (const TPendente& p : vAplicados)
        estado->pLog(p.alteracao.get(), p.sChave, p.sTipo);
    });
  };
}

void LogExclusaoAposAplicar(TClientDataSet* DataSet, std::function<QString(TClientDataSet*)> pChave,
                            TLogAlteracaoAplicada pLog)
{
  static const char* const sLigado = "eisLogExclusaoAposAplicar";
  if (DataSet->property(sLigado).toBool())
    return;
  DataSet->setProperty(sLigado, true);
  // The records an apply is about to delete, each a copy holding its values as read.
  auto vExcluidos = std::make_shared<std::vector<std::shared_ptr<TClientDataSet>>>();
  DataSet->BeforeApplyUpdates = [anterior = DataSet->BeforeApplyUpdates, vExcluidos](TClientDataSet* d) {
    if (anterior)
      anterior(d);
    vExcluidos->clear();
    const TDelta delta = d->Delta();
    for (const TAlteracao& alt : delta.vAlteracoes) {
      if (alt.eTipo != ukDelete)
        continue;
      auto copia = std::make_shared<TClientDataSet>();
      copia->SetName(QStringLiteral("cdsLcDelete"));
      copia->SetData(TPacoteDados{delta.lCampos, alt.vAntigos});
      copia->Aggregates() = d->Aggregates();
      vExcluidos->push_back(std::move(copia));
    }
  };
  DataSet->AfterApplyUpdates = [anterior = DataSet->AfterApplyUpdates, vExcluidos, pChave,
                                pLog = std::move(pLog)](TClientDataSet* d) {
    if (anterior)
      anterior(d);
    if (d->ChangeCount() > 0 || vExcluidos->empty())
      return;
    AposConfirmacao(d, [vAplicados = std::exchange(*vExcluidos, {}), pChave, pLog] {
      for (const std::shared_ptr<TClientDataSet>& copia : vAplicados)
        pLog(copia.get(), pChave(copia.get()), QStringLiteral("E"));
    });
  };
}

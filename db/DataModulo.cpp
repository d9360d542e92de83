#include "db/DataModulo.h"

#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/SQLDataSetTrov.h"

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

/*
 * Sends the dataset's command text to the local SQL connection or to a proxy created for that one
 * call, and picks the way of refreshing by the same technology setting.
 */
#include "db/SQLDataSetTrov.h"

#include "db/SQLDataSet.h"

TSQLDataSetTrov::TSQLDataSetTrov(QObject* pOwner) : TClientDataSet(pOwner) {}

bool TSQLDataSetTrov::ExecSQL(bool ExecDirect)
{
  if (ePvTecnologia == tClientServer) {
    // A statement dataset that lives for this call only.
    TSQLDataSet sdsExecutaDML;
    sdsExecutaDML.SetSQLConnection(pPvConexao);
    sdsExecutaDML.SetCommandText(CommandText());
    sdsExecutaDML.ExecSQL(ExecDirect);
    return true;
  }
  // Tested first because calling an empty std::function raises std::bad_function_call, not the
  // EDatabaseError callers expect.
  if (!CriaProxy)
    throw EDatabaseError(QStringLiteral("%1: Conexão remota não disponível.").arg(Name()));
  const std::unique_ptr<TdmConexaoServerClient> xPbConexaoSC = CriaProxy();
  if (!xPbConexaoSC->ExecutaDML(CommandText(), false))
    throw EDatabaseError(xPbConexaoSC->GetMensagemErro());
  return true;
}

void TSQLDataSetTrov::Refresh()
{
  if (ePvTecnologia == tDataSnap) {
    Close();
    Open();
  } else {
    TClientDataSet::Refresh();
  }
}

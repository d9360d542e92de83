// Server half: queries and statements with bound values on the auxiliary SQL dataset.
#include "modules/funcoes/FuncoesGeraisServer.h"

#include "db/SQLDataSet.h"

namespace {

// Walks the map rather than the statement's parameters. A key with no parameter of that name is
// skipped, so callers may pass more values than the statement uses.
void AtribuiValores(TSQLDataSet* sds, const QVariantMap& lValores)
{
  for (auto it = lValores.constBegin(); it != lValores.constEnd(); ++it)
    if (TParam* p = sds->Params().FindParam(it.key()))
      p->SetValue(it.value());
}

} // namespace

TPacoteDados TdmFuncoesGeraisServer::AbrePacote(const QString& sComando, const QVariantMap& lValores)
{
  TSQLDataSet* sds = Sds(u"sdsAuxiliar"_qs);
  sds->Close();
  sds->SetCommandText(sComando);
  AtribuiValores(sds, lValores);
  TPacoteDados pacote;
  try {
    sds->Open();
    pacote.lCampos = sds->Campos();
    sds->LeRestante(pacote.vValores);
  } catch (...) {
    // The dataset is fetched by the same name in both methods, so a failed read closes it before
    // the exception goes on to the caller.
    sds->Close();
    throw;
  }
  sds->Close();
  return pacote;
}

void TdmFuncoesGeraisServer::ExecutaComValores(const QString& sComando, const QVariantMap& lValores,
                                               QString& sComandoComValores)
{
  QStringList lTextos;
  for (auto it = lValores.constBegin(); it != lValores.constEnd(); ++it)
    lTextos << it.key() + u'=' + it.value().toString();
  // Built before the statement runs, so the caller has the text even when ExecSQL throws. Values
  // A=1 and B=2 add the line "-- A=1, B=2"; the statement sent is sComando without it.
  sComandoComValores = sComando + u"\n-- "_qs + lTextos.join(u", "_qs);
  TSQLDataSet* sds = Sds(u"sdsAuxiliar"_qs);
  sds->Close();
  sds->SetCommandText(sComando);
  AtribuiValores(sds, lValores);
  sds->ExecSQL();
}

/*
 * Runs one statement at a time on a dataset the caller owns, and finds single values in a data
 * packet. Reads and commands share the same preparation step, which closes the dataset, sets the
 * text and binds the values.
 */
#include "modules/funcoes/integracoes/ApoioIntegracoes.h"

namespace {

void Prepara(TSQLDataSet* sds, const QString& sComando, const QVariantMap& lValores)
{
  sds->Close();
  sds->SetCommandText(sComando);
  for (auto it = lValores.constBegin(); it != lValores.constEnd(); ++it)
    sds->Params().ParamByName(it.key()).SetValue(it.value());
}

} // namespace

std::optional<QVariantList> PrimeiraLinha(TSQLDataSet* sds, const QString& sComando, const QVariantMap& lValores)
{
  Prepara(sds, sComando, lValores);
  std::optional<QVariantList> linha;
  try {
    sds->Open();
    if (!sds->Eof()) {
      QVariantList l;
      for (int i = 0; i < int(sds->Campos().size()); ++i)
        l << sds->Valor(i);
      linha = l;
    }
  } catch (...) {
    // Closed on failure too, so the caller's dataset is not left open; the same exception then
    // goes on.
    sds->Close();
    throw;
  }
  sds->Close();
  return linha;
}

int ExecutaComando(TSQLDataSet* sds, const QString& sComando, const QVariantMap& lValores)
{
  Prepara(sds, sComando, lValores);
  return sds->ExecSQL();
}

QVariant ValorPacote(const TPacoteDados& pacote, int iLinha, const QString& sCampo)
{
  const std::size_t nCampos = pacote.lCampos.size();
  // Values lie row after row in one flat list: with 3 fields, field 1 of row 2 is at 2 * 3 + 1 =
  // 7.
  for (std::size_t i = 0; i < nCampos; ++i)
    if (pacote.lCampos[i].Name.compare(sCampo, Qt::CaseInsensitive) == 0)
      return pacote.vValores.at(std::size_t(iLinha) * nCampos + i);
  return QVariant();
}

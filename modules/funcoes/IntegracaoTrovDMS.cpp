/*
 * Builds the datasets of two data modules and ties each before-open event to its module, which
 * rewrites the statement with its own settings just before it runs.
 */
#include "modules/funcoes/IntegracaoTrovDMS.h"

#include "db/ParametrosNoTexto.h"

#include "db/SQLDataSet.h"

namespace {

// The dataset belongs to pDono and is deleted with it.
TSQLDataSet* NovaSds(QObject* pDono, const char* pNome, TSQLConnection* Conexao,
                     std::function<void(TSQLDataSet*)> fAntesDeAbrir)
{
  auto* sds = new TSQLDataSet(pDono);
  sds->setObjectName(QString::fromLatin1(pNome));
  sds->SetSQLConnection(Conexao);
  sds->BeforeOpen = std::move(fAntesDeAbrir);
  return sds;
}

} // namespace

TdmIntegracaoTrovDMSGeral::TdmIntegracaoTrovDMSGeral(TSQLConnection* Conexao, const QString& sBanco, int iRevenda,
                                                     QObject* pOwner)
    : TDataModule(pOwner), sPbBanco(sBanco), iPbRevenda(iRevenda)
{
  sdsAux = NovaSds(this, "sdsAux", Conexao, [this](TSQLDataSet* d) { sdsPadraoBeforeOpen(d); });
}

void TdmIntegracaoTrovDMSGeral::sdsPadraoBeforeOpen(TSQLDataSet* DataSet)
{
  // The fields are read at each opening, so a change made after construction still takes effect.
  EscreveParametrosNoTexto(DataSet, {sPbBanco, iPbRevenda, true});
}

TdmIntegracaoTrovDMSFuncoesGerais::TdmIntegracaoTrovDMSFuncoesGerais(TSQLConnection* Conexao, const QString& sBanco,
                                                                     QObject* pOwner)
    : TDataModule(pOwner), sPbBanco(sBanco)
{
  auto fAntes = [this](TSQLDataSet* d) { sdsPadraoBeforeOpen(d); };
  sdsAux = NovaSds(this, "sdsAux", Conexao, fAntes);
  sdsAuxClassificacao = NovaSds(this, "sdsAuxClassificacao", Conexao, fAntes);
}

void TdmIntegracaoTrovDMSFuncoesGerais::sdsPadraoBeforeOpen(TSQLDataSet* DataSet)
{
  // This module keeps no dealership, so a constant 1 fills that place; the flag is the opposite of
  // the credit module's.
  EscreveParametrosNoTexto(DataSet, {sPbBanco, 1, false});
}

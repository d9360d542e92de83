// Vehicle sale checks of the client half on the current company and dealership (the queries
// are the server half's).
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"

int TFuncoesGeraisVeiculos::VerificaCondPagto(const QString& sPfTipoDeConsulta, const QString& sPfNrContato,
                                              const QString& sPfNrProposta)
{
  return pPvServidor->VerificaCondPagto(pPvAplicacao->Empresa(), pPvAplicacao->Revenda(), sPfTipoDeConsulta,
                                        sPfNrContato, sPfNrProposta);
}

bool TFuncoesGeraisVeiculos::AdiantamentoReferenciadoOK(const QString& sPfChaveRef, const QString& sPfNrContato,
                                                        const QString& sPfNrProposta)
{
  // A failed count (-1) counts as a condition found.
  if (VerificaCondPagto(QStringLiteral("A"), sPfNrContato, sPfNrProposta) == 0)
    return true;
  return EhNDAntecipacaoPagto(pPvAplicacao->Empresa(), pPvAplicacao->Revenda(), sPfChaveRef);
}

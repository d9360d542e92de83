// Price policy by the origin of a part (national or imported) of the dealership's parts
// parameters.
#include "modules/funcoes/FuncoesGeraisServer.h"

#include "db/Conexao.h"

// Returns whether the dealership uses the policy; when it returns false, Percentual is 0, not the
// caller's earlier value.
bool TdmFuncoesGeraisServer::BuscaPoliticaOrigem(int Empresa, int Revenda, double& Percentual, const QString& Origem)
{
  Percentual = 0;
  const TResultadoConsulta Parametro = pPvConexao->Consulta(
      QStringLiteral("SELECT UTILIZA_POLITICA_ORIGEM_PC_IT,\r PER_ORIGEM_NACIONAL_PC_IT, \r PER_ORIGEM_IMPORTADO_PC_IT "
                     "\rFROM PEC_PARAMETRO \rWHERE EMPRESA = :EMPRESA\rAND REVENDA = :REVENDA"),
      {{QStringLiteral("EMPRESA"), Empresa}, {QStringLiteral("REVENDA"), Revenda}});
  // Only an exact "S" turns the policy on; a dealership without a parameter row is treated as not
  // using it.
  if (Parametro.Vazio() || Parametro.Texto(0, QStringLiteral("UTILIZA_POLITICA_ORIGEM_PC_IT")) != u"S")
    return false;
  // Origin "I" reads the imported percentage, and any other text, even an empty one, reads the
  // national one.
  Percentual = Parametro.Real(0, Origem == u"I" ? QStringLiteral("PER_ORIGEM_IMPORTADO_PC_IT")
                                                : QStringLiteral("PER_ORIGEM_NACIONAL_PC_IT"));
  return true;
}

// E-commerce price stamp of a dealership's integrated parts, kits and groups, set when the
// dealership's e-commerce pricing changes so the integration sends the new prices.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "db/Conexao.h"

// Writes one moment as the change date of the current dealership's integrated parts, the company's
// active integrated kits and the dealership's group rows, in three updates.
void TGeralCadastros::MarcaAlteracaoPrecoEcommerce()
{
  const TAplicacao& apl = *pPvAplicacao;
  // Read once so that all three updates carry the same moment; it goes into the statements without
  // quotes, as a finished SQL expression.
  const QString sAgora = DataHoraPSql(apl.BancoDados(), Modulo().DataHoraBD(false, true));
  const int e = apl.Empresa();
  const int r = apl.Revenda();
  // The part row is matched by company and part alone, so the subselect is what limits the update
  // to the dealership.
  pPvConexao->ExecutaDML(QStringLiteral("update PEC_ITEM_ESTOQUE set DTA_ALTER_PRECO_ECOMMERCE = %1 "
                                        "where (INDICE_VUDEDEDEDIDA is null or INDICE_VUDEDEDEDIDA = 0) "
                                        "and EMPRESA = %2 and ITEM_ESTOQUE in (select distinct PIR.ITEM_ESTOQUE "
                                        "from PEC_ITEM_REVENDA PIR, PEC_ITENS_INTEGRADOS PII "
                                        "where PIR.EMPRESA = %2 and PIR.REVENDA = %3 and PII.EMPRESA = PIR.EMPRESA "
                                        "and PII.REVENDA = PIR.REVENDA and PII.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE "
                                        "and PII.INTEGRADO = 'S')")
                             .arg(sAgora)
                             .arg(e)
                             .arg(r));
  // Kits are chosen by company, with no dealership condition.
  pPvConexao->ExecutaDML(QStringLiteral("update PEC_KIT set DTA_ULTIMA_ALTERACAO = %1 where KIT_ATIVO = 'S' "
                                        "and EMPRESA = %2 and KIT in (select distinct KIT from PEC_KITS_INTEGRADOS "
                                        "where EMPRESA = %2 and INTEGRADO = 'S')")
                             .arg(sAgora)
                             .arg(e));
  // No INTEGRADO test here: all rows of the dealership are stamped.
  pPvConexao->ExecutaDML(
      QStringLiteral("update PEC_GRUPOS_INTEGRADOS set DTA_ALTERACAO = %1 where EMPRESA = %2 and REVENDA = %3")
          .arg(sAgora)
          .arg(e)
          .arg(r));
}

// Server half: the inspection check-list of a workshop order and the state of a vehicle order
// on the FORD sales platform.
#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/FiltrosSql.h"
#include "db/Conexao.h"

// Reads the inspection check-list of the kits used in a workshop order, and writes the state of a
// vehicle order to its sales platform row. The check-list is a single select: its kits come from
// the order's parts and services, narrowed to the given kinds of service, and its rows go back as
// a packet. The state is a single update that answers true or false, with a database error's text
// left on the connection for the caller to show.
TPacoteDados TdmFuncoesGeraisServer::CheckListInspecao(int pEmpresa, int pRevenda, int pNrOS,
                                                       const QStringList& lTiposServicoOS)
{
  QStringList lTipos;
  for (const QString& sTipo : lTiposServicoOS)
    lTipos << QuotedStr(sTipo);
  const QString sTipos = lTipos.join(u", "_qs);
  // Filled in twice below: %1 is the table alias and also the suffix of TS, so the parts (PO) and
  // the services (SO) share one text and the same bound values.
  const QString sKitsDaOS =
      u"select %1.KIT from %2 %1"
      " inner join OFI_TIPO_SERVICO TS%1 on (TS%1.EMPRESA = %1.EMPRESA and TS%1.REVENDA = %1.REVENDA"
      " and TS%1.TIPO_SERVICO = %1.TIPO_SERVICO)"
      " where %1.EMPRESA = :EMPRESA and %1.REVENDA = :REVENDA and %1.NRO_OS = :NRO_OS and %1.KIT is not null"
      " and TS%1.TIPO_SERVICO_OS in (%3)"_qs;
  return AbrePacote(u"select K.KIT, P.DES_KIT, C.TIPO, K.ORDEM, K.CHECKLIST, C.DES_CHECKLIST, P.VERSAO_CHECKLIST,"
                    " case C.TIPO when '0' then 'INSPEÇÃO INTERNA' when '1' then 'INSPEÇÃO EXTERNA'"
                    " when '2' then 'VEÍCULO ELEVADO' when '3' then 'VEÍCULO NO SOLO' when '4' then 'VIAGEM DE TESTE'"
                    " end DES_TIPO, %1 NRO_OS"
                    " from PEC_KIT_CHECKLIST K"
                    " inner join PEC_CHECKLIST C on (C.EMPRESA = K.EMPRESA and C.CHECKLIST = K.CHECKLIST)"
                    " inner join PEC_KIT P on (P.EMPRESA = K.EMPRESA and P.KIT = K.KIT)"
                    " where K.EMPRESA = :EMPRESA and K.KIT in (%2 union %3)"
                    " order by K.KIT, C.TIPO, K.ORDEM"_qs.arg(QString::number(pNrOS),
                                                              sKitsDaOS.arg(u"PO"_qs, u"OFI_PECA_OS"_qs, sTipos),
                                                              sKitsDaOS.arg(u"SO"_qs, u"OFI_SERVICO_OS"_qs, sTipos)),
                    {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}, {u"NRO_OS"_qs, pNrOS}});
}

bool TdmFuncoesGeraisServer::AtualizaPedidoSalesFord(int pEmpresa, int pRevenda, int pPedido, const QString& pStatus)
{
  QString sComando;
  try {
    // "Entrega" is stored as "Billed"; other states go in as given. The delivery date becomes null
    // when the proposal has no agenda row. A dealership without UTILIZA_SALES_FORCE = 'S' matches
    // no row, which is not a database error.
    ExecutaComValores(u"update FOR_SALES_PEDIDO set STATUS = :STATUS, STATUS_ENVIO = 'A',"
                      " DATA_ENTREGA = (select AE.DTA_ENTREGA_PREVISTA from VEI_AGENDA_ENTREGA AE"
                      " where AE.EMPRESA = :EMPRESA and AE.REVENDA = :REVENDA and AE.PROPOSTA = :PEDIDO)"
                      " where NUMERO_PEDIDO_DMS = :PEDIDO and NUMERO_DN in (select FP.NUMERO_DN from FOR_PARAMETRO FP"
                      " where FP.EMPRESA = :EMPRESA and FP.REVENDA = :REVENDA and FP.UTILIZA_SALES_FORCE = 'S')"_qs,
                      {{u"STATUS"_qs, pStatus == u"Entrega" ? u"Billed"_qs : pStatus},
                       {u"EMPRESA"_qs, pEmpresa},
                       {u"REVENDA"_qs, pRevenda},
                       {u"PEDIDO"_qs, pPedido}},
                      sComando);
    return true;
  } catch (const EDatabaseError& e) {
    pPvConexao->SetMensagemErro(e.Mensagem());
    return false;
  }
}

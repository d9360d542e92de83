// Links of the credit family with systems outside the dealer database: the credit analysis of
// the web API and the queue of credit limits for the PLR API.
#include "modules/geral/Geral.h"
#include "modules/geral/GeralServer.h"

#include "modules/geral/credito/CreditoSQL.h"
#include "modules/geral/credito/PagamentoQRTrov.h"

#include "app/Aplicacao.h"
#include "app/RequisicaoREST.h"

#include <QLocale>

// True means the sale may go on: either the analysis does not apply or its answer approves the
// customer. The setting is read outside the try, so a database error there reaches the caller,
// while a failed request comes back as false with its text in sPfRetorno.
bool TdmGeralServer::ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente,
                                                 double dPfLimiteRequisitado, QString& sPfRetorno,
                                                 bool bPfVerificarUtilizaIntegracao)
{
  sPfRetorno.clear();
  QString sAtivo = QStringLiteral("N");
  if (bPfVerificarUtilizaIntegracao) {
    TConsultaSds q(Sds(QStringLiteral("sdsAux")));
    if (const auto linha =
            q.PrimeiraLinha(QStringLiteral("select coalesce(ATIVO, 'N') from GER_INTEGRA_DEPS"
                                           " where EMPRESA = :Empresa and REVENDA = :Revenda"),
                            {{QStringLiteral("Empresa"), iPfEmpresa}, {QStringLiteral("Revenda"), iPfRevenda}}))
      sAtivo = linha->at(0).toString().trimmed();
  }
  // Without a row for the dealership, or with bPfVerificarUtilizaIntegracao false, sAtivo is still
  // "N" and no request is made.
  if (sAtivo != u"P" && sAtivo != u"H")
    return true;

  try {
    TRequestAnaliseCreditoDeps Requisicao;
    Requisicao.Empresa = iPfEmpresa;
    Requisicao.Revenda = iPfRevenda;
    Requisicao.Cliente = iPfCliente;
    // "###,###,###,##0.00" in the running format settings.
    Requisicao.LimiteRequisitado = QLocale().toString(dPfLimiteRequisitado, 'f', 2);
    const TAplicacao& apl = *pPvAplicacao;
    sPfRetorno = RequisicaoRESTAutenticada(
        apl.APITrovDMS(), QStringLiteral("IntegracaoDeps/ConsultarAnaliseCreditoDeps"), QStringLiteral("POST"),
        Requisicao.ToJson(), apl.LoginUsuario(), apl.sPbSenhaUsuario(), apl.Usuario());
    // Each bar becomes a line break and the quotes go: "Ok cliente|Limite 10" turns into OK
    // CLIENTE and LIMITE 10 on two lines, and the search below finds its approval.
    sPfRetorno = sPfRetorno.toUpper().replace(u'|', u'\r');
    sPfRetorno = sPfRetorno.toUpper().remove(u'"');
    return sPfRetorno.contains(QStringLiteral("OK CLIENTE"), Qt::CaseInsensitive);
  } catch (const std::exception& e) {
    const auto* pREST = dynamic_cast<const EErroREST*>(&e);
    // Appended to what sPfRetorno holds, so after a request that failed outright the text begins
    // with a blank. A REST error gives its own message in place of what().
    sPfRetorno += u' ' + (pREST ? pREST->Mensagem : QString::fromUtf8(e.what()));
    return false;
  }
}

// Puts the customer in the queue of limits to send, provided the dealership's parameter is "S"; a
// dealership without a parameter row counts as "N".
void TdmGeralServer::GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente, bool pbVerificaUtilizaIntegracao)
{
  if (piCliente <= 0)
    return;
  QString sPLR = QStringLiteral("N");
  if (pbVerificaUtilizaIntegracao)
    if (const auto linha = PrimeiraLinha(QStringLiteral("select COALESCE(RP.UTILIZA_PLR_API, 'N') from REN_PARAMETRO RP"
                                                        " where RP.EMPRESA = :P1 and RP.REVENDA = :P2"),
                                         {piEmpresa, piRevenda}))
      sPLR = linha->at(0).toString().trimmed();
  if (sPLR != u"S")
    return;
  // A customer already in the table is queued again by emptying DTA_ENVIO instead of adding a row,
  // so repeated calls one after another leave a single row.
  if (PrimeiraLinha(QStringLiteral("select CLIENTE from REN_LIMITE_CREDITO where CLIENTE = :P1"), {piCliente}))
    ExecutaComando(QStringLiteral("update REN_LIMITE_CREDITO set DTA_ENVIO = null where CLIENTE = :P1"), {piCliente});
  else
    ExecutaComando(QStringLiteral("insert into REN_LIMITE_CREDITO (CLIENTE) values (:P1)"), {piCliente});
}

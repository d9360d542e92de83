// The payment hub's pre-checkout: the JSON document of a workshop order or of a CRM attendance
// (items, customer with the billing address, accepted cards and instalments, salesperson), its
// request, and the merchant order id put into the hub's answer. Every text value is written as
// an escaped JSON string.

#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/integracoes/ApoioIntegracoes.h"
#include "modules/funcoes/integracoes/PagamentoHub.h"
#include "modules/geral/GeralWeb.h"

#include "app/Aplicacao.h"
#include "app/RequisicaoREST.h"
#include "app/Texto.h"
#include "db/Conexao.h"
#include "modules/geral/GeralServer.h"

#include <QDate>

using namespace PagamentoHub;

namespace {

// The shop page the hub links back to.
const QString sEnderecoLoja = u"http://loja.trovdms.com.br/home/"_qs;

// A value that cannot be read as a number counts as 0 and goes out as 0.00, and 12.5 becomes
// 12.50. The result enters the document unquoted, as a JSON number, so it needs a decimal point
// and no thousands separator.
QString DecimalComPonto(const QVariant& v) { return QString::number(v.toDouble(), 'f', 2).replace(u',', u'.'); }

QString Hoje() { return QDate::currentDate().toString(u"yyyy-MM-dd"_qs); }

// A date as the hub reads it; a null date is the zero date of the date-time type.
QString Data(const QVariant& v)
{
  const QDate d = v.toDate();
  return (d.isValid() ? d : QDate(1899, 12, 30)).toString(u"yyyy-MM-dd"_qs);
}

// sValorJson must already be JSON: a text has to pass through TextoJson first, while numbers,
// false and nested objects go in as they are. A bare text here would make the whole document
// invalid.
QString Membro(const char* sNome, const QString& sValorJson)
{
  return u'"' + QLatin1String(sNome) + u"\":"_qs + sValorJson;
}

} // namespace

// Writes one object for each row and closes only its own array; the order object that
// PreCheckoutVelmo opened stays open for the customer piece to close. A blank description does not
// stop the loop: it sets sPvErroVelmo, which PreCheckoutVelmo reads afterwards to give up before
// sending. No rows give an empty array and no error.
QString TdmFuncoesGeraisServer::MontaJsonItensVelmo(const TPacoteDados& pDatasetItens)
{
  QStringList lstItens;
  for (int i = 0; i < pDatasetItens.Linhas(); ++i) {
    const auto valor = [&](const char* sCampo) { return ValorPacote(pDatasetItens, i, QLatin1String(sCampo)); };
    const QString sDescricao = valor("DES_ITEM").toString();
    if (sDescricao.trimmed().isEmpty())
      sPvErroVelmo = u"Erro: Peça/Serviço sem descrição informada"_qs;
    // Double quotes in the description become blanks before the escaping, so they never reach the
    // hub, not even as escaped quotes.
    lstItens << u"{"_qs +
                    QStringList{Membro("code", TextoJson(valor("COD_ITEM").toString())),
                                Membro("description", TextoJson(QString(sDescricao).replace(u'"', u' '))),
                                Membro("quantity", DecimalComPonto(valor("QTDE"))),
                                Membro("unitAmount", DecimalComPonto(valor("VAL_UNITARIO"))),
                                Membro("subTotal", DecimalComPonto(valor("VAL_TOTAL"))),
                                Membro("discontAmount", DecimalComPonto(valor("VAL_DESCONTO"))),
                                Membro("category", TextoJson(u"517"_qs)),
                                Membro("sku", TextoJson(u"CDG2345"_qs)),
                                Membro("createdAt", TextoJson(Hoje()))}
                        .join(u',') +
                    u"}"_qs;
  }
  return u"\"itemsOrder\":["_qs + lstItens.join(u',') + u"]\n"_qs;
}

// pNumero is a contact number when pTipo is B and a service order number otherwise. The piece
// starts by closing the order object left open by the items and ends with a comma, so it fits only
// between the pieces of MontaJsonItensVelmo and MontaJsonParcelasVelmo.
QString TdmFuncoesGeraisServer::MontaJsonClienteVelmo(int pEmpresa, int pRevenda, const QString& pEmailCliente,
                                                      const QString& pTipo, int pNumero)
{
  // Origin and filter must be chosen by the same test, since the filter uses the alias CON or OS
  // that the origin declares. Both origins supply CLI, on which the common select list and the
  // left joins rely.
  const QString sOrigem = pTipo == u"B" ? u" from CAC_CONTATO CON"
                                          "  join FAT_CLIENTE CLI on CLI.CLIENTE = CON.CLIENTE"_qs
                                        : u" from OFI_ORDEM_SERVICO OS"
                                          "  join CAC_CONTATO CON on CON.EMPRESA = OS.EMPRESA and CON.REVENDA = "
                                          "OS.REVENDA and CON.CONTATO = OS.CONTATO"
                                          "  join FAT_CLIENTE CLI on CLI.CLIENTE = CON.CLIENTE"_qs;
  const QString sFiltro = pTipo == u"B" ? u" where CON.EMPRESA = :EMPRESA and CON.REVENDA = :REVENDA"
                                          "   and CON.CONTATO = :NUMERO"_qs
                                        : u" where OS.EMPRESA = :EMPRESA and OS.REVENDA = :REVENDA"
                                          "   and OS.NRO_OS = :NUMERO"_qs;
  // The left joins let a customer have a row in just one of the two person tables; the missing
  // side counts as 0, so the sum is then the number on file. The billing address is taken only
  // when ENDERECO_COBRANCA is 2; any other value, null included, takes the delivery address.
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select CLI.NOME, CLI.CLIENTE, CLI.DTA_CADASTRO, CLI.FISJUR,"
      "       coalesce(cast(FPF.CPF as numeric(14)), 0) + coalesce(cast(FPJ.CGC as numeric(14)), 0) CGCCPF,"
      "       coalesce(FPF.DTA_NASCIMENTO, FPJ.DTA_FUNDACAO) DTA_NASC,"
      "       CLI.DDD_TELEFONE, CLI.TELEFONE, CLI.DDD_CELULAR, CLI.CELULAR,"
      "       case when CLI.ENDERECO_COBRANCA = 2 then CLI.CEP_COBRANCA else CLI.CEP_ENTREGA end CEP,"
      "       case when CLI.ENDERECO_COBRANCA = 2 then CLI.LOGRADOURO_COBRANCA else CLI.LOGRADOURO_ENTREGA end "
      "ENDERECO,"
      "       case when CLI.ENDERECO_COBRANCA = 2 then CLI.MUNICIPIO_COBRANCA else CLI.MUNICIPIO_ENTREGA end MUNICIPIO,"
      "       case when CLI.ENDERECO_COBRANCA = 2 then CLI.UF_COBRANCA else CLI.UF_ENTREGA end UF"_qs +
          sOrigem +
          u"  left join FAT_PESSOA_FISICA FPF on FPF.CLIENTE = CLI.CLIENTE"
          "  left join FAT_PESSOA_JURIDICA FPJ on FPJ.CLIENTE = CLI.CLIENTE"_qs +
          sFiltro,
      {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}, {u"NUMERO"_qs, pNumero}});
  // Without the customer's row the pieces are sent empty, so the document stays valid JSON.
  const auto texto = [&](const char* sCampo) { return r.Texto(0, QLatin1String(sCampo)).trimmed(); };
  const bool bJuridica = texto("FISJUR") == u"J";
  // The number lost its leading zeros in the cast and gets them back here: 14 digits for FISJUR J,
  // 11 otherwise, so 1234567890 becomes 01234567890. A longer number is not cut.
  const QString sDocumento =
      QString::number(r.Valor(0, u"CGCCPF"_qs).toLongLong()).rightJustified(bJuridica ? 14 : 11, u'0');
  const QString sCliente = u"{"_qs +
                           QStringList{Membro("name", TextoJson(texto("NOME"))),
                                       Membro("cpfCnpj", TextoJson(sDocumento)),
                                       Membro("email", TextoJson(pEmailCliente.trimmed())),
                                       Membro("cellPhone", TextoJson(texto("DDD_CELULAR") + u'-' + texto("CELULAR"))),
                                       Membro("phone", TextoJson(texto("DDD_TELEFONE") + u'-' + texto("TELEFONE"))),
                                       Membro("idCustomer", TextoJson(texto("CLIENTE"))),
                                       Membro("birthday", TextoJson(Data(r.Valor(0, u"DTA_NASC"_qs)))),
                                       Membro("document", TextoJson(sDocumento)),
                                       Membro("createdAt", TextoJson(Data(r.Valor(0, u"DTA_CADASTRO"_qs))))}
                               .join(u',') +
                           u"}"_qs;
  const QString sEndereco = u"[{"_qs +
                            QStringList{Membro("type", TextoJson(u"both"_qs)),
                                        Membro("zipCode", TextoJson(AplicaMascara(texto("CEP"), u"00000-000"_qs))),
                                        Membro("address", TextoJson(texto("ENDERECO"))),
                                        Membro("country", TextoJson(u"BR"_qs)),
                                        Membro("city", TextoJson(texto("MUNICIPIO"))),
                                        Membro("state", TextoJson(texto("UF")))}
                                .join(u',') +
                            u"}]"_qs;
  return u"},"_qs + Membro("customer", sCliente) + u',' + Membro("address", sEndereco) + u",\n"_qs;
}

// Opens the credit object and leaves it open for the salesperson's piece to close. Number and
// amount are unquoted: PARCELA 3 with VALOR 150 gives "installment":3,"amount":150.00.
QString TdmFuncoesGeraisServer::MontaJsonParcelasVelmo(const TPacoteDados& pDatasetPagamentos)
{
  QStringList lstParcelas;
  for (int i = 0; i < pDatasetPagamentos.Linhas(); ++i)
    lstParcelas << u"{"_qs +
                       Membro("installment",
                              QString::number(ValorPacote(pDatasetPagamentos, i, u"PARCELA"_qs).toLongLong())) +
                       u',' + Membro("amount", DecimalComPonto(ValorPacote(pDatasetPagamentos, i, u"VALOR"_qs))) +
                       u',' + Membro("withInterest", u"false"_qs) + u'}';
  return u"\"credit\":{\"acceptedBrand\":[\"AMX\",\"AVI\",\"BNC\",\"CAB\",\"CDZ\",\"CUP\",\"DCI\",\"ELO\",\"HIP\","
         "\"JCB\",\"MCI\",\"SIC\",\"SOR\",\"VIS\"],\"installments\":["_qs +
         lstParcelas.join(u',') + u"]\n"_qs;
}

// Closes the credit object, writes the salesperson and then closes the root object, so this has to
// be the last piece of the document.
QString TdmFuncoesGeraisServer::MontaJsonVendedorVelmo(int pEmpresa, int pRevenda, const QString& pTipo, int pNumero)
{
  // Both sources get the alias ORI and both have a CONTATO column, so the joins below serve either
  // one; a service order reaches the attendance through its own contact.
  const QString sOrigem = pTipo == u"B" ? u" from CAC_CONTATO ORI"_qs : u" from OFI_ORDEM_SERVICO ORI"_qs;
  const QString sFiltro = pTipo == u"B" ? u" where ORI.EMPRESA = :EMPRESA and ORI.REVENDA = :REVENDA"
                                          "   and ORI.CONTATO = :NUMERO"_qs
                                        : u" where ORI.EMPRESA = :EMPRESA and ORI.REVENDA = :REVENDA"
                                          "   and ORI.NRO_OS = :NUMERO"_qs;
  const TResultadoConsulta r =
      pPvConexao->Consulta(u"select VEN.VENDEDOR, VEN.NOME"_qs + sOrigem +
                               u"  join OFI_ATENDIMENTO ATE on ATE.EMPRESA = ORI.EMPRESA and ATE.REVENDA = ORI.REVENDA"
                               "   and ATE.CONTATO = ORI.CONTATO"
                               "  join FAT_VENDEDOR VEN on VEN.EMPRESA = ATE.EMPRESA and VEN.REVENDA = ATE.REVENDA"
                               "   and VEN.VENDEDOR = ATE.VENDEDOR"_qs +
                               sFiltro,
                           {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}, {u"NUMERO"_qs, pNumero}});
  return u"},\"seller\":{"_qs + Membro("idSeller", TextoJson(r.Texto(0, u"VENDEDOR"_qs))) + u',' +
         Membro("name", TextoJson(r.Texto(0, u"NOME"_qs))) + u',' + Membro("createdAt", TextoJson(u"2000-01-01"_qs)) +
         u"}}\n"_qs;
}

// Returns the hub's answer or an error text without a flag telling which: a blank description and
// an error status of the hub come back the same way as a success, while a transport failure
// raises. The document is joined in a fixed order (header, items, customer, instalments,
// salesperson), because each piece closes objects that an earlier one opened.
QString TdmFuncoesGeraisServer::PreCheckoutVelmo(int pEmpresa, int pRevenda, int pNroOs, const QString& pToken,
                                                 const QString& pEmailCliente, double pValTotal, double pValDesconto,
                                                 const TPacoteDados& pDatasetPagamentos,
                                                 const TPacoteDados& pDatasetItens, const QString& pTipo)
{
  CarregaConfigVelmo(pPvAplicacao->Empresa(), pPvAplicacao->Revenda());
  // One counter for the whole database: every pre-checkout consumes a number.
  const int N = GeralServidor().BuscaProximoNumero(1, 1, u"OFI_ORDEM_SERVICO"_qs, u"NUMERACAO_VELMO"_qs, nullptr, 1);
  // Company 1, branch 2, order 345 and counter 78 give 1_2_345_78. The counter is what gives a
  // second attempt for the same order a different id.
  const QString sMerchantOrderId = u"%1_%2_%3_%4"_qs.arg(pEmpresa).arg(pRevenda).arg(pNroOs).arg(N);

  // The order object is left open with a trailing comma, so that itemsOrder can follow as its last
  // member.
  const QString sCabecalho = u"{"_qs + Membro("urlReturn", TextoJson(QString())) + u',' +
                             Membro("urlShoppingCart", TextoJson(sEnderecoLoja)) + u',' +
                             Membro("urlPaymentTimer", TextoJson(sEnderecoLoja)) + u",\"order\":{"_qs +
                             QStringList{Membro("merchantOrderId", TextoJson(sMerchantOrderId)),
                                         Membro("totalAmount", DecimalComPonto(pValTotal)),
                                         Membro("shippingAmount", u"0"_qs),
                                         Membro("taxAmount", u"0"_qs),
                                         Membro("discontAmount", DecimalComPonto(pValDesconto)),
                                         Membro("purchasedAt", TextoJson(Hoje()))}
                                 .join(u',') +
                             u",\n"_qs;

  // The member outlives the call, so it is cleared before the items are built; otherwise the error
  // of an earlier order would block this one.
  sPvErroVelmo.clear();
  const QString sItens = MontaJsonItensVelmo(pDatasetItens);
  QString sResposta;
  // Shared by the early return, the normal end and the failure path. It works on sResposta by
  // reference and may change it, so it has to run before sResposta is returned.
  auto fim = [&] {
    // The caller finds the merchant order id inside the hub's answer.
    const qsizetype iPos = sResposta.indexOf(u"{\"requestId\":"_qs);
    // Inserting right after the brace turns {"requestId":1} into
    // {"merchantOrderId":"1_2_345_78","requestId":1}. A text without that exact sequence stays as
    // it is.
    if (iPos >= 0)
      sResposta.insert(iPos + 1, Membro("merchantOrderId", TextoJson(sMerchantOrderId)) + u',');
    EscreveLogVelmo(u"Resposta: ["_qs + MascaraSegredos(sResposta, {pToken}) + u" ]"_qs);
    EscreveLogVelmo(u"===== Fim Pré-Checkout Velmo ====="_qs);
    EscreveLogVelmo(QString());
  };
  // Tested before the remaining pieces are built, so a rejected order runs no customer or
  // salesperson query and sends nothing to the hub.
  if (!sPvErroVelmo.isEmpty()) {
    sResposta = sPvErroVelmo;
    fim();
    return sResposta;
  }

  const QString sDocumento =
      sCabecalho + sItens + MontaJsonClienteVelmo(pEmpresa, pRevenda, pEmailCliente, pTipo, pNroOs) +
      MontaJsonParcelasVelmo(pDatasetPagamentos) + MontaJsonVendedorVelmo(pEmpresa, pRevenda, pTipo, pNroOs);
  EscreveLogVelmo(QString());
  EscreveLogVelmo(u"===== Inicio Pré-Checkout Velmo===="_qs);
  EscreveLogVelmo((pTipo == u"B" ? u"Atendimento: ["_qs : u"NroOS: ["_qs) +
                  u"%1_%2_%3 ]"_qs.arg(pEmpresa).arg(pRevenda).arg(pNroOs));
  EscreveLogVelmo(u"Token: ["_qs + Mascara(pToken, 4) + u" ]"_qs);
  EscreveLogVelmo(u"Dados: ["_qs + MascaraSegredos(sDocumento) + u" ]"_qs);
  try {
    bool bErro = false;
    sResposta =
        Envia("POST", FUrlEnvioPagtoVelmo, Cabecalhos("application/json, text/plain; q=0.9, text/html;q=0.8,", pToken),
              sDocumento.toUtf8(), bErro);
    // An error status does not raise here; its body becomes the return value. For 400, 401, 403,
    // 404 and 422 Envia can hand back an empty body, and the fixed text keeps the caller from
    // receiving a blank answer.
    if (bErro) {
      if (sResposta.trimmed().isEmpty())
        sResposta = u"Erro desconhecido"_qs;
      EscreveLogVelmo(u"Erro ao Solicitar Pré-Checkout Velmo ["_qs + MascaraSegredos(sResposta, {pToken}) + u"]"_qs);
    }
  } catch (...) {
    // The closing log lines are written for a failed request too. A failure of the logging ends in
    // the inner handler, so the throw after it still rethrows the first exception.
    try {
      fim();
    } catch (...) {
      // The request's own failure is the one the caller must learn of.
    }
    throw;
  }
  fim();
  return sResposta;
}

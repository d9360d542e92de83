// The payment hub client: which payment service a dealership uses, the hub's token request,
// the order search and the sale cancellation with its signature, the hub log, and the order
// query of the older gateway through the suite's web API. The pre-checkout is in
// PagamentoHubPreCheckout.cpp.

#include "modules/funcoes/integracoes/PagamentoHub.h"
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/geral/GeralWeb.h"

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"
#include "app/RequisicaoREST.h"
#include "db/Conexao.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTime>
#include <QUrl>

// ---------------------------------------------------------------- shared request rules

namespace PagamentoHub {

QString TextoJson(const QString& sTexto)
{
  // QJsonDocument writes only arrays and objects at the top level, so the text is wrapped in an
  // array to get Qt's escaping and the two brackets are cut off again. For a"b the array is
  // ["a\"b"] and the result "a\"b", quotes included. Compact matters: the indented form would add
  // line breaks and spaces inside the brackets.
  const QByteArray ba = QJsonDocument(QJsonArray{sTexto}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(ba.mid(1, ba.size() - 2));
}

QString Mascara(const QString& sValor, int iVisiveis)
{
  if (sValor.isEmpty())
    return sValor;
  // A value of at most twice the visible length is hidden whole, since its tail would give away
  // half of it or more. With 4 visible, 8 characters become 8 asterisks, and 9 become 5 asterisks
  // and the last 4 characters.
  if (sValor.size() <= iVisiveis * 2)
    return QString(sValor.size(), u'*');
  return QString(sValor.size() - iVisiveis, u'*') + sValor.right(iVisiveis);
}

TCabecalhos Cabecalhos(const QByteArray& baAccept, const QString& sToken)
{
  TCabecalhos lst = {{"Connection", "close"},
                     {"User-Agent", "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:25.0) Gecko/20100101 Firefox/25.0"},
                     {"Content-Encoding", "raw"},
                     {"Accept-Charset", "UTF-8"},
                     {"Accept", baAccept}};
  // Null and empty differ here: a null token leaves out both headers, so that a caller can append
  // its own, while an empty one that is not null still sends "Bearer " with nothing after it.
  if (!sToken.isNull()) {
    lst.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    lst.append(qMakePair(QByteArray("Authorization"), "Bearer " + sToken.toUtf8()));
  }
  return lst;
}

QString Envia(const QByteArray& baMetodo, const QString& sEndereco, const TCabecalhos& lstCabecalhos,
              const QByteArray& baCorpo, bool& bErro)
{
  bErro = false;
  // StrictMode makes a malformed address invalid instead of letting QUrl repair it. An empty
  // address, as from a setting not filled in, is refused below as well.
  const QUrl url(sEndereco, QUrl::StrictMode);
  // The hub receives the dealership's credentials and tokens: only over verified TLS.
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
    throw EErroREST(QStringLiteral("Endereço do hub de pagamentos inválido: [%1]").arg(sEndereco));
  TCustomIdHTTP Cliente;
  const TRespostaHTTP Resposta = Cliente.Executa(baMetodo, url, lstCabecalhos, baCorpo);
  // Done only with a status of 200-299: a redirect the client did not follow is no answer.
  if (Resposta.iStatus >= 200 && Resposta.iStatus <= 299)
    return Resposta.Texto();
  // The text of an error is returned like that of a good answer, so bErro is what tells the two
  // apart.
  bErro = true;
  const QString sCorpo = Resposta.Texto();
  // For these statuses the body is returned even when empty. Another status with an empty body
  // gives a status line instead, such as "HTTP/1.1 503".
  static const QList<int> lstCorpoSempre = {400, 401, 403, 404, 422};
  if (lstCorpoSempre.contains(Resposta.iStatus) || !sCorpo.isEmpty())
    return sCorpo;
  return QStringLiteral("HTTP/1.1 %1").arg(Resposta.iStatus);
}

} // namespace PagamentoHub

using namespace PagamentoHub;

// ---------------------------------------------------------------- settings and flags

namespace {

// The text is not trimmed, so a value made of spaces counts as filled in.
bool Preenchido(const QVariant& v) { return v.isValid() && !v.isNull() && !v.toString().isEmpty(); }

} // namespace

bool TdmFuncoesGeraisServer::UtilizaVelmo(int pEmpresa, int pRevenda)
{
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select USA_VELMO, USR_VELMO, PWD_VELMO, URL_CREDENCIAL_VELMO, URL_ENVIO_PAGTO_VELMO, URL_BUSCA_PAGTO_VELMO"
      "  from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
      {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}});
  if (r.Vazio() || r.Texto(0, u"USA_VELMO"_qs) != u"S")
    return false;
  // Columns 1 to 5 are the settings after USA_VELMO, which is column 0. The loop goes by position,
  // so a change to the select list has to be matched here.
  for (int i = 1; i <= 5; ++i)
    if (!Preenchido(r.Valor(0, i)))
      return false;
  return true;
}

bool TdmFuncoesGeraisServer::UtilizaPagarme(int pEmpresa, int pRevenda)
{
  // Velmo takes precedence. What is left for a true result is a dealership with USA_VELMO at "S"
  // and a user name, but with the password or at least one of the three addresses empty.
  if (UtilizaVelmo(pEmpresa, pRevenda))
    return false;
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select USA_VELMO, USR_VELMO from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
      {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}});
  return !r.Vazio() && r.Texto(0, u"USA_VELMO"_qs) == u"S" && Preenchido(r.Valor(0, u"USR_VELMO"_qs));
}

void TdmFuncoesGeraisServer::CarregaConfigVelmo(int pEmpresa, int pRevenda)
{
  // The five fields belong to the object and are overwritten by each call, so a request method
  // calls this before it reads any of them. Settings loaded for one dealership stay in place until
  // the next call.
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select USR_VELMO, PWD_VELMO, URL_CREDENCIAL_VELMO, URL_ENVIO_PAGTO_VELMO, URL_BUSCA_PAGTO_VELMO"
      "  from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
      {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}});
  // A dealership without settings must never send another dealership's credentials.
  FUsernameVelmo = r.Texto(0, u"USR_VELMO"_qs);
  FPasswordVelmo = r.Texto(0, u"PWD_VELMO"_qs);
  FUrlCredencialVelmo = r.Texto(0, u"URL_CREDENCIAL_VELMO"_qs);
  FUrlEnvioPagtoVelmo = r.Texto(0, u"URL_ENVIO_PAGTO_VELMO"_qs);
  FUrlBuscaPagtoVelmo = r.Texto(0, u"URL_BUSCA_PAGTO_VELMO"_qs);
}

// ---------------------------------------------------------------- log and signature

void TdmFuncoesGeraisServer::EscreveLogVelmo(const QString& sTexto)
{
  // The date is taken at each write, so an exchange that passes midnight continues in the next
  // day's file.
  const QString sArquivo = QDir(pPvAplicacao->PastaExecutavel())
                               .filePath(u"TrovVelmo_"_qs + QDate::currentDate().toString(u"yyyyMMdd"_qs) + u".log"_qs);
  // An empty text gives a bare line break without user or time, which the request methods use to
  // separate exchanges.
  const QString sLinha = sTexto.isEmpty() ? QString()
                                          : u"["_qs + pPvAplicacao->LoginUsuario() + u' ' +
                                                QTime::currentTime().toString(u"HH:mm:ss"_qs) + u"]-> "_qs + sTexto;
  // The line is stored as Latin-1, so characters outside that set are lost. A failed write raises,
  // and inside a request method that ends the exchange.
  if (QString sErro; !AcrescentaArquivo(sArquivo, sLinha.toLatin1() + "\r\n", &sErro))
    throw std::runtime_error(sErro.toStdString());
}

QString TdmFuncoesGeraisServer::AssinaturaSha256(const QString& sTexto)
{
  // The text is hashed as Latin-1 bytes, and the result is 64 lowercase hexadecimal digits.
  // Another encoding would change the signature of any text with accented characters.
  return QString::fromLatin1(QCryptographicHash::hash(sTexto.toLatin1(), QCryptographicHash::Sha256).toHex());
}

// ---------------------------------------------------------------- requests

namespace {

// Runs the exchange; the closing lines of the log are written also when it raises.
template <typename TCorpo, typename TFim>
QString ComFechamento(TCorpo corpo, TFim fim)
{
  QString sResposta;
  try {
    sResposta = corpo();
  } catch (...) {
    try {
      // With no answer to show, the closing part receives an empty text.
      fim(QString());
    } catch (...) {
      // The request's own failure is the one the caller must learn of.
    }
    // Rethrows the original exception with its own type, so an EErroREST is still caught as one
    // further up.
    throw;
  }
  // Kept outside the try: if fim raised in there, the handler would run it a second time. Here its
  // exception goes straight to the caller.
  fim(sResposta);
  return sResposta;
}

} // namespace

QString TdmFuncoesGeraisServer::AutenticacaoVelmo(int /*pEmpresa*/, int /*pRevenda*/)
{
  // The settings are those of the session's company and dealership; the two arguments are unnamed
  // and have no effect.
  CarregaConfigVelmo(pPvAplicacao->Empresa(), pPvAplicacao->Revenda());
  const QString sFormulario = u"grant_type=client_credentials"_qs;
  // HTTP Basic credentials are user and password joined by a colon and encoded in Base64: "ab" and
  // "cd" give "YWI6Y2Q=".
  const QByteArray baCredencial = (FUsernameVelmo + u':' + FPasswordVelmo).toUtf8().toBase64();
  // What the request carries that the log never shows, wherever the answer gives it back.
  const QStringList lSegredos = {FPasswordVelmo, QString::fromLatin1(baCredencial)};
  // Both lambdas may capture locals by reference, because ComFechamento runs them before it
  // returns and keeps neither.
  return ComFechamento(
      [&] {
        // Called without a token, since this request is the one that obtains it; the form content
        // type and the Basic authorization are appended here instead.
        TCabecalhos lst = Cabecalhos("application/json, text/plain; q=0.9, text/html;q=0.8,");
        lst.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
        lst.append(qMakePair(QByteArray("Authorization"), "Basic " + baCredencial));
        bool bErro = false;
        const QString sResposta = Envia("POST", FUrlCredencialVelmo, lst, sFormulario.toUtf8(), bErro);
        // The heading is written only after a good answer. After an HTTP error the log holds the
        // error line and the closing lines, and after an exception only the closing lines.
        if (!bErro) {
          EscreveLogVelmo(QString());
          EscreveLogVelmo(u"===== Autenticação Velmo ====="_qs);
          EscreveLogVelmo(u"Envio: "_qs + sFormulario + u"\r\n"_qs);
          EscreveLogVelmo(u"Retorno: "_qs + MascaraSegredos(sResposta, lSegredos));
        } else
          EscreveLogVelmo(u"Erro ao Solicitar Autenticação Velmo ["_qs + MascaraSegredos(sResposta, lSegredos) +
                          u"]"_qs);
        return sResposta;
      },
      [this](const QString&) {
        EscreveLogVelmo(u"===== Fim Autenticação Velmo ====="_qs);
        EscreveLogVelmo(QString());
      });
}

QString TdmFuncoesGeraisServer::BuscaPagamentoVelMo(int pEmpresa, int pRevenda, int /*pNroOs*/, const QString& pToken,
                                                    const QString& pOrder)
{
  CarregaConfigVelmo(pEmpresa, pRevenda);
  // Encoding keeps the order a single path segment: "a/b" is sent as "a%2Fb" and does not open
  // another level of the address.
  const QString sEndereco = FUrlBuscaPagtoVelmo + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(pOrder));
  // These lines are written before the exchange, so a request that raises still leaves its order
  // in the log.
  EscreveLogVelmo(QString());
  EscreveLogVelmo(u"===== Inicio Get-Order Velmo===="_qs);
  EscreveLogVelmo(u"Token: ["_qs + Mascara(pToken, 4) + u"]"_qs);
  EscreveLogVelmo(u"Order: ["_qs + pOrder + u"]"_qs);
  return ComFechamento(
      [&] {
        bool bErro = false;
        const QString sResposta =
            Envia("GET", sEndereco, Cabecalhos("application/json, text/plain; q=0.9, text/html;q=0.8,", pToken),
                  QByteArray(), bErro);
        // An error answer appears twice in the log: here marked as an error, and again in the
        // closing "Resposta" line, which is written for every outcome.
        if (bErro)
          EscreveLogVelmo(u"Erro ao Solicitar Get-Order Velmo ["_qs + MascaraSegredos(sResposta, {pToken}) + u"]"_qs);
        return sResposta;
      },
      [this, &pToken](const QString& sResposta) {
        EscreveLogVelmo(u"Resposta: ["_qs + MascaraSegredos(sResposta, {pToken}) + u" ]"_qs);
        EscreveLogVelmo(u"===== Fim Get-Order Velmo ====="_qs);
        EscreveLogVelmo(QString());
      });
}

QString TdmFuncoesGeraisServer::EnviaCancelVelMo(int pEmpresa, int pRevenda, const QString& pToken,
                                                 const QString& pSecretKey, const QString& pMerchantOrderId,
                                                 const QString& pRequestId)
{
  // 6 is the hub's transaction type of a cancellation.
  const QString sAssinatura = AssinaturaSha256(pMerchantOrderId + u'6' + pSecretKey);
  // Has to come before the address is read, since it fills FUrlBuscaPagtoVelmo for this
  // dealership.
  CarregaConfigVelmo(pEmpresa, pRevenda);
  QString sEndereco = FUrlBuscaPagtoVelmo;
  const qsizetype iParte = sEndereco.indexOf(u"/orders/checkout"_qs);
  // The cancellation address is derived from the search address: 16 is the length of
  // "/orders/checkout", so a base ending in "/v1/orders/checkout" becomes "/v1/sales/cancel".
  // Anything after that part is kept, and an address without it is used unchanged.
  if (iParte >= 0)
    sEndereco.replace(iParte, 16, u"/sales/cancel"_qs);
  // TextoJson supplies the quotes and the escaping of each text, so none are added around it. The
  // transactionType in the body has to agree with the "6" hashed into the signature.
  const QString sCorpo = u"{\"signature\":"_qs + TextoJson(sAssinatura) + u",\"requestId\":"_qs +
                         TextoJson(pRequestId) + u",\"merchantOrderId\":"_qs + TextoJson(pMerchantOrderId) +
                         u",\"transactionType\":6}"_qs;
  EscreveLogVelmo(QString());
  EscreveLogVelmo(u"===== Inicio Cancel Velmo===="_qs);
  EscreveLogVelmo(u"Token          : ["_qs + Mascara(pToken, 4) + u"]"_qs);
  EscreveLogVelmo(u"RequestID      : ["_qs + pRequestId + u"]"_qs);
  EscreveLogVelmo(u"MerchantOrderID: ["_qs + pMerchantOrderId + u"]"_qs);
  EscreveLogVelmo(u"Signature      : ["_qs + sAssinatura + u"]"_qs);
  return ComFechamento(
      [&] {
        bool bErro = false;
        // The HTTP transfer asks for compressed answers and unpacks them.
        const QString sResposta = Envia("POST", sEndereco, Cabecalhos("*/*", pToken), sCorpo.toUtf8(), bErro);
        if (bErro)
          EscreveLogVelmo(u"Erro ao Solicitar Cancel Velmo ["_qs + MascaraSegredos(sResposta, {pToken}) + u"]"_qs);
        return sResposta;
      },
      [this, &pToken](const QString& sResposta) {
        // When the request raised, sResposta is empty and this line shows empty brackets.
        EscreveLogVelmo(u"Resposta: ["_qs + MascaraSegredos(sResposta, {pToken}) + u" ]"_qs);
        EscreveLogVelmo(u"===== Fim Cancel Velmo ====="_qs);
        EscreveLogVelmo(QString());
      });
}

QString TdmFuncoesGeraisServer::BuscaPagamentoMundipagg(const QString& pOrder)
{
  const TAplicacao& apl = *pPvAplicacao;
  // Unlike the hub requests above, failures here do not reach the caller as exceptions: their
  // message is returned in place of the answer.
  try {
    // The order has to be the last arg. Its encoded text may contain something like "%2F", and a
    // later arg would take the "%2" in it for a marker.
    return RequisicaoRESTAutenticada(apl.APITrovDMS(),
                                     u"/MundiPagg/ObterPedidoMundipagg//%1/%2/%3"_qs.arg(apl.Empresa())
                                         .arg(apl.Revenda())
                                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(pOrder))),
                                     u"GET"_qs, QString(), apl.LoginUsuario(), apl.sPbSenhaUsuario(), apl.Usuario());
  } catch (const EErroREST& e) {
    return e.Mensagem;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

// ---------------------------------------------------------------- client forwarders

bool TFuncoesGeraisPagamentoHub::UtilizaVelmo()
{
  // Supplies the session's company and dealership to the overload that takes both.
  return UtilizaVelmo(pPvAplicacao->Empresa(), pPvAplicacao->Revenda());
}

bool TFuncoesGeraisPagamentoHub::UtilizaPagarme()
{
  // Answers for the session's dealership, in the same way as UtilizaVelmo above.
  return UtilizaPagarme(pPvAplicacao->Empresa(), pPvAplicacao->Revenda());
}

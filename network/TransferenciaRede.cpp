/*
 * Carries one HTTP call through its redirects: each turn of a loop hands one request to Troca,
 * then either returns its end or takes the Location as the next address. One deadline and one
 * answer object serve all the turns. The connections are shared between a client and its running
 * call, and a flag in them marks that a call is using them. What ended the call is later put into
 * words from the state the loop left in the answer.
 */
#include "network/TransferenciaRede.h"

#include "network/TrocaRede.h"

#include <algorithm>

namespace {

bool MesmaOrigem(const QUrl& urlA, const QUrl& urlB)
{
  const auto Porta = [](const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
  return urlA.scheme() == urlB.scheme() && urlA.host().compare(urlB.host(), Qt::CaseInsensitive) == 0 &&
         Porta(urlA) == Porta(urlB);
}

} // namespace

QByteArray TRespostaRede::Cabecalho(const QByteArray& baNome) const
{
  // The first match wins; a repeated field is neither joined nor reported.
  for (const auto& [baCampo, baValor] : lstCabecalhos)
    if (baCampo.compare(baNome, Qt::CaseInsensitive) == 0)
      return baValor;
  return {};
}

QString DuracaoDoLimite(qint64 iMilissegundos)
{
  // 10000 gives "10 s"; 1500 is not a whole number of seconds and gives "1500 ms".
  return iMilissegundos % 1000 == 0 ? QStringLiteral("%1 s").arg(iMilissegundos / 1000)
                                    : QStringLiteral("%1 ms").arg(iMilissegundos);
}

bool RedirecionamentoSeguro(const QUrl& urlDe, const QUrl& urlPara)
{
  return urlPara.scheme() == QLatin1String("https") ||
         (urlPara.scheme() == QLatin1String("http") && urlDe.scheme() == QLatin1String("http"));
}

TClienteRede::TClienteRede() : pConexoes(std::make_shared<TConexoesRede>()) {}

TClienteRede::~TClienteRede() = default;

TFimTransferencia TClienteRede::Transfere(const TPedidoRede& Pedido, const TLimitesTransferencia& Limites,
                                          TRespostaRede& Resposta)
{
  // The call keeps its connections until it ends, and touches nothing else of the client: an
  // event of its wait may destroy the client.
  const std::shared_ptr<TConexoesRede> pEmUso = pConexoes;
  // A temporary client has connections of its own, not yet marked as in use, so this goes one
  // level deep and no further.
  if (pEmUso->bOcupado)
    return TClienteRede().Transfere(Pedido, Limites, Resposta);
  // Clears the mark on every way out, an exception included. It refers into what pEmUso holds, so
  // it must be declared after it, to be destroyed first.
  struct TOcupado
  {
    bool& b;
    explicit TOcupado(bool& b) : b(b) { b = true; }
    ~TOcupado() { b = false; }
  } Ocupado(pEmUso->bOcupado);

  Resposta = TRespostaRede();
  Resposta.url = Pedido.url;
  if (Pedido.url.scheme() != QLatin1String("http") && Pedido.url.scheme() != QLatin1String("https")) {
    Resposta.sFalha = QStringLiteral("o endereço não é http nem https");
    return TFimTransferencia::Erro;
  }
  const QDeadlineTimer Prazo = Limites.PrazoTotal();
  // Only the headers any server may see travel to another origin; any other carries credentials.
  static const QList<QByteArray> lstCabecalhosGerais = {"content-type", "accept"};
  // Even a harmless field such as User-Agent counts as a credential here.
  const bool bCredenciais =
      std::any_of(Pedido.lstCabecalhos.begin(), Pedido.lstCabecalhos.end(),
                  [](const auto& Cabecalho) { return !lstCabecalhosGerais.contains(Cabecalho.first.toLower()); });
  QByteArray sMetodo = Pedido.sMetodo;
  QByteArray baCorpo = Pedido.baCorpo;
  // An empty body is still a body for POST and PUT: Troca then gets a pointer to it, not null.
  bool bCorpo = !baCorpo.isEmpty() || sMetodo == "POST" || sMetodo == "PUT";
  for (;;) {
    const TFimTransferencia Fim =
        Troca(*pEmUso, Pedido, sMetodo, bCorpo ? &baCorpo : nullptr, Limites, Prazo, Resposta);
    const int iStatus = Resposta.iStatus;
    const QByteArray baDestino = Resposta.Cabecalho("location");
    const bool bRedireciona = (iStatus >= 301 && iStatus <= 303) || iStatus == 307 || iStatus == 308;
    if (Fim != TFimTransferencia::Terminou || !bRedireciona || baDestino.isEmpty() ||
        Pedido.iMaximoRedirecionamentos <= 0)
      return Fim;

    // A relative Location is resolved against the address that answered, not the first one.
    const QUrl urlNova = Resposta.url.resolved(QUrl::fromEncoded(baDestino));
    const auto Recusa = [&](TFimTransferencia Motivo) {
      Resposta.urlRecusada = urlNova;
      return Motivo;
    };
    if (Resposta.iRedirecionamentos >= Pedido.iMaximoRedirecionamentos)
      return Recusa(TFimTransferencia::Redirecionamentos);
    // The origin and the body are those of the caller's request, not of the last step: a POST with
    // a body answered by 303 to another origin is refused, though GET would carry none.
    if (!RedirecionamentoSeguro(Resposta.url, urlNova) ||
        (!MesmaOrigem(Pedido.url, urlNova) && (bCredenciais || !Pedido.baCorpo.isEmpty())))
      return Recusa(TFimTransferencia::RedirecionamentoRecusado);
    // A form posted and answered with 301, 302 or 303 is fetched with GET; 307 and 308 repeat it.
    if (iStatus == 303 || (sMetodo == "POST" && iStatus <= 302)) {
      sMetodo = "GET";
      baCorpo.clear();
      bCorpo = false;
    }
    // Changed only once the redirect is accepted: after a refusal, url is still the address that
    // sent it, which MotivoDoFim needs.
    Resposta.url = urlNova;
    ++Resposta.iRedirecionamentos;
  }
}

TFimTransferencia Transfere(const TPedidoRede& Pedido, const TLimitesTransferencia& Limites, TRespostaRede& Resposta)
{
  return TClienteRede().Transfere(Pedido, Limites, Resposta);
}

QString MotivoDoFim(TFimTransferencia Fim, const TRespostaRede& Resposta, const TLimitesTransferencia& Limites)
{
  switch (Fim) {
  case TFimTransferencia::Terminou: return {};
  case TFimTransferencia::Erro:
  case TFimTransferencia::Interrompida:
  case TFimTransferencia::Cancelada: return Resposta.sFalha;
  case TFimTransferencia::SemConexao:
    return QStringLiteral("a conexão com o servidor não foi feita em %1").arg(DuracaoDoLimite(Limites.iConexao));
  case TFimTransferencia::Silencio:
    return QStringLiteral("o servidor ficou %1 sem responder").arg(DuracaoDoLimite(Limites.iSilencio));
  case TFimTransferencia::Prazo:
    return QStringLiteral("a resposta não terminou em %1").arg(DuracaoDoLimite(Limites.iTotal));
  case TFimTransferencia::Grande:
    return QStringLiteral("a resposta passa do tamanho máximo de %1 bytes").arg(Limites.iTamanhoMaximo);
  case TFimTransferencia::CabecalhoGrande:
    return QStringLiteral("o cabeçalho da resposta passa do tamanho máximo de %1 bytes")
        .arg(Limites.iTamanhoMaximoCabecalho);
  case TFimTransferencia::Redirecionamentos:
    // The count stopped at the maximum when the next redirect was refused, so it is the limit
    // itself.
    return QStringLiteral("redirecionamentos demais (mais de %1)").arg(Resposta.iRedirecionamentos);
  case TFimTransferencia::RedirecionamentoRecusado:
    // A user and password in the address stay out of the message. The same test on the same two
    // addresses tells which rule refused it.
    return QStringLiteral("redirecionamento recusado para %1: %2")
        .arg(Resposta.urlRecusada.toString(QUrl::RemoveUserInfo),
             RedirecionamentoSeguro(Resposta.url, Resposta.urlRecusada)
                 ? QStringLiteral("outro servidor não recebe o corpo nem as credenciais da requisição")
                 : QStringLiteral("só se segue um redirecionamento para https, ou de http para http"));
  }
  return {};
}

#include "app/RequisicaoREST.h"

#include "app/JsonOrdenado.h"
#include "platform/TransferenciaRede.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSettings>
#include <QSslConfiguration>
#include <QStringDecoder>

#include <algorithm>

namespace {

int iTempoLimiteConexao = 10000;
// Defined by the program for its requests; 0: the setting.
int iTempoLimiteLeitura = 0;
int iTempoLimiteTotal = 0;
qint64 iTamanhoMaximoResposta = 0;
int iUltimoStatus = -1;
constexpr int MaximoRedirecionamentos = 10;

// Headers the next requests carry (name, value); RequisicaoRESTAutenticada fills them for one request.
QList<QPair<QString, QString>> lstCabecalhosPendentes;

using TCabecalhos = QList<QPair<QByteArray, QByteArray>>;

TCabecalhos CabecalhosPendentes()
{
  TCabecalhos lstCabecalhos;
  for (const auto& [sNome, sValor] : std::as_const(lstCabecalhosPendentes))
    if (!sNome.isEmpty() && !sValor.isEmpty())
      lstCabecalhos.append({sNome.toUtf8(), sValor.toUtf8()});
  return lstCabecalhos;
}

bool MesmaOrigem(const QUrl& urlA, const QUrl& urlB)
{
  const auto Porta = [](const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
  return urlA.scheme() == urlB.scheme() && urlA.host().compare(urlB.host(), Qt::CaseInsensitive) == 0 &&
         Porta(urlA) == Porta(urlB);
}

QString TextoUrl(const QUrl& url) { return url.toString(QUrl::RemoveUserInfo); }

QString TextoStatus(const TRespostaHTTP& Resposta, const QUrl& url)
{
  return QStringLiteral("HTTP %1 em %2").arg(Resposta.iStatus).arg(TextoUrl(url));
}

EErroREST ErroTamanho(qint64 iMaximo, const QUrl& url)
{
  return EErroREST(
      QStringLiteral("Resposta recusada: passa do tamanho máximo de %1 bytes: %2").arg(iMaximo).arg(TextoUrl(url)));
}

TLimitesREST LimitesConfigurados()
{
  const QSettings Configuracao(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrovDMS"),
                               QStringLiteral("AtualizaDadosXMLEntradaNota"));
  return LimitesREST(Configuracao);
}

// Sends through a new client; the status of the answer (or -1) becomes the last status, and an
// error status raises.
TRespostaHTTP Envia(const QByteArray& sMetodo, const QUrl& url, TCabecalhos lstCabecalhos, const QByteArray& baCorpo)
{
  lstCabecalhos += CabecalhosPendentes();
  TCustomIdHTTP Cliente;
  TRespostaHTTP Resposta;
  try {
    Resposta = Cliente.Executa(sMetodo, url, lstCabecalhos, baCorpo);
  } catch (const EErroHTTP& e) {
    iUltimoStatus = e.ErrorCode;
    throw;
  } catch (const EErroREST&) {
    iUltimoStatus = -1;
    throw;
  }
  iUltimoStatus = Resposta.iStatus;
  if (Resposta.iStatus >= 400)
    throw EErroHTTP(Resposta.iStatus, TextoStatus(Resposta, url), Resposta.Texto());
  return Resposta;
}

} // namespace

TLimitesREST LimitesREST(const QSettings& Configuracao)
{
  TLimitesREST Limites;
  bool bOk = false;
  const int iLeitura = Configuracao.value(QStringLiteral("API/TempoLimiteLeitura")).toInt(&bOk);
  if (bOk && iLeitura > 0)
    Limites.iTempoLimiteLeitura = iLeitura;
  const int iTotal = Configuracao.value(QStringLiteral("API/TempoLimiteTotal")).toInt(&bOk);
  if (bOk && iTotal > 0)
    Limites.iTempoLimiteTotal = iTotal;
  const qint64 iTamanho = Configuracao.value(QStringLiteral("API/TamanhoMaximoResposta")).toLongLong(&bOk);
  if (bOk && iTamanho > 0)
    Limites.iTamanhoMaximoResposta = iTamanho;
  return Limites;
}

int TempoLimiteConexaoREST() { return iTempoLimiteConexao; }

void DefineTempoLimiteConexaoREST(int iMilissegundos) { iTempoLimiteConexao = iMilissegundos; }

int TempoLimiteLeituraREST()
{
  return iTempoLimiteLeitura > 0 ? iTempoLimiteLeitura : LimitesConfigurados().iTempoLimiteLeitura;
}

void DefineTempoLimiteLeituraREST(int iMilissegundos) { iTempoLimiteLeitura = iMilissegundos; }

int TempoLimiteTotalREST()
{
  return iTempoLimiteTotal > 0 ? iTempoLimiteTotal : LimitesConfigurados().iTempoLimiteTotal;
}

void DefineTempoLimiteTotalREST(int iMilissegundos) { iTempoLimiteTotal = iMilissegundos; }

qint64 TamanhoMaximoRespostaREST()
{
  return iTamanhoMaximoResposta > 0 ? iTamanhoMaximoResposta : LimitesConfigurados().iTamanhoMaximoResposta;
}

void DefineTamanhoMaximoRespostaREST(qint64 iBytes) { iTamanhoMaximoResposta = iBytes; }

int StatusUltimaRequisicao() { return iUltimoStatus; }

// ---- multipart form ----------------------------------------------------------------------

TFormularioMultipart::TFormularioMultipart()
    : baPvFronteira("----EISFormulario" + QByteArray::number(QRandomGenerator::global()->generate64(), 16))
{}

void TFormularioMultipart::AdicionaCampo(const QString& sNome, const QString& sValor, const QString& sTipo,
                                         const QString& sCharset, const QString& sCodificacao)
{
  baPvPartes += "--" + baPvFronteira + "\r\nContent-Disposition: form-data; name=\"" + sNome.toUtf8() + "\"\r\n";
  if (!sTipo.isEmpty())
    baPvPartes += "Content-Type: " + sTipo.toUtf8() +
                  (sCharset.isEmpty() ? QByteArray() : "; charset=" + sCharset.toUtf8()) + "\r\n";
  if (!sCodificacao.isEmpty())
    baPvPartes += "Content-Transfer-Encoding: " + sCodificacao.toUtf8() + "\r\n";
  baPvPartes += "\r\n" + sValor.toUtf8() + "\r\n";
}

QByteArray TFormularioMultipart::Corpo() const { return baPvPartes + "--" + baPvFronteira + "--\r\n"; }

QByteArray TFormularioMultipart::TipoConteudo() const { return "multipart/form-data; boundary=" + baPvFronteira; }

// ---- answer ------------------------------------------------------------------------------

QString TRespostaHTTP::Texto() const
{
  const qsizetype iCharset = baTipoConteudo.toLower().indexOf("charset=");
  if (iCharset >= 0) {
    const QByteArray baCharset = baTipoConteudo.mid(iCharset + 8).split(';').value(0).trimmed().replace('"', "");
    QStringDecoder Decodificador(baCharset.constData());
    if (Decodificador.isValid())
      return Decodificador(baCorpo);
  }
  return QString::fromUtf8(baCorpo);
}

// ---- client ------------------------------------------------------------------------------

TCustomIdHTTP::TCustomIdHTTP(QObject* AOwner)
    : QObject(AOwner),
      iTempoLimiteLeitura(TempoLimiteLeituraREST()),
      iTempoLimiteTotal(TempoLimiteTotalREST()),
      iTamanhoMaximoResposta(TamanhoMaximoRespostaREST()),
      pPvRede(new QNetworkAccessManager(this))
{}

TCustomIdHTTP::~TCustomIdHTTP() = default;

TRespostaHTTP TCustomIdHTTP::Executa(const QByteArray& sMetodo, const QUrl& url, const TCabecalhos& lstCabecalhos,
                                     const QByteArray& baCorpo)
{
  // Only the headers any server may see travel after a redirect to another origin; a request
  // with any other header carries credentials.
  static const QList<QByteArray> lstCabecalhosGerais = {"content-type", "accept"};
  const bool bCredenciais = std::any_of(lstCabecalhos.begin(), lstCabecalhos.end(), [](const auto& Cabecalho) {
    return !lstCabecalhosGerais.contains(Cabecalho.first.toLower());
  });
  const QDeadlineTimer Prazo = PrazoDe(iTempoLimiteTotal);
  QUrl urlAtual = url;
  QByteArray sMetodoAtual = sMetodo;
  QByteArray baCorpoAtual = baCorpo;
  for (int iRedirecionamentos = 0;; ++iRedirecionamentos) {
    QNetworkRequest Pedido(urlAtual);
    Pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (urlAtual.scheme() == QLatin1String("https")) {
      QSslConfiguration Tls = QSslConfiguration::defaultConfiguration();
      Tls.setProtocol(QSsl::TlsV1_2);
      Tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
      Pedido.setSslConfiguration(Tls);
    }
    const bool bMesmaOrigem = MesmaOrigem(url, urlAtual);
    for (const auto& [baNome, baValor] : lstCabecalhos)
      if (bMesmaOrigem || lstCabecalhosGerais.contains(baNome.toLower()))
        Pedido.setRawHeader(baNome, baValor);

    QNetworkReply* pResposta = baCorpoAtual.isEmpty() && sMetodoAtual != "POST" && sMetodoAtual != "PUT"
                                   ? pPvRede->sendCustomRequest(Pedido, sMetodoAtual)
                                   : pPvRede->sendCustomRequest(Pedido, sMetodoAtual, baCorpoAtual);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> pDono(pResposta,
                                                                   [](QNetworkReply* p) { p->deleteLater(); });

    // The connection must stand within its time limit, once the request is sent the server may
    // stay silent no longer than the read limit, the whole call (redirects included) ends at its
    // deadline, and the answer is read as it comes, up to the size limit. TLS errors end the
    // request. Whether anything of it left this program goes with each failure.
    TRespostaHTTP Resposta;
    bool bEnviado = false;
    const TFimTransferencia Fim =
        AguardaTransferencia(*pResposta, {iTempoLimiteConexao, iTempoLimiteLeitura, Prazo, iTamanhoMaximoResposta},
                             Resposta.baCorpo, &bEnviado);
    switch (Fim) {
    case TFimTransferencia::SemConexao:
      throw EErroREST(
          QStringLiteral("Tempo de conexão esgotado (%1 ms): %2").arg(iTempoLimiteConexao).arg(TextoUrl(urlAtual)),
          false);
    case TFimTransferencia::Silencio:
      throw EErroREST(QStringLiteral("Tempo de leitura esgotado: o servidor ficou %1 ms sem responder: %2")
                          .arg(iTempoLimiteLeitura)
                          .arg(TextoUrl(urlAtual)));
    case TFimTransferencia::Prazo:
      throw EErroREST(QStringLiteral("Tempo total esgotado: a requisição não terminou em %1 ms: %2")
                          .arg(iTempoLimiteTotal)
                          .arg(TextoUrl(urlAtual)),
                      bEnviado || iRedirecionamentos > 0);
    case TFimTransferencia::Grande: throw ErroTamanho(iTamanhoMaximoResposta, urlAtual);
    case TFimTransferencia::Erro:
    case TFimTransferencia::Terminou: break;
    }
    // A transport failure (even after the status line came), or an error of the reply's own
    // before its end (a body Qt refuses to unpack), leaves no whole answer.
    const QVariant vStatus = pResposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError eErro = pResposta->error();
    // An error status whose body could not be read: the status, with the reason it was not read.
    Resposta.iStatus = vStatus.toInt();
    if (Fim == TFimTransferencia::Erro && Resposta.iStatus >= 400)
      throw EErroHTTP(Resposta.iStatus, TextoStatus(Resposta, urlAtual) + QStringLiteral(": ") + pResposta->errorString(),
                      QString());
    if (Fim == TFimTransferencia::Erro || !vStatus.isValid() ||
        (eErro != QNetworkReply::NoError && eErro <= QNetworkReply::UnknownNetworkError))
      throw EErroREST(QStringLiteral("Falha na requisição a %1: %2").arg(TextoUrl(urlAtual), pResposta->errorString()),
                      bEnviado || iRedirecionamentos > 0);

    Resposta.baTipoConteudo = pResposta->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    Resposta.baMotivo = pResposta->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    const QByteArray baDestino = pResposta->rawHeader("Location");
    const bool bRedireciona =
        (Resposta.iStatus >= 301 && Resposta.iStatus <= 303) || Resposta.iStatus == 307 || Resposta.iStatus == 308;
    if (!bRedireciona || baDestino.isEmpty())
      return Resposta;

    if (iRedirecionamentos >= MaximoRedirecionamentos)
      throw EErroREST(QStringLiteral("Redirecionamentos demais a partir de %1").arg(TextoUrl(url)));
    const QUrl urlNova = urlAtual.resolved(QUrl::fromEncoded(baDestino));
    if (urlAtual.scheme() == QLatin1String("https") && urlNova.scheme() != QLatin1String("https"))
      throw EErroREST(
          QStringLiteral("Redirecionamento recusado de %1 para %2").arg(TextoUrl(urlAtual), TextoUrl(urlNova)));
    if (!MesmaOrigem(url, urlNova) && (bCredenciais || !baCorpo.isEmpty()))
      throw EErroREST(QStringLiteral("Redirecionamento recusado de %1 para %2: outro servidor não recebe o corpo nem "
                                     "as credenciais da requisição.")
                          .arg(TextoUrl(urlAtual), TextoUrl(urlNova)));
    // A form posted and answered with 301, 302 or 303 is fetched with GET; 307 and 308 repeat it.
    if (Resposta.iStatus == 303 || (sMetodoAtual == "POST" && Resposta.iStatus <= 302)) {
      sMetodoAtual = "GET";
      baCorpoAtual.clear();
    }
    urlAtual = urlNova;
  }
}

// ---- requests ----------------------------------------------------------------------------

QString RequisicaoREST(const QString& sURL, const QString& sMetodo, const QString& sCorpo, bool bUTF8,
                       const QString& sTipoConteudo, QIODevice* pResposta)
{
  const bool bEnviaCorpo = sMetodo == QLatin1String("POST") || sMetodo == QLatin1String("PUT");
  if (!bEnviaCorpo && sMetodo != QLatin1String("GET") && sMetodo != QLatin1String("DELETE"))
    throw std::invalid_argument(QStringLiteral("Método HTTP não suportado: %1").arg(sMetodo).toStdString());

  TCabecalhos lstCabecalhos = {{"Accept", "application/json"}};
  if (!sTipoConteudo.isEmpty())
    lstCabecalhos.append({"Content-Type", sTipoConteudo.toUtf8()});
  const QByteArray baCorpo = !bEnviaCorpo ? QByteArray() : bUTF8 ? sCorpo.toUtf8() : sCorpo.toLatin1();
  const TRespostaHTTP Resposta = Envia(sMetodo.toLatin1(), QUrl(sURL), lstCabecalhos, baCorpo);

  if (sMetodo == QLatin1String("DELETE"))
    return {};
  if (pResposta && sMetodo != QLatin1String("PUT")) {
    if (pResposta->write(Resposta.baCorpo) != Resposta.baCorpo.size())
      throw EErroREST(QStringLiteral("Não foi possível gravar a resposta de %1: %2")
                          .arg(QUrl(sURL).toDisplayString(QUrl::RemoveUserInfo), pResposta->errorString()));
    return {};
  }
  return Resposta.Texto();
}

QString PostMultipart(const QString& sURL, const TFormularioMultipart& Formulario)
{
  return Envia("POST", QUrl(sURL), {{"Content-Type", Formulario.TipoConteudo()}}, Formulario.Corpo()).Texto();
}

// ---- token and authenticated requests ----------------------------------------------------

void TRetornoAutenticacaoTrovDMS::FromJson(const QString& sJson)
{
  const QJsonObject Objeto = QJsonDocument::fromJson(sJson.toUtf8()).object();
  access_token = Objeto.value(QLatin1String("access_token")).toString();
  expires_in = Objeto.value(QLatin1String("expires_in")).toInt();
  token_type = Objeto.value(QLatin1String("token_type")).toString();
}

QString TRetornoAutenticacaoTrovDMS::ToJson() const
{
  return TJsonOrdenado()
      .Membro(QStringLiteral("access_token"), access_token)
      .Membro(QStringLiteral("expires_in"), expires_in)
      .Membro(QStringLiteral("token_type"), token_type)
      .Texto();
}

QString ObtemTokenAutenticacao(const QString& sBaseURL, const QString& sUsuario, const QString& sSenha)
{
  TFormularioMultipart Formulario;
  Formulario.AdicionaCampo(QStringLiteral("username"), sUsuario);
  Formulario.AdicionaCampo(QStringLiteral("password"), sSenha, QStringLiteral("application/json"),
                           QStringLiteral("utf-8"), QStringLiteral("8bit"));
  Formulario.AdicionaCampo(QStringLiteral("grant_type"), QStringLiteral("client_credentials"));
  const QString sResposta = PostMultipart(sBaseURL + QStringLiteral("/token"), Formulario);
  TRetornoAutenticacaoTrovDMS Retorno;
  Retorno.FromJson(sResposta);
  if (Retorno.access_token.trimmed().isEmpty())
    throw EErroREST(QStringLiteral("O servidor não devolveu o token de acesso. Resposta: %1").arg(sResposta.trimmed()));
  return Retorno.token_type + u' ' + Retorno.access_token;
}

QString RequisicaoRESTAutenticada(const QString& sBaseURL, const QString& sRota, const QString& sMetodo,
                                  const QString& sCorpo, const QString& sLogin, const QString& sSenha, int iUsuario,
                                  QIODevice* pResposta)
{
  struct TLimpaCabecalhos
  {
    ~TLimpaCabecalhos() { lstCabecalhosPendentes.clear(); }
  } Limpa;
  lstCabecalhosPendentes = {{QStringLiteral("Authorization"), QString()}, {QString(), QString()}};
  const QString sToken = ObtemTokenAutenticacao(sBaseURL, sLogin, sSenha);
  lstCabecalhosPendentes = {{QStringLiteral("Authorization"), sToken},
                            {QStringLiteral("CodUser"), QString::number(iUsuario)}};
  return RequisicaoREST(sBaseURL + u'/' + sRota, sMetodo, sCorpo, true, QStringLiteral("application/json"), pResposta);
}

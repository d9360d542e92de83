#include "fiscal/services/TransporteSoap.h"

#include "app/LeituraArquivo.h"
#include "fiscal/services/NFeUtil.h"
#include "network/AlcanceRede.h"
#include "network/Esperas.h"
#include "network/TransferenciaRede.h"

#include <QBuffer>
#include <QDateTime>
#include <QUrl>

TCertificadoCliente CarregaCertificadoCliente(const QString& sArquivo, const QString& sSenha)
{
  if (sArquivo.trimmed().isEmpty())
    throw EServicoFiscal(QStringLiteral("Certificado digital não configurado: informe o arquivo PKCS#12 da revenda."));
  QByteArray baCertificado;
  if (QString sMotivo; !LeArquivo(sArquivo, LimiteCertificado, baCertificado, sMotivo))
    throw EServicoFiscal(
        QStringLiteral("Não foi possível abrir o certificado digital [%1]: %2").arg(sArquivo, sMotivo));
  QBuffer arquivo(&baCertificado);
  arquivo.open(QIODevice::ReadOnly);
  TCertificadoCliente c;
  if (!QSslCertificate::importPkcs12(&arquivo, &c.Chave, &c.Certificado, &c.Cadeia, sSenha.toUtf8()) ||
      c.Certificado.isNull() || c.Chave.isNull())
    throw EServicoFiscal(
        QStringLiteral("Não foi possível ler o certificado digital [%1]: arquivo ou senha inválidos.").arg(sArquivo));
  // The services refuse a certificate outside its dates at the handshake, without a word: the
  // user is told here, before any connection.
  const QDateTime dtAgora = QDateTime::currentDateTimeUtc();
  auto Data = [](const QDateTime& dt) { return dt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); };
  if (c.Certificado.expiryDate() < dtAgora)
    throw EServicoFiscal(
        QStringLiteral("O certificado digital [%1] venceu em %2: renove-o para usar os serviços fiscais.")
            .arg(sArquivo, Data(c.Certificado.expiryDate())));
  if (c.Certificado.effectiveDate() > dtAgora)
    throw EServicoFiscal(QStringLiteral("O certificado digital [%1] só é válido a partir de %2.")
                             .arg(sArquivo, Data(c.Certificado.effectiveDate())));
  return c;
}

namespace {

// One request over https: the server's certificate verified against lCAs with the authorities
// the transfer takes (TPedidoRede::lAutoridades), TLS 1.2 or later, the client certificate
// presented when given, no redirect followed.
// An error status passes only when its body is of the accepted kind (a SOAP fault's XML).
QByteArray Requisita(const QByteArray& sMetodo, const QString& sUrl, const QByteArray& baCorpo,
                     const QString& sTipoConteudo, const TCertificadoCliente* pCertificado,
                     const QList<QSslCertificate>& lCAs, int iTempoLimite, int iTempoLimiteTotal,
                     const char* sCorpoDeErroAceito)
{
  TPedidoRede pedido;
  pedido.url = QUrl(sUrl.trimmed());
  if (!pedido.url.isValid() || pedido.url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0 ||
      pedido.url.host().isEmpty())
    throw EServicoFiscal(QStringLiteral("Endereço do serviço inválido [%1]: é preciso um endereço https.").arg(sUrl));
  pedido.sMetodo = sMetodo;
  if (sMetodo != "GET")
    pedido.baCorpo = baCorpo;
  if (!sTipoConteudo.isEmpty())
    pedido.lstCabecalhos.append({"Content-Type", sTipoConteudo.toUtf8()});
  pedido.lAutoridades = lCAs;
  if (pCertificado)
    pedido.CertificadoCliente = *pCertificado;

  const TLimitesTransferencia Limites{iTempoLimite * 1000, iTempoLimite * 1000, qint64(iTempoLimiteTotal) * 1000,
                                      iTamanhoMaximoResposta};
  const TDescricaoEspera Descricao(QStringLiteral("o serviço %1").arg(pedido.url.host()));
  TRespostaRede resposta;
  const TFimTransferencia Fim = Transfere(pedido, Limites, resposta);
  const auto Falha = [&] {
    return EServicoFiscal(
        QStringLiteral("Falha na comunicação com o serviço [%1]: %2.").arg(sUrl, MotivoDoFim(Fim, resposta, Limites)));
  };
  // An answer whose head came is judged by its status first. A redirect is not followed: like any
  // status outside 200-299 it is the service's refusal, unless it is an error (400 or above)
  // whose body is a fault to read.
  if (Fim != TFimTransferencia::Terminou && Fim != TFimTransferencia::Erro)
    throw Falha();
  const int iStatus = resposta.iStatus;
  const bool bCorpoAceito = sCorpoDeErroAceito && iStatus >= 400 &&
                            resposta.Cabecalho("content-type").toLower().contains(sCorpoDeErroAceito) &&
                            !resposta.baCorpo.isEmpty();
  if (iStatus != 0 && (iStatus < 200 || iStatus > 299) && !bCorpoAceito)
    throw EServicoFiscal(QStringLiteral("O serviço [%1] respondeu HTTP %2.").arg(sUrl).arg(iStatus));
  if (Fim == TFimTransferencia::Erro)
    throw Falha();
  return resposta.baCorpo;
}

} // namespace

QByteArray PostaSoap12(const QString& sUrl, const QString& sAcao, const QByteArray& baEnvelope,
                       const TCertificadoCliente& certificado, const QList<QSslCertificate>& lCAs, int iTempoLimite,
                       int iTempoLimiteTotal)
{
  // A SOAP fault comes with status 500 and an XML body: the caller reads the fault.
  return Requisita("POST", sUrl, baEnvelope,
                   QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1\"").arg(sAcao), &certificado, lCAs,
                   iTempoLimite, iTempoLimiteTotal, "xml");
}

QByteArray RequisicaoHttps(const QByteArray& sMetodo, const QString& sUrl, const QByteArray& baCorpo,
                           const QString& sTipoConteudo, const QList<QSslCertificate>& lCAs, int iTempoLimite,
                           int iTempoLimiteTotal)
{
  return Requisita(sMetodo, sUrl, baCorpo, sTipoConteudo, nullptr, lCAs, iTempoLimite, iTempoLimiteTotal, nullptr);
}

bool EnderecoAlcancavel(const QString& sUrl, int iTempoLimite)
{
  const QUrl url(sUrl.trimmed());
  if (!url.isValid() || url.host().isEmpty())
    return false;
  const int iPorta = url.port(url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0 ? 80 : 443);
  // The name's lookup and the connection within the limit, the window's loop running meanwhile.
  const TLimitesTransferencia Limites{iTempoLimite * 1000, 0, qint64(iTempoLimite) * 1000, 0};
  const TDescricaoEspera Descricao(QStringLiteral("a conexão com %1").arg(url.host()));
  TRespostaRede Resposta;
  const TFimTransferencia Fim = Alcanca(url.host(), iPorta, Limites, Resposta);
  // Cancelled, nothing is known of the address: told, not answered.
  if (Fim == TFimTransferencia::Cancelada)
    throw EServicoFiscal(QStringLiteral("Falha na comunicação com o serviço [%1]: %2.").arg(sUrl, Resposta.sFalha));
  return Fim == TFimTransferencia::Terminou;
}

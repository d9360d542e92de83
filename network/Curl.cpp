#include "network/Curl.h"

#include <QSslConfiguration>

#include <mutex>

namespace {

// The authorities as libcurl takes them (PEM), converted again only when the list changes: the
// default configuration's list is shared, so it compares at once while it stays the same.
// Kept for the life of the process, never destroyed: the certificates outlive Qt's TLS layer.
QByteArray PemDasAutoridades(const QList<QSslCertificate>& lAutoridades)
{
  struct TConvertidas
  {
    std::mutex Trava;
    QList<QSslCertificate> lCertificados;
    QByteArray baPem;
  };
  static TConvertidas& Convertidas = *new TConvertidas;
  const QList<QSslCertificate> lTodas = QSslConfiguration::defaultConfiguration().caCertificates() + lAutoridades;
  const std::lock_guard<std::mutex> Guarda(Convertidas.Trava);
  if (lTodas != Convertidas.lCertificados) {
    Convertidas.baPem = Pem(lTodas);
    Convertidas.lCertificados = lTodas;
  }
  return Convertidas.baPem;
}

} // namespace

bool CurlIniciada()
{
  static const bool bIniciada = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return bIniciada;
}

bool AcrescentaLinha(TListaCurl& Lista, const QByteArray& baLinha)
{
  curl_slist* pNova = curl_slist_append(Lista.get(), baLinha.constData());
  if (!pNova)
    return false;
  (void)Lista.release();
  Lista.reset(pNova);
  return true;
}

QByteArray Pem(const QList<QSslCertificate>& lCertificados)
{
  QByteArray baPem;
  for (const QSslCertificate& c : lCertificados)
    baPem += c.toPem();
  return baPem;
}

bool DefineTls(CURL* pCurl, bool bSomenteTls12, const QList<QSslCertificate>& lAutoridades)
{
  const QByteArray baPem = PemDasAutoridades(lAutoridades);
  // libcurl keeps its own copy of the authorities, made from the converted text itself (which
  // libcurl only reads: it is not detached for it).
  curl_blob Autoridades{const_cast<char*>(baPem.constData()), size_t(baPem.size()), CURL_BLOB_COPY};
  return curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
         curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
         curl_easy_setopt(pCurl, CURLOPT_SSLVERSION,
                          bSomenteTls12 ? long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2)
                                        : long(CURL_SSLVERSION_TLSv1_2)) == CURLE_OK &&
         (baPem.isEmpty() || curl_easy_setopt(pCurl, CURLOPT_CAINFO_BLOB, &Autoridades) == CURLE_OK);
}

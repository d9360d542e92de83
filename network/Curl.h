#pragma once
// What every use of libcurl in the program shares: its set-up for the process, the list of lines
// it takes for headers or recipients, and TLS as the program speaks it (the peer and its name
// verified against the authorities the program trusts, TLS 1.2 or later, or 1.2 only).

#include <QByteArray>
#include <QList>
#include <QSslCertificate>

#include <curl/curl.h>

#include <memory>

// libcurl set up once for the process; false when it could not be.
bool CurlIniciada();

struct TLiberaListaCurl
{
  void operator()(curl_slist* p) const { curl_slist_free_all(p); }
};
using TListaCurl = std::unique_ptr<curl_slist, TLiberaListaCurl>;

// Appends a line to the list; false, the list as it was, when the memory is refused.
bool AcrescentaLinha(TListaCurl& Lista, const QByteArray& baLinha);

// Certificates as libcurl takes them: PEM, one after another.
QByteArray Pem(const QList<QSslCertificate>& lCertificados);

// The TLS of a transfer: the peer and its name verified, TLS 1.2 or later, or 1.2 only, against
// the system's authorities (libcurl's CA folder, /etc/ssl/certs on Debian, which stays in use
// beside the others), those of Qt's default configuration and lAutoridades (libcurl's bundle file,
// the same system authorities again, is left aside once it is given authorities of its own). They are
// converted for libcurl once, and again only when they change. False when libcurl refused an
// option.
bool DefineTls(CURL* pCurl, bool bSomenteTls12, const QList<QSslCertificate>& lAutoridades = {});

#pragma once
// Transport of the fiscal service library: SOAP 1.2 posts over TLS with a client certificate.

#include "network/TransferenciaRede.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

// Reads the dealership's certificate (TCertificadoCliente: with its private key and the chain
// its file carries) from a PKCS#12 file; a missing, unreadable or wrongly protected file, or a certificate
// expired or not yet valid, throws EServicoFiscal.
TCertificadoCliente CarregaCertificadoCliente(const QString& sArquivo, const QString& sSenha);

// Largest answer a service may send.
inline constexpr qint64 iTamanhoMaximoResposta = 32 * 1024 * 1024;

// Posts the envelope to the https address with the SOAP 1.2 action and answers the body of the
// reply. The server's certificate is verified as TPedidoRede::lAutoridades says, with lCAs; TLS
// 1.2 or later. The service may stay silent iTempoLimite seconds at most, and the whole request
// lasts iTempoLimiteTotal seconds at most (0: no such limit); the reply is counted as it arrives.
// A call that brings no whole reply ("Falha na comunicação com o serviço [<address>]: <what ended
// it>.") or an HTTP status other than 2xx without a SOAP body throws EServicoFiscal.
QByteArray PostaSoap12(const QString& sUrl, const QString& sAcao, const QByteArray& baEnvelope,
                       const TCertificadoCliente& certificado, const QList<QSslCertificate>& lCAs, int iTempoLimite,
                       int iTempoLimiteTotal);

// A GET or POST (sMetodo) over https without a client certificate (the suite's NF-e
// middleware), with the same checks; any status other than 2xx throws.
QByteArray RequisicaoHttps(const QByteArray& sMetodo, const QString& sUrl, const QByteArray& baCorpo,
                           const QString& sTipoConteudo, const QList<QSslCertificate>& lCAs, int iTempoLimite,
                           int iTempoLimiteTotal);

// Reachability of the host and port of an address: a plain TCP connection, its name's lookup
// included, made within iTempoLimite seconds while the calling thread's event loop runs. A wait
// the user cancels (or the program's end) throws, telling so.
bool EnderecoAlcancavel(const QString& sUrl, int iTempoLimite);

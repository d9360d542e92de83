#pragma once
// Enveloped XML signature of the fiscal request documents, as the published NF-e schemas
// require: inclusive C14N, RSA-SHA1, a SHA-1 reference to the signed element's Id with the
// enveloped-signature and C14N transforms, and the signer's certificate in KeyInfo/X509Data.
// libxmlsec1 (OpenSSL engine) does the canonicalisation, the digest and the signature.

#include "fiscal/services/TransporteSoap.h"

#include <QString>

// Signs every element of local name sElemento (each must carry its Id attribute) with the
// dealership's key and certificate; the Signature element becomes the last child of the
// signed element's parent. Answers the document (its root element, no XML declaration) as
// UTF-8 text. A document that cannot be read or signed throws EServicoFiscal.
QString AssinaXml(const QString& sXml, const char* sElemento, const TCertificadoCliente& certificado);

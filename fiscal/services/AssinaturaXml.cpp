/*
 * Signs the chosen elements of an XML text and returns the text with its signatures. AssinaXml
 * parses the text, gathers the elements, checks that each has an element as parent, loads the key
 * once and lets AssinaElemento add one Signature per element. The list is complete before the
 * first Signature enters the tree, so the search never walks over new nodes. Failures throw
 * EServicoFiscal, and the unique_ptr deleters free the libxml and xmlsec objects on the way out.
 */
#include "fiscal/services/AssinaturaXml.h"

#include "fiscal/services/NFeUtil.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

// xmlsec and its OpenSSL engine are started once for the process.
void IniciaXmlSec()
{
  // A failed start is kept: the lambda returns normally, so call_once does not run it again and
  // each later call throws as well.
  static std::once_flag uma;
  static bool bIniciado = false;
  std::call_once(uma, [] {
    xmlInitParser();
    bIniciado =
        xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
  });
  if (!bIniciado)
    throw EServicoFiscal(QStringLiteral("Não foi possível iniciar a biblioteca de assinatura XML."));
}

struct TLiberaDoc
{
  void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};
struct TLiberaChave
{
  void operator()(xmlSecKey* p) const { xmlSecKeyDestroy(p); }
};
struct TLiberaContexto
{
  void operator()(xmlSecDSigCtx* p) const { xmlSecDSigCtxDestroy(p); }
};
struct TLiberaBuffer
{
  void operator()(xmlBuffer* p) const { xmlBufferFree(p); }
};

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Searches depth first, in document order. It does not go below a match, so an element of the same
// name nested in one already found is left out, and the starting node itself is not tested.
void ProcuraElementos(xmlNode* no, const char* sNome, std::vector<xmlNode*>& lAchados)
{
  for (xmlNode* filho = no->children; filho; filho = filho->next) {
    if (filho->type != XML_ELEMENT_NODE)
      continue;
    if (xmlStrEqual(filho->name, X(sNome)))
      lAchados.push_back(filho);
    else
      ProcuraElementos(filho, sNome, lAchados);
  }
}

// Hands the key to xmlsec as PEM text in memory. The certificate is attached to the key because
// xmlsec fills X509Data from the key it signs with.
std::unique_ptr<xmlSecKey, TLiberaChave> ChaveAssinatura(const TCertificadoCliente& certificado)
{
  const QByteArray baChave = certificado.Chave.toPem();
  const QByteArray baCertificado = certificado.Certificado.toPem();
  std::unique_ptr<xmlSecKey, TLiberaChave> chave(xmlSecCryptoAppKeyLoadMemory(
      reinterpret_cast<const xmlSecByte*>(baChave.constData()), static_cast<xmlSecSize>(baChave.size()),
      xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr));
  // Only the signer's certificate goes into KeyInfo, not the chain of the PKCS#12 file.
  if (!chave ||
      xmlSecCryptoAppKeyCertLoadMemory(chave.get(), reinterpret_cast<const xmlSecByte*>(baCertificado.constData()),
                                       static_cast<xmlSecSize>(baCertificado.size()), xmlSecKeyDataFormatPem) < 0)
    throw EServicoFiscal(QStringLiteral("Não foi possível usar a chave do certificado digital para assinar."));
  return chave;
}

void AssinaElemento(xmlDoc* doc, xmlNode* no, xmlSecKey* chave)
{
  xmlAttr* atributo = xmlHasProp(no, X("Id"));
  xmlChar* sId = atributo ? xmlNodeListGetString(doc, atributo->children, 1) : nullptr;
  // The text is copied before xmlFree releases it; a missing Id and an empty one both end in the
  // exception below.
  const QByteArray baId = sId ? QByteArray(reinterpret_cast<const char*>(sId)) : QByteArray();
  xmlFree(sId);
  if (baId.isEmpty())
    throw EServicoFiscal(QStringLiteral("Elemento %1 sem o atributo Id: não pode ser assinado.")
                             .arg(QString::fromUtf8(reinterpret_cast<const char*>(no->name))));
  // Without a DTD the parser does not know that Id is an identifier, and the "#" reference below
  // is looked up among the registered ones.
  if (!xmlGetID(doc, X(baId.constData())))
    xmlAddID(nullptr, doc, X(baId.constData()), atributo);

  // Only a template is built here; xmlSecDSigCtxSign later fills in the digest, the signature
  // value and the certificate. It must be in the tree by then.
  xmlNode* assinatura = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
  if (!assinatura || !xmlAddChild(no->parent, assinatura))
    throw EServicoFiscal(QStringLiteral("Não foi possível montar a assinatura do documento."));
  const QByteArray baUri = "#" + baId;
  xmlNode* referencia =
      xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr, X(baUri.constData()), nullptr);
  xmlNode* info = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
  xmlNode* x509 = info ? xmlSecTmplKeyInfoAddX509Data(info) : nullptr;
  // Transforms run in the order they are added: C14N comes last because the digest is taken over
  // its bytes.
  if (!referencia || !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId) ||
      !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId) || !x509 ||
      !xmlSecTmplX509DataAddCertificate(x509))
    throw EServicoFiscal(QStringLiteral("Não foi possível montar a assinatura do documento."));

  std::unique_ptr<xmlSecDSigCtx, TLiberaContexto> contexto(xmlSecDSigCtxCreate(nullptr));
  if (!contexto)
    throw EServicoFiscal(QStringLiteral("Não foi possível montar a assinatura do documento."));
  // The context destroys its signKey, so it gets a duplicate; the caller's key must live on for
  // the next element.
  contexto->signKey = xmlSecKeyDuplicate(chave);
  if (!contexto->signKey || xmlSecDSigCtxSign(contexto.get(), assinatura) < 0)
    throw EServicoFiscal(QStringLiteral("Falha ao assinar o documento com o certificado digital."));
}

} // namespace

QString AssinaXml(const QString& sXml, const char* sElemento, const TCertificadoCliente& certificado)
{
  IniciaXmlSec();
  const QByteArray baXml = sXml.toUtf8();
  // No network, no entity substitution: the text is the system's own, read as plain XML.
  std::unique_ptr<xmlDoc, TLiberaDoc> doc(
      xmlReadMemory(baXml.constData(), int(baXml.size()), "documento.xml", "UTF-8", XML_PARSE_NONET));
  if (!doc || !xmlDocGetRootElement(doc.get()))
    throw EServicoFiscal(QStringLiteral("Documento a assinar ilegível."));

  xmlNode* raiz = xmlDocGetRootElement(doc.get());
  std::vector<xmlNode*> lElementos;
  if (xmlStrEqual(raiz->name, X(sElemento)))
    lElementos.push_back(raiz);
  else
    ProcuraElementos(raiz, sElemento, lElementos);
  if (lElementos.empty())
    throw EServicoFiscal(QStringLiteral("Documento a assinar sem o elemento %1.").arg(QString::fromLatin1(sElemento)));
  // The parent of a root is the document node, so a root that matches sElemento is refused here,
  // before the key is loaded.
  for (xmlNode* no : lElementos)
    if (!no->parent || no->parent->type != XML_ELEMENT_NODE)
      throw EServicoFiscal(QStringLiteral("O elemento %1 precisa de um elemento pai para ser assinado.")
                               .arg(QString::fromLatin1(sElemento)));

  const auto chave = ChaveAssinatura(certificado);
  for (xmlNode* no : lElementos)
    AssinaElemento(doc.get(), no, chave.get());

  // Format 0 adds no indentation: new blanks inside a signed element would change its digest.
  std::unique_ptr<xmlBuffer, TLiberaBuffer> buffer(xmlBufferCreate());
  if (!buffer || xmlNodeDump(buffer.get(), doc.get(), raiz, 0, 0) < 0)
    throw EServicoFiscal(QStringLiteral("Não foi possível escrever o documento assinado."));
  return QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                           qsizetype(xmlBufferLength(buffer.get())));
}

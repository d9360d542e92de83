#include "fiscal/model/NFeSerializer.h"

#include "app/LeituraArquivo.h"
#include "app/Processo.h"
#include "app/Texto.h"
#include "fiscal/model/LeitorNFe400.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>
#include <string.h>

namespace {
// Larger texts are refused: an authorised NF-e stays far below this.
constexpr qsizetype nTamanhoMaximoXML = 16 * 1024 * 1024;

struct TLayout
{
  TLeitorNFe Leitor = nullptr;
  TEscritorNFe Escritor = nullptr;
};

std::array<TLayout, tv400 + 1>& Layouts()
{
  static std::array<TLayout, tv400 + 1> Tabela = [] {
    std::array<TLayout, tv400 + 1> t{};
    t[tv400].Leitor = &LeXML400;
    return t;
  }();
  return Tabela;
}

// The versions written versao="x.yy" in the text of the first NFe element: from the character
// before the first "NFe" of the text to the end of the first "</NFe>" after it, as a plain text
// search cuts that element out.
struct TVersoesNFe
{
  bool b310 = false;
  bool b400 = false;
  bool b110 = false;
};

constexpr char sFecho[] = "</NFe>";
constexpr size_t nFecho = sizeof sFecho - 1;

// The last "</NFe>" that starts in [pDe, pAte), or null; the buffer holds its 6 characters.
const char* UltimoFecho(const char* pDe, const char* pAte)
{
  for (const char* p = pAte; p > pDe;) {
    p = static_cast<const char*>(memrchr(pDe, '<', size_t(p - pDe)));
    if (!p)
      return nullptr;
    if (std::memcmp(p, sFecho, nFecho) == 0)
      return p;
  }
  return nullptr;
}

TVersoesNFe VersoesNFe(const QByteArray& baXml)
{
  TVersoesNFe Versoes;
  const char* pTexto = baXml.constData();
  const char* pFim = pTexto + baXml.size();
  const char* pNFe = static_cast<const char*>(memmem(pTexto, size_t(baXml.size()), "NFe", 3));
  if (!pNFe)
    return Versoes;
  const char* pInicio = pNFe > pTexto ? pNFe - 1 : pTexto;
  // Without any "</NFe>" the element is not cut out at all.
  const char* pUltimo = UltimoFecho(pNFe, pFim - (nFecho - 1));
  if (!pUltimo)
    return Versoes;
  const char* pSemFechoAte = pNFe; // [pNFe, pSemFechoAte) holds no "</NFe>"
  for (const char* q = pInicio; q < pFim; ++q) {
    q = static_cast<const char*>(std::memchr(q, '"', size_t(pFim - q)));
    if (!q)
      break;
    const char* pVersao = q - 7;
    if (pVersao < pInicio || pFim - q < 6 || std::memcmp(pVersao, "versao=", 7) != 0 || q[5] != '"')
      continue;
    bool* pMarca = std::memcmp(q + 1, "3.10", 4) == 0   ? &Versoes.b310
                   : std::memcmp(q + 1, "4.00", 4) == 0 ? &Versoes.b400
                   : std::memcmp(q + 1, "1.10", 4) == 0 ? &Versoes.b110
                                                        : nullptr;
    if (!pMarca)
      continue;
    // Inside the element when no "</NFe>" starts before the attribute does, and one follows.
    if (pVersao > pUltimo)
      break;
    if (pVersao >= pSemFechoAte) {
      if (UltimoFecho(pSemFechoAte, pVersao + 1))
        break;
      pSemFechoAte = pVersao + 1;
    }
    *pMarca = true;
  }
  return Versoes;
}
} // namespace

TNFeSerializer::TNFeSerializer() = default;

const QHash<QString, QString>& TNFeSerializer::NT2016001()
{
  // The program's folder does not change while it runs.
  static const QString sArquivo = QFileInfo(NomeModulo()).absolutePath() + QStringLiteral("/NT2016-001.csv");
  if (!bPvTabelaCarregada)
    CarregaTabelaNT2016001(sArquivo);
  return NT2016001Pv;
}

void TNFeSerializer::RegistraLeitor(TVersao Versao, TLeitorNFe Leitor) { Layouts()[Versao].Leitor = Leitor; }

void TNFeSerializer::RegistraEscritor(TVersao Versao, TEscritorNFe Escritor) { Layouts()[Versao].Escritor = Escritor; }

void TNFeSerializer::CarregaTabelaNT2016001(const QString& sArquivo)
{
  bPvTabelaCarregada = true;
  NT2016001Pv.clear();
  QByteArray baConteudo;
  if (QString sMotivo; !LeArquivo(sArquivo, LimiteTabela, baConteudo, sMotivo))
    return;
  // UTF-8 when it is valid UTF-8, else the Windows 8-bit text the table is usually saved in.
  QStringDecoder Utf8(QStringDecoder::Utf8);
  QString sConteudo = Utf8(baConteudo);
  if (Utf8.hasError())
    sConteudo = QString::fromLatin1(baConteudo);

  const QList<QStringView> lLinhas = QStringView(sConteudo).split(QLatin1Char('\n'));
  for (qsizetype i = 1; i < lLinhas.size(); ++i) {
    QStringView sLinha = lLinhas[i];
    if (sLinha.endsWith(QLatin1Char('\r')))
      sLinha.chop(1);
    const QList<QStringView> lCampos = sLinha.split(QLatin1Char(';'));
    if (lCampos.size() == 2)
      NT2016001Pv.insert(lCampos[0].toString(), lCampos[1].toString());
  }
}

bool TNFeSerializer::XMLToNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro)
{
  // A text above the cap is not read.
  if (Xml.size() > nTamanhoMaximoXML)
    return LeUtf8(QByteArray(), nullptr, false, Nota, Erro);
  // The UTF-8 text goes to the serializer's own buffer, kept from read to read.
  QStringEncoder Utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  FTextoUtf8.resize(Utf8.requiredSpace(Xml.size()));
  FTextoUtf8.truncate(Utf8.appendToBuffer(FTextoUtf8.data(), Xml) - FTextoUtf8.constData());
  return LeUtf8(FTextoUtf8, &Xml, true, Nota, Erro);
}

bool TNFeSerializer::XMLToNotaUtf8(const QByteArray& XmlUtf8, TNotaFiscalEletronica& Nota, QString& Erro)
{
  if (XmlUtf8.size() > nTamanhoMaximoXML)
    return LeUtf8(QByteArray(), nullptr, false, Nota, Erro);
  // The bytes are shared: the reader copies them where it changes them (the one-pass tree reads
  // its own copy, and pugixml's in-place parse detaches them).
  return LeUtf8(XmlUtf8, nullptr, true, Nota, Erro);
}

bool TNFeSerializer::LeUtf8(QByteArray baXml, const QString* pTexto, bool bAceito, TNotaFiscalEletronica& Nota,
                            QString& Erro)
{
  FErroXML.clear();
  TContextoNFe Contexto{Nota, FXMLDoc, FErroXML, FXML, *this};

  const TVersoesNFe Versoes = VersoesNFe(baXml);
  const TVersao Layout = Versoes.b310 ? tv310 : Versoes.b400 ? tv400 : tv200;
  const TLeitorNFe Leitor = Layouts()[Layout].Leitor;
  if (bAceito && Leitor == &LeXML400)
    LeXML400Utf8(std::move(baXml), Contexto);
  else if (bAceito && Leitor)
    Leitor(pTexto ? *pTexto : QString::fromUtf8(baXml), Contexto);
  else {
    // No reader for this layout here (or a text above the cap): the document keeps its layout
    // and the read fails.
    Nota.SetVersao(Layout);
    FErroXML = QString::fromLatin1(sErroMontarNota);
  }

  if (Versoes.b110)
    Nota.SetVersao(tv110);
  // A key field holding a non-digit leaves the document without a key: the read failed.
  if (!Nota.GeraChave())
    FErroXML = QString::fromLatin1(sErroMontarNota);

  Erro = FErroXML;
  return !FErroXML.isEmpty();
}

bool TNFeSerializer::NotaToXML(TNotaFiscalEletronica& Nota, QString& Xml, QString& Erro)
{
  FErroXML.clear();
  FXML.clear();
  TContextoNFe Contexto{Nota, FXMLDoc, FErroXML, FXML, *this};
  const TEscritorNFe Escritor = Layouts()[Nota.Versao()].Escritor;
  const bool bOk = Escritor && Escritor(Contexto);
  Erro = FErroXML;
  Xml = FXML;
  return bOk;
}

namespace {
// The reading serializer of the thread: a read leaves its document empty, and the index and
// memory of its tree stay ready for the next read.
TNFeSerializer& SerializerDeLeitura()
{
  thread_local TNFeSerializer Serializer;
  return Serializer;
}
} // namespace

bool XMLParaNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro)
{
  return SerializerDeLeitura().XMLToNota(Xml, Nota, Erro);
}

bool XMLParaNotaUtf8(const QByteArray& XmlUtf8, TNotaFiscalEletronica& Nota, QString& Erro)
{
  return SerializerDeLeitura().XMLToNotaUtf8(XmlUtf8, Nota, Erro);
}

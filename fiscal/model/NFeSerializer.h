#pragma once
// The one object through which NF-e XML text becomes a TNotaFiscalEletronica and a document
// becomes XML. The layout readers and writers are looked up in a table by layout: the 4.00
// reader of this library is always there; the readers of layouts 3.10 and 2.00 and the writers
// register themselves at start-up (RegistraLeitor / RegistraEscritor; for both older readers
// RegistraLeitoresNFe of fiscal/nfe200/RegistroLeitoresNFe.h).

#include "fiscal/model/NotaFiscalEletronica.h"
#include "fiscal/xml/XMLDocument.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>

class TNFeSerializer;

// What a layout reader or writer works on during one call.
struct TContextoNFe
{
  TNotaFiscalEletronica& Nota;
  // The serializer's XML document, free for the reader or writer to load or build.
  TXMLDocument& XMLDoc;
  // Error text of the call: a reader sets "Erro ao montar Nota" on any failure.
  QString& ErroXML;
  // XML text produced by a writer.
  QString& XML;
  // The serializer of the call (its NT2016001 table serves the writers).
  TNFeSerializer& Serializer;
};

// Fills Contexto.Nota (Versao included) from the whole XML text; never throws.
using TLeitorNFe = void (*)(const QString& Xml, TContextoNFe& Contexto);
// Writes Contexto.Nota into Contexto.XML; true when written without error.
using TEscritorNFe = bool (*)(TContextoNFe& Contexto);

class TNFeSerializer
{
public:
  // The NT2016-001.csv table is the one beside the program (a missing file leaves it empty);
  // it is read when first asked for, so reads that never need it do not pay for it.
  TNFeSerializer();
  TNFeSerializer(const TNFeSerializer&) = delete;
  TNFeSerializer& operator=(const TNFeSerializer&) = delete;

  // Reads the XML text into Nota with the reader of the layout found in its NFe element and
  // builds the key when the document carried none. TRUE MEANS THE READ FAILED: Erro then holds
  // "Erro ao montar Nota" (followed by the element when a value is one the layout does not
  // allow) and Nota keeps what was read before the failure. The layout is the version written
  // versao="3.10" (else "4.00", else 2.00) anywhere in the text of the first NFe element, as the
  // suite has always chosen it; the text is converted to UTF-8 once and the 4.00 reader parses
  // that copy in place.
  bool XMLToNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro);
  // The same from the document's UTF-8 bytes (as files and the database give them).
  bool XMLToNotaUtf8(const QByteArray& XmlUtf8, TNotaFiscalEletronica& Nota, QString& Erro);
  // Writes Nota in the layout of its Versao. True when written without error.
  bool NotaToXML(TNotaFiscalEletronica& Nota, QString& Xml, QString& Erro);

  // The document the reads load their text into (its options apply to every read).
  TXMLDocument& DocumentoXML() { return FXMLDoc; }

  // NCM code to taxable unit of exports.
  const QHash<QString, QString>& NT2016001();
  // Loads the table from that file: lines "NCM;unit" after a header line, a later NCM
  // replacing an earlier one, lines of another number of fields ignored.
  void CarregaTabelaNT2016001(const QString& sArquivo);

  // Clock of the writers (the contingency date and time): the system clock unless one is set.
  using TRelogio = std::function<QDateTime()>;
  void DefineRelogio(TRelogio Relogio) { RelogioPv = std::move(Relogio); }
  QDateTime Agora() const { return RelogioPv ? RelogioPv() : QDateTime::currentDateTime(); }

  static void RegistraLeitor(TVersao Versao, TLeitorNFe Leitor);
  static void RegistraEscritor(TVersao Versao, TEscritorNFe Escritor);

private:
  // Reads the UTF-8 text (parsed in place); pTexto is the same text as given, for the readers
  // registered with the QString entry. A text not bAceito (above the size cap) fails unread.
  bool LeUtf8(QByteArray baXml, const QString* pTexto, bool bAceito, TNotaFiscalEletronica& Nota, QString& Erro);

  TXMLDocument FXMLDoc;
  QByteArray FTextoUtf8; // the text of the last read, in UTF-8
  QString FXML;
  QString FErroXML;
  QHash<QString, QString> NT2016001Pv;
  bool bPvTabelaCarregada = false;
  TRelogio RelogioPv;
};

// The entry of every caller: the read of the thread's reading serializer. TRUE MEANS THE READ FAILED.
bool XMLParaNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro);
// The same from the document's UTF-8 bytes.
bool XMLParaNotaUtf8(const QByteArray& XmlUtf8, TNotaFiscalEletronica& Nota, QString& Erro);

// The error text of every failed read.
inline constexpr const char* sErroMontarNota = "Erro ao montar Nota";

#pragma once
// What every NF-e layout writer shares: the frame of one write (result, error text), the error of
// the writers, the text fix-ups of the finished document, the export unit lookup and the read-back
// of texts already written.

#include "fiscal/model/NFeSerializer.h"
#include "fiscal/xml/XMLNode.h"

#include <QString>

#include <initializer_list>
#include <stdexcept>

// A document the writer refuses to write (a value it cannot convert, a group the layout requires
// that the model leaves empty). The message is shown to the user as it is.
class EEscritorNFe : public std::runtime_error
{
public:
  explicit EEscritorNFe(const QString& sMensagem) : std::runtime_error(sMensagem.toStdString()) {}
};

// Appends one error to the error text of the write: the message, after a line feed and a carriage
// return when the text holds an earlier one (the text starts with its first message).
void AnotaErroEscrita(QString& sErroXML, const QString& sMensagem);

// The frame of a layout writer: empties the XML text, runs Escreve, which returns the finished
// text, and keeps it; an error raised meanwhile is appended to the error text and leaves the XML
// text empty. True when the write left no error text (a group writer may have appended one
// without stopping the write).
template <class TEscreve>
bool ExecutaEscritor(TContextoNFe& Contexto, TEscreve Escreve)
{
  Contexto.XML.clear();
  try {
    Contexto.XML = Escreve();
  } catch (const std::exception& Erro) {
    Contexto.XML.clear();
    AnotaErroEscrita(Contexto.ErroXML, QString::fromUtf8(Erro.what()));
  }
  Contexto.XMLDoc.Clear();
  return Contexto.ErroXML.isEmpty();
}

// The fix-ups of the finished text, in their order, ignoring letter case: the "-" placeholders of
// IE, cEAN, cEANTrib and CNPJ become empty elements and a pMVAST of "0.00" is dropped. Then, for a
// contingency emission (sTpEmis "2", "4", "6" or "7") whose text has no dhCont yet, the contingency
// time sHoraContingencia is put in front of the contingency justification.
void AplicaCorrecoesTexto(QString& sXml, const QString& sTpEmis, const QString& sHoraContingencia);

// The justification that the writers give for a contingency emission.
inline constexpr const char* sJustificativaContingencia = "Contingencia em funcao de problemas tecnico de internet";

// Unit of the taxable quantity of an item: for an export CFOP whose NCM is in the serializer's
// NT2016001 table, the unit of the table; otherwise sPadrao.
QString UnidadeTributavelExportacao(TNFeSerializer& Serializer, const QString& sCFOP, const QString& sNCM,
                                    const QString& sPadrao);

// Text of an element already written, reached from No through the tags of Caminho; empty when one
// of them is absent. Nothing is created: reading back never adds an element to the document.
QString TextoEscrito(const TXMLNode& No, std::initializer_list<const char*> Caminho);

// The integer of a text as the layouts' integer conversion reads it (optional blanks and sign,
// then decimal digits); anything else raises "'%s' is not a valid integer value".
int InteiroDoTexto(const QString& sTexto);

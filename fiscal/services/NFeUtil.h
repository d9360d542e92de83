#pragma once
// Text routines every answer of the fiscal service library passes through, and the data
// classes of the MF-e conciliation answer.

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

// The error of the fiscal service border (unpacking, the library's own calls); the message is
// shown to the user as it is.
class EServicoFiscal : public std::runtime_error
{
public:
  explicit EServicoFiscal(const QString& sMensagem) : std::runtime_error(sMensagem.toStdString()) {}
  QString Mensagem() const { return QString::fromStdString(what()); }
};

// Largest document that unpacking hands out: a packed text that inflates beyond it is refused
// (a compressed bomb), whatever its packed size.
inline constexpr qsizetype iTamanhoMaximoDescompactado = 16 * 1024 * 1024;

// Removes every "<![CDATA[" and every "]]>", in any case.
QString RemoveCDATA(const QString& sTexto);

// Base64 text of a gzip stream to the inflated bytes, in time linear in the text. The Base64
// is strict but for blanks: only the alphabet and its padding at the end, with spaces, tabs and
// line ends allowed anywhere (as xs:base64Binary allows lines); the stream must be one whole
// gzip member that inflates to at most iTamanhoMaximoDescompactado bytes. Any failure throws
// EServicoFiscal.
QByteArray DescompactaBytes(const QString& sTexto);

// The same, the bytes read as UTF-8 (the encoding of the national documents); bytes that are
// not UTF-8 throw EServicoFiscal.
QString DescompactaXML(const QString& sTexto);

// UTF-8 bytes as text; invalid bytes throw EServicoFiscal.
QString TextoUtf8Estrito(const QByteArray& baTexto);

// Items of the fiscal integrator's answer of the MF-e conciliation.
class TRetornoIntegradorList
{
public:
  QString CodigoResposta;
  QString ValorReposta;
  int IdReferenciaClient = 0;
  int IdPagamento = 0;
  int IdFila = 0;
  QString Retorno;
  QString ValorParametro;
};

// The answer of the MF-e conciliation as the fiscal integrator writes it.
class TValorRetorno
{
public:
#define EIS_VALOR_RETORNO(Nome)                                                                                        \
public:                                                                                                                \
  QString Nome() const { return f##Nome; }                                                                             \
  void Set##Nome(const QString& Valor) { f##Nome = Valor; }                                                            \
                                                                                                                       \
private:                                                                                                               \
  QString f##Nome;
  EIS_VALOR_RETORNO(cStat)
  EIS_VALOR_RETORNO(chNFe)
  EIS_VALOR_RETORNO(ID)
  EIS_VALOR_RETORNO(XmlCompactado)
  EIS_VALOR_RETORNO(dhRetorno)
  EIS_VALOR_RETORNO(Danfe)
  EIS_VALOR_RETORNO(nProt)
  EIS_VALOR_RETORNO(xMotivo)
  EIS_VALOR_RETORNO(xUrlDanfe)
  EIS_VALOR_RETORNO(nCFe)
  EIS_VALOR_RETORNO(nSerieSAT)
#undef EIS_VALOR_RETORNO
public:
  QList<TRetornoIntegradorList> RetornoIntegradorList;
};

// Reads the fiscal integrator's JSON answer into v, member by name: the texts of the object,
// and the list RetornoIntegradorList whose IdReferenciaClient, IdPagamento and IdFila are
// integers (numbers or texts of digits). A text that is no JSON object, or a member of the
// wrong kind, throws EServicoFiscal.
void LeValorRetorno(const QString& sJson, TValorRetorno& v);

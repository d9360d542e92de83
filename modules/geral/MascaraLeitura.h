#pragma once
// The one reader of the text the masking's rules read: the text as it is written, and as its escapes
// read it (percent-encoding with its UTF-8, HTML and XML entities, backslash and Unicode escapes),
// layer after layer, each character read tied to the span of the text it was read from.

#include <QHash>
#include <QString>
#include <QtAlgorithms>

#include <functional>
#include <optional>
#include <vector>

namespace MascaraWeb {

// A span of a text, or of its reading.
struct TIntervalo
{
  qsizetype iInicio;
  qsizetype iFim;
};

// The value of a hexadecimal digit; -1 for any other character.
inline int Hexa(QChar c)
{
  const char16_t u = c.unicode();
  return u >= u'0' && u <= u'9'   ? u - u'0'
         : u >= u'a' && u <= u'f' ? u - u'a' + 10
         : u >= u'A' && u <= u'F' ? u - u'A' + 10
                                  : -1;
}

// What an escape (Escape) begins with.
inline bool InicioDeEscape(QChar c) { return c == u'%' || c == u'\\' || c == u'&'; }

// An escape read: the character it stands for (one past the first plane is read as its pair of
// surrogates) and how many characters of the text it takes.
struct TEscape
{
  char32_t cCaractere;
  qsizetype nTamanho;
};

// The escape at i, read as one layer of the text: a percent-encoded byte of ASCII, or the bytes of
// one UTF-8 sequence percent-encoded one after another, read whole (bytes that are no valid UTF-8
// stay as they are written); an HTML or XML entity, also a numeric one of any plane; a backslash
// escape and a Unicode escape.
std::optional<TEscape> Escape(QStringView s, qsizetype i);

// Where the string literal opened by the quote (double or single) at iAbre ends: the next quote
// written as it is, past the escapes of the literal as Escape reads them ("\"", "\\"); -1 when it
// is not closed.
qsizetype FimDoLiteral(QStringView sTexto, qsizetype iAbre);

// Positions in a text: 32 bits each, and 32 more only where the text has 4 Gi characters or more.
class TPosicoes
{
public:
  qsizetype Tamanho() const { return qsizetype(vPvBaixos.size()); }
  qsizetype operator[](qsizetype i) const
  {
    return qsizetype(vPvBaixos[size_t(i)]) | (vPvAltos.empty() ? 0 : qsizetype(vPvAltos[size_t(i)]) << 32);
  }
  void Define(qsizetype i, qsizetype iPosicao);
  void Acrescenta(qsizetype iPosicao);

private:
  std::vector<quint32> vPvBaixos;
  std::vector<quint32> vPvAltos;
};

// Marks on some characters of a text, put in the order of the text, and counted at once: a bit a
// character, and the count before each 64 of them.
class TMarcas
{
public:
  void Marca(qsizetype i);
  // How many marks stand before the character i.
  qsizetype Antes(qsizetype i) const
  {
    const size_t iPalavra = size_t(i / 64);
    if (iPalavra >= vPvBits.size())
      return nPvMarcas;
    return vPvAntes[qsizetype(iPalavra)] + qPopulationCount(vPvBits[iPalavra] & ((quint64(1) << (i % 64)) - 1));
  }

private:
  std::vector<quint64> vPvBits;
  TPosicoes vPvAntes; // the marks before each word of vPvBits
  qsizetype nPvMarcas = 0;
};

// Where the text of each character of a reading begins, kept as runs: a run begins at a character
// whose text does not begin right after the one before it, and its characters are one character of
// the text each; so a text with few escapes keeps few. A run is a mark on its first character and how
// far its text is from it. None: each character read is the text's at the same place.
class TInicios
{
public:
  // Given for each character read in order, and for the reading's end.
  void Acrescenta(qsizetype iLido, qsizetype iNoTexto);
  bool Vazio() const { return vPvDesvios.Tamanho() == 0; }
  // Where the text of the character i read begins.
  qsizetype operator()(qsizetype i) const { return Vazio() ? i : i + vPvDesvios[vPvRuns.Antes(i + 1) - 1]; }

private:
  TMarcas vPvRuns;
  TPosicoes vPvDesvios; // of each run: where its text begins, less where it begins in the reading
  qsizetype iPvUltimo = 0;
};

// One layer of a reading as it is read: its characters, where the text of each begins, and how many
// of them read the same whatever follows a cut.
struct TCamada
{
  QStringView sLido;
  const TInicios& Inicios;
  qsizetype iDecidido;
};

// The text as its escapes read it (Escape), layer after layer (a text escaped inside another,
// percent-encoded again and again), up to iMaximoCamadas layers. Each character read keeps where
// the text it was read from begins, so that what is found in the reading is masked in the text. A
// text without escapes is its own reading, kept without a copy. Of a text cut short (bCortado: the
// beginning of a longer one) the reading holds only what reads the same whatever follows the cut.
// fCamada, when given, is shown each layer as it is read, the text itself first.
class TLeitura
{
public:
  TLeitura(const QString& sTexto, bool bCortado, const std::function<void(const TCamada&)>& fCamada = {});
  const QString& Texto() const { return sPvTexto; }
  const QString& Lido() const { return sPvLido; }
  // Whether the text was cut short: a construct of the reading that reaches its end may go on past it.
  bool Cortado() const { return bPvCortado; }
  // Where the text of the character i of the reading begins (i the reading's size: where the part of
  // the text it read ends).
  qsizetype Inicio(qsizetype i) const { return vPvInicios(i); }
  // The span of the text that the characters [iInicio, iFim) of the reading were read from.
  TIntervalo NoTexto(qsizetype iInicio, qsizetype iFim) const { return TIntervalo{Inicio(iInicio), Inicio(iFim)}; }
  // How the character i of the reading was written in the text.
  QStringView Escrita(qsizetype i) const { return QStringView(sPvTexto).mid(Inicio(i), Inicio(i + 1) - Inicio(i)); }

private:
  static constexpr int iMaximoCamadas = 8;
  bool LeCamada();

  const QString& sPvTexto;
  QString sPvLido;
  TInicios vPvInicios;
  bool bPvCortado;
  qsizetype iPvDecidido; // how much of the reading reads the same whatever follows a cut
};

// Where each string literal of a reading ends: the next quote written as its opening one was, not
// one escaped once more inside it (a quote written as itself found without a hash). Kept for the
// quotes alone: a mark a quote, and 16 bits for how far its literal ends (a longer one hashed).
class TFinsDosLiterais
{
public:
  explicit TFinsDosLiterais(const TLeitura& l);
  // Where the literal opened by the quote at iAbre ends; -1 when it is not closed (the text was cut).
  qsizetype operator()(qsizetype iAbre) const
  {
    const qsizetype iOrdem = vPvAspas.Antes(iAbre);
    const quint16 iDistancia = vPvDistancias[size_t(iOrdem)];
    return iDistancia == 0 ? -1 : iDistancia == iLonge ? lPvLongos.value(iOrdem) : iAbre + iDistancia;
  }

private:
  static constexpr quint16 iLonge = 0xffff;
  void Fecha(qsizetype iAbre, qsizetype iFecha);

  TMarcas vPvAspas;
  std::vector<quint16> vPvDistancias;    // of each quote in order; 0 for one not closed
  QHash<qsizetype, qsizetype> lPvLongos; // where the literals of iLonge or more end, by their quote's order
};

} // namespace MascaraWeb

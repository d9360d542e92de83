// QJsonDocument writes a text back from the values it made of it: this file writes as it does,
// character for character, from the text where it stands.
#include "modules/geral/MascaraJson.h"

#include "modules/geral/MascaraJsonLeitura.h"
#include "modules/geral/MascaraNomes.h"
#include "modules/geral/MascaraPedido.h"

#include <QLocale>

#include <algorithm>
#include <limits>
#include <vector>

namespace MascaraWeb {

namespace {

// Calls f with the pieces of s escaped as QJsonDocument writes a string: a quote, a backslash and the
// control characters escaped, a surrogate without its pair as \uXXXX, the rest as it is.
template <class F>
void ParaCadaEscapado(QStringView s, F f)
{
  static const char aHexa[] = "0123456789abcdef";
  qsizetype iDe = 0; // the characters from here on are written as they are
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    char16_t aEscape[6] = {u'\\'};
    qsizetype nEscape = 2;
    if (u < 0x80) {
      if (u >= 0x20 && u != u'"' && u != u'\\')
        continue;
      switch (u) {
      case u'"': aEscape[1] = u'"'; break;
      case u'\\': aEscape[1] = u'\\'; break;
      case 0x8: aEscape[1] = u'b'; break;
      case 0xc: aEscape[1] = u'f'; break;
      case 0xa: aEscape[1] = u'n'; break;
      case 0xd: aEscape[1] = u'r'; break;
      case 0x9: aEscape[1] = u't'; break;
      default:
        aEscape[1] = u'u';
        aEscape[2] = aEscape[3] = u'0';
        aEscape[4] = char16_t(aHexa[u >> 4]);
        aEscape[5] = char16_t(aHexa[u & 0xf]);
        nEscape = 6;
      }
    } else if (ParDeSubstitutos(s, i)) {
      ++i;
      continue;
    } else if (QChar::isSurrogate(u)) {
      aEscape[1] = u'u';
      for (int k = 0; k < 4; ++k)
        aEscape[2 + k] = char16_t(aHexa[(u >> (12 - 4 * k)) & 0xf]);
      nEscape = 6;
    } else {
      continue;
    }
    f(s.mid(iDe, i - iDe));
    f(QStringView(aEscape, nEscape));
    iDe = i + 1;
  }
  f(s.mid(iDe));
}

// The compact text of a JSON number as QJsonDocument writes it: an integer that fits 64 bits as one,
// another number as the shortest text of its double, which is written as an integer when it is one.
QString TextoDeNumero(QStringView sNumero)
{
  const QByteArray baNumero = sNumero.toLatin1();
  const qsizetype iPonto = baNumero.indexOf('.');
  const bool bInteiro =
      !baNumero.contains('e') && !baNumero.contains('E') &&
      (iPonto < 0 || std::all_of(baNumero.begin() + iPonto + 1, baNumero.end(), [](char c) { return c == '0'; }));
  bool bOk = false;
  if (bInteiro) {
    const qlonglong iValor = baNumero.toLongLong(&bOk);
    if (bOk)
      return QString::number(iValor);
  }
  const double dValor = baNumero.toDouble(&bOk);
  if (dValor >= -9223372036854775808.0 && dValor < 9223372036854775808.0 && double(qint64(dValor)) == dValor)
    return QString::number(qint64(dValor));
  return QString::fromLatin1(QByteArray::number(dValor, 'g', QLocale::FloatingPointShortest));
}

// Where a JSON number, true, false or null that begins at i ends.
qsizetype FimDoEscalar(QStringView s, qsizetype i)
{
  while (i < s.size() && s[i] != u',' && s[i] != u'}' && s[i] != u']' && !BrancoJson(s[i]))
    ++i;
  return i;
}

// Whether QJsonDocument writes the inside of a string as it is written: no escape, no control
// character, no surrogate in it.
bool EscritoComoEsta(QStringView sDentro)
{
  return std::none_of(sDentro.begin(), sDentro.end(),
                      [](QChar c) { return c == u'\\' || c.unicode() < 0x20 || c.isSurrogate(); });
}

// The JSON string that begins with the quote at i, read (TextoJsonLido), but for the characters
// written where a request's secret is, in any layer of the reading of the string as it is written:
// those read as one mask wherever they run. So a secret is looked for before the reading rewrites it
// (drops a backslash before a character that begins no escape, reads a surrogate without its pair as
// "?"). pMascarou, when given, tells whether anything was masked.
QString LidoSemSegredos(QStringView s, qsizetype i, const TSegredosDoPedido& segredos, bool* pMascarou = nullptr)
{
  if (segredos.Vazio())
    return TextoJsonLido(s, i);
  const qsizetype iDentro = i + 1;
  const QList<TIntervalo> lTrechos = segredos.Trechos(s.mid(iDentro, FimDaStringJson(s, i) - 1 - iDentro).toString());
  QString sLido;
  TLeitorDeString leitor(s, i);
  qsizetype k = 0; // the first span that does not end before the character read
  bool bNoSegredo = false;
  for (;;) {
    const qsizetype iDe = leitor.Posicao() - iDentro;
    const int u = leitor.Proximo();
    if (u < 0)
      break;
    while (k < lTrechos.size() && lTrechos[k].iFim <= iDe)
      ++k;
    const bool bMascara = k < lTrechos.size() && lTrechos[k].iInicio < leitor.Posicao() - iDentro;
    if (!bMascara)
      sLido += QChar(char16_t(u));
    else if (!bNoSegredo)
      sLido += Mascara();
    bNoSegredo = bMascara;
  }
  if (pMascarou)
    *pMascarou = !lTrechos.isEmpty();
  return sLido;
}

} // namespace

// Where the text is written: the masking's result, or, for the JSON a string carries, the inside of
// that string in the text around it (each piece escaped as a string's characters are).
class TSaidaJson
{
public:
  explicit TSaidaJson(QString& sSaida) : sPvSaida(sSaida) {}
  explicit TSaidaJson(TSaidaJson& deFora) : sPvSaida(deFora.sPvSaida), pPvDeFora(&deFora) {}
  void Escreve(QStringView s)
  {
    if (!pPvDeFora)
      sPvSaida += s;
    else
      ParaCadaEscapado(s, [this](QStringView sPedaco) { pPvDeFora->Escreve(sPedaco); });
  }
  // The result's size, and its end given up (the writing of a scalar cut).
  qsizetype Tamanho() const { return sPvSaida.size(); }
  void Trunca(qsizetype n) { sPvSaida.truncate(n); }

private:
  QString& sPvSaida;
  TSaidaJson* pPvDeFora = nullptr;
};

// The compact text of a document masked: an object's members put in order as QJsonDocument puts
// them, each secret's value that is not null written "***", a string that holds a JSON object or
// array written as that JSON masked.
class TEscritorJson
{
public:
  TEscritorJson(const TDocumentoJson& documento, TJulgamento& julga, TSaidaJson& saida,
                const TSegredosDoPedido& segredos)
      : sPv(documento.sPvTexto), documento(documento), julga(julga), saida(saida), segredos(segredos)
  {}

  // Writes the value at i (where the text was read to: past the value), up to nMinimo characters of
  // the result at least: member after member, a scalar cut at nMinimo (bCortado).
  qsizetype Valor(qsizetype i, qsizetype nMinimo, bool& bCortado)
  {
    if (sPv[i] == u'{')
      return Objeto(i, nMinimo, bCortado);
    if (sPv[i] == u'[')
      return Lista(i, nMinimo, bCortado);
    const qsizetype iFim = sPv[i] == u'"' ? Texto(i) : Escalar(i);
    if (saida.Tamanho() > nMinimo) {
      saida.Trunca(nMinimo);
      bCortado = true;
    }
    return iFim;
  }

private:
  qsizetype PulaBrancos(qsizetype i) const { return PulaBrancosJson(sPv, i); }

  qsizetype Escalar(qsizetype i)
  {
    const qsizetype iFim = FimDoEscalar(sPv, i);
    const QStringView sEscalar = sPv.mid(i, iFim - i);
    if (sEscalar == u"true" || sEscalar == u"false" || sEscalar == u"null")
      saida.Escreve(sEscalar);
    else
      saida.Escreve(TextoDeNumero(sEscalar));
    return iFim;
  }

  // A string as QJsonDocument writes what it read of it (the request's secrets masked first); one
  // that holds a JSON object or array as that JSON's compact text masked (the same text when nothing
  // in it changed).
  qsizetype Texto(qsizetype i)
  {
    const qsizetype iFim = FimDaStringJson(sPv, i);
    const QStringView sDentro = sPv.mid(i + 1, iFim - i - 2);
    const bool bComColchete = sDentro.contains(u'{') || sDentro.contains(u'[');
    saida.Escreve(u"\"");
    if (!bComColchete && EscritoComoEsta(sDentro)) {
      saida.Escreve(sDentro);
      saida.Escreve(u"\"");
      return iFim;
    }
    const QString sLido = LidoSemSegredos(sPv, i, segredos);
    std::optional<TDocumentoJson> interno;
    if (bComColchete)
      interno = TDocumentoJson::Le(sLido);
    if (interno) {
      TSaidaJson dentro(saida);
      bool bCortado = false;
      TEscritorJson(*interno, julga, dentro, segredos)
          .Valor(PulaBrancosJson(interno->sPvTexto, 0), std::numeric_limits<qsizetype>::max(), bCortado);
    } else {
      ParaCadaEscapado(sLido, [this](QStringView sPedaco) { saida.Escreve(sPedaco); });
    }
    saida.Escreve(u"\"");
    return iFim;
  }

  qsizetype Lista(qsizetype i, qsizetype nMinimo, bool& bCortado)
  {
    saida.Escreve(u"[");
    qsizetype j = PulaBrancos(i + 1);
    if (sPv[j] == u']') {
      saida.Escreve(u"]");
      return j + 1;
    }
    for (qsizetype k = 0;; ++k) {
      if (saida.Tamanho() >= nMinimo) {
        bCortado = true;
        return j;
      }
      if (k > 0)
        saida.Escreve(u",");
      j = Valor(j, nMinimo, bCortado);
      if (bCortado)
        return j;
      j = PulaBrancos(j);
      if (sPv[j] == u']') {
        saida.Escreve(u"]");
        return j + 1;
      }
      j = PulaBrancos(j + 1);
    }
  }

  // Where the value of a member that begins at i ends: a container by the end the reading noted.
  qsizetype FimDoValor(qsizetype i) const
  {
    if (sPv[i] == u'"')
      return FimDaStringJson(sPv, i);
    if (sPv[i] != u'{' && sPv[i] != u'[')
      return FimDoEscalar(sPv, i);
    qsizetype iDe = 0;
    qsizetype iAte = documento.vPvInicios.Tamanho(); // the container is in [iDe, iAte)
    while (iAte - iDe > 1) {
      const qsizetype iMeio = iDe + (iAte - iDe) / 2;
      (documento.vPvInicios[iMeio] <= i ? iDe : iAte) = iMeio;
    }
    return documento.vPvFins[iDe];
  }

  // Compares two names as QJsonDocument orders them: by their UTF-16 characters when both hold a
  // backslash, else by their code points.
  int ComparaNomes(qsizetype iA, qsizetype iB) const
  {
    const bool bUtf16 = Utf16(iA) && Utf16(iB);
    TLeitorDeString a(sPv, Posicao(iA));
    TLeitorDeString b(sPv, Posicao(iB));
    for (;;) {
      const int u = bUtf16 ? a.Proximo() : a.ProximoCaractere();
      const int v = bUtf16 ? b.Proximo() : b.ProximoCaractere();
      if (u != v)
        return u < v ? -1 : 1;
      if (u < 0)
        return 0;
    }
  }
  // A member noted by where its name begins, negated (less one) when the name holds a backslash.
  static qsizetype Posicao(qsizetype iNota) { return iNota < 0 ? -iNota - 1 : iNota; }
  static bool Utf16(qsizetype iNota) { return iNota < 0; }

  qsizetype Objeto(qsizetype i, qsizetype nMinimo, bool& bCortado)
  {
    std::vector<qsizetype> vMembros;
    qsizetype j = PulaBrancos(i + 1);
    while (sPv[j] == u'"') {
      bool bBarra = false;
      const qsizetype iNome = j;
      j = PulaBrancos(PulaBrancos(FimDaStringJson(sPv, j, &bBarra)) + 1);
      vMembros.push_back(bBarra ? -iNome - 1 : iNome);
      j = PulaBrancos(FimDoValor(j));
      if (sPv[j] == u',')
        j = PulaBrancos(j + 1);
    }
    const qsizetype iFim = j + 1;
    std::stable_sort(vMembros.begin(), vMembros.end(),
                     [this](qsizetype a, qsizetype b) { return ComparaNomes(a, b) < 0; });
    // Of a name repeated, the last member.
    std::vector<qsizetype> vUnicos;
    for (size_t k = 0; k < vMembros.size(); ++k)
      if (k + 1 == vMembros.size() || ComparaNomes(vMembros[k], vMembros[k + 1]) != 0)
        vUnicos.push_back(vMembros[k]);
    vMembros = {};
    saida.Escreve(u"{");
    for (size_t k = 0; k < vUnicos.size(); ++k) {
      if (saida.Tamanho() >= nMinimo) {
        bCortado = true;
        return iFim;
      }
      if (k > 0)
        saida.Escreve(u",");
      const qsizetype iNome = Posicao(vUnicos[k]);
      const qsizetype iFimNome = FimDaStringJson(sPv, iNome);
      const QString sNome = TextoJsonLido(sPv, iNome);
      // The name judged as read, written with the request's secrets masked where its reading rewrites it.
      const bool bComoEsta = segredos.Vazio() || EscritoComoEsta(sPv.mid(iNome + 1, iFimNome - iNome - 2));
      saida.Escreve(u"\"");
      ParaCadaEscapado(bComoEsta ? sNome : LidoSemSegredos(sPv, iNome, segredos),
                       [this](QStringView sPedaco) { saida.Escreve(sPedaco); });
      saida.Escreve(u"\":");
      const qsizetype iValor = PulaBrancos(PulaBrancos(iFimNome) + 1);
      if (sPv[iValor] != u'n' && julga(sNome))
        saida.Escreve(u"\"***\"");
      else
        Valor(iValor, nMinimo, bCortado);
      if (bCortado)
        return iFim;
    }
    saida.Escreve(u"}");
    return iFim;
  }

  QStringView sPv;
  const TDocumentoJson& documento;
  TJulgamento& julga;
  TSaidaJson& saida;
  const TSegredosDoPedido& segredos;
};

QString TDocumentoJson::Escreve(qsizetype nMinimo, bool& bCortado, const TSegredosDoPedido& segredos) const
{
  QString sSaida;
  TSaidaJson saida(sSaida);
  TJulgamento julga;
  bCortado = false;
  TEscritorJson(*this, julga, saida, segredos).Valor(PulaBrancosJson(sPvTexto, 0), nMinimo, bCortado);
  return sSaida;
}

std::optional<QString> JsonCompacto(QStringView s)
{
  const std::optional<TDocumentoJson> documento = TDocumentoJson::Le(s);
  if (!documento)
    return std::nullopt;
  bool bCortado = false;
  return documento->Escreve(std::numeric_limits<qsizetype>::max(), bCortado, TSegredosDoPedido::Nenhum());
}

QString EscapaJson(QStringView s)
{
  QString sEscapado;
  ParaCadaEscapado(s, [&sEscapado](QStringView sPedaco) { sEscapado += sPedaco; });
  return sEscapado;
}

namespace {

// A literal of a text masked as JSON, when it is one JSON string that holds a JSON object or array
// with something to mask (a request's secret in its writing too): written on sResultado after sAntes;
// false, and sResultado as it was, when it is not.
bool MascaraLiteral(QStringView sLiteral, QStringView sAntes, TJulgamento& julga, const TSegredosDoPedido& segredos,
                    QString& sResultado)
{
  if (!UmValorJson(sLiteral))
    return false;
  bool bMascarou = false;
  const QString sLido = LidoSemSegredos(sLiteral, 0, segredos, &bMascarou);
  const std::optional<TDocumentoJson> interno = TDocumentoJson::Le(sLido);
  if (!interno)
    return false;
  const qsizetype iAntes = sResultado.size();
  sResultado += sAntes;
  const qsizetype iInicio = sResultado.size();
  TSaidaJson saida(sResultado);
  saida.Escreve(u"\"");
  TSaidaJson dentro(saida);
  bool bCortado = false;
  TEscritorJson(*interno, julga, dentro, segredos)
      .Valor(PulaBrancosJson(sLido, 0), std::numeric_limits<qsizetype>::max(), bCortado);
  saida.Escreve(u"\"");
  // Nothing masked nor rewritten: the JSON written is the string read, and its writing the same.
  qsizetype j = iInicio + 1;
  bool bIgual = true;
  ParaCadaEscapado(sLido, [&](QStringView sPedaco) {
    bIgual = bIgual && QStringView(sResultado).mid(j, sPedaco.size()) == sPedaco;
    j += sPedaco.size();
  });
  if (!bMascarou && bIgual && j + 1 == sResultado.size()) {
    sResultado.truncate(iAntes);
    return false;
  }
  return true;
}

} // namespace

QString MascaraLiteraisJson(const QString& sTexto, qsizetype nMinimo, bool& bCortado, const TSegredosDoPedido& segredos)
{
  TJulgamento julga;
  QString sResultado;
  qsizetype iFim = 0;
  qsizetype iAte = sTexto.size(); // where the text was read to
  for (qsizetype iAbre = sTexto.indexOf(u'"'); iAbre >= 0;) {
    if (sResultado.size() + iAbre - iFim >= nMinimo) {
      iAte = iAbre;
      break;
    }
    const qsizetype iFecha = FimDoLiteral(sTexto, iAbre);
    if (iFecha < 0)
      break;
    if (!MascaraLiteral(QStringView(sTexto).mid(iAbre, iFecha + 1 - iAbre), QStringView(sTexto).mid(iFim, iAbre - iFim),
                        julga, segredos, sResultado)) {
      iAbre = iFecha;
      continue;
    }
    iFim = iFecha + 1;
    iAbre = sTexto.indexOf(u'"', iFim);
  }
  const qsizetype nResto = std::min(iAte - iFim, std::max(nMinimo - sResultado.size(), qsizetype(0)));
  bCortado = iFim + nResto < sTexto.size();
  if (iFim == 0 && !bCortado)
    return sTexto;
  sResultado += QStringView(sTexto).mid(iFim, nResto);
  return sResultado;
}

QString MascaraTextoJson(const QString& sTexto, const TSegredosDoPedido& segredos)
{
  bool bCortado = false;
  if (const std::optional<TDocumentoJson> documento = TDocumentoJson::Le(sTexto))
    return documento->Escreve(std::numeric_limits<qsizetype>::max(), bCortado, segredos);
  return MascaraLiteraisJson(sTexto, std::numeric_limits<qsizetype>::max(), bCortado, segredos);
}

} // namespace MascaraWeb

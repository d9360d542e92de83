// What the SQL monitor may keep of a web request's address, body and answer: the values of one
// list of secret and personal names masked wherever a name comes with its value. Every pass is
// linear in the text: no pattern backtracks over a whole payload, and a name's value is looked
// for only once the name is known to be sensitive.
#include "modules/geral/GeralWeb.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr qsizetype iMaximoTrace = 2000;
// The most times an item's value is percent-decoded to be read.
constexpr int iMaximoCodificacoes = 3;
const QString sMascara = QStringLiteral("***");
// The longest name in quotes judged: a longer literal is a text. Literals opened by quotes written
// in many ways run over one another; each is judged in no more than this.
constexpr qsizetype iMaximoNome = 64;

// Calls f with each word of a name: runs of letters, split where a small letter meets a capital
// ("codigo|Pin") and before the capital that begins a word of small letters after other capitals
// ("CEP|Entrega"; a plural "s" alone stays: "CEPs").
template <class F>
void ParaCadaPalavra(QStringView sNome, F f)
{
  const qsizetype n = sNome.size();
  qsizetype i = 0;
  while (i < n) {
    if (!sNome[i].isLetter()) {
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    for (; j < n && sNome[j].isLetter(); ++j) {
      if (sNome[j].isUpper() && sNome[j - 1].isLower())
        break;
      if (sNome[j].isUpper() && sNome[j - 1].isUpper() && j + 1 < n && sNome[j + 1].isLower() &&
          !(sNome[j + 1] == u's' && (j + 2 == n || !sNome[j + 2].isLower())))
        break;
    }
    f(sNome.mid(i, j - i));
    i = j;
  }
}

// The names whose values a trace never shows, in one list for every place a name comes with its
// value (JSON keys, query, fragment and form items, headers, XML elements and attributes, "name":
// value and name = value pairs of any text): secrets (passwords, keys, tokens, credentials and
// cards by their many names) and personal data. A name is taken as its form decodes it and
// compared by its letters and digits alone, in lower case and without accents, whatever joins its
// words ("api_key", "e-mail", "sen\"ha", "endereço"), by part of the name; the short names that
// are also parts of ordinary words ("Accept", "spinner", "opinião", "author", "discard") only as a
// word of their own, alone or in the plural ("CEP", "cep_entrega", "enderecoCep", "PIN",
// "codigoPin", "otp", "X-Auth", "cardNumber").
bool ChaveSensivel(const QString& sChave)
{
  static const char* const aPartes[] = {
      "senha",         "password", "passwd",  "pass",     "pwd",        "segredo",     "token",      "secret",
      "authorization", "key",      "chave",   "cookie",   "credencial", "credenciais", "credential", "cvv",
      "cvc",           "cartao",   "cartoes", "cpf",      "cnpj",       "cgc",         "nome",       "email",
      "telefone",      "fone",     "celular", "endereco", "bairro",     "nascimento"};
  static const QLatin1StringView aPalavras[] = {QLatin1StringView("cep"), QLatin1StringView("pin"),
                                                QLatin1StringView("otp"), QLatin1StringView("auth"),
                                                QLatin1StringView("card")};
  const bool bAscii = std::all_of(sChave.begin(), sChave.end(), [](QChar c) { return c.unicode() < 0x80; });
  QString sLetras;
  sLetras.reserve(sChave.size());
  for (const QChar c : bAscii ? sChave : sChave.normalized(QString::NormalizationForm_D))
    if (c.isLetterOrNumber())
      sLetras += c.toLower();
  for (const char* p : aPartes)
    if (sLetras.contains(QLatin1String(p)))
      return true;
  bool bSensivel = false;
  ParaCadaPalavra(sChave, [&](QStringView sPalavra) {
    for (QLatin1StringView p : aPalavras) {
      const bool bPlural = sPalavra.size() == p.size() + 1 && sPalavra.endsWith(u's', Qt::CaseInsensitive);
      bSensivel = bSensivel || sPalavra.chopped(bPlural ? 1 : 0).compare(p, Qt::CaseInsensitive) == 0;
    }
  });
  return bSensivel;
}

// ChaveSensivel of the names of one text, each judged once (the names of a payload repeat: the keys
// of an array's objects). The names kept are forgotten when many, so that a text of names all
// different keeps no table of them.
class TJulgamento
{
public:
  bool operator()(const QString& sNome)
  {
    auto it = lPvJulgados.constFind(sNome);
    if (it == lPvJulgados.cend()) {
      if (lPvJulgados.size() >= iMaximoJulgados)
        lPvJulgados.clear();
      it = lPvJulgados.insert(sNome, ChaveSensivel(sNome));
    }
    return *it;
  }

private:
  static constexpr qsizetype iMaximoJulgados = 1024;
  QHash<QString, bool> lPvJulgados;
};

// A span of a text, or of its reading.
struct TIntervalo
{
  qsizetype iInicio;
  qsizetype iFim;
};

// A span of the text and what takes its place.
struct TTrecho
{
  qsizetype iInicio;
  qsizetype iFim;
  QString sTexto = sMascara;
};

// The spans that fTrecho picks from the matches of re (none keeps the match as it is) take the
// place fTrecho gives them; a match that begins inside a span already replaced is left to it.
// Of a text cut short (bCortado: the beginning of a longer one) only what the rest could not change
// is given: the result ends before a match that more text could make or lengthen (PCRE2's partial
// match), that reaches the cut, or whose span does.
template <class F>
QString MascaraTrechos(const QString& sTexto, const QRegularExpression& re, bool bCortado, F fTrecho)
{
  QString sResultado;
  qsizetype iFim = 0;
  qsizetype iAte = sTexto.size();
  bool bTrocou = false;
  const auto tipo = bCortado ? QRegularExpression::PartialPreferFirstMatch : QRegularExpression::NormalMatch;
  for (const QRegularExpressionMatch& m : re.globalMatch(sTexto, 0, tipo)) {
    const bool bNoCorte = bCortado && (m.hasPartialMatch() || m.capturedEnd() == sTexto.size());
    std::optional<TTrecho> trecho;
    if (!bNoCorte && m.capturedStart() >= iFim)
      trecho = fTrecho(m);
    if (bNoCorte || (bCortado && trecho && trecho->iFim == sTexto.size())) {
      iAte = std::max(m.capturedStart(), iFim);
      break;
    }
    if (!trecho || trecho->iInicio < iFim)
      continue;
    sResultado += QStringView(sTexto).mid(iFim, trecho->iInicio - iFim);
    sResultado += trecho->sTexto;
    iFim = trecho->iFim;
    bTrocou = true;
  }
  if (!bTrocou && iAte == sTexto.size())
    return sTexto;
  sResultado += QStringView(sTexto).mid(iFim, iAte - iFim);
  return sResultado;
}

// A value that may be shown: neither empty nor null.
bool ValorComConteudo(QStringView sValor) { return !sValor.isEmpty() && sValor != u"null"; }

// The text as one JSON value (an object, an array, or a scalar such as a reply that is one quoted
// JSON text), read inside an array so that a scalar is taken too.
std::optional<QJsonValue> ValorJson(QStringView sTexto)
{
  QByteArray baJson = "[";
  baJson += sTexto.toUtf8();
  baJson += ']';
  QJsonParseError erro;
  const QJsonDocument doc = QJsonDocument::fromJson(baJson, &erro);
  if (erro.error != QJsonParseError::NoError || doc.array().size() != 1)
    return std::nullopt;
  return doc.array().first();
}

// Whether the text may be one JSON object or array: what QJsonDocument reads as one begins and ends
// with a bracket, past JSON's blanks (a space, a tab, a line break, a carriage return) alone.
bool PareceObjetoJson(QStringView sTexto)
{
  const auto BrancoJson = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  const auto itInicio = std::find_if_not(sTexto.begin(), sTexto.end(), BrancoJson);
  const auto itFim = std::find_if_not(sTexto.rbegin(), sTexto.rend(), BrancoJson);
  return itInicio != sTexto.end() && (*itInicio == u'{' || *itInicio == u'[') && (*itFim == u'}' || *itFim == u']');
}

// The text as one JSON object or array, when it is one.
std::optional<QJsonValue> ObjetoJson(QStringView sTexto)
{
  std::optional<QJsonValue> valor;
  if (PareceObjetoJson(sTexto))
    valor = ValorJson(sTexto);
  if (valor && !valor->isObject() && !valor->isArray())
    valor.reset();
  return valor;
}

QString TextoJson(const QJsonValue& v)
{
  const QByteArray ba = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(QByteArrayView(ba).sliced(1, ba.size() - 2));
}

// Whether the member sNome: valor of an object is masked whole: a secret's name with a value that is
// not null.
bool MembroSecreto(const QString& sNome, const QJsonValue& valor, TJulgamento& julga)
{
  return !valor.isNull() && julga(sNome);
}

bool MascaraJson(QJsonValue& v, TJulgamento& julga);

// MascaraJson of a member of an object or an array, in place: a container taken out of it while it
// is masked, so that it is changed where it is and not copied.
bool MascaraMembro(QJsonValueRef membro, TJulgamento& julga)
{
  if (!membro.isObject() && !membro.isArray() && !membro.isString())
    return false;
  QJsonValue valor = membro;
  if (!valor.isString())
    membro = QJsonValue();
  const bool bMudou = MascaraJson(valor, julga);
  if (bMudou || !valor.isString())
    membro = std::move(valor);
  return bMudou;
}

// Masks v in place: the values of secrets' names in its objects, and the strings that hold a JSON
// object or array (a field carrying a serialised object), masked as JSON too and kept as their
// compact text; true when v changed. v's containers are changed where they are: v left their only
// owner, they are not copied.
bool MascaraJson(QJsonValue& v, TJulgamento& julga)
{
  bool bMudou = false;
  if (v.isObject()) {
    QJsonObject obj = v.toObject();
    v = QJsonValue();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      if (!MembroSecreto(it.key(), it.value(), julga)) {
        bMudou = MascaraMembro(it.value(), julga) || bMudou;
      } else if (it.value() != QJsonValue(sMascara)) {
        it.value() = sMascara;
        bMudou = true;
      }
    }
    v = std::move(obj);
  } else if (v.isArray()) {
    QJsonArray a = v.toArray();
    v = QJsonValue();
    for (qsizetype i = 0; i < a.size(); ++i)
      bMudou = MascaraMembro(a[i], julga) || bMudou;
    v = std::move(a);
  } else if (v.isString()) {
    const QString sTexto = v.toString();
    std::optional<QJsonValue> interno = ObjetoJson(sTexto);
    if (interno) {
      MascaraJson(*interno, julga);
      QString sMascarado = TextoJson(*interno);
      bMudou = sMascarado != sTexto;
      if (bMudou)
        v = std::move(sMascarado);
    }
  }
  return bMudou;
}

// The compact text of v masked as MascaraJson masks it, written on sSaida member by member up to
// nMinimo characters at least (bCortado when the rest was left out), so that only what is written is
// masked: the punctuation between the members is the compact text's, each key and value is written
// by QJsonDocument.
void EscreveJsonMascarado(const QJsonValue& v, qsizetype nMinimo, TJulgamento& julga, QString& sSaida, bool& bCortado)
{
  if (!v.isObject() && !v.isArray()) {
    QJsonValue valor = v;
    MascaraJson(valor, julga);
    sSaida += TextoJson(valor);
    if (sSaida.size() > nMinimo) {
      sSaida.truncate(nMinimo);
      bCortado = true;
    }
    return;
  }
  const bool bObjeto = v.isObject();
  const QJsonObject obj = v.toObject();
  const QJsonArray a = v.toArray();
  sSaida += bObjeto ? u'{' : u'[';
  auto itMembro = obj.begin();
  for (qsizetype i = 0; i < (bObjeto ? obj.size() : a.size()); ++i) {
    if (sSaida.size() >= nMinimo) {
      bCortado = true;
      return;
    }
    if (i > 0)
      sSaida += u',';
    if (!bObjeto) {
      EscreveJsonMascarado(a[i], nMinimo, julga, sSaida, bCortado);
    } else {
      sSaida += TextoJson(itMembro.key()) + u':';
      if (MembroSecreto(itMembro.key(), itMembro.value(), julga))
        sSaida += TextoJson(sMascara);
      else
        EscreveJsonMascarado(itMembro.value(), nMinimo, julga, sSaida, bCortado);
      ++itMembro;
    }
    if (bCortado)
      return;
  }
  sSaida += bObjeto ? u'}' : u']';
}

int Hexa(QChar c)
{
  const char16_t u = c.unicode();
  return u >= u'0' && u <= u'9'   ? u - u'0'
         : u >= u'a' && u <= u'f' ? u - u'a' + 10
         : u >= u'A' && u <= u'F' ? u - u'A' + 10
                                  : -1;
}

// What an escape (Escape) begins with.
bool InicioDeEscape(QChar c) { return c == u'%' || c == u'\\' || c == u'&'; }

// The character the escape at i stands for, read as one layer of the text, and its length: a
// percent-encoded character of ASCII (a byte above it is part of a UTF-8 sequence, and stays), an
// HTML or XML entity, a backslash escape and a Unicode escape.
std::optional<std::pair<QChar, qsizetype>> Escape(QStringView s, qsizetype i)
{
  if (!InicioDeEscape(s[i]))
    return std::nullopt;
  const qsizetype n = s.size();
  const auto Numero = [&](qsizetype iInicio, qsizetype nDigitos, int iBase) -> int {
    int iValor = 0;
    for (qsizetype j = iInicio; j < iInicio + nDigitos; ++j) {
      const int iDigito = j < n ? Hexa(s[j]) : -1;
      if (iDigito < 0 || iDigito >= iBase)
        return -1;
      iValor = iValor * iBase + iDigito;
    }
    return iValor;
  };
  if (s[i] == u'%') {
    const int iByte = Numero(i + 1, 2, 16);
    if (iByte >= 0 && iByte < 0x80)
      return std::pair{QChar(iByte), qsizetype(3)};
  } else if (s[i] == u'\\' && i + 1 < n) {
    if (QStringView(u"\"'\\/").contains(s[i + 1]))
      return std::pair{s[i + 1], qsizetype(2)};
    const int iUnicode = s[i + 1] == u'u' ? Numero(i + 2, 4, 16) : -1;
    if (iUnicode >= 0)
      return std::pair{QChar(iUnicode), qsizetype(6)};
  } else if (s[i] == u'&') {
    static const std::pair<QStringView, QChar> Entidades[] = {
        {u"&quot;", u'"'}, {u"&apos;", u'\''}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}};
    for (const auto& [sEntidade, c] : Entidades)
      if (s.mid(i).startsWith(sEntidade))
        return std::pair{c, sEntidade.size()};
    // &#n; and &#xn; of a character of the first plane.
    const bool bHexa = i + 2 < n && s[i + 1] == u'#' && (s[i + 2] == u'x' || s[i + 2] == u'X');
    const qsizetype iDigitos = i + (bHexa ? 3 : 2);
    if (i + 1 < n && s[i + 1] == u'#') {
      // Its ";" looked for among the next digits only: a text of "&#" never closed is read once.
      const qsizetype nDigitos = s.mid(iDigitos, 6).indexOf(u';');
      const int iValor = nDigitos > 0 ? Numero(iDigitos, nDigitos, bHexa ? 16 : 10) : -1;
      if (iValor >= 0 && iValor < 0x10000)
        return std::pair{QChar(iValor), iDigitos + nDigitos + 1 - i};
    }
  }
  return std::nullopt;
}

// Where the string literal opened by the quote (double or single) at iAbre ends: the next quote
// written as it is, past the escapes of the literal as TLeitura reads them ("\"", "\\"); -1 when
// it is not closed.
qsizetype FimDoLiteral(QStringView sTexto, qsizetype iAbre)
{
  for (qsizetype i = iAbre + 1; i < sTexto.size();) {
    if (sTexto[i] == sTexto[iAbre])
      return i;
    const auto escape = InicioDeEscape(sTexto[i]) ? Escape(sTexto, i) : std::nullopt;
    i += escape ? escape->second : 1;
  }
  return -1;
}

// The string literals of a text that is not one JSON object or array (a reply that is one quoted
// JSON text, an error text that quotes one), masked as JSON only where they hold JSON with something
// to mask. A literal with nothing to mask may have been opened by a stray quote: its closing quote is
// tried as the opening of the next one, so a quoted JSON after an unbalanced quote is still found.
// The result is given up to nMinimo characters at least: bCortado when the rest was left out.
QString MascaraLiteraisJson(const QString& sTexto, qsizetype nMinimo, bool& bCortado)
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
    std::optional<QJsonValue> literal = ValorJson(QStringView(sTexto).mid(iAbre, iFecha + 1 - iAbre));
    if (!literal || !MascaraJson(*literal, julga)) {
      iAbre = iFecha;
      continue;
    }
    sResultado += QStringView(sTexto).mid(iFim, iAbre - iFim);
    sResultado += TextoJson(*literal);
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

// A text that is one JSON object or array, masked as JSON and written compact; the string literals
// of any other text where they hold JSON with something to mask (MascaraLiteraisJson).
QString MascaraTextoJson(const QString& sTexto)
{
  if (std::optional<QJsonValue> valor = ObjetoJson(sTexto)) {
    TJulgamento julga;
    MascaraJson(*valor, julga);
    return TextoJson(*valor);
  }
  bool bCortado = false;
  return MascaraLiteraisJson(sTexto, std::numeric_limits<qsizetype>::max(), bCortado);
}

// The password of an address's user part ("https://usuario:senha@host/").
QString MascaraUsuarioUrl(const QString& sTexto, bool bCortado)
{
  static const QRegularExpression reUsuario(
      QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/?#@\\s:\"]*:)[^/?#@\\s\"]+@"));
  return MascaraTrechos(sTexto, reUsuario, bCortado, [](const QRegularExpressionMatch& m) {
    return std::optional<TTrecho>(TTrecho{m.capturedEnd(1), m.capturedEnd() - 1});
  });
}

QString MascaraTexto(const QString& sTexto, bool bDecodificaItens);

// A name or value of a query string or a form body as the server reads it: "+" is a blank, then
// %XX the byte it encodes, a UTF-8 sequence read whole. Not TLeitura's reading: an item's value is
// decoded to be masked by every pass as a text of its own and encoded again, its JSON rewritten
// ("%7B+%22token%22+%3A+..." comes back as "%7B%22token%22%3A..."), where TLeitura masks in place
// and reads ASCII only, each character tied to the span it was read from.
QString DecodificaItem(QString sItem) { return QUrl::fromPercentEncoding(sItem.replace(u'+', u' ').toUtf8()); }

// Whether the value of an item is no form's (a form encodes its quotes) but a script's or a
// literal's: one cut at a quote, a separator's ">" or "=" and blanks with nothing after them in the
// item ("senha=> ..."), or a literal in single quotes after them (senha='...', senha=>b'...',
// senha=\'...'). MascaraNomesEValores reads those whole.
bool ValorDeOutroTexto(const QString& sTexto, const QRegularExpressionMatch& m)
{
  static const QRegularExpression reOutro(QStringLiteral("^[=>]?\\+*(?:[bBuUrRfF]{0,2}\\\\*'|$)"));
  return sTexto.mid(m.capturedEnd(3), 1) == u"\"" || reOutro.match(m.capturedView(3)).hasMatch();
}

// Items of a query string, of an address's fragment or of a form body, its first item included
// ("senha=...&usuario=...", "?token=...", "#access_token=..."): a sensitive name's value is
// masked; an encoded value (JSON carried in a query item or a form, also encoded twice) is
// decoded, masked as a text of its own and encoded again as it was when something in it was
// masked.
QString MascaraItens(const QString& sTexto, bool bDecodificaItens, bool bCortado)
{
  static const QRegularExpression reItem(QStringLiteral("(^|[?&#])([^=&#?\\s\"]+)=([^&#\\s\"]*)"));
  return MascaraTrechos(sTexto, reItem, bCortado, [&](const QRegularExpressionMatch& m) {
    std::optional<TTrecho> trecho;
    const QString sValor = m.captured(3);
    if (!ValorComConteudo(sValor) || ValorDeOutroTexto(sTexto, m))
      return trecho;
    if (ChaveSensivel(DecodificaItem(m.captured(2)))) {
      trecho = TTrecho{m.capturedStart(3), m.capturedEnd(3)};
    } else if (bDecodificaItens && (sValor.contains(u'%') || sValor.contains(u'+'))) {
      // Decoded as many times as it was encoded (JSON encoded again inside another item), up to
      // iMaximoCodificacoes.
      QString sDecodificado = DecodificaItem(sValor);
      int nCodificacoes = 1;
      for (; nCodificacoes < iMaximoCodificacoes && sDecodificado.contains(u'%'); ++nCodificacoes) {
        const QString sMais = DecodificaItem(sDecodificado);
        if (sMais == sDecodificado)
          break;
        sDecodificado = sMais;
      }
      QString sMascarado = MascaraTexto(sDecodificado, false);
      if (sMascarado != sDecodificado) {
        for (int i = 0; i < nCodificacoes; ++i)
          sMascarado = QString::fromLatin1(QUrl::toPercentEncoding(sMascarado, QByteArrayLiteral("*")));
        trecho = TTrecho{m.capturedStart(3), m.capturedEnd(3), sMascarado};
      }
    }
    return trecho;
  });
}

// Header lines with or without a blank after the colon ("Authorization:Bearer ..."), their value
// to the end of the line (so that a header after another name on its line is still seen).
QString MascaraCabecalhos(const QString& sTexto, bool bCortado)
{
  static const QRegularExpression reCabecalho(
      QStringLiteral("\\b([A-Za-z][A-Za-z0-9_-]*)[ \\t]*:[ \\t]*(?=[^\\r\\n])"));
  return MascaraTrechos(sTexto, reCabecalho, bCortado, [&](const QRegularExpressionMatch& m) {
    std::optional<TTrecho> trecho;
    if (ChaveSensivel(m.captured(1))) {
      qsizetype iFim = m.capturedEnd();
      while (iFim < sTexto.size() && sTexto[iFim] != u'\r' && sTexto[iFim] != u'\n')
        ++iFim;
      // A value cut with its line may go on past the cut.
      if (ValorComConteudo(QStringView(sTexto).mid(m.capturedEnd(), iFim - m.capturedEnd())) ||
          (bCortado && iFim == sTexto.size()))
        trecho = TTrecho{m.capturedEnd(), iFim};
    }
    return trecho;
  });
}

// How a character read was written, compared without regard to case ("%2f", "%2F"); hashed with the
// process's seed, so that no text can be crafted to make its writings collide.
struct TEscrita
{
  QStringView sEscrita;
  bool operator==(const TEscrita& e) const { return sEscrita.compare(e.sEscrita, Qt::CaseInsensitive) == 0; }
};

size_t qHash(const TEscrita& e, size_t iSemente)
{
  QVarLengthArray<char16_t, 32> aMinusculas;
  for (const QChar c : e.sEscrita)
    aMinusculas.append(char16_t(c.toCaseFolded().unicode()));
  return qHash(QStringView(aMinusculas.data(), aMinusculas.size()), iSemente);
}

// Positions in a text: 32 bits each, and 32 more only where the text has 4 Gi characters or more.
class TPosicoes
{
public:
  // n positions of up to iMaior, each 0 until defined.
  void Redimensiona(qsizetype n, qsizetype iMaior)
  {
    vPvBaixos.resize(size_t(n));
    if (quint64(iMaior) > std::numeric_limits<quint32>::max())
      vPvAltos.resize(size_t(n));
  }
  qsizetype Tamanho() const { return qsizetype(vPvBaixos.size()); }
  qsizetype operator[](qsizetype i) const
  {
    return qsizetype(vPvBaixos[size_t(i)]) | (vPvAltos.empty() ? 0 : qsizetype(vPvAltos[size_t(i)]) << 32);
  }
  void Define(qsizetype i, qsizetype iPosicao)
  {
    vPvBaixos[size_t(i)] = quint32(iPosicao);
    if (!vPvAltos.empty())
      vPvAltos[size_t(i)] = quint32(quint64(iPosicao) >> 32);
  }
  void Acrescenta(qsizetype iPosicao)
  {
    if (vPvAltos.empty() && quint64(iPosicao) > std::numeric_limits<quint32>::max())
      vPvAltos.resize(vPvBaixos.size());
    vPvBaixos.push_back(quint32(iPosicao));
    if (!vPvAltos.empty())
      vPvAltos.push_back(quint32(quint64(iPosicao) >> 32));
  }

private:
  std::vector<quint32> vPvBaixos;
  std::vector<quint32> vPvAltos;
};

// Where the text of each character of a reading begins, kept as runs: a run begins at a character
// whose text does not begin right after the one before it, and its characters are one character of
// the text each; so a text with few escapes keeps few. None: each character read is the text's at
// the same place.
class TInicios
{
public:
  // Given for each character read in order, and for the reading's end.
  void Acrescenta(qsizetype iLido, qsizetype iNoTexto)
  {
    if (vPvLidos.Tamanho() == 0 || iNoTexto != iPvUltimo + 1) {
      vPvLidos.Acrescenta(iLido);
      vPvNoTexto.Acrescenta(iNoTexto);
      iPvAte = 0;
    }
    iPvUltimo = iNoTexto;
  }
  bool Vazio() const { return vPvLidos.Tamanho() == 0; }
  // Where the text of the character i read begins; looked up in order, each run is found after the
  // last one found.
  qsizetype operator()(qsizetype i) const
  {
    if (Vazio())
      return i;
    if (i < iPvDe || i >= iPvAte)
      ProcuraRun(i);
    return iPvNoTextoDe + (i - iPvDe);
  }

private:
  // The run of the character i read: the one after the last one found, or found by halves.
  void ProcuraRun(qsizetype i) const
  {
    const qsizetype nRuns = vPvLidos.Tamanho();
    qsizetype iRun = iPvRun + 1;
    if (iRun >= nRuns || vPvLidos[iRun] > i || (iRun + 1 < nRuns && vPvLidos[iRun + 1] <= i)) {
      iRun = 0;
      qsizetype iAte = nRuns; // the run is in [iRun, iAte)
      while (iAte - iRun > 1) {
        const qsizetype iMeio = iRun + (iAte - iRun) / 2;
        (vPvLidos[iMeio] <= i ? iRun : iAte) = iMeio;
      }
    }
    iPvRun = iRun;
    iPvDe = vPvLidos[iRun];
    iPvAte = iRun + 1 < nRuns ? vPvLidos[iRun + 1] : std::numeric_limits<qsizetype>::max();
    iPvNoTextoDe = vPvNoTexto[iRun];
  }

  TPosicoes vPvLidos;   // where each run begins in the reading
  TPosicoes vPvNoTexto; // and in the text
  qsizetype iPvUltimo = 0;
  // The run found last: its number, where it begins and ends in the reading and begins in the text.
  mutable qsizetype iPvRun = -1;
  mutable qsizetype iPvDe = 0;
  mutable qsizetype iPvAte = 0;
  mutable qsizetype iPvNoTextoDe = 0;
};

// The text as its escapes read it (Escape), layer after layer (a text escaped inside another,
// percent-encoded again and again), up to iMaximoCamadas layers. Each character read keeps where
// the text it was read from begins, so that what is found in the reading is masked in the text. A
// text without escapes is its own reading, kept without a copy. Of a text cut short (bCortado: the
// beginning of a longer one) the reading holds only what reads the same whatever follows the cut.
class TLeitura
{
public:
  TLeitura(const QString& sTexto, bool bCortado);
  const QString& Lido() const { return sPvLido; }
  // Whether the text was cut short: a construct of the reading that reaches its end may go on past it.
  bool Cortado() const { return bPvCortado; }
  // The span of the text that the characters [iInicio, iFim) of the reading were read from.
  TIntervalo NoTexto(qsizetype iInicio, qsizetype iFim) const { return TIntervalo{Inicio(iInicio), Inicio(iFim)}; }
  // How the character i of the reading was written in the text.
  QStringView Escrita(qsizetype i) const { return QStringView(sPvTexto).mid(Inicio(i), Inicio(i + 1) - Inicio(i)); }
  // The text read as [0, iAte) of the reading, with the spans of the reading in lLidos masked, in the
  // order of their beginning; one that begins inside a span masked already is left to it, one that
  // ends past iAte ends the text where it begins.
  QString Mascara(QList<TIntervalo> lLidos, qsizetype iAte) const;

private:
  static constexpr int iMaximoCamadas = 8;
  // The most characters Escape looks at from where an escape begins: what follows a cut may change
  // the reading of as many characters before it.
  static constexpr qsizetype iAlcanceEscape = 9;
  bool LeCamada();
  // Where the text of the character i read begins (i the reading's size: the text's end).
  qsizetype Inicio(qsizetype i) const { return vPvInicios(i); }

  const QString& sPvTexto;
  QString sPvLido;
  TInicios vPvInicios;
  bool bPvCortado;
  qsizetype iPvDecidido; // how much of the reading reads the same whatever follows a cut
};

// Reads the escapes of the reading once more, in place (a character read never takes more room than
// its writing); false, and nothing changed, when it holds none.
bool TLeitura::LeCamada()
{
  const qsizetype n = sPvLido.size();
  qsizetype i = 0;
  while (i < n && !(InicioDeEscape(sPvLido.at(i)) && Escape(sPvLido, i)))
    ++i;
  if (i == n)
    return false;
  // The characters from iIndeciso on may read otherwise with what follows a cut, and the ones read
  // from them.
  const qsizetype iIndeciso = bPvCortado ? std::max<qsizetype>(iPvDecidido - (iAlcanceEscape - 1), 0) : n;
  qsizetype iDecidido = iIndeciso < i ? iIndeciso : -1;
  TInicios novos;
  for (qsizetype k = 0; k < i; ++k)
    novos.Acrescenta(k, Inicio(k));
  QChar* const pLido = sPvLido.data();
  qsizetype k = i;
  while (i < n) {
    if (iDecidido < 0 && i >= iIndeciso)
      iDecidido = k;
    novos.Acrescenta(k, Inicio(i));
    const auto escape = InicioDeEscape(pLido[i]) ? Escape(sPvLido, i) : std::nullopt;
    pLido[k++] = escape ? escape->first : pLido[i];
    i += escape ? escape->second : 1;
  }
  novos.Acrescenta(k, sPvTexto.size());
  vPvInicios = std::move(novos);
  sPvLido.truncate(k);
  iPvDecidido = iDecidido < 0 ? k : iDecidido;
  return true;
}

TLeitura::TLeitura(const QString& sTexto, bool bCortado)
    : sPvTexto(sTexto), sPvLido(sTexto), bPvCortado(bCortado), iPvDecidido(sTexto.size())
{
  int iCamada = 0;
  while (iCamada < iMaximoCamadas && LeCamada())
    ++iCamada;
  if (bCortado) {
    // Each layer this text did not need may read an escape of what follows the cut, and read again
    // the characters before it.
    iPvDecidido = std::max<qsizetype>(iPvDecidido - (iAlcanceEscape - 1) * (iMaximoCamadas - iCamada), 0);
    if (vPvInicios.Vazio())
      sPvLido = QString::fromRawData(sTexto.constData(), iPvDecidido);
    else
      sPvLido.truncate(iPvDecidido);
  }
}

QString TLeitura::Mascara(QList<TIntervalo> lLidos, qsizetype iAte) const
{
  qsizetype iAteNoTexto = Inicio(iAte);
  if (lLidos.isEmpty() && iAteNoTexto == sPvTexto.size())
    return sPvTexto;
  std::sort(lLidos.begin(), lLidos.end(),
            [](const TIntervalo& a, const TIntervalo& b) { return a.iInicio < b.iInicio; });
  QString sResultado;
  qsizetype iFim = 0;
  for (const TIntervalo& lido : std::as_const(lLidos)) {
    const TIntervalo noTexto = NoTexto(lido.iInicio, lido.iFim);
    if (noTexto.iInicio < iFim)
      continue;
    if (lido.iFim > iAte) {
      iAteNoTexto = std::min(iAteNoTexto, noTexto.iInicio);
      break;
    }
    sResultado += QStringView(sPvTexto).mid(iFim, noTexto.iInicio - iFim);
    sResultado += sMascara;
    iFim = noTexto.iFim;
  }
  sResultado += QStringView(sPvTexto).mid(iFim, iAteNoTexto - iFim);
  return sResultado;
}

// Where each string literal of a reading ends: the next quote written as its opening one was, not
// one escaped once more inside it (a quote written as itself found without a hash).
class TFinsDosLiterais
{
public:
  explicit TFinsDosLiterais(const TLeitura& l);
  // Where the literal opened by the quote at iAbre ends; -1 when it is not closed (the text was cut).
  qsizetype operator()(qsizetype iAbre) const
  {
    const qsizetype iFecha = vPvFins[iAbre];
    return iFecha == 0 ? -1 : iFecha;
  }

private:
  TPosicoes vPvFins; // 0 for a quote not closed
};

TFinsDosLiterais::TFinsDosLiterais(const TLeitura& l)
{
  const QString& s = l.Lido();
  const qsizetype n = s.size();
  vPvFins.Redimensiona(n, n);
  qsizetype aUltimaSimples[2] = {-1, -1};
  // The last quote of each writing: the first few writings looked for one by one, the others hashed.
  constexpr qsizetype nPoucas = 8;
  QVarLengthArray<std::pair<TEscrita, qsizetype>, nPoucas> aPoucas;
  QHash<TEscrita, qsizetype> lUltima;
  for (qsizetype i = 0; i < n; ++i) {
    if (s[i] != u'"' && s[i] != u'\'')
      continue;
    qsizetype* pUltima = &aUltimaSimples[s[i] == u'"' ? 0 : 1];
    if (l.Escrita(i).size() > 1) {
      const TEscrita escrita{l.Escrita(i)};
      const auto itPouca =
          std::find_if(aPoucas.begin(), aPoucas.end(), [&escrita](const auto& p) { return p.first == escrita; });
      if (itPouca != aPoucas.end()) {
        pUltima = &itPouca->second;
      } else if (aPoucas.size() < nPoucas) {
        aPoucas.append({escrita, -1});
        pUltima = &aPoucas.back().second;
      } else {
        auto it = lUltima.find(escrita);
        pUltima = &*(it == lUltima.end() ? lUltima.insert(escrita, -1) : it);
      }
    }
    if (*pUltima >= 0)
      vPvFins.Define(*pUltima, i);
    *pUltima = i;
  }
}

bool Aspa(QChar c) { return c == u'"' || c == u'\''; }
bool LetraDeNome(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; }
// What may stand around a separator: blanks, and the "+" a form writes for one.
bool Branco(QChar c) { return c.isSpace() || c == u'+'; }

qsizetype DepoisDosBrancos(QStringView s, qsizetype i)
{
  while (i < s.size() && Branco(s[i]))
    ++i;
  return i;
}

// The length of the separator at i between a name and its value: ":" or "=", alone or with "=" or
// ">" after it (":=", "=>", "=="); 0 when there is none.
qsizetype TamanhoSeparador(QStringView s, qsizetype i)
{
  if (i >= s.size() || (s[i] != u':' && s[i] != u'='))
    return 0;
  return i + 1 < s.size() && (s[i + 1] == u'=' || s[i + 1] == u'>') ? 2 : 1;
}

// Where a value written without quotes ends: at a blank, a delimiter of the text around it, or the
// close of a tag.
qsizetype FimDaPalavra(QStringView s, qsizetype i)
{
  while (i < s.size() && !s[i].isSpace() && !QStringView(u",;&{}[]\"'<>").contains(s[i]) &&
         !(s[i] == u'/' && i + 1 < s.size() && s[i + 1] == u'>'))
    ++i;
  return i;
}

// The value that begins at i of the reading: the inside of a literal in quotes (after a string's
// prefix: b'...', u"..."), an object or array with what it holds, or one word; to the end of the
// text when it was cut.
TIntervalo ValorLido(const TLeitura& l, const TFinsDosLiterais& FimDoLiteral, qsizetype i)
{
  const QString& s = l.Lido();
  const qsizetype n = s.size();
  qsizetype iPrefixo = i;
  while (iPrefixo < n && iPrefixo - i < 2 && QStringView(u"bBuUrRfF").contains(s[iPrefixo]))
    ++iPrefixo;
  if (iPrefixo > i && iPrefixo < n && Aspa(s[iPrefixo]))
    i = iPrefixo;
  if (i >= n)
    return TIntervalo{n, n};
  if (Aspa(s[i])) {
    const qsizetype iFecha = FimDoLiteral(i);
    return TIntervalo{i + 1, iFecha < 0 ? n : iFecha};
  }
  if (s[i] == u'{' || s[i] == u'[') {
    qsizetype iNivel = 0;
    for (qsizetype j = i; j < n; ++j) {
      if (Aspa(s[j])) {
        j = FimDoLiteral(j);
        if (j < 0)
          break;
      } else if (s[j] == u'{' || s[j] == u'[') {
        ++iNivel;
      } else if ((s[j] == u'}' || s[j] == u']') && --iNivel == 0) {
        return TIntervalo{i, j + 1};
      }
    }
    return TIntervalo{i, n};
  }
  return TIntervalo{i, FimDaPalavra(s, i)};
}

// The value and content attributes of the tags of the reading whose name or key attribute names a
// secret (<param name="senha" value="..."/>, <add key=Password value=...>, <meta name="token"
// content="...">, escaped or not). Gives where the reading stops being read: its end, or, in a text
// cut short, the first tag with a value that reaches the cut.
qsizetype ValoresDeParametros(const TLeitura& l, const TFinsDosLiterais& FimDoLiteral, QList<TIntervalo>& lValores)
{
  const QString& s = l.Lido();
  const qsizetype n = s.size();
  for (qsizetype i = s.indexOf(u'<'); i >= 0 && i < n; i = s.indexOf(u'<', i)) {
    qsizetype j = i + 1;
    while (j < n && (LetraDeNome(s[j]) || s[j] == u':'))
      ++j;
    bool bSensivel = false;
    QList<TIntervalo> lDaMarca;
    // The attributes, to the first thing that is none (the tag's close).
    while (j > i + 1) {
      j = DepoisDosBrancos(s, j);
      const qsizetype iNome = j;
      while (j < n && (LetraDeNome(s[j]) || s[j] == u':'))
        ++j;
      const qsizetype iIgual = DepoisDosBrancos(s, j);
      if (j == iNome)
        break;
      if (iIgual >= n || s[iIgual] != u'=')
        continue; // an attribute without a value
      const QString sNome = s.mid(iNome, j - iNome).toLower();
      j = DepoisDosBrancos(s, iIgual + 1);
      TIntervalo valor{j, FimDaPalavra(s, j)};
      if (j < n && Aspa(s[j]))
        valor = TIntervalo{j + 1, FimDoLiteral(j) < 0 ? n : FimDoLiteral(j)};
      j = std::min(n, valor.iFim + (j < n && Aspa(s[j]) ? 1 : 0));
      if (sNome == u"name" || sNome == u"key")
        bSensivel = bSensivel || ChaveSensivel(s.mid(valor.iInicio, valor.iFim - valor.iInicio));
      else if (sNome == u"value" || sNome == u"content")
        lDaMarca.append(valor);
    }
    // A tag that reaches the cut, with a value it may mask, may name a secret past it.
    if (l.Cortado() && j >= n && !lDaMarca.isEmpty())
      return i;
    if (bSensivel)
      lValores.append(lDaMarca);
    i = std::max(j, i + 1);
  }
  return n;
}

// The value after each secret's name, whatever stands between them: the name a word or a literal
// in quotes ("senha", 'token'), any separator (":", "=", ":=", "=>") with blanks around it, the
// value a word, a literal (b'...' too), an object or an array; the pair written plain or escaped in
// any of the ways TLeitura reads (inside a JSON text, as HTML entities, percent-encoded any number of
// times, on any line of the text). And the values of a tag that names a secret
// (ValoresDeParametros). Gives where the reading stops being read: its end, or, in a text cut short,
// the first pair or tag that reaches the cut.
qsizetype ValoresDeNomes(const TLeitura& l, QList<TIntervalo>& lValores)
{
  const QString& s = l.Lido();
  const qsizetype n = s.size();
  const TFinsDosLiterais FimDoLiteral(l);
  TJulgamento Sensivel;
  // In a text cut short, a literal that may be a name, a separator or a value that reaches the cut may
  // go on past it: the reading ends before the pair (a word that reaches it changes nothing before).
  qsizetype iAte = n;
  for (qsizetype i = 0; i < n;) {
    // The name: a literal (whose inside is read on, as a text, when it names no secret) or a word.
    const bool bLiteral = Aspa(s[i]);
    if (!bLiteral && !LetraDeNome(s[i])) {
      ++i;
      continue;
    }
    qsizetype iFimNome = i;
    if (bLiteral)
      iFimNome = FimDoLiteral(i);
    else
      while (iFimNome < n && LetraDeNome(s[iFimNome]))
        ++iFimNome;
    if (l.Cortado() && bLiteral && iFimNome < 0 && n - i - 1 <= iMaximoNome) {
      iAte = i;
      break;
    }
    // A literal never closed, or longer than a name (a text), is read on inside.
    if (bLiteral && (iFimNome < 0 || iFimNome - i - 1 > iMaximoNome)) {
      ++i;
      continue;
    }
    const qsizetype iSeparador = DepoisDosBrancos(s, iFimNome + (bLiteral ? 1 : 0));
    const qsizetype nSeparador = TamanhoSeparador(s, iSeparador);
    if (l.Cortado() && iSeparador + 1 >= n) {
      iAte = i;
      break;
    }
    const qsizetype iProximo = bLiteral ? i + 1 : iFimNome;
    if (nSeparador == 0 || !Sensivel(bLiteral ? s.mid(i + 1, iFimNome - i - 1) : s.mid(i, iFimNome - i))) {
      i = iProximo;
      continue;
    }
    const TIntervalo valor = ValorLido(l, FimDoLiteral, DepoisDosBrancos(s, iSeparador + nSeparador));
    if (l.Cortado() && valor.iFim >= n) {
      iAte = i;
      break;
    }
    lValores.append(valor);
    i = std::max(valor.iFim, iSeparador + nSeparador);
  }
  return std::min(iAte, ValoresDeParametros(l, FimDoLiteral, lValores));
}

// The values ValoresDeNomes finds, masked; the ends of the literals it needed given up first.
QString MascaraNomesEValores(const TLeitura& l)
{
  QList<TIntervalo> lValores;
  const qsizetype iAte = ValoresDeNomes(l, lValores);
  // A value another pass masked already (the item of an address, to its fragment) stays as it is.
  lValores.removeIf([&l](const TIntervalo& v) {
    const QStringView sValor = QStringView(l.Lido()).mid(v.iInicio, v.iFim - v.iInicio);
    return !ValorComConteudo(sValor) || sValor.startsWith(sMascara);
  });
  return l.Mascara(lValores, iAte);
}

// The content of XML elements named like a secret ("<senha>x</senha>", "<ns:Password>...",
// "<endereco>" with its children), their markup written plain or escaped in any of the ways TLeitura
// reads ("&lt;senha&gt;...", "&amp;lt;senha&amp;gt;...", "%3Csenha%3E..."): the element's name is
// taken without its prefix; its end tag is its own, written as its tag was, past the elements of
// its name nested in it, and may hold blanks before its close ("</senha >"); an element never
// closed ends at the next end tag of any element written the same way, or with the text. The tags
// are found once, in one pass each. In a text cut short, a tag that reaches the cut and a secret
// element not closed before it end the reading.
QString MascaraElementosXml(const TLeitura& l)
{
  // The element's whole name (with its prefix) and its name; attributes up to the tag's close.
  static const QString sNome = QStringLiteral("((?:[A-Za-z_][\\w.-]*:)?([A-Za-z_][\\w.-]*))");
  static const QRegularExpression reAbertura(u'<' + sNome + QStringLiteral("(?:\\s[^<>]*)?(?<!/)>"));
  static const QRegularExpression reFechamento(QStringLiteral("</") + sNome + QStringLiteral("\\s*>"));
  const QString& s = l.Lido();
  if (!s.contains(u'<'))
    return l.Mascara({}, s.size());
  // Markup escaped inside a text is another document than the markup around it: a tag is known by
  // its name and by how its "<" was written.
  const auto Escrita = [&l](qsizetype i) { return l.Escrita(i).toString().toLower(); };
  const auto Chave = [&](const QRegularExpressionMatch& m) {
    return m.captured(1) + u' ' + Escrita(m.capturedStart());
  };
  // Each end tag closes the last element of its key still open, the tags taken by where they begin;
  // only the keys of secrets matter (a key's name is a secret's or not).
  struct TSensivel
  {
    qsizetype iAbertura; // where its open tag begins
    qsizetype iInicio;   // and ends
    qsizetype iFim = -1;
  };
  QList<TSensivel> lSensiveis;
  QHash<QString, QList<qsizetype>> lAbertas; // the secret elements open, by key
  TJulgamento Sensivel;
  qsizetype iAte = s.size();
  const auto tipo = l.Cortado() ? QRegularExpression::PartialPreferFirstMatch : QRegularExpression::NormalMatch;
  QRegularExpressionMatchIterator itAberturas = reAbertura.globalMatch(s, 0, tipo);
  QRegularExpressionMatchIterator itFechamentos = reFechamento.globalMatch(s, 0, tipo);
  while (itAberturas.hasNext() || itFechamentos.hasNext()) {
    const bool bAbertura =
        !itFechamentos.hasNext() ||
        (itAberturas.hasNext() && itAberturas.peekNext().capturedStart() < itFechamentos.peekNext().capturedStart());
    const QRegularExpressionMatch m = bAbertura ? itAberturas.next() : itFechamentos.next();
    if (l.Cortado() && (m.hasPartialMatch() || m.capturedEnd() == s.size())) {
      iAte = m.capturedStart();
      break;
    }
    if (!Sensivel(m.captured(2)))
      continue;
    QList<qsizetype>& lDaChave = lAbertas[Chave(m)];
    if (bAbertura) {
      lDaChave.append(lSensiveis.size());
      lSensiveis.append({m.capturedStart(), m.capturedEnd()});
    } else if (!lDaChave.isEmpty()) {
      lSensiveis[lDaChave.takeLast()].iFim = m.capturedStart();
    }
  }
  // An element never closed ends at the next end tag of any element written the same way; one not
  // closed before a cut may close past it.
  QHash<QString, QList<qsizetype>> lSemFim; // by the writing of their "<", in the order of the text
  for (qsizetype i = 0; i < lSensiveis.size(); ++i) {
    if (lSensiveis[i].iFim >= 0)
      continue;
    if (l.Cortado())
      iAte = std::min(iAte, lSensiveis[i].iAbertura);
    else
      lSemFim[Escrita(lSensiveis[i].iAbertura)].append(i);
  }
  for (auto it = reFechamento.globalMatch(s); !lSemFim.isEmpty() && it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const auto itDaEscrita = lSemFim.find(Escrita(m.capturedStart()));
    if (itDaEscrita == lSemFim.end())
      continue;
    while (!itDaEscrita->isEmpty() && lSensiveis[itDaEscrita->first()].iInicio <= m.capturedStart())
      lSensiveis[itDaEscrita->takeFirst()].iFim = m.capturedStart();
    if (itDaEscrita->isEmpty())
      lSemFim.erase(itDaEscrita);
  }
  QList<TIntervalo> lConteudos;
  for (const TSensivel& sensivel : std::as_const(lSensiveis)) {
    const qsizetype iFim = sensivel.iFim < 0 ? s.size() : sensivel.iFim;
    if (iFim > sensivel.iInicio)
      lConteudos.append(TIntervalo{sensivel.iInicio, iFim});
  }
  return l.Mascara(lConteudos, iAte);
}

// The credential of an HTTP authorization wherever it is written without its header ("token
// expirado: Bearer eyJ...", an error that quotes the header's value): a Bearer token (one with a
// digit: "Bearer token" is words) and a Basic credential (user:password in Base64).
QString MascaraCredenciais(const QString& sTexto, bool bCortado)
{
  static const QRegularExpression reCredencial(QStringLiteral("\\b(Bearer|Basic)[ \\t]+([A-Za-z0-9._~+/-]+=*)"),
                                               QRegularExpression::CaseInsensitiveOption);
  return MascaraTrechos(sTexto, reCredencial, bCortado, [&](const QRegularExpressionMatch& m) {
    std::optional<TTrecho> trecho;
    const QString sCredencial = m.captured(2);
    bool bCredencial = false;
    if (m.captured(1).compare(QLatin1StringView("Bearer"), Qt::CaseInsensitive) == 0) {
      bCredencial = std::any_of(sCredencial.begin(), sCredencial.end(), [](QChar c) { return c.isDigit(); });
    } else {
      const QByteArray::FromBase64Result usuarioSenha =
          QByteArray::fromBase64Encoding(sCredencial.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      bCredencial = usuarioSenha && usuarioSenha.decoded.contains(':');
    }
    if (bCredencial)
      trecho = TTrecho{m.capturedStart(2), m.capturedEnd(2)};
    return trecho;
  });
}

// E-mail addresses, CPF and CNPJ (with or without their punctuation, which may be
// percent-encoded in an address) and other long numbers.
QString MascaraTextoLivre(const QString& sTexto, bool bCortado)
{
  static const QRegularExpression reEmail(QStringLiteral("[A-Za-z0-9._%+-]+(@|%40)[A-Za-z0-9.-]+"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression reDocumento(
      QStringLiteral("(?<![0-9])(\\d{3}(\\.|%2E)\\d{3}(\\.|%2E)\\d{3}(-|%2D)\\d{2}|"
                     "\\d{2}(\\.|%2E)\\d{3}(\\.|%2E)\\d{3}(/|%2F)\\d{4}(-|%2D)\\d{2})(?![0-9])|\\d{11,}"),
      QRegularExpression::CaseInsensitiveOption);
  const auto Inteiro = [](const QRegularExpressionMatch& m) {
    return std::optional<TTrecho>(TTrecho{m.capturedStart(), m.capturedEnd()});
  };
  return MascaraTrechos(MascaraTrechos(sTexto, reEmail, bCortado, Inteiro), reDocumento, bCortado, Inteiro);
}

// The passes that read the text's escapes (TLeitura): the names and their values, then the XML
// elements; one reading of the text serves both when the first masks nothing.
QString MascaraLidos(QString sTexto, bool bCortado)
{
  QString sPares;
  {
    const TLeitura leitura(sTexto, bCortado);
    sPares = MascaraNomesEValores(leitura);
    if (sPares == sTexto)
      return MascaraElementosXml(leitura);
  }
  sTexto.clear();
  return MascaraElementosXml(TLeitura(sPares, bCortado));
}

// The passes after the JSON one, on its result s: given the beginning of that result (bCortado),
// each gives only what the rest of it could not change.
QString MascaraDepoisDoJson(QString s, bool bDecodificaItens, bool bCortado)
{
  s = MascaraUsuarioUrl(s, bCortado);
  s = MascaraCabecalhos(s, bCortado);
  s = MascaraItens(s, bDecodificaItens, bCortado);
  s = MascaraLidos(std::move(s), bCortado);
  s = MascaraCredenciais(s, bCortado);
  return MascaraTextoLivre(s, bCortado);
}

// The whole masking; a percent-encoded item is decoded only at the first level. Pass after pass, each
// text given up once the next is made.
QString MascaraTexto(const QString& sTexto, bool bDecodificaItens)
{
  return MascaraDepoisDoJson(MascaraTextoJson(sTexto), bDecodificaItens, false);
}

} // namespace

QString MascaraSegredos(const QString& sTexto) { return MascaraTexto(sTexto, true); }

// Only the text's beginning is masked, a longer one each time, until the part the trace keeps reads
// as the whole masking gives it: what a secret there depends on (its name, a quote, an escape, a tag,
// its line, a run that may be an address) is read to its end past that part, so that a literal, an
// element or a run that goes on to the text's end has all of it read. Each beginning is sixteen times
// the last, and past half the text the whole is masked at once: a text read to its end costs its
// whole masking and about half as much again at most. Whether the text is one JSON object or array
// (written compact, then) is known from all of it.
QString MascaraTraceWeb(const QString& sTexto)
{
  std::optional<QJsonValue> json = ObjetoJson(sTexto);
  for (qsizetype nMinimo = 2 * iMaximoTrace;;) {
    const bool bInteiro = nMinimo == std::numeric_limits<qsizetype>::max();
    bool bCortado = false;
    QString sResultado;
    TJulgamento julga;
    if (!json) {
      sResultado = MascaraLiteraisJson(sTexto, nMinimo, bCortado);
    } else if (!bInteiro) {
      EscreveJsonMascarado(*json, nMinimo, julga, sResultado, bCortado);
    } else {
      MascaraJson(*json, julga);
      sResultado = TextoJson(*json);
    }
    sResultado = MascaraDepoisDoJson(std::move(sResultado), true, bCortado);
    if (sResultado.size() > iMaximoTrace)
      return sResultado.left(iMaximoTrace) + QStringLiteral("... [%1 caracteres]").arg(sTexto.size());
    if (!bCortado)
      return sResultado;
    nMinimo = 16 * nMinimo < sTexto.size() / 2 ? 16 * nMinimo : std::numeric_limits<qsizetype>::max();
  }
}

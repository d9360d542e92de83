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

#include <algorithm>
#include <optional>

namespace {

constexpr qsizetype iMaximoTrace = 2000;
// The most times an item's value is percent-decoded to be read.
constexpr int iMaximoCodificacoes = 3;
const QString sMascara = QStringLiteral("***");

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

// A span of the text and what takes its place.
struct TTrecho
{
  qsizetype iInicio;
  qsizetype iFim;
  QString sTexto = sMascara;
};

// The spans that fTrecho picks from the matches of re (none keeps the match as it is) take the
// place fTrecho gives them; a match that begins inside a span already replaced is left to it.
template <class F>
QString MascaraTrechos(const QString& sTexto, const QRegularExpression& re, F fTrecho)
{
  QString sResultado;
  qsizetype iFim = 0;
  for (const QRegularExpressionMatch& m : re.globalMatch(sTexto)) {
    if (m.capturedStart() < iFim)
      continue;
    const std::optional<TTrecho> trecho = fTrecho(m);
    if (!trecho || trecho->iInicio < iFim)
      continue;
    sResultado += QStringView(sTexto).mid(iFim, trecho->iInicio - iFim);
    sResultado += trecho->sTexto;
    iFim = trecho->iFim;
  }
  sResultado += QStringView(sTexto).mid(iFim);
  return sResultado;
}

// A value that may be shown: neither empty nor null.
bool ValorComConteudo(QStringView sValor) { return !sValor.isEmpty() && sValor != u"null"; }

// The values that follow a sensitive name in the matches of re: the name is the capture iNome,
// the value the capture iValor.
QString MascaraValores(const QString& sTexto, const QRegularExpression& re, int iNome, int iValor)
{
  return MascaraTrechos(sTexto, re, [&](const QRegularExpressionMatch& m) {
    std::optional<TTrecho> trecho;
    if (ValorComConteudo(m.capturedView(iValor)) && ChaveSensivel(m.captured(iNome)))
      trecho = TTrecho{m.capturedStart(iValor), m.capturedEnd(iValor)};
    return trecho;
  });
}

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

QString TextoJson(const QJsonValue& v)
{
  const QByteArray ba = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(ba.mid(1, ba.size() - 2));
}

QJsonValue MascaraJson(const QJsonValue& v);

QJsonObject MascaraObjeto(const QJsonObject& obj)
{
  QJsonObject r;
  for (auto it = obj.begin(); it != obj.end(); ++it)
    r.insert(it.key(),
             ChaveSensivel(it.key()) && !it.value().isNull() ? QJsonValue(sMascara) : MascaraJson(it.value()));
  return r;
}

// A string that holds a JSON object or array (a field carrying a serialised object) is masked as
// JSON too and kept as its compact text.
QJsonValue MascaraJson(const QJsonValue& v)
{
  if (v.isObject())
    return MascaraObjeto(v.toObject());
  if (v.isArray()) {
    QJsonArray a;
    for (const QJsonValue& e : v.toArray())
      a.append(MascaraJson(e));
    return a;
  }
  if (v.isString()) {
    const std::optional<QJsonValue> interno = ValorJson(v.toString());
    if (interno && (interno->isObject() || interno->isArray()))
      return TextoJson(MascaraJson(*interno));
  }
  return v;
}

// Where the string literal opened by the quote (double or single) at iAbre ends (its closing
// quote); -1 when it is not closed.
qsizetype FimDoLiteral(QStringView sTexto, qsizetype iAbre)
{
  for (qsizetype i = iAbre + 1; i < sTexto.size(); ++i) {
    if (sTexto[i] == u'\\')
      ++i;
    else if (sTexto[i] == sTexto[iAbre])
      return i;
  }
  return -1;
}

// A text that is one JSON object or array, masked as JSON and written compact; the string literals
// of any other text (a reply that is one quoted JSON text, an error text that quotes one) only
// where they hold JSON with something to mask. A literal with nothing to mask may have been opened
// by a stray quote: its closing quote is tried as the opening of the next one, so a quoted JSON
// after an unbalanced quote is still found.
QString MascaraTextoJson(const QString& sTexto)
{
  const std::optional<QJsonValue> valor = ValorJson(sTexto);
  if (valor && (valor->isObject() || valor->isArray()))
    return TextoJson(MascaraJson(*valor));
  QString sResultado;
  qsizetype iFim = 0;
  for (qsizetype iAbre = sTexto.indexOf(u'"'); iAbre >= 0;) {
    const qsizetype iFecha = FimDoLiteral(sTexto, iAbre);
    if (iFecha < 0)
      break;
    const std::optional<QJsonValue> literal = ValorJson(QStringView(sTexto).mid(iAbre, iFecha + 1 - iAbre));
    const QJsonValue mascarado = literal ? MascaraJson(*literal) : QJsonValue();
    if (!literal || mascarado == *literal) {
      iAbre = iFecha;
      continue;
    }
    sResultado += QStringView(sTexto).mid(iFim, iAbre - iFim);
    sResultado += TextoJson(mascarado);
    iFim = iFecha + 1;
    iAbre = sTexto.indexOf(u'"', iFim);
  }
  sResultado += QStringView(sTexto).mid(iFim);
  return sResultado;
}

// The password of an address's user part ("https://usuario:senha@host/").
QString MascaraUsuarioUrl(QString sTexto)
{
  static const QRegularExpression reUsuario(
      QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/?#@\\s:\"]*:)[^/?#@\\s\"]+@"));
  return sTexto.replace(reUsuario, QStringLiteral("\\1") + sMascara + u'@');
}

QString MascaraTexto(const QString& sTexto, bool bDecodificaItens);

// A name or value of a query string or a form body as the server reads it: "+" is a blank, then
// %XX the byte it encodes.
QString DecodificaItem(QString sItem) { return QUrl::fromPercentEncoding(sItem.replace(u'+', u' ').toUtf8()); }

// Items of a query string, of an address's fragment or of a form body, its first item included
// ("senha=...&usuario=...", "?token=...", "#access_token=..."): a sensitive name's value is
// masked; an encoded value (JSON carried in a query item or a form, also encoded twice) is
// decoded, masked as a text of its own and encoded again as it was when something in it was
// masked.
QString MascaraItens(const QString& sTexto, bool bDecodificaItens)
{
  static const QRegularExpression reItem(QStringLiteral("(^|[?&#])([^=&#?\\s\"]+)=([^&#\\s\"]*)"));
  return MascaraTrechos(sTexto, reItem, [&](const QRegularExpressionMatch& m) {
    std::optional<TTrecho> trecho;
    const QString sValor = m.captured(3);
    if (!ValorComConteudo(sValor))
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
QString MascaraCabecalhos(const QString& sTexto)
{
  static const QRegularExpression reCabecalho(
      QStringLiteral("\\b([A-Za-z][A-Za-z0-9_-]*)[ \\t]*:[ \\t]*(?=[^\\r\\n])"));
  return MascaraTrechos(sTexto, reCabecalho, [&](const QRegularExpressionMatch& m) {
    std::optional<TTrecho> trecho;
    if (ChaveSensivel(m.captured(1))) {
      qsizetype iFim = m.capturedEnd();
      while (iFim < sTexto.size() && sTexto[iFim] != u'\r' && sTexto[iFim] != u'\n')
        ++iFim;
      if (ValorComConteudo(QStringView(sTexto).mid(m.capturedEnd(), iFim - m.capturedEnd())))
        trecho = TTrecho{m.capturedEnd(), iFim};
    }
    return trecho;
  });
}

// What a quoted name says: its literal decoded as JSON decodes a string (a Unicode escape, an
// escaped quote); one in single quotes read the same way.
QString NomeDoLiteral(QStringView sLiteral)
{
  QString sJson = sLiteral.mid(1, sLiteral.size() - 2).toString();
  if (!sJson.contains(u'\\'))
    return sJson;
  if (sLiteral.front() == u'\'')
    sJson.replace(QStringLiteral("\\'"), QStringLiteral("'")).replace(u'"', QStringLiteral("\\\""));
  const std::optional<QJsonValue> nome = ValorJson(u'"' + sJson + u'"');
  return nome ? nome->toString() : sJson;
}

// The value that begins at iInicio, as a "name": value pair holds it: the inside of a string
// literal (to the end of the text when it was cut), an object or array with what it holds (the
// rest of the text when it was cut; the literals in it quoted as the name was), or one word.
TTrecho ValorDoPar(QStringView sTexto, qsizetype iInicio, QChar cAspas)
{
  const qsizetype n = sTexto.size();
  if (iInicio >= n)
    return TTrecho{n, n};
  const QChar c = sTexto[iInicio];
  if (c == u'"' || c == u'\'') {
    const qsizetype iFecha = FimDoLiteral(sTexto, iInicio);
    return TTrecho{iInicio + 1, iFecha < 0 ? n : iFecha};
  }
  if (c == u'{' || c == u'[') {
    qsizetype iNivel = 0;
    for (qsizetype i = iInicio; i < n; ++i) {
      if (sTexto[i] == cAspas) {
        i = FimDoLiteral(sTexto, i);
        if (i < 0)
          break;
      } else if (sTexto[i] == u'{' || sTexto[i] == u'[') {
        ++iNivel;
      } else if ((sTexto[i] == u'}' || sTexto[i] == u']') && --iNivel == 0) {
        return TTrecho{iInicio, i + 1};
      }
    }
    return TTrecho{iInicio, n};
  }
  qsizetype iFim = iInicio;
  while (iFim < n && !sTexto[iFim].isSpace() && !QStringView(u",{}[]\"'").contains(sTexto[iFim]))
    ++iFim;
  return TTrecho{iInicio, iFim};
}

// The length of the separator of a "name": value pair at i: ":" of JSON, "=>" of a script's hash
// or "="; 0 when there is none.
qsizetype TamanhoSeparador(QStringView sTexto, qsizetype i)
{
  if (i >= sTexto.size())
    return 0;
  if (sTexto[i] == u':')
    return 1;
  if (sTexto[i] == u'=')
    return i + 1 < sTexto.size() && sTexto[i + 1] == u'>' ? 2 : 1;
  return 0;
}

// "name": value pairs of a text that is no whole JSON (cut anywhere, or inside other text), with
// double or single quotes ({'senha': '...'}) and "=" or "=>" for the colon: each literal followed by
// one of them is a name, read as JSON decodes it. A literal followed by none is a text: the pairs
// inside it, in the other quotes ('{"senha": ...}' in an error text), are read there, one level
// deep (bDentro: the inside of such a text); it may also have been opened by a stray quote: its
// closing quote is tried as the opening of the next one. A quote never closed ends the search for
// its kind (the text was cut), so the text is read at most twice.
QString MascaraParesCitados(const QString& sTexto, bool bDentro = false)
{
  QString sResultado;
  qsizetype iFim = 0;
  bool bAbertas[2] = {true, true};
  const auto proximaAspa = [&](qsizetype i) {
    for (; i < sTexto.size(); ++i)
      if ((sTexto[i] == u'"' && bAbertas[0]) || (sTexto[i] == u'\'' && bAbertas[1]))
        return i;
    return qsizetype(-1);
  };
  const auto depoisDosBrancos = [&](qsizetype i) {
    while (i < sTexto.size() && sTexto[i].isSpace())
      ++i;
    return i;
  };
  for (qsizetype iAbre = proximaAspa(0); iAbre >= 0;) {
    const qsizetype iFecha = FimDoLiteral(sTexto, iAbre);
    if (iFecha < 0) {
      bAbertas[sTexto[iAbre] == u'"' ? 0 : 1] = false;
      iAbre = proximaAspa(iAbre + 1);
      continue;
    }
    const qsizetype iSeparador = depoisDosBrancos(iFecha + 1);
    const qsizetype nSeparador = TamanhoSeparador(sTexto, iSeparador);
    if (nSeparador == 0) {
      if (!bDentro) {
        const QString sDentro = sTexto.mid(iAbre + 1, iFecha - iAbre - 1);
        const QString sMascarado = MascaraParesCitados(sDentro, true);
        if (sMascarado != sDentro) {
          sResultado += QStringView(sTexto).mid(iFim, iAbre + 1 - iFim);
          sResultado += sMascarado;
          iFim = iFecha;
        }
      }
      iAbre = proximaAspa(iFecha);
      continue;
    }
    const qsizetype iValor = depoisDosBrancos(iSeparador + nSeparador);
    if (!ChaveSensivel(NomeDoLiteral(QStringView(sTexto).mid(iAbre, iFecha + 1 - iAbre)))) {
      iAbre = proximaAspa(iValor);
      continue;
    }
    const TTrecho valor = ValorDoPar(sTexto, iValor, sTexto[iAbre]);
    if (ValorComConteudo(QStringView(sTexto).mid(valor.iInicio, valor.iFim - valor.iInicio))) {
      sResultado += QStringView(sTexto).mid(iFim, valor.iInicio - iFim);
      sResultado += sMascara;
      iFim = valor.iFim;
    }
    iAbre = proximaAspa(std::max(valor.iFim, iValor));
  }
  sResultado += QStringView(sTexto).mid(iFim);
  return sResultado;
}

// name = value and name => value pairs unquoted (password = ..., senha => ...) other than the
// items of an address or a form, which MascaraItens reads.
QString MascaraPares(const QString& sTexto)
{
  static const QRegularExpression rePar(
      QStringLiteral("(?<![\\w%.?&#-])([A-Za-z_][\\w.-]*)[ \\t]*=>?[ \\t]*([^\\s&;,\"'<>]+)"));
  return MascaraValores(MascaraParesCitados(sTexto), rePar, 1, 2);
}

// An attribute, name="value" or name='value', or a pair of a script's hash with its value quoted
// (name => "value"): the name, the quote and the value.
const QRegularExpression& ReAtributo()
{
  static const QRegularExpression reAtributo(QStringLiteral("\\b([A-Za-z_][\\w.:-]*)\\s*=>?\\s*([\"'])(.*?)\\2"));
  return reAtributo;
}

QString MascaraAtributos(const QString& sTexto) { return MascaraValores(sTexto, ReAtributo(), 1, 3); }

// Tags that name a secret in one attribute and hold it in another (<param name="senha"
// value="..."/>, <add key="Password" value="..."/>, <meta name="token" content="...">): the value
// and content of a tag whose name or key is sensitive.
QString MascaraParametros(const QString& sTexto)
{
  static const QRegularExpression reMarca(QStringLiteral("<[A-Za-z_][\\w.:-]*\\s[^<>]*>"));
  return MascaraTrechos(sTexto, reMarca, [](const QRegularExpressionMatch& m) {
    std::optional<TTrecho> trecho;
    const QString sMarca = m.captured();
    bool bSensivel = false;
    QList<TTrecho> lValores;
    for (const QRegularExpressionMatch& a : ReAtributo().globalMatch(sMarca)) {
      const QString sNome = a.captured(1).toLower();
      if (sNome == u"name" || sNome == u"key")
        bSensivel = bSensivel || ChaveSensivel(a.captured(3));
      else if ((sNome == u"value" || sNome == u"content") && ValorComConteudo(a.capturedView(3)))
        lValores.append(TTrecho{a.capturedStart(3), a.capturedEnd(3)});
    }
    if (!bSensivel || lValores.isEmpty())
      return trecho;
    QString sMascarada;
    qsizetype iFim = 0;
    for (const TTrecho& v : lValores) {
      sMascarada += QStringView(sMarca).mid(iFim, v.iInicio - iFim);
      sMascarada += sMascara;
      iFim = v.iFim;
    }
    sMascarada += QStringView(sMarca).mid(iFim);
    trecho = TTrecho{m.capturedStart(), m.capturedEnd(), sMascarada};
    return trecho;
  });
}

// The content of XML elements named like a secret ("<senha>x</senha>", "<ns:Password>...",
// "<endereco>" with its children), written with the markup given (plain, or escaped once or more
// inside another text: "&lt;senha&gt;...", "&amp;lt;senha&amp;gt;..."): the element's name is taken
// without its prefix; its end tag is its own, past the elements of its name nested in it, and may
// hold blanks before its close ("</senha >"); an element never closed ends at the next end tag of
// any element, or with the text. The tags are found once, in one pass each.
QString MascaraElementos(const QString& sTexto, const QRegularExpression& reAbertura,
                         const QRegularExpression& reFechamento)
{
  // Each end tag closes the last element of its name still open: the pairs by where they begin.
  struct TMarca
  {
    qsizetype iPosicao;
    QString sNome;
    bool bAbertura;
  };
  QList<TMarca> lMarcas;
  QList<qsizetype> lFins;
  for (const QRegularExpressionMatch& m : reFechamento.globalMatch(sTexto)) {
    lMarcas.append({m.capturedStart(), m.captured(1), false});
    lFins.append(m.capturedStart());
  }
  const qsizetype nFechamentos = lMarcas.size();
  for (const QRegularExpressionMatch& m : reAbertura.globalMatch(sTexto))
    lMarcas.append({m.capturedStart(), m.captured(1), true});
  std::inplace_merge(lMarcas.begin(), lMarcas.begin() + nFechamentos, lMarcas.end(),
                     [](const TMarca& a, const TMarca& b) { return a.iPosicao < b.iPosicao; });
  QHash<QString, QList<qsizetype>> lAbertas;
  QHash<qsizetype, qsizetype> lFimDaAbertura;
  for (const TMarca& Marca : std::as_const(lMarcas)) {
    QList<qsizetype>& lDoNome = lAbertas[Marca.sNome];
    if (Marca.bAbertura)
      lDoNome.append(Marca.iPosicao);
    else if (!lDoNome.isEmpty())
      lFimDaAbertura.insert(lDoNome.takeLast(), Marca.iPosicao);
  }
  return MascaraTrechos(sTexto, reAbertura, [&](const QRegularExpressionMatch& m) {
    std::optional<TTrecho> trecho;
    if (!ChaveSensivel(m.captured(2)))
      return trecho;
    const qsizetype iInicio = m.capturedEnd();
    qsizetype iFim = lFimDaAbertura.value(m.capturedStart(), -1);
    if (iFim < 0) {
      const auto it = std::lower_bound(lFins.begin(), lFins.end(), iInicio);
      iFim = it == lFins.end() ? sTexto.size() : *it;
    }
    if (iFim > iInicio)
      trecho = TTrecho{iInicio, iFim};
    return trecho;
  });
}

QString MascaraElementosXml(const QString& sTexto)
{
  // The element's whole name (with its prefix) and its name; attributes up to the tag's close.
  // Escaped markup: "&lt;" and "&gt;", their "&" escaped again as "&amp;" as often as it was.
  static const QString sNome = QStringLiteral("((?:[A-Za-z_][\\w.-]*:)?([A-Za-z_][\\w.-]*))");
  static const QString sMenor = QStringLiteral("&(?:amp;)*lt;");
  static const QString sMaior = QStringLiteral("&(?:amp;)*gt;");
  static const QRegularExpression reAbertura(u'<' + sNome + QStringLiteral("(?:\\s[^<>]*)?(?<!/)>"));
  static const QRegularExpression reFechamento(QStringLiteral("</") + sNome + QStringLiteral("\\s*>"));
  static const QRegularExpression reAberturaEscapada(
      sMenor + sNome + QStringLiteral("(?:\\s(?:[^&<>]|&(?!(?:amp;)*[lg]t;))*)?(?<!/)") + sMaior);
  static const QRegularExpression reFechamentoEscapado(sMenor + u'/' + sNome + QStringLiteral("\\s*") + sMaior);
  QString s = sTexto;
  if (s.contains(u'<'))
    s = MascaraElementos(s, reAbertura, reFechamento);
  if (s.contains(QLatin1StringView("lt;")))
    s = MascaraElementos(s, reAberturaEscapada, reFechamentoEscapado);
  return s;
}

// The credential of an HTTP authorization wherever it is written without its header ("token
// expirado: Bearer eyJ...", an error that quotes the header's value): a Bearer token (one with a
// digit: "Bearer token" is words) and a Basic credential (user:password in Base64).
QString MascaraCredenciais(const QString& sTexto)
{
  static const QRegularExpression reCredencial(QStringLiteral("\\b(Bearer|Basic)[ \\t]+([A-Za-z0-9._~+/-]+=*)"),
                                               QRegularExpression::CaseInsensitiveOption);
  return MascaraTrechos(sTexto, reCredencial, [&](const QRegularExpressionMatch& m) {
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
QString MascaraTextoLivre(QString sTexto)
{
  static const QRegularExpression reEmail(QStringLiteral("[A-Za-z0-9._%+-]+(@|%40)[A-Za-z0-9.-]+"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression reDocumento(
      QStringLiteral("(?<![0-9])(\\d{3}(\\.|%2E)\\d{3}(\\.|%2E)\\d{3}(-|%2D)\\d{2}|"
                     "\\d{2}(\\.|%2E)\\d{3}(\\.|%2E)\\d{3}(/|%2F)\\d{4}(-|%2D)\\d{2})(?![0-9])|\\d{11,}"),
      QRegularExpression::CaseInsensitiveOption);
  sTexto.replace(reEmail, sMascara);
  sTexto.replace(reDocumento, sMascara);
  return sTexto;
}

// The whole masking; a percent-encoded item is decoded only at the first level.
QString MascaraTexto(const QString& sTexto, bool bDecodificaItens)
{
  const QString s =
      MascaraAtributos(MascaraParametros(MascaraCabecalhos(MascaraPares(MascaraUsuarioUrl(MascaraTextoJson(sTexto))))));
  return MascaraTextoLivre(MascaraCredenciais(MascaraElementosXml(MascaraItens(s, bDecodificaItens))));
}

} // namespace

QString MascaraSegredos(const QString& sTexto) { return MascaraTexto(sTexto, true); }

QString MascaraTraceWeb(const QString& sTexto)
{
  QString sResultado = MascaraSegredos(sTexto);
  if (sResultado.size() > iMaximoTrace)
    sResultado = sResultado.left(iMaximoTrace) + QStringLiteral("... [%1 caracteres]").arg(sTexto.size());
  return sResultado;
}

// The rules the masking reads with a regular expression over the text as it is written. Every pattern
// is linear in the text: none backtracks over a whole payload.
#include "modules/geral/MascaraNomes.h"
#include "modules/geral/MascaraRegras.h"

#include <QUrl>

#include <algorithm>

namespace MascaraWeb {

namespace {

// The most times an item's value is percent-decoded to be read.
constexpr int iMaximoCodificacoes = 3;

// A name or value of a query string or a form body as the server reads it: "+" is a blank, then
// %XX the byte it encodes, a UTF-8 sequence read whole. Not TLeitura's reading: an item's value is
// decoded to be masked by every rule as a text of its own and encoded again, its JSON rewritten
// ("%7B+%22token%22+%3A+..." comes back as "%7B%22token%22%3A..."), where TLeitura masks in place
// and reads ASCII only, each character tied to the span it was read from.
QString DecodificaItem(QString sItem) { return QUrl::fromPercentEncoding(sItem.replace(u'+', u' ').toUtf8()); }

// Whether the value of an item is no form's (a form encodes its quotes) but a script's or a
// literal's: one cut at a quote, a separator's ">" or "=" and blanks with nothing after them in the
// item ("senha=> ..."), or a literal in single quotes after them (senha='...', senha=>b'...',
// senha=\'...'). NomesEValores reads those whole.
bool ValorDeOutroTexto(const QString& sTexto, const QRegularExpressionMatch& m)
{
  static const QRegularExpression reOutro(QStringLiteral("^[=>]?\\+*(?:[bBuUrRfF]{0,2}\\\\*'|$)"));
  return sTexto.mid(m.capturedEnd(3), 1) == u"\"" || reOutro.match(m.capturedView(3)).hasMatch();
}

// A whole match masked.
std::optional<TTrecho> Inteiro(const QRegularExpressionMatch& m) { return TTrecho{m.capturedStart(), m.capturedEnd()}; }

} // namespace

TAchados SenhaDeEndereco(const TTextoMascarado& t)
{
  static const QRegularExpression reUsuario(
      QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/?#@\\s:\"]*:)[^/?#@\\s\"]+@"));
  return AchadosDaExpressao(t, reUsuario, [](const QRegularExpressionMatch& m) {
    return std::optional<TTrecho>(TTrecho{m.capturedEnd(1), m.capturedEnd() - 1});
  });
}

// Header lines with or without a blank after the colon ("Authorization:Bearer ..."), their value
// to the end of the line (so that a header after another name on its line is still seen).
TAchados Cabecalhos(const TTextoMascarado& t)
{
  static const QRegularExpression reCabecalho(
      QStringLiteral("\\b([A-Za-z][A-Za-z0-9_-]*)[ \\t]*:[ \\t]*(?=[^\\r\\n])"));
  const QString& sTexto = t.Texto();
  return AchadosDaExpressao(t, reCabecalho, [&](const QRegularExpressionMatch& m) {
    std::optional<TTrecho> trecho;
    if (ChaveSensivel(m.captured(1))) {
      qsizetype iFim = m.capturedEnd();
      while (iFim < sTexto.size() && sTexto[iFim] != u'\r' && sTexto[iFim] != u'\n')
        ++iFim;
      // A value cut with its line may go on past the cut.
      if (ValorComConteudo(QStringView(sTexto).mid(m.capturedEnd(), iFim - m.capturedEnd())) ||
          (t.Cortado() && iFim == sTexto.size()))
        trecho = TTrecho{m.capturedEnd(), iFim};
    }
    return trecho;
  });
}

// Items of a query string, of an address's fragment or of a form body, its first item included
// ("senha=...&usuario=...", "?token=...", "#access_token=..."): a sensitive name's value is
// masked; an encoded value (JSON carried in a query item or a form, also encoded twice) is
// decoded, masked as a text of its own and encoded again as it was when something in it was
// masked.
TAchados Itens(const TTextoMascarado& t, bool bDecodificaItens)
{
  static const QRegularExpression reItem(QStringLiteral("(^|[?&#])([^=&#?\\s\"]+)=([^&#\\s\"]*)"));
  const QString& sTexto = t.Texto();
  return AchadosDaExpressao(t, reItem, [&](const QRegularExpressionMatch& m) {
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

// The credential of an HTTP authorization wherever it is written without its header ("token
// expirado: Bearer eyJ...", an error that quotes the header's value): a Bearer token (one with a
// digit: "Bearer token" is words) and a Basic credential (user:password in Base64).
TAchados Credenciais(const TTextoMascarado& t)
{
  static const QRegularExpression reCredencial(QStringLiteral("\\b(Bearer|Basic)[ \\t]+([A-Za-z0-9._~+/-]+=*)"),
                                               QRegularExpression::CaseInsensitiveOption);
  return AchadosDaExpressao(t, reCredencial, [](const QRegularExpressionMatch& m) {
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

// E-mail addresses (their "@" may be percent-encoded in an address).
TAchados Emails(const TTextoMascarado& t)
{
  static const QRegularExpression reEmail(QStringLiteral("[A-Za-z0-9._%+-]+(@|%40)[A-Za-z0-9.-]+"),
                                          QRegularExpression::CaseInsensitiveOption);
  return AchadosDaExpressao(t, reEmail, Inteiro);
}

// CPF and CNPJ with or without their punctuation (which may be percent-encoded in an address), and
// other long numbers.
TAchados Documentos(const TTextoMascarado& t)
{
  static const QRegularExpression reDocumento(
      QStringLiteral("(?<![0-9])(\\d{3}(\\.|%2E)\\d{3}(\\.|%2E)\\d{3}(-|%2D)\\d{2}|"
                     "\\d{2}(\\.|%2E)\\d{3}(\\.|%2E)\\d{3}(/|%2F)\\d{4}(-|%2D)\\d{2})(?![0-9])|\\d{11,}"),
      QRegularExpression::CaseInsensitiveOption);
  return AchadosDaExpressao(t, reDocumento, Inteiro);
}

} // namespace MascaraWeb

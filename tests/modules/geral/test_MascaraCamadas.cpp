// A request's secret carried back through every pair of the layers of escapes a web text uses
// (percent-encoding as QUrl and as a browser's script write it, a form's encoding with "+" for a
// blank, JSON as QJsonDocument and as an ASCII-only writer write it) is masked whatever characters
// it holds: no readable form of it stays in the trace. The layers are written here, plainly or with
// Qt's own encoders, not with the masking's code.
#include "modules/geral/GeralWeb.h"
#include "modules/geral/MascaraLeitura.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

namespace test_MascaraCamadas {

// ---- the layers, written independently of the masking -------------------------------------------

QString Hexa2(uchar b, bool bMinusculas)
{
  const QString s = QString::number(b, 16).rightJustified(2, u'0');
  return bMinusculas ? s : s.toUpper();
}

// Each byte of the UTF-8 of s outside sLivres written "%XX"; a blank as "+" when bMais.
QString Percentual(const QString& s, const char* sLivres, bool bMinusculas, bool bMais)
{
  QString sSaida;
  for (const char c : s.toUtf8()) {
    const uchar b = uchar(c);
    if (std::isalnum(b) && b < 0x80)
      sSaida += QChar(b);
    else if (b < 0x80 && QByteArrayView(sLivres).contains(c))
      sSaida += QChar(b);
    else if (bMais && c == ' ')
      sSaida += u'+';
    else
      sSaida += u'%' + Hexa2(b, bMinusculas);
  }
  return sSaida;
}

// The characters of s as QJsonDocument writes them inside a string's quotes.
QString JsonQt(const QString& s)
{
  const QByteArray baDocumento = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(baDocumento.mid(2, baDocumento.size() - 4));
}

// The characters of s as a writer of ASCII-only JSON writes them (PHP's json_encode): "/" as "\/",
// every character beyond ASCII as its "\uxxxx" (a pair of them past the first plane).
QString JsonAscii(const QString& s)
{
  QString sSaida;
  for (const QChar c : s) {
    const char16_t u = c.unicode();
    switch (u) {
    case u'"': sSaida += QStringLiteral("\\\""); break;
    case u'\\': sSaida += QStringLiteral("\\\\"); break;
    case u'/': sSaida += QStringLiteral("\\/"); break;
    case 0x8: sSaida += QStringLiteral("\\b"); break;
    case 0xc: sSaida += QStringLiteral("\\f"); break;
    case 0xa: sSaida += QStringLiteral("\\n"); break;
    case 0xd: sSaida += QStringLiteral("\\r"); break;
    case 0x9: sSaida += QStringLiteral("\\t"); break;
    default:
      if (u < 0x20 || u >= 0x7f)
        sSaida += QStringLiteral("\\u") + QString::number(u, 16).rightJustified(4, u'0');
      else
        sSaida += c;
    }
  }
  return sSaida;
}

// A JSON string's inside read: its escapes (a pair of "\u" read as the pair it writes); a backslash
// that begins none kept, or, bLeniente, as QJsonDocument reads it: before a character of ASCII, that
// character.
QString LeJson(const QString& s, bool bLeniente = false)
{
  QString sSaida;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar e = i + 1 < s.size() ? s[i + 1] : QChar();
    bool bOk = false;
    const int iUnicode = e == u'u' ? s.mid(i + 2, 4).toInt(&bOk, 16) : -1;
    const bool bLenienteLe = bLeniente && !e.isNull() && e.unicode() < 0x80 && e != u'u';
    if (s[i] != u'\\' ||
        !(QStringView(u"\"\\/bfnrt").contains(e) || (bOk && s.mid(i + 2, 4).size() == 4) || bLenienteLe)) {
      sSaida += s[i];
      continue;
    }
    if (e == u'u') {
      sSaida += QChar(char16_t(iUnicode));
      i += 5;
      continue;
    }
    const char16_t aLidos[] = {u'"', u'\\', u'/', 0x8, 0xc, 0xa, 0xd, 0x9};
    const qsizetype iEscape = QStringView(u"\"\\/bfnrt").indexOf(e);
    sSaida += iEscape >= 0 ? QChar(aLidos[iEscape]) : e;
    ++i;
  }
  return sSaida;
}

QString LePercentual(const QString& s) { return QUrl::fromPercentEncoding(s.toUtf8()); }
QString LeFormulario(QString s) { return LePercentual(s.replace(u'+', u' ')); }

struct TCamada
{
  const char* sNome;
  std::function<QString(const QString&)> fEscreve;
  std::function<QString(const QString&)> fLe;
};

const std::vector<TCamada>& Camadas()
{
  static const std::vector<TCamada> vCamadas = {
      {"percent (QUrl)", [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); },
       LePercentual},
      {"percent (script, lower case)", [](const QString& s) { return Percentual(s, "-_.!~*'()", true, false); },
       LePercentual},
      {"form", [](const QString& s) { return Percentual(s, "*-._", false, true); }, LeFormulario},
      {"JSON (QJsonDocument)", JsonQt, [](const QString& s) { return LeJson(s); }},
      {"JSON (ASCII)", JsonAscii, [](const QString& s) { return LeJson(s); }},
  };
  return vCamadas;
}

// ---- the secrets ---------------------------------------------------------------------------------

// Secrets with every kind of character, each between the marks "Zq0", "Zq1", "Zq2", which nothing
// else in the texts holds: a mark left in the trace is a part of a secret shown.
QStringList Segredos()
{
  return {
      QStringLiteral("Zq0abcd1234Zq1efghZq2"),
      QString::fromUtf8("Zq0abcd\"Zq1efgh\u00e9Zq2"),
      QStringLiteral(R"(Zq0a"b'cZq1d\e\\f/gZq2)"),
      QStringLiteral("Zq0a b  cZq1 d Zq2"),
      QStringLiteral("Zq0a+b Zq1c+d=Zq2"),
      QStringLiteral("Zq0100%Zq1%zz%4Zq2"),
      QStringLiteral("Zq0%41%c3%a9Zq1%2522Zq2"),
      QStringLiteral("Zq0a&b=c;Zq1&amp;&#233;&lt;Zq2"),
      QString::fromUtf8("Zq0\u00e9\u00e7\u00e3\u00c7\u00c9Zq1\u00f1\u00fc\u00dfZq2"),
      QString::fromUtf8("Zq0\U0001F600Zq1a\U0001F600b\U00010348Zq2"),
      QString::fromUtf8("Zq0\ta\nb\rZq1\x01\x1f\x7fZq2"),
      QString::fromUtf8("Zq0\b\f\\nZq1\u2028\\tZq2"),
      QString::fromUtf8("Zq0 \"\\+%&=\u00e9\U0001F600\t\nZq1\\u0041%41&quot;Zq2"),
  };
}

QString Visivel(const QString& s)
{
  QString sSaida;
  for (const QChar c : s)
    sSaida += c.unicode() < 0x20 || c.unicode() == 0x7f
                  ? QStringLiteral("<%1>").arg(int(c.unicode()), 2, 16, QChar(u'0'))
                  : QString(c);
  return sSaida;
}

// ---- the cases -----------------------------------------------------------------------------------

// A way the secret comes back: the layers, innermost first.
struct TCaminho
{
  std::vector<const TCamada*> vCamadas;
  QString Nome() const
  {
    QStringList lNomes;
    for (const TCamada* c : vCamadas)
      lNomes.prepend(QString::fromUtf8(c->sNome));
    return vCamadas.empty() ? QStringLiteral("as it is") : lNomes.join(QStringLiteral(" of "));
  }
  QString Escreve(QString s) const
  {
    for (const TCamada* c : vCamadas)
      s = c->fEscreve(s);
    return s;
  }
  // The text read back through the layers, outermost first: each reading along the way.
  QStringList Leituras(QString s) const
  {
    QStringList lLidos{s};
    for (auto it = vCamadas.rbegin(); it != vCamadas.rend(); ++it)
      lLidos.append(s = (*it)->fLe(s));
    return lLidos;
  }
};

// None, each layer, and each pair of layers (a layer twice too).
std::vector<TCaminho> Caminhos()
{
  std::vector<TCaminho> vCaminhos{TCaminho{}};
  for (const TCamada& a : Camadas()) {
    vCaminhos.push_back(TCaminho{{&a}});
    for (const TCamada& b : Camadas())
      vCaminhos.push_back(TCaminho{{&a, &b}});
  }
  return vCaminhos;
}

// Every secret through every way back, in a sentence and (when the outer layer makes it a JSON
// string's inside) in a JSON reply; masked whole and traced. The trace must hold no mark of a
// secret, read as it is or back through the layers it came in, and keep the text around it.
TEST(MascaraCamadas, SegredoDoPedidoEmQualquerParDeCamadas)
{
  const QStringList lSegredos = Segredos();
  int nCasos = 0;
  QStringList lFalhas;
  for (const QString& sSegredo : lSegredos)
    for (const TCaminho& caminho : Caminhos()) {
      const QString sEscrito = caminho.Escreve(sSegredo);
      // The layers written here read back what they wrote.
      ASSERT_EQ(caminho.Leituras(sEscrito).back(), sSegredo) << caminho.Nome().toStdString();
      struct
      {
        QString sAntes, sDepois;
      } Moldes[] = {{QStringLiteral("falha: "), QStringLiteral(" recusada")},
                    {QStringLiteral(R"({"mensagem": "erro )"), QStringLiteral(R"( fim", "n": 1})")}};
      for (const auto& molde : Moldes) {
        if (&molde != &Moldes[0] && caminho.vCamadas.empty())
          continue;
        const QString sTexto = molde.sAntes + sEscrito + molde.sDepois;
        for (const auto& [sFuncao, fMascara] :
             {std::pair{"MascaraSegredos", &MascaraSegredos}, std::pair{"MascaraTraceWeb", &MascaraTraceWeb}}) {
          ++nCasos;
          const QString sMascarado = fMascara(sTexto, {sSegredo});
          QString sFalha;
          for (const QString& sLido : caminho.Leituras(sMascarado))
            if (sLido.contains(sSegredo) || sLido.contains(QStringLiteral("Zq")))
              sFalha = QStringLiteral("shown: ") + Visivel(sLido);
          const QString sCompacto = QString(molde.sDepois).remove(u' ');
          if (!sMascarado.contains(QStringLiteral("***")) ||
              !(sMascarado.endsWith(molde.sDepois) || sMascarado.endsWith(sCompacto)))
            sFalha += QStringLiteral(" text around lost: ") + Visivel(sMascarado);
          if (!sFalha.isEmpty())
            lFalhas.append(QStringLiteral("%1 of %2 (%3): %4")
                               .arg(caminho.Nome(), Visivel(sSegredo), QString::fromUtf8(sFuncao), sFalha));
        }
      }
    }
  EXPECT_TRUE(lFalhas.isEmpty()) << lFalhas.size() << " of " << nCasos << " cases show a secret:\n"
                                 << lFalhas.mid(0, 40).join(u'\n').toStdString();
}

// ---- a secret with a backslash, echoed raw or escaped in any layer --------------------------------

// The characters of s written as XML and HTML entities: the five named ones, and each character
// beyond ASCII by its number.
QString Entidades(const QString& s)
{
  QString sSaida;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    const qsizetype iNomeada = QStringView(u"&<>\"'").indexOf(s[i]);
    if (iNomeada >= 0) {
      sSaida += QStringList{"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}[iNomeada];
    } else if (u >= 0x80) {
      const bool bPar = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
      const char32_t c = bPar ? QChar::surrogateToUcs4(s[i], s[i + 1]) : u;
      i += c > 0xffff ? 1 : 0;
      sSaida += QStringLiteral("&#%1;").arg(uint(c));
    } else {
      sSaida += s[i];
    }
  }
  return sSaida;
}

QString LeEntidades(const QString& s)
{
  static const QRegularExpression reEntidade(
      QStringLiteral("&(?:(amp|lt|gt|quot|apos)|#(\\d{1,7})|#[xX]([0-9a-fA-F]{1,6}));"));
  QString sSaida;
  qsizetype iDe = 0;
  for (const QRegularExpressionMatch& m : reEntidade.globalMatch(s)) {
    sSaida += QStringView(s).mid(iDe, m.capturedStart() - iDe);
    if (m.hasCaptured(1)) {
      sSaida += QStringView(u"&<>\"'")[QStringList{"amp", "lt", "gt", "quot", "apos"}.indexOf(m.captured(1))];
    } else {
      const uint c = m.hasCaptured(2) ? m.captured(2).toUInt() : m.captured(3).toUInt(nullptr, 16);
      sSaida += c <= 0x10ffff ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1) : m.captured();
    }
    iDe = m.capturedEnd();
  }
  sSaida += QStringView(s).mid(iDe);
  return sSaida;
}

// Every reading of s by the decoders of the layers a trace's reader may apply, one after another, up
// to three deep: JSON as QJsonDocument reads it, percent-encoding, a form's encoding, entities.
QStringList Leituras(const QString& s)
{
  const std::function<QString(const QString&)> aLeitores[] = {[](const QString& s) { return LeJson(s, true); },
                                                              LePercentual, LeFormulario, LeEntidades};
  QStringList lLidas{s};
  qsizetype iNovas = 0;
  for (int iProfundidade = 0; iProfundidade < 3; ++iProfundidade) {
    const qsizetype iFim = lLidas.size();
    for (qsizetype i = iNovas; i < iFim; ++i)
      for (const auto& fLe : aLeitores) {
        const QString sLida = fLe(lLidas[i]);
        if (!lLidas.contains(sLida))
          lLidas.append(sLida);
      }
    iNovas = iFim;
  }
  return lLidas;
}

// A secret holding a backslash before each kind of character (a letter, a digit, a quote, a slash,
// a backslash, "u" with and without its digits, the letters of JSON's short escapes, an accented
// letter, a percent sign, an ampersand, a blank and a plus, a character past the first plane, a
// surrogate without its pair, a tag's "<", nothing at its end), quotes, slashes and accents alone, or
// a JSON object, comes back written raw, or escaped in one or two layers (JSON as QJsonDocument and as
// an ASCII-only writer write it, percent-encoding, a form's, entities), put in a sentence, in a JSON
// reply's string or as its value, in JSON carried in such a string, in an error text quoting a JSON
// reply, in an address's item, as itself or inside JSON, or in an XML element. Masked, no reading of
// the trace by the decoders of those layers shows a mark of it.
TEST(MascaraCamadas, SegredoComBarraEmQualquerEscrita)
{
  const QStringList lSegredos = {
      QStringLiteral(R"(Zq0S3nh4\FZq1orteZq2)"),
      QStringLiteral(R"(Zq0ab\1Zq1cdZq2)"),
      QStringLiteral(R"(Zq0ab\"Zq1c'\'dZq2)"),
      QStringLiteral(R"(Zq0ab\/Zq1c/dZq2)"),
      QStringLiteral(R"(Zq0ab\\Zq1c\\\dZq2)"),
      QStringLiteral(R"(Zq0ab\u00e9Zq1c\u00dZq2)"),
      QStringLiteral(R"(Zq0ab\uZq1cdZq2)"),
      QStringLiteral(R"(Zq0ab\nZq1c\b\f\r\tdZq2)"),
      QString::fromUtf8(R"(Zq0ab\éZq1c\ÇdZq2)"),
      QStringLiteral(R"(Zq0ab\%41Zq1c\%dZq2)"),
      QStringLiteral(R"(Zq0ab\&amp;Zq1c\&dZq2)"),
      QStringLiteral(R"(Zq0ab\ Zq1c\+dZq2)"),
      QString::fromUtf8("Zq0ab\\\U0001F600Zq1cdZq2"),
      QStringLiteral(R"(Zq0ab\<Zq1c>\>dZq2)"),
      QStringLiteral(R"(Zq0abZq1cdZq2\)"),
      QString::fromUtf8(R"(Zq0a"b'c/dZq1éçZq2)"),
      QString::fromUtf16(u"Zq0ab\\\xd800"
                         u"Zq1c\xdc00"
                         u"dZq2"),
      QStringLiteral(R"({"Zq1": "b\\Fc", "Zq0": [1, 2.50]})"),
  };
  const std::vector<std::pair<const char*, std::function<QString(const QString&)>>> vEscritas = {
      {"JSON (QJsonDocument)", JsonQt},
      {"JSON (ASCII)", JsonAscii},
      {"percent", [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }},
      {"form", [](const QString& s) { return Percentual(s, "*-._", false, true); }},
      {"entities", Entidades},
  };
  // Raw, and each one or two layers, the inner first.
  std::vector<std::pair<QString, std::function<QString(const QString&)>>> vCaminhos = {
      {QStringLiteral("raw"), [](const QString& s) { return s; }}};
  for (const auto& [sA, fA] : vEscritas) {
    vCaminhos.emplace_back(QString::fromUtf8(sA), fA);
    for (const auto& [sB, fB] : vEscritas)
      vCaminhos.emplace_back(QStringLiteral("%1 of %2").arg(QString::fromUtf8(sB), QString::fromUtf8(sA)),
                             [fA = fA, fB = fB](const QString& s) { return fB(fA(s)); });
  }
  const std::pair<const char*, std::function<QString(const QString&)>> Lugares[] = {
      {"sentence", [](const QString& s) { return QStringLiteral("falha: ") + s + QStringLiteral(" recusada"); }},
      {"JSON reply",
       [](const QString& s) { return QStringLiteral(R"({"eco":")") + s + QStringLiteral(R"(","n":1})"); }},
      {"JSON reply's value",
       [](const QString& s) { return QStringLiteral(R"({"eco": )") + s + QStringLiteral(R"(, "n": 1})"); }},
      {"JSON in a JSON string",
       [](const QString& s) {
         return QStringLiteral(R"({"dados":")") +
                JsonQt(QStringLiteral(R"({"eco":")") + s + QStringLiteral(R"(","n":1})")) + QStringLiteral(R"("})");
       }},
      {"error quoting JSON",
       [](const QString& s) {
         return QStringLiteral(R"(erro 400: ")") +
                JsonQt(QStringLiteral(R"({"token":"t1","eco":")") + s + QStringLiteral(R"("})")) +
                QStringLiteral(R"(" recusado)");
       }},
      {"address item",
       [](const QString& s) { return QStringLiteral("GET https://h/p?eco=") + s + QStringLiteral("&n=1"); }},
      {"JSON in an address item",
       [](const QString& s) {
         return QStringLiteral("GET https://h/p?dados=") +
                QString::fromLatin1(
                    QUrl::toPercentEncoding(QStringLiteral(R"({"eco":")") + s + QStringLiteral(R"("})"))) +
                QStringLiteral("&n=1");
       }},
      {"XML element", [](const QString& s) { return QStringLiteral("<r><eco>") + s + QStringLiteral("</eco></r>"); }},
  };
  int nCasos = 0;
  QStringList lFalhas;
  for (const QString& sSegredo : lSegredos)
    for (const auto& [sCaminho, fEscreve] : vCaminhos)
      for (const auto& [sLugar, fPoe] : Lugares) {
        const QString sTexto = fPoe(fEscreve(sSegredo));
        for (const auto& [sFuncao, fMascara] :
             {std::pair{"MascaraSegredos", &MascaraSegredos}, std::pair{"MascaraTraceWeb", &MascaraTraceWeb}}) {
          ++nCasos;
          const QString sMascarado = fMascara(sTexto, {sSegredo});
          const QStringList lLidas = Leituras(sMascarado);
          const auto itMostra =
              std::find_if(lLidas.begin(), lLidas.end(), [](const QString& s) { return s.contains(u"Zq"); });
          if (itMostra != lLidas.end() || !sMascarado.contains(u"***"))
            lFalhas.append(QStringLiteral("%1, %2 in a %3 (%4): %5 -> %6")
                               .arg(Visivel(sSegredo), sCaminho, QString::fromUtf8(sLugar), QString::fromUtf8(sFuncao),
                                    Visivel(sTexto), Visivel(itMostra != lLidas.end() ? *itMostra : sMascarado)));
        }
      }
  EXPECT_TRUE(lFalhas.isEmpty()) << lFalhas.size() << " of " << nCasos << " cases show a secret:\n"
                                 << lFalhas.mid(0, 60).join(u'\n').toStdString();
}

// A secret beside percent-encoded bytes that are no UTF-8 (a continuation byte alone, a sequence
// cut short or broken, an overlong one, a surrogate, a code point past U+10FFFF, a byte that begins
// none) and beside lone surrogates in JSON's escapes: masked, the bytes and escapes around it kept as
// they are written. Worked out by hand.
TEST(MascaraCamadas, SegredoAoLadoDeBytesQueNaoSaoUtf8)
{
  const QString sSegredo = QString::fromUtf8("Zq0abcd\"Zq1efgh\u00e9Zq2");
  const char* const aVizinhos[] = {"%A9",       "%C3",       "%C3%28",         "%E2%82",          "%F0%9F%98", "%C0%A2",
                                   "%E0%80%A2", "%ED%A0%80", "%F4%90%80%80",   "%F8%88%80%80%80", "%FF",       "%c3%",
                                   "%C3%A",     "\\ud800",   "\\udc00\\ud83d", "%5Cud800"};
  QStringList lFalhas;
  int nCasos = 0;
  for (const QString& sEscrito :
       {QStringLiteral("Zq0abcd%5C%22Zq1efgh%C3%A9Zq2"), QStringLiteral("Zq0abcd%22Zq1efgh%c3%a9Zq2"),
        QStringLiteral("Zq0abcd%255C%2522Zq1efgh%25C3%25A9Zq2")})
    for (const char* sAntes : aVizinhos)
      for (const char* sDepois : aVizinhos) {
        ++nCasos;
        const QString sTexto = QStringLiteral("falha ") + QString::fromLatin1(sAntes) + sEscrito +
                               QString::fromLatin1(sDepois) + QStringLiteral(" fim");
        const QString sMascarado = MascaraSegredos(sTexto, {sSegredo});
        if (sMascarado !=
            QStringLiteral("falha %1***%2 fim").arg(QString::fromLatin1(sAntes), QString::fromLatin1(sDepois)))
          lFalhas.append(sTexto + QStringLiteral(" -> ") + sMascarado);
      }
  EXPECT_TRUE(lFalhas.isEmpty()) << lFalhas.size() << " of " << nCasos << " cases:\n"
                                 << lFalhas.mid(0, 20).join(u'\n').toStdString();
}

// The trace masks the beginning of a long text first: a secret whose writing that beginning cuts
// anywhere (inside the percent-encoded bytes of its last character too, twelve characters for a
// character of four bytes, read in a layer of its own) is never shown in part. The beginning is cut
// at its 4,000th character; its name and value before the secret are masked 1,950 characters shorter
// ("senha=" and 1,954 characters become "senha=*** "), so that what it shows of a secret's writing
// cut after 60 characters or more comes before the trace's 2,000th.
TEST(MascaraCamadas, TraceCortaOSegredoEmQualquerCaractere)
{
  const QString sDepois = QStringLiteral(" depois").repeated(1000);
  int nCasos = 0;
  int nMostrados = 0;
  QStringList lFalhas;
  const QString sLetras = QStringLiteral("abcdefghij").repeated(8);
  for (const QString& sSegredo : {QStringLiteral("Zq0") + sLetras + QString::fromUtf8("\"Zq1efgh\U0001F600"),
                                  QStringLiteral("Zq0") + sLetras + QString::fromUtf8(" cdZq1\u00e9")})
    for (const TCaminho& caminho : Caminhos()) {
      if (caminho.vCamadas.size() != 2)
        continue;
      const QString sEscrito = caminho.Escreve(sSegredo);
      for (qsizetype iCorte = 60; iCorte < sEscrito.size(); ++iCorte) {
        ++nCasos;
        // The secret's writing begins at 4,000 less iCorte: the beginning holds iCorte characters of it.
        const QString sNome = QStringLiteral("senha=") + QString(1953, u'x') + u' ';
        const QString sTexto = sNome + QStringLiteral("texto comum ").repeated(200).left(4000 - iCorte - sNome.size()) +
                               sEscrito + sDepois;
        const QString sTrace = MascaraTraceWeb(sTexto, {sSegredo});
        // Not given the secret, the trace shows its marks: the cut is where the trace shows.
        nMostrados += MascaraTraceWeb(sTexto).contains(QStringLiteral("Zq0")) ? 1 : 0;
        for (const QString& sLido : caminho.Leituras(sTrace))
          if (sLido.contains(QStringLiteral("Zq")))
            lFalhas.append(QStringLiteral("%1, cut after %2 characters: %3")
                               .arg(caminho.Nome())
                               .arg(iCorte)
                               .arg(sTrace.mid(1850, 200)));
      }
    }
  EXPECT_EQ(nMostrados, nCasos);
  EXPECT_TRUE(lFalhas.isEmpty()) << lFalhas.size() << " of " << nCasos << " cases:\n"
                                 << lFalhas.mid(0, 20).join(u'\n').toStdString();
}

// The reading of a text's escapes reads percent-encoded UTF-8 whole, in either case, in any layer,
// and numeric references past the first plane, as the pairs they write; bytes that are no UTF-8
// stay as they are written. Each character read knows what it was read from.
TEST(MascaraCamadas, LeituraDeUtf8Codificado)
{
  const QString sTexto = QStringLiteral("a%C3%A9b%f0%9f%98%80c%C3%28d%ED%A0%80e%C0%A2f%E2%82g&#x1F600;h&#128512;"
                                        "i%25C3%25A9j%E2%82%AC");
  const MascaraWeb::TLeitura l(sTexto, false);
  EXPECT_EQ(l.Lido().toStdString(), "a\u00e9b\U0001F600c%C3(d%ED%A0%80e%C0%A2f%E2%82g\U0001F600h\U0001F600i"
                                    "\u00e9j\u20ac");
  EXPECT_EQ(l.Escrita(1), QStringLiteral("%C3%A9"));
  EXPECT_EQ(l.NoTexto(3, 5).iInicio, sTexto.indexOf(u"%f0"));
  EXPECT_EQ(l.NoTexto(3, 5).iFim, sTexto.indexOf(u"c%C3%28"));
  const qsizetype iI = l.Lido().indexOf(u'i');
  EXPECT_EQ(l.Escrita(iI + 1), QStringLiteral("%25C3%25A9"));
  EXPECT_EQ(l.Escrita(l.Lido().size() - 1), QStringLiteral("%E2%82%AC"));
}

// Of a text cut short (the beginning the trace masks first), the reading holds what no text after
// the cut can change: it stops at the first escape that may look past the cut (a byte that begins a
// UTF-8 sequence looks up to four bytes on, "\u" five characters, "&#" ten), in each layer and in
// the layers the text did not need, and not before. Worked out by hand.
TEST(MascaraCamadas, LeituraDeTextoCortado)
{
  const struct
  {
    QString sTexto;
    QString sLido;
  } Casos[] = {
      {QStringLiteral("ab"), QStringLiteral("ab")},
      {QStringLiteral("ab%C3%A9cd"), QString::fromUtf8("ab\u00e9cd")},
      {QStringLiteral("ab%E2%82%AC"), QString::fromUtf8("ab\u20ac")},
      {QStringLiteral("ab%C3%A"), QStringLiteral("ab")},
      {QStringLiteral("ab%41%C3"), QStringLiteral("abA")},
      {QStringLiteral("ab%F0%9F%98%8"), QStringLiteral("ab")},
      {QStringLiteral("ab%2541"), QStringLiteral("abA")},
      {QStringLiteral("ab%25"), QStringLiteral("ab")},
      {QStringLiteral("a\\u00e"), QStringLiteral("a")},
      {QStringLiteral("a\\\"b"), QStringLiteral("a\"b")},
      {QStringLiteral("a\\"), QStringLiteral("a")},
      {QStringLiteral("a&#x1F600;bcdefghijk"), QString::fromUtf8("a\U0001F600bcdefghijk")},
      {QStringLiteral("a&#x1F60"), QStringLiteral("a")},
      {QStringLiteral("a&amp;bcdefg&am"), QStringLiteral("a&bcdefg")},
  };
  for (const auto& c : Casos)
    EXPECT_EQ(MascaraWeb::TLeitura(c.sTexto, true).Lido().toStdString(), c.sLido.toStdString())
        << c.sTexto.toStdString();
}

} // namespace test_MascaraCamadas

/*
 * Cuts, pads, masks, converts and checks texts character by character, keeping no state between
 * calls. Two tables of 256 entries, built at compile time, drive the conversions: one for
 * TrocaCaracteresEspeciais, one for NormalizaTexto. CompletaCampo, CompletaString and the
 * left-aligned case of FormataCampo share Preenche, and trimming goes through Apara. The checks
 * build on each other too: ValidaCNPJ compares two results of DigitoModulo11, and ForcaSenha
 * scores what the probes built on TemAlgum find.
 */
#include "app/Texto.h"

#include <array>

namespace {

constexpr char16_t cBranco = u' ';

// Codes 0 to 32 count, so tab, CR, LF and NUL as well as the blank. The no-break space (160) does
// not, and Apara leaves it in place.
bool EhBrancoOuControle(QChar c) { return c.unicode() <= cBranco; }

bool Contem(const char16_t* sConjunto, QChar c)
{
  for (const char16_t* p = sConjunto; *p; ++p)
    if (*p == c.unicode())
      return true;
  return false;
}

bool TemAlgum(const QString& sTexto, const char16_t* sConjunto)
{
  for (QChar c : sTexto)
    if (Contem(sConjunto, c))
      return true;
  return false;
}

// Replacement of each Latin-1 character in the fiscal texts: 0 keeps it, otherwise the
// character to write. Characters above 255 become blanks.
struct TTabelaFiscal
{
  std::array<char16_t, 256> troca{};
};

constexpr TTabelaFiscal MontaTabelaFiscal()
{
  TTabelaFiscal t;
  // Each entry starts as a blank and the lines below overwrite it, so this loop must come first.
  // Codes that no line names, such as & (38) and ~ (126), stay blanks.
  for (auto& c : t.troca)
    c = cBranco;
  auto mantem = [&](char16_t c) { t.troca[c] = 0; };
  for (char16_t c = u'a'; c <= u'z'; ++c)
    mantem(c);
  for (char16_t c = u'A'; c <= u'Z'; ++c)
    mantem(c);
  for (char16_t c = u'0'; c <= u'9'; ++c)
    mantem(c);
  for (const char16_t* p = u"\"!@#$%*()_+-=\\,.;/[]|<>:?{} "; *p; ++p)
    mantem(*p);
  auto faixa = [&](int iDe, int iAte, char16_t cNovo) {
    for (int i = iDe; i <= iAte; ++i)
      t.troca[i] = cNovo;
  };
  t.troca[39] = u'"';
  t.troca[170] = u'a';
  t.troca[186] = u'o';
  faixa(192, 196, u'A');
  t.troca[199] = u'C';
  faixa(200, 203, u'E');
  faixa(204, 207, u'I');
  t.troca[209] = u'N';
  faixa(210, 214, u'O');
  faixa(217, 220, u'U');
  faixa(224, 228, u'a');
  t.troca[231] = u'c';
  faixa(232, 235, u'e');
  faixa(236, 239, u'i');
  t.troca[241] = u'n';
  faixa(242, 246, u'o');
  faixa(249, 252, u'u');
  return t;
}

constexpr TTabelaFiscal tabelaFiscal = MontaTabelaFiscal();

// Search keys: 0 keeps the character, otherwise the character to write.
constexpr std::array<char16_t, 256> MontaTabelaNormaliza()
{
  std::array<char16_t, 256> t{};
  for (auto& c : t)
    c = cBranco;
  for (const char16_t* p = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.:;-\\/[]()*,@_"; *p; ++p)
    t[*p] = 0;
  auto faixa = [&](int iDe, int iAte, char16_t cNovo) {
    for (int i = iDe; i <= iAte; ++i)
      t[i] = cNovo;
  };
  // The ranges are narrower than in the fiscal table: ä (228) and è (232) become blanks here, but
  // a and e there.
  faixa(224, 227, u'a');
  faixa(192, 195, u'A');
  faixa(233, 234, u'e');
  faixa(201, 202, u'E');
  t[237] = u'i';
  t[205] = u'I';
  faixa(243, 245, u'o');
  faixa(211, 213, u'O');
  t[250] = u'u';
  t[218] = u'U';
  t[231] = u'c';
  t[199] = u'C';
  return t;
}

constexpr std::array<char16_t, 256> tabelaNormaliza = MontaTabelaNormaliza();

// Both texts are cut to iTamanho characters before the fill.
QString Preenche(const QString& sTexto, int iTamanho, bool bEsquerda, QChar cPreenche)
{
  // QString::left() takes a negative count as the whole text, so a width of zero or less has to
  // leave here.
  if (iTamanho <= 0)
    return QString();
  const QString s = sTexto.left(iTamanho);
  if (s.size() == iTamanho)
    return s; // already of that size: shared, not copied
  const QString sFill(iTamanho - s.size(), cPreenche);
  return bEsquerda ? sFill + s : s + sFill;
}

} // namespace

QString Apara(const QString& sTexto)
{
  qsizetype iInicio = 0;
  qsizetype iFim = sTexto.size();
  while (iInicio < iFim && EhBrancoOuControle(sTexto.at(iInicio)))
    ++iInicio;
  while (iFim > iInicio && EhBrancoOuControle(sTexto.at(iFim - 1)))
    --iFim;
  return (iInicio == 0 && iFim == sTexto.size()) ? sTexto : sTexto.mid(iInicio, iFim - iInicio);
}

QString ExtraiCampo(const QString& sTexto, int iCampo, QChar cSeparador)
{
  if (iCampo < 1)
    return QString();
  qsizetype iInicio = 0;
  for (int i = 1; i < iCampo; ++i) {
    const qsizetype p = sTexto.indexOf(cSeparador, iInicio);
    if (p < 0)
      return QString();
    iInicio = p + 1;
  }
  const qsizetype iFim = sTexto.indexOf(cSeparador, iInicio);
  return sTexto.mid(iInicio, iFim < 0 ? -1 : iFim - iInicio);
}

QString CompletaCampo(const QString& sTexto, const QString& sTipo, int iTamanho)
{
  // A text that fills the width is cut before the kind is looked at, so an unknown kind is cut
  // too. qMax keeps a negative width away from left().
  if (iTamanho - sTexto.size() <= 0)
    return sTexto.left(qMax(iTamanho, 0));
  if (sTipo == u"A")
    return Preenche(sTexto, iTamanho, false, QChar(cBranco));
  if (sTipo == u"N")
    return Preenche(sTexto, iTamanho, true, QChar(u'0'));
  return sTexto;
}

QString CompletaString(const QString& sTexto, int iTamanho, bool bEsquerda, QChar cPreenche)
{
  return Preenche(sTexto, iTamanho, bEsquerda, cPreenche.isNull() ? QChar(cBranco) : cPreenche);
}

QString FormataCampo(const QString& sTexto, int iTamanho, QChar cTipo)
{
  const QChar cKind = cTipo.toUpper();
  if (cKind == u'>' || cKind == u'R' || cKind == u'D') {
    const qsizetype iBrancos = qMax<qsizetype>(0, iTamanho - sTexto.size());
    return QString(iBrancos, QChar(cBranco)) + Apara(sTexto.left(qMax(iTamanho, 0)));
  }
  return Preenche(sTexto, iTamanho, false, QChar(cBranco));
}

QString AplicaMascara(const QString& sTexto, const QString& sMascara)
{
  QString sResultado = sMascara;
  QString sFonte = Apara(sTexto).left(sMascara.size());
  // "#" wins over "9", and "9" over "0", when a mask mixes them. "##.##" with "123" gives "12.3 ":
  // a mark left without a character becomes a blank.
  if (sMascara.contains(u'#')) {
    qsizetype iFonte = 0;
    for (QChar& c : sResultado) {
      if (c != u'#')
        continue;
      c = iFonte < sFonte.size() ? sFonte.at(iFonte++) : QChar(cBranco);
    }
    return sResultado;
  }
  QChar cMarca;
  bool bNegativo = false;
  if (sMascara.contains(u'9')) {
    // From here on the blank is the mark, so blanks already in the mask take characters as well.
    // "999.999" with "1234" gives "  1.234".
    sResultado.replace(u'9', QChar(cBranco));
    cMarca = QChar(cBranco);
  } else if (sMascara.contains(u'0')) {
    bool bInteiro = false;
    const qlonglong iValor = sFonte.toLongLong(&bInteiro);
    if (bInteiro && iValor < 0) {
      bNegativo = true;
      // The subtraction is unsigned because the lowest qlonglong has no positive counterpart in
      // its own type.
      sFonte = QString::number(0ULL - qulonglong(iValor));
    }
    cMarca = QChar(u'0');
  } else {
    return sResultado;
  }
  qsizetype iFonte = sFonte.size();
  for (qsizetype i = sResultado.size() - 1; i >= 0 && iFonte > 0; --i)
    if (sResultado.at(i) == cMarca)
      sResultado[i] = sFonte.at(--iFonte);
  // The sign takes the first position: "-42" in the mask "00000" is filled as "00042" and ends as
  // "-0042".
  if (bNegativo && !sResultado.isEmpty())
    sResultado[0] = u'-';
  return sResultado;
}

QString TiraVirgulasExtremas(const QString& sTexto)
{
  QString s = Apara(sTexto);
  if (s.startsWith(u','))
    s.remove(0, 1);
  if (s.endsWith(u','))
    s.chop(1);
  return Apara(s);
}

QString TiraPontuacao(const QString& sTexto) { return RetiraStrings(QStringLiteral("./\\-,:"), sTexto); }

QString TiraEspacos(const QString& sTexto)
{
  QString s = sTexto;
  s.remove(QChar(cBranco));
  return s;
}

QString TiraEspacosDuplos(const QString& sTexto, bool bApara)
{
  QString s;
  s.reserve(sTexto.size());
  for (QChar c : sTexto)
    if (c != cBranco || s.isEmpty() || s.back() != cBranco)
      s += c;
  return bApara ? Apara(s) : s;
}

void SubstituiTexto(const QString& sAntigo, const QString& sNovo, QString& sTexto)
{
  // With an empty search text, QString::replace() would insert sNovo around each character.
  if (sAntigo.isEmpty())
    return;
  sTexto.replace(sAntigo, sNovo);
}

int ContaOcorrencias(const QString& sTexto, const QString& sParte)
{
  if (sParte.isEmpty())
    return 0;
  int iTotal = 0;
  for (qsizetype p = sTexto.indexOf(sParte); p >= 0; p = sTexto.indexOf(sParte, p + 1))
    ++iTotal;
  return iTotal;
}

bool EhVerdadeiro(const QString& sTexto) { return sTexto == u"True"; }

QString MaiusculaAcentuada(const QString& sTexto)
{
  QString s = sTexto;
  for (QChar& c : s) {
    // Both ranges lie 32 above their capitals: ç (231) becomes Ç (199). ý, þ and ÿ (253 to 255)
    // are outside the range and stay.
    const char16_t u = c.unicode();
    // 247 is the division sign, not a letter.
    if ((u >= u'a' && u <= u'z') || (u >= 224 && u <= 252 && u != 247))
      c = QChar(char16_t(u - 32));
  }
  return s;
}

QString NormalizaTexto(const QString& sTexto)
{
  QString s = sTexto;
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    if (u > 255)
      c = QChar(cBranco);
    else if (tabelaNormaliza[u] != 0)
      c = QChar(tabelaNormaliza[u]);
  }
  return s;
}

QString TrocaCaracteresEspeciais(const QString& sTexto, const QString& sExtras, bool bMantemEComercial)
{
  const qsizetype iTamanho = sTexto.size();
  const char16_t* pEntrada = reinterpret_cast<const char16_t*>(sTexto.constData());
  // A text whose characters all stay needs no copy.
  qsizetype iIguais = 0;
  // The Ã of a misread pair has a replacement of its own, so it ends this scan and the repair
  // below is not bypassed.
  while (iIguais < iTamanho && pEntrada[iIguais] <= 255 && tabelaFiscal.troca[pEntrada[iIguais]] == 0)
    ++iIguais;
  if (iIguais == iTamanho)
    return Apara(sTexto);
  // Each step writes one character and reads one or two, so the input's length is enough room; the
  // unwritten tail is cut off after the loop.
  QString sResultado(iTamanho, Qt::Uninitialized);
  char16_t* pSaida = reinterpret_cast<char16_t*>(sResultado.data());
  qsizetype k = 0;
  for (qsizetype i = 0; i < iTamanho; ++i) {
    char16_t u = pEntrada[i];
    // "AÃ§Ã£o" becomes "Acao". An Ã at the very end has no partner and goes through the table,
    // which makes it an A.
    if (u == 0x00C3 && i + 1 < iTamanho) {
      // UTF-8 text that was read as 8-bit: "Ã§", "Ã£", "Ãº" and "Ã‡".
      const char16_t cSegundo = pEntrada[i + 1];
      // 0x2021 is what the byte 0x87 reads as in Windows-1252. The Ç repaired from it still passes
      // through the table, which makes it C unless sExtras keeps it.
      const char16_t cReparo = cSegundo == 0x00A7   ? u'c'
                               : cSegundo == 0x00A3 ? u'a'
                               : cSegundo == 0x00BA ? u'u'
                               : cSegundo == 0x2021 ? char16_t(0x00C7)
                                                    : char16_t(0);
      if (cReparo != 0) {
        u = cReparo;
        ++i;
      }
    }
    // sExtras is asked before the ampersand rule, so an "&" listed there is kept whatever
    // bMantemEComercial says.
    if ((u <= 255 && tabelaFiscal.troca[u] == 0) || (!sExtras.isEmpty() && sExtras.contains(QChar(u))))
      pSaida[k++] = u;
    else if (u == u'&')
      pSaida[k++] = bMantemEComercial ? u'&' : u'e';
    else
      pSaida[k++] = u <= 255 ? tabelaFiscal.troca[u] : cBranco;
  }
  sResultado.truncate(k);
  return Apara(sResultado);
}

QString TiraAcentos(const QString& sTexto) { return TrocaCaracteresEspeciais(sTexto, QString(), false); }

bool MarcaFiatLeap(const QString& sMarca, bool bIncluiFiat)
{
  return sMarca == u"LEAP" || (bIncluiFiat && sMarca == u"FIAT");
}

namespace {

// The element named sNome (content or whole text); false when its start or end is missing.
bool ProcuraElemento(const QString& sXML, const QString& sNome, bool bElementoInteiro, QString& sResultado)
{
  const qsizetype p = sXML.indexOf(sNome);
  if (p < 0)
    return false;
  const QString sFim = QStringLiteral("</") + sNome;
  if (bElementoInteiro) {
    // One step back from the name takes in the bracket that opens the tag; qMax keeps the start at
    // 0 when the name opens the text.
    const qsizetype iInicio = qMax<qsizetype>(p - 1, 0);
    const qsizetype iFim = sXML.indexOf(sFim + u'>', p);
    if (iFim < 0)
      return false;
    sResultado = sXML.mid(iInicio, iFim + sFim.size() + 1 - iInicio);
    return true;
  }
  const qsizetype iMaior = sXML.indexOf(u'>', p);
  const qsizetype iFim = iMaior < 0 ? -1 : sXML.indexOf(sFim, iMaior + 1);
  if (iFim < 0)
    return false;
  sResultado = sXML.mid(iMaior + 1, iFim - iMaior - 1);
  return true;
}

} // namespace

QString ExtraiTagXML(const QString& sXML, const QString& sTag, bool bElementoInteiro)
{
  // When the element carries the prefix, the plain name is found in the opening tag, but no
  // closing tag has it right after the slash, so the first search fails and the second is needed.
  // A failed search leaves sResultado untouched, hence empty after two.
  QString sResultado;
  if (!ProcuraElemento(sXML, sTag, bElementoInteiro, sResultado))
    ProcuraElemento(sXML, QStringLiteral("ns2:") + sTag, bElementoInteiro, sResultado);
  return sResultado;
}

int DigitoModulo11(QStringView sValor, int iLimite, bool bResto)
{
  int iSoma = 0;
  int iPeso = 2;
  for (qsizetype i = sValor.size() - 1; i >= 0; --i) {
    const char16_t u = sValor.at(i).unicode();
    if ((u < u'0' || u > u'9') && (u < u'A' || u > u'Z'))
      return -1;
    // "123" with limit 9 gives 3*2 + 2*3 + 1*4 = 16, remainder 5, so digit 6, or 5 with bResto.
    // The letter A counts 17.
    iSoma += (u - u'0') * iPeso;
    if (++iPeso > iLimite)
      iPeso = 2;
  }
  const int iResto = iSoma % 11;
  if (iResto < 2)
    return 0;
  return bResto ? iResto : 11 - iResto;
}

bool ValidaCNPJ(const QString& sCNPJ)
{
  if (sCNPJ.size() > 14)
    return false;
  const QString s = QString(14 - sCNPJ.size(), QChar(u'0')) + sCNPJ;
  // The check digits are digits; the characters before them are checked by DigitoModulo11.
  const auto Digito = [&s](int i) {
    const char16_t u = s.at(i).unicode();
    // -2 differs from the -1 that DigitoModulo11 returns, so two invalid parts cannot compare as
    // equal.
    return u >= u'0' && u <= u'9' ? int(u - u'0') : -2;
  };
  // For 11222333000181 the first sum is 102, remainder 3, digit 8. The second sum takes that 8 in:
  // 120, remainder 10, digit 1.
  return DigitoModulo11(QStringView(s).left(12), 9, false) == Digito(12) &&
         DigitoModulo11(QStringView(s).left(13), 9, false) == Digito(13);
}

bool ChaveAcessoValida(QStringView sChave)
{
  if (sChave.size() != 44)
    return false;
  for (qsizetype i = 0; i < 44; ++i) {
    const char16_t u = sChave.at(i).unicode();
    const bool bLetra = i >= 6 && i < 18 && u >= u'A' && u <= u'Z';
    if (!bLetra && (u < u'0' || u > u'9'))
      return false;
  }
  return true;
}

bool TemCaractereEspecial(const QString& sTexto) { return TemAlgum(sTexto, u"!-,.@#$%¨&*()_;:?/\\]}{[=+"); }

bool TemDigito(const QString& sTexto) { return TemAlgum(sTexto, u"0123456789"); }

bool TemMaiuscula(const QString& sTexto) { return TemAlgum(sTexto, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"); }

bool TemMinuscula(const QString& sTexto) { return TemAlgum(sTexto, u"abcdefghijklmnopqrstuvwxyz"); }

int ForcaSenha(const QString& sSenha)
{
  if (sSenha.size() < 7)
    return 0;
  // Ten points for seven characters, ten more from eight on, and twenty for each of the four
  // kinds: 100 at most.
  int iPontos = 10;
  if (sSenha.size() >= 8)
    iPontos += 10;
  for (bool bTem : {TemCaractereEspecial(sSenha), TemMaiuscula(sSenha), TemMinuscula(sSenha), TemDigito(sSenha)})
    if (bTem)
      iPontos += 20;
  // Strong therefore needs eight characters and the four kinds. Seven characters with three kinds
  // make 70, the lowest medium score; eight with two kinds make 60 and stay weak.
  if (iPontos == 100)
    return 2;
  return iPontos > 69 ? 1 : 0;
}

QString Base64Mime(const QByteArray& b)
{
  const QByteArray b64 = b.toBase64();
  QString s;
  s.reserve(b64.size() + b64.size() / 38);
  for (qsizetype i = 0; i < b64.size(); i += 76) {
    // The break comes before each line but the first, so the text does not end with one, even at
    // exactly 76 characters. 60 bytes give 80 characters, 82 with the break.
    if (i > 0)
      s += QLatin1String("\r\n");
    s += QLatin1String(b64.mid(i, 76));
  }
  return s;
}

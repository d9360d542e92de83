/*
 * Low-level text searches, replacements and scans on which the SQL rewriting rules rest. The
 * case-insensitive searches share one comparison that does no bounds check, so each of them
 * settles the length first. Replacements return a new string, or the input unchanged when nothing
 * matches. Trimming and first-word results are views into the caller's text, which must outlive
 * them.
 */
#include "db/ConverteSQLTexto.h"

namespace SqlTexto {

QString MaiusculaAscii(QStringView sTexto)
{
  QString sResultado(sTexto.size(), Qt::Uninitialized);
  char16_t* p = reinterpret_cast<char16_t*>(sResultado.data());
  for (qsizetype i = 0; i < sTexto.size(); ++i)
    p[i] = MaiusculaAscii(sTexto[i].unicode());
  return sResultado;
}

// Reads b.size() characters from a with no check of its own; a caller must know that many remain.
static bool IgualSemCaixa(const QChar* a, QStringView b)
{
  for (qsizetype j = 0; j < b.size(); ++j)
    if (MaiusculaAscii(a[j].unicode()) != MaiusculaAscii(b[j].unicode()))
      return false;
  return true;
}

// Candidates are found through the first letter of the sought text (either case) in one tight
// loop; only they are compared in full.
qsizetype PosSemCaixa(QStringView sTexto, QStringView sBusca, qsizetype iDe)
{
  const qsizetype n = sTexto.size(), m = sBusca.size();
  if (iDe < 0)
    iDe = 0;
  if (m == 0)
    return iDe <= n ? iDe : -1;
  // k is the first character of sBusca that has two cases: for " ON " it is 1, so the scan looks
  // for O or o instead of stopping at every blank.
  qsizetype k = 0;
  while (k < m && MaiusculaAscii(sBusca[k].unicode()) == MinusculaAscii(sBusca[k].unicode()))
    ++k;
  if (k == m)
    return sTexto.indexOf(sBusca, iDe); // no letter: case plays no part
  const char16_t cMaiuscula = MaiusculaAscii(sBusca[k].unicode()), cMinuscula = MinusculaAscii(sBusca[k].unicode());
  const char16_t* pTexto = sTexto.utf16();
  // p follows that letter, not the start of the match, hence the k in both bounds. When sBusca is
  // longer than the text, iUltimo falls below k and the loop never runs.
  for (qsizetype p = iDe + k, iUltimo = n - m + k; p <= iUltimo; ++p) {
    const char16_t c = pTexto[p];
    if ((c == cMaiuscula || c == cMinuscula) && IgualSemCaixa(sTexto.data() + p - k, sBusca))
      return p - k;
  }
  return -1;
}

qsizetype UltimaPosSemCaixa(QStringView sTexto, QStringView sBusca)
{
  const qsizetype m = sBusca.size();
  for (qsizetype i = sTexto.size() - m; i >= 0; --i)
    if (IgualSemCaixa(sTexto.data() + i, sBusca))
      return i;
  return -1;
}

bool ComecaSemCaixa(QStringView sTexto, QStringView sInicio)
{
  return sTexto.size() >= sInicio.size() && IgualSemCaixa(sTexto.data(), sInicio);
}

QString TrocaTodosSemCaixa(const QString& sTexto, QStringView sDe, QStringView sPara)
{
  qsizetype p = PosSemCaixa(sTexto, sDe);
  if (p < 0)
    return sTexto;
  QString sResultado;
  sResultado.reserve(sTexto.size() + 16);
  qsizetype iInicio = 0;
  while (p >= 0) {
    sResultado += QStringView(sTexto).mid(iInicio, p - iInicio);
    sResultado += sPara;
    // The search resumes after the matched source text, so sDe must not be empty, and a blank used
    // by one match cannot open the next: replacing " DATE " in " DATE DATE " changes the first
    // only.
    iInicio = p + sDe.size();
    p = PosSemCaixa(sTexto, sDe, iInicio);
  }
  sResultado += QStringView(sTexto).mid(iInicio);
  return sResultado;
}

QString TrocaPrimeiroSemCaixa(const QString& sTexto, QStringView sDe, QStringView sPara, qsizetype iDe)
{
  const qsizetype p = PosSemCaixa(sTexto, sDe, iDe);
  if (p < 0)
    return sTexto;
  QString sResultado = sTexto;
  sResultado.replace(p, sDe.size(), sPara.toString());
  return sResultado;
}

QString TrocaTodos(const QString& sTexto, QStringView sDe, QStringView sPara)
{
  if (!sTexto.contains(sDe))
    return sTexto;
  QString sResultado = sTexto;
  sResultado.replace(sDe.toString(), sPara.toString());
  return sResultado;
}

QStringView Apara(QStringView sTexto)
{
  qsizetype i = 0, f = sTexto.size();
  while (i < f && sTexto[i].unicode() <= 32)
    ++i;
  while (f > i && sTexto[f - 1].unicode() <= 32)
    --f;
  return sTexto.mid(i, f - i);
}

QStringView PrimeiraPalavra(QStringView sTexto)
{
  const qsizetype p = sTexto.indexOf(u' ');
  return p < 0 ? sTexto : sTexto.left(p);
}

qsizetype Conta(QStringView sTexto, QChar cCaractere) { return sTexto.count(cCaractere); }

qsizetype TamanhoGrupoBalanceado(QStringView sTexto)
{
  qsizetype iAbre = 0, iFecha = 0;
  for (qsizetype i = 0; i < sTexto.size(); ++i) {
    if (sTexto[i] == u'(')
      ++iAbre;
    else if (sTexto[i] == u')') {
      ++iFecha;
      // Compared only at a ")", so text before the first "(" counts towards the length: "(A(B))C"
      // gives 6 and "F(A)" gives 4.
      if (iFecha == iAbre)
        return i + 1;
    }
  }
  return 0;
}

bool CaractereDeNome(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

} // namespace SqlTexto

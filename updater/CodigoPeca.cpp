/*
 * Cleans a part code by the chosen options, each step working on the previous one's result, and
 * splits the configured prefixes into a list.
 */
#include "updater/CodigoPeca.h"

QString RemoveZerosEsquerda(const QString& sTexto)
{
  qsizetype i = 0;
  // Stopping one short of the end keeps the last character; an empty text stays empty.
  while (i + 1 < sTexto.size() && sTexto[i] == u'0')
    ++i;
  return sTexto.mid(i);
}

namespace {

QString SemCaractere(QString sTexto, QChar c)
{
  sTexto.remove(c);
  return sTexto;
}

} // namespace

QString RemoveBarras(const QString& sTexto) { return SemCaractere(sTexto, u'/'); }
QString RemoveHifen(const QString& sTexto) { return SemCaractere(sTexto, u'-'); }
QString RemoveEspacos(const QString& sTexto) { return SemCaractere(sTexto, u' '); }
QString RemovePontos(const QString& sTexto) { return SemCaractere(sTexto, u'.'); }

QString TLimpezaCodigo::Aplica(const QString& sCodigo) const
{
  QString s = sCodigo;
  // Zeros go first, so "-012" with zeros and hyphens removed gives "012".
  if (bRemoverZeros)
    s = RemoveZerosEsquerda(s);
  if (bRemoverBarras)
    s = RemoveBarras(s);
  if (bRemoverTraco)
    s = RemoveHifen(s);
  if (bRemoverEspacos)
    s = RemoveEspacos(s);
  if (bRemovePonto)
    s = RemovePontos(s);

  const QString sCorte = sRetirar.trimmed();
  if (sCorte.isEmpty())
    return s;
  if (Retirar == rtPrefixo && s.startsWith(sCorte))
    return s.mid(sCorte.size());
  if (Retirar == rtSufixo) {
    // The first occurrence counts, wherever it stands: "AB" cuts "12AB3AB" to "12", and a code
    // beginning with it becomes empty.
    const qsizetype i = s.indexOf(sCorte);
    if (i >= 0)
      return s.left(i);
  }
  return s;
}

QStringList ListaPrefixos(const QString& sPrefixos)
{
  QStringList l{QString()};
  for (const QString& sParte : sPrefixos.split(u';')) {
    const QString s = sParte.trimmed();
    if (!s.isEmpty())
      l.append(s);
  }
  return l;
}

/*
 * Decides whether a name is sensitive in two passes: a substring search over the name stripped to
 * its letters and digits, then, only if that finds nothing, a comparison of its separate words
 * with a few short names. A cache keyed by the exact name spares repeated names both passes.
 */
#include "modules/geral/MascaraNomes.h"

#include <algorithm>

namespace MascaraWeb {

namespace {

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
      // In "CEPEntrega" the second "E" follows a capital and precedes "n", so the word ends as
      // "CEP"; in "CEPs" the "s" ends the run, so nothing splits.
      if (sNome[j].isUpper() && sNome[j - 1].isUpper() && j + 1 < n && sNome[j + 1].isLower() &&
          !(sNome[j + 1] == u's' && (j + 2 == n || !sNome[j + 2].isLower())))
        break;
    }
    f(sNome.mid(i, j - i));
    i = j;
  }
}

} // namespace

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
  // Decomposition turns "ç" into "c" and a combining mark, which the letter test drops; ASCII
  // names skip that cost.
  for (const QChar c : bAscii ? sChave : sChave.normalized(QString::NormalizationForm_D))
    if (c.isLetterOrNumber())
      sLetras += c.toLower();
  for (const char* p : aPartes)
    if (sLetras.contains(QLatin1String(p)))
      return true;
  bool bSensivel = false;
  // Takes the original name, since sLetras has lost the capitals and separators that divide words.
  ParaCadaPalavra(sChave, [&](QStringView sPalavra) {
    for (QLatin1StringView p : aPalavras) {
      // "PINs" is one longer than "pin" and ends in "s", so it is compared without it.
      const bool bPlural = sPalavra.size() == p.size() + 1 && sPalavra.endsWith(u's', Qt::CaseInsensitive);
      bSensivel = bSensivel || sPalavra.chopped(bPlural ? 1 : 0).compare(p, Qt::CaseInsensitive) == 0;
    }
  });
  return bSensivel;
}

bool TJulgamento::operator()(const QString& sNome)
{
  auto it = lPvJulgados.constFind(sNome);
  if (it == lPvJulgados.cend()) {
    // Emptied before the insertion, so the iterator returned by insert stays valid.
    if (lPvJulgados.size() >= iMaximoJulgados)
      lPvJulgados.clear();
    it = lPvJulgados.insert(sNome, ChaveSensivel(sNome));
  }
  return *it;
}

} // namespace MascaraWeb

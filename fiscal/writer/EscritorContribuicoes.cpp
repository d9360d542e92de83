/*
 * Sorts a PIS or COFINS situation code into the group that GeraPIS and GeraCOFINS then write; the
 * first matching test wins.
 */
#include "fiscal/writer/EscritorContribuicoes.h"

namespace EscritorContribuicoes {

TFormaContribuicao FormaContribuicao(const QString& sCST, double dBase, int nItem, const QString& sTributo)
{
  static const QStringList NaoTributados = {QStringLiteral("04"), QStringLiteral("06"), QStringLiteral("07"),
                                            QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("05")};
  static const QStringList Outras =
      QStringLiteral("49,50,51,52,53,54,55,56,60,61,62,63,64,65,66,67,70,71,72,73,74,75,98,99").split(u',');
  if (XMLEhBranco(sCST))
    return TFormaContribuicao::Nenhuma;
  const bool bAliquota = sCST == u"01" || sCST == u"02";
  if (bAliquota && dBase > 0)
    return TFormaContribuicao::Aliquota;
  if (NaoTributados.contains(sCST))
    return TFormaContribuicao::NaoTributada;
  if (Outras.contains(sCST))
    return TFormaContribuicao::Outras;
  // Code "01" with a basis of 0 fails the first rate test, is in neither list and ends here
  // instead of at the throw.
  if (bAliquota)
    return TFormaContribuicao::Aliquota;
  if (sCST == u"03")
    return TFormaContribuicao::Quantidade;
  // The two texts go in one arg call, so a "%3" inside the code is not replaced.
  throw EEscritorNFe(
      QStringLiteral("Item %1: situação tributária \"%2\" do %3 desconhecida").arg(nItem).arg(sCST, sTributo));
}

} // namespace EscritorContribuicoes

/*
 * Builds the accessor names of a bound class from its member table by filtering that table once
 * per group, attributes apart from the other members, so table order holds within each group.
 */
#include "fiscal/xml/XMLBinding.h"

QStringList XMLOperacoes(const TXMLClasse& classe)
{
  QStringList operacoes;
  const auto leituras = [&](bool bAtributos) {
    for (const TXMLMembro& m : classe.membros)
      if (m.bLeitura && (m.tipo == TXMLTipoMembro::Atributo) == bAtributos)
        operacoes << QStringLiteral("Get_") + QString::fromUtf8(m.sTag);
  };
  const auto escritas = [&](bool bAtributos) {
    for (const TXMLMembro& m : classe.membros)
      if (m.bEscrita && (m.tipo == TXMLTipoMembro::Atributo) == bAtributos)
        operacoes << QStringLiteral("Set_") + QString::fromUtf8(m.sTag);
  };
  // Members that are not attributes get no name in this branch, even with bLeitura or bEscrita
  // set.
  if (classe.sItemTag) {
    // A sequence element: its own attributes around the list operations.
    leituras(true);
    operacoes << QStringLiteral("Get_Item");
    escritas(true);
    operacoes << QStringLiteral("Add") << QStringLiteral("Insert");
    return operacoes;
  }
  leituras(true);
  leituras(false);
  escritas(true);
  escritas(false);
  return operacoes;
}

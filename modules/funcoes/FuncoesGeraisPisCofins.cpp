// PIS/COFINS codes of the client half: the nature of the credit base by the CST.
#include "modules/funcoes/FuncoesGerais.h"

#include <stdexcept>

QString TFuncoesGeraisPisCofins::RetornaNatBCCreditoPISCOFINSPorRegra(const QString& sPfCST)
{
  if (sPfCST == u"70")
    return u"13"_qs;
  bool bNumero = false;
  const int iCST = sPfCST.trimmed().toInt(&bNumero);
  if (!bNumero)
    throw std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido.").arg(sPfCST).toStdString());
  return (iCST >= 50 && iCST <= 56) || (iCST >= 60 && iCST <= 66) ? u"03"_qs : QString();
}

// What the writers of every layout share after the items: the carrier's CPF and the text of the
// OBSZEP observation, in pieces that fit the layouts.
#include "fiscal/writer/EscritorTotaisTransporte.h"

namespace EscritorFinais {

QString CPFTransportador(const QString& sCNPFCPF)
{
  if (sCNPFCPF.size() <= 11)
    return sCNPFCPF;
  const QStringView sExcesso = QStringView(sCNPFCPF).left(sCNPFCPF.size() - 11);
  const bool bSoZeros = std::all_of(sExcesso.begin(), sExcesso.end(), [](QChar c) { return c == u'0'; });
  return bSoZeros ? sCNPFCPF.right(11) : sCNPFCPF;
}

QString TextoOBSZEP(const TNotaFiscalEletronica& Nota, bool bIncluiPAG)
{
  QString sTexto;
  for (const auto& Obs : *Nota.ObsCont()) {
    if (!bIncluiPAG && Obs->xCampo() == u"PAG")
      continue;
    sTexto += Obs->xCampo() + u'=' + TrocaCaracteresEspeciais(Obs->xTexto()) + u';';
  }
  sTexto.chop(1);
  return sTexto;
}

QStringList PartesOBSZEP(const QString& sTexto)
{
  constexpr qsizetype nTamanhoTexto = 60;
  if (sTexto.size() <= nTamanhoTexto)
    return {sTexto};
  QStringList Partes;
  for (const QStringView sEntrada : QStringView(sTexto).split(u';')) {
    if (!Partes.isEmpty() && Partes.last().size() + 1 + sEntrada.size() <= nTamanhoTexto)
      Partes.last() += u';' + sEntrada.toString();
    else
      Partes << sEntrada.toString();
  }
  return Partes;
}

} // namespace EscritorFinais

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

namespace {
constexpr qsizetype nTamanhoTexto = 60;

// Where the piece that begins at nInicio can end, as far as it can go: before the position i
// whose character and the one before are not blanks (nor the halves of one character), right
// after a ";" when bAposSeparador; -1 when nowhere.
qsizetype FimDoPedaco(const QString& sTexto, qsizetype nInicio, bool bAposSeparador)
{
  for (qsizetype i = nInicio + nTamanhoTexto; i > nInicio; --i) {
    const QChar cAntes = sTexto[i - 1];
    if (cAntes > u' ' && sTexto[i] > u' ' && !cAntes.isHighSurrogate() && (!bAposSeparador || cAntes == u';'))
      return i;
  }
  return -1;
}

// The fewest pieces the text takes from nInicio on (each as long as it can be); a rest that
// cannot be cut counts as more than any text takes.
qsizetype MenosPedacos(const QString& sTexto, qsizetype nInicio)
{
  qsizetype nPedacos = 1;
  for (; sTexto.size() - nInicio > nTamanhoTexto; ++nPedacos) {
    nInicio = FimDoPedaco(sTexto, nInicio, false);
    if (nInicio < 0)
      return sTexto.size() + 1;
  }
  return nPedacos;
}
} // namespace

QStringList PartesOBSZEP(const QString& sTexto, qsizetype nMaximo)
{
  QStringList Partes;
  qsizetype nInicio = 0;
  while (sTexto.size() - nInicio > nTamanhoTexto) {
    qsizetype nFim = FimDoPedaco(sTexto, nInicio, false);
    if (nFim < 0)
      break;
    // After a ";" when the rest still fits in the pieces left, or takes no more from there.
    if (const qsizetype nAposSeparador = FimDoPedaco(sTexto, nInicio, true); nAposSeparador > 0) {
      const qsizetype nRestantes = nMaximo - Partes.size() - 1;
      const qsizetype nDepoisSeparador = MenosPedacos(sTexto, nAposSeparador);
      if (nDepoisSeparador <= std::max(nRestantes, MenosPedacos(sTexto, nFim)))
        nFim = nAposSeparador;
    }
    Partes << sTexto.mid(nInicio, nFim - nInicio);
    nInicio = nFim;
  }
  Partes << sTexto.mid(nInicio);
  return Partes;
}

} // namespace EscritorFinais

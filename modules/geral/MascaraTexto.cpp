#include "modules/geral/MascaraTexto.h"

#include <algorithm>

namespace MascaraWeb {

void TAchados::Acrescenta(qsizetype iInicio, qsizetype iFim, const QString& sTexto)
{
  lTrechos.append(TIntervalo{iInicio, iFim});
  if (!sTexto.isNull())
    lTextos.insert(iInicio, sTexto);
}

TAchados AchadosDaLeitura(const TLeitura& l, const QList<TIntervalo>& lLidos, qsizetype iAte)
{
  TAchados achados(l.Inicio(iAte));
  achados.lTrechos.reserve(lLidos.size());
  for (const TIntervalo& lido : lLidos)
    achados.lTrechos.append(l.NoTexto(lido.iInicio, lido.iFim));
  return achados;
}

QString TextoParaExpressoes(const QString& sTexto)
{
  QString sLido = sTexto;
  for (qsizetype i = 0; i < sTexto.size(); ++i) {
    if (!sTexto[i].isSurrogate())
      continue;
    if (sTexto[i].isHighSurrogate() && i + 1 < sTexto.size() && sTexto[i + 1].isLowSurrogate())
      ++i;
    else
      sLido[i] = QChar::ReplacementCharacter;
  }
  return sLido;
}

const TLeitura& TTextoMascarado::Leitura(const std::function<void(const TCamada&)>& fCamada)
{
  if (!pvLeitura || fCamada) {
    pvLeitura.reset();
    pvLeitura.emplace(sPvTexto, bPvCortado, fCamada);
  }
  return *pvLeitura;
}

void TTextoMascarado::Aplica(TAchados achados)
{
  qsizetype iAte = achados.iDecidido;
  if (achados.lTrechos.isEmpty() && iAte == sPvTexto.size())
    return;
  std::sort(achados.lTrechos.begin(), achados.lTrechos.end(),
            [](const TIntervalo& a, const TIntervalo& b) { return a.iInicio < b.iInicio; });
  pvLeitura.reset();
  QString sResultado;
  qsizetype iFim = 0;
  for (const TIntervalo& trecho : std::as_const(achados.lTrechos)) {
    if (trecho.iInicio < iFim)
      continue;
    if (trecho.iFim > iAte) {
      iAte = std::min(iAte, trecho.iInicio);
      break;
    }
    sResultado += QStringView(sPvTexto).mid(iFim, trecho.iInicio - iFim);
    const auto itTexto = achados.lTextos.constFind(trecho.iInicio);
    sResultado += itTexto == achados.lTextos.cend() ? Mascara() : *itTexto;
    iFim = trecho.iFim;
  }
  sResultado += QStringView(sPvTexto).mid(iFim, iAte - iFim);
  sPvTexto = std::move(sResultado);
}

} // namespace MascaraWeb

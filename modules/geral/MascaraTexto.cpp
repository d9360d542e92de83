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
  const auto Substituto = [](char16_t u) { return (u & 0xf800) == 0xd800; };
  const char16_t* const pInicio = reinterpret_cast<const char16_t*>(sTexto.utf16());
  const char16_t* const pFim = pInicio + sTexto.size();
  QString sLido = sTexto;
  for (const char16_t* p = std::find_if(pInicio, pFim, Substituto); p != pFim;
       p = std::find_if(p + 1, pFim, Substituto)) {
    if (QChar::isHighSurrogate(*p) && p + 1 != pFim && QChar::isLowSurrogate(p[1]))
      ++p;
    else
      sLido[p - pInicio] = QChar::ReplacementCharacter;
  }
  return sLido;
}

const QString& TTextoMascarado::ParaExpressoes() const
{
  if (!pvParaExpressoes)
    pvParaExpressoes = TextoParaExpressoes(sPvTexto);
  return *pvParaExpressoes;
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
  pvParaExpressoes.reset();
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

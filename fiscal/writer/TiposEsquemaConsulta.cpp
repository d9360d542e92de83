// Lookups in the generated tables of TiposEsquemaNFe.cpp.
#include "fiscal/writer/TiposEsquemaNFe.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace TiposEsquemaNFe {
namespace {
// The byte classes of map n, one entry per byte, made from the ranges once.
const unsigned char* Mapa(int n)
{
  static const std::vector<std::array<unsigned char, 256>> Mapas = [] {
    std::vector<std::array<unsigned char, 256>> Expandidos(static_cast<size_t>(nMapas));
    for (int m = 0; m < nMapas; ++m)
      for (int f = InicioFaixas[m]; f < InicioFaixas[m + 1]; ++f) {
        const int nFim = f + 1 < InicioFaixas[m + 1] ? Faixas[f + 1].nInicio : 256;
        for (int b = Faixas[f].nInicio; b < nFim; ++b)
          Expandidos[size_t(m)][size_t(b)] = Faixas[f].nClasse;
      }
    return Expandidos;
  }();
  return Mapas[size_t(n)].data();
}

bool Aceita(const TAutomato& Automato, const char* p, const char* pFim)
{
  const unsigned char* Classes = Mapa(Automato.nMapa);
  const std::uint16_t* Tabela = Transicoes + Automato.nTransicoes;
  unsigned nEstado = 0;
  for (; p != pFim; ++p) {
    nEstado = Tabela[nEstado * Automato.nClasses + Classes[static_cast<unsigned char>(*p)]];
    if (nEstado == Automato.nMorto)
      return false;
  }
  return Finais[Automato.nFinais + nEstado] != 0;
}

bool Branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text with its runs of blanks made one space and the blanks at its ends dropped.
std::string Colapsado(const char* sTexto)
{
  std::string sSaida;
  for (const char* p = sTexto; *p; ++p) {
    if (!Branco(*p))
      sSaida += *p;
    else if (!sSaida.empty() && sSaida.back() != ' ')
      sSaida += ' ';
  }
  if (!sSaida.empty() && sSaida.back() == ' ')
    sSaida.pop_back();
  return sSaida;
}

TResultado Verifica(const TTipoSimples& Tipo, const char* p, const char* pFim)
{
  if (Tipo.nMinimo > 0 || Tipo.nMaximo >= 0) {
    // Characters: the bytes that do not continue a UTF-8 sequence.
    int nCaracteres = 0;
    for (const char* q = p; q != pFim; ++q)
      nCaracteres += (static_cast<unsigned char>(*q) & 0xC0) != 0x80;
    if (nCaracteres < Tipo.nMinimo)
      return TResultado::Curto;
    if (Tipo.nMaximo >= 0 && nCaracteres > Tipo.nMaximo)
      return TResultado::Longo;
  }
  if (Tipo.nAutomato >= 0 && !Aceita(Automatos[Tipo.nAutomato], p, pFim))
    return TResultado::ForaDoPadrao;
  return TResultado::Admitido;
}
} // namespace

const TItem* Item(const TEsquema& Esquema, int nComplexo, const char* sNome, bool bAtributo)
{
  const TTipoComplexo& Complexo = Esquema.Complexos[nComplexo];
  const TItem* pInicio = bAtributo ? Esquema.Atributos + Complexo.nAtributo : Esquema.Filhos + Complexo.nFilho;
  const TItem* pFim = pInicio + (bAtributo ? Complexo.nAtributos : Complexo.nFilhos);
  while (pInicio < pFim) {
    const TItem* pMeio = pInicio + (pFim - pInicio) / 2;
    const int nComparacao = std::strcmp(pMeio->sNome, sNome);
    if (nComparacao == 0)
      return pMeio;
    if (nComparacao < 0)
      pInicio = pMeio + 1;
    else
      pFim = pMeio;
  }
  return nullptr;
}

TResultado ValorDoTipo(int nTipo, const char* sTexto)
{
  const TTipoSimples& Tipo = Tipos[nTipo];
  if (Tipo.bColapsa) {
    const std::string sValor = Colapsado(sTexto);
    return Verifica(Tipo, sValor.data(), sValor.data() + sValor.size());
  }
  return Verifica(Tipo, sTexto, sTexto + std::strlen(sTexto));
}
} // namespace TiposEsquemaNFe

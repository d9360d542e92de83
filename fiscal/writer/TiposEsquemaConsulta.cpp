// Lookups in the generated tables of TiposEsquemaNFe.cpp.
#include "fiscal/writer/TiposEsquemaNFe.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace TiposEsquemaNFe {
namespace {
// The byte classes of every map, one entry per byte, made from the ranges when the program
// starts (the ranges are constants).
const std::vector<std::array<unsigned char, 256>> Mapas = [] {
  std::vector<std::array<unsigned char, 256>> Expandidos(static_cast<size_t>(nMapas));
  for (int m = 0; m < nMapas; ++m)
    for (int f = InicioFaixas[m]; f < InicioFaixas[m + 1]; ++f) {
      const int nFim = f + 1 < InicioFaixas[m + 1] ? Faixas[f + 1].nInicio : 256;
      for (int b = Faixas[f].nInicio; b < nFim; ++b)
        Expandidos[size_t(m)][size_t(b)] = Faixas[f].nClasse;
    }
  return Expandidos;
}();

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

// One pass over the text: the automaton and the count of characters (the bytes that do not
// continue a UTF-8 sequence).
TResultado Verifica(const TTipoSimples& Tipo, const char* p)
{
  int nCaracteres = 0;
  bool bRecusado = false;
  if (Tipo.nAutomato >= 0) {
    const TAutomato& Automato = Automatos[Tipo.nAutomato];
    const unsigned char* Classes = Mapas[Automato.nMapa].data();
    const std::uint16_t* Tabela = Transicoes + Automato.nTransicoes;
    unsigned nEstado = 0;
    for (; *p; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      nCaracteres += (c & 0xC0) != 0x80;
      nEstado = Tabela[nEstado * Automato.nClasses + Classes[c]];
      if (nEstado == Automato.nMorto) {
        bRecusado = true;
        ++p; // counted; the count goes on after it
        break;
      }
    }
    bRecusado = bRecusado || !Finais[Automato.nFinais + nEstado];
  }
  if (Tipo.nMinimo > 0 || Tipo.nMaximo >= 0) {
    for (; *p; ++p)
      nCaracteres += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    if (nCaracteres < Tipo.nMinimo)
      return TResultado::Curto;
    if (Tipo.nMaximo >= 0 && nCaracteres > Tipo.nMaximo)
      return TResultado::Longo;
  }
  return bRecusado ? TResultado::ForaDoPadrao : TResultado::Admitido;
}
} // namespace

const TItem* Item(const TEsquema& Esquema, int nComplexo, const char* sNome, bool bAtributo, int& nPosicao)
{
  const TTipoComplexo& Complexo = Esquema.Complexos[nComplexo];
  const TItem* Lista = bAtributo ? Esquema.Atributos + Complexo.nAtributo : Esquema.Filhos + Complexo.nFilho;
  const int nItens = bAtributo ? Complexo.nAtributos : Complexo.nFilhos;
  for (int k = 0, i = nPosicao; k < nItens; ++k, ++i) {
    if (i >= nItens)
      i = 0;
    if (Lista[i].sNome[0] == sNome[0] && std::strcmp(Lista[i].sNome, sNome) == 0) {
      nPosicao = i;
      return Lista + i;
    }
  }
  return nullptr;
}

TResultado ValorDoTipo(int nTipo, const char* sTexto)
{
  const TTipoSimples& Tipo = Tipos[nTipo];
  if (Tipo.bColapsa) {
    const std::string sValor = Colapsado(sTexto);
    return Verifica(Tipo, sValor.c_str());
  }
  return Verifica(Tipo, sTexto);
}
} // namespace TiposEsquemaNFe

// Lookups in the generated tables of TiposEsquemaNFe.cpp.
#include "fiscal/writer/TiposEsquemaNFe.h"

#include <array>
#include <string>
#include <string_view>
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
std::string Colapsado(std::string_view sTexto)
{
  std::string sSaida;
  for (const char c : sTexto) {
    if (!Branco(c))
      sSaida += c;
    else if (!sSaida.empty() && sSaida.back() != ' ')
      sSaida += ' ';
  }
  if (!sSaida.empty() && sSaida.back() == ' ')
    sSaida.pop_back();
  return sSaida;
}

// What each byte is to the pass over a text: the first byte of a character (not one that
// continues a UTF-8 sequence), a control character that no XML document holds, the first byte
// of U+FFFE and U+FFFF (and of the other characters from U+F000), or a byte that ends a text in a
// printed document ('<', '&' and the NUL after the print).
enum : unsigned char { bInicio = 1, bControle = 2, bEF = 4, bFimImpresso = 8 };
constexpr std::array<unsigned char, 256> Bytes = [] {
  std::array<unsigned char, 256> Tabela{};
  for (int b = 0; b < 256; ++b)
    Tabela[size_t(b)] = static_cast<unsigned char>(((b & 0xC0) != 0x80 ? bInicio : 0) |
                                                   (b < 0x20 && b != '\t' && b != '\n' && b != '\r' ? bControle : 0) |
                                                   (b == 0xEF ? bEF : 0) |
                                                   (b == '<' || b == '&' || b == 0 ? bFimImpresso : 0));
  return Tabela;
}();

// One pass over the text from p up to the byte for which Fim is true, where p is left: the
// automaton, the count of characters and the bytes that may be a character XML cannot carry.
template <typename TFim>
TResultado Verifica(const TTipoSimples& Tipo, const char*& p, TFim Fim)
{
  const char* const pInicio = p;
  int nCaracteres = 0;
  unsigned nVistos = 0; // the bits of Bytes met
  bool bRecusado = false;
  if (Tipo.nAutomato >= 0) {
    const TAutomato& Automato = Automatos[Tipo.nAutomato];
    const unsigned char* Classes = Mapas[Automato.nMapa].data();
    const std::uint16_t* Tabela = Transicoes + Automato.nTransicoes;
    unsigned nEstado = 0;
    for (; !Fim(p); ++p) {
      const auto c = static_cast<unsigned char>(*p);
      nCaracteres += Bytes[c] & bInicio;
      nVistos |= Bytes[c];
      nEstado = Tabela[Classes[c] * Automato.nEstados + nEstado];
      if (nEstado == Automato.nMorto) {
        bRecusado = true;
        ++p; // counted; the count goes on after it
        break;
      }
    }
    bRecusado = bRecusado || !Finais[Automato.nFinais + nEstado];
  }
  for (; !Fim(p); ++p) {
    const auto c = static_cast<unsigned char>(*p);
    nCaracteres += Bytes[c] & bInicio;
    nVistos |= Bytes[c];
  }
  if ((nVistos & bControle) || ((nVistos & bEF) && CaractereProibido(std::string_view(pInicio, size_t(p - pInicio)))))
    return TResultado::Proibido;
  if (nCaracteres < Tipo.nMinimo)
    return TResultado::Curto;
  if (Tipo.nMaximo >= 0 && nCaracteres > Tipo.nMaximo)
    return TResultado::Longo;
  return bRecusado ? TResultado::ForaDoPadrao : TResultado::Admitido;
}

TResultado Verifica(const TTipoSimples& Tipo, std::string_view sTexto)
{
  const char* p = sTexto.data();
  const char* const pFim = p + sTexto.size();
  return Verifica(Tipo, p, [pFim](const char* q) { return q == pFim; });
}
} // namespace

bool CaractereProibido(std::string_view sTexto)
{
  const auto* p = reinterpret_cast<const unsigned char*>(sTexto.data());
  const auto* const pFim = p + sTexto.size();
  for (; p != pFim; ++p) {
    if (Bytes[*p] & bControle)
      return true;
    if (p[0] == 0xEF && pFim - p >= 3 && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
      return true;
  }
  return false;
}

TResultado ValorImpresso(int nTipo, const char*& p)
{
  const TTipoSimples& Tipo = Tipos[nTipo];
  const auto FimImpresso = [](const char* q) { return (Bytes[static_cast<unsigned char>(*q)] & bFimImpresso) != 0; };
  if (!Tipo.bColapsa)
    return Verifica(Tipo, p, FimImpresso);
  const char* const pInicio = p;
  while (!FimImpresso(p))
    ++p;
  return Verifica(Tipo, Colapsado(std::string_view(pInicio, size_t(p - pInicio))));
}

TResultado ValorDoTipo(int nTipo, std::string_view sTexto)
{
  const TTipoSimples& Tipo = Tipos[nTipo];
  if (Tipo.bColapsa)
    return Verifica(Tipo, Colapsado(sTexto));
  return Verifica(Tipo, sTexto);
}
} // namespace TiposEsquemaNFe

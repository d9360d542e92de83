#include "fiscal/writer/VerificacaoDocumento.h"

#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/FormatoNFe.h"

#include <QStringList>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace {
// What the walk found; the texts are made only for a document that is refused, so the walk of a
// sound document builds no string.
struct TAchado
{
  pugi::xml_node No;              // the empty or unwritable element, or the group lacking a child
  const char* sFilho = nullptr;   // the child the group lacks
  pugi::xml_attribute Atributo{}; // the attribute holding a character XML cannot carry
};

// UTF-8 of cValorInvalido.
constexpr char sMarca[] = "\xEF\xBF\xBF";

bool ValorInvalido(const char* sTexto) { return std::strncmp(sTexto, sMarca, 3) == 0; }

// A character that no XML 1.0 document holds: a control character other than tab, line feed
// and carriage return, or U+FFFE and U+FFFF (UTF-8).
bool CaractereProibido(const char* sTexto)
{
  for (const auto* p = reinterpret_cast<const unsigned char*>(sTexto); *p; ++p) {
    if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r')
      return true;
    if (p[0] == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
      return true;
  }
  return false;
}

const QString sCaractereProibido = QStringLiteral("caractere que o XML não admite");

void Verifica(const pugi::xml_node& No, const TRegrasObrigatorias& Regras, std::vector<TAchado>& Achados)
{
  for (pugi::xml_attribute Atributo = No.first_attribute(); Atributo; Atributo = Atributo.next_attribute())
    if (CaractereProibido(Atributo.value()))
      Achados.push_back({No, nullptr, Atributo});
  bool bTemFilho = false;
  for (pugi::xml_node Filho = No.first_child(); Filho; Filho = Filho.next_sibling())
    if (Filho.type() == pugi::node_element) {
      bTemFilho = true;
      Verifica(Filho, Regras, Achados);
    }
  if (bTemFilho) {
    if (const auto* Filhos = Regras.Filhos(No.name()))
      for (const TRegrasObrigatorias::TAlternativas& Alternativas : *Filhos)
        if (std::none_of(Alternativas.begin(), Alternativas.end(),
                         [&No](const std::string& sTag) { return bool(No.child(sTag.c_str())); }))
          Achados.push_back({No, Alternativas.front().c_str()});
    return;
  }
  const char* sTexto = No.text().get();
  if (*sTexto == '\0' || CaractereProibido(sTexto))
    Achados.push_back({No, nullptr});
}

// The element's name with its position among the siblings of that name when it has any.
QString Nome(const pugi::xml_node& No)
{
  const QString sNome = QString::fromUtf8(No.name());
  if (!No.previous_sibling(No.name()) && !No.next_sibling(No.name()))
    return sNome;
  int nPosicao = 1;
  for (pugi::xml_node Irmao = No.previous_sibling(No.name()); Irmao; Irmao = Irmao.previous_sibling(No.name()))
    ++nPosicao;
  return sNome + QStringLiteral("[%1]").arg(nPosicao);
}

// The path of the element below infNFe.
QString Caminho(pugi::xml_node No, const pugi::xml_node& Inf)
{
  QStringList Nomes;
  for (; No && No != Inf; No = No.parent())
    Nomes.prepend(Nome(No));
  return Nomes.join(u'/');
}

QString Mensagem(const TAchado& Achado, const pugi::xml_node& Inf)
{
  if (Achado.Atributo)
    return QStringLiteral("O atributo %1 de %2 tem um valor que não pode ser escrito (%3)")
        .arg(QString::fromUtf8(Achado.Atributo.name()), Caminho(Achado.No, Inf), sCaractereProibido);
  if (Achado.sFilho) {
    const QString sGrupo = Caminho(Achado.No, Inf);
    const QString sFilho = QString::fromLatin1(Achado.sFilho);
    return QStringLiteral("O elemento %1 é obrigatório e está sem valor")
        .arg(sGrupo.isEmpty() ? sFilho : sGrupo + u'/' + sFilho);
  }
  const char* sTexto = Achado.No.text().get();
  if (*sTexto == '\0')
    return QStringLiteral("O elemento %1 é obrigatório e está sem valor").arg(Caminho(Achado.No, Inf));
  return QStringLiteral("O elemento %1 tem um valor que não pode ser escrito (%2)")
      .arg(Caminho(Achado.No, Inf), ValorInvalido(sTexto) ? QString::fromUtf8(sTexto + 3) : sCaractereProibido);
}
} // namespace

TRegrasObrigatorias::TRegrasObrigatorias(std::initializer_list<TObrigatorios> Tabela)
{
  const auto Separa = [](const char* sTexto, char cSeparador) {
    std::vector<std::string> Partes;
    std::string sParte;
    for (const char* p = sTexto;; ++p) {
      if (*p == cSeparador || *p == '\0') {
        Partes.push_back(sParte);
        sParte.clear();
        if (*p == '\0')
          break;
      } else
        sParte += *p;
    }
    return Partes;
  };
  for (const TObrigatorios& Linha : Tabela) {
    std::vector<TAlternativas> Filhos;
    for (const std::string& sFilho : Separa(Linha.sFilhos, ' '))
      Filhos.push_back(Separa(sFilho.c_str(), '|'));
    for (const std::string& sGrupo : Separa(Linha.sGrupos, ' '))
      PvRegras.push_back({sGrupo, Filhos});
  }
  std::sort(PvRegras.begin(), PvRegras.end(), [](const TRegra& a, const TRegra& b) { return a.sGrupo < b.sGrupo; });
}

const std::vector<TRegrasObrigatorias::TAlternativas>* TRegrasObrigatorias::Filhos(const char* sGrupo) const
{
  const auto It = std::lower_bound(PvRegras.begin(), PvRegras.end(), sGrupo,
                                   [](const TRegra& Regra, const char* s) { return Regra.sGrupo < s; });
  return It != PvRegras.end() && It->sGrupo == sGrupo ? &It->Filhos : nullptr;
}

void VerificaDocumento(const TXMLNode& Inf, const TRegrasObrigatorias& Regras)
{
  std::vector<TAchado> Achados;
  const pugi::xml_node Raiz = Inf.DOMNode();
  Verifica(Raiz, Regras, Achados);
  if (Achados.empty())
    return;
  QStringList Erros;
  for (const TAchado& Achado : Achados)
    Erros << Mensagem(Achado, Raiz);
  throw EEscritorNFe(Erros.join(QStringLiteral("\n\r")));
}

QString SemCodigoNoLeiaute(const QString& sElemento, const QString& sLeiaute)
{
  return QStringLiteral("O elemento %1 não tem, no leiaute %2, código para o valor do modelo").arg(sElemento, sLeiaute);
}

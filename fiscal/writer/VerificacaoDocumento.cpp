// The walk of the written tree that words the messages of a document the check refuses.
#include "fiscal/writer/VerificacaoDocumento.h"

#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/FormatoNFe.h"
#include "fiscal/writer/TiposEsquemaNFe.h"
#include "fiscal/writer/VerificacaoImpressao.h"

#include <QStringList>

#include <pugixml.hpp>

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace {
// What the walk found.
struct TAchado
{
  pugi::xml_node No;              // the empty or unwritable element, or the group lacking a child
  const char* sFilho = nullptr;   // the child the group lacks
  pugi::xml_attribute Atributo{}; // the attribute holding a character XML cannot carry, or a value
                                  // its type refuses
  int nTipo = -1;                 // the simple type that refuses the value of No or Atributo
};

using TiposEsquemaNFe::TItem;
using TiposEsquemaNFe::TResultado;

// The rules of the layout being checked.
struct TVerificacao
{
  const TRegrasObrigatorias& Obrigatorios;
  const TiposEsquemaNFe::TEsquema& Esquema;
};

// UTF-8 of cValorInvalido.
constexpr char sMarca[] = "\xEF\xBF\xBF";

bool ValorInvalido(const char* sTexto) { return std::strncmp(sTexto, sMarca, 3) == 0; }

const QString sCaractereProibido = QStringLiteral("caractere que o XML não admite");

// Notes the refusal that Confere found for the element or attribute of Achado.
void Anota(TResultado Resultado, TAchado Achado, const TItem* Declaracao, std::vector<TAchado>& Achados)
{
  if (Resultado != TResultado::Proibido)
    Achado.nTipo = ~Declaracao->nTipo;
  Achados.push_back(Achado);
}

// Whether there is an attribute, read without a library call (as XMLEstrutura for nodes):
// xml_attribute wraps one pointer.
static_assert(sizeof(pugi::xml_attribute) == sizeof(pugi::xml_attribute_struct*) &&
              std::is_trivially_copyable_v<pugi::xml_attribute>);
bool Existe(pugi::xml_attribute Atributo) { return std::bit_cast<pugi::xml_attribute_struct*>(Atributo) != nullptr; }

// No is element sNome; Declaracao its declaration in the layout's tree (null where the tree has
// none).
void Verifica(const pugi::xml_node& No, const char* sNome, const TItem* Declaracao, const TVerificacao& Regras,
              std::vector<TAchado>& Achados)
{
  const int nComplexo = Declaracao && Declaracao->nTipo >= 0 ? Declaracao->nTipo : -1;
  int nPosicao = 0;
  for (pugi::xml_attribute Atributo = No.first_attribute(); Existe(Atributo); Atributo = Atributo.next_attribute()) {
    const TItem* Tipo =
        nComplexo < 0 ? nullptr : TiposEsquemaNFe::Item(Regras.Esquema, nComplexo, Atributo.name(), true, nPosicao);
    if (const TResultado Resultado = Confere(Tipo, Atributo.value()); Resultado != TResultado::Admitido)
      Anota(Resultado, {No, nullptr, Atributo}, Tipo, Achados);
  }
  // The text is the first text child's, read in the same walk over the children.
  const char* sTexto = nullptr;
  bool bTemFilho = false;
  nPosicao = 0;
  for (pugi::xml_node Filho = No.first_child(); XMLEstrutura(Filho); Filho = Filho.next_sibling()) {
    const pugi::xml_node_type Tipo = Filho.type();
    if (Tipo == pugi::node_element) {
      bTemFilho = true;
      const char* sFilho = Filho.name();
      Verifica(Filho, sFilho,
               nComplexo < 0 ? nullptr : TiposEsquemaNFe::Item(Regras.Esquema, nComplexo, sFilho, false, nPosicao),
               Regras, Achados);
    } else if (!sTexto && (Tipo == pugi::node_pcdata || Tipo == pugi::node_cdata))
      sTexto = Filho.value();
  }
  if (bTemFilho) {
    if (const auto* Filhos = Regras.Obrigatorios.Filhos(sNome))
      for (const TRegrasObrigatorias::TAlternativas& Alternativas : *Filhos)
        if (std::none_of(Alternativas.begin(), Alternativas.end(),
                         [&No](const std::string& sTag) { return bool(No.child(sTag.c_str())); }))
          Achados.push_back({No, Alternativas.front().c_str()});
    return;
  }
  if (!sTexto || *sTexto == '\0')
    Achados.push_back({No, nullptr});
  else if (std::string_view sFinal = sTexto; TextoFinal(sNome, sFinal))
    if (const TResultado Resultado = Confere(Declaracao, sFinal); Resultado != TResultado::Admitido)
      Anota(Resultado, {No, nullptr}, Declaracao, Achados);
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

// Why the simple type refuses the text: the count of characters beside the bound it breaks, or
// the text itself (its first 60 characters).
QString MotivoForaDoTipo(int nTipo, std::string_view sTexto)
{
  const TiposEsquemaNFe::TTipoSimples& Tipo = TiposEsquemaNFe::Tipos[nTipo];
  const QString sValor = QString::fromUtf8(sTexto.data(), qsizetype(sTexto.size()));
  const auto Caracteres = [](qsizetype n) {
    return n == 1 ? QStringLiteral("1 caractere") : QStringLiteral("%1 caracteres").arg(n);
  };
  switch (TiposEsquemaNFe::ValorDoTipo(nTipo, sTexto)) {
  case TResultado::Curto:
    return QStringLiteral("%1, no mínimo %2").arg(Caracteres(sValor.toUcs4().size())).arg(Tipo.nMinimo);
  case TResultado::Longo:
    return QStringLiteral("%1, no máximo %2").arg(Caracteres(sValor.toUcs4().size())).arg(Tipo.nMaximo);
  default: return u'"' + (sValor.size() > 60 ? sValor.left(60) + QStringLiteral("...") : sValor) + u'"';
  }
}

QString Mensagem(const TAchado& Achado, const pugi::xml_node& Inf)
{
  if (Achado.Atributo && Achado.nTipo >= 0)
    return QStringLiteral("O atributo %1 de %2 tem um valor que o leiaute não admite (%3)")
        .arg(QString::fromUtf8(Achado.Atributo.name()), Caminho(Achado.No, Inf),
             MotivoForaDoTipo(Achado.nTipo, Achado.Atributo.value()));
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
  if (Achado.nTipo >= 0) {
    std::string_view sFinal = sTexto;
    TextoFinal(Achado.No.name(), sFinal); // (a value that leaves the document is never refused)
    return QStringLiteral("O elemento %1 tem um valor que o leiaute não admite (%2)")
        .arg(Caminho(Achado.No, Inf), MotivoForaDoTipo(Achado.nTipo, sFinal));
  }
  if (*sTexto == '\0')
    return QStringLiteral("O elemento %1 é obrigatório e está sem valor").arg(Caminho(Achado.No, Inf));
  return QStringLiteral("O elemento %1 tem um valor que não pode ser escrito (%2)")
      .arg(Caminho(Achado.No, Inf), ValorInvalido(sTexto) ? QString::fromUtf8(sTexto + 3) : sCaractereProibido);
}

// Raises EEscritorNFe with a message for each finding of the check in the tree below Inf; the
// pass over the print (VerificacaoImpressao.cpp) has decided already that there is one.
void VerificaDocumento(const TXMLNode& Inf, const TRegrasObrigatorias& Regras, const TiposEsquemaNFe::TEsquema& Esquema)
{
  std::vector<TAchado> Achados;
  const pugi::xml_node Raiz = Inf.DOMNode();
  Verifica(Raiz, Raiz.name(), &DeclaracaoInfNFe, TVerificacao{Regras, Esquema}, Achados);
  if (Achados.empty())
    return;
  QStringList Erros;
  for (const TAchado& Achado : Achados)
    Erros << Mensagem(Achado, Raiz);
  throw EEscritorNFe(Erros.join(QStringLiteral("\n\r")));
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
}

const std::vector<TRegrasObrigatorias::TAlternativas>* TRegrasObrigatorias::Filhos(std::string_view sGrupo) const
{
  for (const TRegra& Regra : PvRegras)
    if (Regra.sGrupo == sGrupo)
      return &Regra.Filhos;
  return nullptr;
}

QString TextoVerificado(const TXMLNode& NFe, const TXMLNode& Inf, const TRegrasObrigatorias& Regras,
                        const TiposEsquemaNFe::TEsquema& Esquema)
{
  const QByteArray Impresso = NFe.XMLUtf8();
  // The pass over the print decides; the walk of the tree is made only for a document that the
  // pass refuses, to word the messages (and to decide what the pass does not read).
  if (!ImpressaoAdmitida(Impresso, Inf.DOMNode().name(), Regras, Esquema))
    VerificaDocumento(Inf, Regras, Esquema);
  return QString::fromUtf8(Impresso);
}

QString SemCodigoNoLeiaute(const QString& sElemento, const QString& sLeiaute)
{
  return QStringLiteral("O elemento %1 não tem, no leiaute %2, código para o valor do modelo").arg(sElemento, sLeiaute);
}

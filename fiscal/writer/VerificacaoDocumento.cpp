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
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {
using TiposEsquemaNFe::nRecusa;
using TiposEsquemaNFe::TConteudo;
using TiposEsquemaNFe::TItem;
using TiposEsquemaNFe::TResultado;

// What is wrong with the element or attribute of a finding.
enum class TForma {
  Valor,        // an empty text, a value that could not be written or that its type refuses, or
                // (sFilho) a required child the group lacks
  ForaDeOrdem,  // the element stands where its group's content model refuses it
  Excedente,    // the element is one more than its maxOccurs
  NaoPrevisto,  // the layout declares no such element (Atributo: attribute) there
  SemAtributo,  // the element lacks the attribute sFilho that its type requires
  TextoEmGrupo, // a group holding a text
  Repetido,     // Atributo repeats the value of a sibling's where the layout wants it unique
};

// What the walk found.
struct TAchado
{
  pugi::xml_node No;              // the element, or the group lacking a child
  const char* sFilho = nullptr;   // the child the group lacks
  pugi::xml_attribute Atributo{}; // the attribute holding a character XML cannot carry, or a value
                                  // its type refuses
  int nTipo = -1;                 // the simple type that refuses the value of No or Atributo
  TForma Forma = TForma::Valor;
  QString sDetalhe{}; // out of order: what the layout expects there; one too many: the maximum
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

// The element children of a group, each with its declaration and the position of that in the
// list of the group's complex type (null and -1 for none).
struct TFilho
{
  pugi::xml_node No;
  const TItem* Declaracao;
  int iFilho;
};

// The children of group No, of complex type nComplexo, against its content model.
class TConteudoDoGrupo
{
public:
  TConteudoDoGrupo(const pugi::xml_node& No, int nComplexo, const TiposEsquemaNFe::TEsquema& Esquema,
                   const std::vector<TFilho>& Filhos)
      : No(No), Declarados(Esquema.Filhos + Esquema.Complexos[nComplexo].nFilho), Conteudo(Esquema, nComplexo),
        Filhos(Filhos)
  {
  }

  // Notes what the model refuses, in document order; a refused child is passed over, or, when
  // children left out before it explain the refusal better, those are noted as missing and the
  // model goes on as if they were there.
  void Verifica(std::vector<TAchado>& Achados);

private:
  const char* Nome(int iFilho) const { return Declarados[iFilho].sNome; }
  int Falhas(int nEstado, size_t k) const;
  bool Caminho(int nEstado, int iAlvo, std::vector<int>& Filhos) const;
  bool Falta(const std::vector<int>& Faltantes, std::vector<TAchado>& Achados) const;
  QString Esperados(int nEstado, const char* sAnterior) const;

  pugi::xml_node No;
  const TItem* Declarados;
  TConteudo Conteudo;
  const std::vector<TFilho>& Filhos;
};

// The children from the k-th that the model refuses from state nEstado when each refused one is
// passed over, and one more when the group cannot end after them.
int TConteudoDoGrupo::Falhas(int nEstado, size_t k) const
{
  int nFalhas = 0;
  for (; k < Filhos.size(); ++k) {
    const std::uint8_t nProximo = Filhos[k].iFilho < 0 ? nRecusa : Conteudo.Proximo(nEstado, Filhos[k].iFilho);
    if (nProximo == nRecusa)
      ++nFalhas;
    else
      nEstado = nProximo;
  }
  return nFalhas + (Conteudo.Proximo(nEstado, Conteudo.Filhos()) == nRecusa ? 1 : 0);
}

// The shortest run of children after which the model admits iAlvo (Conteudo.Filhos() for the end)
// from state nEstado, the first declared first; false for none.
bool TConteudoDoGrupo::Caminho(int nEstado, int iAlvo, std::vector<int>& Caminho) const
{
  std::vector<int> Anterior(256, -1), Via(256, -1), Fila{nEstado};
  Anterior[nEstado] = nEstado;
  for (size_t k = 0; k < Fila.size(); ++k) {
    const int q = Fila[k];
    if (Conteudo.Proximo(q, iAlvo) != nRecusa) {
      Caminho.clear();
      for (int r = q; r != nEstado; r = Anterior[r])
        Caminho.insert(Caminho.begin(), Via[r]);
      return true;
    }
    for (int i = 0; i < Conteudo.Filhos(); ++i)
      if (const std::uint8_t r = Conteudo.Proximo(q, i); r != nRecusa && Anterior[r] < 0) {
        Anterior[r] = q;
        Via[r] = i;
        Fila.push_back(r);
      }
  }
  return false;
}

// Notes as missing each child of Faltantes that the group does not have anywhere; false when it
// has them all (they stand elsewhere).
bool TConteudoDoGrupo::Falta(const std::vector<int>& Faltantes, std::vector<TAchado>& Achados) const
{
  bool bNotou = false;
  for (const int iFilho : Faltantes)
    if (!No.child(Nome(iFilho))) {
      Achados.push_back({No, Nome(iFilho)});
      bNotou = true;
    }
  return bNotou;
}

// What the layout admits in state nEstado, after the child sAnterior (null at the start).
QString TConteudoDoGrupo::Esperados(int nEstado, const char* sAnterior) const
{
  const QString sGrupo = QString::fromUtf8(No.name());
  QStringList Nomes;
  for (int i = 0; i < Conteudo.Filhos(); ++i)
    if (Conteudo.Proximo(nEstado, i) != nRecusa)
      Nomes << QString::fromUtf8(Nome(i));
  if (Conteudo.Proximo(nEstado, Conteudo.Filhos()) != nRecusa)
    Nomes << QStringLiteral("o fim de ") + sGrupo;
  const QString sLista = Nomes.size() < 2 ? Nomes.join(QString())
                                          : Nomes.mid(0, Nomes.size() - 1).join(QStringLiteral(", ")) +
                                                QStringLiteral(" ou ") + Nomes.last();
  return sAnterior ? QStringLiteral("depois de %1, o leiaute espera %2").arg(QString::fromUtf8(sAnterior), sLista)
                   : QStringLiteral("no início de %1, o leiaute espera %2").arg(sGrupo, sLista);
}

void TConteudoDoGrupo::Verifica(std::vector<TAchado>& Achados)
{
  const char* sAnterior = nullptr;
  std::vector<int> Faltantes;
  for (size_t k = 0; k < Filhos.size(); ++k) {
    const TFilho& Filho = Filhos[k];
    const int nEstado = Conteudo.Estado();
    if (Filho.iFilho < 0) {
      Achados.push_back({Filho.No, nullptr, {}, -1, TForma::NaoPrevisto});
      continue;
    }
    if (Conteudo.Admite(Filho.iFilho)) {
      sAnterior = Filho.No.name();
      continue;
    }
    if (Conteudo.Proximo(nEstado, Filho.iFilho) != nRecusa) {
      Achados.push_back({Filho.No, nullptr, {}, -1, TForma::Excedente,
                         QString::number(Declarados[Filho.iFilho].nMaximo)});
      continue;
    }
    // Children left out before it, or the child out of place: whichever leaves fewer refusals in
    // the rest of the group.
    if (Caminho(nEstado, Filho.iFilho, Faltantes)) {
      int nDepois = nEstado;
      for (const int iFilho : Faltantes)
        nDepois = Conteudo.Proximo(nDepois, iFilho);
      nDepois = Conteudo.Proximo(nDepois, Filho.iFilho);
      if (int(Faltantes.size()) + Falhas(nDepois, k + 1) <= 1 + Falhas(nEstado, k + 1)) {
        if (!Falta(Faltantes, Achados))
          Achados.push_back({Filho.No, nullptr, {}, -1, TForma::ForaDeOrdem, Esperados(nEstado, sAnterior)});
        Conteudo.VaiPara(nDepois);
        sAnterior = Filho.No.name();
        continue;
      }
    }
    Achados.push_back({Filho.No, nullptr, {}, -1, TForma::ForaDeOrdem, Esperados(nEstado, sAnterior)});
  }
  if (!Conteudo.Completo() && Caminho(Conteudo.Estado(), Conteudo.Filhos(), Faltantes) &&
      !Falta(Faltantes, Achados))
    Achados.push_back({No, Nome(Faltantes.front())});
}

// Notes each child whose attribute sUnico repeats the value of an earlier child's.
void Repetidos(const std::vector<TFilho>& Filhos, const char* sUnico, std::vector<TAchado>& Achados)
{
  for (size_t k = 0; k < Filhos.size(); ++k) {
    const pugi::xml_attribute Atributo = Filhos[k].No.attribute(sUnico);
    const auto Igual = [&Atributo, sUnico](const TFilho& Outro) {
      const pugi::xml_attribute Valor = Outro.No.attribute(sUnico);
      return Existe(Valor) && std::strcmp(Valor.value(), Atributo.value()) == 0;
    };
    if (Existe(Atributo) && std::any_of(Filhos.begin(), Filhos.begin() + k, Igual))
      Achados.push_back({Filhos[k].No, nullptr, Atributo, -1, TForma::Repetido});
  }
}

// No is element sNome, Declaracao its declaration in the layout's tree.
void Verifica(const pugi::xml_node& No, const char* sNome, const TItem& Declaracao,
              const TiposEsquemaNFe::TEsquema& Esquema, std::vector<TAchado>& Achados)
{
  const int nComplexo = Declaracao.nTipo >= 0 ? Declaracao.nTipo : -1;
  int nPosicao = 0;
  std::uint32_t nPresentes = 0; // the declared attributes met, a bit for each
  for (pugi::xml_attribute Atributo = No.first_attribute(); Existe(Atributo); Atributo = Atributo.next_attribute()) {
    const TItem* Tipo =
        nComplexo < 0 ? nullptr : TiposEsquemaNFe::Item(Esquema, nComplexo, Atributo.name(), true, nPosicao);
    if (Tipo)
      nPresentes |= std::uint32_t(1) << nPosicao;
    else if (!TiposEsquemaNFe::DeclaraNamespace(Atributo.name()))
      Achados.push_back({No, nullptr, Atributo, -1, TForma::NaoPrevisto});
    if (const TResultado Resultado = Confere(Tipo, Atributo.value()); Resultado != TResultado::Admitido)
      Anota(Resultado, {No, nullptr, Atributo}, Tipo, Achados);
  }
  if (nComplexo >= 0) {
    const TiposEsquemaNFe::TTipoComplexo& Complexo = Esquema.Complexos[nComplexo];
    for (int i = 0; i < Complexo.nAtributos; ++i)
      if ((Complexo.nObrigatorios >> i & 1) && !(nPresentes >> i & 1))
        Achados.push_back({No, Esquema.Atributos[Complexo.nAtributo + i].sNome, {}, -1, TForma::SemAtributo});
  }
  // The text is the first text child's, read in the same walk over the children; a group holds
  // none but white space.
  const char* sTexto = nullptr;
  bool bTextoEmGrupo = false;
  std::vector<TFilho> Filhos;
  nPosicao = 0;
  for (pugi::xml_node Filho = No.first_child(); XMLEstrutura(Filho); Filho = Filho.next_sibling()) {
    const pugi::xml_node_type Tipo = Filho.type();
    if (Tipo == pugi::node_element) {
      const TItem* Declarado =
          nComplexo < 0 ? nullptr : TiposEsquemaNFe::Item(Esquema, nComplexo, Filho.name(), false, nPosicao);
      Filhos.push_back({Filho, Declarado, Declarado ? nPosicao : -1});
    } else if (Tipo == pugi::node_pcdata || Tipo == pugi::node_cdata) {
      if (!sTexto)
        sTexto = Filho.value();
      bTextoEmGrupo =
          bTextoEmGrupo || std::string_view(Filho.value()).find_first_not_of(" \t\n\r") != std::string_view::npos;
    }
  }
  if (!Filhos.empty()) {
    // The findings of the group's content come before those inside its children.
    if (bTextoEmGrupo && nComplexo >= 0)
      Achados.push_back({No, nullptr, {}, -1, TForma::TextoEmGrupo});
    if (nComplexo >= 0) {
      TConteudoDoGrupo(No, nComplexo, Esquema, Filhos).Verifica(Achados);
      if (const char* sUnico = Esquema.Complexos[nComplexo].sUnico)
        Repetidos(Filhos, sUnico, Achados);
    }
    for (const TFilho& Filho : Filhos)
      if (Filho.Declaracao)
        Verifica(Filho.No, Filho.No.name(), *Filho.Declaracao, Esquema, Achados);
      else if (nComplexo < 0)
        Achados.push_back({Filho.No, nullptr, {}, -1, TForma::NaoPrevisto});
    return;
  }
  if (!sTexto || *sTexto == '\0')
    Achados.push_back({No, nullptr});
  else if (nComplexo >= 0)
    Achados.push_back({No, nullptr, {}, -1, TForma::TextoEmGrupo});
  else if (std::string_view sFinal = sTexto; TextoFinal(sNome, sFinal))
    if (const TResultado Resultado = Confere(&Declaracao, sFinal); Resultado != TResultado::Admitido)
      Anota(Resultado, {No, nullptr}, &Declaracao, Achados);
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

// The path of the element below infNFe; infNFe itself (whose attributes are checked too) by its
// name.
QString Caminho(pugi::xml_node No, const pugi::xml_node& Inf)
{
  if (No == Inf)
    return QString::fromUtf8(Inf.name());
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
  switch (Achado.Forma) {
  case TForma::ForaDeOrdem:
    return QStringLiteral("O elemento %1 está fora da ordem do leiaute: %2")
        .arg(Caminho(Achado.No, Inf), Achado.sDetalhe);
  case TForma::Excedente:
    return QStringLiteral("O elemento %1 passa das %2 ocorrências que o leiaute admite")
        .arg(Caminho(Achado.No, Inf), Achado.sDetalhe);
  case TForma::NaoPrevisto:
    if (Achado.Atributo)
      return QStringLiteral("O atributo %1 de %2 não está previsto no leiaute")
          .arg(QString::fromUtf8(Achado.Atributo.name()), Caminho(Achado.No, Inf));
    return QStringLiteral("O elemento %1 não está previsto no leiaute").arg(Caminho(Achado.No, Inf));
  case TForma::SemAtributo:
    return QStringLiteral("O atributo %1 de %2 é obrigatório e está ausente")
        .arg(QString::fromLatin1(Achado.sFilho), Caminho(Achado.No, Inf));
  case TForma::TextoEmGrupo:
    return QStringLiteral("O elemento %1 é um grupo do leiaute e não admite texto").arg(Caminho(Achado.No, Inf));
  case TForma::Repetido:
    return QStringLiteral("O atributo %1 de %2 repete o valor \"%3\", que o leiaute não admite repetido")
        .arg(QString::fromUtf8(Achado.Atributo.name()), Caminho(Achado.No, Inf),
             QString::fromUtf8(Achado.Atributo.value()));
  case TForma::Valor: break;
  }
  if (Achado.Atributo && Achado.nTipo >= 0)
    return QStringLiteral("O atributo %1 de %2 tem um valor que o leiaute não admite (%3)")
        .arg(QString::fromUtf8(Achado.Atributo.name()), Caminho(Achado.No, Inf),
             MotivoForaDoTipo(Achado.nTipo, Achado.Atributo.value()));
  if (Achado.Atributo)
    return QStringLiteral("O atributo %1 de %2 tem um valor que não pode ser escrito (%3)")
        .arg(QString::fromUtf8(Achado.Atributo.name()), Caminho(Achado.No, Inf), sCaractereProibido);
  if (Achado.sFilho) {
    const QString sFilho = QString::fromLatin1(Achado.sFilho);
    return QStringLiteral("O elemento %1 é obrigatório e está sem valor")
        .arg(Achado.No == Inf ? sFilho : Caminho(Achado.No, Inf) + u'/' + sFilho);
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
void VerificaDocumento(const TXMLNode& Inf, const TiposEsquemaNFe::TEsquema& Esquema)
{
  std::vector<TAchado> Achados;
  const pugi::xml_node Raiz = Inf.DOMNode();
  Verifica(Raiz, Raiz.name(), DeclaracaoInfNFe, Esquema, Achados);
  if (Achados.empty())
    return;
  QStringList Erros;
  for (const TAchado& Achado : Achados)
    Erros << Mensagem(Achado, Raiz);
  throw EEscritorNFe(Erros.join(QStringLiteral("\n\r")));
}
} // namespace

QString TextoVerificado(const TXMLNode& NFe, const TXMLNode& Inf, const TiposEsquemaNFe::TEsquema& Esquema)
{
  const QByteArray Impresso = NFe.XMLUtf8();
  // The pass over the print decides; the walk of the tree is made only for a document that the
  // pass refuses, to word the messages (and to decide what the pass does not read).
  if (!ImpressaoAdmitida(Impresso, Inf.DOMNode().name(), Esquema))
    VerificaDocumento(Inf, Esquema);
  return QString::fromUtf8(Impresso);
}

QString SemCodigoNoLeiaute(const QString& sElemento, const QString& sLeiaute)
{
  return QStringLiteral("O elemento %1 não tem, no leiaute %2, código para o valor do modelo").arg(sElemento, sLeiaute);
}

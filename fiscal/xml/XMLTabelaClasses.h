// Expands a layout table (XML_TABELA, see XMLBinding.h) into the XMLClasse() description of
// each class. Included once, in the layout's source file, inside the layout's namespace.

#ifndef XML_TABELA
#error "XML_TABELA must name the table file"
#endif

// clang-format off
#define XML_DESCRICAO(Nome, ItemTag, Item, ...)                                                    \
  const TXMLClasse& TXML##Nome::XMLClasse()                                                        \
  {                                                                                                \
    static const TXMLMembro membros[] = {                                                          \
        __VA_ARGS__{nullptr, TXMLTipoMembro::Texto, false, false, TXMLEscrita::xeSempre, nullptr}}; \
    static const TXMLClasse classe{"TXML" #Nome, std::span(membros, std::size(membros) - 1),      \
                                   ItemTag, Item};                                                 \
    return classe;                                                                                 \
  }
// clang-format on
// The members come last: once expanded they are a list with commas.
#define XML_ELEMENTO(Nome, Membros) XML_DESCRICAO(Nome, nullptr, nullptr, Membros)
#define XML_SEQUENCIA(Nome, ItemTag, Item, Membros) XML_DESCRICAO(Nome, #ItemTag, &TXML##Item::XMLClasse, Membros)
#define XML_SEQUENCIA_TEXTO(Nome, ItemTag, Membros) XML_DESCRICAO(Nome, #ItemTag, nullptr, Membros)
// A reused class keeps the description of the layout that declares it.
#define XML_REUSA(Nome, Classe)
#define XML_REUSA_LISTA(Item, Lista)
// The tag arrives quoted (see XMLTabela.h).
#define XML_MEMBRO(sTag, Tipo, bLe, bEscreve, Escrita, Classe)                                                         \
  {sTag, TXMLTipoMembro::Tipo, bLe, bEscreve, Escrita, Classe},
#define XA(tag) XML_MEMBRO(#tag, Atributo, true, true, EscritaAtributo, nullptr)
#define XAW(tag) XML_MEMBRO(#tag, Atributo, true, true, TXMLEscrita::xeSempre, nullptr)
#define XAB(tag) XML_MEMBRO(#tag, Atributo, true, true, TXMLEscrita::xeIgnoraBranco, nullptr)
#define XT(tag) XML_MEMBRO(#tag, Texto, true, true, EscritaTexto, nullptr)
#define XTW(tag) XML_MEMBRO(#tag, Texto, true, true, TXMLEscrita::xeSempre, nullptr)
#define XTB(tag) XML_MEMBRO(#tag, Texto, true, true, TXMLEscrita::xeIgnoraBranco, nullptr)
#define XTG(tag) XML_MEMBRO(#tag, Texto, true, false, EscritaTexto, nullptr)
#define XTS(tag) XML_MEMBRO(#tag, Texto, false, true, EscritaTexto, nullptr)
#define XC(tag, Tipo) XML_MEMBRO(#tag, Filho, true, false, TXMLEscrita::xeSempre, &TXML##Tipo::XMLClasse)
#define XL(tag, Item) XML_MEMBRO(#tag, Lista, true, false, TXMLEscrita::xeSempre, &TXML##Item::XMLClasse)
#define XN(tag, Lista) XML_MEMBRO(#tag, ListaTexto, true, false, TXMLEscrita::xeSempre, nullptr)
#include XML_TABELA
#include "fiscal/xml/XMLTabelaFim.h"
#undef XML_DESCRICAO
#undef XML_MEMBRO

// Expands a layout table (XML_TABELA, see XMLBinding.h) into its classes and accessors.
// Included once per layout, inside the layout's namespace; no include guard on purpose.

#ifndef XML_TABELA
#error "XML_TABELA must name the table file"
#endif

// Declarations: every class and its IXML alias.
#define XML_ELEMENTO(Nome, Membros)                                                                                    \
  class TXML##Nome;                                                                                                    \
  using IXML##Nome = TXML##Nome;
// Passing an empty Membros drops the rows unexpanded, so this pass needs no XA to XN macros; the
// item goes too, since a forward declaration cannot name a base.
#define XML_SEQUENCIA(Nome, ItemTag, Item, Membros) XML_ELEMENTO(Nome, )
#define XML_SEQUENCIA_TEXTO(Nome, ItemTag, Membros) XML_ELEMENTO(Nome, )
// Classe must already be declared at this row. The later passes leave the row empty, because the
// alias is all it needs.
#define XML_REUSA(Nome, Classe)                                                                                        \
  using TXML##Nome = Classe;                                                                                           \
  using IXML##Nome = TXML##Nome;
// Gives an existing list the name that XL pastes for this item. If the table also has an XL row of
// the item, Lista must be that same TXMLNodeList type, because the next pass repeats the alias and
// C++ accepts only an identical one.
#define XML_REUSA_LISTA(Item, Lista)                                                                                   \
  using TXML##Item##List = Lista;                                                                                      \
  using IXML##Item##List = TXML##Item##List;
#include XML_TABELA
#include "fiscal/xml/XMLTabelaFim.h"

// Companion lists named after the rows that use them.
#define XML_ELEMENTO(Nome, Membros) Membros
// Only the rows inside a sequence matter here: the sequence itself derives straight from its list
// type in the last pass and needs no companion alias.
#define XML_SEQUENCIA(Nome, ItemTag, Item, Membros) Membros
#define XML_SEQUENCIA_TEXTO(Nome, ItemTag, Membros) Membros
#define XML_REUSA(Nome, Classe)
#define XML_REUSA_LISTA(Item, Lista)
// Members are now expanded at namespace scope, so the rows that need no list type must expand to
// nothing; left undefined, their names would stay behind as invalid declarations.
#define XA(tag)
#define XAW(tag)
#define XAB(tag)
#define XT(tag)
#define XTW(tag)
#define XTB(tag)
#define XTG(tag)
#define XTS(tag)
#define XC(tag, Tipo)
// Several rows may share an item, as repeating an identical alias is legal. The item class may
// still be only declared, since naming its list type does not instantiate the template. XL(nota,
// Nota) gives TXMLNotaList.
#define XL(tag, Item)                                                                                                  \
  using TXML##Item##List = TXMLNodeList<TXML##Item>;                                                                   \
  using IXML##Item##List = TXML##Item##List;
// Unlike in XL, Lista is the whole name after the prefix: XN(fone, FoneList) gives TXMLFoneList.
// It must not repeat the name of a class row, which the first pass has already declared as a
// class.
#define XN(tag, Lista)                                                                                                 \
  using TXML##Lista = TXMLStringList;                                                                                  \
  using IXML##Lista = TXML##Lista;
#include XML_TABELA
#include "fiscal/xml/XMLTabelaFim.h"

// The classes with their accessors.
// clang-format off
#define XML_CORPO(Nome, Base, ...)                                                                 \
  class TXML##Nome : public Base                                                                   \
  {                                                                                                \
  public:                                                                                          \
    TXML##Nome() = default;                                                                        \
    explicit TXML##Nome(const TXMLNode& no) : Base(__VA_ARGS__) {}                                 \
    static const TXMLClasse& XMLClasse();
// clang-format on
#define XML_ELEMENTO(Nome, Membros)                                                                                    \
  XML_CORPO(Nome, TXMLNode, no) Membros                                                                                \
  }                                                                                                                    \
  ;
// XML_CORPO leaves the class open after "public:", so the rows land as public members and the
// brace here closes it. The quoted item tag goes to the base constructor: with ItemTag nota, the
// list base is built from no and "nota".
#define XML_SEQUENCIA(Nome, ItemTag, Item, Membros)                                                                    \
  XML_CORPO(Nome, TXMLNodeList<TXML##Item>, no, #ItemTag) Membros                                                      \
  }                                                                                                                    \
  ;
#define XML_SEQUENCIA_TEXTO(Nome, ItemTag, Membros)                                                                    \
  XML_CORPO(Nome, TXMLStringList, no, #ItemTag) Membros                                                                \
  }                                                                                                                    \
  ;
#define XML_REUSA(Nome, Classe)
#define XML_REUSA_LISTA(Item, Lista)
// A tag reaches the helper macros only pasted or quoted, never as a bare token that a macro of
// the same name (Qt's emit) could replace.
#define XML_GET_TEXTO(Get, sTag)                                                                                       \
  QString Get() const { return TextoFilho(TXMLTag(sTag)); }
#define XML_VAL_TEXTO(Val, sTag)                                                                                       \
  TXMLValor Val() const { return ValorFilho(TXMLTag(sTag)); }
// Being const, Set can be called on a node held by const auto. Escrita is substituted into the
// body, so an unqualified rule such as EscritaTexto is looked up from the class outwards, into the
// layout's namespace.
#define XML_SET_TEXTO(Set, sTag, Escrita)                                                                              \
  void Set(const QString& Value) const { SetTextoFilho(TXMLTag(sTag), Value, Escrita); }
#define XML_GET_ATRIBUTO(Get, sTag)                                                                                    \
  QString Get() const { return GetAttribute(sTag); }
#define XML_VAL_ATRIBUTO(Val, sTag)                                                                                    \
  TXMLValor Val() const { return AttributeValue(sTag); }
#define XML_SET_ATRIBUTO(Set, sTag, Escrita)                                                                           \
  void Set(const QString& Value) const { SetAtributo(sTag, Value, Escrita); }
// The write rule must match the one this row gives in XMLTabelaClasses.h, here EscritaAtributo;
// otherwise the setter and the XMLClasse() description would disagree.
#define XA(tag)                                                                                                        \
  XML_GET_ATRIBUTO(Get_##tag, #tag) XML_VAL_ATRIBUTO(Val_##tag, #tag) XML_SET_ATRIBUTO(Set_##tag, #tag, EscritaAtributo)
#define XAW(tag)                                                                                                       \
  XML_GET_ATRIBUTO(Get_##tag, #tag)                                                                                    \
  XML_VAL_ATRIBUTO(Val_##tag, #tag) XML_SET_ATRIBUTO(Set_##tag, #tag, TXMLEscrita::xeSempre)
#define XAB(tag)                                                                                                       \
  XML_GET_ATRIBUTO(Get_##tag, #tag)                                                                                    \
  XML_VAL_ATRIBUTO(Val_##tag, #tag) XML_SET_ATRIBUTO(Set_##tag, #tag, TXMLEscrita::xeIgnoraBranco)
#define XT(tag)                                                                                                        \
  XML_GET_TEXTO(Get_##tag, #tag) XML_VAL_TEXTO(Val_##tag, #tag) XML_SET_TEXTO(Set_##tag, #tag, EscritaTexto)
#define XTW(tag)                                                                                                       \
  XML_GET_TEXTO(Get_##tag, #tag) XML_VAL_TEXTO(Val_##tag, #tag) XML_SET_TEXTO(Set_##tag, #tag, TXMLEscrita::xeSempre)
#define XTB(tag)                                                                                                       \
  XML_GET_TEXTO(Get_##tag, #tag)                                                                                       \
  XML_VAL_TEXTO(Val_##tag, #tag) XML_SET_TEXTO(Set_##tag, #tag, TXMLEscrita::xeIgnoraBranco)
// With no setter declared, writing this tag through the class does not compile; the description
// row says the same with bEscreve false.
#define XTG(tag) XML_GET_TEXTO(Get_##tag, #tag) XML_VAL_TEXTO(Val_##tag, #tag)
// The reverse of XTG: neither Get nor Val is declared, and the description has bLe false.
#define XTS(tag) XML_SET_TEXTO(Set_##tag, #tag, EscritaTexto)
// Being a template delays the use of the child's class until a call, so a row can name a class
// that the table defines further down; a plain inline function would need it complete here. A
// caller may also name another class to build from the same child node.
#define XC(tag, Tipo)                                                                                                  \
  template <class TFilho = TXML##Tipo>                                                                                 \
  TFilho Get_##tag() const                                                                                             \
  {                                                                                                                    \
    return TFilho(ChildByTag(TXMLTag(#tag)));                                                                          \
  }
// The list is built on this element itself, so the repeated children sit directly under it; items
// inside a wrapper element take an XC row to an XML_SEQUENCIA class instead.
#define XL(tag, Item)                                                                                                  \
  TXML##Item##List Get_##tag() const { return TXML##Item##List(*this, TXMLTag(#tag)); }
#define XN(tag, Lista)                                                                                                 \
  TXML##Lista Get_##tag() const { return TXML##Lista(*this, TXMLTag(#tag)); }
#include XML_TABELA
#include "fiscal/xml/XMLTabelaFim.h"
#undef XML_CORPO
#undef XML_GET_TEXTO
#undef XML_VAL_TEXTO
#undef XML_SET_TEXTO
#undef XML_GET_ATRIBUTO
#undef XML_VAL_ATRIBUTO
#undef XML_SET_ATRIBUTO

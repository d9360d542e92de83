#pragma once
// Layout bindings declared from tables.
//
// A layout (NF-e 4.00, 3.10, 2.00, CT-e 3.00, a distribution answer ...) is one C++ namespace
// named after its unit (procNFe_v400) holding one class per schema element type. The classes
// are not written by hand: the layout keeps a table file (procNFe_v400.def) with one row per
// class, and the node layer expands it into the classes, their accessors and their
// descriptions. A later layout adds only its table, its root functions and two includes.
//
// Table format. Class names are written without their "TXML" prefix; the row of Det makes
// the class TXMLDet, the alias IXMLDet, and, when another row lists Det as repeated child,
// the companion list TXMLDetList (alias IXMLDetList, a TXMLNodeList<TXMLDet>).
//
//   XML_ELEMENTO(Name, members)                  element class (base TXMLNode)
//   XML_SEQUENCIA(Name, itemTag, Item, members)  sequence element: the element is itself the
//                                                list of its itemTag children of class Item
//   XML_SEQUENCIA_TEXTO(Name, itemTag, members)  sequence element of text items
//   XML_REUSA(Name, Class)                       TXMLName (and IXMLName) is Class, a class
//                                                that another layout declares with the same
//                                                tags, members and write policy
//   XML_REUSA_LISTA(Item, List)                  TXMLItemList is List, the companion list
//                                                of a reused class's repeated child
//
// A reused class brings its whole subtree and its description: reuse a class only where every
// class below it is the same in both layouts (XML_REUSA(Transp, procNFe_v400::TXMLTransp)).
//
// Members, in schema order (attributes first), with the tag exactly as the schema writes it:
//   XA(tag)            attribute: QString Get_tag(), TXMLValor Val_tag(), void Set_tag(Value)
//   XT(tag)            text element: QString Get_tag(), void Set_tag(Value), and
//                      TXMLValor Val_tag() (the same text, not copied, for conversions)
//   XC(tag, Type)      single complex child: TXMLType Get_tag() (created when absent)
//   XL(tag, Item)      repeated complex child: TXMLItemList Get_tag()
//   XN(tag, ListName)  repeated text child: TXMLListName Get_tag(), a TXMLStringList
// Write policy (see TXMLEscrita in XMLNode.h): XT and XA follow the layout's constants
// EscritaTexto and EscritaAtributo; XTW/XAW always write, XTB/XAB skip blank values.
// For a class whose setters stand in an order of their own: XTG(tag) declares the read
// accessor only and XTS(tag) the write accessor only, each where it stands in the order.
//
// Worked example (the vol group of transp):
//
//   XML_ELEMENTO(Vol, XT(qVol) XT(esp) XT(marca) XT(nVol) XT(pesoL) XT(pesoB) XL(lacres, Lacres))
//   XML_ELEMENTO(Lacres, XT(nLacre))
//
// gives
//
//   class TXMLVol : public TXMLNode {
//     QString Get_qVol() const;  TXMLValor Val_qVol() const;  ...  QString Get_pesoB() const;
//     TXMLLacresList Get_lacres() const;
//     void Set_qVol(const QString& Value) const;  ...  void Set_pesoB(const QString& Value) const;
//     static const TXMLClasse& XMLClasse();     // the row, for generic walks
//   };
//   class TXMLLacres : public TXMLNode { QString Get_nLacre() const; void Set_nLacre(...) const; };
//   using TXMLLacresList = TXMLNodeList<TXMLLacres>;
//
// A layout header then reads:
//
//   namespace procNFe_v400 {
//   inline constexpr TXMLEscrita EscritaTexto = TXMLEscrita::xeSempre;
//   inline constexpr TXMLEscrita EscritaAtributo = TXMLEscrita::xeSempre;
//   #define XML_TABELA "fiscal/nfe400/procNFe_v400.def"
//   #include "fiscal/xml/XMLTabela.h"            // classes and accessors
//   #undef XML_TABELA
//   }
//
// and its source file includes "fiscal/xml/XMLTabelaClasses.h" the same way, for XMLClasse().
//
// Complex-child getters are member templates whose one parameter defaults to the child's class
// (so the table needs no particular order); call them plainly, det.Get_prod(), and never give
// the parameter.

#include "fiscal/xml/XMLNode.h"

#include <QStringList>

#include <span>

enum class TXMLTipoMembro { Atributo, Texto, Filho, Lista, ListaTexto };

struct TXMLClasse;

// One row entry: a child or attribute of the class.
struct TXMLMembro
{
  const char* sTag;
  TXMLTipoMembro tipo;
  bool bLeitura;                  // the class has Get_tag
  bool bEscrita;                  // the class has Set_tag
  TXMLEscrita escrita;            // policy of Set_tag
  const TXMLClasse& (*pClasse)(); // class of a complex child or list item; else null
};

// Description of a bound class, in the order of its table row.
struct TXMLClasse
{
  const char* sNome; // "TXMLVol"
  std::span<const TXMLMembro> membros;
  const char* sItemTag;         // sequence elements: the item tag; else null
  const TXMLClasse& (*pItem)(); // sequence of complex items: their class; else null
};

// Names of the class's own operations in interface order: the read accessors of the members,
// then the write accessors ("Get_qVol", ..., "Set_qVol", ...). Sequence elements have their
// attribute reads, "Get_Item", their attribute writes, "Add" and "Insert".
QStringList XMLOperacoes(const TXMLClasse& classe);

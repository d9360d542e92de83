#pragma once
// What the item writer of every layout shares with its tax-group sections: the state of the
// write, the item being written and the tests that several groups make. The layouts (4.00, 3.10,
// 2.00) are told apart by the version constant; their bindings keep the element names, so one
// template writes every layout and `if constexpr` leaves out what a layout does not have.

#include "fiscal/model/NFeSerializer.h"
#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/FormatoNFe.h"

#include <QString>

#include <optional>

// The state of one document's item writing.
template <TVersao V, class TInf>
struct TEscritaItens
{
  static constexpr TVersao Versao = V;
  const TNotaFiscalEletronica& Nota;
  TNFeSerializer& Serializer;
  // infNFe of the document being written: the items go under it and the header values already
  // written (ide, emit, dest) are read back through it.
  TInf Inf;
  // Layout 4.00: false for a credit or debit note of the consumption-tax reform (no ICMS, PIS,
  // PISST, COFINS, COFINSST, ICMSUFDest). Always true in the older layouts.
  bool GeraGruposICMS = true;
};

// The item being written: its model entry and its det element.
template <class TEscrita, class TDet>
struct TItemEscrita
{
  static constexpr TVersao Versao = TEscrita::Versao;
  const TEscrita& Escrita;
  const TProduto& Produto;
  TDet Det;
  int nItem; // position in the document, from 1

  const TNotaFiscalEletronica& Nota() const { return Escrita.Nota; }
  const TImposto& Imposto() const { return *Produto.Imposto(); }
  const TIcms& ICMS() const { return *Produto.Imposto()->ICMS(); }
  // The item's ICMS element, created at the first call.
  auto GrupoICMS() const { return Det.Get_imposto().Get_ICMS(); }
};

// False exactly for an interstate operation with a final consumer who pays no ICMS, as the ide and
// dest already written say (idDest "2", indFinal "1", indIEDest "9"); the comparisons stop at the
// first that fails.
template <class TEscrita>
bool NaoEhInterestadualNaoContribuinte(const TEscrita& Escrita)
{
  if (TextoEscrito(Escrita.Inf, {"ide", "idDest"}) != u"2")
    return true;
  if (TextoEscrito(Escrita.Inf, {"ide", "indFinal"}) != u"1")
    return true;
  return TextoEscrito(Escrita.Inf, {"dest", "indIEDest"}) != u"9";
}

// The ICMS basis codes: one digit, the ordinal of the value.
inline QString CodigoModBC(TModDetBaseCalculoICMS Modalidade) { return QString(QChar(u'0' + int(Modalidade))); }

// The ICMS-ST basis code; layouts before 4.00 have no code for msValorOperacao.
template <TVersao V>
std::optional<QString> CodigoModBCST(TModDetBaseCalculoICMSST Modalidade)
{
  if (V != tv400 && Modalidade == msValorOperacao)
    return std::nullopt;
  return QString(QChar(u'0' + int(Modalidade)));
}

/*
 * Writes the ICMS group of one item, chosen by its CST. GeraCadeiaCST compares the code and calls
 * one group function, which takes its element from the item's imposto/ICMS and copies the figures
 * of the TIcms model into it. The pieces that several groups have in common (header, ST values,
 * FCP, relief) are templates over the group type, so each group function is mainly a list of such
 * pieces. Apart from pBCOp, amounts are copied and not calculated. The FCP test reads ide and dest
 * back from the document, so both must be written before any item.
 */
#pragma once
// Item writer: the ICMS groups of the normal regime (CST) with their choice, the partition group
// ICMSPart and the ST-transfer group ICMSST of layout 4.00.

#include "fiscal/writer/EscritorItem.h"

#include <QStringView>

namespace EscritorICMS {

// ANP codes of the fuels whose ST-retained ICMS is passed on (CST 60 in layout 4.00): each code
// between commas.
inline constexpr QStringView sListaANP =
    u",210203001,320101001,320101002,320102002,320102001,320102003,320102005,320201001,320103001,220102001,"
    u"320301001,320103002,820101032,820101026,820101027,820101004,820101005,820101022,820101031,820101030,"
    u"820101014,820101006,820101016,820101015,820101025,820101017,820101018,820101019,820101020,820101021,"
    u"420105001,420101005,420101004,420102005,420102004,420104001,820101033,820101034,420106001,820101011,"
    u"820101003,820101013,820101012,420106002,830101001,420301004,420202001,420301001,420301002,410103001,"
    u"410101001,410102001,430101004,510101001,510101002,510102001,510102002,510201001,510201003,510301003,"
    u"510103001,510301001,";

// The FCP block of layout 4.00: an FCP amount, and not an interstate sale to a final consumer who
// pays no ICMS (asked only when there is an FCP amount).
template <class TIt>
bool BlocoFCP(const TIt& Item)
{
  return Item.ICMS().vFCP() > 0 && NaoEhInterestadualNaoContribuinte(Item.Escrita);
}

// Both parts are needed: a reason with amount 0, or an amount without a reason, counts as no
// relief and nothing of it is written.
inline bool Desoneracao(const TIcms& ICMS) { return !ICMS.motDesICMS().isEmpty() && ICMS.vICMSDeson() > 0; }

// The CST is copied from the item, not fixed per group, which lets one function serve several
// codes: GeraICMS40 for 40, 41 and 50, GeraICMSPart for 10 and 90.
template <class G>
void GeraCabecalho(const G& Grupo, const TIcms& ICMS)
{
  Grupo.Set_orig(ICMS.orig());
  Grupo.Set_CST(ICMS.CST());
}

// modBCST once, with the code of the layout (none for a value the layout has no code for).
template <class TIt, class G>
void GeraModBCST(const TIt& Item, const G& Grupo)
{
  // The optional is empty only for msValorOperacao before layout 4.00. The element is then not
  // touched, so a value set earlier survives.
  if (const auto sCodigo = CodigoModBCST<TIt::Versao>(Item.ICMS().modBCST()))
    Grupo.Set_modBCST(*sCodigo);
}

// modBCST first set to "0", then to the layout's code: a value without code keeps "0".
template <class TIt, class G>
void GeraModBCSTComZero(const TIt& Item, const G& Grupo)
{
  // The order matters: the "0" has to come first so that a real code replaces it. With
  // msValorOperacao in layout 3.10 the second call sets nothing and "0" stays, while groups that
  // call GeraModBCST directly get no modBCST from it.
  Grupo.Set_modBCST(QStringLiteral("0"));
  GeraModBCST(Item, Grupo);
}

// pMVAST, pRedBCST when positive; vBCST, pICMSST, vICMSST always.
template <class G>
void GeraValoresST(const G& Grupo, const TIcms& ICMS)
{
  if (ICMS.pMVAST() > 0)
    Grupo.Set_pMVAST(Dec2(ICMS.pMVAST()));
  if (ICMS.pRedBCST() > 0)
    Grupo.Set_pRedBCST(Dec2(ICMS.pRedBCST()));
  Grupo.Set_vBCST(Dec2(ICMS.vBCST()));
  Grupo.Set_pICMSST(Dec2(ICMS.pICMSST()));
  Grupo.Set_vICMSST(Dec2(ICMS.vICMSST()));
}

// The FCP-ST elements of layout 4.00, when there is an FCP-ST amount.
template <class TIt, class G>
void GeraFCPST(const TIt& Item, const G& Grupo)
{
  // This has to be `if constexpr`: the branch depends on the template parameters, so for the older
  // layouts it is not instantiated and their bindings need no FCP setters.
  if constexpr (TIt::Versao == tv400) {
    const TIcms& ICMS = Item.ICMS();
    // The amount alone decides here; unlike BlocoFCP, no interstate test is made.
    if (ICMS.vFCPST() > 0) {
      Grupo.Set_vBCFCPST(Dec2(ICMS.vBCFCPST()));
      Grupo.Set_pFCPST(Dec2(ICMS.pFCPST()));
      Grupo.Set_vFCPST(Dec2(ICMS.vFCPST()));
    }
  }
}

// vBCFCP, pFCP, vFCP of layout 4.00 under the FCP block.
template <class TIt, class G>
void GeraFCP(const TIt& Item, const G& Grupo)
{
  if constexpr (TIt::Versao == tv400) {
    const TIcms& ICMS = Item.ICMS();
    if (BlocoFCP(Item)) {
      Grupo.Set_vBCFCP(Dec2(ICMS.vBCFCP()));
      Grupo.Set_pFCP(Dec2(ICMS.pFCP()));
      Grupo.Set_vFCP(Dec2(ICMS.vFCP()));
    }
  }
}

// The relief pair where the layout has it; indDeduzDeson too in layout 4.00 when bDeduz.
template <class TIt, class G>
void GeraDesoneracao(const TIt& Item, const G& Grupo, bool bDeduz)
{
  const TIcms& ICMS = Item.ICMS();
  if (!Desoneracao(ICMS))
    return;
  Grupo.Set_vICMSDeson(Dec2(ICMS.vICMSDeson()));
  Grupo.Set_motDesICMS(ICMS.motDesICMS());
  // Of the groups in this file only ICMS20 passes bDeduz as false. An empty indicator leaves the
  // element out, while the relief pair above is still written.
  if constexpr (TIt::Versao == tv400)
    if (bDeduz && !ICMS.indDeduzDeson().isEmpty())
      Grupo.Set_indDeduzDeson(ICMS.indDeduzDeson());
}

// Fully taxed item: base, rate and amount are written without a test, zeros included.
template <class TIt>
void GeraICMS00(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMS00();
  GeraCabecalho(G, ICMS);
  G.Set_modBC(CodigoModBC(ICMS.modBC()));
  G.Set_vBC(Dec2(ICMS.vBC()));
  G.Set_pICMS(Dec2(ICMS.pICMS()));
  G.Set_vICMS(Dec2(ICMS.vICMS()));
  if constexpr (TIt::Versao == tv400)
    if (BlocoFCP(Item)) {
      // This group takes the FCP rate and amount but no vBCFCP, which is why it does not go
      // through GeraFCP.
      G.Set_pFCP(Dec2(ICMS.pFCP()));
      G.Set_vFCP(Dec2(ICMS.vFCP()));
    }
}

// The item's own ICMS with its FCP comes first, then the ST values with the FCP-ST. The two FCP
// blocks are tested separately, so either can appear without the other.
template <class TIt>
void GeraICMS10(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMS10();
  GeraCabecalho(G, ICMS);
  G.Set_modBC(CodigoModBC(ICMS.modBC()));
  G.Set_vBC(Dec2(ICMS.vBC()));
  G.Set_pICMS(Dec2(ICMS.pICMS()));
  G.Set_vICMS(Dec2(ICMS.vICMS()));
  GeraFCP(Item, G);
  GeraModBCSTComZero(Item, G);
  GeraValoresST(G, ICMS);
  GeraFCPST(Item, G);
}

// CST 20 means a reduced base, so pRedBC is written even at zero; ICMSPart and ICMS90, where a
// reduction is optional, write it only when positive.
template <class TIt>
void GeraICMS20(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMS20();
  GeraCabecalho(G, ICMS);
  G.Set_modBC(CodigoModBC(ICMS.modBC()));
  G.Set_pRedBC(Dec2(ICMS.pRedBC()));
  G.Set_vBC(Dec2(ICMS.vBC()));
  G.Set_pICMS(Dec2(ICMS.pICMS()));
  G.Set_vICMS(Dec2(ICMS.vICMS()));
  GeraFCP(Item, G);
  if constexpr (TIt::Versao != tv200)
    GeraDesoneracao(Item, G, false);
}

// CST 30 charges no ICMS of its own, only ST, so there is no modBC, vBC or vICMS; the ICMS given
// up shows only in the relief pair, from layout 3.10 on.
template <class TIt>
void GeraICMS30(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMS30();
  GeraCabecalho(G, ICMS);
  GeraModBCST(Item, G);
  GeraValoresST(G, ICMS);
  GeraFCPST(Item, G);
  if constexpr (TIt::Versao != tv200)
    GeraDesoneracao(Item, G, true);
}

// CST 40, 41 and 50. Layout 2.00 puts the relieved amount in the group's vICMS.
template <class TIt>
void GeraICMS40(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMS40();
  GeraCabecalho(G, ICMS);
  // Without a relief the group is complete with orig and CST alone.
  if constexpr (TIt::Versao == tv200) {
    if (Desoneracao(ICMS)) {
      G.Set_vICMS(Dec2(ICMS.vICMSDeson()));
      G.Set_motDesICMS(ICMS.motDesICMS());
    }
  } else
    GeraDesoneracao(Item, G, true);
}

// GeraCadeiaCST comes here instead of ICMS10 or ICMS90 when the layout is 4.00 and the note asks
// for the partition.
template <class TIt>
void GeraICMSPart(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMSPart();
  GeraCabecalho(G, ICMS);
  G.Set_modBC(CodigoModBC(ICMS.modBC()));
  G.Set_vBC(Dec2(ICMS.vBC()));
  if (ICMS.pRedBC() > 0)
    G.Set_pRedBC(Dec2(ICMS.pRedBC()));
  G.Set_pICMS(Dec2(ICMS.pICMS()));
  G.Set_vICMS(Dec2(ICMS.vICMS()));
  GeraModBCSTComZero(Item, G);
  GeraValoresST(G, ICMS);
  GeraFCPST(Item, G);
  // pBCOp is the own base as a percentage of the ST base: vBC 600 and vBCST 800 give 600 / 800 *
  // 100 = 75. Both bases must be positive, which also keeps the division away from zero; otherwise
  // 0.00 is written.
  const bool bOperacao = ICMS.vBC() > 0 && ICMS.vBCST() > 0;
  G.Set_pBCOp(bOperacao ? Dec2(ICMS.vBC() / ICMS.vBCST() * 100) : QStringLiteral("0.00"));
  G.Set_UFST(Item.Nota().Destinatario()->enderDest()->UF());
}

// Deferred ICMS: vICMSOp is the full tax, vICMSDif the deferred part and vICMS what is left to
// pay. For example, 180 with pDif 40 should arrive as 72 deferred and 108 due; the function
// neither calculates nor checks this, so the model must bring figures that agree.
template <class TIt>
void GeraICMS51(const TIt& Item)
{
  constexpr bool b400 = TIt::Versao == tv400;
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMS51();
  GeraCabecalho(G, ICMS);
  G.Set_modBC(CodigoModBC(ICMS.modBC()));
  // In layout 4.00 b400 makes the test true, so a pRedBC of 0 is still written; older layouts
  // write it only when positive. vICMS below follows the same rule, so a fully deferred item keeps
  // its zero vICMS in 4.00.
  if (b400 || ICMS.pRedBC() > 0)
    G.Set_pRedBC(Dec2(ICMS.pRedBC()));
  if constexpr (b400)
    if (!Item.Produto.CodBenefFiscalRBC().isEmpty())
      G.Set_cBenefRBC(Item.Produto.CodBenefFiscalRBC());
  if (ICMS.vBC() > 0)
    G.Set_vBC(Dec2(ICMS.vBC()));
  if (ICMS.pICMS() > 0)
    G.Set_pICMS(Dec2(ICMS.pICMS()));
  if constexpr (b400) {
    if (ICMS.vICMSOp() > 0)
      G.Set_vICMSOp(Dec2(ICMS.vICMSOp()));
    if (ICMS.pDif() > 0)
      G.Set_pDif(Dec2(ICMS.pDif()));
    if (ICMS.vICMSDif() > 0)
      G.Set_vICMSDif(Dec2(ICMS.vICMSDif()));
  }
  if (b400 || ICMS.vICMS() > 0)
    G.Set_vICMS(Dec2(ICMS.vICMS()));
  if constexpr (b400)
    if (BlocoFCP(Item)) {
      G.Set_vBCFCP(Dec2(ICMS.vBCFCP()));
      G.Set_pFCP(Dec2(ICMS.pFCP()));
      G.Set_vFCP(Dec2(ICMS.vFCP()));
      // The percentage switches all three elements: with pFCPDif at 0, vFCPDif and vFCPEfet are
      // left out whatever they hold.
      if (ICMS.pFCPDif() > 0) {
        G.Set_pFCPDif(Dec2(ICMS.pFCPDif()));
        G.Set_vFCPDif(Dec2(ICMS.vFCPDif()));
        G.Set_vFCPEfet(Dec2(ICMS.vFCPEfet()));
      }
    }
}

// The effective ICMS of a sale to a final consumer (ICMS60, ICMSST, ICMSSN500 of layout 4.00).
template <class TIt>
bool CondicaoEfetiva(const TIt& Item)
{
  // indFinal is taken from the model here, whereas NaoEhInterestadualNaoContribuinte reads it from
  // the ide already written.
  return Item.ICMS().vICMSEfet() > 0 && Item.Nota().Identificacao()->indFinal() == u"1";
}

// Sets the four values together, zeros included, without a test of its own; the callers in this
// file check CondicaoEfetiva first.
template <class G>
void GeraEfetivo(const G& Grupo, const TIcms& ICMS)
{
  Grupo.Set_pRedBCEfet(Dec2(ICMS.pRedBCEfet()));
  Grupo.Set_vBCEfet(Dec2(ICMS.vBCEfet()));
  Grupo.Set_pICMSEfet(Dec2(ICMS.pICMSEfet()));
  Grupo.Set_vICMSEfet(Dec2(ICMS.vICMSEfet()));
}

template <class TIt>
void GeraICMS60(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMS60();
  GeraCabecalho(G, ICMS);
  if constexpr (TIt::Versao != tv400) {
    G.Set_vBCSTRet(Dec2(ICMS.vBCSTRet()));
    G.Set_vICMSSTRet(Dec2(ICMS.vICMSSTRet()));
  } else {
    // In layout 4.00 the retained ST values and the effective values exclude each other: this flag
    // drops the first set and adds the second at the end. The retained FCP between them does not
    // depend on it.
    const bool bEfetivo = CondicaoEfetiva(Item);
    if (!bEfetivo) {
      G.Set_vBCSTRet(Dec2(ICMS.vBCSTRet()));
      G.Set_pST(Dec2(ICMS.pST()));
      // Without a substitute amount the effective ICMS takes its place: vICMSSubstituto 0 and
      // vICMSEfet 45 write 45. Since bEfetivo is false here, a positive vICMSEfet means that
      // indFinal is not "1".
      G.Set_vICMSSubstituto(Dec2(ICMS.vICMSSubstituto() > 0 ? ICMS.vICMSSubstituto() : ICMS.vICMSEfet()));
      G.Set_vICMSSTRet(Dec2(ICMS.vICMSSTRet()));
    }
    // The retained FCP: the item's FCP first, replaced by the retained FCP-ST when there is one.
    if (BlocoFCP(Item)) {
      G.Set_vBCFCPSTRet(Dec2(ICMS.vBCFCP()));
      G.Set_pFCPSTRet(Dec2(ICMS.pFCP()));
      G.Set_vFCPSTRet(Dec2(ICMS.vFCP()));
    }
    if (ICMS.vFCPSTRet() > 0 && NaoEhInterestadualNaoContribuinte(Item.Escrita)) {
      G.Set_vBCFCPSTRet(Dec2(ICMS.vBCFCPSTRet()));
      G.Set_pFCPSTRet(Dec2(ICMS.pFCPSTRet()));
      G.Set_vFCPSTRet(Dec2(ICMS.vFCPSTRet()));
    }
    if (bEfetivo)
      GeraEfetivo(G, ICMS);
  }
}

// Unlike ICMS60, the retained values are written in any case and the effective ones are added to
// them, not put in their place. vICMSSubstituto is left out when neither of its two sources is
// positive.
template <class TIt>
void GeraICMSST(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const TICMSUFDest& UFDest = *Item.Imposto().ICMSUFDest();
  const auto G = Item.GrupoICMS().Get_ICMSST();
  GeraCabecalho(G, ICMS);
  G.Set_vBCSTRet(Dec2(ICMS.vBCSTRet()));
  G.Set_pST(Dec2(ICMS.pST()));
  if (ICMS.vICMSSubstituto() > 0)
    G.Set_vICMSSubstituto(Dec2(ICMS.vICMSSubstituto()));
  else if (ICMS.vICMSEfet() > 0)
    G.Set_vICMSSubstituto(Dec2(ICMS.vICMSEfet()));
  G.Set_vICMSSTRet(Dec2(ICMS.vICMSSTRet()));
  if (BlocoFCP(Item)) {
    G.Set_vBCFCPSTRet(Dec2(ICMS.vBCFCP()));
    G.Set_pFCPSTRet(Dec2(ICMS.pFCP()));
    G.Set_vFCPSTRet(Dec2(ICMS.vFCP()));
  }
  // The ST figures of the destination state are the base and amount held in the item's ICMSUFDest
  // model, written even at zero.
  G.Set_vBCSTDest(Dec2(UFDest.vBCUFDest()));
  G.Set_vICMSSTDest(Dec2(UFDest.vICMSUFDest()));
  if (CondicaoEfetiva(Item))
    GeraEfetivo(G, ICMS);
}

// Joins the reduced base of ICMS20 with the ST part of ICMS10, so pRedBC is again written without
// a test.
template <class TIt>
void GeraICMS70(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMS70();
  GeraCabecalho(G, ICMS);
  G.Set_modBC(CodigoModBC(ICMS.modBC()));
  G.Set_pRedBC(Dec2(ICMS.pRedBC()));
  G.Set_vBC(Dec2(ICMS.vBC()));
  G.Set_pICMS(Dec2(ICMS.pICMS()));
  G.Set_vICMS(Dec2(ICMS.vICMS()));
  GeraFCP(Item, G);
  GeraModBCST(Item, G);
  GeraValoresST(G, ICMS);
  GeraFCPST(Item, G);
  if constexpr (TIt::Versao != tv200)
    GeraDesoneracao(Item, G, true);
}

// The group for other cases: only the reduction is optional, while base, rate, amount and the ST
// values go out even at zero.
template <class TIt>
void GeraICMS90(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMS90();
  GeraCabecalho(G, ICMS);
  G.Set_modBC(CodigoModBC(ICMS.modBC()));
  G.Set_vBC(Dec2(ICMS.vBC()));
  if (ICMS.pRedBC() > 0)
    G.Set_pRedBC(Dec2(ICMS.pRedBC()));
  G.Set_pICMS(Dec2(ICMS.pICMS()));
  G.Set_vICMS(Dec2(ICMS.vICMS()));
  GeraFCP(Item, G);
  GeraModBCST(Item, G);
  GeraValoresST(G, ICMS);
  GeraFCPST(Item, G);
}

// The ST-transfer group takes CST 60 of a listed fuel (layout 4.00).
template <class TIt>
bool EhCombustivelListado(const TIt& Item)
{
  // The commas on both sides make the search match whole codes: 210203001 is looked up as
  // ",210203001,", while a fragment such as 2102 finds nothing. An empty code becomes ",,", which
  // the list does not contain, so the item goes to ICMS60.
  const QString sCodigo = Item.Produto.cProdANP().trimmed();
  return sListaANP.contains(QString(u',' + sCodigo + u','));
}

// The CST chain: the group of the item's CST; false when the CST selects none.
template <class TIt>
bool GeraCadeiaCST(const TIt& Item)
{
  constexpr bool b400 = TIt::Versao == tv400;
  const QString& sCST = Item.ICMS().CST();
  // False in the older layouts, but the tests on it below are plain ifs, so GeraICMSPart is still
  // compiled for every layout and each binding must offer what it uses.
  const bool bPartilha = b400 && Item.Nota().GeraICMSPART();
  if (sCST == u"00")
    GeraICMS00(Item);
  else if (sCST == u"10") {
    if (bPartilha)
      GeraICMSPart(Item);
    else
      GeraICMS10(Item);
  } else if (sCST == u"20")
    GeraICMS20(Item);
  else if (sCST == u"30")
    GeraICMS30(Item);
  else if (sCST == u"40" || sCST == u"41" || sCST == u"50")
    GeraICMS40(Item);
  else if (sCST == u"51")
    GeraICMS51(Item);
  else if (sCST == u"60") {
    // `if constexpr` keeps GeraICMSST from being instantiated for the older bindings.
    if constexpr (b400) {
      if (EhCombustivelListado(Item))
        GeraICMSST(Item);
      else
        GeraICMS60(Item);
    } else
      GeraICMS60(Item);
  } else if (sCST == u"70")
    GeraICMS70(Item);
  else if (sCST == u"90") {
    if (bPartilha)
      GeraICMSPart(Item);
    else
      GeraICMS90(Item);
  } else
    return false;
  // Reached only after a group was written. The codes are compared exactly, so an empty or unknown
  // CST has already returned false with nothing created, and GeraTributos turns that into an
  // exception.
  return true;
}

} // namespace EscritorICMS

// Item writer of layout 4.00: the selective tax (IS) and the IBS/CBS group with the sub-groups that
// the item's indicators choose.
#include "fiscal/writer/EscritorReforma.h"

#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/FormatoNFe.h"

using namespace procNFe_v400;

namespace {
// A code of the model as a zero-filled number ("000", "000000"); a text that is no number is 0.
QString Codigo(const QString& sTexto, int nDigitos)
{
  // With three digits " 200 " gives "200", and with six "1" gives "000001". Empty text fails the
  // conversion and so gives "000" or "000000", never an empty element.
  bool bOk = false;
  const double dValor = sTexto.trimmed().toDouble(&bOk);
  return FormataFloat(QString(nDigitos, u'0'), bOk ? dValor : 0);
}

// Only 1 switches a group on; 0, negative values and other numbers all leave it off.
bool Indicador(int nIndicador) { return nIndicador == 1; }

// A template because the state, municipal and CBS nodes are different types that have only the
// name Get_gDif in common.
template <class TEsfera>
void GeraDiferimento(const TEsfera& Esfera, double dPercentual, double dValor)
{
  const auto G = Esfera.Get_gDif();
  G.Set_pDif(Dec4(dPercentual));
  G.Set_vDif(Dec2(dValor));
}

// Works across the three node types through Get_gRed. The effective rate comes from the model and
// is not calculated from the reduction.
template <class TEsfera>
void GeraReducao(const TEsfera& Esfera, double dReducao, double dEfetiva)
{
  const auto G = Esfera.Get_gRed();
  G.Set_pRedAliq(Dec4(dReducao));
  G.Set_pAliqEfet(Dec4(dEfetiva));
}

// The caller comes here only when the item has a cClassTribIS, so that code is present; an empty
// CSTIS would still be written as "000".
void GeraIS(const TIS& ISel, const TXMLImposto& Imposto)
{
  const auto G = Imposto.Get_IS();
  G.Set_CSTIS(Codigo(ISel.CSTIS(), 3));
  G.Set_cClassTribIS(Codigo(ISel.CClassTribIS(), 6));
  G.Set_vBCIS(Dec2(ISel.vBCIS()));
  G.Set_pIS(Dec4(ISel.pIS()));
  // The taxable unit and quantity go together, when the model has the unit.
  if (!ISel.uTrib().isEmpty()) {
    G.Set_uTrib(ISel.uTrib());
    G.Set_qTrib(Dec4(ISel.qTrib()));
  }
  G.Set_vIS(Dec2(ISel.vIS()));
}

// The state, municipal and CBS parts follow one pattern: rate, deferral, reduction, value. Keep
// that order when adding a field. The deferral is read from the item's indicator, while the
// reduction arrives as a parameter because the caller also forces it for a public body. Rates
// carry four decimals and amounts two.
void GeraGIBSCBS(const TImposto& Imposto, bool bReducao, const TXMLTCIBS& G)
{
  const TIBSCBS& Valores = *Imposto.IBSCBS();
  const bool bDiferimento = Indicador(Imposto.IND_GDIF());
  G.Set_vBC(Dec2(Valores.vBC()));

  const TIBSUF& UF = *Valores.IBSUF();
  const auto GUF = G.Get_gIBSUF();
  GUF.Set_pIBSUF(Dec4(UF.pIBSUF()));
  if (bDiferimento)
    GeraDiferimento(GUF, UF.Dif()->PDifIBSUF(), UF.Dif()->VDifIBSUF());
  if (bReducao)
    GeraReducao(GUF, UF.Red()->pRedAliqUF(), UF.Red()->pAliqEfetUF());
  GUF.Set_vIBSUF(Dec2(UF.vIBSUF()));

  const TIBSMun& Mun = *Valores.IBSMun();
  const auto GMun = G.Get_gIBSMun();
  GMun.Set_pIBSMun(Dec4(Mun.pIBSMun()));
  if (bDiferimento)
    GeraDiferimento(GMun, Mun.Dif()->pDifIBSMun(), Mun.Dif()->vDifIBSMun());
  if (bReducao)
    GeraReducao(GMun, Mun.Red()->pRedAliqMun(), Mun.Red()->pAliqEfetMun());
  GMun.Set_vIBSMun(Dec2(Mun.vIBSMun()));

  // This is the model's own IBS total, not the sum of the two parts above; GeraReforma400 does add
  // them up for the credit transfer and the adjustment.
  G.Set_vIBS(Dec2(Valores.vIBS()));

  const TCBS& CBS = *Valores.CBS();
  const auto GCBS = G.Get_gCBS();
  GCBS.Set_pCBS(Dec4(CBS.pCBS()));
  if (bDiferimento)
    GeraDiferimento(GCBS, CBS.Dif()->PDifCBS(), CBS.Dif()->VDifCBS());
  if (bReducao)
    GeraReducao(GCBS, CBS.Red()->PRedAliqCBS(), CBS.Red()->PAliqEfetCBS());
  GCBS.Set_vCBS(Dec2(CBS.vCBS()));
}

// Both codes pass through Codigo and are filled with zeros, unlike the CST and cClassTrib of the
// IBSCBS header, which are written as the model holds them.
void GeraTribRegular(const TTribRegular& Regular, const TXMLTTribRegular& G)
{
  G.Set_CSTReg(Codigo(Regular.CSTReg(), 3));
  G.Set_cClassTribReg(Codigo(Regular.cClassTribReg(), 6));
  G.Set_pAliqEfetRegIBSUF(Dec4(Regular.pAliqEfetRegIBSUF()));
  G.Set_vTribRegIBSUF(Dec2(Regular.vTribRegIBSUF()));
  G.Set_pAliqEfetRegIBSMun(Dec4(Regular.pAliqEfetRegIBSMun()));
  G.Set_vTribRegIBSMun(Dec2(Regular.vTribRegIBSMun()));
  G.Set_pAliqEfetRegCBS(Dec4(Regular.pAliqEfetRegCBS()));
  G.Set_vTribRegCBS(Dec2(Regular.vTribRegCBS()));
}

void GeraTribCompraGov(const TTribCompraGov& CompraGov, const TXMLTTribCompraGov& G)
{
  G.Set_pAliqIBSUF(Dec4(CompraGov.pAliqIBSUF()));
  G.Set_vTribIBSUF(Dec2(CompraGov.vTribIBSUF()));
  G.Set_pAliqIBSMun(Dec4(CompraGov.pAliqIBSMun()));
  G.Set_vTribIBSMun(Dec2(CompraGov.vTribIBSMun()));
  G.Set_pAliqCBS(Dec4(CompraGov.pAliqCBS()));
  G.Set_vTribCBS(Dec2(CompraGov.vTribCBS()));
}

// Called once for the IBS and once for the CBS, whose presumed-credit groups share one type.
void GeraCredPres(const TCredPres& Credito, const TXMLTCredPres& G)
{
  G.Set_pCredPres(Dec4(Credito.pCredPres()));
  G.Set_vCredPres(Dec2(Credito.vCredPres()));
}
} // namespace

// Works out which groups the item needs, refuses combinations that cannot be nested, and only then
// writes. With the checks first, a refused item leaves none of these groups half written.
void GeraReforma400(const TNotaFiscalEletronica& Nota, const TProduto& Produto, const TXMLDet& Det, int nItem)
{
  const TImposto& Imposto = *Produto.Imposto();
  const TTribNFe& Trib = *Imposto.TribNFe();
  const TIBSCBS& Valores = *Imposto.IBSCBS();
  // A filled CST is what makes the IBSCBS group exist; the indicators only choose what goes inside
  // it.
  const bool bCabecalho = !Trib.CST().isEmpty();
  const bool bGIBSCBS = bCabecalho && Indicador(Imposto.IND_GIBSCBS());
  const bool bRegular = Indicador(Imposto.IND_G_TRIB_REGULAR());
  // Tests the indicator itself rather than bGIBSCBS, so that a government purchase without a CST
  // is caught by the first check below instead of being silently dropped.
  const bool bCompraGov = Nota.EhOrgaoPublico() && Indicador(Imposto.IND_GIBSCBS());
  const bool bTransfCred = Indicador(Imposto.IND_GTRANSFCRED());
  const bool bAjusteCompet = Indicador(Imposto.IND_GAJUSTECOMPET());
  const bool bEstornoCred = Indicador(Imposto.IND_GESTORNOCRED());
  // This group has no indicator of its own: a code above zero switches it on.
  const bool bCredPres = Imposto.CredPresOper()->cCredPres() > 0;

  // Every sub-group stands inside an IBSCBS that needs its CST, and the regular taxation and the
  // government purchase inside a gIBSCBS that needs its own values.
  if (!bCabecalho && (bCompraGov || bRegular || bTransfCred || bAjusteCompet || bEstornoCred || bCredPres))
    throw EEscritorNFe(QStringLiteral("Item %1: o grupo IBSCBS não tem o CST").arg(nItem));
  // In practice this catches the regular taxation: with a CST, IND_G_TRIB_REGULAR at 1 and
  // IND_GIBSCBS at 0 the item is refused. A government purchase that passed the first check
  // already has its gIBSCBS, since both depend on the same indicator.
  if ((bRegular || bCompraGov) && !bGIBSCBS)
    throw EEscritorNFe(QStringLiteral("Item %1: o grupo gIBSCBS não tem os valores do IBS e da CBS").arg(nItem));

  // The selective tax does not depend on the CST, so an item can carry IS without IBSCBS. It comes
  // before IBSCBS inside imposto.
  if (!Imposto.ISel()->CClassTribIS().isEmpty())
    GeraIS(*Imposto.ISel(), Det.Get_imposto());

  if (bCabecalho) {
    const auto G = Det.Get_imposto().Get_IBSCBS();
    G.Set_CST(Trib.CST());
    G.Set_cClassTrib(Trib.cClassTrib());
    // The donation mark is written only when set; any other value leaves the element out.
    if (Trib.IndDoacao() == u"1")
      G.Set_indDoacao(QStringLiteral("1"));
  }
  if (bGIBSCBS) {
    // For a public body the reduction groups are written even when the item's own indicator is
    // off, so the model must hold their rates in that case too.
    const bool bReducao = Indicador(Imposto.IND_GRED()) || Nota.EhOrgaoPublico();
    GeraGIBSCBS(Imposto, bReducao, Det.Get_imposto().Get_IBSCBS().Get_gIBSCBS());
  }
  // The parent gIBSCBS has been filled by now, as the second check lets no regular taxation
  // through without it.
  if (bRegular)
    GeraTribRegular(*Imposto.TribRegular(), Det.Get_imposto().Get_IBSCBS().Get_gIBSCBS().Get_gTribRegular());
  if (bCompraGov)
    GeraTribCompraGov(*Imposto.TribCompraGov(), Det.Get_imposto().Get_IBSCBS().Get_gIBSCBS().Get_gTribCompraGov());

  // State and municipal IBS are added unrounded and rounded once on writing: 17.60 and 0.10 give
  // 17.70. The credit transfer and the adjustment both use this sum.
  const double dIBS = Valores.IBSMun()->vIBSMun() + Valores.IBSUF()->vIBSUF();
  if (bTransfCred) {
    const auto G = Det.Get_imposto().Get_IBSCBS().Get_gTransfCred();
    G.Set_vIBS(Dec2(dIBS));
    G.Set_vCBS(Dec2(Valores.CBS()->vCBS()));
  }
  if (bAjusteCompet) {
    const auto G = Det.Get_imposto().Get_IBSCBS().Get_gAjusteCompet();
    G.Set_competApur(Imposto.competApur());
    G.Set_vIBS(Dec2(dIBS));
    G.Set_vCBS(Dec2(Valores.CBS()->vCBS()));
  }
  // The reversed amounts have fields of their own in the model and do not come from dIBS or the
  // item's CBS.
  if (bEstornoCred) {
    const auto G = Det.Get_imposto().Get_IBSCBS().Get_gEstornoCred();
    G.Set_vIBSEstCred(Dec2(Valores.vIBSEstCred()));
    G.Set_vCBSEstCred(Dec2(Valores.vCBSEstCred()));
  }
  if (bCredPres) {
    const TCredPresOper& Credito = *Imposto.CredPresOper();
    const auto G = Det.Get_imposto().Get_IBSCBS().Get_gCredPresOper();
    G.Set_vBCCredPres(Dec2(Credito.vBCCredPres()));
    // The code takes two digits, so 1 is written as "01". Both credit groups follow without a test
    // for zero amounts.
    G.Set_cCredPres(FormataInteiro(Credito.cCredPres(), 2));
    GeraCredPres(*Credito.IBSCredPres(), G.Get_gIBSCredPres());
    GeraCredPres(*Credito.CBSCredPres(), G.Get_gCBSCredPres());
  }
}

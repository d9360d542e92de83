// ICMS groups 51 to 90 with the partition and ST-transfer groups, the Simples Nacional groups,
// IPI, II, PIS and COFINS, ISSQN and ICMSUFDest, in the three layouts.
#include "tests/fiscal/writer/CasosItens.h"

namespace escritor_grupos {

using TNota = TNotaFiscalEletronica;

// Returns a reference into the item itself, so whatever a case sets through it is what the writer
// later reads; a copy would lose the changes. Nothing checks Imposto() or ICMS() for null, so the
// item must already have both.
TIcms& ICMS(TProduto& P) { return *P.Imposto()->ICMS(); }

// Has the same two parameters as Mais, so a row can pass it to Codigo by name. With base, rate and
// value at zero, the rows expect ICMS51 to lose vBC and pICMS, and ICMSSN900 to lose modBC, vBC,
// pICMS and vICMS.
void SemICMSProprio(TNota&, TProduto& P)
{
  ICMS(P).SetvBC(0);
  ICMS(P).SetpICMS(0);
  ICMS(P).SetvICMS(0);
}

// Sets state, final-consumer flag and taxpayer indicator together. The rows using it also set an
// FCP value, so the missing FCP tags come from the recipient and not from a zero amount.
void NaoContribuinteInterestadual(TNota& N)
{
  N.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ"));
  N.Identificacao()->SetindFinal(QStringLiteral("1"));
  N.Destinatario()->SetindIEDest(QStringLiteral("9"));
}

// Fills the ST fields with amounts that are set, not computed. Rows that need another modBCST must
// set it after this call, or it goes back to the added-value margin.
void ComST(TIcms& I)
{
  I.SetmodBCST(msMargemValorAgregado);
  I.SetpMVAST(40);
  I.SetpRedBCST(5);
  // The base of 150 at 18% gives 27, which leaves 9 once an own ICMS of 18 is taken off. The
  // margin of 40 and the reduction of 5 play no part in it.
  I.SetvBCST(150);
  I.SetpICMSST(18);
  I.SetvICMSST(9);
  // FCP on the same base: 150 at 2% is 3.
  I.SetvBCFCPST(150);
  I.SetpFCPST(2);
  I.SetvFCPST(3);
}

// Builds the step that prepares a row: it sets regime and tax code first, then runs Mais, so Mais
// may override both. The same CST field carries the Simples Nacional codes, which the rows expect
// under the CSOSN tag.
std::function<void(TNota&, TProduto&)> Codigo(const char* sCRT, const char* sCST,
                                              std::function<void(TNota&, TProduto&)> Mais = {})
{
  // The returned function runs later, when the table is checked, so everything is captured by
  // value. The two char pointers are copied without their text and must therefore point to string
  // literals or other text that lives as long as the table.
  return [sCRT, sCST, Mais](TNota& N, TProduto& P) {
    N.Emitente()->SetCRT(QString::fromLatin1(sCRT));
    ICMS(P).SetCST(QString::fromLatin1(sCST));
    // Rows that need nothing beyond the code leave Mais empty, and calling an empty std::function
    // throws.
    if (Mais)
      Mais(N, P);
  };
}

// A row holds its name, the layouts it runs in, the step that changes the note and the expected
// results. Rows with the same code but other layouts show how the layouts differ: the zeroed
// ICMS51 keeps pRedBC and vICMS in 4.00 but ends at modBC in the older ones.
const std::vector<TCasoItem> CasosICMS = {
    {"ICMS51 zerado",
     So400,
     Codigo("3", "51", SemICMSProprio),
     {F({"det", "imposto", "ICMS", "ICMS51"}, "orig CST modBC pRedBC vICMS")}},
    {"ICMS51 zerado antigos",
     Antigos,
     Codigo("3", "51", SemICMSProprio),
     {F({"det", "imposto", "ICMS", "ICMS51"}, "orig CST modBC")}},
    {"ICMS51 completo",
     So400,
     Codigo("3", "51",
            [](TNota&, TProduto& P) {
              // The benefit code is set on the product, not on its ICMS, yet it is expected inside
              // ICMS51 as cBenefRBC, right after pRedBC.
              P.SetCodBenefFiscalRBC(QStringLiteral("SP000001"));
              TIcms& I = ICMS(P);
              I.SetpRedBC(10);
              // Deferral worked through: 18 of operation ICMS, 50% deferred, gives 9 deferred and
              // 9 due.
              I.SetvICMSOp(18);
              I.SetpDif(50);
              I.SetvICMSDif(9);
              I.SetvICMS(9);
              // The FCP follows the same pattern: 100 at 2% is 2, half of it deferred is 1, and 1
              // remains as vFCPEfet. The row above, which sets nothing else, shows the contrast: a
              // deferral rate without an FCP value brings in no FCP tags.
              I.SetvBCFCP(100);
              I.SetpFCP(2);
              I.SetvFCP(2);
              I.SetpFCPDif(50);
              I.SetvFCPDif(1);
              I.SetvFCPEfet(1);
            }),
     {F({"det", "imposto", "ICMS", "ICMS51"}, "orig CST modBC pRedBC cBenefRBC vBC pICMS vICMSOp pDif vICMSDif vICMS "
                                              "vBCFCP pFCP vFCP pFCPDif vFCPDif vFCPEfet")}},
    {"ICMS51 diferimento de FCP sem FCP",
     So400,
     Codigo("3", "51", [](TNota&, TProduto& P) { ICMS(P).SetpFCPDif(50); }),
     {F({"det", "imposto", "ICMS", "ICMS51"}, "orig CST modBC pRedBC vBC pICMS vICMS")}},
    {"ICMS51 sem FCP para nao contribuinte de fora",
     So400,
     Codigo("3", "51",
            [](TNota& N, TProduto& P) {
              // A nonzero FCP is needed here; with zero the tags would be missing anyway and the
              // row would prove nothing about the recipient.
              ICMS(P).SetvFCP(2);
              NaoContribuinteInterestadual(N);
            }),
     {F({"det", "imposto", "ICMS", "ICMS51"}, "orig CST modBC pRedBC vBC pICMS vICMS")}},
    {"ICMS60 retido",
     So400,
     Codigo("3", "60",
            [](TNota&, TProduto& P) {
              // The retained base brings in the retained ST tags, including those left unset.
              ICMS(P).SetvBCSTRet(50);
              // Despite its name, this field is also the source of vICMSSubstituto, so the zero is
              // expected there as 0.00.
              ICMS(P).SetvICMSEfet(0);
            }),
     {F({"det", "imposto", "ICMS", "ICMS60"}, "orig CST vBCSTRet pST vICMSSubstituto vICMSSTRet"),
      T({"det", "imposto", "ICMS", "ICMS60", "vICMSSubstituto"}, "0.00")}},
    {"ICMS60 efetivo ao consumidor final",
     So400,
     Codigo("3", "60",
            [](TNota& N, TProduto& P) {
              // For a final consumer ICMS60 is expected with the effective tags in place of
              // vBCSTRet, pST, vICMSSubstituto and vICMSSTRet.
              N.Identificacao()->SetindFinal(QStringLiteral("1"));
              ICMS(P).SetvICMSEfet(12);
              // With no retained FCP set, the ordinary FCP value fills the FCPSTRet tags; the row
              // that sets only vFCP expects 2.00 in vFCPSTRet.
              ICMS(P).SetvFCP(2);
            }),
     {F({"det", "imposto", "ICMS", "ICMS60"},
        "orig CST vBCFCPSTRet pFCPSTRet vFCPSTRet pRedBCEfet vBCEfet pICMSEfet vICMSEfet")}},
    {"ICMS60 FCP retido substitui o FCP",
     So400,
     Codigo("3", "60",
            [](TNota&, TProduto& P) {
              // The two FCP values differ so that the result shows which one was used: 3.00 is
              // expected, so a retained FCP wins over the ordinary one.
              ICMS(P).SetvFCP(2);
              ICMS(P).SetvFCPSTRet(3);
              // The final-consumer flag is not set here, so the 12 is expected as vICMSSubstituto
              // and vICMSEfet must be absent.
              ICMS(P).SetvICMSEfet(12);
            }),
     {T({"det", "imposto", "ICMS", "ICMS60", "vFCPSTRet"}, "3.00"),
      T({"det", "imposto", "ICMS", "ICMS60", "vICMSSubstituto"}, "12.00"),
      A({"det", "imposto", "ICMS", "ICMS60", "vICMSEfet"})}},
    {"ICMS60 so com FCP",
     So400,
     Codigo("3", "60", [](TNota&, TProduto& P) { ICMS(P).SetvFCP(2); }),
     {T({"det", "imposto", "ICMS", "ICMS60", "vFCPSTRet"}, "2.00")}},
    {"ICMS60 antigos",
     Antigos,
     Codigo("3", "60", [](TNota&, TProduto& P) { P.SetcProdANP(QStringLiteral("320101001")); }),
     {F({"det", "imposto", "ICMS", "ICMS60"}, "orig CST vBCSTRet vICMSSTRet")}},
    {"ICMSST de combustivel listado",
     So400,
     Codigo("3", "60",
            [](TNota&, TProduto& P) {
              // This ANP code turns the group from ICMS60 into ICMSST in 4.00. The older layouts
              // keep ICMS60 for the same code.
              P.SetcProdANP(QStringLiteral("320101001"));
              P.SetdescANP(QStringLiteral("GASOLINA"));
              // The destination base is taken from the ICMSUFDest object, hence 100.00 in
              // vBCSTDest.
              P.Imposto()->ICMSUFDest()->SetvBCUFDest(100);
              // Set to a value that must not appear: 999 in the output would mean the base was
              // read from the wrong field.
              ICMS(P).SetvBCSTDest(999);
            }),
     {F({"det", "imposto", "ICMS", "ICMSST"}, "orig CST vBCSTRet pST vICMSSTRet vBCSTDest vICMSSTDest"),
      T({"det", "imposto", "ICMS", "ICMSST", "vBCSTDest"}, "100.00"),
      T({"det", "imposto", "ICMS", "ICMSST", "vICMSSTDest"}, "0.00")}},
    {"ICMS60 de codigo ANP fora da lista",
     So400,
     Codigo("3", "60",
            [](TNota&, TProduto& P) {
              // Differs from the listed code in the last digit only, and the description is the
              // same as in that row, so the code alone decides that the group stays ICMS60.
              P.SetcProdANP(QStringLiteral("320101000"));
              P.SetdescANP(QStringLiteral("GASOLINA"));
            }),
     {T({"det", "imposto", "ICMS", "ICMS60", "CST"}, "60")}},
    {"ICMS70",
     So400,
     Codigo("3", "70",
            [](TNota&, TProduto& P) {
              ComST(ICMS(P));
              // Relief value and reason are expected after the FCP of the ST, at the end of the
              // group.
              ICMS(P).SetvICMSDeson(5);
              ICMS(P).SetmotDesICMS(QStringLiteral("9"));
              // Even as "0" the indicator is written; it must not be taken for an empty field.
              ICMS(P).SetindDeduzDeson(QStringLiteral("0"));
            }),
     {F({"det", "imposto", "ICMS", "ICMS70"},
        "orig CST modBC pRedBC vBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST "
        "vICMSDeson motDesICMS indDeduzDeson")}},
    {"ICMS70 3.10",
     {tv310},
     Codigo("3", "70",
            [](TNota&, TProduto& P) {
              ComST(ICMS(P));
              // The operation-value mode replaces the one from ComST and in 3.10 is left out, so
              // modBCST is missing while the other ST tags stay. The FCP of the ST is not expected
              // in this layout either.
              ICMS(P).SetmodBCST(msValorOperacao);
              ICMS(P).SetvICMSDeson(5);
              ICMS(P).SetmotDesICMS(QStringLiteral("9"));
            }),
     {F({"det", "imposto", "ICMS", "ICMS70"},
        "orig CST modBC pRedBC vBC pICMS vICMS pMVAST pRedBCST vBCST pICMSST vICMSST vICMSDeson motDesICMS")}},
    {"ICMS70 2.00",
     {tv200},
     Codigo("3", "70",
            [](TNota&, TProduto& P) {
              ComST(ICMS(P));
              // Set to show that 2.00 leaves the relief out of ICMS70, although 3.10 and 4.00
              // write it.
              ICMS(P).SetvICMSDeson(5);
              ICMS(P).SetmotDesICMS(QStringLiteral("9"));
            }),
     {F({"det", "imposto", "ICMS", "ICMS70"},
        "orig CST modBC pRedBC vBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST")}},
    {"ICMS90",
     So400,
     Codigo("3", "90",
            [](TNota& N, TProduto& P) {
              ComST(ICMS(P));
              // The relief is not expected in ICMS90 here, unlike ICMS70 in the same layout.
              ICMS(P).SetvICMSDeson(5);
              ICMS(P).SetmotDesICMS(QStringLiteral("9"));
              // The recipient set on the next line removes this FCP, while the FCP of the ST,
              // filled by ComST, stays in the group.
              ICMS(P).SetvFCP(1);
              NaoContribuinteInterestadual(N);
            }),
     {F({"det", "imposto", "ICMS", "ICMS90"},
        "orig CST modBC vBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST")}},
    {"ICMS90 antigos",
     Antigos,
     Codigo("3", "90",
            [](TNota& N, TProduto& P) {
              // The partition flag is on, but the older layouts are still expected to write
              // ICMS90.
              N.SetGeraICMSPART(true);
              // In ICMS90 the reduction comes after vBC, whereas in ICMS70 it comes before it. The
              // 4.00 row sets no reduction and expects no tag.
              ICMS(P).SetpRedBC(10);
            }),
     {F({"det", "imposto", "ICMS", "ICMS90"}, "orig CST modBC vBC pRedBC pICMS vICMS modBCST vBCST pICMSST vICMSST")}},
    {"ICMSPart",
     So400,
     Codigo("3", "90",
            [](TNota& N, TProduto& P) {
              // In 4.00 this flag replaces ICMS90 with ICMSPart. Code 10 gives the same group, as
              // the next row shows.
              N.SetGeraICMSPART(true);
              // The recipient's state is what UFST must show.
              N.Destinatario()->enderDest()->SetUF(QStringLiteral("MG"));
              // The ST base of 150 is the divisor of pBCOp: 100 of 150 is 66.67%. The next row
              // sets no ST base and expects 0.00, so a zero divisor must be handled.
              ComST(ICMS(P));
              // Here the operation-value mode is written, as 6, not dropped as in the older
              // layouts.
              ICMS(P).SetmodBCST(msValorOperacao);
              // Set to a different state on purpose: RS in the output would mean that the item's
              // field was used instead of the recipient's MG.
              ICMS(P).SetUFST(QStringLiteral("RS"));
            }),
     {F({"det", "imposto", "ICMS", "ICMSPart"}, "orig CST modBC vBC pICMS vICMS modBCST pMVAST pRedBCST vBCST "
                                                "pICMSST vICMSST vBCFCPST pFCPST vFCPST pBCOp UFST"),
      T({"det", "imposto", "ICMS", "ICMSPart", "pBCOp"}, "66.67"),
      T({"det", "imposto", "ICMS", "ICMSPart", "modBCST"}, "6"),
      T({"det", "imposto", "ICMS", "ICMSPart", "UFST"}, "MG")}},
    {"ICMSPart sem base ST",
     So400,
     Codigo("3", "10", [](TNota& N, TProduto&) { N.SetGeraICMSPART(true); }),
     {T({"det", "imposto", "ICMS", "ICMSPart", "pBCOp"}, "0.00")}},
    // Simples Nacional.
    {"SN101 com o credito do Simples",
     Todos,
     Codigo("1", "101",
            [](TNota&, TProduto& P) {
              // Two decimals are expected, so 2.5 becomes 2.50.
              ICMS(P).SetpCredSN(2.5);
              ICMS(P).SetvCredICMSSN(2.5);
            }),
     {F({"det", "imposto", "ICMS", "ICMSSN101"}, "orig CSOSN pCredSN vCredICMSSN"),
      T({"det", "imposto", "ICMS", "ICMSSN101", "pCredSN"}, "2.50")}},
    {"SN103 300 e 400", Todos, Codigo("1", "300"), {T({"det", "imposto", "ICMS", "ICMSSN102", "CSOSN"}, "300")}},
    {"SN201",
     So400,
     Codigo("1", "201",
            [](TNota&, TProduto& P) {
              ComST(ICMS(P));
              // The mode of the own ICMS is changed as a distraction; the expected 4 must come
              // from the modBCST that ComST set.
              ICMS(P).SetmodBC(miPauta);
              // The credit is expected after the ST and its FCP, closing the group.
              ICMS(P).SetpCredSN(1.25);
              ICMS(P).SetvCredICMSSN(1.25);
            }),
     {F({"det", "imposto", "ICMS", "ICMSSN201"},
        "orig CSOSN modBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST pCredSN vCredICMSSN"),
      T({"det", "imposto", "ICMS", "ICMSSN201", "modBCST"}, "4"),
      T({"det", "imposto", "ICMS", "ICMSSN201", "vCredICMSSN"}, "1.25")}},
    {"SN202 com a base da ST do modelo",
     So400,
     Codigo("1", "202",
            [](TNota&, TProduto& P) {
              ComST(ICMS(P));
              // The two modes differ again so that a mix-up shows: modBCST must give 5, from the
              // line below.
              ICMS(P).SetmodBC(miValorOperacao);
              ICMS(P).SetmodBCST(msPauta);
            }),
     {T({"det", "imposto", "ICMS", "ICMSSN202", "modBCST"}, "5")}},
    {"SN202 antigos",
     Antigos,
     Codigo("1", "202",
            [](TNota&, TProduto& P) {
              ComST(ICMS(P));
              // With this mode the older layouts leave modBCST out, and the margin, the reduction
              // and the FCP from ComST are not expected either.
              ICMS(P).SetmodBCST(msValorOperacao);
            }),
     {F({"det", "imposto", "ICMS", "ICMSSN202"}, "orig CSOSN vBCST pICMSST vICMSST")}},
    {"SN500",
     So400,
     Codigo("1", "500",
            [](TNota& N, TProduto& P) {
              // Unlike ICMS60, ICMSSN500 for a final consumer is expected with both the retained
              // and the effective tags.
              N.Identificacao()->SetindFinal(QStringLiteral("1"));
              // One value feeds two tags: it is expected as vICMSSubstituto, 12.50, and it also
              // brings in the effective tags.
              ICMS(P).SetvICMSEfet(12.5);
              ICMS(P).SetvFCPSTRet(1);
            }),
     {F({"det", "imposto", "ICMS", "ICMSSN500"}, "orig CSOSN vBCSTRet pST vICMSSubstituto vICMSSTRet vBCFCPSTRet "
                                                 "pFCPSTRet vFCPSTRet pRedBCEfet vBCEfet pICMSEfet vICMSEfet"),
      T({"det", "imposto", "ICMS", "ICMSSN500", "vICMSSubstituto"}, "12.50")}},
    {"SN500 nao contribuinte de fora",
     So400,
     Codigo("1", "500",
            [](TNota& N, TProduto& P) {
              ICMS(P).SetvFCPSTRet(1);
              // Must make the FCP set above disappear; the four retained ST tags remain.
              NaoContribuinteInterestadual(N);
            }),
     {F({"det", "imposto", "ICMS", "ICMSSN500"}, "orig CSOSN vBCSTRet pST vICMSSubstituto vICMSSTRet")}},
    {"SN500 antigos",
     Antigos,
     Codigo("1", "500"),
     {F({"det", "imposto", "ICMS", "ICMSSN500"}, "orig CSOSN vBCSTRet vICMSSTRet")}},
    {"SN900 sem base",
     Todos,
     Codigo("1", "900", SemICMSProprio),
     {F({"det", "imposto", "ICMS", "ICMSSN900"}, "orig CSOSN modBCST vBCST pICMSST vICMSST pCredSN vCredICMSSN")}},
    {"SN900 com ST",
     So400,
     Codigo("1", "900",
            [](TNota&, TProduto& P) {
              ComST(ICMS(P));
              // In 4.00 this mode is written as 6; the next row sets the same and expects the
              // older layouts to omit modBCST. The margin and reduction from ComST are left out of
              // ICMSSN900 in both.
              ICMS(P).SetmodBCST(msValorOperacao);
            }),
     {F({"det", "imposto", "ICMS", "ICMSSN900"}, "orig CSOSN modBC vBC pICMS vICMS modBCST vBCST pICMSST vICMSST "
                                                 "vBCFCPST pFCPST vFCPST pCredSN vCredICMSSN"),
      T({"det", "imposto", "ICMS", "ICMSSN900", "modBCST"}, "6")}},
    {"SN900 com ST antigos",
     Antigos,
     Codigo("1", "900",
            [](TNota&, TProduto& P) {
              ComST(ICMS(P));
              ICMS(P).SetmodBCST(msValorOperacao);
            }),
     {F({"det", "imposto", "ICMS", "ICMSSN900"},
        "orig CSOSN modBC vBC pICMS vICMS vBCST pICMSST vICMSST pCredSN vCredICMSSN")}},
};

TIPI& IPI(TProduto& P) { return *P.Imposto()->IPI(); }

// These rows change the note directly, without Codigo, so regime and ICMS code stay as the base
// note has them unless a row sets them.
const std::vector<TCasoItem> CasosOutros = {
    {"IPI 50 sem valor",
     Todos,
     [](TNota&, TProduto& P) { IPI(P).SetCST(QStringLiteral("50")); },
     {F({"det", "imposto", "IPI"}, "cEnq IPITrib"), T({"det", "imposto", "IPI", "cEnq"}, "999"),
      F({"det", "imposto", "IPI", "IPITrib"}, "CST vBC pIPI vIPI")}},
    {"IPI 99 guarda o valor",
     Todos,
     [](TNota&, TProduto& P) {
       IPI(P).SetCST(QStringLiteral("99"));
       IPI(P).SetvIPI(15);
     },
     {T({"det", "imposto", "IPI", "IPITrib", "vIPI"}, "15.00")}},
    {"IPI 05 de importacao",
     Todos,
     [](TNota&, TProduto& P) {
       // Code 05 gives an IPINT group on an import but no IPI at all on a sale, as the next row
       // checks without the CFOP change.
       IPI(P).SetCST(QStringLiteral("05"));
       // The import CFOP also brings in the II group, although no II value is set; the sale must
       // have none.
       P.SetCFOP(QStringLiteral("3102"));
     },
     {T({"det", "imposto", "IPI", "IPINT", "CST"}, "05"), F({"det", "imposto", "II"}, "vBC vDespAdu vII vIOF")}},
    {"IPI 05 numa venda",
     Todos,
     [](TNota&, TProduto& P) { IPI(P).SetCST(QStringLiteral("05")); },
     {A({"det", "imposto", "IPI"}), A({"det", "imposto", "II"})}},
    {"IPI sem codigo", Todos, [](TNota&, TProduto& P) { IPI(P).SetvIPI(10); }, {A({"det", "imposto", "IPI"})}},
    {"IPI do produtor",
     {tv310, tv200},
     [](TNota&, TProduto& P) {
       IPI(P).SetCST(QStringLiteral("53"));
       IPI(P).SetclEnq(QStringLiteral("A"));
       IPI(P).SetCNPJProd(QStringLiteral("11111111000111"));
       IPI(P).SetcSelo(QStringLiteral("S"));
       // The seal quantity is written without decimals, so 0.4 becomes 0, and the tag is kept even
       // so.
       IPI(P).SetqSelo(0.4);
       // Replaces the 999 that is expected when no cEnq is set. It is set last but written after
       // the seal tags, since the order comes from the layout.
       IPI(P).SetcEnq(QStringLiteral("301"));
     },
     {F({"det", "imposto", "IPI"}, "clEnq CNPJProd cSelo qSelo cEnq IPINT"),
      T({"det", "imposto", "IPI", "qSelo"}, "0")}},
    {"IPI 4.00 sem clEnq",
     So400,
     [](TNota&, TProduto& P) {
       IPI(P).SetCST(QStringLiteral("53"));
       // The older layouts write this class; 4.00 must drop it even when the model has it.
       IPI(P).SetclEnq(QStringLiteral("A"));
     },
     {F({"det", "imposto", "IPI"}, "cEnq IPINT")}},
    {"II de valor",
     Todos,
     [](TNota&, TProduto& P) { P.Imposto()->II()->SetvII(10); },
     {T({"det", "imposto", "II", "vII"}, "10.00")}},
    // PIS and COFINS.
    {"PIS 01 sem base",
     Todos,
     [](TNota&, TProduto& P) { P.Imposto()->Pis()->SetvBC(0); },
     {F({"det", "imposto", "PIS", "PISAliq"}, "CST vBC pPIS vPIS"),
      T({"det", "imposto", "PIS", "PISAliq", "vBC"}, "0.00")}},
    {"PIS 03 por quantidade",
     Todos,
     [](TNota&, TProduto& P) {
       P.Imposto()->Pis()->SetCST(QStringLiteral("03"));
       // 10 units at 0.1234 make 1.234, set as 1.23. The rate needs four decimals in the output,
       // as two would turn it into 0.12.
       P.Imposto()->Pis()->SetqBCProd(10);
       P.Imposto()->Pis()->SetvAliqProd(0.1234);
       P.Imposto()->Pis()->SetvPIS(1.23);
       // No quantity is set for COFINS, so the code alone must choose COFINSQtde.
       P.Imposto()->Cofins()->SetCST(QStringLiteral("03"));
     },
     {F({"det", "imposto", "PIS", "PISQtde"}, "CST qBCProd vAliqProd vPIS"),
      T({"det", "imposto", "PIS", "PISQtde", "vAliqProd"}, "0.1234"),
      T({"det", "imposto", "COFINS", "COFINSQtde", "CST"}, "03")}},
    {"PIS e COFINS de formas diferentes",
     Todos,
     [](TNota&, TProduto& P) {
       // Each contribution picks its group from its own code: 99 gives PISOutr while 06 gives
       // COFINSNT in the same item.
       P.Imposto()->Pis()->SetCST(QStringLiteral("99"));
       P.Imposto()->Cofins()->SetCST(QStringLiteral("06"));
     },
     {F({"det", "imposto", "PIS", "PISOutr"}, "CST vBC pPIS vPIS"), F({"det", "imposto", "COFINS"}, "COFINSNT")}},
    {"PIS 49 e 98",
     Todos,
     [](TNota&, TProduto& P) {
       P.Imposto()->Pis()->SetCST(QStringLiteral("49"));
       P.Imposto()->Cofins()->SetCST(QStringLiteral("98"));
     },
     {T({"det", "imposto", "PIS", "PISOutr", "CST"}, "49"),
      T({"det", "imposto", "COFINS", "COFINSOutr", "CST"}, "98")}},
    {"PIS em branco",
     Todos,
     [](TNota&, TProduto& P) {
       // A code made of blanks means no PIS group and no error, whereas " 01" is refused in the
       // test further down.
       P.Imposto()->Pis()->SetCST(QStringLiteral("  "));
       // PISST depends on its own values and is written even with the PIS group left out. A base
       // of 0.0005, in the next row, counts as zero.
       P.Imposto()->PisST()->SetvBC(1);
     },
     {A({"det", "imposto", "PIS"}), F({"det", "imposto", "PISST"}, "vBC pPIS vPIS"),
      T({"det", "imposto", "PISST", "vBC"}, "1.00")}},
    {"PISST dentro da tolerancia",
     Todos,
     [](TNota&, TProduto& P) { P.Imposto()->PisST()->SetvBC(0.0005); },
     {A({"det", "imposto", "PISST"})}},
    {"ST com indicador de soma",
     So400,
     [](TNota& N, TProduto& P) {
       // The flag allows the sum indicators in 4.00; the older layouts ignore it, as the next row
       // checks.
       N.SetGeraIndSomaPISCOFINSST(true);
       P.Imposto()->PisST()->SetvBC(100);
       P.Imposto()->PisST()->SetpPIS(1);
       P.Imposto()->CofinsST()->SetvCOFINS(1);
       P.Imposto()->CofinsST()->SetindSomaCOFINSST(QStringLiteral("1"));
     },
     // An indicator the model does not have is left out (the layout makes it optional).
     {F({"det", "imposto", "PISST"}, "vBC pPIS vPIS"), T({"det", "imposto", "COFINSST", "indSomaCOFINSST"}, "1")}},
    {"ST sem indicador nos antigos",
     Antigos,
     [](TNota& N, TProduto& P) {
       N.SetGeraIndSomaPISCOFINSST(true);
       P.Imposto()->CofinsST()->SetvCOFINS(1);
     },
     {F({"det", "imposto", "COFINSST"}, "vBC pCOFINS vCOFINS")}},
    {"nota de credito da reforma sem contribuicoes",
     So400,
     [](TNota& N, TProduto& P) {
       // With this flag and the credit purpose, the item's taxes are expected to shrink to IPI and
       // ISSQN.
       N.SetGeraTagsReforma(true);
       N.Identificacao()->SetfinNFe(fnCredito);
       // This base and the ICMSUFDest rate below would normally matter; they are set to prove that
       // their groups are still left out.
       P.Imposto()->PisST()->SetvBC(10);
       P.Imposto()->ICMSUFDest()->SetpICMSUFDest(18);
       // Returned tax is written in impostoDevol, beside imposto and not inside it, so the cut
       // above does not touch it.
       P.ImpostoDevolvido()->SetpDevol(100);
       IPI(P).SetCST(QStringLiteral("50"));
       P.Imposto()->ISSQN()->SetvISSQN(5);
       P.Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
     },
     {F({"det", "imposto"}, "IPI ISSQN"), T({"det", "imposto", "ISSQN", "vISSQN"}, "5.00"),
      T({"det", "impostoDevol", "pDevol"}, "100.00")}},
    // ISSQN.
    {"ISSQN completo",
     So400,
     [](TNota& N, TProduto& P) {
       // With indISS unset, the regime supplies it: CRT 1 gives 3, while the normal-regime row
       // below expects 1.
       N.Emitente()->SetCRT(QStringLiteral("1"));
       TISSQN* I = P.Imposto()->ISSQN();
       I->SetvBC(100);
       I->SetvAliq(5);
       I->SetvISSQN(5);
       // The city code is padded with zeros to seven digits: 123 becomes 0000123, and an unset
       // code becomes 0000000.
       I->SetcMunFG(123);
       I->SetcListServ(QStringLiteral("14.01"));
       I->SetvDeducao(10);
       // Expected in 4.00 only: the 3.10 row sets the same 5 and has no vISSRet.
       I->SetvISSRet(5);
     },
     {F({"det", "imposto", "ISSQN"}, "vBC vAliq vISSQN cMunFG cListServ vDeducao vISSRet indISS indIncentivo"),
      T({"det", "imposto", "ISSQN", "cMunFG"}, "0000123"), T({"det", "imposto", "ISSQN", "indISS"}, "3"),
      T({"det", "imposto", "ISSQN", "indIncentivo"}, "2")}},
    {"ISSQN com exigibilidade",
     {tv310},
     [](TNota&, TProduto& P) {
       P.Imposto()->ISSQN()->SetvISSQN(5);
       // An indISS set in the model wins over the one derived from the regime.
       P.Imposto()->ISSQN()->SetindISS(2);
       P.Imposto()->ISSQN()->SetvISSRet(5);
       P.Imposto()->ISSQN()->SetvDeducao(1);
     },
     {F({"det", "imposto", "ISSQN"}, "vBC vAliq vISSQN cMunFG cListServ vDeducao indISS indIncentivo"),
      T({"det", "imposto", "ISSQN", "indISS"}, "2"), T({"det", "imposto", "ISSQN", "indIncentivo"}, "2")}},
    {"ISSQN retido dentro da tolerancia 4.00",
     So400,
     [](TNota&, TProduto& P) {
       P.Imposto()->ISSQN()->SetvISSQN(5);
       P.Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
       // Too small to count as a retained value, so vISSRet must be absent.
       P.Imposto()->ISSQN()->SetvISSRet(0.001);
     },
     {F({"det", "imposto", "ISSQN"}, "vBC vAliq vISSQN cMunFG cListServ indISS indIncentivo")}},
    {"ISSQN do regime normal",
     {tv400, tv310},
     [](TNota&, TProduto& P) {
       P.Imposto()->ISSQN()->SetvISSQN(5);
       P.Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
     },
     {T({"det", "imposto", "ISSQN", "indISS"}, "1"), T({"det", "imposto", "ISSQN", "indIncentivo"}, "2"),
      T({"det", "imposto", "ISSQN", "cMunFG"}, "0000000")}},
    {"ISSQN so com lista sem deducao",
     {tv400, tv310},
     [](TNota&, TProduto& P) {
       P.Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
       // The list code alone is enough to write the group, but without an ISS value the deduction
       // is left out. The 3.10 row above, with vISSQN at 5, writes its deduction.
       P.Imposto()->ISSQN()->SetvDeducao(10);
     },
     {F({"det", "imposto", "ISSQN"}, "vBC vAliq vISSQN cMunFG cListServ indISS indIncentivo")}},
    {"ISSQN 2.00 isento",
     {tv200},
     [](TNota&, TProduto& P) {
       P.Imposto()->ISSQN()->SetvBC(100);
       P.Imposto()->ISSQN()->SetcSitTrib(QStringLiteral("N"));
     },
     {F({"det", "imposto", "ISSQN"}, "vBC vAliq vISSQN cMunFG cSitTrib"),
      T({"det", "imposto", "ISSQN", "cSitTrib"}, "I")}},
    {"ISSQN 2.00 normal sem situacao",
     {tv200},
     [](TNota&, TProduto& P) {
       // With an ISS value and no situation set, 2.00 falls back to N.
       P.Imposto()->ISSQN()->SetvISSQN(5);
       P.Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
     },
     {F({"det", "imposto", "ISSQN"}, "vBC vAliq vISSQN cMunFG cListServ cSitTrib"),
      T({"det", "imposto", "ISSQN", "cSitTrib"}, "N")}},
    {"ISSQN 2.00 so com lista",
     {tv200},
     [](TNota&, TProduto& P) {
       P.Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
       // A situation other than N is kept as it is, even with no ISS value.
       P.Imposto()->ISSQN()->SetcSitTrib(QStringLiteral("R"));
     },
     {T({"det", "imposto", "ISSQN", "cSitTrib"}, "R")}},
    // ICMSUFDest.
    {"ICMSUFDest",
     So400,
     [](TNota&, TProduto& P) {
       TICMSUFDest* U = P.Imposto()->ICMSUFDest();
       // The values agree with each other: 18% less 12% on 100 is 6, all of it for the destination
       // at a share of 100, and the FCP is 2% of 100. vICMSUFRemet is unset but still written.
       U->SetvBCUFDest(100);
       U->SetvBCFCPUFDest(100);
       U->SetpFCPUFDest(2);
       U->SetpICMSUFDest(18);
       U->SetpICMSInter(12);
       U->SetpICMSInterPart(100);
       U->SetvFCPUFDest(2);
       U->SetvICMSUFDest(6);
     },
     {F({"det", "imposto", "ICMSUFDest"}, "vBCUFDest vBCFCPUFDest pFCPUFDest pICMSUFDest pICMSInter pICMSInterPart "
                                          "vFCPUFDest vICMSUFDest vICMSUFRemet"),
      F({"det", "imposto"}, "ICMS PIS COFINS ICMSUFDest")}},
    {"ICMSUFDest 3.10",
     {tv310},
     [](TNota&, TProduto& P) {
       P.Imposto()->ICMSUFDest()->SetvFCPUFDest(2);
       // Set to show that 3.10 leaves this tag out of the group.
       P.Imposto()->ICMSUFDest()->SetvBCFCPUFDest(100);
     },
     {F({"det", "imposto", "ICMSUFDest"},
        "vBCUFDest pFCPUFDest pICMSUFDest pICMSInter pICMSInterPart vFCPUFDest vICMSUFDest vICMSUFRemet")}},
    {"ICMSUFDest na devolucao entre estados",
     So400,
     [](TNota& N, TProduto& P) {
       N.Identificacao()->SettpNF(tnEntrada);
       N.Identificacao()->SetfinNFe(fnDevolucaoRetorno);
       // Puts the recipient in another state, which the return needs for the group to be written.
       N.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ"));
       P.Imposto()->ICMSUFDest()->SetvICMSUFRemet(10);
       P.Imposto()->ICMSUFDest()->SetpICMSInter(12);
     },
     {T({"det", "imposto", "ICMSUFDest", "vICMSUFRemet"}, "10.00")}},
    {"devolucao dentro do estado",
     So400,
     [](TNota& N, TProduto& P) {
       N.Identificacao()->SettpNF(tnEntrada);
       N.Identificacao()->SetfinNFe(fnDevolucaoRetorno);
       // The same amount as in the row above, but the recipient's state is left unchanged, so the
       // group must be absent.
       P.Imposto()->ICMSUFDest()->SetvICMSUFRemet(10);
     },
     {A({"det", "imposto", "ICMSUFDest"})}},
};

TEST(EscritorGrupos, ICMSDe51a90ESimplesNacional) { VerificaCasos(CasosICMS); }

TEST(EscritorGrupos, IPIIIContribuicoesISSQNEDestino) { VerificaCasos(CasosOutros); }

// An unknown PIS or COFINS code is refused; a one-character code is no part of a longer one.
TEST(EscritorGrupos, CodigoDeContribuicaoDesconhecidoEhErro)
{
  // "5", "9" and "0" are parts of valid codes, " 01" and "03A" contain one, and "97" lies just
  // below the accepted 98. The code must match as a whole, without trimming.
  for (const char* sCST : {"5", "9", "0", "97", " 01", "03A"})
    for (const bool bCofins : {false, true}) {
      // A new note for each pass keeps the other contribution at its base code. Otherwise a bad
      // PIS code left from the pass before could be reported in place of the COFINS one.
      TNotaFiscalEletronica Nota;
      PreencheNotaMinima(Nota);
      TImposto* Imposto = Nota.Produtos()->First()->Imposto();
      if (bCofins)
        Imposto->Cofins()->SetCST(QString::fromLatin1(sCST));
      else
        Imposto->Pis()->SetCST(QString::fromLatin1(sCST));
      const TEscrita Escrita = Escreve(Nota);
      EXPECT_FALSE(Escrita.bOk);
      // Items count from 1 in the message, and the code is quoted exactly as set, including a
      // leading blank.
      EXPECT_EQ(Escrita.sErro, QStringLiteral("Item 1: situação tributária \"%1\" do %2 desconhecida")
                                   .arg(QString::fromLatin1(sCST), bCofins ? "COFINS" : "PIS"));
    }
}

// The ICMSUFDest condition reads the addresses back without adding them to the document.
TEST(EscritorGrupos, LeituraDeVoltaNaoCriaElementos)
{
  TNotaFiscalEletronica Nota;
  PreencheNotaMinima(Nota);
  Nota.Identificacao()->SetmodNF(QStringLiteral("65"));
  // The missing street is what keeps enderDest out of the document for this model 65 note.
  Nota.Destinatario()->enderDest()->SetxLgr(QString());
  Nota.Identificacao()->SettpNF(tnEntrada);
  Nota.Identificacao()->SetfinNFe(fnDevolucaoRetorno);
  // Together with the entry type and return purpose above, this makes the writer evaluate the
  // ICMSUFDest condition that looks at the addresses.
  Nota.Produtos()->First()->Imposto()->ICMSUFDest()->SetvICMSUFRemet(10);
  Nota.Produtos()->First()->Imposto()->ICMSUFDest()->SetpICMSInter(12);
  const TEscrita Escrita = Escreve(Nota);
  // Stops the test here on failure and shows the writer's message, since the checks below need a
  // complete XML.
  ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
  TXmlEscrito Xml(Escrita.sXml);
  EXPECT_FALSE(Xml.Existe({"dest", "enderDest"}));
  // Shows that the condition was really evaluated; without this, the missing address would prove
  // little.
  EXPECT_TRUE(Xml.Existe({"det", "imposto", "ICMSUFDest"}));
}

} // namespace escritor_grupos

namespace escritor_grupos {
// An IPI group the item must write whose code chooses neither IPITrib nor IPINT is refused.
TEST(EscritorGrupos, IPISemGrupoEhErro)
{
  // A blank IPI code is an error here, while a blank PIS code just drops its group.
  for (const char* sCST : {"07", "  ", "60"}) {
    TNotaFiscalEletronica Nota;
    PreencheNotaMinima(Nota);
    TProduto* P = Nota.Produtos()->First();
    // The import CFOP makes the IPI group mandatory. On a sale even the valid code 05 is simply
    // left out.
    P->SetCFOP(QStringLiteral("3102"));
    P->Imposto()->IPI()->SetCST(QString::fromLatin1(sCST));
    const TEscrita Escrita = Escreve(Nota);
    EXPECT_FALSE(Escrita.bOk);
    // The expected text takes the code from the model, so it follows whatever the item stores for
    // the blank case.
    EXPECT_EQ(Escrita.sErro,
              QStringLiteral("Item 1: o IPI de situação tributária \"%1\" não tem grupo IPITrib nem IPINT")
                  .arg(P->Imposto()->IPI()->CST()));
  }
}
} // namespace escritor_grupos

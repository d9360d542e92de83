// Every item group of layout 4.00, written from a model built here: the document is valid against
// the published schema (the reform groups against the schema of the reform) and the values that
// the 4.00 reader reads back equal the model's.
#include "tests/fiscal/writer/ApoioEscritor.h"

#include <functional>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace ida_e_volta {

using TNota = TNotaFiscalEletronica;

// The overloads turn the values that the tables compare into text, so a single string comparison
// serves codes, amounts and enums. Text passes through unchanged, which means that "0" and "000"
// count as different.
QString Valor(const QString& sValor) { return sValor; }
// Four fixed decimals are the precision of the comparison: 0.0523 becomes "0.0523" and 9 becomes
// "9.0000", so a rate cut to two decimals on the way shows up as "0.0500". A difference that
// disappears when rounding to the fourth decimal is not noticed.
QString Valor(double dValor) { return QString::number(dValor, 'f', 4); }
// Without the constraint, this template would be the better match for a type such as float and
// would drop its fraction. Integers and enums come here rather than to the double overload because
// the template matches them exactly, and they compare as whole numbers.
template <class T>
requires std::is_integral_v<T> || std::is_enum_v<T> QString Valor(T nValor) { return QString::number(qint64(nValor)); }

// A value of the item as the model gave it and as the reader put it back.
struct TComparacao
{
  // Printed when the comparison fails. The macros fill it with the source text of the getter
  // chain, so the message shows which field differs.
  const char* sNome;
  // Receives the product of the model that was written, while Lido receives the product read back.
  // An entry may ignore this argument and return a constant, which is how values that the writer
  // pads or fills in are expected.
  std::function<QString(const TProduto&)> Escrito;
  std::function<QString(const TProduto&)> Lido;
};

// Builds one entry from two getter chains: Origem is where the model holds the value, and Destino
// is where the reader leaves it. The macro puts "P." in front of both, so an argument has to start
// with a member of TProduto. The lambdas capture nothing and can therefore sit in the constant
// tables below.
#define LIDO_EM(Origem, Destino)                                                                                       \
  TComparacao                                                                                                          \
  {                                                                                                                    \
#Origem, [](const TProduto& P) { return Valor(P.Origem); }, [](const TProduto& P) { return Valor(P.Destino); }     \
  }
// For fields that the reader puts back where the model had them: MESMO(cProdANP()) compares
// P.cProdANP() of both products under the name "cProdANP()".
#define MESMO(Campo) LIDO_EM(Campo, Campo)

using TComparacoes = std::vector<TComparacao>;

// Joins tables so that a case can list its fields as a sum. The left operand is taken by value, so
// the shared tables stay unchanged, and entries keep their order without any removal of
// duplicates.
TComparacoes operator+(TComparacoes a, const TComparacoes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The Simples Nacional cases use this table too, since Codigo stores their three-digit code in the
// same CST field. The field must therefore come back as "101" there and as "00" in the normal
// regime.
const TComparacoes Cabecalho = {MESMO(Imposto()->ICMS()->CST()), MESMO(Imposto()->ICMS()->orig())};
// Most cases leave these three as PreencheNotaMinima set them, so what is compared is the minimum
// note's own ICMS. ICMS51 is an exception, as it replaces vICMS.
const TComparacoes Proprio = {MESMO(Imposto()->ICMS()->vBC()), MESMO(Imposto()->ICMS()->pICMS()),
                              MESMO(Imposto()->ICMS()->vICMS())};
// Kept out of Proprio because ICMS90 and ICMSSN900 compare the own base, rate and value without
// the base's mode.
const TComparacoes BaseProprio = {MESMO(Imposto()->ICMS()->modBC())};
const TComparacoes Reducao = {MESMO(Imposto()->ICMS()->pRedBC())};
const TComparacoes ValoresST = {MESMO(Imposto()->ICMS()->vBCST()),   MESMO(Imposto()->ICMS()->pICMSST()),
                                MESMO(Imposto()->ICMS()->vICMSST()), MESMO(Imposto()->ICMS()->vBCFCPST()),
                                MESMO(Imposto()->ICMS()->pFCPST()),  MESMO(Imposto()->ICMS()->vFCPST())};
// Kept apart from ValoresST so that a case can compare the ST amounts without the margin. ICMS90
// does so: it changes modBCST and then compares pMVAST on its own.
const TComparacoes MargemST = {MESMO(Imposto()->ICMS()->modBCST()), MESMO(Imposto()->ICMS()->pMVAST()),
                               MESMO(Imposto()->ICMS()->pRedBCST())};
const TComparacoes Desoneracao = {MESMO(Imposto()->ICMS()->vICMSDeson()), MESMO(Imposto()->ICMS()->motDesICMS())};
const TComparacoes Retido = {MESMO(Imposto()->ICMS()->vBCSTRet()), MESMO(Imposto()->ICMS()->vICMSSTRet())};
const TComparacoes Efetivo = {MESMO(Imposto()->ICMS()->pRedBCEfet()), MESMO(Imposto()->ICMS()->vBCEfet()),
                              MESMO(Imposto()->ICMS()->pICMSEfet()), MESMO(Imposto()->ICMS()->vICMSEfet())};
const TComparacoes CreditoSN = {MESMO(Imposto()->ICMS()->pCredSN()), MESMO(Imposto()->ICMS()->vCredICMSSN())};
const TComparacoes IPITrib = {MESMO(Imposto()->IPI()->CST()), MESMO(Imposto()->IPI()->vBC()),
                              MESMO(Imposto()->IPI()->pIPI()), MESMO(Imposto()->IPI()->vIPI())};
const TComparacoes PIS = {MESMO(Imposto()->Pis()->CST()), MESMO(Imposto()->Pis()->vBC()),
                          MESMO(Imposto()->Pis()->pPIS()), MESMO(Imposto()->Pis()->vPIS())};
const TComparacoes COFINS = {MESMO(Imposto()->Cofins()->CST()), MESMO(Imposto()->Cofins()->vBC()),
                             MESMO(Imposto()->Cofins()->pCOFINS()), MESMO(Imposto()->Cofins()->vCOFINS())};

// Returns a reference so that the setups can call setters directly. Neither pointer is checked, so
// the product must already have its tax and ICMS objects. Inside the comparison macros, ICMS() is
// the member of the tax object and not this function.
TIcms& ICMS(TProduto& P) { return *P.Imposto()->ICMS(); }

// Fills the ST fields with one fixed set of values. The FCP is consistent, 2% of 150 being 3, but
// the base of 150 is not worked out from the margin of 40 and the reduction of 5: the test
// compares field by field and does not check this arithmetic. It overwrites modBCST, so a case
// that wants another mode must set it after this call.
void ComST(TIcms& I)
{
  I.SetmodBCST(msMargemValorAgregado);
  I.SetpMVAST(40);
  I.SetpRedBCST(5);
  I.SetvBCST(150);
  I.SetpICMSST(18);
  I.SetvICMSST(9);
  I.SetvBCFCPST(150);
  I.SetpFCPST(2);
  I.SetvFCPST(3);
}

// The amounts follow from one another: 18% of the base of 80 is 14.4, and taking off the 10
// already borne by the substitute leaves the 4.4 of vICMSSTRet.
void ComRetido(TIcms& I)
{
  I.SetvBCSTRet(80);
  I.SetpST(18);
  I.SetvICMSSubstituto(10);
  I.SetvICMSSTRet(4.4);
}

// Takes the note as well as the ICMS because indFinal, the final consumer mark, belongs to the
// identification and so holds for the whole document. The amounts agree: a base of 100 reduced by
// 10% is 90, and 18% of 90 is 16.2.
void ComEfetivo(TNota& N, TIcms& I)
{
  N.Identificacao()->SetindFinal(QStringLiteral("1"));
  I.SetpRedBCEfet(10);
  I.SetvBCEfet(90);
  I.SetpICMSEfet(18);
  I.SetvICMSEfet(16.2);
}

// Returns a setup function for the case table instead of changing a note itself. It keeps the two
// code pointers without copying their text, so they must point to storage that outlives the table,
// as the string literals do.
std::function<void(TNota&, TProduto&)> Codigo(const char* sCRT, const char* sCST,
                                              std::function<void(TNota&, TProduto&)> Mais = {})
{
  return [sCRT, sCST, Mais](TNota& N, TProduto& P) {
    // The regime and the code are set before Mais runs, so the extra setup can still change them.
    // The regime belongs to the issuer, and with it the code's form changes: the cases pair "3"
    // with two digits and "1" with three.
    N.Emitente()->SetCRT(QString::fromLatin1(sCRT));
    ICMS(P).SetCST(QString::fromLatin1(sCST));
    // Mais is empty for cases that need nothing more, such as ICMS00, and calling an empty
    // std::function would throw.
    if (Mais)
      Mais(N, P);
  };
}

// The common start of the reform cases. It has to run before a case's own changes, because it
// switches gIBSCBS on and some cases switch it off again. The figures agree on a base of 100:
// 0.0523% rounds to 0.05 for the municipality, and with the state's 0.1 that gives the vIBS of
// 0.15.
void Reforma(TNota& N, TProduto& P)
{
  N.SetGeraTagsReforma(true);
  TImposto* I = P.Imposto();
  I->TribNFe()->SetCST(QStringLiteral("000"));
  I->TribNFe()->SetcClassTrib(QStringLiteral("000001"));
  // The base goes into the TribNFe branch, while the rates and amounts below go into the IBSCBS
  // branch. The writer has to gather one group from both places.
  I->TribNFe()->GIBSCBS()->SetvBC(100);
  I->IBSCBS()->IBSUF()->SetpIBSUF(0.1);
  I->IBSCBS()->IBSUF()->SetvIBSUF(0.1);
  // Four significant decimals, so that a rate written or read with two would come back as 0.0500
  // and fail the comparison.
  I->IBSCBS()->IBSMun()->SetpIBSMun(0.0523);
  I->IBSCBS()->IBSMun()->SetvIBSMun(0.05);
  I->IBSCBS()->SetvIBS(0.15);
  I->IBSCBS()->CBS()->SetpCBS(0.9);
  I->IBSCBS()->CBS()->SetvCBS(0.9);
  I->SetIND_GIBSCBS(1);
}

// The reader fills the opposite branch from the one the model used: the base comes back in IBSCBS,
// and the rates and amounts come back in TribNFe's GIBSCBS. That is why most entries name two
// places; MESMO would look at a field that the other side does not fill. The CST, cClassTrib and
// vIBS do return to their own place.
const TComparacoes GIBSCBS = {
    MESMO(Imposto()->TribNFe()->CST()),
    MESMO(Imposto()->TribNFe()->cClassTrib()),
    LIDO_EM(Imposto()->TribNFe()->GIBSCBS()->vBC(), Imposto()->IBSCBS()->vBC()),
    MESMO(Imposto()->IBSCBS()->vIBS()),
    LIDO_EM(Imposto()->IBSCBS()->IBSUF()->pIBSUF(), Imposto()->TribNFe()->GIBSCBS()->IBSUF()->pIBSUF()),
    LIDO_EM(Imposto()->IBSCBS()->IBSUF()->vIBSUF(), Imposto()->TribNFe()->GIBSCBS()->IBSUF()->vIBSUF()),
    LIDO_EM(Imposto()->IBSCBS()->IBSMun()->pIBSMun(), Imposto()->TribNFe()->GIBSCBS()->IBSMun()->pIBSMun()),
    LIDO_EM(Imposto()->IBSCBS()->IBSMun()->vIBSMun(), Imposto()->TribNFe()->GIBSCBS()->IBSMun()->vIBSMun()),
    LIDO_EM(Imposto()->IBSCBS()->CBS()->pCBS(), Imposto()->TribNFe()->GIBSCBS()->CBS()->pCBS()),
    LIDO_EM(Imposto()->IBSCBS()->CBS()->vCBS(), Imposto()->TribNFe()->GIBSCBS()->CBS()->vCBS())};

// Follows the same crossing as GIBSCBS, from the IBSCBS branch to TribNFe's. It takes a sample of
// the deferral and reduction fields of the state, the municipality and the CBS, so a field missing
// here, such as pAliqEfetUF, is checked by the schema alone.
const TComparacoes DiferimentoEReducao = {
    LIDO_EM(Imposto()->IBSCBS()->IBSUF()->Dif()->PDifIBSUF(),
            Imposto()->TribNFe()->GIBSCBS()->IBSUF()->Dif()->PDifIBSUF()),
    LIDO_EM(Imposto()->IBSCBS()->IBSUF()->Dif()->VDifIBSUF(),
            Imposto()->TribNFe()->GIBSCBS()->IBSUF()->Dif()->VDifIBSUF()),
    LIDO_EM(Imposto()->IBSCBS()->IBSMun()->Dif()->pDifIBSMun(),
            Imposto()->TribNFe()->GIBSCBS()->IBSMun()->Dif()->pDifIBSMun()),
    LIDO_EM(Imposto()->IBSCBS()->CBS()->Dif()->VDifCBS(), Imposto()->TribNFe()->GIBSCBS()->CBS()->Dif()->VDifCBS()),
    LIDO_EM(Imposto()->IBSCBS()->IBSUF()->Red()->pRedAliqUF(),
            Imposto()->TribNFe()->GIBSCBS()->IBSUF()->Red()->pRedAliqUF()),
    LIDO_EM(Imposto()->IBSCBS()->IBSMun()->Red()->pAliqEfetMun(),
            Imposto()->TribNFe()->GIBSCBS()->IBSMun()->Red()->pAliqEfetMun()),
    LIDO_EM(Imposto()->IBSCBS()->CBS()->Red()->PRedAliqCBS(),
            Imposto()->TribNFe()->GIBSCBS()->CBS()->Red()->PRedAliqCBS())};

struct TCasoIdaVolta
{
  const char* sNome;
  // Runs on a freshly filled minimum note and its first product, before the writing. Whatever it
  // leaves alone keeps the minimum note's value.
  std::function<void(TNota&, TProduto&)> Ajusta;
  // Each tag is a child of the one before it. The list must not be empty, because the failure
  // message takes its last element.
  std::vector<const char*> Grupo; // below the item's imposto
  TComparacoes Comparacoes;
  // Chooses the schema for the validation and has no effect on the writer. A case that calls
  // Reforma needs true here as well, since Reforma sets only the note's own flag.
  bool bReforma = false;
};

// This table must stay below the comparison tables. Objects at namespace scope are built in the
// order of their definition within a file, so a sum placed above one of its tables would copy a
// vector that is not yet constructed.
const std::vector<TCasoIdaVolta> Casos = {
    {"ICMS00", Codigo("3", "00"), {"ICMS", "ICMS00"}, Cabecalho + BaseProprio + Proprio},
    {"ICMS10", Codigo("3", "10", [](TNota&, TProduto& P) { ComST(ICMS(P)); }), {"ICMS", "ICMS10"},
     Cabecalho + BaseProprio + Proprio + MargemST + ValoresST},
    {"ICMS20", Codigo("3", "20",
                      [](TNota&, TProduto& P) {
                        ICMS(P).SetpRedBC(10);
                        ICMS(P).SetvICMSDeson(1.8);
                        ICMS(P).SetmotDesICMS(QStringLiteral("9"));
                      }),
     {"ICMS", "ICMS20"}, Cabecalho + BaseProprio + Proprio + Reducao + Desoneracao},
    {"ICMS30", Codigo("3", "30",
                      [](TNota&, TProduto& P) {
                        ComST(ICMS(P));
                        ICMS(P).SetvICMSDeson(1.8);
                        ICMS(P).SetmotDesICMS(QStringLiteral("9"));
                        ICMS(P).SetindDeduzDeson(QStringLiteral("1"));
                      }),
     {"ICMS", "ICMS30"}, Cabecalho + MargemST + ValoresST + Desoneracao},
    {"ICMS40", Codigo("3", "41",
                      [](TNota&, TProduto& P) {
                        // The case gives the code 41 and expects the group ICMS40, as one group
                        // serves several exemption codes. The group name cannot be derived from
                        // the code.
                        ICMS(P).SetvICMSDeson(1.8);
                        ICMS(P).SetmotDesICMS(QStringLiteral("9"));
                      }),
     {"ICMS", "ICMS40"}, Cabecalho + Desoneracao},
    {"ICMS51", Codigo("3", "51",
                      [](TNota&, TProduto& P) {
                        TIcms& I = ICMS(P);
                        I.SetpRedBC(10);
                        // The deferral adds up: half of the operation's 18 is deferred, which
                        // leaves 9 due in vICMS. The FCP goes the same way, with 2% of 100 being
                        // 2, of which 1 is deferred and 1 remains.
                        I.SetvICMSOp(18);
                        I.SetpDif(50);
                        I.SetvICMSDif(9);
                        I.SetvICMS(9);
                        I.SetvBCFCP(100);
                        I.SetpFCP(2);
                        I.SetvFCP(2);
                        I.SetpFCPDif(50);
                        I.SetvFCPDif(1);
                        I.SetvFCPEfet(1);
                      }),
     {"ICMS", "ICMS51"},
     Cabecalho + BaseProprio + Proprio + Reducao +
         TComparacoes{MESMO(Imposto()->ICMS()->pDif()), MESMO(Imposto()->ICMS()->vICMSDif())}},
    {"ICMS60", Codigo("3", "60", [](TNota&, TProduto& P) { ComRetido(ICMS(P)); }), {"ICMS", "ICMS60"},
     Cabecalho + Retido + TComparacoes{MESMO(Imposto()->ICMS()->pST()), MESMO(Imposto()->ICMS()->vICMSSubstituto())}},
    {"ICMS60 efetivo", Codigo("3", "60", [](TNota& N, TProduto& P) { ComEfetivo(N, ICMS(P)); }), {"ICMS", "ICMS60"},
     Cabecalho + Efetivo},
    {"ICMSST", Codigo("3", "60",
                      [](TNota& N, TProduto& P) {
                        // The code is 60 as in the two ICMS60 cases, but the expected group is
                        // ICMSST. What sets this case apart is the fuel product data, together
                        // with the retained and effective values both being present.
                        P.SetcProdANP(QStringLiteral("320101001"));
                        P.SetdescANP(QStringLiteral("GASOLINA COMUM"));
                        ComRetido(ICMS(P));
                        ComEfetivo(N, ICMS(P));
                      }),
     {"ICMS", "ICMSST"}, Cabecalho + Retido + TComparacoes{MESMO(Imposto()->ICMS()->pST()), MESMO(cProdANP())}},
    {"ICMS70", Codigo("3", "70",
                      [](TNota&, TProduto& P) {
                        ComST(ICMS(P));
                        ICMS(P).SetpRedBC(10);
                        ICMS(P).SetvICMSDeson(1.8);
                        ICMS(P).SetmotDesICMS(QStringLiteral("9"));
                      }),
     {"ICMS", "ICMS70"}, Cabecalho + BaseProprio + Proprio + Reducao + MargemST + ValoresST + Desoneracao},
    {"ICMS90", Codigo("3", "90",
                      [](TNota&, TProduto& P) {
                        ComST(ICMS(P));
                        ICMS(P).SetpRedBC(10);
                        // Has to come after ComST, which would set the mode back to
                        // msMargemValorAgregado.
                        ICMS(P).SetmodBCST(msListaNeutra);
                      }),
     {"ICMS", "ICMS90"}, Cabecalho + Proprio + Reducao + ValoresST + TComparacoes{MESMO(Imposto()->ICMS()->pMVAST())}},
    {"ICMSPart", Codigo("3", "10",
                        [](TNota& N, TProduto& P) {
                          // With this flag on the note, the code 10 that gave ICMS10 above is
                          // expected in ICMSPart. The case sets neither pBCOp nor UFST, so their
                          // expected values are constants and are not taken from the model.
                          N.SetGeraICMSPART(true);
                          ComST(ICMS(P));
                          ICMS(P).SetpRedBC(10);
                        }),
     {"ICMS", "ICMSPart"},
     Cabecalho + BaseProprio + Proprio + Reducao + MargemST + ValoresST +
         TComparacoes{{"pBCOp", [](const TProduto&) { return Valor(66.67); },
                       [](const TProduto& P) { return Valor(P.Imposto()->ICMS()->pBCOp()); }},
                      {"UFST", [](const TProduto&) { return QStringLiteral("SP"); },
                       [](const TProduto& P) { return P.Imposto()->ICMS()->UFST(); }}}},
    {"ICMSSN101", Codigo("1", "101",
                         [](TNota&, TProduto& P) {
                           ICMS(P).SetpCredSN(2.5);
                           ICMS(P).SetvCredICMSSN(2.5);
                         }),
     {"ICMS", "ICMSSN101"}, Cabecalho + CreditoSN},
    {"ICMSSN102", Codigo("1", "103"), {"ICMS", "ICMSSN102"}, Cabecalho},
    {"ICMSSN201", Codigo("1", "201",
                         [](TNota&, TProduto& P) {
                           ComST(ICMS(P));
                           ICMS(P).SetpCredSN(1.25);
                           ICMS(P).SetvCredICMSSN(1.25);
                         }),
     {"ICMS", "ICMSSN201"}, Cabecalho + ValoresST + CreditoSN},
    {"ICMSSN202", Codigo("1", "202", [](TNota&, TProduto& P) { ComST(ICMS(P)); }), {"ICMS", "ICMSSN202"},
     Cabecalho + ValoresST},
    {"ICMSSN500", Codigo("1", "500",
                         [](TNota& N, TProduto& P) {
                           ComRetido(ICMS(P));
                           ComEfetivo(N, ICMS(P));
                         }),
     {"ICMS", "ICMSSN500"}, Cabecalho + Retido},
    {"ICMSSN900 com ST", Codigo("1", "900",
                                [](TNota&, TProduto& P) {
                                  ComST(ICMS(P));
                                  ICMS(P).SetpCredSN(1.25);
                                  ICMS(P).SetvCredICMSSN(1.25);
                                }),
     {"ICMS", "ICMSSN900"}, Cabecalho + Proprio + ValoresST + CreditoSN},
    {"ICMSSN900 sem base", Codigo("1", "900",
                                  [](TNota&, TProduto& P) {
                                    // Takes away the own base but keeps the ST values. Proprio is
                                    // therefore left out of the comparison, and the ST base of 150
                                    // must still come back.
                                    ICMS(P).SetvBC(0);
                                    ComST(ICMS(P));
                                  }),
     {"ICMS", "ICMSSN900"}, Cabecalho + CreditoSN + TComparacoes{MESMO(Imposto()->ICMS()->vBCST())}},
    {"IPITrib", [](TNota&, TProduto& P) {
       TIPI* I = P.Imposto()->IPI();
       I->SetCST(QStringLiteral("50"));
       I->SetcEnq(QStringLiteral("999"));
       I->SetvBC(100);
       I->SetpIPI(10);
       I->SetvIPI(10);
     },
     {"IPI", "IPITrib"}, IPITrib},
    {"IPITrib 99", [](TNota&, TProduto& P) {
       TIPI* I = P.Imposto()->IPI();
       // The code 99 shares the group IPITrib with the code 50 of the case before.
       I->SetCST(QStringLiteral("99"));
       I->SetvBC(100);
       I->SetpIPI(5);
       I->SetvIPI(5);
     },
     {"IPI", "IPITrib"}, IPITrib},
    {"IPINT e II", [](TNota&, TProduto& P) {
       // A CFOP starting with 3 marks goods coming in from abroad, which is where the import tax
       // belongs. The path looks for II, and the untaxed IPI is checked only through its code.
       P.SetCFOP(QStringLiteral("3102"));
       P.Imposto()->IPI()->SetCST(QStringLiteral("05"));
       P.Imposto()->II()->SetvBC(100);
       P.Imposto()->II()->SetvDespAdu(3);
       P.Imposto()->II()->SetvII(14);
     },
     {"II"}, {MESMO(Imposto()->IPI()->CST()), MESMO(Imposto()->II()->vII()), MESMO(Imposto()->II()->vDespAdu())}},
    {"PISAliq e COFINSAliq", [](TNota&, TProduto&) {}, {"PIS", "PISAliq"}, PIS + COFINS},
    {"PISNT e COFINSOutr", [](TNota&, TProduto& P) {
       // PISNT carries nothing but the code, so the amounts cannot come back. They are set to zero
       // here because the shared PIS table compares them, and values left over from the minimum
       // note would differ from those of the product read.
       P.Imposto()->Pis()->SetCST(QStringLiteral("08"));
       P.Imposto()->Pis()->SetvBC(0);
       P.Imposto()->Pis()->SetpPIS(0);
       P.Imposto()->Pis()->SetvPIS(0);
       P.Imposto()->Cofins()->SetCST(QStringLiteral("75"));
     },
     {"PIS", "PISNT"}, PIS + COFINS},
    {"PISOutr e ST", [](TNota& N, TProduto& P) {
       N.SetGeraIndSomaPISCOFINSST(true);
       P.Imposto()->Pis()->SetCST(QStringLiteral("49"));
       P.Imposto()->Cofins()->SetCST(QStringLiteral("04"));
       P.Imposto()->PisST()->SetvBC(100);
       P.Imposto()->PisST()->SetpPIS(1.65);
       P.Imposto()->PisST()->SetvPIS(1.65);
       P.Imposto()->PisST()->SetindSomaPISST(QStringLiteral("0"));
       P.Imposto()->CofinsST()->SetvBC(100);
       P.Imposto()->CofinsST()->SetpCOFINS(7.6);
       P.Imposto()->CofinsST()->SetvCOFINS(7.6);
       P.Imposto()->CofinsST()->SetindSomaCOFINSST(QStringLiteral("1"));
     },
     {"PISST"},
     PIS + TComparacoes{MESMO(Imposto()->Cofins()->CST()), MESMO(Imposto()->PisST()->vBC()),
                        MESMO(Imposto()->PisST()->vPIS()),
                        MESMO(Imposto()->CofinsST()->pCOFINS()), MESMO(Imposto()->CofinsST()->vCOFINS())}},
    {"PISQtde", [](TNota&, TProduto& P) {
       // Tax by quantity: 10 units at 0.1234 give 1.234, written as 1.23. The PIS table compares a
       // base and a percentage, which this form does not have, so the case compares COFINS and
       // checks that the neighbouring tax is unaffected.
       TPIS* Pis = P.Imposto()->Pis();
       Pis->SetCST(QStringLiteral("03"));
       Pis->SetqBCProd(10);
       Pis->SetvAliqProd(0.1234);
       Pis->SetvPIS(1.23);
     },
     {"PIS", "PISQtde"}, COFINS},
    {"COFINSQtde", [](TNota&, TProduto& P) {
       // The mirror of PISQtde: 2.5 units at 1.5 give 3.75, and it is the PIS that is compared.
       TCOFINS* Cofins = P.Imposto()->Cofins();
       Cofins->SetCST(QStringLiteral("03"));
       Cofins->SetqBCProd(2.5);
       Cofins->SetvAliqProd(1.5);
       Cofins->SetvCOFINS(3.75);
     },
     {"COFINS", "COFINSQtde"}, PIS},
    {"ISSQN", [](TNota& N, TProduto& P) {
       N.Emitente()->SetCRT(QStringLiteral("1"));
       TISSQN* I = P.Imposto()->ISSQN();
       I->SetvBC(100);
       I->SetvAliq(5);
       I->SetvISSQN(5);
       I->SetcMunFG(3550308);
       I->SetcListServ(QStringLiteral("14.01"));
       I->SetvDeducao(10);
       I->SetvISSRet(5);
     },
     {"ISSQN"},
     {MESMO(Imposto()->ISSQN()->vBC()), MESMO(Imposto()->ISSQN()->vAliq()), MESMO(Imposto()->ISSQN()->vISSQN()),
      MESMO(Imposto()->ISSQN()->cMunFG()), MESMO(Imposto()->ISSQN()->cListServ()),
      MESMO(Imposto()->ISSQN()->vISSRet())}},
    {"ICMSUFDest", [](TNota& N, TProduto& P) {
       // The recipient's state is what makes this a sale to another state. The difference between
       // the rates, 20 less 12, gives 8 on the base of 100, all of it for the destination since
       // the share is 100; the FCP is 2% of the same base.
       N.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ"));
       TICMSUFDest* U = P.Imposto()->ICMSUFDest();
       U->SetvBCUFDest(100);
       U->SetvBCFCPUFDest(100);
       U->SetpFCPUFDest(2);
       U->SetpICMSUFDest(20);
       U->SetpICMSInter(12);
       U->SetpICMSInterPart(100);
       U->SetvFCPUFDest(2);
       U->SetvICMSUFDest(8);
     },
     {"ICMSUFDest"}, Cabecalho},
    {"impostoDevol", [](TNota&, TProduto& P) {
       // The returned tax stands beside imposto in the item and not below it. The path search
       // starts at imposto, so the case names ICMS there and relies on the comparisons to show
       // that the returned values were written.
       P.ImpostoDevolvido()->SetpDevol(50);
       P.ImpostoDevolvido()->SetvIPIDevol(5);
     },
     {"ICMS"}, {MESMO(ImpostoDevolvido()->pDevol()), MESMO(ImpostoDevolvido()->vIPIDevol())}},
    // The groups of the consumption-tax reform.
    {"IS e gIBSCBS", [](TNota& N, TProduto& P) {
       Reforma(N, P);
       TIS* IS = P.Imposto()->ISel();
       // Short codes that the writer must pad with zeros to three and six digits. The comparisons
       // expect "000" and "000001" as constants, because the model's own "0" and "1" would not
       // match.
       IS->SetCSTIS(QStringLiteral("0"));
       IS->SetCClassTribIS(QStringLiteral("1"));
       IS->SetvBCIS(100);
       IS->SetpIS(0.2556);
       IS->SetuTrib(QStringLiteral("UN"));
       IS->SetqTrib(1);
       IS->SetvIS(0.26);
       P.SetvItem(100);
     },
     {"IBSCBS", "gIBSCBS"},
     GIBSCBS + TComparacoes{LIDO_EM(Imposto()->ISel()->pIS(), Imposto()->ISel()->pIS()),
                            {"CSTIS", [](const TProduto&) { return QStringLiteral("000"); },
                             [](const TProduto& P) { return P.Imposto()->ISel()->CSTIS(); }},
                            {"cClassTribIS", [](const TProduto&) { return QStringLiteral("000001"); },
                             [](const TProduto& P) { return P.Imposto()->ISel()->CClassTribIS(); }}},
     true},
    {"diferimento e reducao", [](TNota& N, TProduto& P) {
       Reforma(N, P);
       TImposto* I = P.Imposto();
       // The two indicators go with the values below. The deferred amounts are 10% of Reforma's:
       // 0.01 of the state's 0.1 and 0.09 of the CBS's 0.9.
       I->SetIND_GDIF(1);
       I->SetIND_GRED(1);
       I->IBSCBS()->IBSUF()->Dif()->SetPDifIBSUF(10);
       I->IBSCBS()->IBSUF()->Dif()->SetVDifIBSUF(0.01);
       I->IBSCBS()->IBSMun()->Dif()->SetpDifIBSMun(10.5);
       I->IBSCBS()->CBS()->Dif()->SetVDifCBS(0.09);
       I->IBSCBS()->IBSUF()->Red()->SetpRedAliqUF(60);
       I->IBSCBS()->IBSUF()->Red()->SetpAliqEfetUF(0.04);
       // A reduction of 60% leaves 40% of the rate: 0.1 becomes 0.04 for the state, and 0.0523
       // becomes 0.02092 for the municipality, which is 0.0209 with four decimals.
       I->IBSCBS()->IBSMun()->Red()->SetpAliqEfetMun(0.0209);
       I->IBSCBS()->CBS()->Red()->SetPRedAliqCBS(60);
     },
     {"IBSCBS", "gIBSCBS", "gCBS", "gRed"}, GIBSCBS + DiferimentoEReducao, true},
    {"compra governamental e tributacao regular", [](TNota& N, TProduto& P) {
       Reforma(N, P);
       N.SetEhOrgaoPublico(true);
       N.Identificacao()->gCompraGov()->SettpEnteGov(1);
       N.Identificacao()->gCompraGov()->SetpRedutor(10);
       N.Identificacao()->gCompraGov()->SettpOperGov(1);
       TImposto* I = P.Imposto();
       // Regular taxation needs gIBSCBS, which Reforma has left switched on. Without it the writer
       // refuses the note, as the test of the incomplete groups shows.
       I->SetIND_G_TRIB_REGULAR(1);
       I->TribRegular()->SetCSTReg(QStringLiteral("0"));
       I->TribRegular()->SetcClassTribReg(QStringLiteral("1"));
       I->TribRegular()->SetpAliqEfetRegIBSUF(0.1);
       I->TribRegular()->SetvTribRegIBSUF(0.1);
       I->TribRegular()->SetpAliqEfetRegIBSMun(0.0512);
       I->TribRegular()->SetvTribRegCBS(0.9);
       I->TribCompraGov()->SetpAliqIBSUF(0.1);
       I->TribCompraGov()->SetvTribIBSUF(0.1);
       I->TribCompraGov()->SetpAliqIBSMun(0.0512);
       I->TribCompraGov()->SetpAliqCBS(0.9);
       I->TribCompraGov()->SetvTribCBS(0.9);
     },
     {"IBSCBS", "gIBSCBS", "gTribCompraGov"},
     GIBSCBS + TComparacoes{{"CSTReg", [](const TProduto&) { return QStringLiteral("000"); },
                             [](const TProduto& P) { return P.Imposto()->TribRegular()->CSTReg(); }},
                            MESMO(Imposto()->TribRegular()->pAliqEfetRegIBSMun()),
                            MESMO(Imposto()->TribRegular()->vTribRegCBS()),
                            MESMO(Imposto()->TribCompraGov()->pAliqIBSMun()),
                            MESMO(Imposto()->TribCompraGov()->vTribCBS())},
     true},
    {"transferencia de credito", [](TNota& N, TProduto& P) {
       Reforma(N, P);
       // The transfer takes the place of gIBSCBS, so the indicator that Reforma set has to be
       // cleared first. The adjustment case below does the same.
       P.Imposto()->SetIND_GIBSCBS(0);
       P.Imposto()->SetIND_GTRANSFCRED(1);
     },
     {"IBSCBS", "gTransfCred"}, {MESMO(Imposto()->TribNFe()->CST())}, true},
    {"ajuste de competencia", [](TNota& N, TProduto& P) {
       Reforma(N, P);
       P.Imposto()->SetIND_GIBSCBS(0);
       P.Imposto()->SetIND_GAJUSTECOMPET(1);
       P.Imposto()->SetcompetApur(QStringLiteral("2026-01"));
     },
     {"IBSCBS", "gAjusteCompet"}, {MESMO(Imposto()->TribNFe()->CST())}, true},
    {"estorno e credito presumido", [](TNota& N, TProduto& P) {
       Reforma(N, P);
       P.Imposto()->SetIND_GESTORNOCRED(1);
       P.Imposto()->IBSCBS()->SetvIBSEstCred(1);
       P.Imposto()->IBSCBS()->SetvCBSEstCred(2);
       TCredPresOper* C = P.Imposto()->CredPresOper();
       C->SetvBCCredPres(100);
       C->SetcCredPres(5);
       C->IBSCredPres()->SetpCredPres(1);
       C->IBSCredPres()->SetvCredPres(1);
       C->CBSCredPres()->SetpCredPres(2);
       C->CBSCredPres()->SetvCredPres(2);
     },
     {"IBSCBS", "gCredPresOper"}, GIBSCBS, true},
    {"so a reforma", [](TNota& N, TProduto& P) {
       Reforma(N, P);
       N.SetModalidade(QStringLiteral("F"));
     },
     {"IBSCBS"}, GIBSCBS, true},
};

// Each case goes through writing, schema validation, the search for its group and reading back. An
// EXPECT lets the case and the following ones continue, but a failed ASSERT returns from the test,
// so the cases after it in the table do not run.
TEST(IdaEVolta, GruposValidamEVoltamPeloLeitor)
{
  for (const TCasoIdaVolta& Caso : Casos) {
    SCOPED_TRACE(Caso.sNome);
    TNotaFiscalEletronica Nota;
    PreencheNotaMinima(Nota);
    Caso.Ajusta(Nota, *Nota.Produtos()->First());
    const TEscrita Escrita = Escreve(Nota);
    ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
    const QString sErros = ErrosEsquemaNFe(DocumentoParaEsquema(Escrita.sXml), Caso.bReforma);
    EXPECT_TRUE(sErros.isEmpty()) << sErros.toStdString() << "\n" << Escrita.sXml.toStdString();

    TXMLNode No = TXmlEscrito(Escrita.sXml).Inf();
    TXmlEscrito Xml(Escrita.sXml);
    // Starts at the item's imposto and goes down one tag at a time. Only the node reached at the
    // end is tested, so a tag missing anywhere along the path is reported under the name of the
    // last one.
    No = Xml.Inf().FindChild("det").FindChild("imposto");
    for (const char* sTag : Caso.Grupo)
      No = No.FindChild(sTag);
    EXPECT_FALSE(No.IsNull()) << Caso.Grupo.back();

    TNotaFiscalEletronica Lida;
    QString sErro;
    // XMLParaNota returns true when it fails, the reverse of bOk, and leaves the reason in sErro.
    ASSERT_FALSE(XMLParaNota(Escrita.sXml, Lida, sErro)) << sErro.toStdString();
    // Checked before First() is dereferenced below, and it also shows that the single item did not
    // get lost or doubled.
    ASSERT_EQ(Lida.Produtos()->Count(), 1);
    const TProduto& Original = *Nota.Produtos()->First();
    const TProduto& Relido = *Lida.Produtos()->First();
    for (const TComparacao& Comparacao : Caso.Comparacoes)
      EXPECT_EQ(Comparacao.Lido(Relido).toStdString(), Comparacao.Escrito(Original).toStdString()) << Comparacao.sNome;
  }
}

// Groups that would stand without what the schema requires of them are refused.
TEST(IdaEVolta, GruposDaReformaIncompletosSaoErro)
{
  struct TCaso
  {
    const char* sNome;
    std::function<void(TNota&, TProduto&)> Ajusta;
    // The whole message is compared, including the item number. It holds accented letters, so it
    // is converted with fromUtf8 and not with fromLatin1 as the codes are.
    const char* sErro;
  };
  const TCaso CasosErro[] = {
      {"sem CST com transferencia",
       [](TNota& N, TProduto& P) {
         Reforma(N, P);
         // The CST is emptied after Reforma, which sets it to "000". In the other order the group
         // would be complete and the note would be accepted.
         P.Imposto()->TribNFe()->SetCST(QString());
         P.Imposto()->SetIND_GTRANSFCRED(1);
       },
       "Item 1: o grupo IBSCBS não tem o CST"},
      {"sem CST com compra governamental",
       [](TNota& N, TProduto& P) {
         Reforma(N, P);
         N.SetEhOrgaoPublico(true);
         P.Imposto()->TribNFe()->SetCST(QString());
       },
       "Item 1: o grupo IBSCBS não tem o CST"},
      {"tributacao regular sem gIBSCBS",
       [](TNota& N, TProduto& P) {
         Reforma(N, P);
         P.Imposto()->SetIND_GIBSCBS(0);
         P.Imposto()->SetIND_G_TRIB_REGULAR(1);
       },
       "Item 1: o grupo gIBSCBS não tem os valores do IBS e da CBS"},
  };
  for (const TCaso& Caso : CasosErro) {
    SCOPED_TRACE(Caso.sNome);
    TNotaFiscalEletronica Nota;
    PreencheNotaMinima(Nota);
    Caso.Ajusta(Nota, *Nota.Produtos()->First());
    const TEscrita Escrita = Escreve(Nota);
    EXPECT_FALSE(Escrita.bOk);
    // A refusal must leave no partial document that a caller could take for a finished one.
    EXPECT_TRUE(Escrita.sXml.isEmpty());
    EXPECT_EQ(Escrita.sErro, QString::fromUtf8(Caso.sErro));
  }
}

// The reform groups' own forms: codes, rates with four decimals, the sum of the IBS.
TEST(IdaEVolta, FormasDosGruposDaReforma)
{
  TNotaFiscalEletronica Nota;
  PreencheNotaMinima(Nota);
  TProduto& P = *Nota.Produtos()->First();
  Reforma(Nota, P);
  P.Imposto()->IBSCBS()->IBSMun()->SetpIBSMun(0.1234);
  P.Imposto()->IBSCBS()->IBSUF()->SetpIBSUF(0.1234);
  // The two amounts have a third decimal on purpose: their sum is 3.009, while the vIBS that
  // Reforma set stays at 0.15. The transfer group further down shows which of them the writer
  // uses.
  P.Imposto()->IBSCBS()->IBSUF()->SetvIBSUF(1.005);
  P.Imposto()->IBSCBS()->IBSMun()->SetvIBSMun(2.004);
  P.Imposto()->SetIND_GDIF(2);
  P.Imposto()->TribNFe()->SetIndDoacao(QStringLiteral("S"));
  // A code that is not a number is expected as "000", while the "1" below is padded to "000001".
  P.Imposto()->ISel()->SetCSTIS(QStringLiteral("AB"));
  P.Imposto()->ISel()->SetCClassTribIS(QStringLiteral("1"));
  P.Imposto()->CredPresOper()->SetvBCCredPres(10);
  P.Imposto()->CredPresOper()->SetcCredPres(1);
  P.Imposto()->CredPresOper()->IBSCredPres()->SetpCredPres(1.2345);
  const TEscrita Escrita = Escreve(Nota);
  ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
  TXmlEscrito Xml(Escrita.sXml);
  EXPECT_EQ(Xml.Texto({"det", "imposto", "IBSCBS", "gIBSCBS", "gIBSMun", "pIBSMun"}), QStringLiteral("0.1234"));
  EXPECT_EQ(Xml.Texto({"det", "imposto", "IBSCBS", "gIBSCBS", "gIBSUF", "pIBSUF"}), QStringLiteral("0.1234"));
  // Filhos gives the child tags in document order, so this checks the sequence as well as the
  // presence. The donation mark "S" set above adds no tag to the list.
  EXPECT_EQ(Xml.Filhos({"det", "imposto", "IBSCBS"}), QStringLiteral("CST cClassTrib gIBSCBS gCredPresOper"));
  // IND_GDIF is 2 here and not the 1 of the deferral case, and no deferral values are set, so gCBS
  // is expected without a deferral group.
  EXPECT_EQ(Xml.Filhos({"det", "imposto", "IBSCBS", "gIBSCBS", "gCBS"}), QStringLiteral("pCBS vCBS"));
  // The presumed-credit rate has the four decimals of its schema type.
  EXPECT_EQ(Xml.Texto({"det", "imposto", "IBSCBS", "gCredPresOper", "gIBSCredPres", "pCredPres"}),
            QStringLiteral("1.2345"));
  EXPECT_EQ(Xml.Texto({"det", "imposto", "IS", "CSTIS"}), QStringLiteral("000"));
  EXPECT_EQ(Xml.Texto({"det", "imposto", "IS", "cClassTribIS"}), QStringLiteral("000001"));

  // The credit transfer instead of the IBS and CBS values: the IBS is the sum of the state's and
  // the municipality's.
  P.Imposto()->SetIND_GIBSCBS(0);
  P.Imposto()->SetIND_GTRANSFCRED(1);
  const TEscrita Transferencia = Escreve(Nota);
  ASSERT_TRUE(Transferencia.bOk) << Transferencia.sErro.toStdString();
  // 1.005 plus 2.004 is 3.009, which rounds to 3.01. The 0.15 stored in vIBS would show if the
  // writer copied that field instead of adding the two parts.
  EXPECT_EQ(TXmlEscrito(Transferencia.sXml).Texto({"det", "imposto", "IBSCBS", "gTransfCred", "vIBS"}),
            QStringLiteral("3.01"));

  // Without the reform flag nothing of the reform is written.
  Nota.SetGeraTagsReforma(false);
  TXmlEscrito SemReforma(Escreve(Nota).sXml);
  EXPECT_FALSE(SemReforma.Existe({"det", "imposto", "IS"}));
  EXPECT_FALSE(SemReforma.Existe({"det", "imposto", "IBSCBS"}));
}

} // namespace ida_e_volta

// The item writer: item loop, product group with import, vehicle and fuel data, the det children
// after the taxes, in the three layouts.
#include "tests/fiscal/writer/CasosItens.h"

namespace escritor_itens {

using TNota = TNotaFiscalEletronica;

void PreencheDI(TProduto& P)
{
  // The declaration belongs to the product, so filling it through this pointer is enough and
  // nothing has to be handed back.
  TDI* DI = P.DI();
  DI->SetnDI(QStringLiteral("123456"));
  // Qt turns a missing time into midnight when the date is valid. Only the date reaches the XML,
  // as 2024-02-01.
  DI->SetdDI(QDateTime(QDate(2024, 2, 1), QTime()));
  // The ampersand is replaced by the letter e, giving "SANTOS e CIA".
  DI->SetxLocDesemb(QStringLiteral("SANTOS & CIA"));
  DI->SetUFDesemb(QStringLiteral("SP"));
  DI->SetdDesemb(QDateTime(QDate(2024, 2, 3), QTime()));
  // With route 1, vAFRMM is written even when no amount was set, as 0.00.
  DI->SettpViaTransp(QStringLiteral("1"));
  // This value, the CNPJ and the UF of the third party do not reach the XML as given: the cases
  // expect 3, 12345678000195 and SP. They differ from those results so that a plain copy of the
  // model would fail.
  DI->SettpIntermedio(QStringLiteral("1"));
  DI->SetCNPJ(QStringLiteral("11111111000111"));
  DI->SetUFTerceiro(QStringLiteral("RJ"));
  DI->SetcExportador(QStringLiteral("EXP"));
  // The two numbers differ so that swapping nAdicao and nSeqAdic would be noticed.
  DI->SetnAdicao(1);
  DI->SetnSeqAdic(2);
  DI->SetcFabricante(QStringLiteral("FAB"));
}

// Rows have the same form as in the ICMS table. Where F lists the children of prod or det, a field
// that is set but must not be written is checked by its absence from the list.
const std::vector<TCasoItem> CasosProduto = {
    {"produto basico",
     Todos,
     [](TNota&, TProduto&) {},
     {T({"det", "prod", "cProd"}, "P1"), T({"det", "prod", "qCom"}, "1.0000"), T({"det", "prod", "vProd"}, "100.00"),
      T({"det", "prod", "indTot"}, "1"), A({"det", "prod", "vFrete"}), A({"det", "infAdProd"})}},
    {"ordem do produto 4.00",
     So400,
     [](TNota& N, TProduto& P) {
       // Without this option the bar codes are ignored, as a later case shows.
       N.SetGeraCBarra(true);
       // Surrounding spaces are trimmed, and the blank cBarraTrib below is left out entirely.
       P.SetcBarra(QStringLiteral(" 7891234 "));
       P.SetcBarraTrib(QStringLiteral("   "));
       // CEST also brings in indEscala, which is S unless the indicator is turned off.
       P.SetCEST(QStringLiteral("0100100"));
       P.SetCodBeneficioFiscal(QStringLiteral("SP123456"));
       P.SetCCredPresumido(QStringLiteral("CRED0001"));
       P.SetPCredPresumido(1.5);
       // Rounded to two decimals, 1.555 comes out as 1.56.
       P.SetVCredPresumido(1.555);
       // Layout 4.00 pads this to two digits, 05; the older layouts write it as 5.
       P.SetEXTIPI(QStringLiteral("5"));
       P.SetvFrete(0.5);
       // A negative amount is treated as absent, so vSeg does not appear between vFrete and
       // indTot.
       P.SetvSeg(-3);
       P.SetindBemMovelUsado(QStringLiteral("1"));
       P.SetxPed(QStringLiteral("PED1"));
       P.SetnItemPed(QStringLiteral("  "));
       P.SetnFCI(QStringLiteral("B01F70AF-10BF-4B1F-848C-65FF57F616FE"));
     },
     {F({"det", "prod"}, "cProd cEAN cBarra xProd NCM CEST indEscala cBenef gCred EXTIPI CFOP uCom qCom vUnCom vProd "
                         "cEANTrib uTrib qTrib vUnTrib vFrete indTot indBemMovelUsado xPed nFCI"),
      T({"det", "prod", "cBarra"}, "7891234"), T({"det", "prod", "indEscala"}, "S"),
      T({"det", "prod", "gCred", "vCredPresumido"}, "1.56"), T({"det", "prod", "EXTIPI"}, "05"),
      T({"det", "prod", "vFrete"}, "0.50"), T({"det", "prod", "vUnCom"}, "100.0000000000")}},
    {"produto das versoes antigas",
     Antigos,
     [](TNota& N, TProduto& P) {
       // The option has no effect in the older layouts: cBarra stays out even though both the flag
       // and the value are set.
       N.SetGeraCBarra(true);
       P.SetcBarra(QStringLiteral("789"));
       P.SetCEST(QStringLiteral("0100100"));
       P.SetEXTIPI(QStringLiteral("5"));
       P.SetindBemMovelUsado(QStringLiteral("1"));
       P.SetvUnCom(1.5);
       P.SetvUnTrib(1.5);
     },
     {A({"det", "prod", "cBarra"}), A({"det", "prod", "indEscala"}), A({"det", "prod", "indBemMovelUsado"}),
      T({"det", "prod", "EXTIPI"}, "5")}},
    {"CEST 3.10 e valores unitarios",
     {tv310},
     [](TNota&, TProduto& P) {
       P.SetCEST(QStringLiteral("0100100"));
       // Layout 3.10 writes unit values with ten decimals, while the 2.00 case below expects five,
       // 1.50000.
       P.SetvUnCom(1.5);
       P.SetnItemPed(QStringLiteral("  "));
     },
     {T({"det", "prod", "CEST"}, "0100100"), T({"det", "prod", "vUnCom"}, "1.5000000000")}},
    {"valores unitarios 2.00",
     {tv200},
     [](TNota&, TProduto& P) {
       // CEST is set only to show that layout 2.00 drops it.
       P.SetCEST(QStringLiteral("0100100"));
       P.SetvUnCom(1.5);
       P.SetqCom(2);
     },
     {A({"det", "prod", "CEST"}), T({"det", "prod", "vUnCom"}, "1.50000"), T({"det", "prod", "qCom"}, "2.0000")}},
    {"escala com fabricante",
     So400,
     [](TNota&, TProduto& P) {
       P.SetCEST(QStringLiteral("0100100"));
       // Turning the indicator off changes indEscala to N and lets the manufacturer's CNPJ
       // through.
       P.SetIndicadorEscala(false);
       P.SetCNPJFab(QStringLiteral("11111111000111"));
     },
     {T({"det", "prod", "indEscala"}, "N"), T({"det", "prod", "CNPJFab"}, "11111111000111")}},
    {"sem CEST nada de escala",
     So400,
     [](TNota&, TProduto& P) {
       // Same values as the previous case but without CEST, and both fields vanish: CEST is the
       // condition for the pair.
       P.SetIndicadorEscala(false);
       P.SetCNPJFab(QStringLiteral("11111111000111"));
     },
     {A({"det", "prod", "indEscala"}), A({"det", "prod", "CNPJFab"})}},
    {"codigo de barras sem a opcao",
     So400,
     [](TNota&, TProduto& P) {
       // SetGeraCBarra is not called, so filled bar codes alone are not enough.
       P.SetcBarra(QStringLiteral("789"));
       P.SetcBarraTrib(QStringLiteral("789"));
     },
     {A({"det", "prod", "cBarra"}), A({"det", "prod", "cBarraTrib"})}},
    {"bem usado 0",
     So400,
     [](TNota&, TProduto& P) { P.SetindBemMovelUsado(QStringLiteral("0")); },
     {A({"det", "prod", "indBemMovelUsado"})}},
    {"cEAN vazio",
     So400,
     [](TNota&, TProduto& P) {
       // Layout 4.00 keeps both elements with empty text instead of omitting them.
       P.SetcEAN(QString());
       P.SetcEANTrib(QString());
     },
     {T({"det", "prod", "cEAN"}, ""), T({"det", "prod", "cEANTrib"}, "")}},
    {"cEAN vazio antes das correcoes",
     Antigos,
     [](TNota&, TProduto& P) {
       // The same empty input becomes a dash in the older layouts.
       P.SetcEAN(QString());
       P.SetcEANTrib(QString());
     },
     {T({"det", "prod", "cEAN"}, "-"), T({"det", "prod", "cEANTrib"}, "-")}},
    {"declaracao de importacao",
     {tv400, tv310},
     [](TNota&, TProduto& P) { PreencheDI(P); },
     {F({"det", "prod", "DI"}, "nDI dDI xLocDesemb UFDesemb dDesemb tpViaTransp vAFRMM tpIntermedio CNPJ UFTerceiro "
                               "cExportador adi"),
      T({"det", "prod", "DI", "dDI"}, "2024-02-01"), T({"det", "prod", "DI", "xLocDesemb"}, "SANTOS e CIA"),
      T({"det", "prod", "DI", "vAFRMM"}, "0.00"), T({"det", "prod", "DI", "tpIntermedio"}, "3"),
      T({"det", "prod", "DI", "CNPJ"}, "12345678000195"), T({"det", "prod", "DI", "UFTerceiro"}, "SP"),
      F({"det", "prod", "DI", "adi"}, "nAdicao nSeqAdic cFabricante"),
      T({"det", "prod", "DI", "adi", "nSeqAdic"}, "2")}},
    {"declaracao de importacao 2.00",
     {tv200},
     [](TNota&, TProduto& P) {
       PreencheDI(P);
       // The discount belongs to the adi group and appears there because it is above zero. Layout
       // 2.00 also lacks the transport, intermediary and third-party fields, so DI goes from
       // dDesemb straight to cExportador.
       P.DI()->SetvDescDI(10);
       P.SetnFCI(QStringLiteral("FCI"));
       P.SetxPed(QStringLiteral("PED"));
     },
     {F({"det", "prod", "DI"}, "nDI dDI xLocDesemb UFDesemb dDesemb cExportador adi"),
      T({"det", "prod", "DI", "adi", "vDescDI"}, "10.00"),
      F({"det", "prod"}, "cProd cEAN xProd NCM CFOP uCom qCom vUnCom vProd cEANTrib uTrib qTrib vUnTrib indTot DI "
                         "xPed nFCI")}},
    {"declaracao por rodovia",
     {tv400, tv310},
     [](TNota&, TProduto& P) {
       PreencheDI(P);
       // Must come after PreencheDI, which sets route 1. With route 4 even an amount of 50 is not
       // written.
       P.DI()->SettpViaTransp(QStringLiteral("4"));
       P.DI()->SetvAFRMM(50);
     },
     {A({"det", "prod", "DI", "vAFRMM"}), A({"det", "prod", "DI", "adi", "vDescDI"})}},
    {"declaracao incompleta",
     Todos,
     [](TNota&, TProduto& P) {
       PreencheDI(P);
       // One missing required field drops the whole DI group; the item itself is still written.
       P.DI()->SetUFDesemb(QString());
     },
     {A({"det", "prod", "DI"})}},
    {"veiculo",
     Todos,
     [](TNota&, TProduto& P) { PreencheVeiculo(P); },
     {T({"det", "prod", "veicProd", "tpOp"}, "0"), T({"det", "prod", "veicProd", "anoMod"}, "0999"),
      T({"det", "prod", "veicProd", "anoFab"}, "2024"), T({"det", "prod", "veicProd", "tpVeic"}, "6")}},
    {"veiculo completo em 4.00",
     {tv400, tv310},
     [](TNota&, TProduto& P) { PreencheVeiculo(P); },
     {F({"det", "prod", "veicProd"}, "tpOp chassi cCor xCor pot cilin pesoL pesoB nSerie tpComb nMotor CMT dist anoMod "
                                     "anoFab tpPint tpVeic espVeic VIN condVeic cMod cCorDENATRAN lota tpRest"),
      T({"det", "prod", "veicProd", "pot"}, "120")}},
    {"veiculo sem chassi",
     Todos,
     [](TNota&, TProduto& P) {
       PreencheVeiculo(P);
       // The chassis decides whether the group exists, so the other vehicle data filled just
       // before is dropped with it.
       P.veicProd()->Setchassi(QString());
     },
     {A({"det", "prod", "veicProd"})}},
    {"combustivel dentro do estado",
     {tv400, tv310},
     [](TNota& N, TProduto& P) {
       P.SetcProdANP(QStringLiteral("320101001"));
       P.SetdescANP(QStringLiteral("GASOLINA"));
       // The recipient is in RJ, yet UFCons stays SP: in these layouts the recipient's state alone
       // does not change it.
       N.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ"));
     },
     {T({"det", "prod", "comb", "UFCons"}, "SP")}},
    {"combustivel para fora do estado",
     {tv400, tv310},
     [](TNota& N, TProduto& P) {
       P.SetcProdANP(QStringLiteral("320101001"));
       P.SetdescANP(QStringLiteral("GASOLINA"));
       // The only difference from the previous case. With CFOP 6102 the state of consumption
       // becomes the recipient's, RJ.
       P.SetCFOP(QStringLiteral("6102"));
       N.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ"));
     },
     {T({"det", "prod", "comb", "UFCons"}, "RJ")}},
    {"combustivel 2.00",
     {tv200},
     [](TNota& N, TProduto& P) {
       P.SetcProdANP(QStringLiteral("320101001"));
       P.SetdescANP(QStringLiteral("GASOLINA"));
       // Layout 2.00 takes the recipient's state without needing another CFOP, and it leaves out
       // descANP.
       N.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ"));
     },
     {F({"det", "prod", "comb"}, "cProdANP UFCons"), T({"det", "prod", "comb", "UFCons"}, "RJ")}},
    {"descricao ANP so em 4.00",
     So400,
     [](TNota&, TProduto& P) {
       P.SetcProdANP(QStringLiteral("320101001"));
       P.SetdescANP(QStringLiteral("GASOLINA"));
     },
     {F({"det", "prod", "comb"}, "cProdANP descANP UFCons")}},
    {"informacao adicional limpa",
     Todos,
     [](TNota&, TProduto& P) { P.SetinfAdProd(QStringLiteral("Desc. 10% & frete, ok")); },
     {T({"det", "infAdProd"}, "Desc. 10% e frete, ok")}},
    {"informacao adicional em branco",
     Todos,
     [](TNota&, TProduto& P) { P.SetinfAdProd(QStringLiteral("   ")); },
     {A({"det", "infAdProd"})}},
    {"reforma sozinha",
     So400,
     [](TNota& N, TProduto& P) {
       N.SetGeraTagsReforma(true);
       // Modality F reduces imposto to IBSCBS and suppresses impostoDevol, although pDevol is set
       // to 10. It needs the reform option set above.
       N.SetModalidade(QStringLiteral("F"));
       P.ImpostoDevolvido()->SetpDevol(10);
       P.SetvItem(100);
       P.DFeReferenciado()->SetChaveAcesso(QStringLiteral("35240312345678000195550010000000421123456789"));
       ComIBSCBS(P);
     },
     {F({"det"}, "prod imposto vItem DFeReferenciado"), F({"det", "imposto"}, "IBSCBS"),
      F({"det", "DFeReferenciado"}, "chaveAcesso"),
      T({"det", "vItem"}, "100.00")}},
    {"reforma com modalidade minuscula",
     So400,
     [](TNota& N, TProduto& P) {
       N.SetGeraTagsReforma(true);
       // The comparison is case sensitive: a lowercase f is not modality F, so impostoDevol is
       // written again.
       N.SetModalidade(QStringLiteral("f"));
       P.ImpostoDevolvido()->SetpDevol(10);
       P.ImpostoDevolvido()->SetvIPIDevol(2.5);
       P.DFeReferenciado()->SetChaveAcesso(QStringLiteral("35240312345678000195550010000000421123456789"));
       // nItem appears only when it is set; in the previous case the group holds just chaveAcesso.
       P.DFeReferenciado()->SetNItem(3);
     },
     {F({"det"}, "prod imposto impostoDevol DFeReferenciado"), T({"det", "impostoDevol", "pDevol"}, "10.00"),
      T({"det", "impostoDevol", "IPI", "vIPIDevol"}, "2.50"), T({"det", "DFeReferenciado", "nItem"}, "3")}},
    {"sem reforma nada de vItem",
     So400,
     [](TNota&, TProduto& P) {
       // With the reform option off, vItem and the referenced document are ignored, and infAdProd
       // is the only child after imposto.
       P.SetvItem(100);
       P.DFeReferenciado()->SetChaveAcesso(QStringLiteral("X"));
       P.SetinfAdProd(QStringLiteral("OBS"));
     },
     {F({"det"}, "prod imposto infAdProd")}},
};

TEST(EscritorItens, ProdutoEFimDoItem) { VerificaCasos(CasosProduto); }

TEST(EscritorItens, NumeroDoItemDoPedidoEmBranco)
{
  for (const TVersao Versao : Todos) {
    TNotaFiscalEletronica Nota;
    PreencheNotaMinima(Nota);
    Nota.Produtos()->First()->SetnItemPed(QStringLiteral("  "));
    // Searches the raw text, since the exact two spaces matter. Layout 4.00 omits the blank value,
    // so only 3.10 is expected to contain it.
    const bool bEscrito = EscreveItens(Versao, Nota).contains(QStringLiteral("<nItemPed>  </nItemPed>"));
    // Layout 2.00 drops a blank value in its binding.
    EXPECT_EQ(bEscrito, Versao == tv310) << NomeLayout(Versao);
  }
}

TEST(EscritorItens, LacoDosItens)
{
  for (const TVersao Versao : Todos) {
    SCOPED_TRACE(NomeLayout(Versao));
    TNotaFiscalEletronica Nota;
    PreencheNotaMinima(Nota);
    // NovoItem returns the added item, which allows the code to be set in the same statement.
    // Codes 41 and 40 share the ICMS40 group.
    NovoItem(Nota, QStringLiteral("SEGUNDO"))->Imposto()->ICMS()->SetCST(QStringLiteral("41"));
    NovoItem(Nota, QStringLiteral("TERCEIRO"))->Imposto()->ICMS()->SetCST(QStringLiteral("40"));
    TXmlEscrito Xml(EscreveItens(Versao, Nota));
    const auto Dets = Xml.Inf().Get_det();
    // ASSERT ends the test here if the count is wrong, so the reads of the third item below cannot
    // go past the end.
    ASSERT_EQ(Dets.Count(), 3);
    // The list counts from 0 and nItem from 1, so index 2 must carry number 3.
    EXPECT_EQ(Dets.Get_Item(2).Get_nItem(), QStringLiteral("3"));
    EXPECT_EQ(Dets.Get_Item(2).Get_prod().Get_cProd(), QStringLiteral("TERCEIRO"));

    // A document needs at least one item: a model without any is refused.
    TNotaFiscalEletronica SemItens;
    PreencheNotaMinima(SemItens);
    // Escreve takes no layout argument, so the layout has to be set on the model.
    SemItens.SetVersao(Versao);
    // Clearing comes after the fill, which adds an item of its own. The rest of the note stays
    // filled in, leaving det as the missing element.
    SemItens.Produtos()->Clear();
    const TEscrita Escrita = Escreve(SemItens);
    EXPECT_FALSE(Escrita.bOk);
    // A refused document leaves no partial XML behind.
    EXPECT_TRUE(Escrita.sXml.isEmpty());
    EXPECT_EQ(Escrita.sErro, QStringLiteral("O elemento det é obrigatório e está sem valor"));
  }
}

} // namespace escritor_itens

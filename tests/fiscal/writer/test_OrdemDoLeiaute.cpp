// The order and counts of the elements: a service item writes its IPI before its ISSQN, as every
// layout orders them, and a model whose document the layout's content models refuse (a group
// beside another that excludes it, a required child the writer leaves out, one element more than
// the layout admits) is refused with an error text naming the element, never written.
#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/VerificacaoDocumento.h"
#include "fiscal/xml/XMLDocument.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/fiscal/writer/ItensLayouts.h"

#include "tests/support/BancoTeste.h"

#include <functional>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace ordem_do_leiaute {

using TNota = TNotaFiscalEletronica;

TProduto& Item(TNota& N) { return *N.Produtos()->First(); }

// A service item taxed by ISSQN that also pays IPI (code 50), of CFOP sCFOP (the service code
// as the layout writes it: 2.00 without the point).
void ServicoComIPI(TNota& N, const char* sCFOP)
{
  TProduto& P = Item(N);
  P.SetCFOP(QString::fromLatin1(sCFOP));
  P.Imposto()->ISSQN()->SetvBC(100);
  P.Imposto()->ISSQN()->SetvAliq(5);
  P.Imposto()->ISSQN()->SetvISSQN(5);
  P.Imposto()->ISSQN()->SetcMunFG(3550308);
  P.Imposto()->ISSQN()->SetcListServ(N.Versao() == tv200 ? QStringLiteral("1401") : QStringLiteral("14.01"));
  P.Imposto()->IPI()->SetCST(QStringLiteral("50"));
  P.Imposto()->IPI()->SetvBC(100);
  P.Imposto()->IPI()->SetpIPI(10);
  P.Imposto()->IPI()->SetvIPI(10);
  P.Imposto()->II()->SetvII(3);
}

// Layouts 3.10 and 4.00 want a service's IPI before its ISSQN (imposto: ICMS, IPI?, II? | IPI?,
// ISSQN); an imported service (CFOP 3933) gets no import tax, which no service admits. The
// documents validate against the published schemas.
TEST(OrdemDoLeiaute, ServicoComIPIAntesDoISSQN)
{
  for (const TVersao Versao : {tv400, tv310})
    for (const char* sCFOP : {"5933", "3933"}) {
      SCOPED_TRACE(std::string(NomeLayout(Versao)) + " / " + sCFOP);
      const TEscrita Escrita = EscreveAjustada(Versao, [sCFOP](TNota& N) { ServicoComIPI(N, sCFOP); });
      ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
      TXMLDocument Doc;
      Doc.LoadFromXML(Escrita.sXml);
      TXMLNode Imposto = Doc.DocumentElement().FindChild("infNFe").FindChild("det").FindChild("imposto");
      QStringList Filhos;
      for (int i = 0; i < Imposto.ChildNodesCount(); ++i)
        Filhos << Imposto.ChildNode(i).NodeName();
      EXPECT_EQ(Filhos.join(u' ').toStdString(), "IPI ISSQN PIS COFINS");
      const QStringList Esquemas =
          Versao == tv400 ? QStringList{"schemas/nfe-4.00/nfe_v4.00.xsd", "schemas/nfe-4.00-reform/nfe_v4.00.xsd"}
                          : QStringList{"schemas/nfe-3.10/nfe_v3.10.xsd"};
      for (const QString& sEsquema : Esquemas) {
        const QString sErros = ErrosDeEsquema(DocumentoParaEsquema(Escrita.sXml), ArquivoFixture(sEsquema));
        EXPECT_TRUE(sErros.isEmpty()) << sEsquema.toStdString() << ": " << sErros.toStdString();
      }
    }
}

const std::vector<TVersao> Todos = {tv400, tv310, tv200};

// The model's document as the writers build it and the rule of the published schema that refuses
// it, beside each case.
const TRecusa Recusas[] = {
    // imposto of layout 2.00: vTotTrib?, (ICMS, IPI?, II? | ISSQN): a service has no IPI.
    {"servico com IPI no 2.00",
     {tv200},
     [](TNota& N) { ServicoComIPI(N, "5933"); },
     "O elemento det/imposto/IPI está fora da ordem do leiaute: no início de imposto, o leiaute espera vTotTrib, "
     "ICMS ou ISSQN"},
    // prod: ..., (veicProd | med | arma | comb | nRECOPI)?
    {"veiculo e combustivel", Todos,
     [](TNota& N) {
       PreencheVeiculo(Item(N));
       Item(N).SetcProdANP(QStringLiteral("320101001"));
       Item(N).SetdescANP(QStringLiteral("GASOLINA"));
     },
     "O elemento det/prod/comb está fora da ordem do leiaute: depois de veicProd, o leiaute espera o fim de prod"},
    // ICMSSN900: orig, CSOSN, (modBC, vBC, pRedBC?, pICMS, vICMS)?, ...
    {"Simples Nacional 900 com base e sem aliquota", Todos,
     [](TNota& N) {
       N.Emitente()->SetCRT(QStringLiteral("1"));
       Item(N).Imposto()->ICMS()->SetCST(QStringLiteral("900"));
       Item(N).Imposto()->ICMS()->SetpICMS(0);
       Item(N).Imposto()->ICMS()->SetvICMS(0);
     },
     "O elemento det/imposto/ICMS/ICMSSN900/pICMS é obrigatório e está sem valor\n\r"
     "O elemento det/imposto/ICMS/ICMSSN900/vICMS é obrigatório e está sem valor"},
    // det: prod, imposto, ...
    {"documento so da reforma sem grupo do item",
     {tv400},
     [](TNota& N) {
       N.SetGeraTagsReforma(true);
       N.SetModalidade(QStringLiteral("F"));
     },
     "O elemento det/imposto é obrigatório e está sem valor"},
    // IBSCBSTot: vBCIBSCBS, gIBS?, gCBS?, gMono?, gEstornoCred?
    {"estorno de credito sem a base dos totais",
     {tv400},
     [](TNota& N) {
       N.SetGeraTagsReforma(true);
       ComIBSCBS(Item(N));
       N.SetDeveGerarTotaisEstCred(true);
       N.TotalIBSCBSTot()->SetvIBSEstCred(1.5);
     },
     "O elemento total/IBSCBSTot/vBCIBSCBS é obrigatório e está sem valor"},
    // IBSCBS: CST, cClassTrib, indDoacao?, (gIBSCBS | gIBSCBSMono | gTransfCred | gAjusteCompet)?, ...
    {"valores do IBS e da CBS com transferencia de credito",
     {tv400},
     [](TNota& N) {
       N.SetGeraTagsReforma(true);
       ComIBSCBS(Item(N));
       Item(N).Imposto()->SetIND_GIBSCBS(1);
       Item(N).Imposto()->SetIND_GTRANSFCRED(1);
     },
     "O elemento det/imposto/IBSCBS/gTransfCred está fora da ordem do leiaute: depois de gIBSCBS, o leiaute espera "
     "gEstornoCred, gCredPresOper, gCredPresIBSZFM ou o fim de IBSCBS"},
    // infNFe: ..., autXML{0,10}, det{1,990}, ...
    {"onze autorizados",
     {tv400},
     [](TNota& N) {
       for (int i = 0; i < 11; ++i)
         N.AutXML()->Novo()->SetCNPJCPF(QStringLiteral("1234567800%1").arg(i + 10));
     },
     "O elemento autXML[11] passa das 10 ocorrências que o leiaute admite"},
};

TEST(OrdemDoLeiaute, DocumentoQueOLeiauteRecusaEErroQueONomeia)
{ VerificaRecusas(Recusas); }

// The messages of the check for a written tree changed where the writers never change it: the
// element the content model refuses, with what the layout expects there; a required child left
// out; an item number repeated, which the layout's identity constraint refuses.
TEST(OrdemDoLeiaute, MensagensDeUmaArvoreMudada)
{
  TNota Nota;
  PreencheNotaMinima(Nota);
  const TEscrita Escrita = Escreve(Nota);
  ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
  const struct
  {
    std::function<void(pugi::xml_node)> Muda; // on infNFe
    const char* sErro;
  } Casos[] = {
      {[](pugi::xml_node Inf) {
         pugi::xml_node Ide = Inf.child("ide");
         Ide.insert_move_after(Ide.child("natOp"), Ide.child("mod"));
       },
       "O elemento ide/mod está fora da ordem do leiaute: depois de cNF, o leiaute espera natOp\n\r"
       "O elemento ide/natOp está fora da ordem do leiaute: depois de mod, o leiaute espera serie"},
      {[](pugi::xml_node Inf) { Inf.child("emit").remove_child("xNome"); },
       "O elemento emit/xNome é obrigatório e está sem valor"},
      {[](pugi::xml_node Inf) {
         pugi::xml_node Imposto = Inf.child("det").child("imposto");
         Imposto.insert_move_after(Imposto.child("ICMS"), Imposto.child("PIS"));
       },
       // (The reform's imposto may begin with PIS: its ICMS or ISSQN choice is optional.)
       "O elemento det/imposto/ICMS está fora da ordem do leiaute: depois de PIS, o leiaute espera PISST, COFINS, "
       "COFINSST, ICMSUFDest, IS, IBSCBS ou o fim de imposto"},
      {[](pugi::xml_node Inf) {
         Inf.child("ide").insert_child_before(pugi::node_pcdata, Inf.child("ide").child("mod")).set_value("55");
       },
       "O elemento ide é um grupo do leiaute e não admite texto"},
      {[](pugi::xml_node Inf) { Inf.child("det").remove_attribute("nItem"); },
       "O atributo nItem de det é obrigatório e está ausente"},
      {[](pugi::xml_node Inf) { Inf.child("ide").append_attribute("versao") = "4.00"; },
       "O atributo versao de ide não está previsto no leiaute"},
      {[](pugi::xml_node Inf) { Inf.insert_copy_after(Inf.child("det"), Inf.child("det")); },
       "O atributo nItem de det[2] repete o valor \"1\", que o leiaute não admite repetido"},
  };
  for (const auto& Caso : Casos) {
    SCOPED_TRACE(Caso.sErro);
    TXMLDocument Doc;
    ASSERT_TRUE(Doc.LoadFromXML(Escrita.sXml));
    const TXMLNode NFe = Doc.DocumentElement();
    Caso.Muda(NFe.DOMNode().child("infNFe"));
    try {
      TextoVerificado(NFe, TXMLNode(NFe.DOMNode().child("infNFe"), &Doc), TiposEsquemaNFe::Esquema400);
      ADD_FAILURE() << "texto admitido";
    } catch (const EEscritorNFe& Erro) {
      EXPECT_EQ(std::string(Erro.what()), Caso.sErro);
    }
  }
}

} // namespace ordem_do_leiaute

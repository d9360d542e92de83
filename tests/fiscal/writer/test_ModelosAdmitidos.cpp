// Ordinary models whose every value the layouts admit: a reference to a CT-e, a service item with
// its chargeability, a card or instant payment without integration data or with the acquirer's,
// all the print options, a contingency justified without a date, a volume of blanks or with a
// number between blanks. Each is written in every layout that has it and the text is valid
// against the published schema of the layout; where the layout has no room for the model, the
// writer refuses it with a text that names the element and starts with its first word.
#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/fiscal/writer/ItensLayouts.h"

#include "fiscal/nfe200/RegistroLeitoresNFe.h"

#include "tests/support/BancoTeste.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using TNota = TNotaFiscalEletronica;

// The published schemas of the layout: 4.00 in both editions.
QStringList EsquemasDoLayout(TVersao Versao)
{
  if (Versao == tv400)
    return {QStringLiteral("schemas/nfe-4.00/nfe_v4.00.xsd"), QStringLiteral("schemas/nfe-4.00-reform/nfe_v4.00.xsd")};
  return {Versao == tv310 ? QStringLiteral("schemas/nfe-3.10/nfe_v3.10.xsd")
                          : QStringLiteral("schemas/nfe-2.00/nfe_v2.00.xsd")};
}

const std::vector<TVersao> Todos = {tv400, tv310, tv200};
const std::vector<TVersao> Com310 = {tv400, tv310};

// A key of a CT-e (model 57).
const char* sChaveCTe = "35240112345678000195570010000012341000012345";

// The seven print options of the program, each set, as the options text of the layouts holds them.
const char* sSeteOpcoes = "PDESC=S;VDESC=S;TDESC=S;VTRANSP=S;SEMIPI=S;IDHSAIDA=S;IMPCRT=S";

void Observacao(TNota& N, const QString& sCampo, const QString& sTexto)
{
  TObsCont* Obs = N.ObsCont()->Novo();
  Obs->SetxCampo(sCampo);
  Obs->SetxTexto(sTexto);
}

void SeteOpcoes(TNota& N)
{
  for (const QString& sOpcao : QString::fromLatin1(sSeteOpcoes).split(u';'))
    Observacao(N, sOpcao.section(u'=', 0, 0), sOpcao.section(u'=', 1));
}

// A DPEC registration number, and the two fiscal observations beside which a reader of layouts
// 3.10 and 4.00 looks for it among the obsCont.
const char* sRegistroDPEC = "335240000012345";

void RegistroDPEC(TNota& N)
{
  N.SetRegDpec(QString::fromLatin1(sRegistroDPEC));
  for (const char* sCampo : {"F1", "F2"}) {
    TObsFisco* Obs = N.ObsFisco()->Novo();
    Obs->SetxCampo(QString::fromLatin1(sCampo));
    Obs->SetxTexto(QStringLiteral("OBSERVACAO DO FISCO"));
  }
}

// The item as a service whose ISS has the chargeability and incentive given.
void Servico(TNota& N, int nIndISS, int nIndIncentivo)
{
  TISSQN* Issqn = N.Produtos()->First()->Imposto()->ISSQN();
  Issqn->SetvBC(100);
  Issqn->SetvAliq(5);
  Issqn->SetvISSQN(5);
  Issqn->SetcMunFG(3550308);
  Issqn->SetcListServ(QStringLiteral("14.01"));
  Issqn->SetindISS(nIndISS);
  Issqn->SetindIncentivo(nIndIncentivo);
}

// A credit card payment of the whole total under the card rules of 2023, without card data.
void Cartao(TNota& N, int nTpIntegra)
{
  N.SetVigencia_NT2023_004(true);
  TTPag* Pag = N.Pag()->Novo();
  Pag->SettPag(3);
  Pag->SetvPag(100);
  Pag->card()->SettpIntegra(nTpIntegra);
}

// The same payment with the acquirer's data: its CNPJ, the card brand and the authorisation code.
void CartaoComCredenciadora(TNota& N, int nTpIntegra)
{
  Cartao(N, nTpIntegra);
  Tcard* Card = N.Pag()->First()->card();
  Card->SetCNPJ(QStringLiteral("11222333000181"));
  Card->SettBand(1);
  Card->SetcAut(QStringLiteral("AUT123"));
}

// An instant payment (PIX) of the whole total under the card rules of 2023, with the acquirer's
// CNPJ and the authorisation code.
void PixComCredenciadora(TNota& N, int nTpIntegra)
{
  N.SetVigencia_NT2023_004(true);
  TTPag* Pag = N.Pag()->Novo();
  Pag->SettPag(17);
  Pag->SetvPag(100);
  Tcard* Card = Pag->card();
  Card->SettpIntegra(nTpIntegra);
  Card->SetCNPJ(QStringLiteral("11222333000181"));
  Card->SetcAut(QStringLiteral("PIX0001"));
}

void Contingencia(TNota& N, TFormaEmissao Forma)
{
  N.Identificacao()->SettpEmis(Forma);
  N.Identificacao()->SetxJust(QStringLiteral("SEFAZ FORA DO AR DESDE AS DEZ HORAS"));
}

void Frete(TNota& N, int nQuantidade)
{
  TFrete* F = N.Frete();
  F->SetmodFrete(pcEmitente);
  F->SetqVol(nQuantidade);
  F->Setesp(QStringLiteral("   "));
  F->Setmarca(QStringLiteral(" \t "));
  F->SetnVol(QStringLiteral("  "));
}

struct TEsperado
{
  std::vector<const char*> Caminho; // below infNFe; "@filhos" last for the child tags
  QString sValor;
};

struct TCaso
{
  const char* sNome;
  std::vector<TVersao> Layouts;
  std::function<void(TNota&)> Ajusta;
  std::vector<TEsperado> Esperados;
};

// The card of CartaoComCredenciadora, written as not integrated with the acquirer's data.
const std::vector<TEsperado> CartaoNaoIntegradoComCredenciadora = {
    {{"pag", "detPag", "card", "@filhos"}, "tpIntegra CNPJ tBand cAut"},
    {{"pag", "detPag", "card", "tpIntegra"}, "2"},
    {{"pag", "detPag", "card", "CNPJ"}, "11222333000181"},
    {{"pag", "detPag", "card", "tBand"}, "01"},
    {{"pag", "detPag", "card", "cAut"}, "AUT123"}};

// The instant payment of PixComCredenciadora, written as not integrated with the acquirer's data.
const std::vector<TEsperado> PixNaoIntegradoComCredenciadora = {
    {{"pag", "detPag", "@filhos"}, "tPag vPag card"},
    {{"pag", "detPag", "card", "@filhos"}, "tpIntegra CNPJ cAut"},
    {{"pag", "detPag", "card", "tpIntegra"}, "2"},
    {{"pag", "detPag", "card", "CNPJ"}, "11222333000181"},
    {{"pag", "detPag", "card", "cAut"}, "PIX0001"}};

const TCaso Casos[] = {
    {"referencia a um CT-e",
     Todos,
     [](TNota& N) { N.Identificacao()->NFref()->Novo()->SetrefCTe(QString::fromLatin1(sChaveCTe)); },
     {{{"ide", "NFref", "@filhos"}, "refCTe"}, {{"ide", "NFref", "refCTe"}, sChaveCTe}}},
    // A CT-e key of blanks is no reference: the NF-e key beside it is the entry's reference.
    {"referencia a uma NF-e com a do CT-e em branco",
     Todos,
     [](TNota& N) {
       TNFref* Ref = N.Identificacao()->NFref()->Novo();
       Ref->SetrefNFe(QStringLiteral("35240112345678000195550010000012341000012345"));
       Ref->SetrefCTe(QStringLiteral("   "));
     },
     {{{"ide", "NFref", "@filhos"}, "refNFe"}}},
    {"servico exigivel com incentivo",
     Com310,
     [](TNota& N) { Servico(N, 2, 1); },
     {{{"det", "imposto", "ISSQN", "indISS"}, "2"}, {{"det", "imposto", "ISSQN", "indIncentivo"}, "1"}}},
    {"servico com exigibilidade suspensa sem incentivo informado",
     Com310,
     [](TNota& N) { Servico(N, 6, 0); },
     {{{"det", "imposto", "ISSQN", "indISS"}, "6"}, {{"det", "imposto", "ISSQN", "indIncentivo"}, "2"}}},
    {"cartao sem dados de integracao",
     {tv400},
     [](TNota& N) { Cartao(N, 0); },
     {{{"pag", "detPag", "card", "@filhos"}, "tpIntegra tBand"}, {{"pag", "detPag", "card", "tpIntegra"}, "2"}}},
    {"cartao integrado", {tv400}, [](TNota& N) { Cartao(N, 1); }, {{{"pag", "detPag", "card", "tpIntegra"}, "1"}}},
    // A card without integration given is written as not integrated (2), and keeps the acquirer's
    // data as a card given 2 does.
    {"cartao com credenciadora sem integracao informada",
     {tv400},
     [](TNota& N) { CartaoComCredenciadora(N, 0); },
     CartaoNaoIntegradoComCredenciadora},
    {"cartao com credenciadora nao integrado",
     {tv400},
     [](TNota& N) { CartaoComCredenciadora(N, 2); },
     CartaoNaoIntegradoComCredenciadora},
    // An instant payment follows the same rule: without integration given, not integrated (2)
    // with the acquirer's CNPJ and authorisation.
    {"pix com credenciadora sem integracao informada",
     {tv400},
     [](TNota& N) { PixComCredenciadora(N, 0); },
     PixNaoIntegradoComCredenciadora},
    {"pix com credenciadora nao integrado",
     {tv400},
     [](TNota& N) { PixComCredenciadora(N, 2); },
     PixNaoIntegradoComCredenciadora},
    {"pix sem credenciadora",
     {tv400},
     [](TNota& N) {
       PixComCredenciadora(N, 0);
       N.Pag()->First()->card()->SetCNPJ(QString());
     },
     {{{"pag", "detPag", "@filhos"}, "tPag vPag"}}},
    {"as sete opcoes de impressao",
     Todos,
     SeteOpcoes,
     {{{"infAdic", "obsCont", "xTexto"}, "PDESC=S;VDESC=S;TDESC=S;VTRANSP=S;SEMIPI=S;IDHSAIDA=S"}}},
    {"as sete opcoes de impressao e o registro DPEC",
     Todos,
     [](TNota& N) {
       SeteOpcoes(N);
       RegistroDPEC(N);
     },
     {{{"infAdic", "obsCont", "xTexto"}, "PDESC=S;VDESC=S;TDESC=S;VTRANSP=S;SEMIPI=S;IDHSAIDA=S"}}},
    {"contingencia FS justificada sem data",
     {tv200},
     [](TNota& N) { Contingencia(N, feContingenciaOFF); },
     {{{"ide", "@filhos"},
       "cUF cNF natOp indPag mod serie nNF dEmi tpNF cMunFG tpImp tpEmis cDV tpAmb finNFe procEmi verProc dhCont "
       "xJust"},
      {{"ide", "dhCont"}, "2024-03-05T14:07:09"},
      {{"ide", "xJust"}, "SEFAZ FORA DO AR DESDE AS DEZ HORAS"}}},
    {"contingencia DPEC justificada sem data",
     {tv200},
     [](TNota& N) { Contingencia(N, feDPEC); },
     {{{"ide", "dhCont"}, "2024-03-05T14:07:09"}, {{"ide", "xJust"}, "SEFAZ FORA DO AR DESDE AS DEZ HORAS"}}},
    {"contingencia SCAN justificada sem data",
     {tv200},
     [](TNota& N) { Contingencia(N, feContingenciaSCAN); },
     {{{"ide", "dhCont"}, "2024-03-05T14:07:09"}, {{"ide", "xJust"}, "SEFAZ FORA DO AR DESDE AS DEZ HORAS"}}},
    {"volume so de brancos", Todos, [](TNota& N) { Frete(N, 0); }, {{{"transp", "@filhos"}, "modFrete"}}},
    {"volume com quantidade e o resto em branco",
     Todos,
     [](TNota& N) { Frete(N, 2); },
     {{{"transp", "@filhos"}, "modFrete vol"}, {{"transp", "vol", "@filhos"}, "qVol"}}},
    {"numero do volume entre brancos",
     Todos,
     [](TNota& N) {
       Frete(N, 0);
       N.Frete()->SetnVol(QStringLiteral(" 12 "));
     },
     {{{"transp", "vol", "@filhos"}, "nVol"}, {{"transp", "vol", "nVol"}, "12"}}},
};

TEST(ModelosAdmitidos, EscritoEValidoEmCadaLeiaute)
{
  for (const TCaso& Caso : Casos)
    for (const TVersao Versao : Caso.Layouts) {
      SCOPED_TRACE(std::string(Caso.sNome) + " / " + NomeLayout(Versao));
      const TEscrita Escrita = EscreveAjustada(Versao, Caso.Ajusta);
      if (!Escrita.bOk) {
        ADD_FAILURE() << "recusado: " << Escrita.sErro.toStdString();
        continue;
      }
      for (const QString& sEsquema : EsquemasDoLayout(Versao)) {
        const QString sErros = ErrosDeEsquema(DocumentoParaEsquema(Escrita.sXml), ArquivoFixture(sEsquema));
        EXPECT_TRUE(sErros.isEmpty()) << sEsquema.toStdString() << ": " << sErros.toStdString();
      }
      for (const TEsperado& E : Caso.Esperados)
        EXPECT_EQ(Obtido(Escrita.sXml, E.Caminho).toStdString(), E.sValor.toStdString()) << E.Caminho.front();
    }
}

// The texts of the OBSZEP observations of a written document, in their order.
QStringList TextosOBSZEP(const QString& sXml)
{
  TXMLDocument Doc;
  Doc.LoadFromXML(sXml);
  const TXMLNode InfAdic = Doc.DocumentElement().FindChild("infNFe").FindChild("infAdic");
  QStringList Textos;
  for (int i = 0; i < InfAdic.ChildNodesCount(); ++i)
    if (const TXMLNode Obs = InfAdic.ChildNode(i);
        Obs.NodeName() == u"obsCont" && Obs.GetAttribute("xCampo") == u"OBSZEP")
      Textos << Obs.FindChild("xTexto").Text();
  return Textos;
}

// Options that do not fit the 60 characters of one observation go into the next ones, cut between
// options: each option stays whole, and the reader of each layout reads every one back, also with
// a DPEC registration written after them. The registration comes back where the layout's writer
// carries it as its reader looks for it: layout 2.00 in its obsFisco, layout 4.00 in the obsCont
// after the options beside two obsFisco; the writer of layout 3.10 writes no obsFisco, so its
// reader leaves the registration unread.
TEST(ModelosAdmitidos, OpcoesDeImpressaoEmObservacoesQueCabem)
{
  RegistraLeitoresNFe();
  for (const bool bRegistro : {false, true})
    for (const TVersao Versao : Todos) {
      SCOPED_TRACE(std::string(NomeLayout(Versao)) + (bRegistro ? " com registro DPEC" : ""));
      const TEscrita Escrita = EscreveAjustada(Versao, [bRegistro](TNota& N) {
        SeteOpcoes(N);
        if (bRegistro)
          RegistroDPEC(N);
      });
      EXPECT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
      const QStringList Textos = TextosOBSZEP(Escrita.sXml);
      EXPECT_EQ(Textos.join(u'|').toStdString(), "PDESC=S;VDESC=S;TDESC=S;VTRANSP=S;SEMIPI=S;IDHSAIDA=S|IMPCRT=S");
      EXPECT_EQ(Textos.join(u';').toStdString(), sSeteOpcoes);
      TNota Lida;
      QString sErro;
      ASSERT_FALSE(XMLParaNota(Escrita.sXml, Lida, sErro)) << sErro.toStdString();
      EXPECT_TRUE(Lida.ImpPerDesc());
      EXPECT_TRUE(Lida.ImpValDesc());
      EXPECT_TRUE(Lida.ImpTotDesc());
      EXPECT_EQ(Lida.TranspBranco(), "S");
      EXPECT_TRUE(Lida.NaoImpIPIItem());
      EXPECT_TRUE(Lida.ImpDtHrSaida());
      EXPECT_EQ(Lida.ImpCRT(), "S");
      EXPECT_EQ(Lida.ObsCont()->Count(), 7);
      EXPECT_EQ(Lida.RegDpec().toStdString(), bRegistro && Versao != tv310 ? sRegistroDPEC : "");
    }
}

const TRecusa Recusas[] = {
    // NFref: a choice of one reference.
    {"CT-e e NF-e na mesma referencia", Todos,
     [](TNota& N) {
       TNFref* Ref = N.Identificacao()->NFref()->Novo();
       Ref->SetrefNFe(QStringLiteral("35240112345678000195550010000012341000012345"));
       Ref->SetrefCTe(QString::fromLatin1(sChaveCTe));
     },
     "O elemento ide/NFref/refCTe está fora da ordem do leiaute: depois de refNFe, o leiaute espera o fim de NFref"},
    // card/tpIntegra: 1 or 2.
    {"integracao do cartao sem codigo",
     {tv400},
     [](TNota& N) { Cartao(N, 5); },
     "O elemento pag/detPag/card/tpIntegra tem um valor que o leiaute não admite (\"5\")"},
    // obsCont: at most 10, with a text of at most 60 characters.
    {"nove observacoes de pagamento e as opcoes",
     {tv400},
     [](TNota& N) {
       for (int i = 1; i <= 9; ++i)
         Observacao(N, QStringLiteral("PAG"), QStringLiteral("PARCELA %1").arg(i));
       SeteOpcoes(N);
     },
     "O elemento infAdic/obsCont[11] passa das 10 ocorrências que o leiaute admite"},
    {"opcao maior que uma observacao", Todos,
     [](TNota& N) {
       Observacao(N, QStringLiteral("PDESC"), QStringLiteral("S"));
       Observacao(N, QStringLiteral("OBS"), QString(60, u'X'));
     },
     "O elemento infAdic/obsCont[2]/xTexto tem um valor que o leiaute não admite (64 caracteres, no máximo 60)"},
    // infNFe/@Id: "NFe" and the 44 characters of the key.
    {"chave que nao e de 44 digitos", Todos, [](TNota& N) { N.SetChaveDeAcesso(QStringLiteral("123")); },
     "O atributo Id de infNFe tem um valor que o leiaute não admite (\"NFe123\")"},
};

TEST(ModelosAdmitidos, SemLugarNoLeiauteEhRecusadoPeloElemento) { VerificaRecusas(Recusas); }

} // namespace

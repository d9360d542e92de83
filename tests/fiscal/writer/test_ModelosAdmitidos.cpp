// Ordinary models whose every value the layouts admit: a reference to a CT-e, a service item with
// its chargeability, a card or instant payment without integration data or with the acquirer's,
// all the print options, a contingency justified without a date, a volume of blanks or with a
// number between blanks. Each is written in every layout that has it and the text is valid
// against the published schema of the layout; where the layout has no room for the model, the
// writer refuses it with a text that names the element and starts with its first word. The print
// options and the DPEC registration, beside free observations of every kind, are read back by the
// reader of each layout.
#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/fiscal/writer/ItensLayouts.h"

#include "fiscal/nfe200/RegistroLeitoresNFe.h"

#include "tests/support/BancoTeste.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace modelos_admitidos {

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

// The options of a text "KEY=value;KEY=value" as the model's observations, in its order.
void Opcoes(TNota& N, const char* sOpcoes)
{
  for (const QString& sOpcao : QString::fromLatin1(sOpcoes).split(u';', Qt::SkipEmptyParts))
    Observacao(N, sOpcao.section(u'=', 0, 0), sOpcao.section(u'=', 1));
}

void SeteOpcoes(TNota& N) { Opcoes(N, sSeteOpcoes); }

// A DPEC registration number.
const char* sRegistroDPEC = "335240000012345";

// Two fiscal observations: beside them another issuer's document of layouts 3.10 and 4.00 keeps a
// DPEC registration in the obsCont after the options.
void ObservacoesDoFisco(TNota& N)
{
  for (const char* sCampo : {"F1", "F2"}) {
    TObsFisco* Obs = N.ObsFisco()->Novo();
    Obs->SetxCampo(QString::fromLatin1(sCampo));
    Obs->SetxTexto(QStringLiteral("OBSERVACAO DO FISCO"));
  }
}

void RegistroDPEC(TNota& N)
{
  N.SetRegDpec(QString::fromLatin1(sRegistroDPEC));
  ObservacoesDoFisco(N);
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
     {{{"infAdic", "obsCont", "xTexto"}, "PDESC=S;VDESC=S;TDESC=S;VTRANSP=S;SEMIPI=S;IDHSAIDA=S;"}}},
    {"as sete opcoes de impressao e o registro DPEC",
     Todos,
     [](TNota& N) {
       SeteOpcoes(N);
       RegistroDPEC(N);
     },
     {{{"infAdic", "obsCont", "xTexto"}, "PDESC=S;VDESC=S;TDESC=S;VTRANSP=S;SEMIPI=S;IDHSAIDA=S;"}}},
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

// The pieces of the options text of a written document, in their order: the obsCont "OBSZEP" and
// the ones right after it named OBSZEP2, OBSZEP3 and so on.
QStringList PedacosOBSZEP(const QString& sXml)
{
  TXMLDocument Doc;
  Doc.LoadFromXML(sXml);
  const TXMLNode InfAdic = Doc.DocumentElement().FindChild("infNFe").FindChild("infAdic");
  QStringList Pedacos;
  for (int i = 0; i < InfAdic.ChildNodesCount(); ++i) {
    const TXMLNode Obs = InfAdic.ChildNode(i);
    if (Obs.NodeName() != u"obsCont")
      continue;
    const QString sCampo = Obs.GetAttribute("xCampo");
    const QString sEsperado =
        Pedacos.isEmpty() ? QStringLiteral("OBSZEP") : QStringLiteral("OBSZEP") + QString::number(Pedacos.size() + 1);
    if (sCampo == sEsperado)
      Pedacos << Obs.FindChild("xTexto").Text();
    else if (!Pedacos.isEmpty())
      break;
  }
  return Pedacos;
}

// A free observation whose ";" falls where a text of 60 characters ends, one with a blank after
// its ";", a short one with a ";" and one longer than an obsCont holds.
const char* sPortao = "ENTREGAR SOMENTE APOS CONFIRMACAO TELEFONICA COM O SETOR;PORTAO 2";
const char* sPortaria = "RECEBIMENTO DE SEGUNDA A SEXTA DAS 8 AS 17 HORAS; PORTARIA B";
const char* sFragil = "VIDRO;FRAGIL";
const char* sLonga = "MERCADORIA CONFERIDA NA DOCA 3 PELO SETOR DE RECEBIMENTO, LACRES 0012345 E 0012346 INTACTOS, "
                     "VOLUMES SEM AVARIA, PALETES DEVOLVIDOS AO TRANSPORTADOR NO ATO";

// The seven options with other values than "S".
const char* sOpcoesMistas = "PDESC=N;VDESC=S;TDESC=N;VTRANSP=1;SEMIPI=N;IDHSAIDA=S;IMPCRT=2";

// The print options a reader gives back. Without any option the program writes no marker of its
// options in layouts 4.00 and 3.10, and its 2.00 text may hold only payments: whether the total
// discount is printed is then the readers' choice for other issuers' documents, not compared.
struct TOpcoesLidas
{
  bool bPerDesc, bValDesc;
  std::optional<bool> bTotDesc;
  bool bSemIPI, bDtHrSaida;
  const char* sTransp;
  const char* sCRT;
};
const TOpcoesLidas Sete = {true, true, true, true, true, "S", "S"};
const TOpcoesLidas Mistas = {false, true, false, false, true, "1", "2"};
const TOpcoesLidas Nenhuma = {false, false, std::nullopt, false, false, "", "N"};

using TObservacoes = std::vector<std::pair<const char*, const char*>>;

struct TCasoOpcoes
{
  const char* sNome;
  TObservacoes Antes;  // the model's observations before its options
  const char* sOpcoes; // the options, "" for none
  TObservacoes Depois; // and after them
  const char* sRegistro;
  TOpcoesLidas Lidas;
  const char* sPedacos = nullptr; // the pieces of layouts 4.00 and 3.10 joined by "|", where shown
  bool bObsFisco = false;         // ObservacoesDoFisco too (written by layout 4.00)
  // Layouts 4.00 and 3.10 leave the options no room to stay whole among their ten obsCont: the
  // fewest pieces, cut where they must.
  bool bSemEspacoParaInteiras = false;
};

const TObservacoes DoisPagamentos = {{"PAG", "BOLETO"}, {"PAG", "CARTAO"}};

// A free observation of 52 characters: with its field and ";" the options start at character 58,
// and the fewest pieces would cut PDESC after its "PDE".
const char* s52 = "ENTREGA AGENDADA COM O SR JOAO NA PORTARIA PRINCIPAL";
const TObservacoes SetePagamentosEObservacao = {{"PAG", "P1"}, {"PAG", "P2"}, {"PAG", "P3"}, {"PAG", "P4"},
                                                {"PAG", "P5"}, {"PAG", "P6"}, {"PAG", "P7"}, {"OBS", s52}};

// The seven options cut after the sixth: each option stays whole.
const char* sSetePedacos = "PDESC=S;VDESC=S;TDESC=S;VTRANSP=S;SEMIPI=S;IDHSAIDA=S;|IMPCRT=S";

const TCasoOpcoes CasosOpcoes[] = {
    {"as sete opcoes", {}, sSeteOpcoes, {}, "", Sete, sSetePedacos},
    {"as sete opcoes e o registro", {}, sSeteOpcoes, {}, sRegistroDPEC, Sete, sSetePedacos},
    {"as sete opcoes, o registro e as observacoes do fisco", {}, sSeteOpcoes, {}, sRegistroDPEC, Sete, nullptr, true},
    {"';' no fim de 60 caracteres antes das opcoes", {{"OBS", sPortao}}, sOpcoesMistas, {}, sRegistroDPEC, Mistas},
    {"';' longe de um corte depois das opcoes", {}, sOpcoesMistas, {{"OBS", sFragil}}, "", Mistas},
    {"branco depois do ';'", {{"OBS", sPortaria}}, sSeteOpcoes, {}, sRegistroDPEC, Sete},
    {"observacao longa", {}, sSeteOpcoes, {{"OBS", sLonga}}, sRegistroDPEC, Sete},
    {"registro sem opcoes", {}, "", {}, sRegistroDPEC, Nenhuma},
    {"registro depois de dois pagamentos sem opcoes", DoisPagamentos, "", {}, sRegistroDPEC, Nenhuma},
    {"pagamentos, opcoes, ';' no fim de 60 caracteres e registro",
     DoisPagamentos,
     sOpcoesMistas,
     {{"OBS", sPortao}},
     sRegistroDPEC,
     Mistas},
    // One piece more than the fewest keeps every option whole.
    {"sete opcoes depois de uma observacao de 52 caracteres",
     {{"OBS", s52}},
     sSeteOpcoes,
     {},
     "",
     Sete,
     "OBS=ENTREGA AGENDADA COM O SR JOAO NA PORTARIA PRINCIPAL;|PDESC=S;VDESC=S;TDESC=S;VTRANSP=S;SEMIPI=S;"
     "IDHSAIDA=S;|IMPCRT=S"},
    {"pagamentos, observacao de 52 caracteres, sete opcoes e registro",
     DoisPagamentos,
     sSeteOpcoes,
     {{"OBS", s52}},
     sRegistroDPEC,
     Sete,
     "PDESC=S;VDESC=S;TDESC=S;VTRANSP=S;SEMIPI=S;IDHSAIDA=S;|IMPCRT=S;|OBS=ENTREGA AGENDADA COM O SR JOAO NA "
     "PORTARIA PRINCIPAL"},
    // Seven payments and the registration leave two obsCont: the options take them, cut where the
    // fewest pieces are cut, and the document stays valid.
    {"sete pagamentos, observacao de 52 caracteres, sete opcoes e registro",
     SetePagamentosEObservacao,
     sSeteOpcoes,
     {},
     sRegistroDPEC,
     Sete,
     "OBS=ENTREGA AGENDADA COM O SR JOAO NA PORTARIA PRINCIPAL;PDE|SC=S;VDESC=S;TDESC=S;VTRANSP=S;SEMIPI=S;"
     "IDHSAIDA=S;IMPCRT=S",
     false,
     true},
    // Payments alone beside two fiscal observations: no registration is read from them.
    {"dois pagamentos e as observacoes do fisco, sem opcoes nem registro",
     DoisPagamentos,
     "",
     {},
     "",
     Nenhuma,
     nullptr,
     true},
};

// What the program writes it reads back: the model of the case is written in the layout, is valid
// against the published schemas, its options text comes whole out of its pieces (each at most the
// 60 characters of an obsCont), and the layout's reader gives back every option and the DPEC
// registration, whatever the free observations beside them hold.
void VerificaIdaEVolta(const TCasoOpcoes& Caso, TVersao Versao)
{
  // The options text as the layouts define it: every observation as field=text, in the model's
  // order, those of payments apart in layouts 4.00 and 3.10.
  QStringList Entradas;
  const auto Observacoes = [&Entradas, Versao](TNota& N, const TObservacoes& Lista) {
    for (const auto& [sCampo, sTexto] : Lista) {
      Observacao(N, QString::fromLatin1(sCampo), QString::fromLatin1(sTexto));
      if (Versao == tv200 || std::string_view(sCampo) != "PAG")
        Entradas << QString::fromLatin1(sCampo) + u'=' + QString::fromLatin1(sTexto);
    }
  };
  const TEscrita Escrita = EscreveAjustada(Versao, [&](TNota& N) {
    Observacoes(N, Caso.Antes);
    Opcoes(N, Caso.sOpcoes);
    if (*Caso.sOpcoes)
      Entradas << QString::fromLatin1(Caso.sOpcoes);
    Observacoes(N, Caso.Depois);
    N.SetRegDpec(QString::fromLatin1(Caso.sRegistro));
    if (Caso.bObsFisco)
      ObservacoesDoFisco(N);
  });
  ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
  for (const QString& sEsquema : EsquemasDoLayout(Versao)) {
    const QString sErros = ErrosDeEsquema(DocumentoParaEsquema(Escrita.sXml), ArquivoFixture(sEsquema));
    EXPECT_TRUE(sErros.isEmpty()) << sEsquema.toStdString() << ": " << sErros.toStdString();
  }
  const QStringList Pedacos = PedacosOBSZEP(Escrita.sXml);
  EXPECT_EQ(Pedacos.join(QString()).toStdString(), Entradas.join(u';').toStdString());
  if (Caso.sPedacos && Versao != tv200)
    EXPECT_EQ(Pedacos.join(u'|').toStdString(), Caso.sPedacos);
  // No option is cut in two: a program that reads one piece reads its options whole.
  const bool bInteiras = !Caso.bSemEspacoParaInteiras || Versao == tv200;
  for (const QString& sOpcao : QString::fromLatin1(bInteiras ? Caso.sOpcoes : "").split(u';', Qt::SkipEmptyParts))
    EXPECT_TRUE(std::any_of(Pedacos.begin(), Pedacos.end(), [&sOpcao](const QString& sPedaco) {
      return sPedaco.split(u';').contains(sOpcao);
    })) << sOpcao.toStdString();

  TNota Lida;
  QString sErro;
  ASSERT_FALSE(XMLParaNota(Escrita.sXml, Lida, sErro)) << sErro.toStdString();
  EXPECT_EQ(Lida.ImpPerDesc(), Caso.Lidas.bPerDesc);
  EXPECT_EQ(Lida.ImpValDesc(), Caso.Lidas.bValDesc);
  if (Caso.Lidas.bTotDesc)
    EXPECT_EQ(Lida.ImpTotDesc(), *Caso.Lidas.bTotDesc);
  EXPECT_EQ(Lida.NaoImpIPIItem(), Caso.Lidas.bSemIPI);
  EXPECT_EQ(Lida.ImpDtHrSaida(), Caso.Lidas.bDtHrSaida);
  EXPECT_EQ(Lida.TranspBranco().toStdString(), Caso.Lidas.sTransp);
  EXPECT_EQ(Lida.ImpCRT().toStdString(), Caso.Lidas.sCRT);
  EXPECT_EQ(Lida.RegDpec().toStdString(), Caso.sRegistro);
  // Each option comes back as an observation of the model, in its order (the payments apart).
  QStringList OpcoesLidas;
  for (const auto& Obs : *Lida.ObsCont())
    if (!Obs->xCampo().startsWith(u"PAG"))
      OpcoesLidas << Obs->xCampo() + u'=' + Obs->xTexto();
  EXPECT_EQ(OpcoesLidas.join(u';').toStdString(), Caso.sOpcoes);
}

TEST(ModelosAdmitidos, OpcoesERegistroDPECLidosDeVolta)
{
  RegistraLeitoresNFe();
  for (const TCasoOpcoes& Caso : CasosOpcoes)
    for (const TVersao Versao : Todos) {
      SCOPED_TRACE(std::string(Caso.sNome) + " / " + NomeLayout(Versao));
      VerificaIdaEVolta(Caso, Versao);
    }
}

void ObservacaoDe600(TNota& N)
{
  Observacao(N, QStringLiteral("PDESC"), QStringLiteral("S"));
  Observacao(N, QStringLiteral("OBS"), QString(600, u'X'));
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
     "A observação OBSZEP2 (\"IMPCRT=S\") não cabe no documento: o leiaute admite 10 obsCont em infAdic e o "
     "documento teria 11."},
    // An option and an observation of 600 characters: ten pieces of 60 and an eleventh.
    {"observacao maior que as dez observacoes", {tv400}, ObservacaoDe600,
     "A observação OBSZEP11 (\"XXXXXXXXXXXX\") não cabe no documento: o leiaute admite 10 obsCont em infAdic e o "
     "documento teria 11."},
    {"observacao maior que as dez observacoes", {tv310, tv200}, ObservacaoDe600,
     "O elemento infAdic/obsCont[11] passa das 10 ocorrências que o leiaute admite"},
    // infNFe/@Id: "NFe" and the 44 characters of the key.
    {"chave que nao e de 44 digitos", Todos, [](TNota& N) { N.SetChaveDeAcesso(QStringLiteral("123")); },
     "O atributo Id de infNFe tem um valor que o leiaute não admite (\"NFe123\")"},
};

TEST(ModelosAdmitidos, SemLugarNoLeiauteEhRecusadoPeloElemento) { VerificaRecusas(Recusas); }

} // namespace modelos_admitidos

// The writers' document check (TextoVerificado, what every layout writer runs on its tree before it
// hands a text out) agrees with libxml2 and the published schemas: whenever libxml2 refuses a
// document, the check refuses it, so that a text the writer hands out is one libxml2 accepts. The
// documents: the infNFe of every public sample of layouts 4.00, 3.10 and 2.00, the documents the
// writer writes from those samples and from the minimal model of each layout, and each written one
// with one element of a table moved (past its next sibling), duplicated or dropped in its tree.
#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/VerificacaoDocumento.h"
#include "fiscal/xml/XMLDocument.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/fiscal/writer/IdaEVoltaAmostras.h"

#include "tests/support/BancoTeste.h"

#include <QDir>

#include <pugixml.hpp>

#include <cstring>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace concordancia_esquema {

// A layout: the check's tables and the schema libxml2 validates against (4.00: the edition of
// the consumption-tax reform, whose types and content models the check uses).
struct TLeiaute
{
  const char* sVersao;
  const TiposEsquemaNFe::TEsquema& Esquema;
  const char* sXsd;
};

const TLeiaute Leiautes[] = {
    {"4.00", TiposEsquemaNFe::Esquema400, "schemas/nfe-4.00-reform/nfe_v4.00.xsd"},
    {"3.10", TiposEsquemaNFe::Esquema310, "schemas/nfe-3.10/nfe_v3.10.xsd"},
    {"2.00", TiposEsquemaNFe::Esquema200, "schemas/nfe-2.00/nfe_v2.00.xsd"},
};

// The elements changed, by their path below infNFe ("*": the first child element, whatever its
// name); each is changed where a document has it.
const char* const Elementos[] = {
    "ide/cUF",
    "ide/natOp",
    "ide/dEmi",
    "ide/dhEmi",
    "ide/tpEmis",
    "ide/finNFe",
    "ide/indFinal",
    "ide/indPres",
    "ide/NFref",
    "ide/verProc",
    "emit/CNPJ",
    "emit/xNome",
    "emit/xFant",
    "emit/enderEmit",
    "emit/enderEmit/xLgr",
    "emit/IE",
    "emit/CRT",
    "dest/enderDest/nro",
    "dest/indIEDest",
    "dest/IE",
    "det",
    "det/prod/cEAN",
    "det/prod/NCM",
    "det/prod/CFOP",
    "det/prod/indTot",
    "det/imposto/ICMS",
    "det/imposto/ICMS/*/CST",
    "det/imposto/ICMS/*/CSOSN",
    "det/imposto/IPI",
    "det/imposto/IPI/cEnq",
    "det/imposto/PIS/*/vPIS",
    "det/imposto/COFINS",
    "det/imposto/IBSCBS",
    "det/imposto/IBSCBS/gIBSCBS/gCBS",
    "det/infAdProd",
    "total/ICMSTot/vNF",
    "transp/modFrete",
    "transp/vol",
    "cobr/dup",
    "pag/detPag/tPag",
    "infAdic/infCpl",
    "infRespTec/CNPJ",
};

enum class TMudanca { Nenhuma, Movido, Duplicado, Retirado };

const char* NomeMudanca(TMudanca Mudanca)
{
  switch (Mudanca) {
  case TMudanca::Nenhuma: return "sem mudança";
  case TMudanca::Movido: return "movido";
  case TMudanca::Duplicado: return "duplicado";
  case TMudanca::Retirado: return "retirado";
  }
  return "";
}

// A document: the text of its NFe with the infNFe alone (the signature and the supplementary
// information stand outside what the check reads) and its layout.
struct TDocumento
{
  std::string sNome;
  QString sNFe;
  const TLeiaute* Leiaute;
  bool bEscrito; // written by the writer
};

const TLeiaute* LeiauteDaVersao(const char* sVersao)
{
  for (const TLeiaute& Leiaute : Leiautes)
    if (std::strcmp(Leiaute.sVersao, sVersao) == 0)
      return &Leiaute;
  return nullptr;
}

// The NFe of the text (bare, in nfeProc or in a lot) reduced to its infNFe; null Leiaute for a
// text without one of the three layouts.
TDocumento Documento(const std::string& sNome, const QString& sTexto, bool bEscrito)
{
  pugi::xml_document Doc;
  EXPECT_TRUE(Doc.load_string(sTexto.toUtf8().constData())) << sNome;
  const pugi::xml_node Inf =
      Doc.find_node([](const pugi::xml_node& No) { return std::strcmp(No.name(), "infNFe") == 0; });
  pugi::xml_document Reduzido;
  pugi::xml_node NFe = Reduzido.append_child("NFe");
  NFe.append_attribute("xmlns") = "http://www.portalfiscal.inf.br/nfe";
  NFe.append_copy(Inf);
  return {sNome, TextoDoNo(NFe), LeiauteDaVersao(Inf.attribute("versao").value()), bEscrito};
}

// Every public sample of the three layouts as it is and as the writer writes it from the model
// read from it; the minimal model of each layout written.
std::vector<TDocumento> Documentos()
{
  std::vector<TDocumento> Lista;
  for (const char* sPasta : {"nfe-4.00", "nfe-3.10", "nfe-2.00"}) {
    const QDir Dir(ArquivoFixture(QStringLiteral("samples/") + QString::fromLatin1(sPasta)));
    for (const QString& sArquivo : Dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
      const std::string sNome = std::string(sPasta) + "/" + sArquivo.toStdString();
      const QString sTexto = TextoFixture(QStringLiteral("samples/%1/%2").arg(QString::fromLatin1(sPasta), sArquivo));
      Lista.push_back(Documento(sNome, sTexto, false));
      TNotaFiscalEletronica Nota;
      LeAmostra(sTexto, Nota);
      if (const TEscrita Escrita = Escreve(Nota); Escrita.bOk)
        Lista.push_back(Documento(sNome + " (escrito)", Escrita.sXml, true));
    }
  }
  for (const TVersao Versao : {tv400, tv310, tv200}) {
    TNotaFiscalEletronica Nota;
    PreencheNotaMinima(Nota, Versao);
    const TEscrita Escrita = Escreve(Nota);
    EXPECT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
    Lista.push_back(Documento("nota mínima " + std::to_string(int(Versao)), Escrita.sXml, true));
  }
  std::erase_if(Lista, [](const TDocumento& D) { return !D.Leiaute; });
  return Lista;
}

// The element at the path below Inf; null when the document has none.
pugi::xml_node Elemento(pugi::xml_node Inf, const char* sCaminho)
{
  pugi::xml_node No = Inf;
  for (const QString& sTag : QString::fromLatin1(sCaminho).split(u'/')) {
    if (sTag == u"*")
      No = No.find_child([](const pugi::xml_node& Filho) { return Filho.type() == pugi::node_element; });
    else
      No = No.child(sTag.toUtf8().constData());
    if (!No)
      break;
  }
  return No;
}

pugi::xml_node IrmaoElemento(pugi::xml_node No, bool bProximo)
{
  do
    No = bProximo ? No.next_sibling() : No.previous_sibling();
  while (No && No.type() != pugi::node_element);
  return No;
}

// Applies the change to the element; false when it changes nothing (an only child moved).
bool Muda(pugi::xml_node No, TMudanca Mudanca)
{
  pugi::xml_node Pai = No.parent();
  switch (Mudanca) {
  case TMudanca::Nenhuma: return true;
  case TMudanca::Duplicado: Pai.insert_copy_after(No, No); return true;
  case TMudanca::Retirado: Pai.remove_child(No); return true;
  case TMudanca::Movido:
    if (const pugi::xml_node Proximo = IrmaoElemento(No, true))
      Pai.insert_move_after(No, Proximo);
    else if (const pugi::xml_node Anterior = IrmaoElemento(No, false))
      Pai.insert_move_before(No, Anterior);
    else
      return false;
    return true;
  }
  return false;
}

// What the writer has in its tree where the finished text has an empty element: the "-"
// placeholder of IE, cEAN, cEANTrib and CNPJ, which the text fix-ups empty.
void ComMarcadores(pugi::xml_node No)
{
  for (pugi::xml_node Filho = No.first_child(); Filho; Filho = Filho.next_sibling())
    if (Filho.type() == pugi::node_element) {
      const char* sNome = Filho.name();
      if (!Filho.first_child() && (std::strcmp(sNome, "IE") == 0 || std::strcmp(sNome, "cEAN") == 0 ||
                                   std::strcmp(sNome, "cEANTrib") == 0 || std::strcmp(sNome, "CNPJ") == 0))
        Filho.text().set("-");
      ComMarcadores(Filho);
    }
}

struct TJulgamento
{
  bool bRecusado = false; // by the writer's check
  QString sErrosEsquema;  // libxml2's complaints about the text handed out
};

TJulgamento Julga(TXMLDocument& Doc, const TLeiaute& Leiaute, const TEsquemaCompilado& Esquema)
{
  const TXMLNode NFe = Doc.DocumentElement();
  const TXMLNode Inf(NFe.DOMNode().child("infNFe"), &Doc);
  TJulgamento Julgamento;
  try {
    TextoVerificado(NFe, Inf, Leiaute.Esquema);
  } catch (const EEscritorNFe&) {
    Julgamento.bRecusado = true;
  }
  QString sTexto = NFe.XML();
  AplicaCorrecoesTexto(sTexto, TextoEscrito(Inf, {"ide", "tpEmis"}), QString());
  Julgamento.sErrosEsquema = Esquema.Erros(DocumentoParaEsquema(sTexto));
  return Julgamento;
}

TEST(ConcordanciaEsquema, TextoQueOLibxml2RecusaOEscritorRecusa)
{
  std::map<const TLeiaute*, std::unique_ptr<TEsquemaCompilado>> Esquemas;
  for (const TLeiaute& Leiaute : Leiautes)
    Esquemas[&Leiaute] = std::make_unique<TEsquemaCompilado>(ArquivoFixture(QString::fromLatin1(Leiaute.sXsd)));
  std::map<std::string, int> Encontrados;
  std::map<TMudanca, int> RecusadosPeloLibxml2;
  std::map<std::string, int> PorLeiaute;
  for (const TDocumento& D : Documentos()) {
    PorLeiaute[D.Leiaute->sVersao]++;
    // Judges the document with the change applied to the element at the path (none for null);
    // false when the document has no such element or the change changes nothing.
    const auto Confere = [&](const char* sElemento, TMudanca Mudanca) {
      TXMLDocument Doc;
      if (!Doc.LoadFromXML(D.sNFe)) {
        ADD_FAILURE() << D.sNome;
        return false;
      }
      const pugi::xml_node Inf = Doc.DocumentElement().DOMNode().child("infNFe");
      ComMarcadores(Inf);
      if (sElemento) {
        const pugi::xml_node No = Elemento(Inf, sElemento);
        if (!No || !Muda(No, Mudanca))
          return false;
      }
      const TJulgamento J = Julga(Doc, *D.Leiaute, *Esquemas[D.Leiaute]);
      SCOPED_TRACE(D.sNome + ": " + (sElemento ? sElemento : "") + " " + NomeMudanca(Mudanca));
      if (!J.sErrosEsquema.isEmpty()) {
        EXPECT_TRUE(J.bRecusado) << J.sErrosEsquema.toStdString();
        RecusadosPeloLibxml2[Mudanca]++;
      }
      // The writer's own documents, unchanged, are accepted by both.
      if (D.bEscrito && !sElemento) {
        EXPECT_FALSE(J.bRecusado);
        EXPECT_TRUE(J.sErrosEsquema.isEmpty()) << J.sErrosEsquema.toStdString();
      }
      return true;
    };
    if (!Confere(nullptr, TMudanca::Nenhuma) || !D.bEscrito)
      continue;
    for (const char* sElemento : Elementos)
      for (const TMudanca Mudanca : {TMudanca::Movido, TMudanca::Duplicado, TMudanca::Retirado})
        if (Confere(sElemento, Mudanca) && Mudanca == TMudanca::Duplicado)
          ++Encontrados[sElemento];
  }
  // Every element of the table is met in some document, every layout is there, and each kind of
  // change gives documents that libxml2 refuses.
  for (const char* sElemento : Elementos)
    EXPECT_GT(Encontrados[sElemento], 0) << sElemento;
  for (const TLeiaute& Leiaute : Leiautes)
    EXPECT_GT(PorLeiaute[Leiaute.sVersao], 2) << Leiaute.sVersao;
  for (const TMudanca Mudanca : {TMudanca::Movido, TMudanca::Duplicado, TMudanca::Retirado})
    EXPECT_GT(RecusadosPeloLibxml2[Mudanca], 20) << NomeMudanca(Mudanca);
}

} // namespace concordancia_esquema

/*
 * Builds small NF-e invoices for the writer tests, serialises them and reads the resulting XML
 * back. A test usually starts from the minimal note, changes it through a callback and gets a
 * TEscrita with the success flag, the XML and the error; tables of refusals run the same path once
 * per layout. Written XML is then looked up by a path of tag names below infNFe, or given a
 * signature and checked against the schema. The remaining helpers add a vehicle, tax codes, an
 * item or a payment to a note, and leave its totals to the caller.
 */
#include "tests/fiscal/writer/ApoioEscritor.h"

#include "fiscal/writer/RegistroEscritoresNFe.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/writer/ItensLayouts.h"
#include "tests/support/BancoTeste.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {
// Gives the document the signature element the schema asks for; the short fixed values sign
// nothing. DocumentoParaEsquema replaces "#ID" with the reference to the note, so that text must
// occur only in the URI.
const char* sAssinatura =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#ID\">"
    "<Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
    "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>AAAA</DigestValue>"
    "</Reference></SignedInfo><SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data>"
    "<X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>";
} // namespace

// format_raw writes no indentation or line breaks of its own, so the text can be compared exactly.
QString TextoDoNo(const pugi::xml_node& No)
{
  std::ostringstream Saida;
  No.print(Saida, "", pugi::format_raw);
  return QString::fromStdString(Saida.str());
}

// A fixed time keeps the output the same on every run. Month, day, hour and second include single
// digits, so missing zero padding would show: 5 March must come out as 03 and 05.
QDateTime RelogioTeste() { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); }

TEscrita Escreve(TNotaFiscalEletronica& Nota)
{
  // Registered on each call, before the serializer is used, so a test works alone and in any
  // order.
  RegistraEscritoresNFe();
  TNFeSerializer Serializer;
  Serializer.DefineRelogio(&RelogioTeste);
  TEscrita Escrita;
  Escrita.bOk = Serializer.NotaToXML(Nota, Escrita.sXml, Escrita.sErro);
  return Escrita;
}

// Ajusta runs last, so it can override whatever the minimal note set, the version included.
TEscrita EscreveAjustada(TVersao Versao, const std::function<void(TNotaFiscalEletronica&)>& Ajusta)
{
  TNotaFiscalEletronica Nota;
  PreencheNotaMinima(Nota, Versao);
  Ajusta(Nota);
  return Escreve(Nota);
}

// A refusal must leave three traces together: a false result, no XML at all and exactly the
// expected error. Each layout gets a newly built note, so an adjustment never carries over to the
// next one.
void VerificaRecusas(std::span<const TRecusa> Casos)
{
  for (const TRecusa& Caso : Casos)
    for (const TVersao Versao : Caso.Layouts) {
      SCOPED_TRACE(std::string(Caso.sNome) + " / " + NomeLayout(Versao));
      const TEscrita Escrita = EscreveAjustada(Versao, Caso.Ajusta);
      EXPECT_FALSE(Escrita.bOk);
      EXPECT_TRUE(Escrita.sXml.isEmpty());
      EXPECT_EQ(Escrita.sErro.toStdString(), std::string(Caso.sErro));
    }
}

// Returns the text of the element at the path or, when the path ends in "@filhos", its children's
// names in document order, separated by spaces. A missing element gives "(ausente)", which keeps
// it apart from an empty one, whose text is "". Caminho is taken by value because the marker is
// removed from it.
QString Obtido(const QString& sXml, std::vector<const char*> Caminho)
{
  // The empty test must come first, because back() on an empty vector is undefined.
  const bool bFilhos = !Caminho.empty() && std::strcmp(Caminho.back(), "@filhos") == 0;
  if (bFilhos)
    Caminho.pop_back();
  TXMLDocument Doc;
  Doc.LoadFromXML(sXml);
  TXMLNode No = Doc.DocumentElement().FindChild("infNFe");
  for (const char* sTag : Caminho)
    No = No.IsNull() ? No : No.FindChild(sTag);
  if (No.IsNull())
    return QStringLiteral("(ausente)");
  if (!bFilhos)
    return No.Text();
  QStringList Nomes;
  for (int i = 0; i < No.ChildNodesCount(); ++i)
    Nomes << No.ChildNode(i).NodeName();
  return Nomes.join(u' ');
}

QString DocumentoParaEsquema(const QString& sXmlEscrito)
{
  pugi::xml_document Doc;
  // Text that doesn't parse is returned as it came, so the schema check gets to report it.
  if (!Doc.load_string(sXmlEscrito.toUtf8().constData()))
    return sXmlEscrito;
  pugi::xml_node NFe = Doc.document_element();
  const pugi::xml_node Inf = NFe.child("infNFe");
  // A signature already in the document is kept, since a second one would break the schema.
  if (!NFe.child("Signature")) {
    pugi::xml_document Assinatura;
    QString sTexto = QString::fromLatin1(sAssinatura);
    // The reference must name the Id of infNFe: with Id "NFe35" the URI becomes "#NFe35".
    sTexto.replace(QStringLiteral("#ID"), QStringLiteral("#") + QString::fromUtf8(Inf.attribute("Id").value()));
    Assinatura.load_string(sTexto.toUtf8().constData());
    // append_copy makes a deep copy owned by Doc, so Assinatura may go out of scope. Appending
    // puts the signature after infNFe, where the schema expects it.
    NFe.append_copy(Assinatura.document_element());
  }
  return TextoDoNo(NFe);
}

// Both folders hold a schema with the same file name, so bReforma changes only the folder. An
// empty result means a valid document.
QString ErrosEsquemaNFe(const QString& sDocumento, bool bReforma)
{
  const QString sPasta = bReforma ? QStringLiteral("schemas/nfe-4.00-reform/") : QStringLiteral("schemas/nfe-4.00/");
  return ErrosDeEsquema(sDocumento, ArquivoFixture(sPasta + QStringLiteral("nfe_v4.00.xsd")));
}

// The document stays in the object because the nodes the other methods return point into it; they
// must not outlive it.
TXmlEscrito::TXmlEscrito(const QString& sXml) { DocPv.LoadFromXML(sXml); }

// An empty path makes No return infNFe itself.
procNFe_v400::TXMLInfNFe TXmlEscrito::Inf() { return procNFe_v400::TXMLInfNFe(No({})); }

// Stops at the first tag not found and returns that null node, so the callers need a single IsNull
// test.
TXMLNode TXmlEscrito::No(std::initializer_list<const char*> Caminho)
{
  TXMLNode Atual = DocPv.DocumentElement().FindChild("infNFe");
  for (const char* sTag : Caminho) {
    if (Atual.IsNull())
      break;
    Atual = Atual.FindChild(sTag);
  }
  return Atual;
}

QString TXmlEscrito::Texto(std::initializer_list<const char*> Caminho)
{
  // The local No hides the method of the same name, hence the explicit this.
  const TXMLNode No = this->No(Caminho);
  return No.IsNull() ? QStringLiteral("(ausente)") : No.Text();
}

QString TXmlEscrito::Filhos(std::initializer_list<const char*> Caminho)
{
  QStringList Nomes;
  const TXMLNode No = this->No(Caminho);
  for (int i = 0; i < No.ChildNodesCount(); ++i)
    Nomes << No.ChildNode(i).NodeName();
  return Nomes.join(u' ');
}

bool TXmlEscrito::Existe(std::initializer_list<const char*> Caminho) { return !No(Caminho).IsNull(); }

void PreencheNotaMinima(TNotaFiscalEletronica& Nota)
{
  Nota.SetVersao(tv400);
  Nota.SetTimeZone(-3);
  TIde* Ide = Nota.Identificacao();
  Ide->SetcUF(35);
  Ide->SetcNF(12345678);
  Ide->SetnatOp(QStringLiteral("VENDA"));
  Ide->SetmodNF(QStringLiteral("55"));
  Ide->Setserie(1);
  Ide->SetnNF(42);
  // Differs from RelogioTeste, so a date taken from the note can be told from one taken from the
  // clock.
  Ide->SetdhEmi(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
  Ide->SettpNF(tnSaida);
  Ide->SetcMunFG(3550308);
  Ide->SettpAmb(taProducao);
  Ide->SetindFinal(QStringLiteral("0"));
  Ide->SetindPres(QStringLiteral("1"));
  Ide->SetverProc(QStringLiteral("1.0"));

  TEmitente* Emitente = Nota.Emitente();
  Emitente->SetCNPJ(QStringLiteral("12345678000195"));
  Emitente->SetxNome(QStringLiteral("EMITENTE LTDA"));
  Emitente->SetxFant(QStringLiteral("EMITENTE"));
  Emitente->SetIE(QStringLiteral("111111111111"));
  Emitente->SetCRT(QStringLiteral("3"));
  for (TEndereco* Endereco : {Emitente->enderEmit(), Nota.Destinatario()->enderDest()}) {
    Endereco->SetxLgr(QStringLiteral("RUA A"));
    Endereco->Setnro(QStringLiteral("1"));
    Endereco->SetxBairro(QStringLiteral("CENTRO"));
    Endereco->SetcMun(3550308);
    Endereco->SetxMun(QStringLiteral("SAO PAULO"));
    Endereco->SetUF(QStringLiteral("SP"));
    // A number, so the leading zero of the postal code is left out; writing it here would make the
    // literal octal.
    Endereco->SetCEP(1310100);
    Endereco->SetcPais(1058);
    Endereco->SetxPais(QStringLiteral("BRASIL"));
    Endereco->Setfone(QStringLiteral("1133334444"));
  }

  TDestinatario* Destinatario = Nota.Destinatario();
  Destinatario->SetTipoPessoa(tpPessoaJuridica);
  Destinatario->SetCNPJCPF(QStringLiteral("98765432000198"));
  Destinatario->SetxNome(QStringLiteral("DESTINATARIO SA"));
  Destinatario->SetIE(QStringLiteral("222222222222"));
  Destinatario->SetindIEDest(QStringLiteral("1"));

  TProduto* Produto = Nota.Produtos()->Novo();
  Produto->SetcProd(QStringLiteral("P1"));
  Produto->SetcEAN(QStringLiteral("SEM GTIN"));
  Produto->SetxProd(QStringLiteral("PECA"));
  Produto->SetNCM(QStringLiteral("87089990"));
  Produto->SetCFOP(QStringLiteral("5102"));
  Produto->SetuCom(QStringLiteral("UN"));
  Produto->SetqCom(1);
  Produto->SetvUnCom(100);
  Produto->SetvProd(100);
  Produto->SetcEANTrib(QStringLiteral("SEM GTIN"));
  Produto->SetuTrib(QStringLiteral("UN"));
  Produto->SetqTrib(1);
  Produto->SetvUnTrib(100);
  Produto->SetindTot(1);
  TImposto* Imposto = Produto->Imposto();
  TIcms* ICMS = Imposto->ICMS();
  ICMS->Setorig(QStringLiteral("0"));
  ICMS->SetCST(QStringLiteral("00"));
  ICMS->SetmodBC(miValorOperacao);
  ICMS->SetvBC(100);
  ICMS->SetpICMS(18);
  ICMS->SetvICMS(18);
  Imposto->Pis()->SetCST(QStringLiteral("01"));
  Imposto->Pis()->SetvBC(100);
  Imposto->Pis()->SetpPIS(1.65);
  Imposto->Pis()->SetvPIS(1.65);
  Imposto->Cofins()->SetCST(QStringLiteral("01"));
  Imposto->Cofins()->SetvBC(100);
  Imposto->Cofins()->SetpCOFINS(7.6);
  Imposto->Cofins()->SetvCOFINS(7.6);

  TTotalICMS* Total = Nota.TotalICMS();
  Total->SetvBC(100);
  Total->SetvICMS(18);
  Total->SetvProd(100);
  Total->SetvPIS(1.65);
  Total->SetvCOFINS(7.6);
  Total->SetvNF(100);
  TRespTec* Responsavel = Nota.RespTecnico();
  Responsavel->SetCNPJ(QStringLiteral("11222333000181"));
  Responsavel->SetXContato(QStringLiteral("SUPORTE"));
  Responsavel->SetEmail(QStringLiteral("suporte@exemplo.com.br"));
  Responsavel->SetFone(QStringLiteral("1133335555"));
}

void PreencheNotaMinima(TNotaFiscalEletronica& Nota, TVersao Versao)
{
  PreencheNotaMinima(Nota);
  // Must follow the call above, which sets tv400.
  Nota.SetVersao(Versao);
  // "SEM GTIN" belongs to layout 4.00, so the older layouts get empty barcodes instead.
  if (Versao != tv400) {
    Nota.Produtos()->First()->SetcEAN(QString());
    Nota.Produtos()->First()->SetcEANTrib(QString());
  }
}

// Touches only the vehicle group; the item keeps its own code, price and taxes.
void PreencheVeiculo(TProduto& P)
{
  TVeiculos* V = P.veicProd();
  V->SettpOp(toOutros);
  V->Setchassi(QStringLiteral("9BWZZZ377VT004251"));
  V->SetcCor(QStringLiteral("01"));
  V->SetxCor(QStringLiteral("PRATA"));
  V->Setpot(QStringLiteral("120"));
  V->SetCM3(QStringLiteral("1598"));
  V->SetpesoL(QStringLiteral("1100"));
  V->SetpesoB(QStringLiteral("1500"));
  V->SetnSerie(QStringLiteral("S1"));
  V->SettpComb(QStringLiteral("16"));
  V->SetnMotor(QStringLiteral("M1"));
  V->SetCMKG(QStringLiteral("1.5"));
  V->Setdist(QStringLiteral("2600"));
  V->SettpPint(QStringLiteral("S"));
  V->SetVIN(QStringLiteral("R"));
  V->SetcMod(QStringLiteral("123456"));
  V->SetcCorDENATRAN(QStringLiteral("01"));
  V->SetanoMod(999);
  V->SetanoFab(2024);
  V->SettpVeic(6);
  V->SetespVeic(1);
  V->SetcondVeic(1);
  V->Setlota(5);
  V->SettpRest(0);
}

// Sets the two codes and no base, rate or amount. The class code begins with the CST, 000 in
// 000001, so the two change together.
void ComIBSCBS(TProduto& Produto)
{
  Produto.Imposto()->TribNFe()->SetCST(QStringLiteral("000"));
  Produto.Imposto()->TribNFe()->SetcClassTrib(QStringLiteral("000001"));
}

// The item has no quantity, price or ICMS CST yet, and the note's totals are not updated. The
// caller completes it through the returned pointer; code "P2" gives the name "ITEM P2".
TProduto* NovoItem(TNotaFiscalEletronica& Nota, const QString& sCodigo)
{
  TProduto* Produto = Nota.Produtos()->Novo();
  Produto->SetcProd(sCodigo);
  Produto->SetxProd(QStringLiteral("ITEM ") + sCodigo);
  Produto->SetNCM(QStringLiteral("87089990"));
  Produto->SetCFOP(QStringLiteral("5102"));
  Produto->SetuCom(QStringLiteral("UN"));
  Produto->SetuTrib(QStringLiteral("UN"));
  Produto->Imposto()->ICMS()->Setorig(QStringLiteral("0"));
  return Produto;
}

// Payment and instalment are both 100, the minimal note's vNF, so the three agree. The instalment
// has only a number and a value; the caller adds the rest through the returned pointer.
TTitulo* DuplicataComPagamento(TNotaFiscalEletronica& Nota)
{
  TTPag* Pagamento = Nota.Pag()->Novo();
  Pagamento->SettPag(15);
  Pagamento->SetvPag(100);
  TTitulo* Titulo = Nota.Titulos()->Novo();
  Titulo->SetnDup(QStringLiteral("1"));
  Titulo->SetvDup(100);
  return Titulo;
}

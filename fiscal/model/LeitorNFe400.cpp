#include "fiscal/model/LeitorNFe400.h"

#include "app/Texto.h"
#include "fiscal/model/ConversaoLeitor.h"
#include "fiscal/model/LeitorNFe400Passos.h"

namespace
{
using namespace LeitorNFe400;

// The first element of that local name, the root included, in document order.
pugi::xml_node PrimeiroElemento(TXMLDocument& Doc, QLatin1StringView sNome)
{
  const auto TemONome = [&Doc, sNome](pugi::xml_node No) {
    return No.type() == pugi::node_element && TXMLNode(No, &Doc).LocalName() == sNome;
  };
  const pugi::xml_node Raiz = Doc.DOM().document_element();
  return TemONome(Raiz) ? Raiz : Raiz.find_node(TemONome);
}

// Loads the text so that its root is the nfeProc of the document: the document's own root when
// it is one, else the first nfeProc inside it, else its first NFe wrapped in an nfeProc (which
// then has no protocol). False when the text is not well-formed XML (a DOCTYPE included) or
// holds neither.
bool CarregaNfeProc(const QString& Xml, TXMLDocument& Doc)
{
  // A line break followed by a blank loses the two line-break characters and that blank, as
  // the documents stored by the suite have always been read.
  QString sTexto = Xml;
  if (sTexto.contains(u'\r'))
    sTexto.remove(QStringLiteral("\r\n "));
  if (!Doc.LoadFromXML(sTexto))
    return false;

  const pugi::xml_node Proc = PrimeiroElemento(Doc, QLatin1StringView("nfeProc"));
  if (Proc && Proc == Doc.DOM().document_element())
    return true;
  QString sNfeProc;
  if (Proc)
    sNfeProc = TXMLNode(Proc, &Doc).XML();
  else if (const pugi::xml_node NFe = PrimeiroElemento(Doc, QLatin1StringView("NFe")))
    sNfeProc = QStringLiteral("<nfeProc versao=\"4.00\" xmlns=\"%1\">%2</nfeProc>")
                 .arg(QLatin1String(TargetNamespace), TXMLNode(NFe, &Doc).XML());
  else
    return false;
  return Doc.LoadFromXML(sNfeProc);
}

template <class TEnder>
void LeEndereco(const TEnder& Ender, TEndereco& Endereco)
{
  Endereco.SetxLgr(Ender.Get_xLgr());
  Endereco.Setnro(Ender.Get_nro());
  Endereco.SetxCpl(Ender.Get_xCpl());
  Endereco.SetxBairro(Ender.Get_xBairro());
  Endereco.SetcMun(LeInteiro(Ender.Get_cMun()));
  Endereco.SetxMun(Ender.Get_xMun());
  Endereco.SetUF(Ender.Get_UF());
  Endereco.SetCEP(LeInteiro(Ender.Get_CEP()));
  Endereco.SetcPais(LeInteiro(Ender.Get_cPais()));
  Endereco.SetxPais(Ender.Get_xPais());
  Endereco.Setfone(Ender.Get_fone());
}

void LeLocal(const TXMLTLocal& Origem, TLocal& Local)
{
  Local.SetCpfCnpj(Origem.Get_CNPJ() + Origem.Get_CPF());
  Local.SetNome(Origem.Get_xNome());
  Local.SetLogradouro(Origem.Get_xLgr());
  Local.SetNumero(Origem.Get_nro());
  Local.SetComplemento(Origem.Get_xCpl());
  Local.SetBairro(Origem.Get_xBairro());
  Local.SetCodMunicipio(Origem.Get_cMun());
  Local.SetNomeMunicipio(Origem.Get_xMun());
  Local.SetUF(Origem.Get_UF());
  Local.SetCEP(Origem.Get_CEP());
  Local.SetCodPais(Origem.Get_cPais());
  Local.SetNomePais(Origem.Get_xPais());
  Local.SetTelefone(Origem.Get_fone());
  Local.SetEmail(Origem.Get_email());
  Local.SetIE(Origem.Get_IE());
}

TFinalidade Finalidade(const QString& sCodigo, bool bReforma)
{
  if (sCodigo == u"1")
    return fnNormal;
  if (sCodigo == u"2")
    return fnComplementar;
  if (sCodigo == u"4")
    return fnDevolucaoRetorno;
  if (bReforma && sCodigo == u"5")
    return fnCredito;
  if (bReforma && sCodigo == u"6")
    return fnDebito;
  return fnAjuste;
}

TProcessoEmissao ProcessoEmissao(const QString& sCodigo)
{
  if (sCodigo == u"0")
    return peAplicativoContribuinte;
  if (sCodigo == u"1")
    return peAvusaFisco;
  if (sCodigo == u"2")
    return peAvulsaSiteFisco;
  return peAvulsaAplicativoFisco;
}

// Issuing form by its code; an unknown code leaves the current value.
TFormaEmissao FormaEmissao(const QString& sCodigo, TFormaEmissao Atual)
{
  static constexpr std::pair<char16_t, TFormaEmissao> Formas[] = {
    {u'1', feNormal}, {u'2', feContingenciaOFF}, {u'3', feContingenciaSCAN},
    {u'4', feDPEC},   {u'6', feSVCAN},           {u'7', feSVCRS}};
  if (sCodigo.size() == 1)
    for (const auto& [cCodigo, Forma] : Formas)
      if (sCodigo.at(0) == cCodigo)
        return Forma;
  return Atual;
}

void LeReferencia(const TXMLNFref& Origem, TNFref& Ref)
{
  Ref.SetrefNFe(Origem.Get_refNFe());
  Ref.SetrefCTe(Origem.Get_refCTe());
  if (const auto RefNF = Grupo<TXMLRefNF>(Origem, "refNF"))
  {
    TRefNF* Destino = Ref.RefNF();
    Destino->SetcUF(LeInteiro(RefNF->Get_cUF()));
    Destino->SetAAMM(RefNF->Get_AAMM());
    Destino->SetCNPJ(RefNF->Get_CNPJ());
    Destino->Setmodelo(RefNF->Get_mod());
    Destino->Setserie(LeInteiro(RefNF->Get_serie()));
    Destino->SetnNF(LeInteiro(RefNF->Get_nNF()));
  }
  if (const auto RefNFP = Grupo<TXMLRefNFP>(Origem, "refNFP"))
  {
    TRefNFP* Destino = Ref.RefNFP();
    Destino->SetcUF(LeInteiro(RefNFP->Get_cUF()));
    Destino->SetAAMM(RefNFP->Get_AAMM());
    const QString sCNPJ = RefNFP->Get_CNPJ();
    Destino->SetCNPJCPF(sCNPJ.isEmpty() ? RefNFP->Get_CPF() : sCNPJ);
    const QString sIE = RefNFP->Get_IE();
    if (!sIE.isEmpty())
      Destino->SetIE(sIE);
    Destino->Setmodelo(RefNFP->Get_mod());
    Destino->Setserie(LeInteiro(RefNFP->Get_serie()));
    Destino->SetnNF(LeInteiro(RefNFP->Get_nNF()));
  }
  if (const auto RefECF = Grupo<TXMLRefECF>(Origem, "refECF"))
  {
    TRefECF* Destino = Ref.RefECF();
    Destino->Setmodelo(RefECF->Get_mod());
    Destino->SetnECF(RefECF->Get_nECF());
    Destino->SetnCOO(RefECF->Get_nCOO());
  }
  const QString sRefNFeSig = Origem.Get_refNFeSig();
  if (!sRefNFeSig.isEmpty())
    Ref.SetRefNFeSig(sRefNFeSig);
}
} // namespace

namespace LeitorNFe400
{
void LeProtNFe400(const TXMLTNfeProc& Proc, TNotaFiscalEletronica& Nota)
{
  // Without a protocol the document has no authorisation: its date stays empty.
  const auto ProtNFe = Grupo<TXMLTProtNFe>(Proc, "protNFe");
  if (!ProtNFe)
    return;
  const auto InfProt = ProtNFe->Get_infProt();
  TProtocolo* Protocolo = Nota.Protocolo();
  Protocolo->SetnProt(InfProt.Get_nProt());
  Protocolo->SetCMsg(InfProt.Get_cMsg());
  Protocolo->SetXMsg(InfProt.Get_xMsg());
  // Year, month, day and time at their places in the layout's form, the zone left out.
  const QString sRecebimento = InfProt.Get_dhRecbto();
  Protocolo->SetDtHrAutorizacao(LeDataHora(sRecebimento.left(4) + u'-' + sRecebimento.mid(5, 2) + u'-' +
                                           sRecebimento.mid(8, 2) + u' ' + sRecebimento.mid(11, 8)));
}

void LeIde400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Ide = Inf.Get_ide();
  TIde* Destino = Nota.Identificacao();
  Destino->SetcUF(LeInteiro(Ide.Get_cUF()));
  Destino->SetcNF(LeNumero(Ide.Get_cNF()));
  Destino->SetnatOp(Ide.Get_natOp());
  Destino->SetmodNF(Ide.Get_mod());
  Destino->Setserie(LeInteiro(Ide.Get_serie()));
  Destino->SetnNF(LeNumero(Ide.Get_nNF()));
  Destino->SetdhEmi(LeDataHora(Ide.Get_dhEmi()));
  Destino->SetdhSaiEnt(LeDataHora(Ide.Get_dhSaiEnt()));
  Destino->SetdtPrevEntrega(LeDataHora(Ide.Get_dPrevEntrega()));
  Destino->SettpNF(Ide.Get_tpNF() == u"1" ? tnSaida : tnEntrada);
  Destino->SetcMunFG(LeInteiro(Ide.Get_cMunFG()));
  Destino->SettpImp(Ide.Get_tpImp() == u"1" ? tiRetrato : tiPaisagem);
  Destino->SettpEmis(FormaEmissao(Ide.Get_tpEmis(), Destino->tpEmis()));
  Destino->SetcDV(LeInteiro(Ide.Get_cDV()));
  Destino->SettpAmb(Ide.Get_tpAmb() == u"1" ? taProducao : taHomologacao);
  Destino->SetfinNFe(Finalidade(Ide.Get_finNFe(), Nota.GeraTagsReforma()));
  Destino->SetprocEmi(ProcessoEmissao(Ide.Get_procEmi()));
  Destino->SetverProc(Ide.Get_verProc());
  if (const auto CompraGov = Grupo<TXMLTCompraGov>(Ide, "gCompraGov"))
  {
    const QString sTpEnteGov = CompraGov->Get_tpEnteGov();
    if (!sTpEnteGov.isEmpty())
    {
      Destino->gCompraGov()->SettpEnteGov(LeInteiro(sTpEnteGov));
      Destino->gCompraGov()->SetpRedutor(LeNumero(CompraGov->Get_pRedutor()));
      Destino->gCompraGov()->SettpOperGov(LeInteiro(CompraGov->Get_tpOperGov()));
    }
  }
  Destino->SetdhCont(LeDataHora(Ide.Get_dhCont()));
  Destino->SetxJust(Ide.Get_xJust());

  // The intermediary indicator exists only for the presences that admit one.
  const QString sIndPres = Ide.Get_indPres();
  if (!sIndPres.isEmpty() && QStringView(u"2349").contains(sIndPres.at(0)))
  {
    const int nIndIntermed = LeInteiro(Ide.Get_indIntermed());
    if (nIndIntermed != -1)
      Destino->SetindIntermed(nIndIntermed);
  }

  for (const auto Ref : Ide.Get_NFref())
    LeReferencia(Ref, *Destino->NFref()->Novo());
}

void LeEmit400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Emit = Inf.Get_emit();
  TEmitente* Destino = Nota.Emitente();
  Destino->SetCNPJ(Emit.Get_CNPJ());
  Destino->SetCPF(Emit.Get_CPF());
  Destino->SetxNome(Emit.Get_xNome());
  Destino->SetxFant(Emit.Get_xFant());
  Destino->SetIE(Emit.Get_IE());
  Destino->SetIEST(Emit.Get_IEST());
  Destino->SetIM(Emit.Get_IM());
  Destino->SetCNAE(Emit.Get_CNAE());
  Destino->SetCRT(Emit.Get_CRT());
  LeEndereco(Emit.Get_enderEmit(), *Destino->enderEmit());
}

void LeDest400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Dest = Inf.Get_dest();
  TDestinatario* Destino = Nota.Destinatario();
  const QString sCNPJ = Dest.Get_CNPJ();
  if (!sCNPJ.isEmpty())
  {
    Destino->SetTipoPessoa(tpPessoaJuridica);
    Destino->SetCNPJCPF(sCNPJ);
  }
  else
  {
    Destino->SetTipoPessoa(tpPessoaFisica);
    Destino->SetCNPJCPF(Dest.Get_CPF());
  }
  Destino->SetxNome(Dest.Get_xNome());

  // A consumer invoice (65, 59) carries the recipient's address only when it was given.
  const QString sModelo = Nota.Identificacao()->modNF();
  const bool bLeEndereco =
    sModelo == u"55" || ((sModelo == u"65" || sModelo == u"59") &&
                         !TrocaCaracteresEspeciais(Dest.Get_enderDest().Get_xLgr()).isEmpty());
  if (!bLeEndereco)
    return;
  LeEndereco(Dest.Get_enderDest(), *Destino->enderDest());
  Destino->SetIE(Dest.Get_IE());
  Destino->SetISUF(Dest.Get_ISUF());
  Destino->SetEmail(Dest.Get_email());
}

void LeLocais400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  if (const auto Retirada = Grupo<TXMLTLocal>(Inf, "retirada"))
    LeLocal(*Retirada, *Nota.LocalRetirada());
  if (const auto Entrega = Grupo<TXMLTLocal>(Inf, "entrega"))
    LeLocal(*Entrega, *Nota.LocalEntrega());
}
} // namespace LeitorNFe400

void LeXML400(const QString& Xml, TContextoNFe& Contexto)
{
  TNotaFiscalEletronica& Nota = Contexto.Nota;
  Nota.SetVersao(tv400);
  try
  {
    if (!CarregaNfeProc(Xml, Contexto.XMLDoc))
      throw EXMLDocError(QString::fromLatin1(sErroMontarNota));
    const auto Proc = GetNfeProc(Contexto.XMLDoc);
    const auto Inf = Proc.Get_NFe().Get_infNFe();
    LeProtNFe400(Proc, Nota);
    Nota.SetChaveDeAcesso(Inf.Get_Id().mid(3, 44));
    LeIde400(Inf, Nota);
    LeEmit400(Inf, Nota);
    LeDest400(Inf, Nota);
    LeDet400(Inf, Nota);
    LeTotais400(Inf, Nota);
    LeIBSCBSTot400(Inf, Nota);
    LeTransp400(Inf, Nota);
    LeCobr400(Inf, Nota);
    LeInfAdic400(Inf, Nota);
    LeCompra400(Inf, Nota);
    LeLocais400(Inf, Nota);
  }
  catch (const std::exception&)
  {
    Contexto.ErroXML = QString::fromLatin1(sErroMontarNota);
  }
  Contexto.XMLDoc.Clear();
}

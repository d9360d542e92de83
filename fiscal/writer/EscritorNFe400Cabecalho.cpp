// Layout 4.00 writer: identification (with referenced documents and government purchase),
// issuer, recipient, pick-up and delivery places.
#include "app/Texto.h"
#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/EscritorNFe400.h"
#include "fiscal/writer/FormatoNFe.h"

using namespace procNFe_v400;

namespace {
const QString sModeloNFe = QStringLiteral("55");

bool EhConsumidor(const QString& sModelo) { return sModelo == u"65" || sModelo == u"59"; }

QString Limpo(const QString& sTexto) { return TrocaCaracteresEspeciais(sTexto); }

QString CodigoFormaEmissao(TFormaEmissao Forma)
{
  switch (Forma) {
  case feNormal: return QStringLiteral("1");
  case feContingenciaOFF: return QStringLiteral("2");
  case feContingenciaSCAN: return QStringLiteral("3");
  case feDPEC: return QStringLiteral("4");
  case feSVCAN: return QStringLiteral("6");
  case feSVCRS: return QStringLiteral("7");
  case feContingenciaNFCE: return QStringLiteral("9");
  }
  return QString();
}

QString CodigoFinalidade(TFinalidade Finalidade) { return FormataInteiro(int(Finalidade) + 1); }

QString CodigoProcessoEmissao(TProcessoEmissao Processo) { return FormataInteiro(int(Processo)); }

// The first character of the CFOP of the last item; empty without items.
QString PrimeiroDigitoCFOP(const TNotaFiscalEletronica& Nota)
{
  if (Nota.Produtos()->isEmpty())
    return QString();
  return Nota.Produtos()->Last()->CFOP().left(1);
}

QString CodigoDestino(const TNotaFiscalEletronica& Nota)
{
  const TIde* Ide = Nota.Identificacao();
  if (Ide->idDest() >= 1)
    return FormataInteiro(Ide->idDest());
  const QString sUFDest = Nota.Destinatario()->enderDest()->UF();
  if (sUFDest == u"EX") {
    const QString sCFOP = PrimeiroDigitoCFOP(Nota);
    return sCFOP == u"5" || sCFOP == u"1" ? QStringLiteral("1") : QStringLiteral("3");
  }
  return Nota.Emitente()->enderEmit()->UF() == sUFDest ? QStringLiteral("1") : QStringLiteral("2");
}

QString Ambiente(const TNotaFiscalEletronica& Nota)
{
  const bool bProducao = Nota.Identificacao()->tpAmb() == taProducao &&
                         Nota.Emitente()->CNPJ().left(8) != QLatin1StringView(sRaizCNPJHomologacao);
  return bProducao ? QStringLiteral("1") : QStringLiteral("2");
}

bool DeveGerarDPrevEntrega(const TNotaFiscalEletronica& Nota, const QDateTime& dhPrevisao)
{
  const TIde* Ide = Nota.Identificacao();
  if (dhPrevisao.isNull() || Ide->modNF() != sModeloNFe)
    return false;
  if (Ide->finNFe() != fnNormal && Ide->finNFe() != fnDevolucaoRetorno)
    return false;
  const TModalidadeFrete Modalidade = Nota.Frete()->modFrete();
  return Modalidade != pcDestinatario && Modalidade != pcProprioDestinataio && Modalidade != pcSemFrete;
}

void GeraNFref(const TIde& Ide, const TXMLIde& Destino)
{
  for (const auto& Ref : *Ide.NFref()) {
    const auto NFref = Destino.Get_NFref().Add();
    if (!Ref->refNFe().isEmpty())
      NFref.Set_refNFe(Ref->refNFe());
    if (const TRefNF* RefNF = Ref->RefNF(); RefNF->cUF() != 0) {
      const auto G = NFref.Get_refNF();
      G.Set_cUF(FormataInteiro(RefNF->cUF()));
      G.Set_AAMM(RefNF->AAMM());
      G.Set_CNPJ(RefNF->CNPJ());
      G.Set_mod(RefNF->modelo());
      G.Set_serie(FormataInteiro(RefNF->serie()));
      G.Set_nNF(FormataInteiro(RefNF->nNF()));
    }
    if (const TRefNFP* RefNFP = Ref->RefNFP(); RefNFP->cUF() != 0) {
      const auto G = NFref.Get_refNFP();
      G.Set_cUF(FormataInteiro(RefNFP->cUF()));
      G.Set_AAMM(RefNFP->AAMM());
      if (RefNFP->CNPJCPF().size() < 12)
        G.Set_CPF(RefNFP->CNPJCPF());
      else
        G.Set_CNPJ(RefNFP->CNPJCPF());
      G.Set_IE(RefNFP->IE());
      G.Set_mod(RefNFP->modelo());
      G.Set_serie(FormataInteiro(RefNFP->serie()));
      G.Set_nNF(FormataInteiro(RefNFP->nNF()));
    }
    if (const TRefECF* RefECF = Ref->RefECF(); !RefECF->modelo().isEmpty()) {
      const auto G = NFref.Get_refECF();
      G.Set_mod(RefECF->modelo());
      G.Set_nECF(RefECF->nECF());
      G.Set_nCOO(RefECF->nCOO());
    }
    if (!Ref->RefNFeSig().isEmpty())
      NFref.Set_refNFeSig(Ref->RefNFeSig());
  }
}

// The address children of enderEmit and enderDest.
template <class TEnder>
void GeraEndereco(const TEndereco& Endereco, const TEnder& Destino)
{
  Destino.Set_xLgr(Limpo(Endereco.xLgr()));
  Destino.Set_nro(Endereco.nro());
  if (const QString sComplemento = Limpo(Endereco.xCpl()); !sComplemento.isEmpty())
    Destino.Set_xCpl(sComplemento);
  Destino.Set_xBairro(Limpo(Endereco.xBairro()));
  Destino.Set_cMun(FormataInteiro(Endereco.cMun()));
  Destino.Set_xMun(Limpo(Endereco.xMun()));
  Destino.Set_UF(Endereco.UF());
  Destino.Set_CEP(FormataInteiro(Endereco.CEP(), 8));
  Destino.Set_cPais(FormataInteiro(Endereco.cPais()));
  Destino.Set_xPais(Endereco.xPais());
  Destino.Set_fone(Endereco.fone());
}

void GeraLocal(const TLocal& Local, const TXMLTLocal& Destino)
{
  if (Local.CpfCnpj().size() < 12)
    Destino.Set_CPF(Local.CpfCnpj());
  else
    Destino.Set_CNPJ(Local.CpfCnpj());
  if (!Local.Nome().isEmpty())
    Destino.Set_xNome(Local.Nome());
  Destino.Set_xLgr(Local.Logradouro());
  Destino.Set_nro(Local.Numero());
  if (const QString sComplemento = Limpo(Local.Complemento()); !sComplemento.isEmpty())
    Destino.Set_xCpl(sComplemento);
  Destino.Set_xBairro(Local.Bairro());
  Destino.Set_cMun(Local.CodMunicipio());
  Destino.Set_xMun(Local.NomeMunicipio());
  Destino.Set_UF(Local.UF());
  const QString sCEP = Local.CEP().trimmed();
  if (!Local.CEP().isEmpty() && IsNumber(sCEP)) {
    bool bOk = false;
    const int nCEP = sCEP.toInt(&bOk);
    Destino.Set_CEP(FormataInteiro(bOk ? nCEP : 0, 8));
  }
  if (!Local.CodPais().isEmpty())
    Destino.Set_cPais(Local.CodPais());
  if (!Local.NomePais().isEmpty())
    Destino.Set_xPais(Local.NomePais());
  if (!Local.Telefone().isEmpty())
    Destino.Set_fone(Local.Telefone());
  if (!Local.IE().isEmpty())
    Destino.Set_IE(Local.IE());
}
} // namespace

void GeraIde400(TEscrita400& Escrita)
{
  const TNotaFiscalEletronica& Nota = Escrita.Nota;
  const TIde* Ide = Nota.Identificacao();
  const QString& sModelo = Ide->modNF();
  const auto Destino = Escrita.Inf.Get_ide();

  Destino.Set_cUF(FormataInteiro(Ide->cUF(), 2));
  Destino.Set_cNF(FormataFloat(u"00000000", Ide->cNF()));
  Destino.Set_natOp(Ide->natOp());
  Destino.Set_mod(sModelo);
  Destino.Set_serie(FormataInteiro(Ide->serie()));
  Destino.Set_nNF(FormataFloat(u"0", Ide->nNF()));
  Destino.Set_dhEmi(FormataDataHoraFuso(Ide->dhEmi(), Nota.TimeZone()));
  if (!Ide->dhSaiEnt().isNull() && !EhConsumidor(sModelo))
    Destino.Set_dhSaiEnt(FormataDataHoraFuso(Ide->dhSaiEnt(), Nota.TimeZone()));
  if (DeveGerarDPrevEntrega(Nota, Ide->dtPrevEntrega()))
    Destino.Set_dPrevEntrega(FormataData(Ide->dtPrevEntrega()));
  Destino.Set_tpNF(Ide->tpNF() == tnSaida ? QStringLiteral("1") : QStringLiteral("0"));
  Destino.Set_idDest(CodigoDestino(Nota));
  Destino.Set_cMunFG(FormataInteiro(Ide->cMunFG()));
  Destino.Set_tpImp(EhConsumidor(sModelo) ? QStringLiteral("4") : QStringLiteral("1"));
  Destino.Set_tpEmis(CodigoFormaEmissao(Ide->tpEmis()));
  Destino.Set_cDV(FormataInteiro(Ide->cDV()));
  Destino.Set_tpAmb(Ambiente(Nota));
  Destino.Set_finNFe(CodigoFinalidade(Ide->finNFe()));
  if (Nota.GeraTagsReforma()) {
    if (!Ide->tpNFCredito().isEmpty())
      Destino.Set_tpNFCredito(Ide->tpNFCredito());
    if (!Ide->tpNFDebito().isEmpty())
      Destino.Set_tpNFDebito(Ide->tpNFDebito());
  }
  Destino.Set_indFinal(Ide->indFinal());
  Destino.Set_indPres(Ide->indPres());
  const QString& sPresenca = Ide->indPres();
  if (!sPresenca.isEmpty() && QStringView(u"2349").contains(sPresenca.front()) && Ide->indIntermed() != -1)
    Destino.Set_indIntermed(FormataInteiro(Ide->indIntermed()));
  Destino.Set_procEmi(CodigoProcessoEmissao(Ide->procEmi()));
  Destino.Set_verProc(Ide->verProc());

  static const QStringList Contingencias = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("9")};
  if (Contingencias.contains(TextoEscrito(Destino, {"tpEmis"}))) {
    Destino.Set_dhCont(FormataDataHoraFuso(Escrita.Serializer.Agora(), Nota.TimeZone()));
    Escrita.sHoraContingencia = TextoEscrito(Destino, {"dhCont"});
    Destino.Set_xJust(QString::fromLatin1(sJustificativaContingencia));
  }

  if (!Ide->NFref()->isEmpty())
    GeraNFref(*Ide, Destino);
  if (const TGCompraGov* CompraGov = Ide->gCompraGov(); Nota.EhOrgaoPublico() && CompraGov->tpEnteGov() != 0) {
    const auto G = Destino.Get_gCompraGov();
    G.Set_tpEnteGov(FormataInteiro(CompraGov->tpEnteGov()));
    G.Set_pRedutor(Dec2(CompraGov->pRedutor()));
    G.Set_tpOperGov(FormataInteiro(CompraGov->tpOperGov()));
  }
}

void GeraEmitDest400(TEscrita400& Escrita)
{
  TNotaFiscalEletronica& Nota = Escrita.Nota;
  const QString& sModelo = Nota.Identificacao()->modNF();
  const bool bHomologacao = Nota.Identificacao()->tpAmb() == taHomologacao;
  const TEmitente* Emitente = Nota.Emitente();
  TDestinatario* Destinatario = Nota.Destinatario();
  const bool bEstrangeiro = Destinatario->enderDest()->UF() == u"EX";
  const bool bCurto = Destinatario->CNPJCPF().size() < 12;

  const auto Emit = Escrita.Inf.Get_emit();
  Emit.Set_CNPJ(Emitente->CNPJ());
  Emit.Set_xNome(Limpo(Emitente->xNome()));
  Emit.Set_xFant(Limpo(Emitente->xFant()));
  GeraEndereco(*Emitente->enderEmit(), Emit.Get_enderEmit());

  // The recipient's identification is its first child.
  const auto Dest = Escrita.Inf.Get_dest();
  const QString sIdEstrangeiro = CompletaString(Destinatario->idEstrangeiro(), 20, true, u'0');
  if (bEstrangeiro)
    Dest.Set_idEstrangeiro(sIdEstrangeiro);
  else if (!bCurto || bHomologacao)
    Dest.Set_CNPJ(Destinatario->CNPJCPF());
  else
    Dest.Set_CPF(Destinatario->CNPJCPF());

  if (!XMLEhBranco(Emitente->IE()))
    Emit.Set_IE(Emitente->IE());
  if (!XMLEhBranco(Emitente->IEST()))
    Emit.Set_IEST(Emitente->IEST());
  if (!Emitente->IM().isEmpty())
    Emit.Set_IM(Emitente->IM());
  if (!Emitente->CNAE().isEmpty())
    Emit.Set_CNAE(Emitente->CNAE());
  if (!Emitente->CRT().isEmpty())
    Emit.Set_CRT(Emitente->CRT());

  Dest.Set_xNome(bHomologacao ? QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
                              : Destinatario->xNome());
  const TEndereco* EnderDest = Destinatario->enderDest();
  if (sModelo == sModeloNFe || (EhConsumidor(sModelo) && !Limpo(EnderDest->xLgr()).isEmpty()))
    GeraEndereco(*EnderDest, Dest.Get_enderDest());

  const QString& sIE = Destinatario->IE();
  const bool bIsento = sIE == u"ISENTO";
  QString sIndIEDest;
  if (EhConsumidor(sModelo) || bEstrangeiro)
    sIndIEDest = QStringLiteral("9");
  else if (!Destinatario->indIEDest().isEmpty())
    sIndIEDest = Destinatario->indIEDest();
  else {
    sIndIEDest = bIsento ? QStringLiteral("2") : sIE.isEmpty() ? QStringLiteral("9") : QStringLiteral("1");
    if (Nota.Identificacao()->indFinal() == u"1")
      sIndIEDest = QStringLiteral("9");
  }
  Dest.Set_indIEDest(sIndIEDest);

  if (!EhConsumidor(sModelo)) {
    const QString sIEEscrita = TiraPontuacao(sIE);
    const bool bContribuinte = !sIEEscrita.isEmpty() && !bIsento;
    const bool bEscreve =
        bHomologacao ? (!bEstrangeiro && !bCurto && bContribuinte) || (Destinatario->TpFisProdRural() && !sIE.isEmpty())
                     : bContribuinte;
    if (bEscreve)
      Dest.Set_IE(sIEEscrita);
  }
  if (!Destinatario->ISUF().isEmpty())
    Dest.Set_ISUF(Destinatario->ISUF());
  if (!Destinatario->IM().isEmpty())
    Dest.Set_IM(Destinatario->IM());
  if (!Destinatario->Email().isEmpty())
    Dest.Set_email(Destinatario->Email());

  // A recipient of the homologation environment: the test CNPJ for a person in the country, and
  // no state registration kept in the model for a person or a foreign recipient.
  if (bHomologacao && (bCurto || bEstrangeiro)) {
    if (bEstrangeiro)
      Dest.Set_idEstrangeiro(sIdEstrangeiro);
    else
      Dest.Set_CNPJ(QStringLiteral("99999999000191"));
    Destinatario->SetIE(QString());
  }
}

void GeraLocais400(TEscrita400& Escrita)
{
  const TNotaFiscalEletronica& Nota = Escrita.Nota;
  if (!Nota.LocalRetirada()->CpfCnpj().isEmpty())
    GeraLocal(*Nota.LocalRetirada(), Escrita.Inf.Get_retirada());
  if (!Nota.LocalEntrega()->CpfCnpj().isEmpty() && !EhConsumidor(Nota.Identificacao()->modNF()))
    GeraLocal(*Nota.LocalEntrega(), Escrita.Inf.Get_entrega());
}

// Layout 4.00 writer: identification (with referenced documents and government purchase),
// issuer, recipient, pick-up and delivery places.
#include "app/Texto.h"
#include "fiscal/writer/EscritorCabecalhos.h"
#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/EscritorNFe400.h"
#include "fiscal/writer/FormatoNFe.h"

using namespace procNFe_v400;

namespace {
using EscritorCabecalhos::EhConsumidor;
using EscritorCabecalhos::Limpo;
const QString sModeloNFe = QStringLiteral("55");

// GeraIde400 reads the digit returned here back from tpEmis to decide whether the document needs
// dhCont and xJust, so changing a code here also means checking the list of contingency codes
// there.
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
  case feContingenciaFSDA: return QStringLiteral("5");
  }
  // A value outside the cases gives an empty text, which matches no contingency code.
  return QString();
}

// The code is the enumerator's position plus one, so the order of TFinalidade is part of the
// format: position 0 gives "1" and position 3 gives "4". GeraCobr400 later reads the written code
// back and treats "3" and "4" as documents without payment.
QString CodigoFinalidade(TFinalidade Finalidade) { return FormataInteiro(int(Finalidade) + 1); }

// Here the enumerator's position is the code itself, with no shift as in CodigoFinalidade.
QString CodigoProcessoEmissao(TProcessoEmissao Processo) { return FormataInteiro(int(Processo)); }

// The first character of the CFOP of the last item; empty without items.
QString PrimeiroDigitoCFOP(const TNotaFiscalEletronica& Nota)
{
  // Last() needs at least one item, so the empty list is answered first.
  if (Nota.Produtos()->isEmpty())
    return QString();
  return Nota.Produtos()->Last()->CFOP().left(1);
}

// An idDest of 1 or more in the model wins; otherwise the code comes from the states. An issuer in
// SP gives "1" for a recipient in SP and "2" for one in RJ. A recipient in EX gives "3", unless
// the last item's CFOP starts with 5 or 1: 5102 gives "1", while 7102, or a document without
// items, gives "3".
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

// Production needs both conditions: an issuer whose CNPJ starts with 99999999 gets "2" even when
// the model asks for production.
QString Ambiente(const TNotaFiscalEletronica& Nota)
{
  const bool bProducao = Nota.Identificacao()->tpAmb() == taProducao &&
                         Nota.Emitente()->CNPJ().left(8) != QLatin1StringView(sRaizCNPJHomologacao);
  return bProducao ? QStringLiteral("1") : QStringLiteral("2");
}

// The date goes out only for a model 55 document that is a normal sale or a return, and only when
// the freight mode is none of the three excluded below. The comparison with "55" also holds for a
// model that came without a code, because EscreveDocumento fills it in before the header is
// written.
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

// Serves both the pick-up and the delivery place, which share one layout type. The optional fields
// are left out when empty; street, number, district, city and state are set whatever they hold.
void GeraLocal(const TLocal& Local, const TXMLTLocal& Destino)
{
  // The length decides: the 11 digits of a CPF stay below 12 and the 14 of a CNPJ do not.
  // Punctuation would count as length, so the model must hold the bare number. An empty one does
  // not arrive here, since GeraLocais400 skips such a place.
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
  // The number is parsed and filled again to eight digits, so "1310100" becomes "01310100". Text
  // that is not a number leaves the CEP out, and a number too large for an int is written as
  // zeros.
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

// Has to run before the other groups: GeraCobr400 reads finNFe and nNF back from the ide written
// here, and EscreveDocumento takes tpEmis and sHoraContingencia from it once all groups are done.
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
  // The check digit is in the model by now because EscreveDocumento read the access key, which
  // builds it, before calling this method.
  Destino.Set_cDV(FormataInteiro(Ide->cDV()));
  Destino.Set_tpAmb(Ambiente(Nota));
  Destino.Set_finNFe(CodigoFinalidade(Ide->finNFe()));
  // The debit note's type before the credit note's, as the layout orders them.
  if (Nota.GeraTagsReforma()) {
    if (!Ide->tpNFDebito().isEmpty())
      Destino.Set_tpNFDebito(Ide->tpNFDebito());
    if (!Ide->tpNFCredito().isEmpty())
      Destino.Set_tpNFCredito(Ide->tpNFCredito());
  }
  Destino.Set_indFinal(Ide->indFinal());
  Destino.Set_indPres(Ide->indPres());
  const QString& sPresenca = Ide->indPres();
  // The emptiness test must come first, as front() needs a character. An indIntermed of -1 stands
  // for not given and is left out, while 0 is written.
  if (!sPresenca.isEmpty() && QStringView(u"2349").contains(sPresenca.front()) && Ide->indIntermed() != -1)
    Destino.Set_indIntermed(FormataInteiro(Ide->indIntermed()));
  Destino.Set_procEmi(CodigoProcessoEmissao(Ide->procEmi()));
  Destino.Set_verProc(Ide->verProc());

  static const QStringList Contingencias = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("9")};
  // The decision rests on the code just written, not on the enumerator.
  if (Contingencias.contains(TextoEscrito(Destino, {"tpEmis"}))) {
    Destino.Set_dhCont(FormataDataHoraFuso(Escrita.Serializer.Agora(), Nota.TimeZone()));
    // The text is kept as written because the clock has moved on by the time EscreveDocumento
    // hands it to AplicaCorrecoesTexto.
    Escrita.sHoraContingencia = TextoEscrito(Destino, {"dhCont"});
    Destino.Set_xJust(QString::fromLatin1(sJustificativaContingencia));
  }

  if (!Ide->NFref()->isEmpty())
    EscritorCabecalhos::GeraNFref(*Ide, Destino);
  // Both conditions are needed: a public body whose tpEnteGov is 0 gets no group.
  if (const TGCompraGov* CompraGov = Ide->gCompraGov(); Nota.EhOrgaoPublico() && CompraGov->tpEnteGov() != 0) {
    const auto G = Destino.Get_gCompraGov();
    G.Set_tpEnteGov(FormataInteiro(CompraGov->tpEnteGov()));
    G.Set_pRedutor(Dec2(CompraGov->pRedutor()));
    G.Set_tpOperGov(FormataInteiro(CompraGov->tpOperGov()));
  }
  GeraGPagAntecipado400(Escrita, Destino);
}

void GeraEmitDest400(TEscrita400& Escrita) { EscritorCabecalhos::GeraEmitDest<tv400>(Escrita.Nota, Escrita.Inf); }

void GeraLocais400(TEscrita400& Escrita)
{
  const TNotaFiscalEletronica& Nota = Escrita.Nota;
  // The document number decides whether a place exists: without it the address is ignored, even if
  // filled. Delivery is also held back for consumer models, while pick-up is not.
  if (!Nota.LocalRetirada()->CpfCnpj().isEmpty())
    GeraLocal(*Nota.LocalRetirada(), Escrita.Inf.Get_retirada());
  if (!Nota.LocalEntrega()->CpfCnpj().isEmpty() && !EhConsumidor(Nota.Identificacao()->modNF()))
    GeraLocal(*Nota.LocalEntrega(), Escrita.Inf.Get_entrega());
}

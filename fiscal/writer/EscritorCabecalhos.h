#pragma once
// The header groups that the writers of layouts 4.00 and 3.10 share (their bindings reuse the
// same classes for emit, dest and the addresses): referenced documents, addresses, issuer and
// recipient. The layouts differ in a few rules of the recipient, told apart by the version.

#include "app/Texto.h"
#include "fiscal/model/NFeSerializer.h"
#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/FormatoNFe.h"

#include <algorithm>

namespace EscritorCabecalhos {

inline bool EhConsumidor(const QString& sModelo) { return sModelo == u"65" || sModelo == u"59"; }
inline QString Limpo(const QString& sTexto) { return TrocaCaracteresEspeciais(sTexto); }

template <class TGrupoIde>
void GeraNFref(const TIde& Ide, const TGrupoIde& Destino)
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
    // A key of only blanks is none; a key is written trimmed.
    if (const QString sCTe = Apara(Ref->refCTe()); !sCTe.isEmpty())
      NFref.Set_refCTe(sCTe);
    if (const TRefECF* RefECF = Ref->RefECF(); !RefECF->modelo().isEmpty()) {
      const auto G = NFref.Get_refECF();
      G.Set_mod(RefECF->modelo());
      G.Set_nECF(RefECF->nECF());
      G.Set_nCOO(RefECF->nCOO());
    }
    if constexpr (requires { NFref.Set_refNFeSig(QString()); })
      if (!Ref->RefNFeSig().isEmpty())
        NFref.Set_refNFeSig(Ref->RefNFeSig());
  }
}

// The address children of enderEmit and enderDest. The country and the phone, which the layouts
// leave optional, are left out when the model has none (a country code 0 is none).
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
  if (Endereco.cPais() != 0)
    Destino.Set_cPais(FormataInteiro(Endereco.cPais()));
  if (!Endereco.xPais().isEmpty())
    Destino.Set_xPais(Endereco.xPais());
  if (!Endereco.fone().isEmpty())
    Destino.Set_fone(Endereco.fone());
}

// A consumer document's recipient that the model leaves without identification and name (the
// person who does not identify himself at the counter): no dest is written for it.
inline bool SemDestinatario(const TDestinatario& Destinatario)
{
  const QString& sDocumento = Destinatario.CNPJCPF();
  const bool bSemDocumento =
      std::all_of(sDocumento.begin(), sDocumento.end(), [](QChar c) { return c == u'0' || c.isSpace(); });
  return bSemDocumento && XMLEhBranco(Destinatario.idEstrangeiro()) && XMLEhBranco(Destinatario.xNome());
}

// emit up to its address; the recipient's identification follows, then GeraEmitFinal.
template <class TEmit>
void GeraEmitInicio(const TEmitente& Emitente, const TEmit& Emit)
{
  Emit.Set_CNPJ(Emitente.CNPJ());
  Emit.Set_xNome(Limpo(Emitente.xNome()));
  if (const QString sFantasia = Limpo(Emitente.xFant()); !sFantasia.isEmpty())
    Emit.Set_xFant(sFantasia);
  GeraEndereco(*Emitente.enderEmit(), Emit.Get_enderEmit());
}

// The rest of emit: IE, IEST, IM, CNAE and CRT, each when the model has it.
template <class TEmit>
void GeraEmitFinal(const TEmitente& Emitente, const TEmit& Emit)
{
  if (!XMLEhBranco(Emitente.IE()))
    Emit.Set_IE(Emitente.IE());
  if (!XMLEhBranco(Emitente.IEST()))
    Emit.Set_IEST(Emitente.IEST());
  if (!Emitente.IM().isEmpty())
    Emit.Set_IM(Emitente.IM());
  if (!Emitente.CNAE().isEmpty())
    Emit.Set_CNAE(Emitente.CNAE());
  if (!Emitente.CRT().isEmpty())
    Emit.Set_CRT(Emitente.CRT());
}

// emit and dest, the recipient's identification written between the issuer's address and its
// IE; in homologation the recipient's IE is cleared in the model for a person or a foreign
// recipient. A consumer document without a recipient (SemDestinatario) gets no dest.
template <TVersao V, class TInf>
void GeraEmitDest(TNotaFiscalEletronica& Nota, const TInf& Inf)
{
  const QString& sModelo = Nota.Identificacao()->modNF();
  const bool bHomologacao = Nota.Identificacao()->tpAmb() == taHomologacao;
  const TEmitente* Emitente = Nota.Emitente();
  TDestinatario* Destinatario = Nota.Destinatario();
  const bool bEstrangeiro = Destinatario->enderDest()->UF() == u"EX";
  const bool bCurto = Destinatario->CNPJCPF().size() < 12;
  const bool bConsumidor = EhConsumidor(sModelo);

  const auto Emit = Inf.Get_emit();
  GeraEmitInicio(*Emitente, Emit);
  if (bConsumidor && SemDestinatario(*Destinatario)) {
    GeraEmitFinal(*Emitente, Emit);
    return;
  }

  // The recipient's identification is its first child.
  const auto Dest = Inf.Get_dest();
  const QString sIdEstrangeiro = CompletaString(Destinatario->idEstrangeiro(), 20, true, u'0');
  if (bEstrangeiro)
    Dest.Set_idEstrangeiro(sIdEstrangeiro);
  else if (!bCurto || bHomologacao)
    Dest.Set_CNPJ(Destinatario->CNPJCPF());
  else
    Dest.Set_CPF(Destinatario->CNPJCPF());

  GeraEmitFinal(*Emitente, Emit);

  // A consumer document may name no recipient (the layouts leave the name optional there).
  if (bHomologacao)
    Dest.Set_xNome(QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
  else if (!bConsumidor || !XMLEhBranco(Destinatario->xNome()))
    Dest.Set_xNome(Destinatario->xNome());
  const TEndereco* EnderDest = Destinatario->enderDest();
  if (sModelo == u"55" || (bConsumidor && !Limpo(EnderDest->xLgr()).isEmpty()))
    GeraEndereco(*EnderDest, Dest.Get_enderDest());

  const QString& sIE = Destinatario->IE();
  const bool bIsento = sIE == u"ISENTO";
  QString sIndIEDest;
  if (bConsumidor || bEstrangeiro)
    sIndIEDest = QStringLiteral("9");
  else if (!Destinatario->indIEDest().isEmpty())
    sIndIEDest = Destinatario->indIEDest();
  else {
    sIndIEDest = bIsento ? QStringLiteral("2") : sIE.isEmpty() ? QStringLiteral("9") : QStringLiteral("1");
    if (Nota.Identificacao()->indFinal() == u"1")
      sIndIEDest = QStringLiteral("9");
  }
  Dest.Set_indIEDest(sIndIEDest);

  if (!bConsumidor) {
    const QString sIEEscrita = TiraPontuacao(sIE);
    const bool bContribuinte = !sIEEscrita.isEmpty() && !bIsento;
    // Layout 3.10 knows no rural producer exception in homologation.
    const bool bRural = V == tv400 && Destinatario->TpFisProdRural() && !sIE.isEmpty();
    const bool bEscreve = bHomologacao ? (!bEstrangeiro && !bCurto && bContribuinte) || bRural : bContribuinte;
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
    else {
      Dest.Set_CNPJ(QStringLiteral("99999999000191"));
      // Layout 3.10 also declares the test recipient a non-contributor.
      if constexpr (V == tv310)
        Dest.Set_indIEDest(QStringLiteral("9"));
    }
    Destinatario->SetIE(QString());
  }
}

} // namespace EscritorCabecalhos

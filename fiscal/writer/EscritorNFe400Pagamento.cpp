// Layout 4.00 writer: billing (fat, dup) and payment (detPag, card, vTroco), reconciled with the
// document total, and the advance-payment reference of ide.
#include "app/Arredonda.h"
#include "app/Texto.h"
#include "fiscal/writer/EscritorNFe400.h"
#include "fiscal/writer/EscritorTotaisTransporte.h"

#include <cmath>

using namespace procNFe_v400;

namespace {
bool EhFaturado(int nTPag) { return nTPag == 2 || nTPag == 14 || nTPag == 15; }

QString CNPJ14(const QString& sCNPJ) { return CompletaString(sCNPJ, 14, true, u'0'); }

void GeraDetPag(const TNotaFiscalEletronica& Nota, const TTPag& Pag, const TXMLDetPag& G)
{
  const Tcard& Card = *Pag.card();
  const int nTPag = Pag.tPag();
  G.Set_tPag(FormataInteiro(nTPag, 2));
  const bool bXPag = Nota.Identificacao()->tpAmb() == taHomologacao || Nota.PreencherXPag();
  if (bXPag && !Pag.xPag().isEmpty() && nTPag == 99)
    G.Set_xPag(Pag.xPag());
  G.Set_vPag(Dec2(Pag.vPag()));

  if (!Nota.Vigencia_NT2023_004()) {
    if (!Card.CNPJ().isEmpty()) {
      const auto C = G.Get_card();
      C.Set_tpIntegra(QStringLiteral("1"));
      C.Set_CNPJ(CNPJ14(Card.CNPJ()));
      C.Set_tBand(FormataInteiro(Card.tBand(), 2));
      // The authorisation code is optional in the layout: none without one.
      if (!Card.cAut().isEmpty())
        C.Set_cAut(Card.cAut());
    } else if (nTPag == 3 || nTPag == 4) {
      const auto C = G.Get_card();
      C.Set_tpIntegra(QStringLiteral("2"));
      C.Set_tBand(FormataInteiro(Card.tBand(), 2));
    }
    return;
  }

  if (!Pag.dPag().isNull())
    G.Set_dPag(FormataData(Pag.dPag()));
  if (!Pag.CNPJPag().isEmpty() && (nTPag == 3 || nTPag == 4 || nTPag == 15 || nTPag == 17 || nTPag == 99)) {
    G.Set_CNPJPag(CNPJ14(Pag.CNPJPag()));
    G.Set_UFPag(Pag.UFPag());
  }
  const auto Recebedor = [&Card](const TXMLCard& C) {
    if (!Card.CNPJReceb().isEmpty()) {
      C.Set_CNPJReceb(CNPJ14(Card.CNPJReceb()));
      if (!Card.idTermPag().isEmpty())
        C.Set_idTermPag(Card.idTermPag());
    }
  };
  // A card or instant payment for which the model gives no integration is written as not
  // integrated (2); the acquirer's data go with the integration written, as for one given 2.
  const int nTpIntegra = Card.tpIntegra() == 0 ? 2 : Card.tpIntegra();
  const bool bAutorizado = !Card.CNPJ().isEmpty() && nTpIntegra > 0 && !Card.cAut().isEmpty();
  if (nTPag == 3 || nTPag == 4) {
    const auto C = G.Get_card();
    C.Set_tpIntegra(FormataInteiro(nTpIntegra));
    if (bAutorizado && Card.tBand() > 0) {
      C.Set_CNPJ(CNPJ14(Card.CNPJ()));
      C.Set_tBand(FormataInteiro(Card.tBand(), 2));
      C.Set_cAut(Card.cAut());
    } else
      C.Set_tBand(FormataInteiro(Card.tBand(), 2));
    Recebedor(C);
  } else if (nTPag == 17 && bAutorizado) {
    const auto C = G.Get_card();
    C.Set_tpIntegra(FormataInteiro(nTpIntegra));
    C.Set_CNPJ(CNPJ14(Card.CNPJ()));
    C.Set_cAut(Card.cAut());
    Recebedor(C);
  }
}
} // namespace

void GeraCobr400(TEscrita400& Escrita)
{
  TNotaFiscalEletronica& Nota = Escrita.Nota;
  const double dVNF = Nota.TotalICMS()->vNF();
  const bool bTitulos = !Nota.Titulos()->isEmpty();
  const bool bConsumidor = EscritorFinais::EhConsumidor(Nota.Identificacao()->modNF());
  const QString sFinalidade = TextoEscrito(Escrita.Inf, {"ide", "finNFe"});
  const bool bSemPagamento = sFinalidade == u"3" || sFinalidade == u"4";

  // Payments: a change of less than 1 is an overpayment of the last payment.
  double dPago = 0;
  double dFaturado = 0;
  const int nPagamentos = Nota.Pag()->Count();
  for (int i = 0; i < nPagamentos; ++i) {
    TTPag* Pag = Nota.Pag()->Items(i);
    dPago += Pag->vPag();
    if (EhFaturado(Pag->tPag()) && bTitulos)
      dFaturado += Pag->vPag();
    if (i == nPagamentos - 1 && dPago > 0 && dPago > dVNF) {
      Nota.SetvTroco(dPago - dVNF);
      if (Nota.vTroco() < 1) {
        dPago -= Nota.vTroco();
        Pag->SetvPag(Pag->vPag() - Nota.vTroco());
      }
    }
    Nota.SetvTroco(0);
  }

  // Instalments: a difference of cents to the total goes on the last one.
  double dParcelas = 0;
  if (!bSemPagamento && bTitulos && dFaturado > 0 && !bConsumidor) {
    for (const auto& Titulo : *Nota.Titulos())
      if (Titulo->vDup() != 0)
        dParcelas += Titulo->vDup();
    dParcelas = Arredonda(dParcelas, -2);
    const double dDiferenca = Arredonda(dVNF - dParcelas, -2);
    if (std::fabs(dDiferenca) < 0.1) {
      TTitulo* Ultimo = Nota.Titulos()->Last();
      if (dVNF > dParcelas)
        Ultimo->SetvDup(dVNF - dParcelas + Ultimo->vDup());
      else if (dParcelas > dVNF)
        Ultimo->SetvDup(Ultimo->vDup() - (dParcelas - dVNF));
    }
  }

  Nota.SetvTroco(0);
  if (dPago > 0 && dPago > dVNF)
    Nota.SetvTroco(dPago - dVNF);

  // The bill of an NF-e; a consumer document carries no instalments and no bill made up of its
  // payments. The model holds no discount of the bill, so none is claimed (vDesc is left out).
  if (dFaturado > 0 && !bConsumidor) {
    const auto Fat = Escrita.Inf.Get_cobr().Get_fat();
    const double dOriginal = dParcelas >= dVNF || dParcelas > 0 ? dParcelas : dFaturado;
    Fat.Set_nFat(TextoEscrito(Escrita.Inf, {"ide", "nNF"}));
    Fat.Set_vOrig(Dec2(dOriginal));
    Fat.Set_vLiq(Dec2(dOriginal));
  }

  const auto SemPagamento = [&Escrita] {
    const auto G = Escrita.Inf.Get_pag().Get_detPag().Add();
    G.Set_tPag(QStringLiteral("90"));
    G.Set_vPag(QStringLiteral("0"));
  };
  if (bSemPagamento)
    SemPagamento();
  else {
    if (bTitulos && dFaturado > 0 && !bConsumidor) {
      int nDup = 0;
      for (const auto& Titulo : *Nota.Titulos()) {
        if (Titulo->vDup() == 0)
          continue;
        const auto Dup = Escrita.Inf.Get_cobr().Get_dup().Add();
        Dup.Set_nDup(FormataInteiro(++nDup, 3));
        if (!Titulo->dVenc().isNull())
          Dup.Set_dVenc(FormataData(Titulo->dVenc()));
        Dup.Set_vDup(Dec2(Titulo->vDup()));
      }
    }
    if (Nota.Pag()->isEmpty())
      SemPagamento();
    for (const auto& Pag : *Nota.Pag())
      GeraDetPag(Nota, *Pag, Escrita.Inf.Get_pag().Get_detPag().Add());
  }
  if (Nota.vTroco() > 0)
    Escrita.Inf.Get_pag().Set_vTroco(Dec2(Nota.vTroco()));
}

void GeraGPagAntecipado400(TEscrita400& Escrita, const TXMLIde& Ide)
{
  const QString& sChave = Escrita.Nota.Identificacao()->gPagAntecipado()->refNFe();
  if (!sChave.isEmpty())
    Ide.Get_gPagAntecipado().Add(sChave);
}

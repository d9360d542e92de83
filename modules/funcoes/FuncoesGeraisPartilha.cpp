// Interstate sale to a final consumer (the difference of rates of the 2015 rules): whether the
// ICMS of an item is shared between the states, with the base at destination, the shares of
// both states and the poverty fund (FCP) with its deferred and effective parts.
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/TributosComum.h"

#include "app/Aplicacao.h"
#include "app/FiltrosSql.h"
#include "db/Conexao.h"

#include <cmath>

using namespace Tributos;

namespace {

// Final-consumer flag and presence indicator of the contact's sale: the additional data of the
// pair, contact and origin, else the customer's category (CAT) and the way of contact.
const QString sConsumidorFinal =
    u"coalesce((select max(D.CONSUMIDOR_FINAL) from FAT_DADO_ADICIONAL D where D.EMPRESA = :EMPRESA "
    "and D.REVENDA = :REVENDA and D.CONTATO = :CONTATO and D.ORIGEM = cast(:ORIGEM as varchar(60))), CAT.CONSUMIDOR_FINAL)"_qs;
// The max gives a single value even when several rows match, and null when none does, which lets
// coalesce go on to the way of contact. A statement that includes this text must bind EMPRESA,
// REVENDA, CONTATO and ORIGEM.
const QString sIndicadorPresenca =
    u"coalesce((select max(cast(D.INDICADOR_PRESENCA as varchar(2))) from FAT_DADO_ADICIONAL D "
    "where D.EMPRESA = :EMPRESA and D.REVENDA = :REVENDA and D.CONTATO = :CONTATO and D.ORIGEM = cast(:ORIGEM as "
    "varchar(60))), "
    "(select max(FC.INDICADOR_PRESENCA) from CAC_CONTATO CC inner join CAC_FORMA_CONTATO FC "
    "on FC.EMPRESA = CC.EMPRESA and FC.FORMA_CONTATO = CC.FORMA_CONTATO "
    "where CC.EMPRESA = :EMPRESA and CC.REVENDA = :REVENDA and CC.CONTATO = :CONTATO))"_qs;

// Values of one computing method: the base at destination, the destination's ICMS (Dv), the
// interstate ICMS (Iv) and, for the methods that decide it, the difference (Df).
struct TValoresMetodo
{
  // The zeros are also the result for a method letter without a branch, and for "P" when one of
  // the rates is missing.
  double dBase = 0, Dv = 0, Iv = 0, Df = 0;
};

// Dd, Di and Fp are the destination, interstate and poverty fund rates in percent, and Vb is the
// item's base. The examples below take Vb = 1000, Dd = 18 and Di = 12, with amounts to the cent.
// Where Df stays zero, the caller gets the difference from Dv and Iv.
TValoresMetodo CalculaMetodo(const QString& sMetodo, double Dd, double Di, double Fp, double Vb)
{
  TValoresMetodo m;
  const auto Taxa = [](double dAliquota, double dBase) { return dAliquota > 0 ? R2(dAliquota / 100 * dBase) : 0.0; };
  if (sMetodo == u"D") {
    // Each tax is put inside its own base: 1000 / 0.82 is about 1219.51 and gives 219.51, while
    // 1000 / 0.88 is about 1136.36 and gives 136.36. Only the destination base is returned.
    m.dBase = R2(Divide(Vb, 1 - Dd / 100));
    m.Dv = Taxa(Dd, m.dBase);
    m.Iv = Taxa(Di, R2(Divide(Vb, 1 - Di / 100)));
  } else if (sMetodo == u"U") {
    // Both rates apply to the destination base, about 1219.51, so the taxes are 219.51 and 146.34.
    m.dBase = R2(Divide(Vb, 1 - Dd / 100));
    m.Dv = Taxa(Dd, m.dBase);
    m.Iv = Taxa(Di, m.dBase);
  } else if (sMetodo == u"F") {
    // The base is the value as it stands, giving 180 and 120.
    m.dBase = Vb;
    m.Dv = Taxa(Dd, m.dBase);
    m.Iv = Taxa(Di, m.dBase);
  } else if (sMetodo == u"S") {
    // Iv has to come first because Dv is already the net amount, 180 - 120 = 60. The caller must
    // not subtract Iv a second time, which is why it leaves "S" out of that step.
    m.Iv = Taxa(Di, Vb);
    m.dBase = Vb;
    m.Dv = Dd > 0 ? R2(Dd / 100 * m.dBase) - m.Iv : 0.0;
    m.Df = m.Dv;
  } else if (sMetodo == u"M") {
    // The fund's rate is inside the base too: with Fp = 2, 1000 / 0.80 is 1250, Dv is 250 and Iv
    // is 150. Dv thus contains the fund, which the caller takes out of the difference later.
    m.dBase = Dd > 0 ? R2(Divide(Vb, 1 - (Dd + Fp) / 100)) : 0.0;
    m.Dv = Dd > 0 ? R2(m.dBase * (Dd + Fp) / 100) : 0.0;
    m.Iv = Taxa(Di, m.dBase);
  } else if (sMetodo == u"B") {
    // The rates are subtracted before the tax is taken: 6% of about 1219.51 is 73.17. Iv stays
    // zero, so the caller keeps this Df instead of working it out again.
    m.dBase = R2(Divide(Vb, 1 - Dd / 100));
    m.Dv = Dd > 0 ? R2((Dd - Di) / 100 * m.dBase) : 0.0;
    m.Df = m.Dv;
  } else if (sMetodo == u"N") {
    // The interstate tax leaves the value before the destination tax enters it: 1000 less 12% is
    // 880, 880 / 0.82 is about 1073.17, and Dv is 193.17 against an Iv of 120.
    m.Iv = Taxa(Di, Vb);
    m.dBase = R2((1 - Di / 100) * Vb);
    if (Dd > 0)
      m.dBase = R2(Divide(m.dBase, 1 - Dd / 100));
    m.Dv = Taxa(Dd, m.dBase);
  } else if (sMetodo == u"P" && Di > 0 && Dd > 0) {
    m.dBase = R2(Divide(Vb, 1 - Dd / 100));
    m.Iv = Taxa(Di, m.dBase);
    m.Dv = Taxa(Dd, m.dBase);
  }
  return m;
}

} // namespace

// PCliente may be a delivery place, which is looked up as a customer of its own. The left joins
// keep customers without company data or category in the answer.
void TFuncoesGeraisICMS::ConfereEnderecoEntrega(const QString& PCliente, const QString& POrigem, int PContato,
                                                QString& pUF_ClienteEntrega, QString& pConsumidorFinal_ClienteEntrega,
                                                QString& pContribuinte_ClienteEntrega,
                                                QString& pIndicadorPresencao_ClienteEntrega)
{
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select (select max(D.UF_ENTREGA) from FAT_DADO_ADICIONAL D where D.EMPRESA = :EMPRESA "
      "and D.REVENDA = :REVENDA and D.CONTATO = :CONTATO and D.ORIGEM = cast(:ORIGEM as varchar(60))) UF_CLIENTE_ENTREGA, "_qs +
          sConsumidorFinal + u" CONSUMIDOR_FINAL_ENTREGA, J.INSCRICAO_ESTADUAL IE_CLIENTE_ENTREGA, "_qs +
          sIndicadorPresenca +
          u" INDICADOR_PRESENCA from FAT_CLIENTE C left join FAT_PESSOA_JURIDICA J on J.CLIENTE = C.CLIENTE "
          "left join FAT_CATEGORIA_CLIENTE CAT on CAT.CATEGORIA = C.CATEGORIA where C.CLIENTE = :CLIENTE"_qs,
      {{u"EMPRESA"_qs, pPvAplicacao->Empresa()},
       {u"REVENDA"_qs, pPvAplicacao->Revenda()},
       {u"CONTATO"_qs, PContato},
       {u"ORIGEM"_qs, POrigem},
       {u"CLIENTE"_qs, Codigo(PCliente)}});
  // An unknown customer leaves the four outputs untouched, so the caller's initial values remain.
  if (r.Vazio())
    return;
  pUF_ClienteEntrega = r.Texto(0, u"UF_CLIENTE_ENTREGA"_qs).trimmed();
  pConsumidorFinal_ClienteEntrega = r.Texto(0, u"CONSUMIDOR_FINAL_ENTREGA"_qs).trimmed();
  pContribuinte_ClienteEntrega = r.Texto(0, u"IE_CLIENTE_ENTREGA"_qs);
  pIndicadorPresencao_ClienteEntrega = r.Texto(0, u"INDICADOR_PRESENCA"_qs).trimmed();
}

// Settles the destination state and its method first, then whether the item is shared at all, and
// only then reads the rates and works out base, fund and shares. PBCFCP is an input as well as an
// output: a base given by the caller is used for a sale within the dealership's state.
void TFuncoesGeraisICMS::VeSeCalcICMSOperInter(
    const QString& PCliente, const QString& PCodCFOP, const QString& Porigem, int PContato, double PValorLiq,
    double PValIPI, QString& PUFCliente, bool& PCalcICMSOperInter, double& PPctParilhaICMSInter,
    double& PAliqICMSUFDest, double& PAliqICMSUFEnvol, double& PAliqICMSCombPobre, double& PValICMSPartilUFRem,
    double& PValICMSPartilUFDest, double& PValICMSCombPobreza, double& PVBCUFDest, double& PBCFCP,
    double& pPCT_FCP_DIFERIDO, double& pVAL_FCP_DIFERIDO, double& pVAL_FCP_EFETIVO, double& pVAL_ICMS_Normal)
{
  // Clearing the results first means that the early returns below hand back zeros and no values of
  // a former item. PBCFCP is not cleared, as its incoming value is still needed.
  PCalcICMSOperInter = false;
  PUFCliente.clear();
  PPctParilhaICMSInter = PAliqICMSUFDest = PAliqICMSUFEnvol = PAliqICMSCombPobre = 0;
  PValICMSPartilUFRem = PValICMSPartilUFDest = PValICMSCombPobreza = PVBCUFDest = 0;
  pPCT_FCP_DIFERIDO = pVAL_FCP_DIFERIDO = pVAL_FCP_EFETIVO = pVAL_ICMS_Normal = 0;
  const qint64 iCliente = Codigo(PCliente);

  // A separate delivery place of the contact.
  const TResultadoConsulta ent =
      pPvConexao->Consulta(u"select COD_LOCAL_ENTREGA, UF_ENTREGA from FAT_DADO_ADICIONAL where CONTATO = :CONTATO"_qs,
                           {{u"CONTATO"_qs, PContato}});
  QString sUFEntrega;
  bool bEntrega = false;
  const QString sLocalEntrega = ent.Texto(0, u"COD_LOCAL_ENTREGA"_qs).trimmed();
  if (!sLocalEntrega.isEmpty()) {
    sUFEntrega = ent.Texto(0, u"UF_ENTREGA"_qs).trimmed();
    QString sUF, sConsumidor, sInscricao, sPresenca;
    ConfereEnderecoEntrega(sLocalEntrega, Porigem, PContato, sUF, sConsumidor, sInscricao, sPresenca);
    const QString sIE = sInscricao.trimmed();
    // The delivery state will count only for a final consumer without a state registration whose
    // presence indicator is not "1".
    bEntrega = sConsumidor == u"S" && (sIE.isEmpty() || sIE == u"ISENTO") && sPresenca != u"1";
  }

  const TResultadoConsulta c = pPvConexao->Consulta(
      u"select C.UF_ENTREGA, C.UF_COBRANCA, C.INDICADOR_IE, C.FISJUR, C.ENDERECO_MALA, R.UF UF_REVENDA, "
      "R.PCT_PARTILHA_ICMS_INTER, J.INSCRICAO_ESTADUAL, "_qs +
          sConsumidorFinal + u" CONSUMIDOR_FINAL_FDA, "_qs + sIndicadorPresenca +
          u" INDICADOR_PRESENCA, (select max(CE.UF_ENTREGA) from FAT_CLIENTE CE where CE.CLIENTE = "
          "(select max(D.COD_LOCAL_ENTREGA) from FAT_DADO_ADICIONAL D where D.EMPRESA = :EMPRESA "
          "and D.REVENDA = :REVENDA and D.CONTATO = :CONTATO)) UF_ENTREGA_CONTATO "
          "from FAT_CLIENTE C inner join GER_REVENDA R on R.EMPRESA = :EMPRESA and R.REVENDA = :REVENDA "
          "left join FAT_PESSOA_JURIDICA J on J.CLIENTE = C.CLIENTE "
          "left join FAT_CATEGORIA_CLIENTE CAT on CAT.CATEGORIA = C.CATEGORIA where C.CLIENTE = :CLIENTE"_qs,
      {{u"EMPRESA"_qs, pPvAplicacao->Empresa()},
       {u"REVENDA"_qs, pPvAplicacao->Revenda()},
       {u"CONTATO"_qs, PContato},
       {u"ORIGEM"_qs, Porigem},
       {u"CLIENTE"_qs, iCliente}});
  if (c.Vazio())
    return;

  // The destination state.
  const QString sUFRevendaPar = c.Texto(0, u"UF_REVENDA"_qs).trimmed();
  const QString sUFContato = c.Texto(0, u"UF_ENTREGA_CONTATO"_qs).trimmed();
  const QString sPresenca = c.Texto(0, u"INDICADOR_PRESENCA"_qs).trimmed();
  QString S;
  // With presence "1", the state of the contact's delivery customer is taken if it is known and
  // differs from the dealership's. Otherwise ENDERECO_MALA picks the delivery (1) or billing (2)
  // state, and any other value or an empty state falls back to the dealership's own.
  if (sUFContato != sUFRevendaPar && sPresenca == u"1" && !sUFContato.isEmpty())
    S = sUFContato;
  else {
    const int iEndereco = c.Inteiro(0, u"ENDERECO_MALA"_qs);
    S = iEndereco == 1   ? c.Texto(0, u"UF_ENTREGA"_qs).trimmed()
        : iEndereco == 2 ? c.Texto(0, u"UF_COBRANCA"_qs).trimmed()
                         : sUFRevendaPar;
    if (S.isEmpty())
      S = sUFRevendaPar;
  }
  const double P = c.Real(0, u"PCT_PARTILHA_ICMS_INTER"_qs);

  // The method of the destination state, else of the dealership, else "F" (through the statement
  // API: a failed lookup is an empty answer).
  QString sMetodo =
      pPvConexao
          ->ExecutaSQLString(u"select FORMA_CALC_IMPOSTOS_NT2015_03 from GER_ESTADO where UF = "_qs + QuotedStr(S))
          .trimmed();
  if (sMetodo.isEmpty())
    sMetodo = pPvConexao
                  ->ExecutaSQLString(u"select FORMA_CALC_IMPOSTOS_NT2015_03 from GER_REVENDA where EMPRESA = %1 "
                                     "and REVENDA = %2"_qs.arg(pPvAplicacao->Empresa())
                                         .arg(pPvAplicacao->Revenda()))
                  .trimmed();
  if (sMetodo.isEmpty())
    sMetodo = u"F"_qs;

  const QString sUFRevenda = pPvAplicacao->UFRevenda();
  // For another state the caller's fund base is dropped, so that the base of the computing method
  // takes its place below.
  if (S != sUFRevenda)
    PBCFCP = 0;

  const QString sInscricao = c.Texto(0, u"INSCRICAO_ESTADUAL"_qs).trimmed();
  const bool bNaoContribuinte = sInscricao == u"ISENTO" || sInscricao.isEmpty() ||
                                (c.Texto(0, u"FISJUR"_qs).trimmed() == u"J" && c.Texto(0, u"INDICADOR_IE"_qs) == u"9");
  const bool bConsumidorFinal = c.Texto(0, u"CONSUMIDOR_FINAL_FDA"_qs).trimmed() == u"S";
  const bool bMetodoSouP = sMetodo == u"S" || sMetodo == u"P";
  // For methods other than "S" and "P", being a non-contributor or a final consumer is enough. "S"
  // and "P" need both, and a presence other than "1". A sale inside RJ is calculated whatever the
  // customer or method.
  const bool bCalcula = ((bNaoContribuinte || bConsumidorFinal) && !bMetodoSouP) ||
                        (S == sUFRevenda && sUFRevenda == u"RJ") ||
                        (bNaoContribuinte && bConsumidorFinal && sPresenca != u"1" && bMetodoSouP);
  // The state is still reported when nothing is shared.
  if (!bCalcula) {
    PUFCliente = S;
    return;
  }

  PCalcICMSOperInter = true;
  PPctParilhaICMSInter = P;
  // Replaced only here: the method, the fund base and the decision above rest on the customer's
  // state, while the rates and the reported state follow the delivery place. Moving this up would
  // change the method used.
  if (bEntrega)
    S = sUFEntrega;
  const TResultadoConsulta a = pPvConexao->Consulta(
      u"select U.ALIQ_ICMS_UF_DESTINO, U.ALIQ_ICMS_UF_ENVOLVI, U.ALIQ_ICMS_COMB_POBRE, U.PCT_BASE, "
      "O.ALIQ_DIFERIMENTO_ICMS from FAT_CFOP_UF U inner join FAT_CODFISCAL_OPERACAO O on O.EMPRESA = U.EMPRESA "
      "and O.REVENDA = U.REVENDA and O.CODFISCAL_OPERACAO = U.CODFISCAL_OPERACAO where U.EMPRESA = :EMPRESA "
      "and U.REVENDA = :REVENDA and U.CODFISCAL_OPERACAO = :CFOP and U.UF = cast(:UF as varchar(60))"_qs,
      {{u"EMPRESA"_qs, pPvAplicacao->Empresa()},
       {u"REVENDA"_qs, pPvAplicacao->Revenda()},
       {u"CFOP"_qs, Codigo(PCodCFOP)},
       {u"UF"_qs, S}});
  const double Dd = a.Real(0, u"ALIQ_ICMS_UF_DESTINO"_qs);
  const double Di = a.Real(0, u"ALIQ_ICMS_UF_ENVOLVI"_qs);
  const double Fp = a.Real(0, u"ALIQ_ICMS_COMB_POBRE"_qs);
  const double B = a.Real(0, u"PCT_BASE"_qs);
  PAliqICMSUFDest = Dd;
  PAliqICMSUFEnvol = Di;
  PAliqICMSCombPobre = Fp;
  if (Fp > 0)
    pPCT_FCP_DIFERIDO = a.Real(0, u"ALIQ_DIFERIMENTO_ICMS"_qs);
  const double V = PValorLiq + PValIPI;
  // The IPI is part of the value, and PCT_BASE reduces the sum: 1000 + 100 with 80 gives 880. Zero
  // means no reduction.
  const double Vb = B > 0 ? R2(B / 100 * V) : V;

  TValoresMetodo m = CalculaMetodo(sMetodo, Dd, Di, Fp, Vb);
  // With one rate missing, method "P" has calculated nothing, so the rates are not reported
  // either.
  if (sMetodo == u"P" && !(Di > 0 && Dd > 0)) {
    PAliqICMSUFEnvol = 0;
    PAliqICMSUFDest = 0;
  }
  PVBCUFDest = m.dBase;

  // The poverty fund and its deferred part.
  if (!(PBCFCP > 0))
    PBCFCP = m.dBase;
  if (Fp > 0)
    PValICMSCombPobreza = R2(Fp / 100 * PBCFCP);
  else
    PBCFCP = PValICMSCombPobreza = 0;
  // A fund of 25 with 40% deferred gives 10 deferred and 15 effective; without deferral the whole
  // amount is effective.
  if (pPCT_FCP_DIFERIDO > 0 && PValICMSCombPobreza > 0)
    pVAL_FCP_DIFERIDO = R2(pPCT_FCP_DIFERIDO / 100 * PValICMSCombPobreza);
  pVAL_FCP_EFETIVO = PValICMSCombPobreza - pVAL_FCP_DIFERIDO;

  // "P" does not use the sharing percentage: the destination gets the whole difference, about
  // 219.51 - 146.34 = 73.17, and the interstate part is reported as the normal ICMS. The return
  // keeps the steps below from replacing these amounts.
  if (sMetodo == u"P") {
    pVAL_ICMS_Normal = R2(Di / 100 * m.dBase);
    m.Dv = std::fabs(m.Dv - pVAL_ICMS_Normal);
    PValICMSPartilUFDest = m.Dv;
    PUFCliente = S;
    return;
  }

  // The difference and the shares of both states.
  if (m.Dv > 0 && m.Iv > 0 && sMetodo != u"S")
    m.Df = std::fabs(m.Dv - m.Iv);
  // Takes out the fund contained in Dv: from 250 - 150 = 100, a fund of 25 leaves 75, which is 6%
  // of 1250.
  if (sMetodo == u"M" && PValICMSCombPobreza > 0 && m.Df > 0)
    m.Df -= PValICMSCombPobreza;
  // The sender's share is what remains, not a second percentage, so rounding cannot make the two
  // differ from Df: 75 at 60% gives 45 and 30.
  if (m.Dv > 0 && m.Df > 0 && PPctParilhaICMSInter > 0) {
    PValICMSPartilUFDest = R2(m.Df * PPctParilhaICMSInter / 100);
    PValICMSPartilUFRem = PValICMSPartilUFDest == m.Df ? 0.0 : std::fabs(m.Df - PValICMSPartilUFDest);
  } else {
    // Without a difference to share, the base and percentage are cleared along with the shares;
    // the rates and the fund amounts stay reported.
    PVBCUFDest = PValICMSPartilUFRem = PValICMSPartilUFDest = PPctParilhaICMSInter = 0;
  }
  PUFCliente = S;
}

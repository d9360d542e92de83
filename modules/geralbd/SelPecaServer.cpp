// Server half of the part-selection values: class and replenishment model, price policies,
// promotion price, average cost as price, stock and cost of a part; the interstate sharing
// increase of a CFOP.
#include "modules/geralbd/GeralBDServer.h"

#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"
#include "db/Conexao.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// To two decimals, halves away from zero.
double Round2(double d) { return std::round(d * 100.0) / 100.0; }

// An invalid value, and one that cannot be read as a number, both become 0, so callers cannot tell
// them from a stored zero.
double Real(const QVariant& v) { return v.isValid() ? v.toDouble() : 0.0; }

} // namespace

// The output is written only when a row matches, so the caller must set it beforehand;
// cdsSelPecaCalcFields starts it at 0.
void TdmGeralBDServer::RetornaPercAcrePartilha(int pCFOP, const QString& pUFCliente, double& pPercAcrescimoPartilha)
{
  const TAplicacao& apl = *pPvAplicacao;
  TSQLDataSet* sds = Sds(QStringLiteral("sdsConsultaLoc"));
  // Brings rows only if the dealership has the increase switched on, and only for states whose two
  // rates differ.
  AbreConsulta(
      sds,
      QStringLiteral(" select FCU.CODFISCAL_OPERACAO, FCU.UF, FCU.ALIQ_ICMS_UF_DESTINO, FCU.ALIQ_ICMS_UF_ENVOLVI, "
                     "FCU.PER_ACRESCIMO_PARTILHA from FAT_CODFISCAL_OPERACAO FCO inner join FAT_CFOP_UF FCU on "
                     "(FCO.EMPRESA = FCU.EMPRESA and FCO.REVENDA = FCU.REVENDA and FCO.CODFISCAL_OPERACAO = "
                     "FCU.CODFISCAL_OPERACAO) inner join GER_REVENDA REV on (REV.EMPRESA = FCO.EMPRESA and "
                     "REV.REVENDA = FCO.REVENDA) where FCO.EMPRESA = :EMPRESA and FCO.REVENDA = :REVENDA and "
                     "FCU.ALIQ_ICMS_UF_DESTINO <> FCU.ALIQ_ICMS_UF_ENVOLVI and FCO.CODFISCAL_OPERACAO = :CFOP "
                     "and REV.USAR_PER_ACRESCIMO_PARTILHA = 'S'"),
      {{QStringLiteral("EMPRESA"), apl.Empresa()},
       {QStringLiteral("REVENDA"), apl.Revenda()},
       {QStringLiteral("CFOP"), pCFOP}});
  for (; !sds->Eof(); sds->Next()) {
    // The state column is trimmed because it may be padded with blanks; pUFCliente is compared as
    // it comes. The first row with both rates above zero decides, even if its percentage is 0,
    // which the caller then ignores.
    if (ValorSds(sds, QStringLiteral("UF")).toString().trimmed() == pUFCliente &&
        Real(ValorSds(sds, QStringLiteral("ALIQ_ICMS_UF_DESTINO"))) > 0 &&
        Real(ValorSds(sds, QStringLiteral("ALIQ_ICMS_UF_ENVOLVI"))) > 0) {
      pPercAcrescimoPartilha = Real(ValorSds(sds, QStringLiteral("PER_ACRESCIMO_PARTILHA")));
      break;
    }
  }
  sds->Close();
}

// Returns a percentage, 10 meaning 10 percent. No row, an empty value and a failed query all give
// 0, which AtualizaSelPeca reads as no department policy and so moves on to the general one. It
// uses sdsConsultaLoc1, which AtualizaSelPeca needs only later, in the promotion loop.
double TdmGeralBDServer::PoliticaDepartamento(int iDepartamento, const QString& sCurva, const QString& sValorizacao)
{
  const TAplicacao& apl = *pPvAplicacao;
  TSQLDataSet* sds = Sds(QStringLiteral("sdsConsultaLoc1"));
  try {
    double dPolitica = 0;
    if (AbreConsulta(sds,
                     QStringLiteral("SELECT POLITICA FROM \r\n PEC_POLT_DEPTO_ABC \r\nWHERE EMPRESA = :EMPRESA\r\n"
                                    "      AND REVENDA = :REVENDA\r\n      AND DEPTO = :DEPTO\r\n"
                                    "      AND CURVA = :CURVA\r\n      AND VALORIZACAO = :VALORIZACAO"),
                     {{QStringLiteral("EMPRESA"), apl.Empresa()},
                      {QStringLiteral("REVENDA"), apl.Revenda()},
                      {QStringLiteral("DEPTO"), iDepartamento},
                      {QStringLiteral("CURVA"), sCurva},
                      {QStringLiteral("VALORIZACAO"), sValorizacao}}))
      dPolitica = Real(ValorSds(sds, QStringLiteral("POLITICA")));
    sds->Close();
    return dPolitica;
  } catch (const std::exception&) {
    // Closed on this path too, since the dataset is shared and the next query reuses it.
    sds->Close();
    return 0;
  }
}

// The price is built in layers: the rounded base, the policy on top, a promotion that replaces
// both, and the average cost if nothing is left. Stock and cost come last and do not depend on the
// price. The base already includes any sharing increase added by cdsSelPecaCalcFields.
void TdmGeralBDServer::AtualizaSelPeca(double& pGiroIdeal, double& pPrecoReal, double& pPrecoCusto, double& pDisponivel,
                                       int& pPrazoEntrega, QString& pClABC123, QString& pTemPromocao, int pItemEstoque,
                                       int pItemEstoqueSubstituto, bool pPreco, const QString& pValorizacao,
                                       const QString& pPromocoes, double pPctPolitica1Gar, double pPctPolitica2Gar,
                                       double pPctPolitica3Gar, double pPctPolitica4Gar, double pValPreco,
                                       bool pUtilizaPoliticaItem, int pDepartamento, double dLcPctPoliticaOrigem)
{
  const TAplicacao& apl = *pPvAplicacao;
  const int e = apl.Empresa();
  const int r = apl.Revenda();
  TSQLDataSet* sdsLoc = Sds(QStringLiteral("sdsConsultaLoc"));
  TSQLDataSet* sdsLoc1 = Sds(QStringLiteral("sdsConsultaLoc1"));
  // These defaults stand when the part has no class or the class has no replenishment model.
  pGiroIdeal = 0;
  pPrazoEntrega = 0;
  pClABC123.clear();
  pTemPromocao = QStringLiteral("N");

  // Class of the part (of the part that replaces it, when there is one) and its model.
  QString sAbc;
  if (pItemEstoque > 0) {
    // The substitute counts only for the class, and through it for the department policy.
    // Promotion, average cost, stock and cost use the part itself.
    const int iItemClasse = pItemEstoqueSubstituto > 0 ? pItemEstoqueSubstituto : pItemEstoque;
    if (AbreConsulta(
            sdsLoc,
            QStringLiteral("SELECT CLASS_ABC, CLASS_XYZ FROM PEC_ITEM_REVENDA WHERE EMPRESA = :EMPRESA "
                           "AND REVENDA = :REVENDA AND ITEM_ESTOQUE = :ITEM"),
            {{QStringLiteral("EMPRESA"), e}, {QStringLiteral("REVENDA"), r}, {QStringLiteral("ITEM"), iItemClasse}})) {
      // Both classes are copied out before the next query, which reuses the same dataset. The pair
      // is joined for display, A and X giving AX, but searched separately in the model, which is
      // kept per company and not per dealership.
      sAbc = ValorSds(sdsLoc, QStringLiteral("CLASS_ABC")).toString();
      const QString sXyz = ValorSds(sdsLoc, QStringLiteral("CLASS_XYZ")).toString();
      pClABC123 = sAbc + sXyz;
      if (AbreConsulta(
              sdsLoc,
              QStringLiteral("SELECT GIRO_IDEAL, PRAZO_ENTREGA FROM PEC_MODELO_REPOSICAO WHERE EMPRESA = "
                             ":EMPRESA AND CLASS_ABC = :ABC AND CLASS_XYZ = :XYZ"),
              {{QStringLiteral("EMPRESA"), e}, {QStringLiteral("ABC"), sAbc}, {QStringLiteral("XYZ"), sXyz}})) {
        pGiroIdeal = Real(ValorSds(sdsLoc, QStringLiteral("GIRO_IDEAL")));
        pPrazoEntrega = ValorSds(sdsLoc, QStringLiteral("PRAZO_ENTREGA")).toInt();
      }
    }
    sdsLoc->Close();
  }
  // pPreco is true when the caller's query has no price field. Price, cost and stock are then left
  // as the caller passed them.
  if (pPreco)
    return;

  // Rounded before the policies, so their percentages apply to a two-decimal base: 10.456 enters
  // as 10.46.
  pPrecoReal = Round2(pValPreco);

  // Price policy.
  bool bPolitica = apl.Usa_Politica_Preco();
  // The dealership's parameter is consulted only when the application setting is off; either one
  // turns the policies on. The column is read only if the query found a row.
  if (!bPolitica) {
    bPolitica = AbreConsulta(sdsLoc,
                             QStringLiteral("SELECT UTILIZA_POLT_DEPTO_ABC FROM PEC_PARAMETRO WHERE EMPRESA = :EMPRESA "
                                            "AND REVENDA = :REVENDA"),
                             {{QStringLiteral("EMPRESA"), e}, {QStringLiteral("REVENDA"), r}}) &&
                sdsLoc->Valor(0).toString() == u"S";
    sdsLoc->Close();
  }
  if (bPolitica) {
    // Without a class there is no curve to search by, so the department policy stays 0, meaning
    // none.
    const double dDepto =
        pUtilizaPoliticaItem && !sAbc.trimmed().isEmpty() ? PoliticaDepartamento(pDepartamento, sAbc, pValorizacao) : 0;
    double& P = pPrecoReal;
    const int k = apl.Politica_Atual();
    // Both branches try origin, then department, then general policy, and apply just one. They
    // differ in rounding: 7 percent on 10.55 adds 0.7385 here, giving 11.2885, while the G branch
    // rounds the addition to 0.74 and gives 11.29.
    if (pValorizacao != u"G") {
      // Tested against -1 and not 0, because an origin policy of 0 percent is valid and keeps the
      // other policies from applying.
      if (dLcPctPoliticaOrigem > -1)
        P = P + dLcPctPoliticaOrigem / 100 * P;
      else if (dDepto != 0)
        P = P + dDepto / 100 * P;
      else {
        // These factors are fractions, unlike the percentages above: 0.05 on 100.00 gives 105.00,
        // as a department policy of 5 would. A current policy outside 1 to 4 changes nothing.
        const double F = k == 1   ? apl.Politica_1()
                         : k == 2 ? apl.Politica_2()
                         : k == 3 ? apl.Politica_3()
                         : k == 4 ? apl.Politica_4()
                                  : 0.0;
        P = P + F * P;
      }
    } else {
      if (dLcPctPoliticaOrigem > -1)
        P = P + Round2(dLcPctPoliticaOrigem * P / 100);
      else if (dDepto != 0)
        P = P + Round2(P * dDepto / 100);
      else {
        // The G values are percentages, so they are divided by 100, unlike the factors of the
        // other branch.
        const double dGar = k == 1   ? pPctPolitica1Gar
                            : k == 2 ? pPctPolitica2Gar
                            : k == 3 ? pPctPolitica3Gar
                            : k == 4 ? pPctPolitica4Gar
                                     : 0.0;
        if (dGar != 0)
          P = P + Round2(P * dGar / 100);
      }
    }
  }

  // The first listed promotion that prices the part replaces the policy price.
  for (const QString& sPromocao : pPromocoes.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    // The list arrives as text, so a line that is not a whole number is passed over instead of
    // being searched as promotion 0.
    bool bNumero = false;
    const int iPromocao = sPromocao.trimmed().toInt(&bNumero);
    if (!bNumero)
      continue;
    const bool bAchou =
        AbreConsulta(sdsLoc1,
                     QStringLiteral("select PRECO_PROMOCAO from PEC_ITEM_PROMOCAO where EMPRESA = :EMPRESA "
                                    "and REVENDA = :REVENDA and PROMOCAO = :PROMOCAO and ITEM_ESTOQUE = :ITEM"),
                     {{QStringLiteral("EMPRESA"), e},
                      {QStringLiteral("REVENDA"), r},
                      {QStringLiteral("PROMOCAO"), iPromocao},
                      {QStringLiteral("ITEM"), pItemEstoque}});
    // Finding the row is enough, whatever its price: a promotion price of 0 still marks the part
    // with S, ends the search and leaves the price to the average cost below.
    if (bAchou) {
      pPrecoReal = Real(ValorSds(sdsLoc1, QStringLiteral("PRECO_PROMOCAO")));
      pTemPromocao = QStringLiteral("S");
    }
    sdsLoc1->Close();
    if (bAchou)
      break;
  }

  // No price: the average cost, except in the two screens that price by hand.
  const int iMenu = apl.UltimoMenuChamado();
  // The small limit treats rounding remains as zero; negative prices fall here as well.
  if (pPrecoReal < 0.001 && iMenu != 83100 && iMenu != 81000) {
    if (AbreConsulta(
            sdsLoc,
            QStringLiteral("select VAL_ESTOQUE, QTD_CONTABIL from PEC_ITEM_REVENDA where EMPRESA = :EMPRESA "
                           "and REVENDA = :REVENDA and ITEM_ESTOQUE = :ITEM"),
            {{QStringLiteral("EMPRESA"), e}, {QStringLiteral("REVENDA"), r}, {QStringLiteral("ITEM"), pItemEstoque}})) {
      const double dQtd = Real(ValorSds(sdsLoc, QStringLiteral("QTD_CONTABIL")));
      // The quantity is cut to a whole number for the test only: 0.5 gives no average, while a
      // value of 300 over 1.5 gives 200. This also keeps a zero quantity out of the division.
      if (qint64(dQtd) > 0)
        pPrecoReal = Real(ValorSds(sdsLoc, QStringLiteral("VAL_ESTOQUE"))) / dQtd;
    }
    sdsLoc->Close();
  }

  // The same three menus as in TdmGeralBD::OpcaoEstoque, which serves the repaints of this stock;
  // change both together.
  const QString sOpcao =
      iMenu == 70200 || iMenu == 70730 || iMenu == 70780 ? QStringLiteral("OFICINA") : QStringLiteral("BALCAO");
  TdmGeralServer& servidor = *pPvGeral->Servidor();
  pDisponivel = servidor.MovimentaItem(pPvConexao->SQLConnection(), e, r, pItemEstoque, QStringLiteral("DISPONIVEL"),
                                       sOpcao, 0, true);
  pPrecoCusto = servidor.CalculaPrecoCusto(e, r, pItemEstoque, QString(), 0);
}

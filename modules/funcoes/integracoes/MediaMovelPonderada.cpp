/*
 * Computes, per stock item and day, the moving weighted averages of the unit values of ICMS, ICMS
 * ST, its base and FCP for one branch, and replaces the period's rows in
 * EFD_MEDIA_MOVEL_PONDERADA. BuscaMediaImpostos drives it: it reads the movements item by item in
 * order, carries the averages in force (medias) and the balance from row to row, collects one line
 * per item and day in cdsImpostos and writes them at the end in one transaction. The optional logs
 * are gathered along the way and put in place after the rows are inserted. Each run resets the
 * shared state first.
 */
#include "modules/funcoes/integracoes/MediaMovelPonderada.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"
#include "app/ConsultaBanco.h"
#include "app/Datas.h"
#include "db/ComandoPreparado.h"
#include "db/Conexao.h"
#include "db/SQLConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringEncoder>

#include <stdexcept>

namespace {

const QString sTabela = u"EFD_MEDIA_MOVEL_PONDERADA"_qs;

// The unit value of the first tax column of a branch whose sum passes the test, per unit moved.
QString PrimeiroValor(const QStringList& lTeste, const QStringList& lValor, const QString& sCondicao)
{
  // The order of the lists is the priority. If retained ICMS sums to 0 and the next column to 30
  // over 10 units, the result is 3 per unit; if no column passes, the CASE gives null. The
  // division relies on the query's filter QUANTIDADE > 0.
  QString s = u"(CASE"_qs;
  // The lists run in parallel: the column at a position of lValor is taken when the one at the
  // same position of lTeste passes. For the ST base this tests the tax columns but returns the
  // matching base, so tax and base come from the same source.
  for (qsizetype i = 0; i < lTeste.size(); ++i)
    s += QStringLiteral(" WHEN SUM(FMI.%1) %2 THEN SUM(FMI.%3)").arg(lTeste.at(i), sCondicao, lValor.at(i));
  return s + u" END) / SUM(FMI.QUANTIDADE)"_qs;
}

// A purchase and its full return on the same day leave no movement: sLado relates the other
// invoice's operation to this one's.
QString SemDevolucaoIntegral(const QString& sLado)
{
  // Depends on the aliases FMC and FMI of the outer query. The other movement must have the same
  // branch, item, day and quantity, so returning 3 of 10 units, or returning them the next day,
  // leaves both movements in the calculation.
  return u" AND NOT EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA FMC2 INNER JOIN FAT_MOVIMENTO_ITEM FMI2 ON"
         u" FMI2.EMPRESA = FMC2.EMPRESA AND FMI2.REVENDA = FMC2.REVENDA AND FMI2.NUMERO_NOTA_FISCAL ="
         u" FMC2.NUMERO_NOTA_FISCAL AND FMI2.SERIE_NOTA_FISCAL = FMC2.SERIE_NOTA_FISCAL AND FMI2.TIPO_TRANSACAO ="
         u" FMC2.TIPO_TRANSACAO AND FMI2.CONTADOR = FMC2.CONTADOR WHERE FMC2.EMPRESA = FMC.EMPRESA AND"
         u" FMC2.REVENDA = FMC.REVENDA AND FMC2.STATUS = 'F' AND "_qs +
         sLado +
         u" AND FMI2.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE AND FMC2.DTA_ENTRADA_SAIDA = FMC.DTA_ENTRADA_SAIDA"
         u" AND FMI2.QUANTIDADE = FMI.QUANTIDADE)"_qs;
}

// Inner quotes are doubled before the text is wrapped, so a'b becomes 'a''b'.
QString TextoAspas(QString s)
{
  s.replace(u'\'', u"''"_qs);
  return u'\'' + s + u'\'';
}

} // namespace

// Averages the stock (Qs units at Vs) with the new quantity (Qe units at Ve). 10 units at 2.00 and
// 5 at 3.50 give 37.50 / 15 = 2.50.
double CalculaMediaPonderada(double Qs, double Vs, double Qe, double Ve)
{
  // Covers a negative balance cancelled exactly by the new quantity, for example -5 and 5, which
  // would divide by zero.
  if (Qs + Qe == 0)
    return 0;
  return Arredonda((Qs * Vs + Qe * Ve) / (Qs + Qe), -2);
}

TMediaMovelPonderada::TMediaMovelPonderada(TAplicacao& apl, TdmConexao& con) : apl(apl), con(con) {}

TMediaMovelPonderada::~TMediaMovelPonderada() = default;

// Serves two readings. With bAbertura it lists the entries of one item before the period, newest
// first, for CalculaSaldoInicialMedia; otherwise the entries and exits within the period, oldest
// first. The caller must bind ANO, MES, EMPRESA, REVENDA and INICIO in both cases, FIM only for
// the period, and ITEM for the opening or when a single item was asked for.
QString TMediaMovelPonderada::MontaSQLMovimentosMedia(bool bAbertura) const
{
  const QString sDesc = bAbertura ? u" desc"_qs : QString();
  QString sSQL =
      u"SELECT FMI.EMPRESA, FMI.REVENDA, FMI.ITEM_ESTOQUE, FMI.ORDEM_TRANSACAO, MAX(FMC.TIPO_TRANSACAO) TIPO_TRANSACAO,"
      u" TT.TIPO, TT.SUBTIPO_TRANSACAO, FMC.NUMERO_NOTA_FISCAL, FMC.DTA_ENTRADA_SAIDA, PIE.ITEM_ESTOQUE_PUB,"
      u" FMC.FATOPERACAO_ORIGINAL, SUM(FMI.QUANTIDADE) QUANTIDADE, "_qs +
      PrimeiroValor({u"VAL_ICMS_RETIDO"_qs, u"VALOR_ICMSRET_ARECOLHER"_qs, u"VAL_ICMS_RET_ULT_COMPRA"_qs},
                    {u"VAL_ICMS_RETIDO"_qs, u"VALOR_ICMSRET_ARECOLHER"_qs, u"VAL_ICMS_RET_ULT_COMPRA"_qs}, u"> 0"_qs) +
      u" VAL_ICMS_ST, "_qs +
      PrimeiroValor({u"VAL_ICMS_RETIDO"_qs, u"VALOR_ICMSRET_ARECOLHER"_qs, u"VAL_ICMS_RET_ULT_COMPRA"_qs},
                    {u"VAL_BASE_ICM_RETIDO"_qs, u"BASE_ICMSRET_ARECOLHER"_qs, u"BASE_ICMS_RET_ULT_COMPRA"_qs},
                    u"> 0"_qs) +
      u" BASE_ICMS_ST, SUM(FMI.VAL_FCP_ST) / SUM(FMI.QUANTIDADE) VAL_FCP_ST, "_qs +
      PrimeiroValor({u"VAL_ICMS"_qs, u"VALOR_ICMS_AUX_OUTROS"_qs, u"VAL_ICMS_ULT_COMPRA"_qs},
                    {u"VAL_ICMS"_qs, u"VALOR_ICMS_AUX_OUTROS"_qs, u"VAL_ICMS_ULT_COMPRA"_qs}, u"<> 0"_qs) +
      u" VALOR_ICMS, PEI.QTD_CONTABIL"
      u" FROM FAT_MOVIMENTO_CAPA FMC INNER JOIN FAT_MOVIMENTO_ITEM FMI ON FMI.EMPRESA = FMC.EMPRESA AND FMI.REVENDA ="
      u" FMC.REVENDA AND FMI.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL AND FMI.SERIE_NOTA_FISCAL ="
      u" FMC.SERIE_NOTA_FISCAL AND FMI.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO AND FMI.CONTADOR = FMC.CONTADOR"
      u" INNER JOIN FAT_TIPO_TRANSACAO TT ON TT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
      u" INNER JOIN PEC_ITEM_ESTOQUE PIE ON PIE.EMPRESA = FMI.EMPRESA AND PIE.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE"
      u" LEFT JOIN PEC_ESTOQUEINICIAL PEI ON PEI.EMPRESA = FMI.EMPRESA AND PEI.REVENDA = FMI.REVENDA"
      u" AND PEI.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE AND PEI.ANO = :ANO AND PEI.MES = :MES WHERE "_qs;
  // Subtype A is read only for the period, where it changes the balance without changing the
  // averages; the opening is built from the other entry subtypes alone.
  sSQL += bAbertura ? u"TT.TIPO = 'E' AND TT.SUBTIPO_TRANSACAO IN ('T', 'N', 'D')"_qs
                    : u"((TT.TIPO = 'E' AND TT.SUBTIPO_TRANSACAO IN ('T', 'A', 'N', 'D')) OR TT.TIPO = 'S')"_qs;
  sSQL += u" AND FMC.EMPRESA = :EMPRESA AND FMC.REVENDA = :REVENDA AND FMC.STATUS = 'F'"_qs;
  sSQL += bAbertura ? u" AND FMC.DTA_ENTRADA_SAIDA < :INICIO"_qs
                    : u" AND FMC.DTA_ENTRADA_SAIDA BETWEEN :INICIO AND :FIM"_qs;
  if (bAbertura || iItemEstoque > 0)
    sSQL += u" AND FMI.ITEM_ESTOQUE = :ITEM"_qs;
  // The two conditions look in opposite directions: the first removes a movement that another one
  // fully returns, the second removes the return itself. With just one of them, half of the pair
  // would still change balance and averages.
  sSQL += u" AND FMI.QUANTIDADE > 0"_qs + SemDevolucaoIntegral(u"FMC2.FATOPERACAO_ORIGINAL = FMC.FATOPERACAO"_qs) +
          SemDevolucaoIntegral(u"FMC2.FATOPERACAO = FMC.FATOPERACAO_ORIGINAL"_qs);
  // The item must stay the first sort key, because BuscaMediaImpostos detects a new item by
  // comparing each row with the one before. Within the same order and date, type E sorts ahead of
  // S in the period, so entries are averaged before exits. The descending form reverses all keys
  // but the item.
  sSQL += u" GROUP BY FMI.EMPRESA, FMI.REVENDA, FMI.ITEM_ESTOQUE, FMI.ORDEM_TRANSACAO, FMC.DTA_ENTRADA_SAIDA, TT.TIPO,"
          u" TT.SUBTIPO_TRANSACAO, FMC.NUMERO_NOTA_FISCAL, PIE.ITEM_ESTOQUE_PUB, PEI.QTD_CONTABIL,"
          u" FMC.FATOPERACAO_ORIGINAL ORDER BY FMI.ITEM_ESTOQUE, FMI.ORDEM_TRANSACAO"_qs +
          sDesc + u", FMC.DTA_ENTRADA_SAIDA"_qs + sDesc + u", TT.TIPO"_qs + sDesc + u", TT.SUBTIPO_TRANSACAO"_qs +
          sDesc + u", FMC.NUMERO_NOTA_FISCAL"_qs + sDesc + u", FMC.FATOPERACAO_ORIGINAL"_qs + sDesc;
  return sSQL;
}

QString TMediaMovelPonderada::Numero(double d) const
{
  // Uses the default locale's decimal mark but no thousands separators, so 1234.5 is written with
  // two decimals and no grouping.
  QLocale l;
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  return l.toString(d, 'f', 2);
}

// Prints up to 15 significant digits without padding, so 3 stays 3 where Numero shows two
// decimals. The histories use it for quantities.
QString TMediaMovelPonderada::Geral(double d) const
{
  QLocale l;
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  return l.toString(d, 'g', 15);
}

// Adds one line, in Latin-1, to the log's in-memory content; the target file gets it only in
// ConcluiArquivosLogMedia. A failed write throws and ends the run.
void TMediaMovelPonderada::GravaLinha(TLogMedia& f, const QStringList& lCampos)
{
  QStringEncoder cp(QStringConverter::Latin1);
  if (QString sMotivo; !f.Linhas.Acrescenta(cp.encode(lCampos.join(u';') + u"\r\n"_qs), sMotivo))
    throw std::runtime_error(MensagemGravacao(f.sArquivo, sMotivo).toStdString());
}

void TMediaMovelPonderada::CriaArquivosLogMedia(const QString& sPasta)
{
  if (!QFileInfo(sPasta).isDir())
    throw std::runtime_error(QStringLiteral("A pasta de log [%1] não existe.").arg(sPasta).toStdString());
  // Company 1 and branch 2 give names that end in 12.csv.
  const QString sSufixo = QString::number(iEmpresa) + QString::number(iRevenda) + u".csv"_qs;
  const auto cria = [&](const QString& sBase, const QString& sCabecalho) {
    auto f = std::make_unique<TLogMedia>();
    f->sArquivo = QDir(sPasta).filePath(sBase + sSufixo);
    // The target is tried before any movement is read, so a path that cannot be opened stops the
    // run before the calculation and before any row is deleted.
    if (TArquivoNovo arq(f->sArquivo); !arq.Abre())
      throw std::runtime_error(arq.Erro().toStdString());
    if (QString sMotivo; !f->Linhas.Criado(sMotivo))
      throw std::runtime_error(MensagemGravacao(f->sArquivo, sMotivo).toStdString());
    // The heading goes in as a single field, because it already contains its own separators.
    GravaLinha(*f, {sCabecalho});
    return f;
  };
  // Receives a line for each movement of the period and for each recomputed opening.
  fPorNota = cria(u"Log_MediaMovelPonderada_PorNota"_qs,
                  u"Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Nota;Entrada/Saída;Quantidade Saldo;Méd.ICMS;"
                  u"Méd.ICMS ST;Méd.Base ICMS ST;Méd.FCP;ICMS NF;ICMS ST NF;Base ICMS ST NF;FCP NF;NFs"_qs);
  // Receives each item's opening quantity during the calculation and, later, each row actually
  // stored in the table.
  fMedia = cria(u"Log_MediaMovelPonderada"_qs,
                u"Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Saldo;Vlr. Unit. ICMS OP;Vlr. Unit. ICMS ST;"
                u"Vlr. Base Unit ICMS ST;Vlr. Unit FCP;NFs"_qs);
  // Receives one line per earlier entry used to rebuild an opening average, so it holds just the
  // heading when no opening is recomputed.
  fSaldoInicial = cria(u"Log_MediaMovelPonderada_SaldoInic"_qs,
                       u"Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Nota;Entrada/Saída;Quantidade Saldo;"
                       u"ICMS;ICMS ST;Base ICMS ST;FCP;NFs"_qs);
}

void TMediaMovelPonderada::GravaLogMovimentoMedia(int iItem, const QDate& dData, const TLinha& l, double dQuantidade,
                                                  const QString& sTipo, const TResultadoConsulta* r, qsizetype iLinha)
{
  if (!bLog)
    return;
  QStringList lCampos = {QString::number(iEmpresa),
                         QString::number(iRevenda),
                         dData.toString(u"dd/MM/yyyy"_qs),
                         l.sItemPub,
                         QString::number(iItem),
                         Numero(dQuantidade),
                         sTipo,
                         Numero(l.dQuantidade),
                         Numero(l.dIcms),
                         Numero(l.dIcmsSt),
                         Numero(l.dBaseSt),
                         Numero(l.dFcpSt)};
  // Exits and openings get four empty fields instead, so that the history stays in the seventeenth
  // column, under its heading.
  if (sTipo == u"E"_qs && r)
    lCampos << Numero(r->Real(iLinha, u"VALOR_ICMS"_qs)) << Numero(r->Real(iLinha, u"VAL_ICMS_ST"_qs))
            << Numero(r->Real(iLinha, u"BASE_ICMS_ST"_qs)) << Numero(r->Real(iLinha, u"VAL_FCP_ST"_qs));
  else
    lCampos << QString() << QString() << QString() << QString();
  lCampos << TextoAspas(l.sHistorico);
  GravaLinha(*fPorNota, lCampos);
}

void TMediaMovelPonderada::BuscaUltimaMediaItem(int iItem)
{
  // Sorted newest first, of which just the first row is used. The strict comparison with INICIO
  // keeps out rows of the period about to be replaced.
  const TResultadoConsulta r = con.Consulta(
      u"SELECT EMM.VL_UNIT_ICMS_OP_ESTOQUE, EMM.VL_UNIT_ICMS_ST_ESTOQUE, EMM.VL_BASE_ICMS_ST_ESTOQUE,"
      u" EMM.VL_UNIT_FCP_ICMS_ST_ESTOQUE FROM EFD_MEDIA_MOVEL_PONDERADA EMM WHERE EMM.ITEM_ESTOQUE = :ITEM"
      u" AND EMM.EMPRESA = :EMPRESA AND EMM.REVENDA = :REVENDA AND EMM.DTA_OPERACAO < :INICIO"
      u" ORDER BY EMM.DTA_OPERACAO DESC"_qs,
      {{u"ITEM"_qs, iItem}, {u"EMPRESA"_qs, iEmpresa}, {u"REVENDA"_qs, iRevenda}, {u"INICIO"_qs, dInicio}});
  // The values follow the member order of medias: ICMS, ICMS ST, ST base, FCP. The assignment at
  // the end of an entry in BuscaMediaImpostos uses the same order.
  medias = {r.Real(0, u"VL_UNIT_ICMS_OP_ESTOQUE"_qs), r.Real(0, u"VL_UNIT_ICMS_ST_ESTOQUE"_qs),
            r.Real(0, u"VL_BASE_ICMS_ST_ESTOQUE"_qs), r.Real(0, u"VL_UNIT_FCP_ICMS_ST_ESTOQUE"_qs)};
}

// Rebuilds the opening averages by walking back through the entries, newest first, until they
// cover the balance. For a balance of 10 with entries of 6 at 3.00 and then 8 at 2.00, it takes
// all 6 and 4 of the 8: first 3.00, then (6 * 3.00 + 4 * 2.00) / 10 = 2.60. The caller must have
// cleared medias before.
void TMediaMovelPonderada::CalculaSaldoInicialMedia(const TResultadoConsulta& rMovimentos, qsizetype iLinha,
                                                    double dSaldo)
{
  const int iItem = rMovimentos.Inteiro(iLinha, u"ITEM_ESTOQUE"_qs);
  const TResultadoConsulta r = con.Consulta(MontaSQLMovimentosMedia(true), {{u"ANO"_qs, Ano(dInicio)},
                                                                            {u"MES"_qs, Mes(dInicio)},
                                                                            {u"EMPRESA"_qs, iEmpresa},
                                                                            {u"REVENDA"_qs, iRevenda},
                                                                            {u"INICIO"_qs, dInicio},
                                                                            {u"ITEM"_qs, iItem}});
  // R is the part of the balance still to be covered and C the quantity already averaged.
  double R = dSaldo;
  double C = 0;
  QString sNotas;
  for (qsizetype i = 0; R > 0 && i < r.Quantidade(); ++i) {
    const double dQtd = r.Real(i, u"QUANTIDADE"_qs);
    // The oldest entry needed counts only with the units still missing.
    const double c = qMin(dQtd, R);
    medias.dIcmsSt = CalculaMediaPonderada(C, medias.dIcmsSt, c, r.Real(i, u"VAL_ICMS_ST"_qs));
    medias.dBaseSt = CalculaMediaPonderada(C, medias.dBaseSt, c, r.Real(i, u"BASE_ICMS_ST"_qs));
    medias.dIcms = CalculaMediaPonderada(C, medias.dIcms, c, r.Real(i, u"VALOR_ICMS"_qs));
    medias.dFcpSt = CalculaMediaPonderada(C, medias.dFcpSt, c, r.Real(i, u"VAL_FCP_ST"_qs));
    // Adds the whole entry, not just the part used. The two differ only when the entry exceeds R,
    // and then R drops to 0 and the loop ends, so C is not used again.
    C += dQtd;
    R -= c;
    sNotas += u" NF:"_qs + r.Texto(i, u"NUMERO_NOTA_FISCAL"_qs) + u"="_qs + Geral(c);
    if (bLog)
      GravaLinha(*fSaldoInicial,
                 {QString::number(iEmpresa), QString::number(iRevenda),
                  r.DataHora(i, u"DTA_ENTRADA_SAIDA"_qs).date().toString(u"dd/MM/yyyy"_qs),
                  r.Texto(i, u"ITEM_ESTOQUE_PUB"_qs), QString::number(iItem), Numero(dQtd), r.Texto(i, u"TIPO"_qs),
                  Numero(c), Numero(r.Real(i, u"VALOR_ICMS"_qs)), Numero(r.Real(i, u"VAL_ICMS_ST"_qs)),
                  Numero(r.Real(i, u"BASE_ICMS_ST"_qs)), Numero(r.Real(i, u"VAL_FCP_ST"_qs)), TextoAspas(sNotas)});
  }
  // The opening is filed under the day before the period. A later run without a label can then
  // find it in BuscaUltimaMediaItem, which looks for dates before the first day.
  const QDate dAbertura = dInicio.addDays(-1);
  TLinha& l = cdsImpostos[{iItem, dAbertura}];
  l.sItemPub = rMovimentos.Texto(iLinha, u"ITEM_ESTOQUE_PUB"_qs);
  l.dIcms = medias.dIcms;
  l.dIcmsSt = medias.dIcmsSt;
  l.dBaseSt = medias.dBaseSt;
  l.dFcpSt = medias.dFcpSt;
  // The line keeps the full balance even when the earlier entries ran out before covering it; the
  // averages then rest on the entries found.
  l.dQuantidade = dSaldo;
  // The history is cut to 400 characters, as for the lines of the period.
  l.sHistorico = (sRotulo + u" ("_qs + Geral(dSaldo) + sNotas + u")"_qs).left(400);
  GravaLogMovimentoMedia(iItem, dAbertura, l, dSaldo, u"I"_qs, nullptr, 0);
}

void TMediaMovelPonderada::ExcluiMediasPeriodo()
{
  // With a recomputed opening the day before the period is rewritten too.
  const QDate dPrimeira = sRotulo.isEmpty() ? dInicio : dInicio.addDays(-1);
  // The placeholders are positional, so vValores must follow their order and the item condition
  // has to come last in both.
  QString sSQL = u"DELETE FROM EFD_MEDIA_MOVEL_PONDERADA WHERE EMPRESA = ? AND REVENDA = ? AND DTA_OPERACAO"
                 u" BETWEEN ? AND ?"_qs;
  std::vector<QVariant> vValores = {iEmpresa, iRevenda, dPrimeira, dFim};
  // Limits the delete to the item being recomputed; without it, a run for one item would remove
  // the rows of all the others in the branch.
  if (iItemEstoque > 0) {
    sSQL += u" AND ITEM_ESTOQUE = ?"_qs;
    vValores.push_back(iItemEstoque);
  }
  TComandoPreparado(sSQL).Executa(*con.SQLConnection(), vValores);
}

// An item of 0 or less means all items of the branch. The method ends without touching table or
// logs when the state does not use this average; otherwise it creates the logs, calculates
// everything in memory and only then opens a transaction, if the caller has none, and rewrites the
// period. Failures arrive as exceptions.
void TMediaMovelPonderada::BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, const QDateTime& pDtaInicio,
                                              const QDateTime& pDtaFim, const QString& pPastaLog)
{
  // Everything kept from an earlier call is cleared, so one object can serve several runs;
  // unfinished logs of a failed run are dropped here too.
  iEmpresa = pEmpresa;
  iRevenda = pRevenda;
  iItemEstoque = PitemEstoque;
  medias = {};
  cdsImpostos.clear();
  fPorNota.reset();
  fMedia.reset();
  fSaldoInicial.reset();

  // "/*label*/folder": the label asks for the opening averages to be recomputed.
  static const QRegularExpression reRotulo(QStringLiteral(R"(^/\*(.*?)\*/(.*)$)"),
                                           QRegularExpression::DotMatchesEverythingOption);
  QString sPasta = pPastaLog;
  sRotulo.clear();
  // The label ends at the first closing mark. A label with no folder after it recomputes the
  // openings without writing logs; a blank label does not count, and the whole text is then taken
  // as the folder.
  if (const QRegularExpressionMatch m = reRotulo.match(pPastaLog); m.hasMatch() && !m.captured(1).trimmed().isEmpty()) {
    sRotulo = m.captured(1).trimmed();
    sPasta = m.captured(2).trimmed();
  }
  bLog = !sPasta.isEmpty();
  dInicio = PrimeiroDiaTdt(pDtaInicio.date());
  dFim = UltimoDiaTdt(pDtaFim.date());

  const TResultadoConsulta rEstado = con.Consulta(u"SELECT USA_MEDIA_MOVEL_PONDERADA FROM GER_ESTADO WHERE UF = :UF"_qs,
                                                  {{u"UF"_qs, apl.UFRevenda()}});
  // Returns before the logs are created and before the delete, so rows already stored stay as they
  // are.
  if (rEstado.Texto(0, u"USA_MEDIA_MOVEL_PONDERADA"_qs).trimmed() != u"S"_qs)
    return;
  if (bLog)
    CriaArquivosLogMedia(sPasta);

  QVariantMap lParametros = {{u"ANO"_qs, Ano(dInicio)}, {u"MES"_qs, Mes(dInicio)}, {u"EMPRESA"_qs, iEmpresa},
                             {u"REVENDA"_qs, iRevenda}, {u"INICIO"_qs, dInicio},   {u"FIM"_qs, dFim}};
  // Must match the condition in MontaSQLMovimentosMedia, which puts the ITEM placeholder into the
  // period query only for a single item.
  if (iItemEstoque > 0)
    lParametros.insert(u"ITEM"_qs, iItemEstoque);
  const TResultadoConsulta r = con.Consulta(MontaSQLMovimentosMedia(false), lParametros);

  double dSaldo = 0;
  // No item carries -1 here, so the first row starts a new item.
  int iItemAnterior = -1;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    const int iItem = r.Inteiro(i, u"ITEM_ESTOQUE"_qs);
    const QString sItemPub = r.Texto(i, u"ITEM_ESTOQUE_PUB"_qs);
    // A new item starts from its own opening; without this reset it would inherit the balance and
    // averages of the item before.
    if (iItem != iItemAnterior) {
      iItemAnterior = iItem;
      dSaldo = 0;
      medias = {};
      // The opening quantity comes from the stock record for the month of dInicio and repeats on
      // each row of the item, so it is read once, on the first. Without a positive quantity, both
      // balance and averages start at zero.
      const double dQtdContabil = r.Real(i, u"QTD_CONTABIL"_qs);
      if (dQtdContabil > 0) {
        dSaldo = dQtdContabil;
        // Without a label the opening averages are the last ones stored before the period; with
        // one they are rebuilt from the earlier entries.
        if (sRotulo.isEmpty())
          BuscaUltimaMediaItem(iItem);
        else
          CalculaSaldoInicialMedia(r, i, dSaldo);
      }
      if (bLog)
        GravaLinha(*fMedia, {QString::number(iEmpresa), QString::number(iRevenda), dInicio.toString(u"dd/MM/yyyy"_qs),
                             sItemPub, QString::number(iItem) + u" SALDO INICIAL = "_qs, Numero(dQtdContabil)});
    }
    const QDate dData = r.DataHora(i, u"DTA_ENTRADA_SAIDA"_qs).date();
    // Movements of the same item and day share one line. Each overwrites balance and averages, so
    // the line ends with the day's closing state, while the history keeps adding up.
    TLinha& l = cdsImpostos[{iItem, dData}];
    l.sItemPub = sItemPub;
    const double dQtd = r.Real(i, u"QUANTIDADE"_qs);
    const QString sTipo = r.Texto(i, u"TIPO"_qs).trimmed();
    QString sSinal;
    // An exit leaves at the average in force: it lowers the balance and changes no average. The
    // balance may go below zero here.
    if (sTipo == u"S"_qs) {
      l.dIcms = medias.dIcms;
      l.dIcmsSt = medias.dIcmsSt;
      l.dBaseSt = medias.dBaseSt;
      l.dFcpSt = medias.dFcpSt;
      dSaldo -= dQtd;
      l.dQuantidade = dSaldo;
      sSinal = u"-"_qs;
    } else if (dQtd > 0) {
      sSinal = u"+"_qs;
      // Keeps the balance from before the entry, which is the weight of the old average. With 10
      // units at 2.00, an entry of 5 at 3.50 brings the balance to 15 and the average to 2.50; a
      // following exit of 4 leaves 11, still at 2.50.
      const double Qs = dSaldo;
      const double Qe = dQtd;
      dSaldo += Qe;
      l.dQuantidade = dSaldo;
      if (dSaldo > 0) {
        const QString sSubtipo = r.Texto(i, u"SUBTIPO_TRANSACAO"_qs).trimmed();
        // These two subtypes raise the balance but take over the averages in force, whatever tax
        // values their invoice carries.
        if (sSubtipo == u"A"_qs || sSubtipo == u"D"_qs) {
          l.dIcms = medias.dIcms;
          l.dIcmsSt = medias.dIcmsSt;
          l.dBaseSt = medias.dBaseSt;
          l.dFcpSt = medias.dFcpSt;
        } else {
          const double dIcmsSt = r.Real(i, u"VAL_ICMS_ST"_qs);
          const double dBaseSt = r.Real(i, u"BASE_ICMS_ST"_qs);
          const double dIcms = r.Real(i, u"VALOR_ICMS"_qs);
          l.dFcpSt = CalculaMediaPonderada(Qs, medias.dFcpSt, Qe, r.Real(i, u"VAL_FCP_ST"_qs));
          // Averages when either side has a value, so an entry without ST still dilutes the
          // average: 10 units at 2.00 plus 10 at 0 give 1.00. The ST base is recalculated only
          // together with the ST value.
          if (dIcmsSt > 0 || medias.dIcmsSt > 0) {
            l.dIcmsSt = CalculaMediaPonderada(Qs, medias.dIcmsSt, Qe, dIcmsSt);
            if (dBaseSt > 0 || medias.dBaseSt > 0)
              l.dBaseSt = CalculaMediaPonderada(Qs, medias.dBaseSt, Qe, dBaseSt);
          }
          if (dIcms > 0 || medias.dIcms > 0)
            l.dIcms = CalculaMediaPonderada(Qs, medias.dIcms, Qe, dIcms);
        }
      }
      // Becomes the starting point for the item's next movement, also on later days.
      medias = {l.dIcms, l.dIcmsSt, l.dBaseSt, l.dFcpSt};
    }
    // Adds the invoice number, transaction type, signed quantity and resulting balance, for
    // example +5 with Sld:15. Past 400 characters the earliest invoices of the day are the ones
    // kept.
    l.sHistorico = (l.sHistorico + u" "_qs + r.Texto(i, u"NUMERO_NOTA_FISCAL"_qs) + u"("_qs +
                    r.Texto(i, u"TIPO_TRANSACAO"_qs).trimmed() + u" "_qs + sSinal + Geral(dQtd) + u" Sld:"_qs +
                    Geral(l.dQuantidade) + u")"_qs)
                       .left(400);
    GravaLogMovimentoMedia(iItem, dData, l, dQtd, sTipo, &r, i);
  }

  // The period is replaced in one transaction: a failure leaves the rows it had.
  const bool bTransacaoPropria = !con.EmTransacao();
  // A transaction already opened by the caller is used as it is; commit and rollback then remain
  // with the caller.
  if (bTransacaoPropria && !con.IniciaTransacao())
    throw std::runtime_error(con.GetMensagemErro().toStdString());
  try {
    // Has to come before the inserts, as its date range covers the very rows they write.
    ExcluiMediasPeriodo();
    // Prepared once and executed for each line. The values are positional, and the FCP average
    // comes last, after the history.
    TComandoPreparado cmdInsere(
        u"INSERT INTO EFD_MEDIA_MOVEL_PONDERADA (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_OPERACAO, VL_UNIT_ICMS_OP_ESTOQUE,"
        u" VL_UNIT_ICMS_ST_ESTOQUE, VL_BASE_ICMS_ST_ESTOQUE, HISTORICO, VL_UNIT_FCP_ICMS_ST_ESTOQUE)"
        u" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
    // Rounds to two decimals by way of text, so 3.14159 is stored as 3.14.
    const auto centavos = [](double d) { return QString::number(d, 'f', 2).toDouble(); };
    for (const auto& [chave, l] : cdsImpostos) {
      // Leaves out, for example, a day that closes with no stock and no averages.
      if (l.dIcms + l.dIcmsSt + l.dBaseSt + l.dFcpSt + l.dQuantidade == 0)
        continue;
      try {
        cmdInsere.Executa(*con.SQLConnection(),
                          {iEmpresa, iRevenda, chave.first, chave.second, centavos(l.dIcms), centavos(l.dIcmsSt),
                           centavos(l.dBaseSt), l.sHistorico, centavos(l.dFcpSt)});
      } catch (const std::exception&) {
        // Also skips the log line below, so the log lists just the rows that were stored.
        continue; // a row that cannot be written is skipped
      }
      if (bLog)
        GravaLinha(*fMedia,
                   {QString::number(iEmpresa), QString::number(iRevenda), chave.second.toString(u"dd/MM/yyyy"_qs),
                    l.sItemPub, QString::number(chave.first), Numero(l.dQuantidade), Numero(l.dIcms), Numero(l.dIcmsSt),
                    Numero(l.dBaseSt), Numero(l.dFcpSt), TextoAspas(l.sHistorico)});
    }
    // Done before the commit, so a log file that cannot be written also undoes the rows when the
    // transaction is an own one.
    if (bLog)
      ConcluiArquivosLogMedia();
  } catch (...) {
    if (bTransacaoPropria)
      con.RollbackTransacao();
    throw;
  }
  // A failed commit is reported by the return value, so it is turned into an exception here.
  if (bTransacaoPropria && !con.ComitaTransacao())
    throw std::runtime_error(con.GetMensagemErro().toStdString());
}

// Puts the collected logs in place of their target files. All three must exist, which holds
// because the method is called only when bLog is set and CriaArquivosLogMedia has run.
void TMediaMovelPonderada::ConcluiArquivosLogMedia()
{
  // Goes through pointers to the members, so that the reset at the end of each round frees the
  // member's own log.
  for (std::unique_ptr<TLogMedia>* f : {&fPorNota, &fMedia, &fSaldoInicial}) {
    const TArquivoEmMemoria& Linhas = (*f)->Linhas;
    if (QString sErro; !SubstituiArquivo(
            (*f)->sArquivo, [&Linhas](QIODevice& Destino, QString& sMotivo) { return Linhas.Copia(Destino, sMotivo); },
            &sErro))
      throw std::runtime_error(sErro.toStdString());
    // Released only after its file was written; after a failure, this log and the following ones
    // stay until the next run clears them.
    f->reset();
  }
}

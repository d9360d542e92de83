// The last purchase of a part or vehicle up to a date, followed back along the transfers between
// the group's dealerships, with its ICMS and ICMS-ST per unit; and the tax adjustments of an
// invoice: the header totals, the ICMS adjustment of the companion library and the split of an
// item value by its tax code.
#include "modules/geral/GeralServer.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"
#include "app/LogTexto.h"
#include "db/Conexao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// Finds a product's latest incoming line and rewrites its tax totals as unit values. MontaSql
// builds the SQL from ColunasLinha, and BuscaUltimaNotaCompra runs it step by step through one
// client dataset. After each step SegueTransferencia decides from the first row whether another is
// due, and RecalculaValores changes that row only at the end. All of this relies on the query's
// descending order, which puts the latest line first. The remaining methods do not use the search:
// they update a note's totals, call TGeral01, and split a value by tax code, and those that query
// the database themselves take the company from pPvAplicacao.
constexpr int iMaximoPassos = 50;

// The line columns of each item kind, in the order of the result (name in the line table,
// result name).
struct TColunaLinha
{
  const char* sPeca;
  // Null where the vehicle table has no such column; MontaSql then selects the constant 1, so a
  // vehicle line counts as a quantity of one.
  const char* sVeiculo;
  // Alias in the inner select and field name in the dataset. RecalculaValores and
  // SegueTransferencia read by this name, so a rename here has to be made there too.
  const char* sResultado;
};
// A row added here reaches both the inner and the outer select without further change. Several
// rows differ between the kinds: the ICMS base is BASE_ICMS for a part and VAL_BASE_ICMS for a
// vehicle, and both come out as BASE_ICMS.
constexpr TColunaLinha ColunasLinha[] = {
    {"BASE_ICMS_ULT_COMPRA", "BASE_ICMS_ULT_COMPRA", "BASE_ICMS_ULT_COMPRA"},
    {"VAL_ICMS_ULT_COMPRA", "VAL_ICMS_ULT_COMPRA", "VAL_ICMS_ULT_COMPRA"},
    {"ALIQ_ICMS_ULT_COMPRA", "ALIQ_ICMS_ULT_COMPRA", "ALIQ_ICMS_ULT_COMPRA"},
    {"BASE_ICMS_RET_ULT_COMPRA", "BASE_ICMS_RET_ULT_COMPRA", "BASE_ICMS_RET_ULT_COMPRA"},
    {"VAL_ICMS_RET_ULT_COMPRA", "VAL_ICMS_RET_ULT_COMPRA", "VAL_ICMS_RET_ULT_COMPRA"},
    {"ALIQ_ICMS_RET_ULT_COMPRA", "ALIQ_ICMS_RET_ULT_COMPRA", "ALIQ_ICMS_RET_ULT_COMPRA"},
    {"BASE_ICMS", "VAL_BASE_ICMS", "BASE_ICMS"},
    {"VAL_ICMS", "VAL_ICMS", "VALOR_ICMS"},
    {"ALIQUOTA_ICMS", "ALIQUOTA_ICMS", "ALIQ_ICMS"},
    {"VAL_BASE_ICM_RETIDO", "VAL_BASE_ICMS_RETIDO", "BASE_ICMS_RETIDO"},
    {"VAL_ICMS_RETIDO", "VAL_ICMS_RETIDO", "VAL_ICMS_RETIDO"},
    {"ALIQ_ICMS_RETIDO", "ALIQ_ICMS_RETIDO", "ALIQ_ICMS_RETIDO"},
    {"BASE_ICMSRET_ARECOLHER", "BASE_ICMSRET_ARECOLHER", "BASE_ICMSRET_ARECOLHER"},
    {"VALOR_ICMSRET_ARECOLHER", "VALOR_ICMSRET_ARECOLHER", "VALOR_ICMSRET_ARECOLHER"},
    {"BASE_ICMS_AUX_OUTROS", "BASE_ICMS_AUX_OUTROS", "BASE_ICMS_AUX_OUTROS"},
    {"VALOR_ICMS_AUX_OUTROS", "VALOR_ICMS_AUX_OUTROS", "VALOR_ICMS_AUX_OUTROS"},
    {"ALIQ_ICMS_AUX_OUTROS", "ALIQ_ICMS_AUX_OUTROS", "ALIQ_ICMS_AUX_OUTROS"},
    {"BASE_PIS", "VAL_BASE_PIS", "BASE_PIS"},
    {"VAL_PIS", "VAL_PIS", "VALOR_PIS"},
    {"PCT_PIS", "PCT_PIS", "ALIQ_PIS"},
    {"BASE_COFINS", "VAL_BASE_COFINS", "BASE_COFINS"},
    {"VAL_COFINS", "VAL_COFINS", "VALOR_COFINS"},
    {"PCT_COFINS", "PCT_COFINS", "ALIQ_COFINS"},
    {"QUANTIDADE", nullptr, "QUANTIDADE"},
};

// The query of one step: "N" the first one, "R" a step of the transfer chain (also limited by
// the processing date of the outgoing transfer).
QString MontaSql(const QString& sTipo, bool bPeca)
{
  // The kind decides the line table, its product column and its ordering column; the rest of the
  // query is the same because the aliases hide the differences.
  const QString sTabela = bPeca ? QStringLiteral("FAT_MOVIMENTO_ITEM") : QStringLiteral("FAT_MOVIMENTO_VEICULO");
  const QString sChave = bPeca ? QStringLiteral("ITEM_ESTOQUE") : QStringLiteral("VEICULO");
  const QString sOrdem = bPeca ? QStringLiteral("ORDEM_TRANSACAO") : QStringLiteral("ORDEM");
  // The inner select carries the full note key for the join with the header. With distinct, lines
  // of a note that agree in every selected column come out once.
  QString sLinha = QStringLiteral("select distinct EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                                  "TIPO_TRANSACAO, CONTADOR, ") +
                   sOrdem + QStringLiteral(" ORDEM_LINHA");
  QString sColunas;
  for (const TColunaLinha& c : ColunasLinha) {
    const char* sOrigem = bPeca ? c.sPeca : c.sVeiculo;
    // Nulls become 0 here, so the later zero tests treat a missing tax value and a zero one alike.
    sLinha += QStringLiteral(", ") +
              (sOrigem ? QStringLiteral("coalesce(%1, 0)").arg(QLatin1String(sOrigem)) : QStringLiteral("1")) + u' ' +
              QLatin1String(c.sResultado);
    sColunas += QStringLiteral(", LIN.") + QLatin1String(c.sResultado);
  }
  sLinha += QStringLiteral(" from ") + sTabela + QStringLiteral(" where ") + sChave + QStringLiteral(" = :PRODUTO");

  // DTA_PROCESSAMENTO_SAIDA is looked up at the dealership that sent the transfer, under the same
  // note number. The max keeps the subquery to one value when several notes match, and gives null
  // when none does. The join admits type 'E' transactions of subtype 'N', and of subtype 'T' only
  // when the original operation is filled in, since the next step back needs it.
  QString sSql =
      QStringLiteral("select MC.EMPRESA, MC.REVENDA, MC.NUMERO_NOTA_FISCAL, MC.SERIE_NOTA_FISCAL, MC.TIPO_TRANSACAO, "
                     "MC.CONTADOR, MC.DTA_ENTRADA_SAIDA, MC.DTA_PROCESSAMENTO, "
                     "(select max(SAI.DTA_PROCESSAMENTO) from FAT_MOVIMENTO_CAPA SAI "
                     "where SAI.EMPRESA = MC.EMPRESA_ORIGINAL_TRANS and SAI.REVENDA = MC.REVENDA_ORIGINAL_TRANS "
                     "and SAI.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL and SAI.OPERACAO = MC.OPERACAO_ORIGINAL_TRANS "
                     "and SAI.STATUS = 'F') DTA_PROCESSAMENTO_SAIDA, "
                     "MC.NFE_CHAVE_ACESSO") +
      sColunas +
      QStringLiteral(", MC.EMPRESA_ORIGINAL_TRANS, MC.REVENDA_ORIGINAL_TRANS, MC.NF_ORIGINAL_TRANS, "
                     "MC.OPERACAO_ORIGINAL_TRANS, FTT.SUBTIPO_TRANSACAO, "
                     "row_number() over (order by MC.DTA_ENTRADA_SAIDA desc, LIN.ORDEM_LINHA desc) ORDEM "
                     "from FAT_MOVIMENTO_CAPA MC join (") +
      sLinha +
      QStringLiteral(
          ") LIN on LIN.EMPRESA = MC.EMPRESA and LIN.REVENDA = MC.REVENDA "
          "and LIN.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL and LIN.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL "
          "and LIN.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and LIN.CONTADOR = MC.CONTADOR "
          "join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and FTT.TIPO = 'E' "
          "and (FTT.SUBTIPO_TRANSACAO = 'N' or (FTT.SUBTIPO_TRANSACAO = 'T' "
          "and MC.OPERACAO_ORIGINAL_TRANS is not null)) "
          "where MC.EMPRESA = :EMPRESA and MC.REVENDA = :REVENDA and MC.STATUS = 'F' "
          "and MC.DTA_ENTRADA_SAIDA <= :DATA_ENTRADA");
  // Strictly earlier, so an entry processed at the same moment as the outgoing transfer does not
  // count as its source. The parameter exists only in this form of the query, and the caller binds
  // it under the same condition.
  if (sTipo == u"R")
    sSql += QStringLiteral(" and MC.DTA_PROCESSAMENTO < :DATA_PROCESSAMENTO");
  // The same order as in row_number, so ORDEM 1 is the row that First() reaches. Of two notes with
  // the same date, the higher line order wins.
  return sSql + QStringLiteral(" order by MC.DTA_ENTRADA_SAIDA desc, LIN.ORDEM_LINHA desc");
}

double Valor(TClientDataSet* cds, const char* sCampo) { return cds->FieldByName(QLatin1String(sCampo))->AsFloat(); }

// The tolerance lets tiny floating-point residues count as zero.
bool Zero(double d) { return std::fabs(d) < 1e-9; }

// The totals of the first row as unit values.
void RecalculaValores(TClientDataSet* cds)
{
  cds->First();
  const double dQuantidade = Valor(cds, "QUANTIDADE");
  // Nothing can be divided by a quantity of zero, a negative one or one up to 0.001; the row then
  // keeps its line totals and gets no substitute values.
  if (dQuantidade <= 0.001)
    return;
  // Reads the line total and divides it by the quantity taken above. With a quantity of 4, a base
  // of 200 and a tax of 36 become 50 and 9. Rates are percentages and are copied undivided.
  const auto unitario = [&](const char* sCampo) { return Arredonda(Valor(cds, sCampo) / dQuantidade, -2); };
  const auto grava = [&](const char* sCampo, double d) { cds->FieldByName(QLatin1String(sCampo))->SetAsFloat(d); };
  cds->Edit();
  // The last-purchase pair is used only when both values are filled in, and its rate then stays as
  // it is. If either is zero, base, tax and rate are all taken from the line's own retained ICMS,
  // so the three belong together.
  if (!Zero(Valor(cds, "BASE_ICMS_RET_ULT_COMPRA")) && !Zero(Valor(cds, "VAL_ICMS_RET_ULT_COMPRA"))) {
    grava("BASE_ICMS_RET_ULT_COMPRA", unitario("BASE_ICMS_RET_ULT_COMPRA"));
    grava("VAL_ICMS_RET_ULT_COMPRA", unitario("VAL_ICMS_RET_ULT_COMPRA"));
  } else {
    grava("BASE_ICMS_RET_ULT_COMPRA", unitario("BASE_ICMS_RETIDO"));
    grava("VAL_ICMS_RET_ULT_COMPRA", unitario("VAL_ICMS_RETIDO"));
    grava("ALIQ_ICMS_RET_ULT_COMPRA", Valor(cds, "ALIQ_ICMS_RETIDO"));
  }
  if (!Zero(Valor(cds, "BASE_ICMS_ULT_COMPRA")) && !Zero(Valor(cds, "VAL_ICMS_ULT_COMPRA"))) {
    grava("BASE_ICMS_ULT_COMPRA", unitario("BASE_ICMS_ULT_COMPRA"));
    grava("VAL_ICMS_ULT_COMPRA", unitario("VAL_ICMS_ULT_COMPRA"));
  } else if (Valor(cds, "BASE_ICMS") <= 0 || Valor(cds, "VALOR_ICMS") <= 0) {
    // Reached when the last-purchase pair is incomplete and the line's own ICMS base or value is
    // not positive. The auxiliary columns then supply all three fields, even if they hold zeros.
    grava("BASE_ICMS_ULT_COMPRA", unitario("BASE_ICMS_AUX_OUTROS"));
    grava("VAL_ICMS_ULT_COMPRA", unitario("VALOR_ICMS_AUX_OUTROS"));
    grava("ALIQ_ICMS_ULT_COMPRA", Valor(cds, "ALIQ_ICMS_AUX_OUTROS"));
  } else {
    // Last choice: the line's own ICMS, with both base and value above zero.
    grava("BASE_ICMS_ULT_COMPRA", unitario("BASE_ICMS"));
    grava("VAL_ICMS_ULT_COMPRA", unitario("VALOR_ICMS"));
    grava("ALIQ_ICMS_ULT_COMPRA", Valor(cds, "ALIQ_ICMS"));
  }
  cds->Post();
  // Folds the edit into the base data, so the extracted packet holds the unit values as plain data
  // and not as a pending change.
  cds->MergeChangeLog();
}

// Whether the chain goes on from the first row: a transfer that does not carry both ICMS-ST
// values of the last purchase.
bool SegueTransferencia(TClientDataSet* cds)
{
  // Leaves the cursor on the first row, from which the caller then reads the origin of the next
  // step. The caller checks for an empty dataset first.
  cds->First();
  // One zero value is enough to go on. This must see the row before RecalculaValores, which fills
  // the same two fields from other columns.
  return cds->FieldByName(QStringLiteral("SUBTIPO_TRANSACAO"))->AsString().trimmed() == u"T" &&
         (Zero(Valor(cds, "BASE_ICMS_RET_ULT_COMPRA")) || Zero(Valor(cds, "VAL_ICMS_RET_ULT_COMPRA")));
}

} // namespace

// Returns all the rows of the last query, latest first, with only the first one in unit values;
// the packet has no rows when that query found none.
TPacoteDados TdmGeralServer::BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString& PCodigoProduto,
                                                   const QString& PTipoProduto, const QDateTime& PDataEntSai)
{
  // Only an exact "P" means a part; any other type searches the vehicle table.
  const bool bPeca = PTipoProduto == u"P";
  // Diagnostic log of the queries while DEBUGANDO.TXT lies beside the executable.
  const QString sPasta = sPbPastaExecutavel.isEmpty() ? QCoreApplication::applicationDirPath() : sPbPastaExecutavel;
  bool bDebugando = false;
  try {
    bDebugando = QFile::exists(QDir(sPasta).filePath(QStringLiteral("DEBUGANDO.TXT")));
  } catch (...) {
    bDebugando = false;
  }
  // The session ID in the name keeps the traces of different sessions apart.
  const QString sLog = QDir(sPasta).filePath(QString::number(qint64(pPvConexao->RetornaIDSessaoUsuario())) +
                                             QStringLiteral("_SQL_Recursividade.txt"));
  // Starts the trace afresh, so the file holds the statements of one search only.
  if (bDebugando)
    QFile::remove(sLog);

  auto cds = std::make_unique<TClientDataSet>(this);
  cds->SetName(QStringLiteral("cdsNotaEntrada"));
  cds->SetProvider(Dsp(QStringLiteral("dspConsulta")));
  bool bCodigo = false;
  // A code that is not a whole number is bound as null below. An SQL comparison with null is never
  // true, so such a code finds no rows and raises no error.
  const qint64 iProduto = PCodigoProduto.trimmed().toLongLong(&bCodigo);

  // One step: the rows at that dealership up to those dates.
  const auto passo = [&](const QString& sTipo, int iEmpresa, int iRevenda, const QDate& dEntrada,
                         const QDateTime& dtProcessamento) {
    // The dataset is reused for every step, so it is closed before its text and parameters change.
    // Whatever the caller needs from the previous row must be read before this point.
    cds->Close();
    const QString sSql = MontaSql(sTipo, bPeca);
    cds->SetCommandText(sSql);
    cds->Params().Clear();
    cds->Params()
        .CreateParam(ftLargeint, QStringLiteral("PRODUTO"))
        .SetValue(bCodigo ? QVariant(iProduto) : QVariant());
    cds->Params().CreateParam(ftInteger, QStringLiteral("EMPRESA")).SetValue(iEmpresa);
    cds->Params().CreateParam(ftInteger, QStringLiteral("REVENDA")).SetValue(iRevenda);
    cds->Params().CreateParam(ftDate, QStringLiteral("DATA_ENTRADA")).SetValue(dEntrada);
    if (sTipo == u"R")
      cds->Params().CreateParam(ftDateTime, QStringLiteral("DATA_PROCESSAMENTO")).SetValue(dtProcessamento);
    if (bDebugando) {
      try {
        // "01 - " marks the first query and "02 - " each step back along the transfers.
        GravaLogTexto(sLog, (sTipo == u"N" ? QStringLiteral("01 - ") : QStringLiteral("02 - ")) + sSql);
      } catch (const std::runtime_error&) {
        // The trace of the statements is the developer's: a line its file refuses (another program
        // holds it) does not stop the search.
      }
    }
    cds->Open();
  };

  // The first query has no processing limit, so the empty date-time is never bound.
  passo(QStringLiteral("N"), PEmpresa, PRevenda, PDataEntSai.date(), QDateTime());
  const bool bAchou = !cds->IsEmpty();
  if (bAchou && SegueTransferencia(cds.get())) {
    // Back along the transfers to the purchase, at most 50 steps; the last step answers.
    for (int i = 0; i < iMaximoPassos; ++i) {
      // These four values describe the transfer just found and are copied out before passo closes
      // the dataset. The next query looks at the sending dealership, for entries dated no later
      // than this transfer and processed before it was sent.
      const int iEmpresa = cds->FieldByName(QStringLiteral("EMPRESA_ORIGINAL_TRANS"))->AsInteger();
      const int iRevenda = cds->FieldByName(QStringLiteral("REVENDA_ORIGINAL_TRANS"))->AsInteger();
      const QDate dEntrada = cds->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->Value().toDate();
      const QDateTime dtSaida = cds->FieldByName(QStringLiteral("DTA_PROCESSAMENTO_SAIDA"))->Value().toDateTime();
      passo(QStringLiteral("R"), iEmpresa, iRevenda, dEntrada, dtSaida);
      // An empty step ends the search with an empty result; the transfer found before it is not
      // restored. If the step limit is reached, the row found last is used although it is still a
      // transfer.
      if (cds->IsEmpty() || !SegueTransferencia(cds.get()))
        break;
    }
  }
  // The second test is needed because a later step can come back empty after the first one found a
  // row.
  if (bAchou && !cds->IsEmpty())
    RecalculaValores(cds.get());
  return cds->ExtraiDados();
}

void TdmGeralServer::AtualizaTotalOutros(const QString& PNrContato, const QString& PNrNota, const QString& PTransacao,
                                         const QString& PSerie, const QStringList& PValores)
{
  // PValores is matched to these columns by position alone, so the caller must send the values in
  // exactly this order. The where clause counts on 16 entries: its parameters start at :P17 and
  // must be renumbered if the list changes.
  static const char* const aColunas[] = {"VAL_BASE_ICMS",
                                         "VAL_ICMS",
                                         "VAL_ISENTO",
                                         "VAL_OUTROS_ICMS",
                                         "VAL_BASE_ICM_RETIDO",
                                         "VAL_ICMS_RETIDO",
                                         "BASE_ICMS_AUX_OUTROS",
                                         "VALOR_ICMS_AUX_OUTROS",
                                         "VAL_BASE_PIS",
                                         "VAL_PIS",
                                         "VAL_BASE_COFINS",
                                         "VAL_COFINS",
                                         "TOT_CUSTO_MEDIO",
                                         "TOT_CUSTO_MEDIO_SEM_ICMSRET",
                                         "BASE_ICMSRET_ARECOLHER",
                                         "VALOR_ICMSRET_ARECOLHER"};
  constexpr int iValores = int(std::size(aColunas));
  if (PValores.size() != iValores)
    throw EDatabaseError(
        QStringLiteral("AtualizaTotalOutros: esperados %1 valores, recebidos %2.").arg(iValores).arg(PValores.size()));
  // The values come as SQL numbers (point as decimal separator); each is bound as a number.
  const auto numero = [](const QString& s, bool bInteiro) -> QVariant {
    bool bOk = false;
    const QString t = s.trimmed();
    // Both conversions use the C locale: "1234.56" is accepted, while "1234,56" and an empty text
    // raise the error. For the whole-number keys, "12.0" is refused as well.
    const QVariant v = bInteiro ? QVariant(t.toLongLong(&bOk)) : QVariant(t.toDouble(&bOk));
    if (!bOk)
      throw EDatabaseError(QStringLiteral("'%1' não é um número válido.").arg(s));
    return v;
  };
  QString sSets;
  QVariantList lValores;
  for (int i = 0; i < iValores; ++i) {
    sSets += (i ? QStringLiteral(", ") : QString()) + QLatin1String(aColunas[i]) + QStringLiteral(" = :P%1").arg(i + 1);
    // Each value is converted before the update runs, so one bad number stops the call with the
    // row untouched.
    lValores.append(numero(PValores[i], false));
  }
  // The order fixes the numbering: company :P17, dealership :P18, contact :P19, note :P20, series
  // :P21 and transaction :P22.
  lValores << pPvAplicacao->Empresa() << pPvAplicacao->Revenda() << numero(PNrContato, true) << numero(PNrNota, true)
           << PSerie << PTransacao;
  ExecutaComando(QStringLiteral("update FAT_MOVIMENTO_CAPA set ") + sSets +
                     QStringLiteral(" where EMPRESA = :P17 and REVENDA = :P18 and CONTATO = :P19 "
                                    "and NUMERO_NOTA_FISCAL = :P20 and SERIE_NOTA_FISCAL = cast(:P21 as varchar(20)) "
                                    "and TIPO_TRANSACAO = cast(:P22 as varchar(20))"),
                 lValores);
}

TGeral01::TImpostosAjuste TdmGeralServer::CalculaImpostoNFAjuste(const TGeral01::TEntradaAjuste& Entrada)
{
  TGeral01::TImpostosAjuste r;
  // The result comes out through r, captured by reference, so the lambda has to run before
  // ChamaGeral01 returns.
  ChamaGeral01([&](TGeral01& g, TConexaoGeral01&) { r = g.DLL_CalculaImpostoNFAjuste(Entrada, iPvIDSessao); });
  return r;
}

// Returns the ICMS of the item and fills the reference parameters with the split of PValor. An
// unknown tax code gives 0 with every output cleared.
double TdmGeralServer::CalculaICMSFSEE(const QString& PArredonda, const QString& PBCReduz, double PValor,
                                       double PAliq_ICMS, int PCodtributacao, double& PValIsento, double& PValOutros,
                                       double& PValBase, double& PICMS_Reduzido, bool& PSubstituicao)
{
  // Cleared first because the early returns below leave some or all of the outputs unset, and the
  // caller's old values would otherwise survive.
  PValIsento = 0;
  PValOutros = 0;
  PValBase = 0;
  PICMS_Reduzido = 0;
  PSubstituicao = false;
  const auto linha =
      PrimeiraLinha(QStringLiteral("select BASE_ICM, OPERACAO_FISCAL, SUBSTITUICAO, BCRED_ISEN_OUT "
                                   "from GER_CODIGO_TRIBUTACAO where EMPRESA = :P1 and CODIGO_TRIBUTACAO = :P2"),
                    {pPvAplicacao->Empresa(), PCodtributacao});
  if (!linha)
    return 0;
  // Indexes follow the select list above, so reordering its columns changes the meaning of each
  // read. A null reads as an empty text.
  const auto texto = [&](size_t i) { return linha->at(i).isNull() ? QString() : linha->at(i).toString().trimmed(); };
  const double dBaseICM = linha->at(0).toDouble();
  // Set before the operation is tested, so codes that yield no ICMS report it too.
  PSubstituicao = texto(2) == u"S";
  const QString sOperacao = texto(1);
  // Only operation 1 is taxed. For 3 the whole value goes to PValOutros; for anything else,
  // including a null, it goes to PValIsento.
  if (sOperacao != u"1") {
    (sOperacao == u"3" ? PValOutros : PValIsento) = PValor;
    return 0;
  }
  const bool bCorta = PArredonda == u"N";
  // Cut to two places, or round half to even.
  const auto arredonda = [bCorta](double d) { return bCorta ? TruncaDecimais(2, d) : ArredondaPar(d, 2); };
  const bool bReduz = PBCReduz == u"S";
  // Worked from the unrounded base, so it can differ by a cent from PValBase times the rate. For a
  // value of 1000, a base of 60% and a rate of 18%, it is 108.
  const double dICMS = arredonda(PValor * dBaseICM / 100 * PAliq_ICMS / 100);
  // With those numbers and PBCReduz "S", the reported base is the full 1000 although the tax
  // returned is still that of 600. Otherwise the base is 600, and the other 400 ends up in
  // PValIsento.
  PValBase = dBaseICM < 100 && bReduz ? PValor : arredonda(PValor * dBaseICM / 100);
  if (bReduz) {
    // The ICMS of the whole base (half away from zero, or cut) less the ICMS of the reduced one.
    const double dCheio = PAliq_ICMS / 100 * PValBase;
    // In the same example this is 180, so the reduction is worth 180 - 108 = 72. The rounding
    // differs from that of arredonda at exact halves: 0.125 gives 0.13 here and 0.12 there.
    const double dICMSCheio = bCorta ? TruncaDecimais(2, dCheio) : std::round(dCheio * 100) / 100;
    PICMS_Reduzido = arredonda(dICMSCheio - dICMS);
  }
  const double dResto = PValor - PValBase;
  (bReduz && dBaseICM < 100 && texto(3) == u"O" ? PValOutros : PValIsento) = dResto;
  return dICMS;
}

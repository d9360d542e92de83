// Title position report: detail rows with the balance overdue or to be due, up to two report
// breaks, and per summary group the balances aged into four day buckets plus an open one.
#include "modules/relatorios/RelatoriosOrvaneServer.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// One column of the result. A size of 0 means that the type needs none; for texts the size is also
// the width at which Grava cuts.
struct TDefResultado
{
  const char* sNome;
  TFieldType eTipo;
  int iTamanho;
};

// Detail rows (G) and summary rows (R) share this one layout, and TIPO_REGISTRO tells them apart.
// Grava finds the columns by name, so a new column must be entered here before it is written
// there.
constexpr TDefResultado CamposResultado[] = {
    {"EMPRESA", ftInteger, 0},
    {"REVENDA", ftInteger, 0},
    {"DEPARTAMENTO", ftInteger, 0},
    {"NOME_DEPARTAMENTO", ftString, 20},
    {"BANCO", ftInteger, 0},
    {"NOME_BANCO", ftString, 20},
    {"AGENCIA", ftInteger, 0},
    {"CLIENTE", ftString, 20},
    {"NOME_CLIENTE", ftString, 70},
    {"CGCCPF", ftFloat, 0},
    {"PLANO_CONTRATO", ftString, 20},
    {"TITULO", ftFloat, 0},
    {"DUPLICATA", ftString, 20},
    {"VENCIDO", ftFloat, 0},
    {"AVENCER", ftFloat, 0},
    {"TIPO_COBRANCA", ftString, 1},
    {"DTA_EMISSAO", ftDateTime, 0},
    {"DTA_VENCIMENTO", ftDateTime, 0},
    {"ORIGEM", ftInteger, 0},
    {"NOME_ORIGEM", ftString, 20},
    {"TIPO", ftString, 2},
    {"TIPO_REGISTRO", ftString, 1},
    {"CODIGO_RESUMO", ftString, 10},
    {"DESCRICAO_RESUMO", ftString, 20},
    {"AVENCER30", ftFloat, 0},
    {"AVENCER60", ftFloat, 0},
    {"AVENCER90", ftFloat, 0},
    {"AVENCER120", ftFloat, 0},
    {"VENCIDA30", ftFloat, 0},
    {"VENCIDA60", ftFloat, 0},
    {"VENCIDA90", ftFloat, 0},
    {"VENCIDA120", ftFloat, 0},
    {"AVENCERM120", ftFloat, 0},
    {"VENCIDAM120", ftFloat, 0},
    {"VENDEDOR", ftInteger, 0},
    {"NOME_VENDEDOR", ftString, 40},
    {"QUEBRA1S", ftString, 32},
    {"QUEBRA2S", ftString, 32},
    {"DESCRICAO_QUEBRA1", ftString, 40},
    {"DESCRICAO_QUEBRA2", ftString, 40},
    {"QUEBRA1", ftString, 20},
    {"QUEBRA2", ftString, 20},
    {"NOSSONUMERO", ftString, 16},
    {"OPERACAO", ftInteger, 0},
    {"DES_LOCAL", ftString, 50},
    {"HISTORICO", ftString, 4000},
    {"PREVISAO", ftString, 1},
    {"NOME_REVENDA", ftString, 50},
    {"DES_TIPO", ftString, 30},
    {"CONDICAO", ftInteger, 0},
    {"DES_CONDICAO", ftString, 30},
};

// The twelve accumulators of a summary group, in the order of the result's fields.
constexpr const char* Acumuladores[] = {"AVENCER", "AVENCER30", "AVENCER60", "AVENCER90", "AVENCER120", "AVENCERM120",
                                        "VENCIDO", "VENCIDA30", "VENCIDA60", "VENCIDA90", "VENCIDA120", "VENCIDAM120"};

// A plain date becomes the start of its day, the same form the processing date takes, so the two
// compare as equal on the same day. An invalid value gives an invalid date, which callers test
// with isValid.
QDateTime ComoDataHora(const QVariant& v)
{
  if (!v.isValid())
    return {};
  if (v.typeId() == QMetaType::QDate)
    return InicioDoDia(v.toDate());
  return v.toDateTime();
}

// The result keeps the fraction of a day: 36 hours are 129600000 milliseconds, or 1.5 days.
double Dias(const QDateTime& dDe, const QDateTime& dAte) { return double(MilissegundosEntre(dDe, dAte)) / 86400000.0; }

// The rows of the caller's query, read whole; values by column name.
class TLinhasConsulta
{
public:
  // Takes in the columns and rows at once, so the dataset can be closed before the report is
  // built. Names are stored in upper case, so lookups must be written in upper case too.
  explicit TLinhasConsulta(TSQLDataSet& sds) : lPvCampos(sds.Campos())
  {
    for (int i = 0; i < int(lPvCampos.size()); ++i)
      hPvIndice.insert(lPvCampos[size_t(i)].Name.toUpper(), i);
    sds.LeRestante(vPvValores);
  }
  // The values lie in one flat list, so the row count is its length divided by the columns; no
  // columns means no rows.
  int Linhas() const { return lPvCampos.empty() ? 0 : int(vPvValores.size() / lPvCampos.size()); }
  // A column the query lacks gives an invalid value, not an error, so callers' queries may differ
  // in their columns. The row is not checked and must be below Linhas(). With 40 columns, column 5
  // of row 2 is at position 85, counting from 0.
  QVariant V(int iLinha, const char* sCampo) const
  {
    const int i = hPvIndice.value(QLatin1String(sCampo), -1);
    return i < 0 ? QVariant() : vPvValores[size_t(iLinha) * lPvCampos.size() + size_t(i)];
  }
  QString S(int iLinha, const char* sCampo) const { return ValorComoTexto(V(iLinha, sCampo)); }
  double F(int iLinha, const char* sCampo) const { return ValorComoReal(V(iLinha, sCampo)); }
  QDateTime D(int iLinha, const char* sCampo) const { return ComoDataHora(V(iLinha, sCampo)); }

private:
  TFieldDefs lPvCampos;
  QHash<QString, int> hPvIndice;
  std::vector<QVariant> vPvValores;
};

// Keeps references to the parameters, the query rows and the result, which must therefore outlive
// it. Rows are passed around as indexes into the query rows, and both passes append to the same
// result: details first, then summaries.
class TPosicao
{
public:
  TPosicao(const TParamPosicaoTitulos& p, const TLinhasConsulta& q, const QDate& dProcessamento,
           TClientDataSet& resultado)
      : p(p), q(q), dPvProcessamento(InicioDoDia(dProcessamento)), r(resultado)
  {
    // This date separates due from overdue and is the base of the day counts and the
    // returned-cheque filter. It is the end date of the parameters when pVencerVencido is set,
    // otherwise the processing date.
    dPvReferencia = p.pVencerVencido != 0 ? p.pDataFim : dPvProcessamento;
  }

  // With details, the summary is built from the rows the detail pass hands over; without them,
  // from all query rows. In that second case nothing is sorted, so the query itself must bring the
  // rows of a group together.
  void Executa()
  {
    std::vector<int> vResumo; // the summary source: query rows, in the order appended
    if (!p.pSomenteRes)
      PassagemDetalhe(vResumo);
    else
      for (int i = 0; i < q.Linhas(); ++i)
        vResumo.push_back(i);
    // PassagemResumo closes a group whenever the next row differs, so rows of a group must be
    // adjacent. The stable sort keeps rows with equal keys in the order they were appended.
    if (!p.pSomenteRes)
      std::stable_sort(vResumo.begin(), vResumo.end(),
                       [this](int a, int b) { return ChaveOrdemResumo(a) < ChaveOrdemResumo(b); });
    PassagemResumo(vResumo);
  }

private:
  // For cheques the returned value undoes the payment: 100 paid and 100 returned count as 0 paid,
  // and the title is open again.
  double Pago(int i) const
  {
    return q.S(i, "TIPO") == u"CH" ? q.F(i, "VAL_PAGAMENTO") - q.F(i, "VAL_DEVOLUCAO_CHEQUE") : q.F(i, "VAL_PAGAMENTO");
  }
  // A title of 100 with 10 in VAL_DEVOLUCAO and 30 paid leaves 60.
  double Saldo(int i) const { return q.F(i, "VAL_TITULO") - q.F(i, "VAL_DEVOLUCAO") - Pago(i); }
  // Used for overdue rows only; titles still to be due use Saldo. The negotiated value replaces
  // the balance only when the row is marked for it and the value is above zero.
  double ValorVencido(int i) const
  {
    const double dNegociado = q.F(i, "VAL_PAGTO_NG");
    return q.S(i, "USA_VALOR_NEGOCIADO") == u"S" && dNegociado > 0 ? dNegociado : Saldo(i);
  }
  // Compared with a tolerance because sums of floating-point amounts seldom match exactly. The
  // difference counts in both directions, so a title of 100 with 105 paid is not settled.
  bool Quitado(int i) const { return std::fabs(q.F(i, "VAL_TITULO") - (Pago(i) + q.F(i, "VAL_DEVOLUCAO"))) < 0.001; }

  // The status test and the returned-cheque filters: whether the row goes on.
  bool Aceita(int i) const
  {
    // The status alone does not drop a row; the title must also be settled. One of these with a
    // balance left stays in the report.
    static const QSet<QString> Baixados{QStringLiteral("PT"), QStringLiteral("LP"), QStringLiteral("CD"),
                                        QStringLiteral("DE")};
    if (Baixados.contains(q.S(i, "STATUS")) && Quitado(i))
      return false;
    if (q.S(i, "TIPO") != u"CH")
      return true;
    // The two options filter cheques only when exactly one is set. pTipo5 alone keeps those
    // returned up to the reference date, pTipo2 alone those without a returned value; with both or
    // neither, all cheques pass.
    if (p.pTipo5 && !p.pTipo2) {
      const QDateTime d = q.D(i, "DTA_DEVOLUCAO_CHEQUE");
      return d.isValid() && d <= dPvReferencia;
    }
    if (p.pTipo2 && !p.pTipo5)
      return q.F(i, "VAL_DEVOLUCAO_CHEQUE") <= 0;
    return true;
  }

  // A title due on the reference date itself is still to be due. With the weekend option and a
  // Monday reference, two days are added: one due on Saturday reaches Monday and is not yet
  // overdue, while one due on Friday reaches only Sunday and is.
  bool AVencer(int i) const
  {
    const QDateTime dVencimento = q.D(i, "DTA_VENCIMENTO");
    if (p.ConsiderarTitulosFinalSemana && dPvReferencia.date().dayOfWeek() == Qt::Monday)
      return dVencimento.addDays(2) >= dPvReferencia;
    return dVencimento >= dPvReferencia;
  }

  // The separator keeps neighbouring fields from running together: without it 1 and 23 would give
  // the same key as 12 and 3.
  QString ChaveDetalhe(int i) const
  {
    return QStringList{q.S(i, "EMPRESA"),   q.S(i, "REVENDA"), q.S(i, "TITULO"),
                       q.S(i, "DUPLICATA"), q.S(i, "CLIENTE"), q.S(i, "TIPO")}
        .join(QChar(0x1f));
  }
  // The numbers are padded with zeros to 20 digits because the keys are compared as text;
  // otherwise 10 would come before 2.
  QStringList ChaveOrdemResumo(int i) const
  {
    return {QStringLiteral("%1").arg(q.F(i, "EMPRESA"), 20, 'f', 0, u'0'),
            QStringLiteral("%1").arg(q.F(i, "REVENDA"), 20, 'f', 0, u'0'), q.S(i, "CODIGO_RESUMO"), q.S(i, "TIPO")};
  }
  // The emite step of PassagemResumo reads these entries by position, so their order must match
  // the fields written there.
  QStringList Grupo(int i) const
  {
    return {q.S(i, "EMPRESA"), q.S(i, "REVENDA"), q.S(i, "CODIGO_RESUMO"), q.S(i, "DESCRICAO_RESUMO"), q.S(i, "TIPO")};
  }

  // A value into a result field; texts are cut at the field's width.
  void Grava(const char* sCampo, const QVariant& v)
  {
    TField* f = r.FieldByName(QLatin1String(sCampo));
    // Numbers, dates and invalid values go through unchanged; only valid values for text fields
    // are converted and cut.
    if (v.isValid() && f->DataType() == ftString && f->Size() > 0)
      f->SetValue(ValorComoTexto(v).left(f->Size()));
    else
      f->SetValue(v);
  }
  void Copia(int i, const char* sCampo) { Grava(sCampo, q.V(i, sCampo)); }

  // Fills the title, the value and sometimes the description of one break. An unknown or absent
  // code leaves the break's fields unwritten.
  void PreencheQuebra(int i, int iQuebra)
  {
    // Each break takes two digits of pQuebras: with 0410, break 1 reads 04, the bank, and break 2
    // reads 10, the client.
    const int iCodigo = p.pQuebras.mid((iQuebra - 1) * 2, 2).toInt();
    // The title shows the day first for the reader, while the value puts the year first so that
    // its text order is the date order.
    auto data = [&](const char* sCampo, const char* sTitulo) {
      const QDateTime d = q.D(i, sCampo);
      return std::pair{QString::fromUtf8(sTitulo) + d.toString(QStringLiteral("dd-MM-yyyy")),
                       d.toString(QStringLiteral("yyyy-MM-dd"))};
    };
    // Rounds to a whole number and pads with zeros: 42 with 7 digits becomes 0000042. A longer
    // number is kept whole.
    auto mascara = [&](const char* sCampo, int iDigitos) {
      return QStringLiteral("%1").arg(qlonglong(std::llround(q.F(i, sCampo))), iDigitos, 10, QChar(u'0'));
    };
    QString sTitulo, sValor, sDescricao;
    switch (iCodigo) {
    case 1: std::tie(sTitulo, sValor) = data("DTA_EMISSAO", "Data de Emissao : "); break;
    case 2: std::tie(sTitulo, sValor) = data("DTA_VENCIMENTO", "Data de Vencimento : "); break;
    case 3:
      sTitulo = QStringLiteral("Titulo : ") + q.S(i, "TITULO");
      sValor = mascara("TITULO", 10);
      break;
    case 4:
      sTitulo = QStringLiteral("Banco : ") + q.S(i, "BANCO");
      sValor = mascara("BANCO", 3);
      sDescricao = q.S(i, "DES_BANCO");
      break;
    case 5: std::tie(sTitulo, sValor) = data("DTA_CONTABIL", "Data Contábil : "); break;
    case 6:
      sTitulo = QStringLiteral("Vendedor : ") + q.S(i, "VENDEDOR");
      sValor = mascara("VENDEDOR", 7);
      sDescricao = q.S(i, "NOME_VENDEDOR");
      break;
    case 7:
      sTitulo = QStringLiteral("Origem : ") + q.S(i, "ORIGEM");
      sValor = mascara("ORIGEM", 5);
      sDescricao = q.S(i, "NOME_ORIGEM");
      break;
    case 8:
      sTitulo = QStringLiteral("Cobrança : ") + q.S(i, "TIPO_COBRANCA");
      sValor = sDescricao = q.S(i, "DES_TIPO_COBRANCA");
      break;
    case 9:
      sTitulo = QStringLiteral("Depto : ") + q.S(i, "DEPARTAMENTO");
      sValor = mascara("DEPARTAMENTO", 3);
      sDescricao = q.S(i, "NOME_DEPARTAMENTO");
      break;
    case 10:
      sTitulo = QStringLiteral("Cliente : ") + q.S(i, "CLIENTE");
      sValor = mascara("CLIENTE", 3);
      sDescricao = q.S(i, "NOME_CLIENTE");
      break;
    case 11:
      sValor = q.S(i, "EMPRESA") + u'.' + q.S(i, "REVENDA");
      sTitulo = QStringLiteral("Empresa/Revenda : ") + sValor;
      sDescricao = q.S(i, "NOME_REVENDA");
      break;
    case 12:
      sTitulo = QStringLiteral("Tipo do Título : ") + q.S(i, "TIPO");
      sValor = q.S(i, "TIPO");
      sDescricao = q.S(i, "DES_TIPO");
      break;
    default: return;
    }
    Grava(iQuebra == 1 ? "QUEBRA1S" : "QUEBRA2S", sTitulo);
    Grava(iQuebra == 1 ? "QUEBRA1" : "QUEBRA2", sValor);
    // Dates and the title number have no description, so codes 1, 2, 3 and 5 leave that field
    // unwritten.
    if (iCodigo == 4 || iCodigo >= 6)
      Grava(iQuebra == 1 ? "DESCRICAO_QUEBRA1" : "DESCRICAO_QUEBRA2", sDescricao);
  }

  // Writes one detail row for each distinct key. The key is recorded only once a row is accepted,
  // so a refused row does not block a later one of the same title.
  void PassagemDetalhe(std::vector<int>& vResumo)
  {
    QSet<QString> lDetalhes;
    for (int i = 0; i < q.Linhas(); ++i) {
      const QString sChave = ChaveDetalhe(i);
      if (lDetalhes.contains(sChave)) {
        // A repeated row gives no second detail, but with a cheque returned by the processing date
        // it still goes to the summary list, where PassagemResumo checks for repeats again.
        const QDateTime d = q.D(i, "DTA_DEVOLUCAO_CHEQUE");
        if (d.isValid() && d <= dPvProcessamento)
          vResumo.push_back(i);
        continue;
      }
      if (!Aceita(i))
        continue;
      r.Append();
      // The result has fields for two breaks only, so a larger count is held at 2.
      for (int iQuebra = 1; iQuebra <= std::min(p.pQuebraCont, 2); ++iQuebra)
        PreencheQuebra(i, iQuebra);
      Grava("TIPO_REGISTRO", QStringLiteral("G"));
      for (const char* sCampo :
           {"EMPRESA",  "REVENDA",      "DEPARTAMENTO", "NOME_DEPARTAMENTO", "BANCO",     "AGENCIA",
            "CLIENTE",  "NOME_CLIENTE", "VENDEDOR",     "NOME_VENDEDOR",     "CGCCPF",    "NOME_REVENDA",
            "DES_TIPO", "CONDICAO",     "DES_CONDICAO", "DTA_VENCIMENTO",    "DES_LOCAL", "PLANO_CONTRATO",
            "TITULO",   "DUPLICATA",    "OPERACAO",     "TIPO_COBRANCA",     "PREVISAO",  "TIPO",
            "ORIGEM",   "NOME_ORIGEM"})
        Copia(i, sCampo);
      Grava("NOME_BANCO", q.V(i, "DES_BANCO"));
      // The issue date column shows the accounting date when pTipoData is 2; likewise the next
      // line can put the identification into NOSSONUMERO, cut at that field's width.
      Grava("DTA_EMISSAO", q.V(i, p.pTipoData == 2 ? "DTA_CONTABIL" : "DTA_EMISSAO"));
      Grava("NOSSONUMERO", q.V(i, p.pIdentificacao != 0 ? "IDENTIFICACAO" : "NOSSONUMERO"));
      if (p.ImprimeHistorico)
        Copia(i, "HISTORICO");
      // Only one of the two balances is written, so the other stays empty rather than zero.
      if (AVencer(i))
        Grava("AVENCER", Saldo(i));
      else
        Grava("VENCIDO", ValorVencido(i));
      r.Post();
      lDetalhes.insert(sChave);
      vResumo.push_back(i);
    }
  }

  // Adds up one group at a time, writes it when the group changes and once more after the last
  // row.
  void PassagemResumo(const std::vector<int>& vLinhas)
  {
    double acc[12] = {};
    // Without rows the group still needs five blank entries, because emite reads them by position;
    // its totals are zero, so no row is posted.
    QStringList lGrupo =
        vLinhas.empty() ? QStringList{QString(), QString(), QString(), QString(), QString()} : Grupo(vLinhas.front());
    auto emite = [&]() {
      r.Append();
      Grava("TIPO_REGISTRO", QStringLiteral("R"));
      // EMPRESA and REVENDA are integer fields, so a blank is written as an empty value instead of
      // a text.
      Grava("EMPRESA", lGrupo[0].isEmpty() ? QVariant() : QVariant(lGrupo[0]));
      Grava("REVENDA", lGrupo[1].isEmpty() ? QVariant() : QVariant(lGrupo[1]));
      Grava("CODIGO_RESUMO", lGrupo[2]);
      Grava("DESCRICAO_RESUMO", lGrupo[3]);
      Grava("TIPO", lGrupo[4]);
      for (int k = 0; k < 12; ++k)
        Grava(Acumuladores[k], acc[k]);
      // Positions 0 and 6 hold the two totals. A group where both are zero is cancelled and leaves
      // no row.
      if (acc[0] != 0 || acc[6] != 0)
        r.Post();
      else
        r.Cancel();
    };
    QSet<QString> lContados;
    for (int i : vLinhas) {
      const QString sTitulo = QStringList{q.S(i, "EMPRESA"),   q.S(i, "REVENDA"), q.S(i, "TITULO"),
                                          q.S(i, "DUPLICATA"), q.S(i, "TIPO"),    q.S(i, "CLIENTE")}
                                  .join(QChar(0x1f));
      // Ensures that a row handed over twice by the detail pass adds its balance only once.
      if (lContados.contains(sTitulo))
        continue;
      lContados.insert(sTitulo);
      const QStringList lLinha = Grupo(i);
      if (lLinha != lGrupo) {
        // The closed group must be written before its key and totals are replaced, since emite
        // reads both by reference.
        emite();
        lGrupo = lLinha;
        std::fill(std::begin(acc), std::end(acc), 0.0);
      }
      // Repeated here because in the summary-only report the rows come straight from the query,
      // unfiltered.
      if (!Aceita(i))
        continue;
      const QDateTime dVencimento = q.D(i, "DTA_VENCIMENTO");
      int iLado; // 0: to be due, 6: overdue
      double dDias, dValor;
      if (AVencer(i)) {
        iLado = 0;
        dDias = Dias(dPvReferencia, dVencimento);
        dValor = Saldo(i);
      } else {
        iLado = 6;
        dDias = Dias(dVencimento, dPvReferencia);
        dValor = ValorVencido(i);
      }
      acc[iLado] += dValor;
      // 5 is the open bucket, kept when no limit fits.
      int iBalde = 5;
      const int lLimites[] = {p.pNroDias1, p.pNroDias2, p.pNroDias3, p.pNroDias4};
      // The first limit that fits wins, so the limits must rise. With 30, 60, 90 and 120, a title
      // 45 days overdue fails 45 < 31 and passes 45 < 61: bucket 2, position 8, VENCIDA60. The
      // added 1 keeps 30.5 days in the first bucket.
      for (int k = 0; k < 4; ++k)
        if (dDias < lLimites[k] + 1) {
          iBalde = k + 1;
          break;
        }
      acc[iLado + iBalde] += dValor;
    }
    // The last group has no following row to close it.
    emite();
  }

  const TParamPosicaoTitulos& p;
  const TLinhasConsulta& q;
  QDateTime dPvProcessamento;
  QDateTime dPvReferencia;
  TClientDataSet& r;
};

} // namespace

// A failure does not leave this method if it is a standard exception: its message goes into pErro
// and the rows posted until then are still returned. On success pErro is not touched.
TPacoteDados TdmRelatoriosOrvaneServer::PosicaoTitulos(const TParamPosicaoTitulos& p, QString& pErro)
{
  TClientDataSet resultado;
  for (const TDefResultado& def : CamposResultado) {
    TFieldDef campo;
    campo.Name = QString::fromLatin1(def.sNome);
    campo.DataType = def.eTipo;
    // The column stays in the layout even when the history is not printed, but at width 1 instead
    // of 4000.
    campo.Size = campo.Name == u"HISTORICO" && !p.ImprimeHistorico ? 1 : def.iTamanho;
    resultado.FieldDefs().push_back(campo);
  }
  resultado.CreateDataSet();
  // The query runs on the shared connection as it is: a caller's open transaction carries on.
  TSQLDataSet* sds = Sds(QStringLiteral("sdsAux5"));
  try {
    sds->Close();
    sds->SetCommandText(p.pComando);
    sds->Open();
    // All rows are in memory after this, so the shared dataset is free again before the report is
    // built.
    const TLinhasConsulta linhas(*sds);
    sds->Close();
    TPosicao(p, linhas, pPvAplicacao->DataProcessamento(), resultado).Executa();
  } catch (const std::exception& e) {
    sds->Close();
    // An error between Append and Post leaves a half-filled row, which is discarded so that only
    // complete rows are returned.
    if (resultado.State() != dsBrowse && resultado.Active())
      resultado.Cancel();
    const auto* pErroBanco = dynamic_cast<const EDatabaseError*>(&e);
    pErro = pErroBanco ? pErroBanco->Mensagem() : QString::fromUtf8(e.what());
  }
  // Turns the appended rows into plain data, so the packet does not carry them as pending
  // insertions.
  resultado.MergeChangeLog();
  return resultado.Data();
}

// Parts with two tax regimes: the entry batches of an invoice registered through the web API,
// and their consumption oldest first by invoice items, workshop orders and budgets, with the
// record of the batch each of them used. Every step leaves a line in the process log.
#include "modules/funcoes/FuncoesGerais.h"

#include "modules/funcoes/Bitributacao.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/FiltrosSql.h"
#include "db/Conexao.h"
#include "modules/geral/Geral.h"
#include "modules/geral/GeralPersistencia.h"

#include <QDir>

#include <algorithm>

namespace {

// Fifteen significant digits keep a long invoice number whole: 1234567 comes out as "1234567",
// while the default precision of six would give "1.23457e+06". The decimal sign is a point
// whatever the locale, so the text also fits a comma-separated SQL value list.
QString Numero(double d) { return QString::number(d, 'g', 15); }

// A batch use (an invoice item's reference or a workshop order's row, with the batch's charge)
// that could not be written: none of it was kept.
class EUsoDoLoteNaoGravado : public EDatabaseError
{
public:
  using EDatabaseError::EDatabaseError;
};

// The values of a query written after it, for the process log.
QString ComValores(const QString& sComando, const QVariantMap& mValores)
{
  // The map walks its keys in alphabetical order, so the values appear in that order and not as
  // the placeholders stand in the query: "... -- CONTATO=7, EMPRESA=1". The result is text for the
  // log; the query itself runs with bound values.
  QStringList l;
  for (auto it = mValores.constBegin(); it != mValores.constEnd(); ++it)
    l << it.key() + u'=' + it.value().toString();
  return sComando + QStringLiteral(" -- ") + l.join(QStringLiteral(", "));
}

} // namespace

// Lists the batches an item can still be taken from: entries with balance left and status 'F' for
// one company and branch. The ordering is what makes consumption oldest first, since callers take
// row 0 or walk the rows from the top; ORDEM_ITEM_NF settles entries of the same moment. The left
// join keeps a batch whose item record is absent, with an empty ITEM_ESTOQUE_PUB.
QString TFuncoesGeraisBitributacao::SQLLotesDisponiveis(int Empresa, int Revenda, int pItemEstoque) const
{
  return QStringLiteral(
             "select P.ITEM_ESTOQUE_PUB, D.EMPRESA, D.REVENDA, D.ITEM_ESTOQUE, D.DATA_HORA_ENTRADA_SAIDA, "
             "D.OPERACAO_ENTRADA_SAIDA, D.TIPO_OPERACAO, D.DATA_HORA_DOCUMENTO, D.NUMERO_NOTA_FISCAL, "
             "D.SERIE_NOTA_FISCAL, D.TIPO_TRANSACAO, D.CONTADOR, D.ORDEM_ITEM_NF, D.CODIGO_FCI, D.NFE_CHAVE_ACESSO, "
             "D.ALIQUOTA_ICMS, D.ALIQUOTA_ICMS_RET, D.CODTRIBUTACAO_ITEM, D.CODFISCAL_OPERACAO, D.QTDE_NOTA, "
             "D.QTDE_SALDO, D.STATUS, 0 QuantidadeUtilizada from PEC_PECA_DUAS_TRIBUTACOES D left join "
             "PEC_ITEM_ESTOQUE P on P.EMPRESA = D.EMPRESA and P.ITEM_ESTOQUE = D.ITEM_ESTOQUE where D.EMPRESA = %1 "
             "and D.REVENDA = %2 and D.ITEM_ESTOQUE = %3 and D.OPERACAO_ENTRADA_SAIDA = 'E' and D.QTDE_SALDO > 0 "
             "and D.STATUS = 'F' order by D.DATA_HORA_ENTRADA_SAIDA, D.ORDEM_ITEM_NF")
      .arg(Empresa)
      .arg(Revenda)
      .arg(pItemEstoque);
}

// Gives the same list as the allotment methods read, as a dataset for the caller. A query that
// fails raises with the connection's message, so it can't be taken for an item without batches.
TClientDataSet* TFuncoesGeraisBitributacao::BuscaQtdDisponivel_PecPecaDuasTributacoes(int Empresa, int Revenda,
                                                                                      int pItemEstoque)
{
  TClientDataSet* cds = nullptr;
  if (!pPvConexao->RetornaDataset(cds, SQLLotesDisponiveis(Empresa, Revenda, pItemEstoque)))
    throw EDatabaseError(pPvConexao->GetMensagemErro());
  return cds;
}

// Charges dQuantidade to the batch in row i. The batch is identified by eight columns, from
// EMPRESA to ORDEM_ITEM_NF, so whatever query produced Lote must have selected them all. No
// balance is checked here: callers limit the quantity beforehand.
void TFuncoesGeraisBitributacao::SubtraiSaldoLoteBitributacao(const TResultadoConsulta& Lote, qsizetype i,
                                                              double dQuantidade)
{
  // The general module moves the balance and logs it in this dealership's process log.
  pPvGeral->Servidor()->sPbArquivoLogBitributacao =
      QDir(PastaLogBitributacao(*pPvAplicacao, *pPvGeral)).filePath(QStringLiteral("LogProcessoBitributacao.txt"));
  // The log path above has to be set before this call, because the general module writes its own
  // line for the movement. Series and transaction type are trimmed here as in the balance query
  // and the inserts, so that one batch is named the same way throughout.
  pPvGeral->SubtraiQuantidadePecPecaDuasTributacoes(
      Lote.Inteiro(i, u"EMPRESA"_qs), Lote.Inteiro(i, u"REVENDA"_qs), Lote.Inteiro(i, u"NUMERO_NOTA_FISCAL"_qs),
      Lote.Texto(i, u"SERIE_NOTA_FISCAL"_qs).trimmed(), Lote.Texto(i, u"TIPO_TRANSACAO"_qs).trimmed(),
      Lote.Inteiro(i, u"CONTADOR"_qs), Lote.Inteiro(i, u"ITEM_ESTOQUE"_qs), Lote.Inteiro(i, u"ORDEM_ITEM_NF"_qs),
      dQuantidade);
}

// Reads the balance from the table by the batch's full key instead of taking it from the row at
// hand, which may come from a query of the caller's own. A batch that is no longer there counts as
// having balance 0.
double TFuncoesGeraisBitributacao::SaldoLoteBitributacao(const TResultadoConsulta& Lote, qsizetype i)
{
  const TResultadoConsulta Saldo = pPvConexao->Consulta(
      QStringLiteral("select QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                     "and NUMERO_NOTA_FISCAL = :NUMERO and SERIE_NOTA_FISCAL = :SERIE and TIPO_TRANSACAO = :TIPO and "
                     "CONTADOR = :CONTADOR and ITEM_ESTOQUE = :ITEM and ORDEM_ITEM_NF = :ORDEM"),
      {{u"EMPRESA"_qs, Lote.Inteiro(i, u"EMPRESA"_qs)},
       {u"REVENDA"_qs, Lote.Inteiro(i, u"REVENDA"_qs)},
       {u"NUMERO"_qs, Lote.Inteiro(i, u"NUMERO_NOTA_FISCAL"_qs)},
       {u"SERIE"_qs, Lote.Texto(i, u"SERIE_NOTA_FISCAL"_qs).trimmed()},
       {u"TIPO"_qs, Lote.Texto(i, u"TIPO_TRANSACAO"_qs).trimmed()},
       {u"CONTADOR"_qs, Lote.Inteiro(i, u"CONTADOR"_qs)},
       {u"ITEM"_qs, Lote.Inteiro(i, u"ITEM_ESTOQUE"_qs)},
       {u"ORDEM"_qs, Lote.Inteiro(i, u"ORDEM_ITEM_NF"_qs)}});
  return Saldo.Vazio() ? 0 : Saldo.Real(0, u"QTDE_SALDO"_qs);
}

// Runs the insert that records a batch use and the charge to that batch in one transaction. A
// dCarga of 0 writes the record alone and leaves the balance as it is. Failures come out as
// EUsoDoLoteNaoGravado, which lets GravaOficinaMaisTrib tell them from other errors and pass them
// on.
void TFuncoesGeraisBitributacao::GravaUsoDoLote(const QString& sComando, const TResultadoConsulta& Lote, qsizetype i,
                                                double dCarga)
{
  try {
    GeralPersistencia::TTransacao Transacao(*pPvConexao);
    // ExecutaDML reports failure by its result, so it is turned into an exception here; otherwise
    // the batch would be charged for a use that was not recorded.
    if (!pPvConexao->ExecutaDML(sComando))
      throw EDatabaseError(pPvConexao->GetMensagemErro());
    if (dCarga > 0)
      SubtraiSaldoLoteBitributacao(Lote, i, dCarga);
    // Reached only when both the insert and the charge went through. An exception from either
    // leaves the block before this confirmation.
    Transacao.Confirma();
  } catch (const EDatabaseError& e) {
    // The type changes but the message is kept, as callers write it to the process log.
    throw EUsoDoLoteNaoGravado(e.Mensagem());
  } catch (const std::exception& e) {
    throw EUsoDoLoteNaoGravado(QString::fromUtf8(e.what()));
  }
}

// Chooses the kind of service sent with an entry invoice. Subtype "A" is tested first and wins
// even when the type also uses the workshop; after it, UTILIZA_OFICINA "S" gives "O". The rest,
// including a transaction type that is not found, gives "P".
QString TFuncoesGeraisBitributacao::TipoAtendimentoNotaEntrada(const QString& sTipoTransacao)
{
  const TResultadoConsulta Tipo = pPvConexao->ConsultaTolerante(
      QStringLiteral("select SUBTIPO_TRANSACAO, UTILIZA_OFICINA from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = :TIPO"),
      {{QStringLiteral("TIPO"), sTipoTransacao}});
  if (Tipo.Vazio())
    return QStringLiteral("P");
  if (Tipo.Texto(0, u"SUBTIPO_TRANSACAO"_qs).trimmed() == u"A")
    return QStringLiteral("A");
  return Tipo.Texto(0, u"UTILIZA_OFICINA"_qs).trimmed() == u"S" ? QStringLiteral("O") : QStringLiteral("P");
}

// Asks the web API to register the batches of one entry invoice: builds the request, logs it,
// posts it and reads the answer. Nothing is returned and a failed request doesn't raise, so the
// caller's work goes on; a refusal by the API reaches the user as a warning.
void TFuncoesGeraisBitributacao::ChamaGravaNotaPecPecaDuasTributacoes(int pEmpresa, int pRevenda,
                                                                      double pNumeroNotaFiscal,
                                                                      const QString& pSerieNotaFiscal,
                                                                      const QString& pTipoTransacao, int pContador)
{
  // The invoice is named by its key alone. The status and the two issue dates of the request keep
  // their defaults.
  TNFRequest_bitributacao Pedido;
  Pedido.Empresa = pEmpresa;
  Pedido.Revenda = pRevenda;
  Pedido.NumeroNotaFiscal = pNumeroNotaFiscal;
  Pedido.SerieNotaFiscal = pSerieNotaFiscal;
  Pedido.TipoTransacao = pTipoTransacao;
  Pedido.Contador = pContador;
  Pedido.TipoAtendimento = TipoAtendimentoNotaEntrada(pTipoTransacao);

  // The client is made before the first log line because it supplies the log folder.
  TBitributacaoMetodos Metodos(*pPvAplicacao, *pPvGeral);
  GravaLogBitributacao(Metodos.sPbPastaLog, QStringLiteral("Inicio Inserção BiTributação - Nota : "),
                       Numero(pNumeroNotaFiscal) + QStringLiteral(" Série: ") + pSerieNotaFiscal +
                           QStringLiteral(" Tipo Transação : ") + pTipoTransacao + QStringLiteral(" Contador: ") +
                           QString::number(pContador));
  // The text is produced once, so the log holds exactly the JSON that is handed to the client.
  const QString sJson = Pedido.ToJson();
  GravaLogBitributacao(Metodos.sPbPastaLog, QStringLiteral("JSON Envio:"), sJson);
  const QString sResposta = Metodos.GravaNotaPecPecaDuasTributacoes(sJson);
  TRetornoBitributacao Retorno;
  try {
    // The client answers a failure with text beginning with "Código Erro:", which is no JSON
    // object. FromJson therefore raises for it, and that is how a failed request is told from an
    // answer of the API.
    Retorno.FromJson(sResposta);
  } catch (const EDatabaseError&) {
    // A failed request was logged and reported by the client.
    return;
  }
  // The user is sent to the process log only where it took the answer; else told why it did not.
  if (Retorno.Codigo != 0 && !Retorno.Mensagem.isEmpty())
    MensagemDlg(
        QStringLiteral("Ocorreu algum erro na inclusão da tabela da BiTributação!\n") +
            (Metodos.sPbLogRecusado.isEmpty()
                 ? QStringLiteral("Veja detalhes no arquivo de log: ") +
                       QDir(Metodos.sPbPastaLog).filePath(QStringLiteral("LogProcessoBitributacao.txt"))
                 : QStringLiteral("Os detalhes não puderam ser registrados no log. ") + Metodos.sPbLogRecusado) +
            QStringLiteral(" - \n") + Retorno.Mensagem,
        mtWarning, mbOK);
}

// Records which entry batch an invoice item came from and returns the quantity that batch covers,
// which may be less than asked. With pComandText blank the oldest available batch is used;
// otherwise the first row of the caller's query. When no batch can be used it returns 100000 and
// writes nothing, so callers must test for that value before treating the result as a quantity.
double TFuncoesGeraisBitributacao::GravaFatMovimentoItemReferencia(TNFRequest_bitributacao& sLcClasseBitTribut,
                                                                   int pItemEstoque, int pOrdem, double pQuantidade,
                                                                   TClientDataSet* cdsConsultaInvent,
                                                                   const QString& pComandText, const QString& pOpcao)
{
  Q_UNUSED(cdsConsultaInvent)
  const QString sPasta = PastaLogBitributacao(*pPvAplicacao, *pPvGeral);
  // Only the exact option "E" records the reference without charging the batch; any other text, an
  // empty one included, charges it.
  const bool bBaixa = pOpcao != u"E";
  const bool bLoteDoChamador = !pComandText.trimmed().isEmpty();
  TResultadoConsulta Lotes;
  // This start value stands when the caller's batch is not charged: the full quantity asked is
  // then returned, with no look at the balance.
  double dQuantidade = pQuantidade;
  if (bLoteDoChamador) {
    // The caller chose the batch with a query of its own.
    Lotes = pPvConexao->Consulta(pComandText);
  } else {
    Lotes =
        pPvConexao->Consulta(SQLLotesDisponiveis(sLcClasseBitTribut.Empresa, sLcClasseBitTribut.Revenda, pItemEstoque));
    // The oldest batch gives no more than it holds: asked for 10 with a balance of 4, the result
    // is 4 and the other 6 are not covered by this call. The 0 for an empty list is never
    // returned, as the next test leaves first.
    dQuantidade = Lotes.Vazio() ? 0 : std::min(pQuantidade, Lotes.Real(0, u"QTDE_SALDO"_qs));
  }
  if (Lotes.Vazio()) {
    GravaLogBitributacao(sPasta, QStringLiteral("Nao localizamos nota de entrada do item : "),
                         QString::number(pItemEstoque));
    // The same value as on the path without balance below; the two must stay equal for the caller
    // to see one "no batch" answer.
    return 100000;
  }
  // A batch of the caller's that is charged gives at most its stored balance; without balance it
  // gives nothing: nothing is written and the caller learns that no batch is left, as when there
  // is none.
  if (bLoteDoChamador && bBaixa) {
    // This check runs before the insert is built, so a batch without balance leaves no reference
    // behind. With 3 in store and 5 asked, the charge and the result are both 3.
    const double dSaldo = SaldoLoteBitributacao(Lotes, 0);
    if (dSaldo <= 0) {
      GravaLogBitributacao(sPasta, QStringLiteral("Lote sem saldo para o item : "),
                           QString::number(pItemEstoque) + QStringLiteral(" Nota: ") +
                               QString::number(Lotes.Inteiro(0, u"NUMERO_NOTA_FISCAL"_qs)));
      return 100000;
    }
    dQuantidade = std::min(dQuantidade, dSaldo);
  }
  // Values are matched to columns by position: seven for the invoice item being written, then
  // eight REF_ ones for the batch, the last being the stock item itself. A column added to one
  // list needs its value at the same place in the other.
  const QString sComando =
      QStringLiteral("insert into FAT_MOVIMENTO_ITEM_REFERENCIA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, REF_EMPRESA, REF_REVENDA, "
                     "REF_NUMERO_NOTA_FISCAL, REF_SERIE_NOTA_FISCAL, REF_TIPO_TRANSACAO, REF_CONTADOR, REF_ORDEM, "
                     "REF_ITEM_NF) values (") +
      QStringList{QString::number(sLcClasseBitTribut.Empresa),
                  QString::number(sLcClasseBitTribut.Revenda),
                  Numero(sLcClasseBitTribut.NumeroNotaFiscal),
                  QuotedStr(sLcClasseBitTribut.SerieNotaFiscal),
                  QuotedStr(sLcClasseBitTribut.TipoTransacao),
                  QString::number(sLcClasseBitTribut.Contador),
                  QString::number(pOrdem),
                  QString::number(Lotes.Inteiro(0, u"EMPRESA"_qs)),
                  QString::number(Lotes.Inteiro(0, u"REVENDA"_qs)),
                  QString::number(Lotes.Inteiro(0, u"NUMERO_NOTA_FISCAL"_qs)),
                  QuotedStr(Lotes.Texto(0, u"SERIE_NOTA_FISCAL"_qs).trimmed()),
                  QuotedStr(Lotes.Texto(0, u"TIPO_TRANSACAO"_qs).trimmed()),
                  QString::number(Lotes.Inteiro(0, u"CONTADOR"_qs)),
                  QString::number(Lotes.Inteiro(0, u"ORDEM_ITEM_NF"_qs)),
                  QString::number(pItemEstoque)}
          .join(u',') +
      u')';
  // Logged before it runs, so the command is in the log even when the insert fails.
  GravaLogBitributacao(sPasta, QStringLiteral("SQL inclusão na FAT_MOVIMENTO_ITEM_REFERENCIA : "), sComando);
  // The reference and the batch's charge are written together or not at all.
  try {
    GravaUsoDoLote(sComando, Lotes, 0, bBaixa ? dQuantidade : 0);
  } catch (const EUsoDoLoteNaoGravado& e) {
    GravaLogBitributacao(sPasta, QStringLiteral("Erro na inclusão da FAT_MOVIMENTO_ITEM_REFERENCIA : "), e.Mensagem());
    // Passed on so that the caller doesn't take the item as recorded; no quantity is returned in
    // that case.
    throw;
  }
  return dQuantidade;
}

// Finds the part line of a workshop order or budget and hands its item and quantity to
// GravaOficinaMaisTrib. The entry number found is also written into the caller's request object,
// which is therefore changed on return.
void TFuncoesGeraisBitributacao::ChamaGravaOSPecPecaDuasTributacoes(TNFRequest_Bitrib_Oficina& sLcClasseBitTribut)
{
  const TNFRequest_Bitrib_Oficina& r = sLcClasseBitTribut;
  GravaLogBitributacao(PastaLogBitributacao(*pPvAplicacao, *pPvGeral),
                       QStringLiteral("Oficina - Inicio Inserção BiTributação - Nro.Contato : "),
                       QString::number(r.Contato) + QStringLiteral(" NroOS: ") + QString::number(r.NroDocumento) +
                           QStringLiteral(" Nro. Solicitacao : ") + QString::number(r.NroSolicitacao) +
                           QStringLiteral(" Tipo Atendimento: ") + r.TipoAtendimento);
  TResultadoConsulta Linha;
  // Type "O" reads the order's parts and needs NroDocumento. Any other type is handled as a budget
  // and reads the requested parts, where the document number takes no part in the search.
  if (r.TipoAtendimento == u"O")
    Linha = pPvConexao->Consulta(
        QStringLiteral("select ITEM_ESTOQUE, QUANTIDADE, NRO_LANCAMENTO from OFI_PECA_OS where EMPRESA = :EMPRESA and "
                       "REVENDA = :REVENDA and CONTATO = :CONTATO and NRO_OS = :DOCUMENTO and NRO_SOLICITACAO = "
                       ":SOLICITACAO"),
        {{u"EMPRESA"_qs, r.Empresa},
         {u"REVENDA"_qs, r.Revenda},
         {u"CONTATO"_qs, r.Contato},
         {u"DOCUMENTO"_qs, r.NroDocumento},
         {u"SOLICITACAO"_qs, r.NroSolicitacao}});
  else
    Linha = pPvConexao->Consulta(
        QStringLiteral("select ITEM_ESTOQUE, QUANTIDADE, NRO_LANCAMENTO from OFI_PECA_SOLICITADA where EMPRESA = "
                       ":EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO and NRO_SOLICITACAO = :SOLICITACAO"),
        {{u"EMPRESA"_qs, r.Empresa},
         {u"REVENDA"_qs, r.Revenda},
         {u"CONTATO"_qs, r.Contato},
         {u"SOLICITACAO"_qs, r.NroSolicitacao}});
  // Without a part line there is no item or quantity to allot, so only the opening log line
  // remains.
  if (Linha.Vazio())
    return;
  // Has to come before the call below, which uses this number as the key of the row it writes. A
  // number below 1 would make it draw a new one.
  sLcClasseBitTribut.NroLancamento = Linha.Inteiro(0, u"NRO_LANCAMENTO"_qs);
  GravaOficinaMaisTrib(sLcClasseBitTribut, Linha.Inteiro(0, u"ITEM_ESTOQUE"_qs), Linha.Real(0, u"QUANTIDADE"_qs));
}

// Tells whether this budget line already has a batch recorded, which keeps a repeated call from
// inserting a second row. pItemEstoque goes into the log line only; the search is by the line's
// key.
bool TFuncoesGeraisBitributacao::VerificaSeJaTemLancamentoNoOrcamento(
    int pOrcamento, int pNroLancamento, int pItemEstoque, const TNFRequest_Bitrib_Oficina& sLcClasseBitTribut)
{
  const QString sComando = QStringLiteral(
      "select 1 UM from OFI_ORCAMENTO_MAISTRIB where EMPRESA = :EMPRESA and REVENDA = :REVENDA and NRO_ORCAMENTO = "
      ":ORCAMENTO and CONTATO = :CONTATO and NRO_SOLICITACAO = :SOLICITACAO and NRO_LANCAMENTO = :LANCAMENTO");
  const QVariantMap mValores{{u"EMPRESA"_qs, sLcClasseBitTribut.Empresa},
                             {u"REVENDA"_qs, sLcClasseBitTribut.Revenda},
                             {u"ORCAMENTO"_qs, pOrcamento},
                             {u"CONTATO"_qs, sLcClasseBitTribut.Contato},
                             {u"SOLICITACAO"_qs, sLcClasseBitTribut.NroSolicitacao},
                             {u"LANCAMENTO"_qs, pNroLancamento}};
  GravaLogBitributacao(PastaLogBitributacao(*pPvAplicacao, *pPvGeral),
                       QStringLiteral("SELECT  OFI_ORCAMENTO_MAISTRIB ") + QStringLiteral(" ITEM:") +
                           QString::number(pItemEstoque) + QStringLiteral(" Comando = "),
                       ComValores(sComando, mValores));
  return !pPvConexao->Consulta(sComando, mValores).Vazio();
}

// The same test for a workshop order. Its answer decides whether the batch is charged, so the key
// here has to match the one SQLInsereMaisTrib writes: order, contact, request and entry number.
bool TFuncoesGeraisBitributacao::VerificaLancamentoOS(const TNFRequest_Bitrib_Oficina& r, int iLancamento,
                                                      int pItemEstoque)
{
  const QString sComando = QStringLiteral(
      "select 1 UM from OFI_PECA_OS_MAISTRIB where EMPRESA = :EMPRESA and REVENDA = :REVENDA and NRO_OS = :OS and "
      "CONTATO = :CONTATO and NRO_SOLICITACAO = :SOLICITACAO and NRO_LANCAMENTO = :LANCAMENTO");
  const QVariantMap mValores{{u"EMPRESA"_qs, r.Empresa},
                             {u"REVENDA"_qs, r.Revenda},
                             {u"OS"_qs, r.NroDocumento},
                             {u"CONTATO"_qs, r.Contato},
                             {u"SOLICITACAO"_qs, r.NroSolicitacao},
                             {u"LANCAMENTO"_qs, iLancamento}};
  GravaLogBitributacao(PastaLogBitributacao(*pPvAplicacao, *pPvGeral),
                       QStringLiteral("SELECT  OFI_PECA_OS_MAISTRIB ") + QStringLiteral(" ITEM:") +
                           QString::number(pItemEstoque) + QStringLiteral(" Comando = "),
                       ComValores(sComando, mValores));
  return !pPvConexao->Consulta(sComando, mValores).Vazio();
}

// Tells whether a line of this budget in situation 1, for the same item, already points to the
// given batch. Budgets don't lower balances, so without this test each line would be given the
// same oldest batch.
bool TFuncoesGeraisBitributacao::BuscaItensOrcamentoMaisTrib(const TNFRequest_Bitrib_Oficina& r, int iLancamento,
                                                             int pItemEstoque, int iNumeroLote, int iContadorLote,
                                                             const QString& sTipoTransacaoLote,
                                                             const QString& sSerieLote)
{
  // The entry number is left out of the search because the question concerns the whole budget, not
  // just the line being written.
  Q_UNUSED(iLancamento)
  return !pPvConexao
              ->Consulta(
                  QStringLiteral(
                      "select 1 UM from OFI_PECA_SOLICITADA S inner join OFI_ORCAMENTO_MAISTRIB M on M.EMPRESA = "
                      "S.EMPRESA and M.REVENDA = S.REVENDA and M.CONTATO = S.CONTATO and M.NRO_SOLICITACAO = "
                      "S.NRO_SOLICITACAO and M.NRO_LANCAMENTO = S.NRO_LANCAMENTO where S.EMPRESA = :EMPRESA and "
                      "S.REVENDA = :REVENDA and S.CONTATO = :CONTATO and S.SITUACAO = 1 and S.ITEM_ESTOQUE = :ITEM "
                      "and M.NRO_ORCAMENTO = :ORCAMENTO and M.NUMERO_NOTA_FISCAL_E = :NUMERO and "
                      "M.SERIE_NOTA_FISCAL_E = :SERIE and M.TIPO_TRANSACAO_E = :TIPO and M.CONTADOR_E = :CONTADOR"),
                  {{u"EMPRESA"_qs, r.Empresa},
                   {u"REVENDA"_qs, r.Revenda},
                   {u"CONTATO"_qs, r.Contato},
                   {u"ITEM"_qs, pItemEstoque},
                   {u"ORCAMENTO"_qs, r.NroDocumento},
                   {u"NUMERO"_qs, iNumeroLote},
                   {u"SERIE"_qs, sSerieLote},
                   {u"TIPO"_qs, sTipoTransacaoLote},
                   {u"CONTADOR"_qs, iContadorLote}})
              .Vazio();
}

// Builds the insert for both workshop tables, which differ here only in name and in the document
// column (NRO_OS or NRO_ORCAMENTO). Those two texts go into the command as they are, so pass fixed
// names. Row i of Lotes is the batch to be recorded.
QString TFuncoesGeraisBitributacao::SQLInsereMaisTrib(const QString& sTabela, const QString& sColunaDocumento,
                                                      const TNFRequest_Bitrib_Oficina& r, int iLancamento,
                                                      const TResultadoConsulta& Lotes, qsizetype i)
{
  // Values follow the columns by position: six from the request, then ten from the batch. The
  // batch's key, access key and tax codes are copied into the row, so they can be read there
  // without going back to the batch.
  return QStringLiteral("insert into ") + sTabela + QStringLiteral(" (EMPRESA, REVENDA, ") + sColunaDocumento +
         QStringLiteral(", NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, EMPRESA_NOTA_FISCAL_E, REVENDA_NOTA_FISCAL_E, "
                        "NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, TIPO_TRANSACAO_E, CONTADOR_E, ORDEM_ITEM_NF_E, "
                        "NFE_CHAVE_ACESSO_E, CODTRIBUTACAO_ITEM_E, CODFISCAL_OPERACAO_E) values (") +
         QStringList{QString::number(r.Empresa),
                     QString::number(r.Revenda),
                     QString::number(r.NroDocumento),
                     QString::number(iLancamento),
                     QString::number(r.Contato),
                     QString::number(r.NroSolicitacao),
                     QString::number(Lotes.Inteiro(i, u"EMPRESA"_qs)),
                     QString::number(Lotes.Inteiro(i, u"REVENDA"_qs)),
                     QString::number(Lotes.Inteiro(i, u"NUMERO_NOTA_FISCAL"_qs)),
                     QuotedStr(Lotes.Texto(i, u"SERIE_NOTA_FISCAL"_qs).trimmed()),
                     QuotedStr(Lotes.Texto(i, u"TIPO_TRANSACAO"_qs).trimmed()),
                     QString::number(Lotes.Inteiro(i, u"CONTADOR"_qs)),
                     QString::number(Lotes.Inteiro(i, u"ORDEM_ITEM_NF"_qs)),
                     QuotedStr(Lotes.Texto(i, u"NFE_CHAVE_ACESSO"_qs).trimmed()),
                     QString::number(Lotes.Inteiro(i, u"CODTRIBUTACAO_ITEM"_qs)),
                     QString::number(Lotes.Inteiro(i, u"CODFISCAL_OPERACAO"_qs))}
             .join(u',') +
         u')';
}

// Allots an entry batch to a workshop line and returns the quantity it covers, 0 when the item has
// no batch available. Orders record the oldest batch and charge it; budgets record the first batch
// their other lines don't use and charge nothing. A failed order write is raised, while other
// errors inside the block are logged and end in the quantity reached so far.
double TFuncoesGeraisBitributacao::GravaOficinaMaisTrib(TNFRequest_Bitrib_Oficina& sLcClasseBitTribut, int pItemEstoque,
                                                        double pQuantidade)
{
  const TNFRequest_Bitrib_Oficina& r = sLcClasseBitTribut;
  const QString sPasta = PastaLogBitributacao(*pPvAplicacao, *pPvGeral);
  GravaLogBitributacao(sPasta, QStringLiteral("Oficina - Inicio Inserção BiTributação - Nro.Contato : "),
                       QString::number(r.Contato) + QStringLiteral(" NroOS: ") + QString::number(r.NroDocumento) +
                           QStringLiteral(" Nro. Solicitacao : ") + QString::number(r.NroSolicitacao) +
                           QStringLiteral(" Nro. Lançamento : ") + QString::number(r.NroLancamento) +
                           QStringLiteral(" Tipo Atendimento: ") + r.TipoAtendimento);
  const QString sLotes = SQLLotesDisponiveis(r.Empresa, r.Revenda, pItemEstoque);
  GravaLogBitributacao(sPasta, QStringLiteral("SQL Da procedure TdmFuncoesGerais.GravaOficinaMaisTrib = "), sLotes);
  double dAlocada = 0;
  try {
    const TResultadoConsulta Lotes = pPvConexao->Consulta(sLotes);
    if (Lotes.Vazio())
      return 0;
    const bool bOrdemServico = r.TipoAtendimento == u"O";
    int iLancamento = r.NroLancamento;
    // A line without an entry number gets the next one, from the sequence that belongs to its kind
    // of document. The number stays in this local variable; the caller's request is not updated
    // with it.
    if (iLancamento < 1)
      iLancamento = pPvGeral->BuscaProximoNumero(pPvAplicacao->Empresa(), pPvAplicacao->Revenda(),
                                                 bOrdemServico ? QStringLiteral("OFI_PECA_OS")
                                                               : QStringLiteral("OFI_ORCAMENTO_MAISTRIB"),
                                                 QString::number(r.NroDocumento), 1);
    if (bOrdemServico) {
      // The order's part takes the oldest batch once: a part already recorded is not charged to
      // the batch a second time.
      const double dLote = std::min(Lotes.Real(0, u"QTDE_SALDO"_qs), pQuantidade);
      // The quantity was worked out before this test, so a part already recorded still gets an
      // answer, from the oldest batch's present balance. For a new part, 5 asked against a balance
      // of 3 records the row, charges 3 and returns 3.
      if (!VerificaLancamentoOS(r, iLancamento, pItemEstoque)) {
        const QString sComando = SQLInsereMaisTrib(QStringLiteral("OFI_PECA_OS_MAISTRIB"), QStringLiteral("NRO_OS"), r,
                                                   iLancamento, Lotes, 0);
        GravaLogBitributacao(sPasta,
                             QStringLiteral("INSERT OFI_PECA_OS_MAISTRIB") + QStringLiteral(" ITEM:") +
                                 QString::number(pItemEstoque) + QStringLiteral(" comando = "),
                             sComando);
        // The order's row and the batch's charge go together; their failure is the caller's to
        // know, with nothing of it left written.
        GravaUsoDoLote(sComando, Lotes, 0, dLote);
      }
      dAlocada = dLote;
    } else {
      // A budget line that already has its batch is answered as fully covered, without comparing
      // the quantity with any balance and without the closing log line.
      if (VerificaSeJaTemLancamentoNoOrcamento(r.NroDocumento, iLancamento, pItemEstoque, r))
        return pQuantidade;
      // Budgets reserve nothing: the balance of the batch stays.
      for (qsizetype i = 0; i < Lotes.Quantidade(); ++i) {
        // Example: batches A (balance 2) and B (balance 5), with A already used by another line of
        // the budget. A line asking for 3 skips A, is recorded against B and returns 3; both
        // balances stay as they were. If every batch is in use, nothing is inserted and the result
        // is 0.
        if (BuscaItensOrcamentoMaisTrib(r, iLancamento, pItemEstoque, Lotes.Inteiro(i, u"NUMERO_NOTA_FISCAL"_qs),
                                        Lotes.Inteiro(i, u"CONTADOR"_qs),
                                        Lotes.Texto(i, u"TIPO_TRANSACAO"_qs).trimmed(),
                                        Lotes.Texto(i, u"SERIE_NOTA_FISCAL"_qs).trimmed()))
          continue;
        const QString sComando = SQLInsereMaisTrib(QStringLiteral("OFI_ORCAMENTO_MAISTRIB"),
                                                   QStringLiteral("NRO_ORCAMENTO"), r, iLancamento, Lotes, i);
        GravaLogBitributacao(sPasta,
                             QStringLiteral("INSERT OFI_ORCAMENTO_MAISTRIB ") + QStringLiteral(" ITEM:") +
                                 QString::number(pItemEstoque) + QStringLiteral(" comando = "),
                             sComando);
        // A single insert with no charge beside it, so it doesn't go through GravaUsoDoLote. Its
        // failure is a plain database error, which the general handler below logs and answers with
        // 0 instead of raising.
        if (!pPvConexao->ExecutaDML(sComando))
          throw EDatabaseError(pPvConexao->GetMensagemErro());
        // Set only after the insert succeeded, so an error before this point can't report a
        // quantity that was not recorded.
        dAlocada = std::min(Lotes.Real(i, u"QTDE_SALDO"_qs), pQuantidade);
        // One budget line is tied to one batch, even when that batch holds less than the quantity
        // asked.
        break;
      }
    }
  } catch (const EUsoDoLoteNaoGravado& e) {
    GravaLogBitributacao(sPasta, QStringLiteral("Erro TdmFuncoesGerais.GravaOficinaMaisTrib : "), e.Mensagem());
    // This handler stands ahead of the general one, which would log the failure and return a
    // quantity; the caller of an order has to learn that neither row nor charge was kept.
    throw;
  } catch (const std::exception& e) {
    // Errors of the allotment are logged; what was allotted so far is answered.
    GravaLogBitributacao(sPasta, QStringLiteral("Erro TdmFuncoesGerais.GravaOficinaMaisTrib : "),
                         QString::fromUtf8(e.what()));
  }
  // Reached after an allotment, after a budget that found no free batch and after a logged error.
  // The early exits for an item without batches and for a budget line already recorded don't pass
  // here.
  GravaLogBitributacao(sPasta, QStringLiteral("QUANTIDADE POR NF ENTRADA "), Numero(dAlocada));
  return dAlocada;
}

// Workshop-order parts and the entry batches of parts with two tax regimes: batch balances
// moved back when a part is returned or deleted, budget allocations, and a pending requested
// part recorded into its workshop order with its stock reserved.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/FiltrosSql.h"
#include "app/LogTexto.h"
#include "db/Conexao.h"

#include <QDir>

#include <cmath>

namespace {

// The batch key columns as OFI_PECA_OS_MAISTRIB and OFI_ORCAMENTO_MAISTRIB name them.
struct TLote
{
  // Company and dealership here are those of the entry invoice, read from the _E columns, not
  // those the caller passes for the workshop order. Lote fills the fields by position, so their
  // order is part of its contract. The part number is not held here and travels beside the key.
  int iEmpresa = 0, iRevenda = 0, iNumero = 0, iContador = 0, iOrdem = 0;
  QString sSerie, sTransacao;
};

// Builds the key from row i. The values must follow the field order of TLote: two swapped integers
// would still compile and point to another batch. Series and transaction type are trimmed because
// AtualizaSaldoLote compares them as quoted text.
TLote Lote(const TResultadoConsulta& r, qsizetype i, const QString& sPrefixo)
{
  auto c = [&](const char* s) { return sPrefixo + QString::fromLatin1(s); };
  return {r.Inteiro(i, c("EMPRESA_NOTA_FISCAL_E")),   r.Inteiro(i, c("REVENDA_NOTA_FISCAL_E")),
          r.Inteiro(i, c("NUMERO_NOTA_FISCAL_E")),    r.Inteiro(i, c("CONTADOR_E")),
          r.Inteiro(i, c("ORDEM_ITEM_NF_E")),         r.Texto(i, c("SERIE_NOTA_FISCAL_E")).trimmed(),
          r.Texto(i, c("TIPO_TRANSACAO_E")).trimmed()};
}

// The first column has no alias because the queries write it themselves, as in OPM.%1. The alias
// is filled in first, and the finished list then replaces the %1 of the query.
const char* const ColunasLote = "EMPRESA_NOTA_FISCAL_E, %1.REVENDA_NOTA_FISCAL_E, %1.NUMERO_NOTA_FISCAL_E, "
                                "%1.SERIE_NOTA_FISCAL_E, %1.TIPO_TRANSACAO_E, %1.CONTADOR_E, %1.ORDEM_ITEM_NF_E";

} // namespace

// Common end of the add, subtract and budget paths. The balance is changed inside the update
// itself, relative to its stored value, so it is not read beforehand. bSoma chooses the sign.
void TdmGeralServer::AtualizaSaldoLote(int Empresa, int Revenda, int NumeroNotaFiscal, const QString& SerieNotaFiscal,
                                       const QString& TipoTransacao, int Contador, int ItemEstoque, int OrdemItemNf,
                                       double dQuantidade, bool bSoma)
{
  // Being tested here, the switch also covers callers that do not test it, such as the budget
  // operation.
  if (!pPvAplicacao->Bitributacao())
    return;
  // Two decimals with a point, whatever the workstation writes.
  const QString sQuantidade = QString::number(dQuantidade, 'f', 2);
  // The statement is also the log line, so its values are written into it: numbers by the
  // program, texts through the quoting helper.
  const QString sComando =
      QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = QTDE_SALDO ") + (bSoma ? u'+' : u'-') + u' ' +
      sQuantidade + QStringLiteral(" where EMPRESA = ") + QString::number(Empresa) + QStringLiteral(" and REVENDA = ") +
      QString::number(Revenda) + QStringLiteral(" and NUMERO_NOTA_FISCAL = ") + QString::number(NumeroNotaFiscal) +
      QStringLiteral(" and SERIE_NOTA_FISCAL = ") + QuotedStr(SerieNotaFiscal) +
      QStringLiteral(" and TIPO_TRANSACAO = ") + QuotedStr(TipoTransacao) + QStringLiteral(" and CONTADOR = ") +
      QString::number(Contador) + QStringLiteral(" and ITEM_ESTOQUE = ") + QString::number(ItemEstoque) +
      QStringLiteral(" and ORDEM_ITEM_NF = ") + QString::number(OrdemItemNf);
  // Logged before it runs, so a statement that fails is in the log too. Without a configured file
  // the log goes to the temporary folder.
  GravaLogArquivo(sPbArquivoLogBitributacao.isEmpty()
                      ? QDir::tempPath() + QStringLiteral("/LogProcessoBitributacao.txt")
                      : sPbArquivoLogBitributacao,
                  bSoma ? QStringLiteral("SQL TdmGeralServer.SomaQuantidadePecPecaDuasTributacoes  ")
                        : QStringLiteral("SQL TdmGeralServer.SubtraiQuantidadePecPecaDuasTributacoes  "),
                  sComando);
  TSQLDataSet* sds = Sds(QStringLiteral("sdsAux"));
  // The dataset is fetched by name and may still be open from earlier use, so it is closed before
  // its command changes.
  sds->Close();
  sds->SetCommandText(sComando);
  sds->ExecSQL(true);
}

void TdmGeralServer::SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                          const QString& SerieNotaFiscal, const QString& TipoTransacao,
                                                          int Contador, int ItemEstoque, int OrdemItemNf,
                                                          double quantidadeDevolvida)
{
  // Gives the quantity back to the batch.
  AtualizaSaldoLote(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador, ItemEstoque,
                    OrdemItemNf, quantidadeDevolvida, true);
}

void TdmGeralServer::SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                             const QString& SerieNotaFiscal,
                                                             const QString& TipoTransacao, int Contador,
                                                             int ItemEstoque, int OrdemItemNf,
                                                             double quantidadeUtilizada)
{
  // Takes the quantity out of the batch.
  AtualizaSaldoLote(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao, Contador, ItemEstoque,
                    OrdemItemNf, quantidadeUtilizada, false);
}

// Finds the entry batches linked to the parts of a workshop order, with the quantity not yet
// returned. A request or entry number of 0 or less leaves that condition out and widens the
// search, down to all parts of the contact.
TResultadoConsulta TdmGeralServer::BuscaNotaEntradaMaisTrib(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                                                            int NroLancamento)
{
  // The inner join on the batch columns drops parts without a link or whose batch does not exist,
  // in spite of the left join before it. A quantity of 5 with 2 returned gives 3; coalesce keeps a
  // null QTD_DEVOLVIDA from making the result null.
  QString sComando =
      QStringLiteral("select OPM.%1, OPO.ITEM_ESTOQUE, (OPO.QUANTIDADE - coalesce(OPO.QTD_DEVOLVIDA, 0)) QUANTIDADE "
                     "from OFI_PECA_OS OPO left join OFI_PECA_OS_MAISTRIB OPM on (OPM.EMPRESA = OPO.EMPRESA and "
                     "OPM.REVENDA = OPO.REVENDA and OPM.NRO_OS = OPO.NRO_OS and OPM.NRO_LANCAMENTO = "
                     "OPO.NRO_LANCAMENTO and OPM.CONTATO = OPO.CONTATO and OPM.NRO_SOLICITACAO = OPO.NRO_SOLICITACAO) "
                     "inner join PEC_PECA_DUAS_TRIBUTACOES PPDT on (PPDT.EMPRESA = OPM.EMPRESA_NOTA_FISCAL_E and "
                     "PPDT.REVENDA = OPM.REVENDA_NOTA_FISCAL_E and PPDT.NUMERO_NOTA_FISCAL = OPM.NUMERO_NOTA_FISCAL_E "
                     "and PPDT.SERIE_NOTA_FISCAL = OPM.SERIE_NOTA_FISCAL_E and PPDT.TIPO_TRANSACAO = "
                     "OPM.TIPO_TRANSACAO_E and PPDT.CONTADOR = OPM.CONTADOR_E and PPDT.ORDEM_ITEM_NF = "
                     "OPM.ORDEM_ITEM_NF_E) where OPO.EMPRESA = :EMPRESA and OPO.REVENDA = :REVENDA "
                     "and OPO.CONTATO = :CONTATO")
          .arg(QString::fromLatin1(ColunasLote).arg(QStringLiteral("OPM")));
  QVariantMap mapValores{
      {QStringLiteral("EMPRESA"), Empresa}, {QStringLiteral("REVENDA"), Revenda}, {QStringLiteral("CONTATO"), Contato}};
  if (NroSolicitacao > 0) {
    sComando += QStringLiteral(" and OPO.NRO_SOLICITACAO = :SOLICITACAO");
    mapValores.insert(QStringLiteral("SOLICITACAO"), NroSolicitacao);
  }
  if (NroLancamento > 0) {
    sComando += QStringLiteral(" and OPO.NRO_LANCAMENTO = :LANCAMENTO");
    mapValores.insert(QStringLiteral("LANCAMENTO"), NroLancamento);
  }
  // The order matters to DevolveItemOS, which uses the first row.
  return pPvConexao->Consulta(sComando + QStringLiteral(" order by OPO.NRO_LANCAMENTO"), mapValores);
}

// Deletes the batch links of one entry, or of the whole request when the entry number is 0 or
// less. Unlike in the search, the request number is part of the condition even when it is 0.
void TdmGeralServer::ExcluiPecaMaisTrib(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
  QString sComando = QStringLiteral("delete from OFI_PECA_OS_MAISTRIB where EMPRESA = :P1 and REVENDA = :P2 and "
                                    "CONTATO = :P3 and NRO_SOLICITACAO = :P4");
  // The values go in the order of the markers P1 to P4; P5 and its value are added together below.
  QVariantList lValores{Empresa, Revenda, Contato, NroSolicitacao};
  if (NroLancamento > 0) {
    sComando += QStringLiteral(" and NRO_LANCAMENTO = :P5");
    lValores << NroLancamento;
  }
  ExecutaComando(sComando, lValores);
}

// Gives a returned quantity back to the batch of the part and keeps the link row. True also means
// there was nothing to do: the two-regime switch is off or no batch is linked. A standard
// exception becomes false.
bool TdmGeralServer::DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento,
                                   double Quantidade)
{
  if (!pPvAplicacao->Bitributacao())
    return true;
  try {
    const TResultadoConsulta Lotes = BuscaNotaEntradaMaisTrib(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
    if (!Lotes.Vazio()) {
      // The whole quantity goes to the first row found, the one with the lowest NRO_LANCAMENTO.
      const TLote l = Lote(Lotes, 0, QString());
      SomaQuantidadePecPecaDuasTributacoes(l.iEmpresa, l.iRevenda, l.iNumero, l.sSerie, l.sTransacao, l.iContador,
                                           Lotes.Inteiro(0, QStringLiteral("ITEM_ESTOQUE")), l.iOrdem, Quantidade);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Gives back what is still out of each linked batch and then removes the links. The return value
// follows DevolveItemOS. With no batch found, the delete does not run.
bool TdmGeralServer::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
  if (!pPvAplicacao->Bitributacao())
    return true;
  try {
    const TResultadoConsulta Lotes = BuscaNotaEntradaMaisTrib(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
    for (qsizetype i = 0; i < Lotes.Quantidade(); ++i) {
      const TLote l = Lote(Lotes, i, QString());
      // What was returned earlier is already taken off in QUANTIDADE: of 5 pieces with 2 returned,
      // 3 go back here.
      SomaQuantidadePecPecaDuasTributacoes(l.iEmpresa, l.iRevenda, l.iNumero, l.sSerie, l.sTransacao, l.iContador,
                                           Lotes.Inteiro(i, QStringLiteral("ITEM_ESTOQUE")), l.iOrdem,
                                           Lotes.Real(i, QStringLiteral("QUANTIDADE")));
      // Must come after the search, which needs these links to find the batches. The arguments are
      // the same on each turn, so the first delete removes the rows and later ones find none,
      // while the loop goes on over the result in Lotes.
      ExcluiPecaMaisTrib(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Moves the quantity allocated to a budget's part out of its batch or back into it. It returns
// true even when no batch is found, and a database exception passes to the caller instead of
// becoming false.
bool TdmGeralServer::Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento,
                                                          int NroSolicitacao, int NroLancamento, int ItemEstoque,
                                                          const QString& TipoOperacao)
{
  // The conditions on OOM in the where clause leave out requested parts that have no batch in this
  // budget.
  const TResultadoConsulta Lotes = pPvConexao->Consulta(
      QStringLiteral("select OPS.ITEM_ESTOQUE, OPS.QTD_ALOCADA, OOM.%1 from OFI_PECA_SOLICITADA OPS left join "
                     "OFI_ORCAMENTO_MAISTRIB OOM on (OOM.EMPRESA = OPS.EMPRESA and OOM.REVENDA = OPS.REVENDA and "
                     "OOM.CONTATO = OPS.CONTATO and OOM.NRO_SOLICITACAO = OPS.NRO_SOLICITACAO and OOM.NRO_LANCAMENTO "
                     "= OPS.NRO_LANCAMENTO) where OPS.EMPRESA = :EMPRESA and OPS.REVENDA = :REVENDA and OPS.CONTATO = "
                     ":CONTATO and OOM.NRO_ORCAMENTO = :ORCAMENTO and OOM.NRO_SOLICITACAO = :SOLICITACAO and "
                     "OPS.NRO_LANCAMENTO = :LANCAMENTO and OPS.ITEM_ESTOQUE = :ITEM")
          .arg(QString::fromLatin1(ColunasLote).arg(QStringLiteral("OOM"))),
      {{QStringLiteral("EMPRESA"), Empresa},
       {QStringLiteral("REVENDA"), Revenda},
       {QStringLiteral("CONTATO"), Contato},
       {QStringLiteral("ORCAMENTO"), NroOrcamento},
       {QStringLiteral("SOLICITACAO"), NroSolicitacao},
       {QStringLiteral("LANCAMENTO"), NroLancamento},
       {QStringLiteral("ITEM"), ItemEstoque}});
  if (!Lotes.Vazio()) {
    const TLote l = Lote(Lotes, 0, QString());
    // The allocated quantity is applied as a whole number, cut off.
    const double dQuantidade = std::trunc(Lotes.Real(0, QStringLiteral("QTD_ALOCADA")));
    const int iItem = Lotes.Inteiro(0, QStringLiteral("ITEM_ESTOQUE"));
    // S subtracts and any other operation adds. With QTD_ALOCADA 2.7, S takes 2 from the balance
    // and another value puts 2 back.
    AtualizaSaldoLote(l.iEmpresa, l.iRevenda, l.iNumero, l.sSerie, l.sTransacao, l.iContador, iItem, l.iOrdem,
                      dQuantidade, TipoOperacao != u"S");
  }
  return true;
}

// Copies a requested part into the workshop order under a new entry number and reserves its stock.
// False means the request was not found, no number was obtained or the reservation failed;
// database errors are thrown.
bool TdmGeralServer::GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento,
                                         int Nro_OS, TDBXCallback* cbPfMensagem)
{
  // The request and its attendance must both exist, as they supply the service type and the
  // seller; otherwise no row comes back. A null INDTOT counts as 1.
  const TResultadoConsulta Peca = pPvConexao->Consulta(
      QStringLiteral("select PS.KIT, PS.CONTATO, PS.NRO_SOLICITACAO, PS.NRO_LANCAMENTO, PS.ITEM_ESTOQUE, "
                     "PS.QUANTIDADE, PS.VAL_DESCONTO, PS.PER_DESCONTO, PS.VAL_UNITARIO, PS.TIPO_DESCONTO, "
                     "SOL.TIPO_SERVICO, ATE.VENDEDOR, coalesce(PS.INDTOT, 1) INDTOT from OFI_PECA_SOLICITADA PS, "
                     "OFI_SOLICITACAO SOL, OFI_ATENDIMENTO ATE where PS.EMPRESA = :EMPRESA and PS.REVENDA = :REVENDA "
                     "and PS.CONTATO = :CONTATO and PS.NRO_SOLICITACAO = :SOLICITACAO and PS.NRO_LANCAMENTO = "
                     ":LANCAMENTO and SOL.EMPRESA = PS.EMPRESA and SOL.REVENDA = PS.REVENDA and SOL.CONTATO = "
                     "PS.CONTATO and SOL.NRO_SOLICITACAO = PS.NRO_SOLICITACAO and ATE.EMPRESA = PS.EMPRESA and "
                     "ATE.REVENDA = PS.REVENDA and ATE.CONTATO = PS.CONTATO"),
      {{QStringLiteral("EMPRESA"), Empresa},
       {QStringLiteral("REVENDA"), Revenda},
       {QStringLiteral("CONTATO"), Contato},
       {QStringLiteral("SOLICITACAO"), Nro_Solicitacao},
       {QStringLiteral("LANCAMENTO"), Nro_Lancamento}});
  if (Peca.Vazio())
    return false;

  // The order's part and its stock reservation stand or fall together.
  const bool bPropria = !pPvConexao->EmTransacao();
  // A transaction is started just when none is open; otherwise the work joins the caller's.
  if (bPropria && !pPvConexao->IniciaTransacao())
    throw EDatabaseError(pPvConexao->GetMensagemErro());
  // Leaves a caller's transaction alone. After a false return the inserted part may still be in
  // it, so that caller has to roll back itself.
  auto desfaz = [&] {
    if (bPropria)
      pPvConexao->RollbackTransacao();
  };
  try {
    const int iLancamento =
        BuscaProximoNumero(Empresa, Revenda, QStringLiteral("OFI_PECA_OS"), QString::number(Nro_OS), cbPfMensagem, 1);
    // A number of 0 or less means none was obtained, so nothing is inserted.
    if (iLancamento <= 0) {
      desfaz();
      return false;
    }
    // A kit below 1 means no kit and is stored as null in the insert.
    const int iKit = Peca.Inteiro(0, QStringLiteral("KIT"));
    const int iItem = Peca.Inteiro(0, QStringLiteral("ITEM_ESTOQUE"));
    // The same figure goes into the order and into the reservation, which keeps the two equal.
    const double dQuantidade = Peca.Real(0, QStringLiteral("QUANTIDADE"));
    // SEQUENCIA is the order's own numbering of its parts: the entry number.
    ExecutaComando(
        QStringLiteral("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, NRO_LANCAMENTO, "
                       "CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO_SOL, KIT, ITEM_ESTOQUE, VENDEDOR, "
                       "TIPO_SERVICO, QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_LANCAMENTO, "
                       "TIPO_ATENDIMENTO, SITUACAO, TIPO_DESCONTO, INDTOT) values (:P1, :P2, :P3, :P4, :P4, "
                       ":P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, 1, '1', 'A', :P16, "
                       ":P17)"),
        {Empresa, Revenda, Nro_OS, iLancamento, Peca.Valor(0, QStringLiteral("CONTATO")),
         Peca.Valor(0, QStringLiteral("NRO_SOLICITACAO")), Peca.Valor(0, QStringLiteral("NRO_LANCAMENTO")),
         iKit < 1 ? QVariant() : QVariant(iKit), iItem, Peca.Valor(0, QStringLiteral("VENDEDOR")),
         Peca.Valor(0, QStringLiteral("TIPO_SERVICO")), dQuantidade, Peca.Real(0, QStringLiteral("VAL_DESCONTO")),
         Peca.Real(0, QStringLiteral("PER_DESCONTO")), Peca.Real(0, QStringLiteral("VAL_UNITARIO")),
         Peca.Valor(0, QStringLiteral("TIPO_DESCONTO")), Peca.Valor(0, QStringLiteral("INDTOT"))});
    // Uses this connection and passes true for UsaTransacao, so the reservation runs inside the
    // transaction of the insert and is undone with it.
    const double dReserva = MovimentaItem(pPvConexao->SQLConnection(), Empresa, Revenda, iItem,
                                          QStringLiteral("ORCADA"), QStringLiteral("OFICINA"), dQuantidade, true);
    // Here -1 is the failure sign, not a quantity.
    if (dReserva == -1) {
      desfaz();
      return false;
    }
  } catch (...) {
    // Undone before the exception goes on, so a transaction started here does not stay open.
    desfaz();
    throw;
  }
  // In a caller's transaction nothing is committed here; part and reservation become final when
  // the caller commits.
  if (bPropria && !pPvConexao->ComitaTransacao())
    throw EDatabaseError(pPvConexao->GetMensagemErro());
  return true;
}

// MF-e card payment start and conciliation at the fiscal integrator, through the suite's NF-e
// middleware (see ServicosFiscais.h).

#include "modules/fiscal/ServicosFiscais.h"

#include "app/Aplicacao.h"
#include "app/MensagemCallback.h"
#include "db/ComandoPreparado.h"
#include "db/Conexao.h"
#include "fiscal/services/NfeDMSServer.h"

// The company, dealership and CNPJ arguments are unnamed because nothing here reads them. The CNPJ
// and the service address come from the application object, so its settings must be loaded first;
// CarregaParamNfeRevenda fills the address from NFCE_ENDERECO.
bool TServicosFiscais::IniciaVendaSatVexa(int, int, const QString& pEstabelecimento, const QString& pSerialPos,
                                          const QString&, double pIcmsBaseSAT, double pValorTotalVenda,
                                          QString& pReferenciaClient, QString& pIdPagamento, const QString& pGuidPOS)
{
  try {
    TIniciaVendaVexaSat v(pPvBiblioteca);
    v.ChaveRequisicao = pGuidPOS.isEmpty() ? sPbGuidPOSPadrao : pGuidPOS;
    v.Estabelecimento = pEstabelecimento;
    v.SerialPos = pSerialPos;
    v.CnpjVenda = aplPv.CNPJ(); // always the dealership's
    v.IcmsBase = pIcmsBaseSAT;
    v.ValorTotalVenda = pValorTotalVenda;
    v.HabilitarMultiplosPagamentos = QStringLiteral("false");
    v.HabilitarControleAntiFraude = QStringLiteral("false");
    v.CodigoMoeda = QStringLiteral("BRL");
    v.EmitirCupomNFCE = QStringLiteral("false");
    v.OrigemPagamento = QStringLiteral("false");
    v.UrlServico = aplPv.UrlVexaClient();
    // Both identifiers are copied out before the result is looked at, so the caller receives them
    // even when the payment did not start. An exception from Executa leaves the two arguments as
    // they were.
    const bool bIniciou = v.Executa();
    pReferenciaClient = v.IdReferenciaClient();
    pIdPagamento = v.IdPagamento();
    // A payment the integrator did not start is a failure for the point of sale.
    return bIniciou;
  } catch (...) {
    return false;
  }
}

// Asks the integrator about the coupon by its access key, then compares three identifiers of each
// returned item with the stored payment conditions. Rows are matched by company, dealership,
// operation and client reference; an item whose reference has no row changes nothing.
bool TServicosFiscais::ConciliarCFeMFE(int pEmpresa, int pRevenda, int pOperacao, const QString& pChave,
                                       TDBXCallback* cbPfMensagem)
{
  try {
    TConciliarCFeMFE c(pPvBiblioteca);
    // The path is appended without a separator, so the configured base address has to end in a
    // slash.
    c.UrlGetConciliacao =
        aplPv.UrlVexaClient() + QStringLiteral("Integrador/GetRetornoConciliacaoByChaveNota?chaveAcesso=");
    c.Chave = pChave;
    c.Executa();
    TValorRetorno valor;
    LeValorRetorno(c.Retorno, valor);

    TSQLConnection& con = *conPv.SQLConnection();
    // Each identifier is written only when it differs from the stored one; the integrator's
    // values travel as bound parameters.
    const QString sChave =
        QStringLiteral(" where EMPRESA = ? and REVENDA = ? and OPERACAO = ? and ID_REFERENCIA_CLIENT_SAT = ?");
    // The three commands share one where clause and therefore one parameter order: the new value,
    // then company, dealership, operation and client reference.
    TComandoPreparado cmdPagamento(QStringLiteral("update FAT_OPERACAO_CONDICAO set ID_PAGAMENTO_SEFAZ_SAT = ?") +
                                   sChave);
    TComandoPreparado cmdFila(QStringLiteral("update FAT_OPERACAO_CONDICAO set ID_FILA_SEFAZ_SAT = ?") + sChave);
    TComandoPreparado cmdRetorno(QStringLiteral("update FAT_OPERACAO_CONDICAO set ID_RETORNO_SEFAZ_SAT = ?") + sChave);
    for (const TRetornoIntegradorList& item : valor.RetornoIntegradorList) {
      const TResultadoConsulta linhas = conPv.Consulta(
          QStringLiteral("select OPERACAO, ID_PAGAMENTO_SEFAZ_SAT, ID_FILA_SEFAZ_SAT, ID_RETORNO_SEFAZ_SAT,"
                         " ID_REFERENCIA_CLIENT_SAT from FAT_OPERACAO_CONDICAO where EMPRESA = :EMPRESA"
                         " and REVENDA = :REVENDA and OPERACAO = :OPERACAO and ID_REFERENCIA_CLIENT_SAT = :REFERENCIA"),
          {{QStringLiteral("EMPRESA"), pEmpresa},
           {QStringLiteral("REVENDA"), pRevenda},
           {QStringLiteral("OPERACAO"), pOperacao},
           {QStringLiteral("REFERENCIA"), item.IdReferenciaClient}});
      const std::vector<QVariant> vChave{pEmpresa, pRevenda, pOperacao, item.IdReferenciaClient};
      // Puts the new value in front of the item's key to match the question marks: queue 7 for
      // company 1, dealership 2, operation 30 binds 7, 1, 2, 30 and the reference.
      auto executa = [&](TComandoPreparado& cmd, const QVariant& vValor) {
        std::vector<QVariant> v{vValor};
        v.insert(v.end(), vChave.begin(), vChave.end());
        cmd.Executa(con, v);
        cmd.Libera();
      };
      for (qsizetype i = 0; i < linhas.Quantidade(); ++i) {
        if (linhas.Inteiro(i, QStringLiteral("ID_PAGAMENTO_SEFAZ_SAT")) != item.IdPagamento)
          executa(cmdPagamento, item.IdPagamento);
        if (linhas.Inteiro(i, QStringLiteral("ID_FILA_SEFAZ_SAT")) != item.IdFila)
          executa(cmdFila, item.IdFila);
        bool bInteiro = false;
        // The text is converted for the comparison only; the update binds it as received. Empty
        // text or "12a" fails the conversion, and the exception ends the whole conciliation,
        // leaving later items unvisited.
        const int iRetorno = item.Retorno.toInt(&bInteiro);
        if (!bInteiro)
          throw EServicoFiscal(QStringLiteral("'%1' is not a valid integer value").arg(item.Retorno));
        if (linhas.Inteiro(i, QStringLiteral("ID_RETORNO_SEFAZ_SAT")) != iRetorno)
          executa(cmdRetorno, item.Retorno);
      }
    }
    // An empty list, or one where nothing differed, also counts as success.
    return true;
  } catch (const std::exception& e) {
    // The callback takes a single text: the message kind, the separator, then the message. Without
    // a callback the failure shows only in the result.
    if (cbPfMensagem)
      cbPfMensagem->Execute(QJsonValue(QStringLiteral("mtError") + SeparadorMensagem.toString() +
                                       QStringLiteral("Erro ao conciliar o MFE\n") + QString::fromStdString(e.what())));
    return false;
  }
}

// MF-e card payment start and conciliation through the suite's NF-e middleware (a loopback
// https service), with the conciliation's identifiers written to FAT_OPERACAO_CONDICAO.

#include "tests/modules/fiscal/OperacoesFiscaisTeste.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The tests play the middleware with canned JSON replies, start a card payment or reconcile a
// sale, and check both the request sent and the identifiers that come back. Starting a payment
// returns them as text arguments; conciliation writes them to the operation's payment rows,
// matched by client reference. The fixture inserts three such rows, so that a write to the wrong
// row shows. A reply must be in place before the call, and a later one for the same path replaces
// it.
class PagamentoSat : public OperacoesFiscaisTeste
{
protected:
  PagamentoSat()
  {
    // Lets the loopback server take connections without a client certificate; set before a test
    // sends its first request.
    servidor.bExigeCertificadoCliente = false;
    // Reference 77 appears in operations 500 and 501, and 88 only in the second condition of 500.
    // An update that ignored either the operation or the reference would change a row the tests
    // expect untouched. The row of 501 leaves its identifiers null.
    Executa({u"insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, ID_REFERENCIA_CLIENT_SAT,"
             " ID_PAGAMENTO_SEFAZ_SAT, ID_FILA_SEFAZ_SAT, ID_RETORNO_SEFAZ_SAT) values (1, 1, 500, 1, 77, 1, 2, 3)"_qs,
             u"insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, ID_REFERENCIA_CLIENT_SAT,"
             " ID_PAGAMENTO_SEFAZ_SAT, ID_FILA_SEFAZ_SAT, ID_RETORNO_SEFAZ_SAT) values (1, 1, 500, 2, 88, 0, 0, 0)"_qs,
             u"insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, ID_REFERENCIA_CLIENT_SAT)"
             " values (1, 1, 501, 1, 77)"_qs});
  }
  void Concilia(const QByteArray& baJson)
  {
    // The key is part of the registered path, query string included, so a request for another key
    // would not find this reply.
    respostas[u"/vexa/Integrador/GetRetornoConciliacaoByChaveNota?chaveAcesso="_qs + ChaveRevenda(u"59"_qs)] =
        TRespostaFiscal{200, baJson, "application/json"};
  }
  // Joins the three identifiers into one text such as 10/20/30. In SQL a null in the concatenation
  // makes the whole result null, so an empty string here means that at least one column is null.
  QString Condicao(int iCondicao, int iOperacao = 500)
  {
    return Valor(
               QStringLiteral("select ID_PAGAMENTO_SEFAZ_SAT || '/' || ID_FILA_SEFAZ_SAT || '/' ||"
                              " ID_RETORNO_SEFAZ_SAT from FAT_OPERACAO_CONDICAO where OPERACAO = %1 and CONDICAO = %2")
                   .arg(iOperacao)
                   .arg(iCondicao))
        .toString();
  }
};

} // namespace

TEST_F(PagamentoSat, InicioDoPagamento)
{
  respostas[u"/vexa/Integrador/IniciaVenda"_qs] =
      TRespostaFiscal{200, "{\"IdPagamento\": 9001, \"IdReferenciaClient\": 77}", "application/json"};
  QString sReferencia, sPagamento;
  // The CNPJ passed here differs from the dealership's, so the check of the request can show which
  // one is sent. Of the last two amounts, 100 is the one expected as the sale's total.
  ASSERT_TRUE(Funcoes().IniciaVendaSatVexa(1, 1, u"LOJA 1"_qs, u"POS-9"_qs, u"11111111000191"_qs, 80, 100, sReferencia,
                                           sPagamento, QString()));
  EXPECT_EQ(sReferencia, "77");
  EXPECT_EQ(sPagamento, "9001");
  const QJsonObject pedido = QJsonDocument::fromJson(servidor.Pedidos.last().baCorpo).object();
  // With an empty GUID argument and no setting changed, this built-in key is sent.
  EXPECT_EQ(pedido.value(u"ChaveRequisicao"_qs).toString(), "71804263-3027-4410-2073-180492736504");
  EXPECT_EQ(pedido.value(u"Cnpj"_qs).toString(), CNPJ_REVENDA) << "always the dealership's CNPJ";
  EXPECT_EQ(pedido.value(u"CodigoMoeda"_qs).toString(), "BRL");
  EXPECT_EQ(pedido.value(u"ValorTotalVenda"_qs).toDouble(), 100);
  EXPECT_EQ(pedido.value(u"SerialPos"_qs).toString(), "POS-9");

  // A GUID given is sent; the default is a setting of the module.
  Funcoes().IniciaVendaSatVexa(1, 1, QString(), QString(), QString(), 0, 1, sReferencia, sPagamento,
                               u"0f8fad5b-d9cb-469f-a165-70867728950e"_qs);
  EXPECT_EQ(QJsonDocument::fromJson(servidor.Pedidos.last().baCorpo).object().value(u"ChaveRequisicao"_qs),
            "0f8fad5b-d9cb-469f-a165-70867728950e");
  // An empty argument now takes this value, while a GUID given by the caller, as above, is sent as
  // it is.
  Funcoes().Servidor()->ServicosFiscais().sPbGuidPOSPadrao = u"GUID-DA-INSTALACAO"_qs;
  Funcoes().IniciaVendaSatVexa(1, 1, QString(), QString(), QString(), 0, 1, sReferencia, sPagamento, QString());
  EXPECT_EQ(QJsonDocument::fromJson(servidor.Pedidos.last().baCorpo).object().value(u"ChaveRequisicao"_qs),
            "GUID-DA-INSTALACAO");

  // The integrator refuses or cannot be reached: False, empty identifiers.
  respostas[u"/vexa/Integrador/IniciaVenda"_qs] = TRespostaFiscal{500, "erro", "text/plain"};
  // The variables still hold the identifiers of the earlier success, so finding them empty proves
  // that a failure clears them.
  EXPECT_FALSE(
      Funcoes().IniciaVendaSatVexa(1, 1, QString(), QString(), QString(), 0, 1, sReferencia, sPagamento, QString()));
  EXPECT_EQ(sReferencia, "");
  EXPECT_EQ(sPagamento, "");

  // Identifiers that are no whole numbers a double holds exactly are refused, not cut.
  for (const char* sJson : {"{\"IdPagamento\": 1e20, \"IdReferenciaClient\": 77}",
                            "{\"IdPagamento\": 9001, \"IdReferenciaClient\": 1.5}",
                            "{\"IdPagamento\": 9001, \"IdReferenciaClient\": -1e300}"}) {
    respostas[u"/vexa/Integrador/IniciaVenda"_qs] = TRespostaFiscal{200, sJson, "application/json"};
    // Filled again on each round, because the previous one left them empty and would hide a
    // missing reset.
    sReferencia = sPagamento = u"antes"_qs;
    EXPECT_FALSE(
        Funcoes().IniciaVendaSatVexa(1, 1, QString(), QString(), QString(), 0, 1, sReferencia, sPagamento, QString()))
        << sJson;
    EXPECT_EQ(sReferencia, "") << sJson;
    EXPECT_EQ(sPagamento, "") << sJson;
  }
}

TEST_F(PagamentoSat, ConciliacaoGravaOsIdentificadores)
{
  const QString K = ChaveRevenda(u"59"_qs);
  // The first element matches condition 1 and turns 1/2/3 into 10/20/30. The second carries
  // reference 99, which no row has, and must pass without an error. Retorno arrives as text, the
  // other identifiers as numbers.
  Concilia("{\"cStat\": \"100\", \"RetornoIntegradorList\": ["
           "{\"IdReferenciaClient\": 77, \"IdPagamento\": 10, \"IdFila\": 20, \"Retorno\": \"30\","
           " \"CodigoResposta\": \"0\", \"ValorReposta\": \"x\"},"
           "{\"IdReferenciaClient\": 99, \"IdPagamento\": 5, \"IdFila\": 5, \"Retorno\": \"5\"}]}");
  ASSERT_TRUE(Funcoes().ConciliarCFeMFE(1, 1, 500, K));
  EXPECT_EQ(Condicao(1), "10/20/30");
  EXPECT_EQ(Condicao(2), "0/0/0") << "another reference";
  EXPECT_EQ(Condicao(1, 501), "") << "another operation: still null";
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());

  // An empty list changes nothing.
  Concilia("{\"RetornoIntegradorList\": []}");
  EXPECT_TRUE(Funcoes().ConciliarCFeMFE(1, 1, 500, K));
  EXPECT_EQ(Condicao(1), "10/20/30");

  // A Retorno that is no integer stops the run after the earlier elements' updates.
  Concilia("{\"RetornoIntegradorList\": [{\"IdReferenciaClient\": 88, \"IdPagamento\": 1, \"IdFila\": 2,"
           " \"Retorno\": \"3\"}, {\"IdReferenciaClient\": 77, \"IdPagamento\": 11, \"IdFila\": 20,"
           " \"Retorno\": \"abc'); delete from FAT_OPERACAO_CONDICAO; --\"}]}");
  // Reference 88 is complete before the second element fails. For 77 the payment changes from 10
  // to 11, but the return keeps its old 30: the columns are not written as one unit, and nothing
  // is rolled back.
  EXPECT_FALSE(Funcoes().ConciliarCFeMFE(1, 1, 500, K));
  EXPECT_EQ(Condicao(2), "1/2/3");
  EXPECT_EQ(Condicao(1), "11/20/30") << "its payment was written before the return failed";
  // All three rows are still there, so the SQL inside Retorno was not executed.
  EXPECT_EQ(Linhas("FAT_OPERACAO_CONDICAO"), 3);
  ASSERT_EQ(dialogo.Mensagens.size(), 1);
  EXPECT_EQ(dialogo.Mensagens[0].Tipo, mtError);
  EXPECT_TRUE(dialogo.Mensagens[0].sMensagem.startsWith(u"Erro ao conciliar o MFE\n'abc'"_qs));

  // An answer that is not the expected JSON, or no answer at all.
  dialogo.Mensagens.clear();
  Concilia("<html>erro</html>");
  EXPECT_FALSE(Funcoes().ConciliarCFeMFE(1, 1, 500, K));
  // Valid JSON this time, but the reference is a word where a number is expected.
  Concilia("{\"RetornoIntegradorList\": [{\"IdReferenciaClient\": \"setenta\"}]}");
  EXPECT_FALSE(Funcoes().ConciliarCFeMFE(1, 1, 500, K));
  // With no replies registered the request goes unanswered by the middleware, the third kind of
  // failure.
  respostas.clear();
  EXPECT_FALSE(Funcoes().ConciliarCFeMFE(1, 1, 500, K));
  // Three failed calls leave three messages, and the row keeps the values from before them.
  EXPECT_EQ(dialogo.Mensagens.size(), 3);
  EXPECT_EQ(Condicao(1), "11/20/30");
}

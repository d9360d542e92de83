// links: updater
// The invoice update on its main road: N incoming invoices entered on an embedded Firebird
// database (4 parts items each, with stock parts, a tax-code rule and an ICMS-ST margin), and
// one NF-e 4.00 document per invoice (a published sample with its access key made unique),
// each read into the document model and written into its invoice in its own transaction.
// Reports invoices per second and the time per invoice for N = 1,000 to 10,000: the time per
// invoice must stay flat as N grows (linear growth of the run).
#include "db/Conexao.h"
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"
#include "updater/AtualizaNota.h"
#include "updater/LogExecucao.h"

#include "tests/support/ConexaoTeste.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>

namespace {

// 4 products 1095, 1096, 1097 (12 each) and 1123 (4).
const QString sDocumento = QStringLiteral("samples/nfe-4.00/35180834128745000152550010000476051695511860-nfe.xml");
const QString sChaveDocumento = QStringLiteral("35180834128745000152550010000476051695511860");

// The access key of invoice n: the sample's key with its number part replaced.
QString Chave(int n)
{
  return sChaveDocumento.left(25) + QStringLiteral("%1").arg(n, 9, 10, QChar(u'0')) + sChaveDocumento.mid(34);
}

void PreparaBanco(TBancoTeste& banco, int iNotas)
{
  banco.Executa({
      QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('E01', 'Compra')"),
      QStringLiteral(
          "insert into FAT_CLIENTE (CLIENTE, NOME, UF_ENTREGA, CATEGORIA) values (10, 'FORNECEDOR', 'SP', 0)"),
      QStringLiteral("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF,"
                     " CATEGORIA, COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST) values (1, 1, 87080000, 87089999, 'E01',"
                     " 'SP', 0, 0, 60)"),
      QStringLiteral("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF,"
                     " CATEGORIA, COD_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_NCM) values (1, 1, 87080000, 87089999, 'E01',"
                     " 'SP', 0, 60, 40)"),
      QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, POSICAO_FISCAL,"
                     " ITEM_DE_FABRICA) select 1, I, I, '87089990', 'S' from (select 1095 I from RDB$DATABASE union all"
                     " select 1096 from RDB$DATABASE union all select 1097 from RDB$DATABASE union all"
                     " select 1123 from RDB$DATABASE)"),
      QStringLiteral("execute block as declare n integer = 1; begin while (n <= %1) do begin"
                     " insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                     " TIPO_TRANSACAO, CONTADOR, CLIENTE, STATUS, UF_CLIENTE, NFE_CHAVE_ACESSO) values (1, 1, :n, '1',"
                     " 'E01', 1, 10, 'F', 'SP', '%2' || lpad(:n, 9, '0') || '%3');"
                     " insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                     " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, :n, '1', 'E01', 1, 1,"
                     " 1095, 12);"
                     " insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                     " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, :n, '1', 'E01', 1, 2,"
                     " 1096, 12);"
                     " insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                     " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, :n, '1', 'E01', 1, 3,"
                     " 1097, 12);"
                     " insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                     " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, :n, '1', 'E01', 1, 4,"
                     " 1123, 4);"
                     " n = n + 1; end end")
          .arg(iNotas)
          .arg(sChaveDocumento.left(25), sChaveDocumento.mid(34)),
  });
}

void AtualizaNotas(benchmark::State& st)
{
  const int iNotas = int(st.range(0));
  QFile arq(ArquivoFixture(sDocumento));
  if (!arq.open(QIODevice::ReadOnly)) {
    st.SkipWithError("documento de exemplo ausente");
    return;
  }
  const QString sModelo = QString::fromUtf8(arq.readAll());

  TConexaoTeste con;
  PreparaBanco(con.Banco(), iNotas);
  TdmGeral geral(con.Apl(), con.Conexao(), nullptr, {}, [] {});
  TdmFuncoesGerais funcoes(con.Apl(), con.Conexao(), geral, nullptr, std::make_shared<TFuncoesGerais01>(), [] {});
  TLogExecucao log;
  TAtualizaNota atualiza(con.Conexao(), geral, funcoes, log);
  TOpcoesAtualizacao opcoes;
  opcoes.Empresa = opcoes.Revenda = 1;
  atualiza.DefineOpcoes(opcoes);

  int iFalhas = 0;
  for (auto _ : st) {
    log.Limpa();
    for (int n = 1; n <= iNotas; ++n) {
      QString sXML = sModelo;
      sXML.replace(sChaveDocumento, Chave(n));
      if (!atualiza.ProcessaXML(sXML, false))
        ++iFalhas;
    }
  }
  if (iFalhas > 0)
    st.SkipWithError(qPrintable(QStringLiteral("%1 notas falharam: %2").arg(iFalhas).arg(log.Linhas().value(0))));
  const double dNotas = double(st.iterations()) * iNotas;
  st.counters["notas/s"] = benchmark::Counter(dNotas, benchmark::Counter::kIsRate);
  st.counters["s/nota"] = benchmark::Counter(dNotas, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  st.counters["itens/s"] = benchmark::Counter(dNotas * 4, benchmark::Counter::kIsRate);
}
BENCHMARK(AtualizaNotas)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

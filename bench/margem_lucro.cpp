// links: modules_funcoes
// ICMS-ST profit margin of one parts item, as the updater asks it for every item it writes,
// inside the invoice's transaction, on an embedded Firebird database with reference rows.
#include "db/SQLConnection.h"
#include "modules/funcoes/MargemLucroST.h"

#include "tests/support/BancoTeste.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// Fills three reference tables with 200 rows per table for one customer, so a search has
// neighbours to pass over. NCM ranges are adjoining blocks of 100000: i = 6 covers 600000 to
// 699999, and the last ends at 19999999.
void PreparaReferencias(TBancoTeste& banco)
{
  QStringList lComandos{u"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (10, 'PR', 2)"_qs};
  for (int i = 0; i < 200; ++i) {
    lComandos << u"insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, "
                 "CODIGO_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_CFOP) values (1, 1, 'E01', 'PR', 2, %1, 30)"_qs.arg(i);
    lComandos << u"insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, "
                 "CATEGORIA, COD_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_NCM) values (1, 1, %1, %2, 'E01', 'PR', 2, 60, 40)"_qs
                     .arg(qint64(i) * 100000)
                     .arg(qint64(i) * 100000 + 99999);
    lComandos << u"insert into FAT_IMPOSTO_NCM_NBS (TABELA_NCM_NBS, CODIGO_NCM_NBS, UF, PCT_MARGEM_LUCRO_NCM) "
                 "values (0, '%1', 'PR', 55)"_qs.arg(90000000 + i);
  }
  banco.Executa(lComandos);
}

// Shared body of both benchmarks. Database, reference rows, connection and transaction are
// prepared outside the timed loop, so the measurement is the margin search itself, repeated on one
// TMargemLucroST.
void MargemNoRef(benchmark::State& state, const char* pNCM)
{
  int argc = 1;
  // QCoreApplication keeps references to argc and argv, so both are declared before it and outlive
  // it.
  char sNome[] = "bench";
  char* argv[] = {sNome};
  QCoreApplication app(argc, argv);
  TBancoTeste banco;
  PreparaReferencias(banco);
  TSQLConnection con;
  con.DriverName = u"Firebird"_qs;
  con.Params = {u"DataBase="_qs + banco.Arquivo(), u"User_Name=SYSDBA"_qs};
  con.Open();
  TMargemLucroST margem;
  const QString sNCM = QString::fromLatin1(pNCM);
  con.BeginTransaction();
  for (auto _ : state)
    benchmark::DoNotOptimize(margem.BuscaPercMargemLucro(con, 1, 1, 10, 60, u"E01"_qs, u"PR"_qs, sNCM, u"N"_qs));
  con.Rollback(0);
  margem.Libera();
}

// 00600050 falls in the range 600000 to 699999, so an NCM reference row exists for it.
void MargemPelaReferenciaNCM(benchmark::State& state) { MargemNoRef(state, "00600050"); }
BENCHMARK(MargemPelaReferenciaNCM)->Unit(benchmark::kMicrosecond);

// 90000100 lies above the last NCM range and matches the FAT_IMPOSTO_NCM_NBS row written for i =
// 100.
void MargemPelaTabelaNacional(benchmark::State& state) { MargemNoRef(state, "90000100"); }
BENCHMARK(MargemPelaTabelaNacional)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// links: updater
// The invoice update on its main road: N incoming invoices entered on an embedded Firebird
// database (asynchronous writes), 8 parts items each (stock parts, a tax-code rule and an
// ICMS-ST margin), and one NF-e 4.00 document per invoice (a published sample cut to its first
// 8 products, its access key made unique), each read into the document model and written into
// its invoice in its own transaction. After each run every header and every item row is checked.
//
// Beside it, the same update from documents read into their models before the clock starts
// (the update without the reader). In the same run, for each N, a reference loop of the
// statements the update runs for an invoice once its lookups are known (header query, header
// update, item query, 8 item updates), written directly on Firebird's client API, prepared
// once, one commit per invoice, no XML.
//
// Prints invoices per second of each and the ratios to the loop; the time per invoice must stay
// flat as N grows. Rounds are interleaved (update N, update without reader N, loop N, ...) so
// that the ratios compare moments of a shared, noisy machine that lie close together.
#include "app/Processo.h"
#include "db/Conexao.h"
#include "fiscal/model/NFeSerializer.h"
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"
#include "updater/AtualizaNota.h"
#include "updater/LogExecucao.h"

#include "tests/support/ConexaoTeste.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include <ibase.h>

namespace {

// 16 parts; the first 8 are kept.
const QString sDocumento = QStringLiteral("samples/nfe-4.00/35180834128745000152550010000476491552806942-nfe.xml");
const QString sChaveDocumento = QStringLiteral("35180834128745000152550010000476491552806942");
constexpr int iItens = 8;

// The 8 products of the cut document: stock item (numbered as its code) and quantity.
struct TItemDocumento
{
  int iItem;
  int iQuantidade;
};
constexpr TItemDocumento aItens[iItens] = {{1094, 6},  {1018, 12}, {1095, 6}, {1021, 12},
                                           {1128, 10}, {1139, 6},  {1028, 6}, {1098, 6}};

// The access key of invoice n: the sample's key with its number part replaced.
QString Chave(int n)
{
  return sChaveDocumento.left(25) + QStringLiteral("%1").arg(n, 9, 10, QChar(u'0')) + sChaveDocumento.mid(34);
}

QString DocumentoOitoItens()
{
  QFile arq(ArquivoFixture(sDocumento));
  if (!arq.open(QIODevice::ReadOnly))
    return QString();
  QString s = QString::fromUtf8(arq.readAll());
  const qsizetype iInicio = s.indexOf(QStringLiteral("<det nItem=\"9\">"));
  const qsizetype iFim = s.indexOf(QStringLiteral("<total>"));
  if (iInicio < 0 || iFim < iInicio)
    return QString();
  s.remove(iInicio, iFim - iInicio);
  return s;
}

void PreparaBanco(TBancoTeste& banco, int iNotas)
{
  QStringList lComandos{
      QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('E01', 'Compra')"),
      QStringLiteral(
          "insert into FAT_CLIENTE (CLIENTE, NOME, UF_ENTREGA, CATEGORIA) values (10, 'FORNECEDOR', 'SP', 0)"),
      QStringLiteral("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF,"
                     " CATEGORIA, COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST) values (1, 1, 87080000, 87089999, 'E01',"
                     " 'SP', 0, 0, 60)"),
      QStringLiteral("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF,"
                     " CATEGORIA, COD_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_NCM) values (1, 1, 87080000, 87089999, 'E01',"
                     " 'SP', 0, 60, 40)"),
  };
  QString sItens;
  for (int i = 0; i < iItens; ++i) {
    lComandos << QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, POSICAO_FISCAL,"
                                " ITEM_DE_FABRICA) values (1, %1, '%1', '87089990', 'S')")
                     .arg(aItens[i].iItem);
    sItens += QStringLiteral(" insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                             " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, :n, '1', 'E01',"
                             " 1, %1, %2, %3);")
                  .arg(i + 1)
                  .arg(aItens[i].iItem)
                  .arg(aItens[i].iQuantidade);
  }
  lComandos << QStringLiteral(
                   "execute block as declare n integer = 1; begin while (n <= %1) do begin"
                   " insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                   " TIPO_TRANSACAO, CONTADOR, CLIENTE, STATUS, UF_CLIENTE, NFE_CHAVE_ACESSO) values (1, 1,"
                   " :n, '1', 'E01', 1, 10, 'F', 'SP', '%2' || lpad(:n, 9, '0') || '%3');"
                   " %4 n = n + 1; end end")
                   .arg(iNotas)
                   .arg(sChaveDocumento.left(25), sChaveDocumento.mid(34), sItens);
  banco.Executa(lComandos);
}

// Rows the run did not write: headers without their ST base, items without their document item.
QString Conferencia(TBancoTeste& banco, int iNotas)
{
  QSqlQuery q(banco.Conexao());
  q.exec(QStringLiteral("select (select count(*) from FAT_MOVIMENTO_CAPA where VAL_BASE_ICM_RETIDO = 467.99),"
                        " (select count(*) from FAT_MOVIMENTO_ITEM where N_ITEM_NF_ENTRADA = ORDEM"
                        " and PCT_MARGEM_LUCRO_ITEM = 40) from RDB$DATABASE"));
  if (!q.next())
    return QStringLiteral("conferência sem resposta");
  const int iCapas = q.value(0).toInt();
  const int iLinhas = q.value(1).toInt();
  banco.Conexao().commit();
  if (iCapas != iNotas || iLinhas != iNotas * iItens)
    return QStringLiteral("gravadas %1 de %2 notas e %3 de %4 itens")
        .arg(iCapas)
        .arg(iNotas)
        .arg(iLinhas)
        .arg(iNotas * iItens);
  return QString();
}

// Invoices per second of each measurement, by name and N, for the closing table.
std::map<std::pair<std::string, int>, double>& Medidas()
{
  static std::map<std::pair<std::string, int>, double> m;
  return m;
}

void Conta(benchmark::State& st, const char* pNome, int iNotas, double dSegundos)
{
  const double dNotas = double(st.iterations()) * iNotas;
  st.counters["notas/s"] = benchmark::Counter(dNotas, benchmark::Counter::kIsRate);
  if (dSegundos > 0)
    Medidas()[{pNome, iNotas}] = dNotas / dSegundos;
}

// bModelos: the documents are read into their models before the clock starts, so that only
// the update is measured (AtualizaNota), not the reader.
void Atualiza(benchmark::State& st, bool bModelos)
{
  const int iNotas = int(st.range(0));
  const QString sModelo = DocumentoOitoItens();
  if (sModelo.isEmpty()) {
    st.SkipWithError("documento de exemplo ausente");
    return;
  }
  QStringList lDocumentos;
  for (int n = 1; n <= iNotas; ++n)
    lDocumentos << QString(sModelo).replace(sChaveDocumento, Chave(n));
  std::vector<std::unique_ptr<TNotaFiscalEletronica>> vModelos;
  if (bModelos) {
    for (const QString& sXML : lDocumentos) {
      vModelos.push_back(std::make_unique<TNotaFiscalEletronica>());
      QString sErro;
      XMLParaNota(sXML, *vModelos.back(), sErro);
    }
    lDocumentos.clear();
  }

  TConexaoTeste con;
  PreparaBanco(con.Banco(), iNotas);
  TdmGeral geral(con.Apl(), con.Conexao(), nullptr, {}, [] {});
  TdmFuncoesGerais funcoes(con.Apl(), con.Conexao(), geral, nullptr, std::make_shared<TFuncoesGerais01>(), [] {});
  TLogExecucao log;
  TAtualizaNota atualiza(con.Conexao(), geral, funcoes, log);
  TOpcoesAtualizacao opcoes;
  opcoes.Empresa = opcoes.Revenda = 1;

  int iFalhas = 0;
  double dSegundos = 0;
  for (auto _ : st) {
    log.Limpa();
    const auto tInicio = std::chrono::steady_clock::now();
    atualiza.DefineOpcoes(opcoes);
    for (const QString& sXML : lDocumentos)
      if (!atualiza.ProcessaXML(sXML, false))
        ++iFalhas;
    for (const auto& pNota : vModelos)
      if (!atualiza.AtualizaNota(*pNota))
        ++iFalhas;
    dSegundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - tInicio).count();
  }
  if (iFalhas > 0) {
    st.SkipWithError(qPrintable(QStringLiteral("%1 notas falharam: %2").arg(iFalhas).arg(log.Linhas().value(0))));
    return;
  }
  if (const QString sFalta = Conferencia(con.Banco(), iNotas); !sFalta.isEmpty()) {
    st.SkipWithError(qPrintable(sFalta));
    return;
  }
  Conta(st, bModelos ? "modelos" : "atualizacao", iNotas, dSegundos);
}

void AtualizaNotas(benchmark::State& st) { Atualiza(st, false); }
void AtualizaModelos(benchmark::State& st) { Atualiza(st, true); }

// ---- reference loop on the client API

class EFirebird : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

void Verifica(const ISC_STATUS* status)
{
  if (status[0] == 1 && status[1]) {
    char aTexto[512];
    const ISC_STATUS* p = status;
    std::string s;
    while (fb_interpret(aTexto, sizeof aTexto, &p))
      s += std::string(aTexto) + ' ';
    throw EFirebird(s);
  }
}

// One statement with its input and output areas; every value is bound as the type the
// statement describes, read into buffers of that type.
class TComandoCliente
{
public:
  TComandoCliente(isc_db_handle* pBanco, isc_tr_handle* pTransacao, const char* pSQL)
  {
    ISC_STATUS_ARRAY status{};
    isc_dsql_allocate_statement(status, pBanco, &hComando);
    Verifica(status);
    pSaida = Area(20);
    isc_dsql_prepare(status, pTransacao, &hComando, 0, pSQL, 3, pSaida);
    Verifica(status);
    pEntrada = Area(20);
    isc_dsql_describe_bind(status, &hComando, 1, pEntrada);
    Verifica(status);
    Aloca(pEntrada);
    Aloca(pSaida);
  }
  ~TComandoCliente()
  {
    ISC_STATUS_ARRAY status{};
    isc_dsql_free_statement(status, &hComando, DSQL_drop);
    Libera(pEntrada);
    Libera(pSaida);
  }

  void Inteiro(int i, qint64 v)
  {
    XSQLVAR& x = pEntrada->sqlvar[i];
    qint64 iEscala = 1;
    for (int e = x.sqlscale; e < 0; ++e)
      iEscala *= 10;
    if ((x.sqltype & ~1) == SQL_LONG)
      *reinterpret_cast<ISC_LONG*>(x.sqldata) = ISC_LONG(v * iEscala);
    else
      *reinterpret_cast<ISC_INT64*>(x.sqldata) = v * iEscala;
  }
  void Decimal(int i, double d)
  {
    XSQLVAR& x = pEntrada->sqlvar[i];
    double dEscala = 1;
    for (int e = x.sqlscale; e < 0; ++e)
      dEscala *= 10;
    const ISC_INT64 iValor = std::llround(d * dEscala);
    if ((x.sqltype & ~1) == SQL_LONG)
      *reinterpret_cast<ISC_LONG*>(x.sqldata) = ISC_LONG(iValor);
    else
      *reinterpret_cast<ISC_INT64*>(x.sqldata) = iValor;
  }
  void Texto(int i, const char* p)
  {
    XSQLVAR& x = pEntrada->sqlvar[i];
    const auto n = short(std::strlen(p));
    *reinterpret_cast<short*>(x.sqldata) = n;
    std::memcpy(x.sqldata + 2, p, size_t(n));
  }

  void Executa(isc_tr_handle* pTransacao)
  {
    ISC_STATUS_ARRAY status{};
    isc_dsql_execute(status, pTransacao, &hComando, 1, pEntrada);
    Verifica(status);
  }
  bool Proxima()
  {
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS r = isc_dsql_fetch(status, &hComando, 1, pSaida);
    if (r == 100)
      return false;
    Verifica(status);
    return true;
  }
  void Fecha()
  {
    ISC_STATUS_ARRAY status{};
    isc_dsql_free_statement(status, &hComando, DSQL_close);
  }
  qint64 Valor(int i) const
  {
    const XSQLVAR& x = pSaida->sqlvar[i];
    switch (x.sqltype & ~1) {
    case SQL_SHORT: return *reinterpret_cast<short*>(x.sqldata);
    case SQL_LONG: return *reinterpret_cast<ISC_LONG*>(x.sqldata);
    case SQL_INT64: return *reinterpret_cast<ISC_INT64*>(x.sqldata);
    default: return 0;
    }
  }

private:
  static XSQLDA* Area(short n)
  {
    auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    p->version = SQLDA_VERSION1;
    p->sqln = n;
    return p;
  }
  static void Aloca(XSQLDA* p)
  {
    for (int i = 0; i < p->sqld; ++i) {
      XSQLVAR& x = p->sqlvar[i];
      x.sqldata = static_cast<char*>(std::calloc(1, size_t(x.sqllen) + 2));
      x.sqlind = static_cast<short*>(std::calloc(1, sizeof(short)));
    }
  }
  static void Libera(XSQLDA* p)
  {
    for (int i = 0; i < p->sqld; ++i) {
      std::free(p->sqlvar[i].sqldata);
      std::free(p->sqlvar[i].sqlind);
    }
    std::free(p);
  }

  isc_stmt_handle hComando = 0;
  XSQLDA* pEntrada = nullptr;
  XSQLDA* pSaida = nullptr;
};

void LacoCliente(benchmark::State& st)
{
  const int iNotas = int(st.range(0));
  TBancoTeste banco;
  PreparaBanco(banco, iNotas);
  QStringList lChaves;
  for (int n = 1; n <= iNotas; ++n)
    lChaves << Chave(n);

  const QByteArray baNome = banco.Arquivo().toLocal8Bit();
  const char aDpb[] = {
      isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A', isc_dpb_lc_ctype, 4, 'U', 'T', 'F', '8'};
  static const char aTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_wait};
  ISC_STATUS_ARRAY status{};
  isc_db_handle hBanco = 0;
  isc_tr_handle hTransacao = 0;
  double dSegundos = 0;
  try {
    isc_attach_database(status, 0, baNome.constData(), &hBanco, short(sizeof aDpb), aDpb);
    Verifica(status);
    isc_start_transaction(status, &hTransacao, 1, &hBanco, short(sizeof aTpb), aTpb);
    Verifica(status);
    const char* sCondicao = " where EMPRESA = ? and REVENDA = ? and NUMERO_NOTA_FISCAL = ? and SERIE_NOTA_FISCAL = ?"
                            " and TIPO_TRANSACAO = ? and CONTADOR = ?";
    TComandoCliente capa(&hBanco, &hTransacao,
                         "select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.CONTADOR, FMC.CLIENTE"
                         " from FAT_MOVIMENTO_CAPA FMC INNER join FAT_TIPO_TRANSACAO TT"
                         " on (FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO) WHERE FMC.NFE_CHAVE_ACESSO = ?"
                         " AND FMC.STATUS = 'F' AND FMC.EMPRESA = ? AND FMC.REVENDA = ?");
    TComandoCliente atualizaCapa(&hBanco, &hTransacao,
                                 (std::string("update FAT_MOVIMENTO_CAPA set VAL_BASE_ICM_RETIDO = ?,"
                                              " VAL_ICMS_RETIDO = ?, BASE_ICMS_AUX_OUTROS = ?,"
                                              " VALOR_ICMS_AUX_OUTROS = ?") +
                                  sCondicao)
                                     .c_str());
    TComandoCliente itens(&hBanco, &hTransacao,
                          (std::string("select ORDEM, ITEM_ESTOQUE, QUANTIDADE, QUAT_SEM_FATOR_CONV,"
                                       " UNIDADE_MEDIDA_ENTRADA from FAT_MOVIMENTO_ITEM") +
                           sCondicao + " order by ORDEM")
                              .c_str());
    TComandoCliente atualizaItem(
        &hBanco, &hTransacao,
        (std::string("update FAT_MOVIMENTO_ITEM set VAL_BASE_ICM_RETIDO = ?, VAL_ICMS_RETIDO = ?,"
                     " BASE_ICMS_AUX_OUTROS = ?, VALOR_ICMS_AUX_OUTROS = ?, ALIQ_ICMS_AUX_OUTROS = ?,"
                     " PCT_MARGEM_LUCRO_ITEM = ?, N_ITEM_NF_ENTRADA = ?, CFOP_NF_ENTRADA = ?,"
                     " ORIGEM_CST_NF_ENTRADA = ?, CST_NF_ENTRADA = ?") +
         sCondicao + " and ITEM_ESTOQUE = ? and ORDEM = ?")
            .c_str());
    isc_commit_transaction(status, &hTransacao);
    Verifica(status);

    const auto Chave6 = [](TComandoCliente& c, int iPrimeiro, qint64 iNumero) {
      c.Inteiro(iPrimeiro, 1);
      c.Inteiro(iPrimeiro + 1, 1);
      c.Inteiro(iPrimeiro + 2, iNumero);
      c.Texto(iPrimeiro + 3, "1");
      c.Texto(iPrimeiro + 4, "E01");
      c.Inteiro(iPrimeiro + 5, 1);
    };
    for (auto _ : st) {
      const auto tInicio = std::chrono::steady_clock::now();
      for (const QString& sChave : lChaves) {
        isc_start_transaction(status, &hTransacao, 1, &hBanco, short(sizeof aTpb), aTpb);
        Verifica(status);
        const QByteArray baChave = sChave.toLatin1();
        capa.Texto(0, baChave.constData());
        capa.Inteiro(1, 1);
        capa.Inteiro(2, 1);
        capa.Executa(&hTransacao);
        if (!capa.Proxima())
          throw EFirebird("nota não encontrada");
        const qint64 iNumero = capa.Valor(2);
        capa.Fecha();
        atualizaCapa.Decimal(0, 467.99);
        atualizaCapa.Decimal(1, 47.95);
        atualizaCapa.Decimal(2, 830.33);
        atualizaCapa.Decimal(3, 97.39);
        Chave6(atualizaCapa, 4, iNumero);
        atualizaCapa.Executa(&hTransacao);
        Chave6(itens, 0, iNumero);
        itens.Executa(&hTransacao);
        qint64 aOrdem[iItens], aItem[iItens];
        int iLinhas = 0;
        while (itens.Proxima() && iLinhas < iItens) {
          aOrdem[iLinhas] = itens.Valor(0);
          aItem[iLinhas] = itens.Valor(1);
          ++iLinhas;
        }
        itens.Fecha();
        for (int i = 0; i < iLinhas; ++i) {
          atualizaItem.Decimal(0, 117.53);
          atualizaItem.Decimal(1, 11.77);
          atualizaItem.Decimal(2, 78.23);
          atualizaItem.Decimal(3, 9.39);
          atualizaItem.Decimal(4, 12);
          atualizaItem.Decimal(5, 40);
          atualizaItem.Inteiro(6, aOrdem[i]);
          atualizaItem.Inteiro(7, 6401);
          atualizaItem.Inteiro(8, 0);
          atualizaItem.Inteiro(9, 10);
          Chave6(atualizaItem, 10, iNumero);
          atualizaItem.Inteiro(16, aItem[i]);
          atualizaItem.Inteiro(17, aOrdem[i]);
          atualizaItem.Executa(&hTransacao);
        }
        isc_commit_transaction(status, &hTransacao);
        Verifica(status);
      }
      dSegundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - tInicio).count();
    }
  } catch (const EFirebird& e) {
    if (hTransacao)
      isc_rollback_transaction(status, &hTransacao);
    if (hBanco)
      isc_detach_database(status, &hBanco);
    st.SkipWithError(e.what());
    return;
  }
  isc_detach_database(status, &hBanco);
  if (const QString sFalta = Conferencia(banco, iNotas); !sFalta.isEmpty()) {
    st.SkipWithError(qPrintable(sFalta));
    return;
  }
  Conta(st, "cliente", iNotas, dSegundos);
}

// Interleaved: the update and the loop for each N.
void Registra()
{
  for (const int n : {1000, 2000, 10000}) {
    for (const auto& [pNome, fFuncao] : {std::pair{"AtualizaNotas", &AtualizaNotas},
                                         {"AtualizaModelosLidos", &AtualizaModelos},
                                         {"LacoClienteFirebird", &LacoCliente}})
      benchmark::RegisterBenchmark(pNome, fFuncao)->Arg(n)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
}

void Resumo()
{
  std::printf("\n%8s %14s %14s %14s %8s %8s %10s\n", "notas", "atualização/s", "sem leitor/s", "laço/s", "razão",
              "r. s/lt", "ms/nota");
  for (const int n : {1000, 2000, 10000}) {
    const auto Medida = [n](const char* pNome) {
      const auto it = Medidas().find({pNome, n});
      return it == Medidas().end() ? 0.0 : it->second;
    };
    const double dAtualiza = Medida("atualizacao"), dModelos = Medida("modelos"), dLaco = Medida("cliente");
    if (dAtualiza <= 0 || dLaco <= 0)
      continue;
    std::printf("%8d %14.0f %14.0f %14.0f %8.2f %8.2f %10.3f\n", n, dAtualiza, dModelos, dLaco, dAtualiza / dLaco,
                dModelos / dLaco, 1000 / dAtualiza);
  }
}

} // namespace

int main(int argc, char** argv)
{
  // The run is measured with the heap set as the program sets it at start-up
  // (AjustaHeapDoPrograma); "--heap-padrao" keeps glibc's own thresholds.
  bool bHeapPadrao = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--heap-padrao") == 0) {
      bHeapPadrao = true;
      std::copy(argv + i + 1, argv + argc, argv + i);
      --argc;
      break;
    }
  if (!bHeapPadrao)
    AjustaHeapDoPrograma();
  std::printf("heap: %s\n", bHeapPadrao ? "limites do glibc" : "sem devolução ao sistema (limites elevados)");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Registra();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Resumo();
  return 0;
}

// links: updater
// The invoice update at a dealership's scale, beside the least a program must do for the same
// invoices on Firebird's client API.
//
// Tables (embedded Firebird, asynchronous writes): "vazia" holds the invoices of the measurement
// only; "300k" holds besides them 300,000 invoices entered before (8 item rows each), with the
// index statistics the schema left (those of the empty tables), as a dealership's database keeps
// them when nobody recomputes them. Both hold 500 parts the invoices share and a catalogue of
// 50,000 more. The two database files are made once and kept in the build folder (bench/dados,
// named by a digest of the schema and of the fill). For each number of invoices a run makes one
// template of each table, with the invoices to be measured entered; every measurement takes a
// copy of its own of that template, so each way starts from the same state, with an engine cache
// of its own.
//
// Measured invoices: those of bench/NotasMedidas.h (8 parts items, 3 of them with codes of their
// own invoice).
//
// Three ways over the same invoices:
//   atualização  ProcessaXML on each document's text: the reader and the update;
//   sem leitor   AtualizaNota on models read before (the reader's time left out);
//   laço         on the client API, statements prepared once: per invoice the header by its access
//                key (through the key's index), the header update, the invoice's rows, for each
//                product its stock part by public code (through the code's index; codes met before
//                kept in a hash map), the row update, one commit. The values to write are known
//                beforehand: no XML, no tax lookup.
// After every measurement each of the 14 columns the update writes (4 of the header, 10 of every
// item row) is compared with the values of the sample read with pugixml; a difference fails it.
//
// Rodadas: every round measures the three ways on both tables, six measurements in an order that
// turns by one from round to round (Intercala). Each measurement is timed by the processor time
// of the thread that runs the invoices (the embedded engine runs their statements in it) and by
// the wall clock, which also holds the waits on the engine's other threads and on the disk. The
// summary gives the medians of the rounds with their least and greatest, by both clocks, and the
// ratios of each round (a way / the loop, 300k / empty table) as medians with their least and
// greatest; "--rodadas=n" sets the rounds (7 at 1,000 invoices, 5 at 10,000). Memoria: the update
// and the loop over 10,000 invoices with codes of their own, each on a copy of one template, in
// blocks of 1,000 that alternate which runs first: the resident memory after each block of the
// update and the ratio of each pair of blocks. EscritaSincrona: the engine's forced writes on,
// the pages it writes per invoice (MON$IO_STATS, its garbage collector included) over 1,000
// invoices, and over the same documents again. The heap is set as the program sets it at start-up
// (AjustaHeapDoPrograma); "--heap-padrao" keeps glibc's own thresholds.
#include "app/Processo.h"
#include "bench/Heap.h"
#include "bench/NotasMedidas.h"
#include "bench/Rodadas.h"
#include "db/CriaBanco.h"
#include "fiscal/model/NFeSerializer.h"
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"
#include "updater/AtualizaNota.h"
#include "updater/LogExecucao.h"

#include "tests/support/ConexaoTeste.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include <ibase.h>

namespace {

constexpr int iExistentes = 300000;
constexpr int iPrimeiraExistente = 1000001; // numbers of the invoices entered before
int iRodadas = 0;                           // 0: 7 at 1,000 invoices, 5 at 10,000

// The 300,000 invoices entered before, in blocks of 20,000: 8 rows of shared parts each.
QStringList Preenchimento()
{
  QStringList l;
  for (int iInicio = iPrimeiraExistente; iInicio < iPrimeiraExistente + iExistentes; iInicio += 20000)
    l << QStringLiteral(
             "execute block as declare n integer = %1; declare i integer; begin while (n <= %2) do begin"
             " insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
             " TIPO_TRANSACAO, CONTADOR, CLIENTE, STATUS, UF_CLIENTE, NFE_CHAVE_ACESSO) values (1, 1, :n, '1',"
             " 'E01', 1, 10, 'F', 'SP', %3); i = 1; while (i <= 8) do begin"
             " insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
             " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, :n, '1', 'E01', 1, :i,"
             " 1000 + mod(:n * 7 + :i, 500), 6); i = i + 1; end n = n + 1; end end")
             .arg(iInicio)
             .arg(iInicio + 19999)
             .arg(SQLChave());
  return l;
}

// The two database files, made when the build folder does not hold them yet.
struct TBases
{
  QString sVazia;
  QString s300k;
};

const TBases& Bases()
{
  static const TBases bases = [] {
    const QString sDigesto = DigestoBase({Referencia(), Preenchimento()});
    QDir dir = PastaDados();
    TBases b{dir.filePath(QStringLiteral("atualiza_vazia_%1.fdb").arg(sDigesto)),
             dir.filePath(QStringLiteral("atualiza_300k_%1.fdb").arg(sDigesto))};
    if (QFile::exists(b.sVazia) && QFile::exists(b.s300k))
      return b;
    for (const QString& sVelho : dir.entryList({QStringLiteral("atualiza_*.fdb")}, QDir::Files))
      dir.remove(sVelho);
    TBancoTeste banco;
    banco.Executa(Referencia());
    GuardaBase(banco, b.sVazia);
    QElapsedTimer relogio;
    relogio.start();
    banco.Executa(Preenchimento());
    std::printf("%d notas existentes preenchidas em %.1f s (guardadas em %s)\n", iExistentes,
                double(relogio.elapsed()) / 1000, qPrintable(dir.path()));
    GuardaBase(banco, b.s300k);
    return b;
  }();
  return bases;
}

// ---------------------------------------------------------------- timing

// Processor and wall-clock seconds of what ran inside Mede.
struct TMedida
{
  double dCpu = 0;
  double dParede = 0;
  template <class F>
  void Mede(F f)
  {
    const double dCpuInicio = TempoDaThread();
    const auto tInicio = std::chrono::steady_clock::now();
    f();
    dParede += std::chrono::duration<double>(std::chrono::steady_clock::now() - tInicio).count();
    dCpu += TempoDaThread() - dCpuInicio;
  }
};

// ---------------------------------------------------------------- the update

// The update on a connection with the module pairs it asks, a run log and the selection of company
// 1, dealership 1.
struct TAtualizacao
{
  explicit TAtualizacao(TConexaoTeste& con)
      : geral(con.Apl(), con.Conexao(), nullptr, {}, [] {}),
        funcoes(con.Apl(), con.Conexao(), geral, nullptr, std::make_shared<TFuncoesGerais01>(), [] {}),
        atualiza(con.Conexao(), geral, funcoes, log)
  {
    opcoes.Empresa = opcoes.Revenda = 1;
  }
  // The failures of a run, with the first line of its log.
  QString Falhas(int iFalhas) const
  {
    return iFalhas > 0 ? QStringLiteral("%1 notas falharam: %2").arg(iFalhas).arg(log.Linha(0)) : QString();
  }

  TdmGeral geral;
  TdmFuncoesGerais funcoes;
  TLogExecucao log;
  TAtualizaNota atualiza;
  TOpcoesAtualizacao opcoes;
};

// The update of invoices iPrimeira... in one run: from their texts, or from models read before.
TMedida MedeAtualizacao(TConexaoTeste& con, int iPrimeira, int iNotas, bool bModelos, QString& sErro)
{
  TAtualizacao a(con);
  TAtualizaNota& atualiza = a.atualiza;
  TMedida m;
  int iFalhas = 0;
  m.Mede([&] { atualiza.DefineOpcoes(a.opcoes); });
  for (int n = iPrimeira; n < iPrimeira + iNotas; ++n) {
    const QString sXML = TextoNota(n);
    bool bOk = false;
    if (bModelos) {
      TNotaFiscalEletronica nota;
      QString sErroLeitura;
      XMLParaNota(sXML, nota, sErroLeitura);
      m.Mede([&] { bOk = atualiza.AtualizaNota(nota); });
    } else {
      m.Mede([&] { bOk = atualiza.ProcessaXML(sXML, false); });
    }
    iFalhas += bOk ? 0 : 1;
  }
  m.Mede([&] { atualiza.ConcluiExecucao(); });
  sErro = a.Falhas(iFalhas);
  return m;
}

// ---------------------------------------------------------------- the reference loop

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
// statement describes, read from buffers of that type.
class TComandoCliente
{
public:
  TComandoCliente(isc_db_handle* pBanco, isc_tr_handle* pTransacao, const std::string& sSQL)
  {
    ISC_STATUS_ARRAY status{};
    isc_dsql_allocate_statement(status, pBanco, &hComando);
    Verifica(status);
    pSaida = Area(20);
    isc_dsql_prepare(status, pTransacao, &hComando, 0, sSQL.c_str(), 3, pSaida);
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
  TComandoCliente(const TComandoCliente&) = delete;
  TComandoCliente& operator=(const TComandoCliente&) = delete;

  // An integer, or a decimal scaled to the marker's places.
  void Numero(int i, double d)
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
  void Texto(int i, const std::string& s)
  {
    XSQLVAR& x = pEntrada->sqlvar[i];
    const auto n = short(s.size());
    *reinterpret_cast<short*>(x.sqldata) = n;
    std::memcpy(x.sqldata + 2, s.data(), size_t(n));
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
  // Column i as its unscaled integer.
  qint64 Inteiro(int i) const
  {
    const XSQLVAR& x = pSaida->sqlvar[i];
    switch (x.sqltype & ~1) {
    case SQL_SHORT: return *reinterpret_cast<short*>(x.sqldata);
    case SQL_LONG: return *reinterpret_cast<ISC_LONG*>(x.sqldata);
    case SQL_INT64: return *reinterpret_cast<ISC_INT64*>(x.sqldata);
    default: return 0;
    }
  }
  std::string TextoSaida(int i) const
  {
    const XSQLVAR& x = pSaida->sqlvar[i];
    if ((x.sqltype & ~1) == SQL_VARYING)
      return std::string(x.sqldata + 2, size_t(*reinterpret_cast<short*>(x.sqldata)));
    std::string s(x.sqldata, size_t(x.sqllen));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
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

// The loop on one database file: attached and its statements prepared when made, detached when
// destroyed (an open transaction rolled back); EFirebird for any failure.
class TLaco
{
public:
  explicit TLaco(const QString& sArquivo)
  {
    const QByteArray baNome = sArquivo.toLocal8Bit();
    const char aDpb[] = {
        isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A', isc_dpb_lc_ctype, 4, 'U', 'T', 'F', '8'};
    isc_attach_database(status, 0, baNome.constData(), &hBanco, short(sizeof aDpb), aDpb);
    try {
      Verifica(status);
      Prepara();
    } catch (...) {
      Libera();
      throw;
    }
  }
  ~TLaco() { Libera(); }
  TLaco(const TLaco&) = delete;
  TLaco& operator=(const TLaco&) = delete;

  // Updates invoices iPrimeira to iPrimeira + iNotas - 1, one transaction each; the measure is
  // that of the invoices alone (their keys and codes are made before). Codes met before, in
  // this call or an earlier one, are kept in a hash map.
  TMedida Atualiza(int iPrimeira, int iNotas)
  {
    struct TEntrada
    {
      std::string sChave;
      std::array<std::string, iItens> aCodigos;
    };
    std::vector<TEntrada> vEntradas(static_cast<size_t>(iNotas));
    for (int k = 0; k < iNotas; ++k) {
      vEntradas[size_t(k)].sChave = Chave(iPrimeira + k).toStdString();
      for (int i = 0; i < iItens; ++i)
        vEntradas[size_t(k)].aCodigos[size_t(i)] = Codigo(iPrimeira + k, i);
    }
    TMedida m;
    m.Mede([&] {
      for (const TEntrada& e : vEntradas)
        AtualizaNota(e.sChave, e.aCodigos);
    });
    return m;
  }

private:
  // Its statements, prepared in a transaction of their own.
  void Prepara()
  {
    Inicia();
    const std::string sCondicao = sCondicaoChaveNota.toStdString();
    pCapa = std::make_unique<TComandoCliente>(
        &hBanco, &hTransacao,
        "select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL,"
        " FMC.TIPO_TRANSACAO, FMC.CONTADOR, FMC.CLIENTE, FMC.UF_CLIENTE from FAT_MOVIMENTO_CAPA FMC"
        " INNER join FAT_TIPO_TRANSACAO TT on (FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO)"
        " WHERE FMC.NFE_CHAVE_ACESSO = ? AND FMC.STATUS = 'F' AND FMC.EMPRESA + 0 = ?"
        " AND FMC.REVENDA + 0 = ?");
    pAtualizaCapa = std::make_unique<TComandoCliente>(&hBanco, &hTransacao,
                                                      "update FAT_MOVIMENTO_CAPA set VAL_BASE_ICM_RETIDO = ?,"
                                                      " VAL_ICMS_RETIDO = ?, BASE_ICMS_AUX_OUTROS = ?,"
                                                      " VALOR_ICMS_AUX_OUTROS = ?" +
                                                          sCondicao);
    pItens = std::make_unique<TComandoCliente>(&hBanco, &hTransacao,
                                               "select ORDEM, ITEM_ESTOQUE, QUANTIDADE, QUAT_SEM_FATOR_CONV,"
                                               " UNIDADE_MEDIDA_ENTRADA from FAT_MOVIMENTO_ITEM" +
                                                   sCondicao + " order by ORDEM");
    pEstoque = std::make_unique<TComandoCliente>(
        &hBanco, &hTransacao, "select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where EMPRESA = ? and ITEM_ESTOQUE_PUB = ?");
    pAtualizaItem = std::make_unique<TComandoCliente>(
        &hBanco, &hTransacao,
        "update FAT_MOVIMENTO_ITEM set VAL_BASE_ICM_RETIDO = ?, VAL_ICMS_RETIDO = ?,"
        " BASE_ICMS_AUX_OUTROS = ?, VALOR_ICMS_AUX_OUTROS = ?, ALIQ_ICMS_AUX_OUTROS = ?,"
        " PCT_MARGEM_LUCRO_ITEM = ?, N_ITEM_NF_ENTRADA = ?, CFOP_NF_ENTRADA = ?,"
        " ORIGEM_CST_NF_ENTRADA = ?, CST_NF_ENTRADA = ?" +
            sCondicao + " and ITEM_ESTOQUE = ? and ORDEM = ?");
    Comita();
  }
  // The statements freed, an open transaction rolled back, the database detached.
  void Libera()
  {
    pCapa.reset();
    pAtualizaCapa.reset();
    pItens.reset();
    pEstoque.reset();
    pAtualizaItem.reset();
    if (hTransacao)
      isc_rollback_transaction(status, &hTransacao);
    if (hBanco)
      isc_detach_database(status, &hBanco);
  }
  void Inicia()
  {
    static const char aTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                isc_tpb_wait};
    isc_start_transaction(status, &hTransacao, 1, &hBanco, short(sizeof aTpb), aTpb);
    Verifica(status);
  }
  void Comita()
  {
    isc_commit_transaction(status, &hTransacao);
    Verifica(status);
  }
  // The invoice's key as the header gives it, bound from marker iPrimeiro on.
  void LigaChave(TComandoCliente& c, int iPrimeiro)
  {
    c.Numero(iPrimeiro, double(aNumeros[0]));
    c.Numero(iPrimeiro + 1, double(aNumeros[1]));
    c.Numero(iPrimeiro + 2, double(aNumeros[2]));
    c.Texto(iPrimeiro + 3, sSerie);
    c.Texto(iPrimeiro + 4, sTransacao);
    c.Numero(iPrimeiro + 5, double(aNumeros[3]));
  }
  void AtualizaNota(const std::string& sChave, const std::array<std::string, iItens>& aCodigos)
  {
    const TAmostra& doc = Documento();
    Inicia();
    pCapa->Texto(0, sChave);
    pCapa->Numero(1, 1);
    pCapa->Numero(2, 1);
    pCapa->Executa(&hTransacao);
    if (!pCapa->Proxima())
      throw EFirebird("nota não encontrada");
    aNumeros[0] = pCapa->Inteiro(0);
    aNumeros[1] = pCapa->Inteiro(1);
    aNumeros[2] = pCapa->Inteiro(2);
    sSerie = pCapa->TextoSaida(3);
    sTransacao = pCapa->TextoSaida(4);
    aNumeros[3] = pCapa->Inteiro(5);
    pCapa->Fecha();
    pAtualizaCapa->Numero(0, doc.vBCST);
    pAtualizaCapa->Numero(1, doc.vST);
    pAtualizaCapa->Numero(2, doc.vBC);
    pAtualizaCapa->Numero(3, doc.vICMS);
    LigaChave(*pAtualizaCapa, 4);
    pAtualizaCapa->Executa(&hTransacao);

    LigaChave(*pItens, 0);
    pItens->Executa(&hTransacao);
    struct TLinha
    {
      qint64 iOrdem, iItem, iQuantidade; // the quantity in thousandths
      bool bUsada;
    };
    std::array<TLinha, 32> aLinhas;
    size_t nLinhas = 0;
    while (pItens->Proxima() && nLinhas < aLinhas.size())
      aLinhas[nLinhas++] = {pItens->Inteiro(0), pItens->Inteiro(1), pItens->Inteiro(2), false};
    pItens->Fecha();

    for (int i = 0; i < iItens; ++i) {
      const TItemAmostra& p = doc.aProdutos[size_t(i)];
      const std::string& sCodigo = aCodigos[size_t(i)];
      auto it = mItens.find(sCodigo);
      if (it == mItens.end()) {
        pEstoque->Numero(0, 1);
        pEstoque->Texto(1, sCodigo);
        pEstoque->Executa(&hTransacao);
        const bool bAchou = pEstoque->Proxima();
        const qint64 iItem = bAchou ? pEstoque->Inteiro(0) : -1;
        pEstoque->Fecha();
        it = mItens.emplace(sCodigo, iItem).first;
      }
      const qint64 iQuantidade = std::llround(p.dQuantidade * 1000);
      TLinha* pLinha = nullptr;
      for (size_t l = 0; l < nLinhas && !pLinha; ++l)
        if (!aLinhas[l].bUsada && aLinhas[l].iItem == it->second && aLinhas[l].iQuantidade == iQuantidade)
          pLinha = &aLinhas[l];
      if (!pLinha)
        throw EFirebird("item não encontrado na nota");
      pLinha->bUsada = true;
      TComandoCliente& atualizaItem = *pAtualizaItem;
      atualizaItem.Numero(0, p.vBCST);
      atualizaItem.Numero(1, p.vICMSST);
      atualizaItem.Numero(2, p.vBC);
      atualizaItem.Numero(3, p.vICMS);
      atualizaItem.Numero(4, p.pICMS);
      atualizaItem.Numero(5, 40);
      atualizaItem.Numero(6, i + 1);
      atualizaItem.Numero(7, p.iCFOP);
      atualizaItem.Numero(8, p.iOrigem);
      atualizaItem.Numero(9, p.iCST);
      LigaChave(atualizaItem, 10);
      atualizaItem.Numero(16, double(pLinha->iItem));
      atualizaItem.Numero(17, double(pLinha->iOrdem));
      atualizaItem.Executa(&hTransacao);
    }
    Comita();
  }

  ISC_STATUS_ARRAY status{};
  isc_db_handle hBanco = 0;
  isc_tr_handle hTransacao = 0;
  std::unique_ptr<TComandoCliente> pCapa, pAtualizaCapa, pItens, pEstoque, pAtualizaItem;
  std::unordered_map<std::string, qint64> mItens;
  qint64 aNumeros[4] = {}; // company, dealership, number, counter
  std::string sSerie, sTransacao;
};

// The loop over invoices iPrimeira... of the database file, on an attachment of its own.
TMedida MedeLaco(const QString& sArquivo, int iPrimeira, int iNotas, QString& sErro)
{
  try {
    TLaco laco(sArquivo);
    return laco.Atualiza(iPrimeira, iNotas);
  } catch (const EFirebird& e) {
    sErro = QString::fromStdString(e.what());
    return {};
  }
}

// ---------------------------------------------------------------- rounds

enum TForma { fmAtualizacao, fmSemLeitor, fmLaco };
constexpr const char* aNomesFormas[] = {"atualizacao", "sem_leitor", "laco"};
enum TTabela { tbVazia, tb300k };
constexpr const char* aNomesTabelas[] = {"vazia", "300k"};

// The starting state of the measurements of iNotas invoices on a table: its base with invoices
// iPrimeiraMedida to iPrimeiraMedida + iNotas - 1 entered. Every measurement takes a copy of its own.
struct TModelo
{
  TModelo(TTabela tabela, int iNotas) : banco(tabela == tbVazia ? Bases().sVazia : Bases().s300k)
  {
    banco.Executa(NotasMedidas(iPrimeiraMedida, iNotas));
    banco.Fecha();
  }
  QString Arquivo() const { return banco.Arquivo(); }

  TBancoTeste banco;
};

// Invoices per second of one measurement, by processor time and by wall clock.
struct TTaxa
{
  double dCpu = 0;
  double dParede = 0;
};

// One measurement of a way on a copy of the template: the run, then the columns checked.
TTaxa Mede(TForma forma, const TModelo& modelo, int iNotas, QString& sErro)
{
  TMedida m;
  if (forma == fmLaco) {
    TBancoTeste banco(modelo.Arquivo());
    m = MedeLaco(banco.Arquivo(), iPrimeiraMedida, iNotas, sErro);
    if (sErro.isEmpty())
      sErro = Conferencia(banco, iPrimeiraMedida, iNotas);
  } else {
    TConexaoTeste con(modelo.Arquivo());
    m = MedeAtualizacao(con, iPrimeiraMedida, iNotas, forma == fmSemLeitor, sErro);
    if (sErro.isEmpty())
      sErro = Conferencia(con.Banco(), iPrimeiraMedida, iNotas);
  }
  return {iNotas / m.dCpu, iNotas / m.dParede};
}

// The rates of the rounds by N, table and way, and the ratios of each round.
struct TResultado
{
  std::map<std::pair<int, int>, std::vector<double>> mCpu, mParede; // (table, way)
  // (table, way) / loop, by processor time and by wall clock
  std::map<std::pair<int, int>, std::vector<double>> mRazoesCpu, mRazoesParede;
  // 300k / empty table, by way
  std::map<int, std::vector<double>> m300kCpu, m300kParede;
};
std::map<int, TResultado>& Resultados()
{
  static std::map<int, TResultado> m;
  return m;
}

void Rodadas(benchmark::State& st)
{
  const int iNotas = int(st.range(0));
  if (Documento().sTexto.isEmpty()) {
    st.SkipWithError("documento de exemplo ausente");
    return;
  }
  const TModelo aModelos[] = {{tbVazia, iNotas}, {tb300k, iNotas}};
  const int nRodadas = iRodadas > 0 ? iRodadas : (iNotas >= 10000 ? 5 : 7);
  TResultado& r = Resultados()[iNotas];
  QString sErro;
  std::map<std::pair<int, int>, TTaxa> mRodada;
  std::vector<std::function<void()>> lLados;
  for (const TTabela tabela : {tbVazia, tb300k})
    for (const TForma forma : {fmAtualizacao, fmSemLeitor, fmLaco})
      lLados.push_back([&, tabela, forma] {
        if (!sErro.isEmpty())
          return;
        const TTaxa t = Mede(forma, aModelos[tabela], iNotas, sErro);
        if (!sErro.isEmpty()) {
          sErro = QStringLiteral("%1, %2: %3")
                      .arg(QLatin1String(aNomesTabelas[tabela]), QLatin1String(aNomesFormas[forma]), sErro);
          return;
        }
        mRodada[{tabela, forma}] = t;
        r.mCpu[{tabela, forma}].push_back(t.dCpu);
        r.mParede[{tabela, forma}].push_back(t.dParede);
      });
  const auto FimDaRodada = [&] {
    if (!sErro.isEmpty())
      return;
    for (const TTabela tabela : {tbVazia, tb300k})
      for (const TForma forma : {fmAtualizacao, fmSemLeitor}) {
        r.mRazoesCpu[{tabela, forma}].push_back(mRodada[{tabela, forma}].dCpu / mRodada[{tabela, fmLaco}].dCpu);
        r.mRazoesParede[{tabela, forma}].push_back(mRodada[{tabela, forma}].dParede /
                                                   mRodada[{tabela, fmLaco}].dParede);
      }
    for (const TForma forma : {fmAtualizacao, fmSemLeitor, fmLaco}) {
      r.m300kCpu[forma].push_back(mRodada[{tb300k, forma}].dCpu / mRodada[{tbVazia, forma}].dCpu);
      r.m300kParede[forma].push_back(mRodada[{tb300k, forma}].dParede / mRodada[{tbVazia, forma}].dParede);
    }
  };
  for (auto _ : st)
    Intercala(nRodadas, lLados, FimDaRodada);
  if (!sErro.isEmpty()) {
    // The summary shows no rates of a failed run.
    Resultados().erase(iNotas);
    st.SkipWithError(qPrintable(sErro));
    return;
  }
  for (const TTabela tabela : {tbVazia, tb300k}) {
    const std::string sTabela = aNomesTabelas[tabela];
    for (const TForma forma : {fmAtualizacao, fmSemLeitor, fmLaco})
      st.counters[sTabela + "_" + aNomesFormas[forma] + "/s"] = Mediana(r.mCpu[{tabela, forma}]);
    st.counters[sTabela + "_razao"] = Mediana(r.mRazoesCpu[{tabela, fmAtualizacao}]);
    st.counters[sTabela + "_razao_parede"] = Mediana(r.mRazoesParede[{tabela, fmAtualizacao}]);
  }
}

// The update and the loop over the same invoices with codes of their own, each on its own copy
// of one template, in blocks of 1,000 that alternate which of the two runs first: the resident
// memory after each block of the update (the process holds the loop's attachment too) and the
// invoices per second of both, by processor time and by wall clock.
struct TBloco
{
  int iNotas;
  double dMiB;
  TTaxa Atualizacao, Laco;
};
std::vector<TBloco> vMemoria;
qsizetype iBytesLog = 0;

void Memoria(benchmark::State& st)
{
  constexpr int iBloco = 1000;
  const int iNotas = int(st.range(0));
  const TModelo modelo(tbVazia, iNotas);
  TConexaoTeste con(modelo.Arquivo());
  TBancoTeste bancoLaco(modelo.Arquivo());
  TAtualizacao a(con);
  int iFalhas = 0;
  QString sErroLaco;
  for (auto _ : st) {
    std::unique_ptr<TLaco> pLaco;
    try {
      pLaco = std::make_unique<TLaco>(bancoLaco.Arquivo());
    } catch (const EFirebird& e) {
      sErroLaco = QString::fromStdString(e.what());
      break;
    }
    a.atualiza.DefineOpcoes(a.opcoes);
    TBloco b{};
    const auto Atualizacao = [&] {
      TMedida m;
      for (int k = b.iNotas; k < b.iNotas + iBloco; ++k) {
        const QString sXML = TextoNota(iPrimeiraMedida + k);
        m.Mede([&] { iFalhas += a.atualiza.ProcessaXML(sXML, false) ? 0 : 1; });
      }
      b.dMiB = double(MemoriaProcessoKB()) / 1024;
      b.Atualizacao = {iBloco / m.dCpu, iBloco / m.dParede};
    };
    const auto Laco = [&] {
      if (!sErroLaco.isEmpty())
        return;
      try {
        const TMedida m = pLaco->Atualiza(iPrimeiraMedida + b.iNotas, iBloco);
        b.Laco = {iBloco / m.dCpu, iBloco / m.dParede};
      } catch (const EFirebird& e) {
        sErroLaco = QString::fromStdString(e.what());
      }
    };
    Intercala(iNotas / iBloco, {Atualizacao, Laco}, [&] {
      b.iNotas += iBloco;
      vMemoria.push_back(b);
    });
    a.atualiza.ConcluiExecucao();
  }
  for (qsizetype i = 0; i < a.log.Tamanho(); ++i)
    iBytesLog += a.log.Linha(i).size() * qsizetype(sizeof(QChar));
  if (sErroLaco.isEmpty())
    sErroLaco = Conferencia(bancoLaco, iPrimeiraMedida, iNotas);
  QString sErro = sErroLaco.isEmpty() ? QString() : QStringLiteral("laço: ") + sErroLaco;
  if (sErro.isEmpty() && iFalhas > 0)
    sErro = a.Falhas(iFalhas);
  if (sErro.isEmpty())
    sErro = Conferencia(con.Banco(), iPrimeiraMedida, iNotas);
  if (!sErro.isEmpty()) {
    // The summary shows no blocks of a failed run.
    vMemoria.clear();
    st.SkipWithError(qPrintable(sErro));
    return;
  }
  st.counters["RSS_1000_MiB"] = vMemoria.front().dMiB;
  st.counters["RSS_fim_MiB"] = vMemoria.back().dMiB;
}

// Pages the engine has written to the database since it was opened (every attachment, its
// garbage collector included), read on a transaction of its own.
qint64 PaginasGravadas(TBancoTeste& banco)
{
  QSqlDatabase db = banco.Conexao();
  qint64 n = -1;
  {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("select MON$PAGE_WRITES from MON$IO_STATS where MON$STAT_GROUP = 0")) && q.next())
      n = q.value(0).toLongLong();
  }
  db.commit();
  return n;
}

// The empty table's base with the engine's forced writes on, as a dealership keeps it: every
// page written waits for the disk.
QString BaseComEscritaSincrona(const QTemporaryDir& dir)
{
  const QString sArquivo = dir.filePath(QStringLiteral("sincrona.fdb"));
  if (!QFile::copy(Bases().sVazia, sArquivo))
    return QString();
  QFile::setPermissions(sArquivo, QFile::ReadOwner | QFile::WriteOwner);
  return DefineEscritaForcada(sArquivo, true) ? sArquivo : QString();
}

// Pages written per invoice with forced writes on: the update over 1,000 invoices, then the same
// documents again (their rows hold the values already).
std::vector<std::pair<std::string, std::pair<double, double>>> vEscritas; // (pages/invoice, invoices/s)

void EscritaSincrona(benchmark::State& st)
{
  const int iNotas = int(st.range(0));
  QTemporaryDir dir;
  const QString sBase = BaseComEscritaSincrona(dir);
  if (sBase.isEmpty()) {
    st.SkipWithError("base com escrita síncrona não preparada");
    return;
  }
  TConexaoTeste con(sBase);
  con.Banco().Executa(NotasMedidas(iPrimeiraMedida, iNotas));
  const int iPrimeira = iPrimeiraMedida;
  TAtualizacao a(con);
  std::vector<QString> vTextos;
  for (int n = iPrimeira; n < iPrimeira + iNotas; ++n)
    vTextos.push_back(TextoNota(n));
  int iFalhas = 0;
  for (auto _ : st) {
    for (const auto& [pPassada, pContador] :
         {std::pair{"primeira passagem", "paginas_por_nota_1a"}, std::pair{"repetição", "paginas_por_nota_rep"}}) {
      // The garbage collector's writes of the passage before are counted with it.
      QThread::msleep(500);
      const qint64 iAntes = PaginasGravadas(con.Banco());
      QElapsedTimer relogio;
      relogio.start();
      a.atualiza.DefineOpcoes(a.opcoes);
      for (const QString& sXML : vTextos)
        iFalhas += a.atualiza.ProcessaXML(sXML, false) ? 0 : 1;
      a.atualiza.ConcluiExecucao();
      const double dSegundos = double(relogio.nsecsElapsed()) * 1e-9;
      QThread::msleep(500);
      const qint64 iPaginas = PaginasGravadas(con.Banco()) - iAntes;
      vEscritas.push_back({pPassada, {double(iPaginas) / iNotas, iNotas / dSegundos}});
      st.counters[pContador] = double(iPaginas) / iNotas;
    }
  }
  if (iFalhas > 0)
    st.SkipWithError(qPrintable(a.Falhas(iFalhas)));
  else if (const QString sFalta = Conferencia(con.Banco(), iPrimeira, iNotas); !sFalta.isEmpty())
    st.SkipWithError(qPrintable(sFalta));
}

void Resumo()
{
  if (!Resultados().empty())
    std::printf("\nnotas por segundo, medianas das rodadas (menor-maior), pelo tempo de processador da thread"
                " e pelo relógio:\n%7s %7s %-12s %24s %24s\n",
                "notas", "tabela", "forma", "processador", "relógio");
  const auto Taxas = [](const std::vector<double>& l) {
    const TFaixa f = Faixa(l);
    return QStringLiteral("%1 (%2-%3)").arg(f.dMediana, 0, 'f', 0).arg(f.dMenor, 0, 'f', 0).arg(f.dMaior, 0, 'f', 0);
  };
  for (auto& [iNotas, r] : Resultados())
    for (const TTabela tabela : {tbVazia, tb300k})
      for (const TForma forma : {fmAtualizacao, fmSemLeitor, fmLaco})
        std::printf("%7d %7s %-12s %24s %24s\n", iNotas, aNomesTabelas[tabela], aNomesFormas[forma],
                    qPrintable(Taxas(r.mCpu[{tabela, forma}])), qPrintable(Taxas(r.mParede[{tabela, forma}])));
  for (auto& [iNotas, r] : Resultados()) {
    const auto Razao = [iNotas](const QString& sNome, const std::vector<double>& l) {
      ImprimeRazao(qPrintable(QStringLiteral("%1, %2 notas").arg(sNome).arg(iNotas)), l);
    };
    for (const TTabela tabela : {tbVazia, tb300k})
      for (const TForma forma : {fmAtualizacao, fmSemLeitor}) {
        const QString sNome =
            QStringLiteral("%1 / laço, tabela %2")
                .arg(forma == fmAtualizacao ? QStringLiteral("atualização") : QStringLiteral("atualização sem leitor"),
                     QLatin1String(aNomesTabelas[tabela]));
        Razao(sNome + QStringLiteral(" (processador)"), r.mRazoesCpu[{tabela, forma}]);
        Razao(sNome + QStringLiteral(" (relógio)"), r.mRazoesParede[{tabela, forma}]);
      }
    for (const TForma forma : {fmAtualizacao, fmLaco}) {
      const QString sNome = QStringLiteral("%1, tabela de 300k / vazia")
                                .arg(forma == fmAtualizacao ? QStringLiteral("atualização") : QStringLiteral("laço"));
      Razao(sNome + QStringLiteral(" (processador)"), r.m300kCpu[forma]);
      Razao(sNome + QStringLiteral(" (relógio)"), r.m300kParede[forma]);
    }
  }
  for (const auto& [sPassada, par] : vEscritas)
    std::printf("\nescrita síncrona, %s: %.1f páginas gravadas por nota, %.0f notas/s (relógio)", sPassada.c_str(),
                par.first, par.second);
  if (!vEscritas.empty())
    std::printf("\n");
  if (!vMemoria.empty()) {
    std::printf("\nao longo de %d notas com códigos próprios, em blocos de 1.000 alternados com os do laço:"
                " memória residente (MiB), notas/s da atualização e do laço, razão; pelo processador e pelo"
                " relógio\n",
                vMemoria.back().iNotas);
    std::vector<double> lCpu, lParede;
    for (const TBloco& b : vMemoria) {
      lCpu.push_back(b.Atualizacao.dCpu / b.Laco.dCpu);
      lParede.push_back(b.Atualizacao.dParede / b.Laco.dParede);
      std::printf("  %6d: %6.1f | %6.0f %6.0f %5.2f | %6.0f %6.0f %5.2f\n", b.iNotas, b.dMiB, b.Atualizacao.dCpu,
                  b.Laco.dCpu, lCpu.back(), b.Atualizacao.dParede, b.Laco.dParede, lParede.back());
    }
    std::printf("texto do log da execução: %.1f MiB\n", double(iBytesLog) / (1024 * 1024));
    const auto Razao = [&](const char* sTempo, const std::vector<double>& l) {
      ImprimeRazao(qPrintable(QStringLiteral("atualização / laço em blocos de 1.000, ao longo de %1 notas (%2)")
                                  .arg(vMemoria.back().iNotas)
                                  .arg(QString::fromUtf8(sTempo))),
                   l);
    };
    Razao("processador", lCpu);
    Razao("relógio", lParede);
  }
}

} // namespace

int main(int argc, char** argv)
{
  AjustaHeapDoBenchmark(argc, argv);
  // "--rodadas=n" sets the rounds.
  for (int i = 1; i < argc;) {
    if (std::strncmp(argv[i], "--rodadas=", 10) != 0) {
      ++i;
      continue;
    }
    iRodadas = std::atoi(argv[i] + 10);
    std::copy(argv + i + 1, argv + argc, argv + i);
    --argc;
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  for (const int n : {1000, 10000})
    benchmark::RegisterBenchmark("Rodadas", Rodadas)->Arg(n)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
  benchmark::RegisterBenchmark("Memoria", Memoria)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
  benchmark::RegisterBenchmark("EscritaSincrona", EscritaSincrona)
      ->Arg(1000)
      ->Iterations(1)
      ->Unit(benchmark::kSecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Resumo();
  return 0;
}

// links: updater
// The invoice update at a dealership's scale, beside the least a program must do for the same
// invoices on Firebird's client API.
//
// Tables (embedded Firebird, asynchronous writes): "vazia" holds the invoices of the measurement
// only; "300k" holds besides them 300,000 invoices entered before (8 item rows each), with the
// index statistics the schema left (those of the empty tables), as a dealership's database keeps
// them when nobody recomputes them. Both hold 500 parts the invoices share and a catalogue of
// 50,000 more. The two database files are made once and kept in the build folder (bench/dados,
// named by a digest of the schema and of the fill); a run copies them. Each measurement on the
// empty table takes a new copy; those on the 300k table add their invoices to one copy (300,000
// to about 370,000 invoices by the last round).
//
// Measured invoices: 8 parts items each, from a published NF-e 4.00 sample cut to its first 8
// products, its access key made unique. Items 1 to 5 are parts every invoice shares; items 6 to 8
// carry codes of their own invoice (parts entered with it), so 3 of 8 stock lookups are new codes
// that no memo holds.
//
// Three ways over the same kind of invoices, interleaved in every round:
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
// Times are the processor time of the thread that runs the invoices (the embedded engine runs
// their statements in it), so that a busy shared machine charges each side only what it ran; the
// engine's garbage collector, which works in a thread of its own on whatever the run before left,
// is not charged to the run it overlaps. Wall-clock rates are printed beside them. Medians of
// the rounds give invoices per second; the ratios are medians of each round's ratios (their least
// and greatest printed beside them). Memoria: the update over 10,000 invoices with codes of their
// own on an empty table, the resident memory and the invoices per second of each 1,000, beside
// the loop's over 10,000 more on a copy of its own. EscritaSincrona: the engine's forced writes
// on, the pages it writes per invoice (MON$IO_STATS, its garbage collector included) over 1,000
// invoices, and over the same documents again. The heap is set as the program sets it at start-up
// (AjustaHeapDoPrograma); "--heap-padrao" keeps glibc's own thresholds. "--rodadas=n" sets the
// rounds (7 at 1,000 invoices, 3 at 10,000).
#include "app/DialetoBanco.h"
#include "app/Processo.h"
#include "bench/Heap.h"
#include "bench/Rodadas.h"
#include "db/CriaBanco.h"
#include "db/ObjetosPrograma.h"
#include "fiscal/model/NFeSerializer.h"
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"
#include "updater/AtualizaNota.h"
#include "updater/LogExecucao.h"

#include "tests/support/ConexaoTeste.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QApplication>
#include <QCryptographicHash>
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
#include <map>
#include <string>
#include <unordered_map>

#include <ibase.h>

namespace {

const QString sArquivoDocumento =
    QStringLiteral("samples/nfe-4.00/35180834128745000152550010000476491552806942-nfe.xml");
const QString sChaveDocumento = QStringLiteral("35180834128745000152550010000476491552806942");
constexpr int iItens = 8;
constexpr int iPrimeiroProprio = 5; // items 6 to 8 carry codes of their own invoice
constexpr int iExistentes = 300000;
constexpr int iPrimeiraExistente = 1000001; // numbers of the invoices entered before
constexpr int iPrimeiraMedida = 2000001;    // numbers of the measured invoices
int iRodadas = 0;                           // 0: 7 at 1,000 invoices, 3 at 10,000

// ---------------------------------------------------------------- the document

// What a product of the document writes into its invoice row.
struct TProduto
{
  std::string sCodigo;
  double dQuantidade = 0;
  double vBCST = 0, vICMSST = 0;        // of the ICMS group
  double vBC = 0, vICMS = 0, pICMS = 0; // the entry's ICMS: CST 10 only
  int iCFOP = 0, iOrigem = 0, iCST = 0;
};

struct TDocumento
{
  QString sTexto; // the sample cut to its first 8 products
  std::array<TProduto, iItens> aProdutos;
  double vBCST = 0, vST = 0, vBC = 0, vICMS = 0; // totals
};

double Numero(pugi::xml_node No, const char* sNome) { return std::strtod(No.child_value(sNome), nullptr); }

// The sample read with pugixml, apart from the update's own reader.
TDocumento LeDocumento()
{
  TDocumento doc;
  QFile arq(ArquivoFixture(sArquivoDocumento));
  if (!arq.open(QIODevice::ReadOnly))
    return doc;
  const QByteArray baTexto = arq.readAll();
  pugi::xml_document xml;
  if (!xml.load_buffer(baTexto.constData(), size_t(baTexto.size())))
    return doc;
  const pugi::xml_node inf = xml.child("nfeProc").child("NFe").child("infNFe");
  int i = 0;
  for (pugi::xml_node det = inf.child("det"); det && i < iItens; det = det.next_sibling("det"), ++i) {
    TProduto& p = doc.aProdutos[size_t(i)];
    const pugi::xml_node prod = det.child("prod");
    p.sCodigo = prod.child_value("cProd");
    p.dQuantidade = Numero(prod, "qCom");
    p.iCFOP = std::atoi(prod.child_value("CFOP"));
    const pugi::xml_node icms = det.child("imposto").child("ICMS").first_child();
    p.iOrigem = std::atoi(icms.child_value("orig"));
    p.iCST = std::atoi(icms.child_value("CST"));
    p.vBCST = Numero(icms, "vBCST");
    p.vICMSST = Numero(icms, "vICMSST");
    if (std::strcmp(icms.child_value("CST"), "10") == 0) {
      p.vBC = Numero(icms, "vBC");
      p.vICMS = Numero(icms, "vICMS");
      p.pICMS = Numero(icms, "pICMS");
    }
  }
  const pugi::xml_node tot = inf.child("total").child("ICMSTot");
  doc.vBCST = Numero(tot, "vBCST");
  doc.vST = Numero(tot, "vST");
  doc.vBC = Numero(tot, "vBC");
  doc.vICMS = Numero(tot, "vICMS");

  QString s = QString::fromUtf8(baTexto);
  const qsizetype iInicio = s.indexOf(QStringLiteral("<det nItem=\"9\">"));
  const qsizetype iFim = s.indexOf(QStringLiteral("<total>"));
  if (i < iItens || iInicio < 0 || iFim < iInicio)
    return TDocumento();
  s.remove(iInicio, iFim - iInicio);
  doc.sTexto = s;
  return doc;
}

const TDocumento& Documento()
{
  static const TDocumento doc = LeDocumento();
  return doc;
}

// The access key of invoice n: the sample's key with its number part replaced.
QString Chave(int n)
{
  return sChaveDocumento.left(25) + QStringLiteral("%1").arg(n, 9, 10, QChar(u'0')) + sChaveDocumento.mid(34);
}

// The public code of product i (from 0) in invoice n: the sample's, or one of the invoice's own.
std::string Codigo(int n, int i)
{
  if (i < iPrimeiroProprio)
    return Documento().aProdutos[size_t(i)].sCodigo;
  return "X" + std::to_string(n) + "K" + std::to_string(i);
}

// The document of invoice n.
QString TextoNota(int n)
{
  const TDocumento& doc = Documento();
  QString s = doc.sTexto;
  s.replace(sChaveDocumento, Chave(n));
  for (int i = iPrimeiroProprio; i < iItens; ++i)
    s.replace(QStringLiteral("<cProd>%1</cProd>").arg(QString::fromStdString(doc.aProdutos[size_t(i)].sCodigo)),
              QStringLiteral("<cProd>%1</cProd>").arg(QString::fromStdString(Codigo(n, i))));
  return s;
}

QString Decimal(double d) { return QString::number(d, 'f', 4); }

// ---------------------------------------------------------------- the databases

// Supplier, transaction type, tax code 0 -> 60 and its margin of 40 for NCM 8708, the 500 shared
// parts 1000 to 1499 (their codes are their numbers) and 50,000 catalogue parts.
QStringList Referencia()
{
  return {
      QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('E01', 'Compra')"),
      QStringLiteral(
          "insert into FAT_CLIENTE (CLIENTE, NOME, UF_ENTREGA, CATEGORIA) values (10, 'FORNECEDOR', 'SP', 0)"),
      QStringLiteral("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF,"
                     " CATEGORIA, COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST) values (1, 1, 87080000, 87089999, 'E01',"
                     " 'SP', 0, 0, 60)"),
      QStringLiteral("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF,"
                     " CATEGORIA, COD_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_NCM) values (1, 1, 87080000, 87089999, 'E01',"
                     " 'SP', 0, 60, 40)"),
      QStringLiteral("execute block as declare n integer = 1000; begin while (n <= 1499) do begin"
                     " insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, POSICAO_FISCAL,"
                     " ITEM_DE_FABRICA) values (1, :n, :n, '87089990', 'S'); n = n + 1; end end"),
      QStringLiteral("execute block as declare n integer = 100000; begin while (n <= 149999) do begin"
                     " insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, POSICAO_FISCAL,"
                     " ITEM_DE_FABRICA) values (1, :n, 'P' || :n, '87089990', 'S'); n = n + 1; end end"),
  };
}

QString SQLChave()
{
  return QStringLiteral("'%1' || lpad(:n, 9, '0') || '%2'").arg(sChaveDocumento.left(25), sChaveDocumento.mid(34));
}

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

// Invoices iPrimeira to iPrimeira + iNotas - 1 as the measurements find them entered: the header,
// the rows of the shared parts and, for items 6 to 8, parts of their own and their rows.
QStringList NotasMedidas(int iPrimeira, int iNotas)
{
  const TDocumento& doc = Documento();
  QString sCorpo;
  for (int i = 0; i < iItens; ++i) {
    const TProduto& p = doc.aProdutos[size_t(i)];
    QString sItem = QString::fromStdString(p.sCodigo);
    if (i >= iPrimeiroProprio) {
      sItem = QStringLiteral("(100000000 + :n * 8 + %1)").arg(i);
      sCorpo += QStringLiteral(" insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB,"
                               " POSICAO_FISCAL, ITEM_DE_FABRICA) values (1, %1, 'X' || :n || 'K%2', '87089990',"
                               " 'S');")
                    .arg(sItem)
                    .arg(i);
    }
    sCorpo += QStringLiteral(" insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
                             " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE)"
                             " values (1, 1, :n, '1', 'E01', 1, %1, %2, %3);")
                  .arg(i + 1)
                  .arg(sItem, Decimal(p.dQuantidade));
  }
  return {QStringLiteral("execute block as declare n integer = %1; begin while (n <= %2) do begin"
                         " insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                         " TIPO_TRANSACAO, CONTADOR, CLIENTE, STATUS, UF_CLIENTE, NFE_CHAVE_ACESSO) values (1, 1,"
                         " :n, '1', 'E01', 1, 10, 'F', 'SP', %3); %4 n = n + 1; end end")
              .arg(iPrimeira)
              .arg(iPrimeira + iNotas - 1)
              .arg(SQLChave(), sCorpo)};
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
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The schema is its scripts and the objects the program adds to them.
    QStringList lObjetos;
    for (const TObjetoPrograma& o : ObjetosPrograma())
      lObjetos << ComandoDoObjeto(o, TDialetoBanco::DoTipo(QStringLiteral("INTERBASE")));
    for (const QStringList& l : {ScriptsDoSchema(), lObjetos, Referencia(), Preenchimento()})
      hash.addData(l.join(u'\n').toUtf8());
    const QString sDigesto = QString::fromLatin1(hash.result().toHex().left(12));
    QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/dados"));
    dir.mkpath(QStringLiteral("."));
    TBases b{dir.filePath(QStringLiteral("atualiza_vazia_%1.fdb").arg(sDigesto)),
             dir.filePath(QStringLiteral("atualiza_300k_%1.fdb").arg(sDigesto))};
    if (QFile::exists(b.sVazia) && QFile::exists(b.s300k))
      return b;
    for (const QString& sVelho : dir.entryList({QStringLiteral("atualiza_*.fdb")}, QDir::Files))
      dir.remove(sVelho);
    // Copied under another name first: a run stopped midway leaves no file that looks whole.
    const auto Guarda = [](TBancoTeste& banco, const QString& sDestino) {
      banco.Fecha();
      const QString sParcial = sDestino + QStringLiteral(".parcial");
      QFile::remove(sParcial);
      if (!QFile::copy(banco.Arquivo(), sParcial) || !QFile::rename(sParcial, sDestino))
        qFatal("não foi possível guardar %s", qPrintable(sDestino));
    };
    TBancoTeste banco;
    banco.Executa(Referencia());
    Guarda(banco, b.sVazia);
    QElapsedTimer relogio;
    relogio.start();
    banco.Executa(Preenchimento());
    std::printf("%d notas existentes preenchidas em %.1f s (guardadas em %s)\n", iExistentes,
                double(relogio.elapsed()) / 1000, qPrintable(dir.path()));
    Guarda(banco, b.s300k);
    return b;
  }();
  return bases;
}

// Every column the update writes, for invoices iPrimeira to iPrimeira + iNotas - 1: empty when
// all hold the document's values.
QString Conferencia(TBancoTeste& banco, int iPrimeira, int iNotas)
{
  const TDocumento& doc = Documento();
  const QString sNotas =
      QStringLiteral(" NUMERO_NOTA_FISCAL between %1 and %2").arg(iPrimeira).arg(iPrimeira + iNotas - 1);
  QStringList lContagens{QStringLiteral("(select count(*) from FAT_MOVIMENTO_CAPA where%1 and VAL_BASE_ICM_RETIDO = %2"
                                        " and VAL_ICMS_RETIDO = %3 and BASE_ICMS_AUX_OUTROS = %4"
                                        " and VALOR_ICMS_AUX_OUTROS = %5)")
                             .arg(sNotas, Decimal(doc.vBCST), Decimal(doc.vST), Decimal(doc.vBC), Decimal(doc.vICMS))};
  for (int i = 0; i < iItens; ++i) {
    const TProduto& p = doc.aProdutos[size_t(i)];
    lContagens << QStringLiteral("(select count(*) from FAT_MOVIMENTO_ITEM where%1 and ORDEM = %2"
                                 " and VAL_BASE_ICM_RETIDO = %3 and VAL_ICMS_RETIDO = %4 and BASE_ICMS_AUX_OUTROS = %5"
                                 " and VALOR_ICMS_AUX_OUTROS = %6 and ALIQ_ICMS_AUX_OUTROS = %7"
                                 " and PCT_MARGEM_LUCRO_ITEM = 40 and N_ITEM_NF_ENTRADA = %2 and CFOP_NF_ENTRADA = %8"
                                 " and ORIGEM_CST_NF_ENTRADA = %9 and CST_NF_ENTRADA = %10)")
                      .arg(sNotas)
                      .arg(i + 1)
                      .arg(Decimal(p.vBCST), Decimal(p.vICMSST), Decimal(p.vBC), Decimal(p.vICMS), Decimal(p.pICMS))
                      .arg(p.iCFOP)
                      .arg(p.iOrigem)
                      .arg(p.iCST);
  }
  QSqlDatabase db = banco.Conexao();
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("select ") + lContagens.join(u", ") + QStringLiteral(" from RDB$DATABASE")) || !q.next())
    return QStringLiteral("conferência sem resposta");
  QStringList lFaltas;
  for (int i = 0; i <= iItens; ++i)
    if (q.value(i).toInt() != iNotas)
      lFaltas << (i == 0 ? QStringLiteral("cabeçalho") : QStringLiteral("item %1").arg(i)) +
                     QStringLiteral(": %1 de %2").arg(q.value(i).toInt()).arg(iNotas);
  q.finish();
  db.commit();
  return lFaltas.isEmpty() ? QString() : QStringLiteral("gravados com os valores do documento: ") + lFaltas.join(u", ");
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
    return iFalhas > 0 ? QStringLiteral("%1 notas falharam: %2").arg(iFalhas).arg(log.Linhas().value(0)) : QString();
  }

  TdmGeral geral;
  TdmFuncoesGerais funcoes;
  TLogExecucao log;
  TAtualizaNota atualiza;
  TOpcoesAtualizacao opcoes;
};

int iProximaNota = iPrimeiraMedida;

// Enters iNotas new invoices to be measured; returns the number of the first.
int EntraNotas(TConexaoTeste& con, int iNotas)
{
  const int iPrimeira = iProximaNota;
  iProximaNota += iNotas;
  con.Banco().Executa(NotasMedidas(iPrimeira, iNotas));
  return iPrimeira;
}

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

// pBlocos, when given, receives the thread's processor time (TempoDaThread) as the invoices begin
// and after every 1,000 of them.
TMedida MedeLaco(const QString& sArquivo, int iPrimeira, int iNotas, QString& sErro,
                 std::vector<double>* pBlocos = nullptr)
{
  const TDocumento& doc = Documento();
  // The input: each invoice's key and the codes of its products.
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

  const QByteArray baNome = sArquivo.toLocal8Bit();
  const char aDpb[] = {
      isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A', isc_dpb_lc_ctype, 4, 'U', 'T', 'F', '8'};
  static const char aTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_wait};
  ISC_STATUS_ARRAY status{};
  isc_db_handle hBanco = 0;
  isc_tr_handle hTransacao = 0;
  TMedida m;
  try {
    isc_attach_database(status, 0, baNome.constData(), &hBanco, short(sizeof aDpb), aDpb);
    Verifica(status);
    isc_start_transaction(status, &hTransacao, 1, &hBanco, short(sizeof aTpb), aTpb);
    Verifica(status);
    const std::string sCondicao = sCondicaoChaveNota.toStdString();
    TComandoCliente capa(&hBanco, &hTransacao,
                         "select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL,"
                         " FMC.TIPO_TRANSACAO, FMC.CONTADOR, FMC.CLIENTE, FMC.UF_CLIENTE from FAT_MOVIMENTO_CAPA FMC"
                         " INNER join FAT_TIPO_TRANSACAO TT on (FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO)"
                         " WHERE FMC.NFE_CHAVE_ACESSO = ? AND FMC.STATUS = 'F' AND FMC.EMPRESA + 0 = ?"
                         " AND FMC.REVENDA + 0 = ?");
    TComandoCliente atualizaCapa(&hBanco, &hTransacao,
                                 "update FAT_MOVIMENTO_CAPA set VAL_BASE_ICM_RETIDO = ?, VAL_ICMS_RETIDO = ?,"
                                 " BASE_ICMS_AUX_OUTROS = ?, VALOR_ICMS_AUX_OUTROS = ?" +
                                     sCondicao);
    TComandoCliente itens(&hBanco, &hTransacao,
                          "select ORDEM, ITEM_ESTOQUE, QUANTIDADE, QUAT_SEM_FATOR_CONV, UNIDADE_MEDIDA_ENTRADA"
                          " from FAT_MOVIMENTO_ITEM" +
                              sCondicao + " order by ORDEM");
    TComandoCliente estoque(&hBanco, &hTransacao,
                            "select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where EMPRESA = ? and ITEM_ESTOQUE_PUB = ?");
    TComandoCliente atualizaItem(&hBanco, &hTransacao,
                                 "update FAT_MOVIMENTO_ITEM set VAL_BASE_ICM_RETIDO = ?, VAL_ICMS_RETIDO = ?,"
                                 " BASE_ICMS_AUX_OUTROS = ?, VALOR_ICMS_AUX_OUTROS = ?, ALIQ_ICMS_AUX_OUTROS = ?,"
                                 " PCT_MARGEM_LUCRO_ITEM = ?, N_ITEM_NF_ENTRADA = ?, CFOP_NF_ENTRADA = ?,"
                                 " ORIGEM_CST_NF_ENTRADA = ?, CST_NF_ENTRADA = ?" +
                                     sCondicao + " and ITEM_ESTOQUE = ? and ORDEM = ?");
    isc_commit_transaction(status, &hTransacao);
    Verifica(status);

    m.Mede([&] {
      if (pBlocos)
        pBlocos->push_back(TempoDaThread());
      std::unordered_map<std::string, qint64> mItens;
      // The invoice's key as the header gives it.
      qint64 aNumeros[4] = {}; // company, dealership, number, counter
      std::string sSerie, sTransacao;
      const auto LigaChave = [&](TComandoCliente& c, int iPrimeiro) {
        c.Numero(iPrimeiro, double(aNumeros[0]));
        c.Numero(iPrimeiro + 1, double(aNumeros[1]));
        c.Numero(iPrimeiro + 2, double(aNumeros[2]));
        c.Texto(iPrimeiro + 3, sSerie);
        c.Texto(iPrimeiro + 4, sTransacao);
        c.Numero(iPrimeiro + 5, double(aNumeros[3]));
      };
      for (const TEntrada& e : vEntradas) {
        isc_start_transaction(status, &hTransacao, 1, &hBanco, short(sizeof aTpb), aTpb);
        Verifica(status);
        capa.Texto(0, e.sChave);
        capa.Numero(1, 1);
        capa.Numero(2, 1);
        capa.Executa(&hTransacao);
        if (!capa.Proxima())
          throw EFirebird("nota não encontrada");
        aNumeros[0] = capa.Inteiro(0);
        aNumeros[1] = capa.Inteiro(1);
        aNumeros[2] = capa.Inteiro(2);
        sSerie = capa.TextoSaida(3);
        sTransacao = capa.TextoSaida(4);
        aNumeros[3] = capa.Inteiro(5);
        capa.Fecha();
        atualizaCapa.Numero(0, doc.vBCST);
        atualizaCapa.Numero(1, doc.vST);
        atualizaCapa.Numero(2, doc.vBC);
        atualizaCapa.Numero(3, doc.vICMS);
        LigaChave(atualizaCapa, 4);
        atualizaCapa.Executa(&hTransacao);

        LigaChave(itens, 0);
        itens.Executa(&hTransacao);
        struct TLinha
        {
          qint64 iOrdem, iItem, iQuantidade; // the quantity in thousandths
          bool bUsada;
        };
        std::array<TLinha, 32> aLinhas;
        size_t nLinhas = 0;
        while (itens.Proxima() && nLinhas < aLinhas.size())
          aLinhas[nLinhas++] = {itens.Inteiro(0), itens.Inteiro(1), itens.Inteiro(2), false};
        itens.Fecha();

        for (int i = 0; i < iItens; ++i) {
          const TProduto& p = doc.aProdutos[size_t(i)];
          const std::string& sCodigo = e.aCodigos[size_t(i)];
          auto it = mItens.find(sCodigo);
          if (it == mItens.end()) {
            estoque.Numero(0, 1);
            estoque.Texto(1, sCodigo);
            estoque.Executa(&hTransacao);
            const bool bAchou = estoque.Proxima();
            const qint64 iItem = bAchou ? estoque.Inteiro(0) : -1;
            estoque.Fecha();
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
        isc_commit_transaction(status, &hTransacao);
        Verifica(status);
        if (pBlocos && (&e - vEntradas.data() + 1) % 1000 == 0)
          pBlocos->push_back(TempoDaThread());
      }
    });
  } catch (const EFirebird& e) {
    if (hTransacao)
      isc_rollback_transaction(status, &hTransacao);
    sErro = QString::fromStdString(e.what());
  }
  if (hBanco)
    isc_detach_database(status, &hBanco);
  return m;
}

// ---------------------------------------------------------------- rounds

enum TForma { fmAtualizacao, fmSemLeitor, fmLaco };
constexpr const char* aNomesFormas[] = {"atualizacao", "sem_leitor", "laco"};
enum TTabela { tbVazia, tb300k };
constexpr const char* aNomesTabelas[] = {"vazia", "300k"};

// The 300k table of the run: one copy, opened once.
TConexaoTeste& Conexao300k()
{
  static TConexaoTeste con(Bases().s300k);
  return con;
}

// Invoices per second of one measurement, by processor time and by wall clock.
struct TTaxa
{
  double dCpu = 0;
  double dParede = 0;
};

// One measurement of a way on a table: its invoices entered, the run, the columns checked.
TTaxa Mede(TForma forma, TTabela tabela, int iNotas, QString& sErro)
{
  std::unique_ptr<TConexaoTeste> pVazia;
  if (tabela == tbVazia)
    pVazia = std::make_unique<TConexaoTeste>(Bases().sVazia);
  TConexaoTeste& con = pVazia ? *pVazia : Conexao300k();
  const int iPrimeira = EntraNotas(con, iNotas);
  const TMedida m = forma == fmLaco ? MedeLaco(con.Banco().Arquivo(), iPrimeira, iNotas, sErro)
                                    : MedeAtualizacao(con, iPrimeira, iNotas, forma == fmSemLeitor, sErro);
  if (sErro.isEmpty())
    sErro = Conferencia(con.Banco(), iPrimeira, iNotas);
  return {iNotas / m.dCpu, iNotas / m.dParede};
}

// Medians of the rounds, by N, table and way; the ratios of each round.
struct TResultado
{
  std::map<std::pair<int, int>, std::vector<double>> mCpu, mParede; // (table, way)
  std::map<std::pair<int, int>, std::vector<double>> mRazoes;       // (table, way) / loop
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
  Bases();
  Conexao300k();
  const int nRodadas = iRodadas > 0 ? iRodadas : (iNotas >= 10000 ? 3 : 7);
  TResultado& r = Resultados()[iNotas];
  for (auto _ : st) {
    for (int iRodada = 0; iRodada < nRodadas; ++iRodada)
      for (const TTabela tabela : {tbVazia, tb300k}) {
        std::array<TTaxa, 3> aTaxas;
        for (const TForma forma : {fmAtualizacao, fmSemLeitor, fmLaco}) {
          QString sErro;
          aTaxas[forma] = Mede(forma, tabela, iNotas, sErro);
          if (!sErro.isEmpty()) {
            st.SkipWithError(
                qPrintable(QStringLiteral("%1, %2: %3")
                               .arg(QLatin1String(aNomesTabelas[tabela]), QLatin1String(aNomesFormas[forma]), sErro)));
            return;
          }
          r.mCpu[{tabela, forma}].push_back(aTaxas[forma].dCpu);
          r.mParede[{tabela, forma}].push_back(aTaxas[forma].dParede);
        }
        for (const TForma forma : {fmAtualizacao, fmSemLeitor})
          r.mRazoes[{tabela, forma}].push_back(aTaxas[forma].dCpu / aTaxas[fmLaco].dCpu);
      }
  }
  for (const TTabela tabela : {tbVazia, tb300k}) {
    const std::string sTabela = aNomesTabelas[tabela];
    for (const TForma forma : {fmAtualizacao, fmSemLeitor, fmLaco})
      st.counters[sTabela + "_" + aNomesFormas[forma] + "/s"] = Mediana(r.mCpu[{tabela, forma}]);
    st.counters[sTabela + "_razao"] = Mediana(r.mRazoes[{tabela, fmAtualizacao}]);
  }
}

// The update over invoices with codes of their own: resident memory and invoices per second
// (processor time) of every 1,000 invoices; the loop's over as many on a copy of its own.
struct TBloco
{
  int iNotas;
  double dMiB;
  double dNotasPorSegundo;
  double dLacoPorSegundo = 0;
};
std::vector<TBloco> vMemoria;
qsizetype iBytesLog = 0;

void Memoria(benchmark::State& st)
{
  const int iNotas = int(st.range(0));
  TConexaoTeste con(Bases().sVazia);
  const int iPrimeira = EntraNotas(con, iNotas);
  TAtualizacao a(con);
  int iFalhas = 0;
  for (auto _ : st) {
    a.atualiza.DefineOpcoes(a.opcoes);
    TMedida m;
    for (int k = 0; k < iNotas; ++k) {
      const QString sXML = TextoNota(iPrimeira + k);
      m.Mede([&] { iFalhas += a.atualiza.ProcessaXML(sXML, false) ? 0 : 1; });
      if ((k + 1) % 1000 == 0) {
        vMemoria.push_back({k + 1, double(MemoriaProcessoKB()) / 1024, 1000 / m.dCpu});
        m = TMedida();
      }
    }
    a.atualiza.ConcluiExecucao();
  }
  for (const QString& s : a.log.Linhas())
    iBytesLog += s.size() * qsizetype(sizeof(QChar));
  TConexaoTeste conLaco(Bases().sVazia);
  const int iPrimeiraLaco = EntraNotas(conLaco, iNotas);
  std::vector<double> vTempos;
  QString sErroLaco;
  MedeLaco(conLaco.Banco().Arquivo(), iPrimeiraLaco, iNotas, sErroLaco, &vTempos);
  if (sErroLaco.isEmpty())
    sErroLaco = Conferencia(conLaco.Banco(), iPrimeiraLaco, iNotas);
  if (!sErroLaco.isEmpty()) {
    st.SkipWithError(qPrintable(QStringLiteral("laço: ") + sErroLaco));
    return;
  }
  for (size_t i = 1; i < vTempos.size() && i <= vMemoria.size(); ++i)
    vMemoria[i - 1].dLacoPorSegundo = 1000 / (vTempos[i] - vTempos[i - 1]);
  if (iFalhas > 0) {
    st.SkipWithError(qPrintable(a.Falhas(iFalhas)));
    return;
  }
  if (const QString sFalta = Conferencia(con.Banco(), iPrimeira, iNotas); !sFalta.isEmpty()) {
    st.SkipWithError(qPrintable(sFalta));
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
  const char aDpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A', isc_dpb_force_write, 1, 1};
  const QByteArray baNome = sArquivo.toLocal8Bit();
  ISC_STATUS_ARRAY status{};
  isc_db_handle hBanco = 0;
  if (isc_attach_database(status, 0, baNome.constData(), &hBanco, short(sizeof aDpb), aDpb) != 0)
    return QString();
  isc_detach_database(status, &hBanco);
  return sArquivo;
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
  const int iPrimeira = EntraNotas(con, iNotas);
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
  if (!Resultados().empty()) {
    std::printf("\nnotas por segundo (tempo de processador da thread; medianas das rodadas), razões à do laço:\n");
    std::printf("%7s %7s %14s %14s %10s %8s %11s %8s %16s %12s\n", "notas", "tabela", "atualização/s", "sem leitor/s",
                "laço/s", "razão", "mín-máx", "r. s/lt", "atualiz. parede/s", "laço parede/s");
  }
  for (auto& [iNotas, r] : Resultados()) {
    for (const TTabela tabela : {tbVazia, tb300k}) {
      const std::vector<double>& vRazoes = r.mRazoes[{tabela, fmAtualizacao}];
      const auto [itMin, itMax] = std::minmax_element(vRazoes.begin(), vRazoes.end());
      std::printf("%7d %7s %14.0f %14.0f %10.0f %8.2f %5.2f-%-5.2f %8.2f %16.0f %12.0f\n", iNotas,
                  aNomesTabelas[tabela], Mediana(r.mCpu[{tabela, fmAtualizacao}]),
                  Mediana(r.mCpu[{tabela, fmSemLeitor}]), Mediana(r.mCpu[{tabela, fmLaco}]), Mediana(vRazoes),
                  vRazoes.empty() ? 0.0 : *itMin, vRazoes.empty() ? 0.0 : *itMax,
                  Mediana(r.mRazoes[{tabela, fmSemLeitor}]), Mediana(r.mParede[{tabela, fmAtualizacao}]),
                  Mediana(r.mParede[{tabela, fmLaco}]));
    }
    std::printf("%7d   atualização na tabela de 300k / na vazia: %.2f (sem leitor: %.2f)\n", iNotas,
                Mediana(r.mCpu[{tb300k, fmAtualizacao}]) / Mediana(r.mCpu[{tbVazia, fmAtualizacao}]),
                Mediana(r.mCpu[{tb300k, fmSemLeitor}]) / Mediana(r.mCpu[{tbVazia, fmSemLeitor}]));
  }
  for (const auto& [sPassada, par] : vEscritas)
    std::printf("\nescrita síncrona, %s: %.1f páginas gravadas por nota, %.0f notas/s (relógio)", sPassada.c_str(),
                par.first, par.second);
  if (!vEscritas.empty())
    std::printf("\n");
  if (!vMemoria.empty()) {
    std::printf("\nao longo de %d notas com códigos próprios, a cada 1.000: memória residente (MiB), notas/s da"
                " atualização, do laço, razão\n",
                vMemoria.back().iNotas);
    for (const TBloco& b : vMemoria)
      std::printf("  %6d: %6.1f %6.0f %6.0f %5.2f\n", b.iNotas, b.dMiB, b.dNotasPorSegundo, b.dLacoPorSegundo,
                  b.dLacoPorSegundo > 0 ? b.dNotasPorSegundo / b.dLacoPorSegundo : 0.0);
    std::printf("texto do log da execução: %.1f MiB\n", double(iBytesLog) / (1024 * 1024));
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

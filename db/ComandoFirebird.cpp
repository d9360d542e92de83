/*
 * Runs SQL on a Firebird database through the client API, on the attachment that Qt's QIBASE
 * driver already holds. A `TTransacaoFirebird` starts its own transaction there, and a
 * `TComandoFirebird` runs inside the transaction given to it. The first run prepares the
 * statement, which is kept while the connection stays on the same opening; `Liga` then fills the
 * input area, and the run either opens a cursor or reads one row. `Proxima` makes a row current
 * and `Valor` reads it from the output buffers, so a value must be taken before the next row or
 * run overwrites them.
 */
#include "db/ComandoFirebird.h"

#include "db/MonitorSQL.h"

#include "db/SQLConnection.h"

#include "app/Datas.h"
#include "app/GravacaoArquivo.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include <ibase.h>

// `HandleAnexoFirebird` returns an attachment as a plain unsigned int with 0 for failure, so the
// build must stop where the client header declares another handle type.
static_assert(std::is_same_v<isc_db_handle, unsigned int> && std::is_same_v<isc_tr_handle, unsigned int>,
              "the handles of the client API are kept as unsigned int");

namespace {

// The engine's text of a failed call: every message of the status vector.
QString TextoErro(const ISC_STATUS* pStatus)
{
  // `fb_interpret` moves `p` along the vector on each call and returns 0 after the last message,
  // so the loop works on a copy of the pointer.
  QString s;
  char aTexto[1024];
  const ISC_STATUS* p = pStatus;
  while (fb_interpret(aTexto, sizeof aTexto, &p) > 0) {
    if (!s.isEmpty())
      s += QLatin1Char(' ');
    s += QString::fromUtf8(aTexto);
  }
  return s.isEmpty() ? QStringLiteral("Erro do Firebird sem texto.") : s;
}

// A vector that opens with 1 and then 0 carries no error, though warnings may follow; checking
// both places keeps a warning from being thrown as a failure.
bool Falhou(const ISC_STATUS* pStatus) { return pStatus[0] == 1 && pStatus[1] != 0; }

void Verifica(const ISC_STATUS* pStatus)
{
  if (Falhou(pStatus))
    throw EDatabaseError(TextoErro(pStatus));
}

// Read committed with record versions, waiting on locks (or not), read-write.
constexpr char aTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
// With nowait, a conflict with another transaction's lock fails the statement at once instead of
// blocking the caller.
constexpr char aTpbSemEspera[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                  isc_tpb_nowait};

// Days between 1858-11-17, day 0 of the engine's dates, and QDate's Julian day numbers.
constexpr qint64 iDiaZero = 2400001;

// The caller keeps the exponent between 0 and 18: 10^18 still fits a qint64 and 10^19 does not. An
// exponent of 0 or less gives 1.
qint64 PotenciaDez(int iExpoente)
{
  qint64 i = 1;
  while (iExpoente-- > 0)
    i *= 10;
  return i;
}

// A number scaled by 10^iCasas as an exact integer: integers (scaled without overflow), booleans
// and doubles (rounded to the places, halves away from zero; at no places only a whole number).
// Nothing for anything else.
std::optional<qint64> InteiroEscalado(const QVariant& v, int iCasas)
{
  if (iCasas < 0 || iCasas > 18)
    return std::nullopt;
  const qint64 iEscala = PotenciaDez(iCasas);
  const auto Escalado = [iEscala](qint64 iValor) -> std::optional<qint64> {
    qint64 iEscalado = 0;
    // An overflow gives nothing instead of a wrapped number, so `LigaNoTipoDescrito` refuses the
    // value and `Liga` sends it in another form.
    if (__builtin_mul_overflow(iValor, iEscala, &iEscalado))
      return std::nullopt;
    return iEscalado;
  };
  // The commonest types read in place, the others through Qt's conversion.
  switch (v.typeId()) {
  case QMetaType::Bool: return qint64(v.toBool() ? 1 : 0) * iEscala;
  case QMetaType::Int: return Escalado(*static_cast<const int*>(v.constData()));
  case QMetaType::LongLong: return Escalado(*static_cast<const qlonglong*>(v.constData()));
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::UInt:
  case QMetaType::Long: return Escalado(v.toLongLong());
  case QMetaType::Float:
  case QMetaType::Double: {
    const double dValor = v.typeId() == QMetaType::Double ? *static_cast<const double*>(v.constData()) : v.toDouble();
    // The limit keeps the scaled product below the qint64 maximum of about 9.22e18, where
    // `llround` would have no defined result. At two places the value must stay under 9e16.
    if (!std::isfinite(dValor) || std::fabs(dValor) >= 9e18 / double(iEscala))
      return std::nullopt;
    // Without decimals a fraction is not rounded away: 3.0 gives 3, while 3.5 gives nothing and is
    // later sent as a double.
    if (iCasas == 0)
      return std::trunc(dValor) == dValor ? std::optional<qint64>(qint64(dValor)) : std::nullopt;
    // At two places 0.125 becomes 12.5 and rounds to 13, and -0.125 gives -13.
    return std::llround(dValor * double(iEscala));
  }
  default: return std::nullopt;
  }
}

// A text (QString or UTF-8 bytes) written in UTF-8 into pDestino, which holds iMaximo bytes: its
// length; nothing for another type or a longer text.
std::optional<qsizetype> TextoUtf8(const QVariant& v, char* pDestino, qsizetype iMaximo)
{
  if (v.typeId() == QMetaType::QByteArray) {
    const auto& ba = *static_cast<const QByteArray*>(v.constData());
    if (ba.size() > iMaximo)
      return std::nullopt;
    std::memcpy(pDestino, ba.constData(), size_t(ba.size()));
    return ba.size();
  }
  if (v.typeId() != QMetaType::QString)
    return std::nullopt;
  const auto& s = *static_cast<const QString*>(v.constData());
  // Every character takes one byte at least.
  if (s.size() > iMaximo)
    return std::nullopt;
  // ASCII, the usual text of a key, is copied as it stands.
  const QChar* p = s.constData();
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (p[i].unicode() >= 0x80) {
      // The first character outside ASCII abandons the copy in place: the whole text is converted
      // and written again from the start of the destination, over the characters already there.
      const QByteArray baUtf8 = s.toUtf8();
      if (baUtf8.size() > iMaximo)
        return std::nullopt;
      std::memcpy(pDestino, baUtf8.constData(), size_t(baUtf8.size()));
      return baUtf8.size();
    }
    pDestino[i] = char(p[i].unicode());
  }
  return s.size();
}

// Allocates a zeroed descriptor area with room for `n` columns or markers. The caller owns it and
// must release it with `std::free`. `sqln` is the room available, while `sqld`, filled by the
// engine, is the number the statement needs.
XSQLDA* NovaArea(short n)
{
  auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
  p->version = SQLDA_VERSION1;
  p->sqln = n;
  return p;
}

} // namespace

// Returns the attachment handle of an open QIBASE connection, or 0 with the reason in `psFalta`
// when that pointer is given. On success `psFalta` is left untouched. The handle still belongs to
// Qt's driver and must not be detached by the caller.
unsigned int HandleAnexoFirebird(const QSqlDatabase& db, QString* psFalta)
{
  const auto Falta = [psFalta](const char* sFalta) {
    if (psFalta)
      *psFalta = QString::fromUtf8(sFalta);
    return 0u;
  };
  if (!db.isValid() || db.driverName() != QLatin1String("QIBASE"))
    return Falta("A conexão não é do Firebird.");
  const QVariant v = db.driver()->handle();
  // The size is compared before the variant's bytes are read as a handle, since a driver handle of
  // another size would be misread.
  if (!v.isValid() || v.metaType().sizeOf() != qsizetype(sizeof(isc_db_handle)))
    return Falta("A conexão do Firebird não entregou o seu identificador.");
  const isc_db_handle h = *static_cast<const isc_db_handle*>(v.constData());
  return h != 0 ? h : Falta("A conexão com o banco de dados não está aberta.");
}

bool ConexaoFirebird(const TSQLConnection& con)
{
  return con.Connected() && con.Banco().driverName() == QLatin1String("QIBASE");
}

// ---------------------------------------------------------------- transaction

TTransacaoFirebird::TTransacaoFirebird(TSQLConnection& con, TBloqueio eBloqueio)
    : pPvConexao(&con), ePvBloqueio(eBloqueio)
{}

// A transaction that was neither committed nor rolled back is undone here. The status is not
// checked, because a destructor must not throw.
TTransacaoFirebird::~TTransacaoFirebird()
{
  if (hPvTransacao) {
    ISC_STATUS_ARRAY status{};
    isc_rollback_transaction(status, &hPvTransacao);
    hPvTransacao = 0;
  }
}

// Starts the transaction on the connection's attachment. It refuses when this object is already
// active or when the connection reports a transaction of its own.
void TTransacaoFirebird::Inicia()
{
  if (hPvTransacao || pPvConexao->InTransaction())
    throw EDatabaseError(QStringLiteral("A transaction is already active"));
  QString sFalta;
  hPvBanco = HandleAnexoFirebird(pPvConexao->Banco(), &sFalta);
  if (hPvBanco == 0)
    throw EDatabaseError(sFalta);
  ISC_STATUS_ARRAY status{};
  if (ePvBloqueio == TBloqueio::Espera)
    isc_start_transaction(status, &hPvTransacao, 1, &hPvBanco, short(sizeof aTpb), aTpb);
  else
    isc_start_transaction(status, &hPvTransacao, 1, &hPvBanco, short(sizeof aTpbSemEspera), aTpbSemEspera);
  if (Falhou(status)) {
    hPvTransacao = 0;
    throw EDatabaseError(TextoErro(status));
  }
  // Created after the start has succeeded, so a failed start leaves nothing to release. It is
  // dropped when the transaction ends, or earlier by `SoReserva`.
  pPvNaThread = std::make_unique<TTransacaoNaThread>();
}

// Releases the thread object alone; the database transaction stays active and must still be ended.
void TTransacaoFirebird::SoReserva() { pPvNaThread.reset(); }

// Commits, and on failure rolls back before throwing, because a refused commit leaves the
// transaction open on the engine. Either way the object ends without a transaction and `Inicia`
// can be called again.
void TTransacaoFirebird::Comita()
{
  if (!hPvTransacao)
    throw EDatabaseError(QStringLiteral("Invalid transaction Object"));
  ISC_STATUS_ARRAY status{};
  isc_commit_transaction(status, &hPvTransacao);
  if (Falhou(status)) {
    const QString sErro = TextoErro(status);
    // The rollback writes to a status of its own, and the error thrown is the one from the commit.
    ISC_STATUS_ARRAY statusDesfaz{};
    isc_rollback_transaction(statusDesfaz, &hPvTransacao);
    hPvTransacao = 0;
    pPvNaThread.reset();
    throw EDatabaseError(sErro);
  }
  hPvTransacao = 0;
  pPvNaThread.reset();
}

void TTransacaoFirebird::Desfaz()
{
  if (!hPvTransacao)
    throw EDatabaseError(QStringLiteral("Invalid transaction Object"));
  ISC_STATUS_ARRAY status{};
  isc_rollback_transaction(status, &hPvTransacao);
  // Cleared before the status is checked, so that a failed rollback is not tried again by the
  // destructor.
  hPvTransacao = 0;
  pPvNaThread.reset();
  Verifica(status);
}

// ---------------------------------------------------------------- statement

struct TComandoFirebird::TDados
{
  // The connection and the attachment the statement was prepared on.
  QPointer<TSQLConnection> pConexao;
  // Compared with the connection's current value to tell whether the attachment has been reopened
  // since the statement was prepared. A handle from an earlier opening must not be used on the new
  // one.
  quint64 iSerieAbertura = 0;
  isc_stmt_handle hComando = 0;
  bool bConsulta = false;
  bool bCursorAberto = false;
  bool bLinhaUnica = false; // a statement that answers one row without a cursor
  int iLinhasAfetadas = 0;
  // The first column of a type the statement does not read (it does not run; its plan is read).
  QString sColunaIlegivel;
  // The transaction the cursor runs in (its text blobs are read there), and the current row's texts.
  TTransacaoFirebird* pTransacaoCursor = nullptr;
  // One entry per output column, filled by `LeBlobs`; it stays empty for nulls and for columns
  // that are not blobs.
  std::vector<QByteArray> vBlobs;

  // Both areas are owned here and survive `Descarta`, so a later prepare reuses them and replaces
  // one only when it is too small.
  XSQLDA* pEntrada = nullptr;
  XSQLDA* pSaida = nullptr;
  // Types the statement describes for its markers, kept apart from the area each run fills.
  struct TTipo
  {
    short sqltype;
    short sqlscale;
    short sqlsubtype;
    short sqllen;
  };
  // `Liga` overwrites type, length and scale in `pEntrada`, so without this copy a second run
  // would take the previous value's type for the marker's.
  std::vector<TTipo> vTiposEntrada;
  // Per marker: room for a number and for a text; the null indicator.
  struct TValorEntrada
  {
    // Eight bytes hold the largest value stored here, be it a 64-bit integer, a double, a
    // timestamp or a blob id.
    alignas(8) char aNumero[16];
    QByteArray baTexto;
    short iNulo = 0;
  };
  // The input area points into these elements, so the vector must not change size between `Liga`
  // and the execution.
  std::vector<TValorEntrada> vEntrada;
  // `Prepara` points the output area at these buffers once and each fetch writes over them;
  // resizing one later would leave the engine writing to freed memory.
  std::vector<QByteArray> vSaida;
  std::vector<short> vNulosSaida;

  ~TDados()
  {
    Descarta();
    std::free(pEntrada);
    std::free(pSaida);
  }

  // Drops the statement on the engine when its attachment is still the one it was prepared on
  // (statements of an attachment that is gone went with it).
  void Descarta()
  {
    if (hComando && pConexao && pConexao->Connected() && pConexao->SerieAbertura() == iSerieAbertura) {
      ISC_STATUS_ARRAY status{};
      isc_dsql_free_statement(status, &hComando, DSQL_drop);
    }
    hComando = 0;
    bCursorAberto = false;
    bLinhaUnica = false;
  }

  // Closes the cursor but keeps the statement prepared, unlike `Descarta`, which drops it. It does
  // nothing on the engine when no cursor is open, and a pending single row is forgotten.
  void FechaCursor()
  {
    if (bCursorAberto) {
      ISC_STATUS_ARRAY status{};
      isc_dsql_free_statement(status, &hComando, DSQL_close);
      bCursorAberto = false;
    }
    bLinhaUnica = false;
  }
};

TComandoFirebird::TComandoFirebird() : d(std::make_unique<TDados>()) {}

TComandoFirebird::TComandoFirebird(QString sComando) : sPvComando(std::move(sComando)), d(std::make_unique<TDados>()) {}

TComandoFirebird::~TComandoFirebird() = default;

// The old statement is dropped before the text changes; otherwise the next run would find a handle
// and execute the previous command.
void TComandoFirebird::SetComando(const QString& sComando)
{
  Libera();
  sPvComando = sComando;
}

void TComandoFirebird::Libera()
{
  d->Descarta();
  d->iLinhasAfetadas = 0;
}

bool TComandoFirebird::Preparado() const { return d->hComando != 0; }

// Prepares the statement if needed and asks the engine for its plan without running it. This also
// works for a statement with an unreadable column, which `Executa` would refuse. The result is
// empty when the engine answers with no plan.
QString TComandoFirebird::Plano(TTransacaoFirebird& Transacao)
{
  PreparaNaTransacao(Transacao);
  const char aPedido[] = {isc_info_sql_get_plan};
  std::vector<char> vResposta(16384);
  ISC_STATUS_ARRAY status{};
  isc_dsql_sql_info(status, &d->hComando, sizeof aPedido, aPedido, short(vResposta.size()), vResposta.data());
  Verifica(status);
  if (vResposta[0] != isc_info_sql_get_plan)
    return QString();
  // The reply is one item byte, a two-byte length with the low byte first, and then the text.
  // Length bytes 0x2A 0x01 mean 298 characters starting at position 3; the minimum keeps the read
  // inside the buffer.
  const auto iTamanho = qsizetype(isc_vax_integer(vResposta.data() + 1, 2));
  return QString::fromUtf8(vResposta.data() + 3, std::min<qsizetype>(iTamanho, qsizetype(vResposta.size()) - 3))
      .trimmed();
}

// Keeps a statement already prepared on this connection and opening, whatever transaction prepared
// it, and prepares again after a change of either.
void TComandoFirebird::PreparaNaTransacao(TTransacaoFirebird& Transacao)
{
  if (!Transacao.Ativa())
    throw EDatabaseError(QStringLiteral("Invalid transaction Object"));
  TSQLConnection& con = Transacao.Conexao();
  if (d->hComando && (d->pConexao != &con || d->iSerieAbertura != con.SerieAbertura()))
    d->Descarta();
  if (!d->hComando)
    Prepara(Transacao);
}

void TComandoFirebird::Prepara(TTransacaoFirebird& Transacao)
{
  TSQLConnection& con = Transacao.Conexao();
  ISC_STATUS_ARRAY status{};
  isc_db_handle hBanco = Transacao.HandleBanco();
  isc_dsql_allocate_statement(status, &hBanco, &d->hComando);
  if (Falhou(status)) {
    d->hComando = 0;
    throw EDatabaseError(TextoErro(status));
  }
  // Recorded before anything else can fail, because `Descarta` in the handler below compares both
  // and would otherwise leave the new statement allocated on the engine.
  d->pConexao = &con;
  d->iSerieAbertura = con.SerieAbertura();

  try {
    const QByteArray baComando = sPvComando.toUtf8();
    if (!d->pSaida)
      d->pSaida = NovaArea(16);
    // A length of 0 tells the client that the text ends at its null byte. The same call describes
    // the output columns into `pSaida`.
    isc_dsql_prepare(status, Transacao.Handle(), &d->hComando, 0, baComando.constData(), SQL_DIALECT_V6, d->pSaida);
    Verifica(status);
    // With more columns than room, the engine gives the count but not the full description. A
    // statement of 20 columns finds 16 places, so an area of 20 is allocated and described again.
    if (d->pSaida->sqld > d->pSaida->sqln) {
      const short n = d->pSaida->sqld;
      std::free(d->pSaida);
      d->pSaida = NovaArea(n);
      isc_dsql_describe(status, &d->hComando, 1, d->pSaida);
      Verifica(status);
    }
    if (!d->pEntrada)
      d->pEntrada = NovaArea(16);
    isc_dsql_describe_bind(status, &d->hComando, 1, d->pEntrada);
    Verifica(status);
    if (d->pEntrada->sqld > d->pEntrada->sqln) {
      const short n = d->pEntrada->sqld;
      std::free(d->pEntrada);
      d->pEntrada = NovaArea(n);
      isc_dsql_describe_bind(status, &d->hComando, 1, d->pEntrada);
      Verifica(status);
    }

    // Kind of statement: a query opens a cursor.
    const char aPedido[] = {isc_info_sql_stmt_type};
    char aResposta[16];
    isc_dsql_sql_info(status, &d->hComando, sizeof aPedido, aPedido, sizeof aResposta, aResposta);
    Verifica(status);
    int iTipo = 0;
    if (aResposta[0] == isc_info_sql_stmt_type) {
      const short iTamanho = short(isc_vax_integer(aResposta + 1, 2));
      iTipo = int(isc_vax_integer(aResposta + 3, iTamanho));
    }
    // A statement of another kind, or one whose type was not answered, is run without a cursor.
    d->bConsulta = iTipo == isc_info_sql_stmt_select || iTipo == isc_info_sql_stmt_select_for_upd;

    d->vTiposEntrada.clear();
    d->vEntrada.assign(size_t(d->pEntrada->sqld), {});
    for (int i = 0; i < d->pEntrada->sqld; ++i) {
      const XSQLVAR& x = d->pEntrada->sqlvar[i];
      // The lowest bit of `sqltype` only says whether nulls are allowed; it is removed so that the
      // type compares equal to the SQL constants.
      d->vTiposEntrada.push_back({short(x.sqltype & ~1), x.sqlscale, x.sqlsubtype, x.sqllen});
    }
    d->vSaida.assign(size_t(d->pSaida->sqld), {});
    d->vNulosSaida.assign(size_t(d->pSaida->sqld), 0);
    d->vBlobs.assign(size_t(d->pSaida->sqld), {});
    d->sColunaIlegivel.clear();
    for (int i = 0; i < d->pSaida->sqld; ++i) {
      XSQLVAR& x = d->pSaida->sqlvar[i];
      switch (x.sqltype & ~1) {
      case SQL_TEXT:
      case SQL_VARYING:
      case SQL_SHORT:
      case SQL_LONG:
      case SQL_INT64:
      case SQL_FLOAT:
      case SQL_DOUBLE:
      case SQL_D_FLOAT:
      case SQL_TYPE_DATE:
      case SQL_TYPE_TIME:
      case SQL_TIMESTAMP:
      case SQL_BOOLEAN: break;
      case SQL_BLOB:
        if (x.sqlsubtype == isc_blob_text)
          break;
        [[fallthrough]];
      default:
        // Only the first such column is remembered, and nothing is thrown here, so `Plano` still
        // works; `ExecutaNaTransacao` refuses to run.
        if (d->sColunaIlegivel.isEmpty())
          d->sColunaIlegivel = QString::fromUtf8(x.aliasname, x.aliasname_length);
      }
      // A varying text comes with a two-byte length that `sqllen` does not count: a column of 40
      // bytes needs 42.
      d->vSaida[size_t(i)].resize(x.sqllen + 2);
      x.sqldata = d->vSaida[size_t(i)].data();
      x.sqlind = &d->vNulosSaida[size_t(i)];
      // Setting the null bit makes the engine use the indicator for every column, which `Valor`
      // and `LeBlobs` read without looking at the type.
      x.sqltype |= 1;
    }
  } catch (...) {
    // Leaves no half-prepared handle behind, so the next run starts again from the allocation.
    d->Descarta();
    throw;
  }
}

// Binds a value in the exact type the statement described, for integers, exact decimals and
// varying texts. False means that the value does not fit or the type is not handled here; the
// marker's descriptor is then unchanged and `Liga` chooses another form.
bool TComandoFirebird::LigaNoTipoDescrito(int i, const QVariant& v)
{
  XSQLVAR& x = d->pEntrada->sqlvar[i];
  TDados::TValorEntrada& e = d->vEntrada[size_t(i)];
  const TDados::TTipo& tipo = d->vTiposEntrada[size_t(i)];
  // Puts back every descriptor field, since `Liga` may have changed them for the same marker on an
  // earlier run.
  const auto Descrito = [&](char* pDados, bool bNulo) {
    x.sqltype = short(tipo.sqltype | 1);
    x.sqllen = tipo.sqllen;
    x.sqlscale = tipo.sqlscale;
    x.sqlsubtype = tipo.sqlsubtype;
    x.sqldata = pDados;
    x.sqlind = &e.iNulo;
    e.iNulo = bNulo ? -1 : 0;
    return true;
  };
  switch (tipo.sqltype) {
  case SQL_SHORT:
  case SQL_LONG:
  case SQL_INT64: {
    if (v.isNull())
      return Descrito(e.aNumero, true);
    // The engine gives decimal places as a negative scale: with scale -2, the integer 7 is stored
    // as 700 and 12.5 as 1250.
    const std::optional<qint64> iValor = InteiroEscalado(v, -tipo.sqlscale);
    if (!iValor)
      return false;
    if (tipo.sqltype == SQL_SHORT) {
      // The range is checked after scaling: 327.68 with two places is 32768, one more than a short
      // holds.
      if (*iValor < std::numeric_limits<short>::min() || *iValor > std::numeric_limits<short>::max())
        return false;
      const auto iCurto = short(*iValor);
      std::memcpy(e.aNumero, &iCurto, sizeof iCurto);
    } else if (tipo.sqltype == SQL_LONG) {
      if (*iValor < std::numeric_limits<ISC_LONG>::min() || *iValor > std::numeric_limits<ISC_LONG>::max())
        return false;
      const auto iLongo = ISC_LONG(*iValor);
      std::memcpy(e.aNumero, &iLongo, sizeof iLongo);
    } else {
      const ISC_INT64 i64 = *iValor;
      std::memcpy(e.aNumero, &i64, sizeof i64);
    }
    return Descrito(e.aNumero, false);
  }
  case SQL_VARYING: {
    // The marker's whole room, its length first: the same layout on every run.
    if (e.baTexto.size() != 2 + tipo.sqllen)
      e.baTexto.resize(2 + tipo.sqllen);
    if (v.isNull())
      return Descrito(e.baTexto.data(), true);
    const std::optional<qsizetype> iTamanho = TextoUtf8(v, e.baTexto.data() + 2, tipo.sqllen);
    if (!iTamanho)
      return false;
    // The length in front covers the text alone; bytes left after it by an earlier run are not
    // part of the value.
    const auto iTamanhoCurto = ISC_USHORT(*iTamanho);
    std::memcpy(e.baTexto.data(), &iTamanhoCurto, sizeof iTamanhoCurto);
    return Descrito(e.baTexto.data(), false);
  }
  default: return false;
  }
}

namespace {

// The text as a new blob of the transaction: its id.
ISC_QUAD GravaBlob(TTransacaoFirebird& Transacao, const QByteArray& baTexto)
{
  ISC_STATUS_ARRAY status{};
  isc_db_handle hBanco = Transacao.HandleBanco();
  isc_blob_handle hBlob = 0;
  ISC_QUAD id{};
  isc_create_blob2(status, &hBanco, Transacao.Handle(), &hBlob, &id, 0, nullptr);
  Verifica(status);
  // Segments of at most the 65535 bytes a call takes.
  constexpr qsizetype nSegmento = 32768;
  for (qsizetype i = 0; i < baTexto.size(); i += nSegmento) {
    // A text of 70000 bytes goes in pieces of 32768, 32768 and 4464. An empty text skips the loop
    // and leaves an empty blob.
    const auto nTamanho = static_cast<unsigned short>(std::min(nSegmento, baTexto.size() - i));
    isc_put_segment(status, &hBlob, nTamanho, baTexto.constData() + i);
    if (Falhou(status)) {
      ISC_STATUS_ARRAY statusCancela{};
      // Discards the unfinished blob under a separate status, so that the error thrown is still
      // the one from the write.
      isc_cancel_blob(statusCancela, &hBlob);
      Verifica(status);
    }
  }
  isc_close_blob(status, &hBlob);
  Verifica(status);
  return id;
}

// The bytes of a blob, read in the transaction.
QByteArray LeBlob(TTransacaoFirebird& Transacao, ISC_QUAD id)
{
  ISC_STATUS_ARRAY status{};
  isc_db_handle hBanco = Transacao.HandleBanco();
  isc_blob_handle hBlob = 0;
  isc_open_blob2(status, &hBanco, Transacao.Handle(), &hBlob, &id, 0, nullptr);
  Verifica(status);
  QByteArray ba;
  char aSegmento[32768];
  for (;;) {
    unsigned short nLidos = 0;
    const ISC_STATUS iResultado = isc_get_segment(status, &hBlob, &nLidos, sizeof aSegmento, aSegmento);
    // A whole segment, or the part of one the buffer took.
    if (iResultado == 0 || iResultado == isc_segment) {
      ba.append(aSegmento, nLidos);
      continue;
    }
    if (iResultado == isc_segstr_eof)
      break;
    ISC_STATUS_ARRAY statusFecha{};
    isc_close_blob(statusFecha, &hBlob);
    Verifica(status);
  }
  isc_close_blob(status, &hBlob);
  Verifica(status);
  return ba;
}

} // namespace

// Fills the input area with one value per marker, in order, and requires the statement to be
// prepared already. The described type is tried first; otherwise the value's own type is sent and
// the engine converts it. Text for a blob marker is written to the database here, before the
// statement runs.
void TComandoFirebird::Liga(TTransacaoFirebird& Transacao, const std::vector<QVariant>& vValores)
{
  XSQLDA* p = d->pEntrada;
  if (int(vValores.size()) != p->sqld)
    throw EDatabaseError(
        QStringLiteral("O comando espera %1 valores e recebeu %2.").arg(p->sqld).arg(int(vValores.size())));
  for (int i = 0; i < p->sqld; ++i) {
    XSQLVAR& x = p->sqlvar[i];
    TDados::TValorEntrada& e = d->vEntrada[size_t(i)];
    const TDados::TTipo& tipo = d->vTiposEntrada[size_t(i)];
    const QVariant& v = vValores[size_t(i)];
    if (LigaNoTipoDescrito(i, v))
      continue;
    x.sqlind = &e.iNulo;
    x.sqldata = e.aNumero;
    // Scale and subtype may remain from an earlier run or from the description, and a leftover
    // scale would change the value of a plain number.
    x.sqlscale = 0;
    x.sqlsubtype = 0;
    if (v.isNull()) {
      // A null of any type: the value is not read.
      e.iNulo = -1;
      x.sqltype = SQL_TEXT | 1;
      x.sqllen = 0;
      continue;
    }
    e.iNulo = 0;
    const auto Texto = [&](const QByteArray& ba) {
      if (tipo.sqltype == SQL_BLOB) {
        const ISC_QUAD id = GravaBlob(Transacao, ba);
        std::memcpy(e.aNumero, &id, sizeof id);
        x.sqltype = SQL_BLOB | 1;
        x.sqllen = sizeof(ISC_QUAD);
        x.sqlsubtype = tipo.sqlsubtype;
        return;
      }
      if (ba.size() > std::numeric_limits<short>::max())
        throw EDatabaseError(QStringLiteral("O valor %1 do comando tem %2 bytes, mais do que os %3 que o banco aceita "
                                            "num texto.")
                                 .arg(i + 1)
                                 .arg(ba.size())
                                 .arg(std::numeric_limits<short>::max()));
      // The marker keeps the bytes itself, because the engine reads them at execution, after the
      // caller's temporary has gone.
      e.baTexto = ba;
      x.sqltype = SQL_TEXT | 1;
      x.sqllen = short(ba.size());
      x.sqldata = e.baTexto.data();
      // Texts bound to text columns keep the column's character set; others are the engine's to read.
      x.sqlsubtype = (tipo.sqltype == SQL_TEXT || tipo.sqltype == SQL_VARYING) ? tipo.sqlsubtype : 0;
    };
    const auto Inteiro64 = [&](qint64 iValor, short iEscala) {
      std::memcpy(e.aNumero, &iValor, sizeof iValor);
      x.sqltype = SQL_INT64 | 1;
      x.sqllen = sizeof(ISC_INT64);
      x.sqlscale = iEscala;
    };
    const auto Duplo = [&](double dValor) {
      std::memcpy(e.aNumero, &dValor, sizeof dValor);
      x.sqltype = SQL_DOUBLE | 1;
      x.sqllen = sizeof(double);
    };

    switch (v.typeId()) {
    case QMetaType::QString: Texto(v.toString().toUtf8()); continue;
    case QMetaType::QByteArray: Texto(v.toByteArray()); continue;
    case QMetaType::QDate: {
      // The engine counts days from its own day 0: 2000-01-01 has Julian day 2451545 and is sent
      // as 51544.
      const ISC_DATE iData = ISC_DATE(v.toDate().toJulianDay() - iDiaZero);
      std::memcpy(e.aNumero, &iData, sizeof iData);
      x.sqltype = SQL_TYPE_DATE | 1;
      x.sqllen = sizeof(ISC_DATE);
      continue;
    }
    case QMetaType::QTime: {
      // Engine times count ten-thousandths of a second, so 01:00:00 is 3600000 milliseconds and is
      // sent as 36000000.
      const ISC_TIME iHora = ISC_TIME(v.toTime().msecsSinceStartOfDay() * 10);
      std::memcpy(e.aNumero, &iHora, sizeof iHora);
      x.sqltype = SQL_TYPE_TIME | 1;
      x.sqllen = sizeof(ISC_TIME);
      continue;
    }
    case QMetaType::QDateTime: {
      const QDateTime dt = v.toDateTime();
      ISC_TIMESTAMP ts;
      // Date and time are taken as the value itself shows them, with no conversion between time
      // zones.
      ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - iDiaZero);
      ts.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay() * 10);
      std::memcpy(e.aNumero, &ts, sizeof ts);
      x.sqltype = SQL_TIMESTAMP | 1;
      x.sqllen = sizeof(ISC_TIMESTAMP);
      continue;
    }
    case QMetaType::Bool:
      if (tipo.sqltype == SQL_BOOLEAN) {
        e.aNumero[0] = v.toBool() ? 1 : 0;
        x.sqltype = SQL_BOOLEAN | 1;
        x.sqllen = 1;
      } else {
        Inteiro64(v.toBool() ? 1 : 0, 0);
      }
      continue;
    case QMetaType::Float:
    case QMetaType::Double: {
      const double dValor = v.toDouble();
      // A decimal gets here after failing the narrower described type. For a short with two
      // places, 327.68 is sent as the 64-bit integer 32768 with scale -2, and the engine decides
      // whether to accept it.
      const bool bInteiro = tipo.sqltype == SQL_SHORT || tipo.sqltype == SQL_LONG || tipo.sqltype == SQL_INT64;
      // Decimals of an exact column: scaled here, to the column's places, halves away from zero.
      if (bInteiro && tipo.sqlscale < 0 && std::isfinite(dValor) &&
          std::fabs(dValor) < 9e18 / double(PotenciaDez(-tipo.sqlscale)))
        Inteiro64(std::llround(dValor * double(PotenciaDez(-tipo.sqlscale))), tipo.sqlscale);
      else
        Duplo(dValor);
      continue;
    }
    default: break;
    }
    // The remaining types go as a 64-bit integer when Qt can convert them, and as text when it
    // cannot.
    bool bOk = false;
    const qint64 iValor = v.toLongLong(&bOk);
    if (bOk)
      Inteiro64(iValor, 0);
    else
      Texto(v.toString().toUtf8());
  }
}

// Runs the command and reports a database error to the connection, with the text and values,
// before passing the same exception on. Preparing and binding are covered too, not just the
// execution.
void TComandoFirebird::Executa(TTransacaoFirebird& Transacao, const std::vector<QVariant>& vValores)
{
  try {
    ExecutaNaTransacao(Transacao, vValores);
  } catch (const EDatabaseError& e) {
    Transacao.Conexao().FalhaComando(e.Mensagem(), sPvComando, vValores);
    throw;
  }
}

void TComandoFirebird::ExecutaNaTransacao(TTransacaoFirebird& Transacao, const std::vector<QVariant>& vValores)
{
  // Reset before anything can fail, so a failed run does not show the count of the previous one.
  d->iLinhasAfetadas = 0;
  PreparaNaTransacao(Transacao);
  if (!d->sColunaIlegivel.isEmpty())
    throw EDatabaseError(QStringLiteral("A coluna %1 é de um tipo que este comando não lê.").arg(d->sColunaIlegivel));
  // A cursor still open from the last run must be closed before the statement can be executed
  // again.
  d->FechaCursor();
  Liga(Transacao, vValores);
  TMonitorSQL::Registra(Transacao.Conexao().Banco().driver(), sPvComando);

  ISC_STATUS_ARRAY status{};
  if (d->bConsulta) {
    isc_dsql_execute(status, Transacao.Handle(), &d->hComando, 1, d->pEntrada);
    Verifica(status);
    d->bCursorAberto = true;
    // The pointer is not owned: the transaction object must stay alive and active while `Proxima`
    // reads rows. A query returns here, so its affected rows stay 0.
    d->pTransacaoCursor = &Transacao;
    return;
  }
  if (d->pSaida->sqld > 0) {
    // A statement that answers one row (RETURNING, a procedure): the row is read now, its text
    // blobs with it.
    isc_dsql_execute2(status, Transacao.Handle(), &d->hComando, 1, d->pEntrada, d->pSaida);
    Verifica(status);
    LeBlobs(Transacao);
    d->bLinhaUnica = true;
  } else {
    isc_dsql_execute(status, Transacao.Handle(), &d->hComando, 1, d->pEntrada);
    Verifica(status);
  }

  const char aPedido[] = {isc_info_sql_records};
  char aResposta[64];
  isc_dsql_sql_info(status, &d->hComando, sizeof aPedido, aPedido, sizeof aResposta, aResposta);
  Verifica(status);
  if (aResposta[0] == isc_info_sql_records) {
    // After a three-byte header come entries of one item byte, a two-byte length and the value, up
    // to the end mark. Insert, update and delete counts are added together and the count of rows
    // selected is skipped.
    const char* p = aResposta + 3;
    const char* pFim = aResposta + sizeof aResposta;
    while (p < pFim && *p != isc_info_end) {
      const char iItem = *p++;
      const short iTamanho = short(isc_vax_integer(p, 2));
      p += 2;
      const int iValor = int(isc_vax_integer(p, iTamanho));
      p += iTamanho;
      if (iItem == isc_info_req_update_count || iItem == isc_info_req_insert_count ||
          iItem == isc_info_req_delete_count)
        d->iLinhasAfetadas += iValor;
    }
  }
}

// Makes the next row current and returns false when there is none or nothing was run. At the end
// of the rows or on an error the cursor is closed, so further calls return false.
bool TComandoFirebird::Proxima()
{
  if (d->bLinhaUnica) {
    // The one row was read by the run; it is current until the next call.
    d->bLinhaUnica = false;
    return true;
  }
  if (!d->bCursorAberto)
    return false;
  ISC_STATUS_ARRAY status{};
  const ISC_STATUS iResultado = isc_dsql_fetch(status, &d->hComando, 1, d->pSaida);
  // The fetch returns 100 when the rows have run out, which is not an error.
  if (iResultado == 100) {
    d->FechaCursor();
    return false;
  }
  if (Falhou(status)) {
    const QString sErro = TextoErro(status);
    d->FechaCursor();
    throw EDatabaseError(sErro);
  }
  try {
    LeBlobs(*d->pTransacaoCursor);
  } catch (const EDatabaseError&) {
    d->FechaCursor();
    throw;
  }
  return true;
}

// A fetched row holds only the ids of its blobs; their contents are read here, while the
// transaction is active, so that `Valor` needs no access to the database.
void TComandoFirebird::LeBlobs(TTransacaoFirebird& Transacao)
{
  for (int i = 0; i < d->pSaida->sqld; ++i) {
    const XSQLVAR& x = d->pSaida->sqlvar[i];
    if ((x.sqltype & ~1) != SQL_BLOB)
      continue;
    QByteArray& ba = d->vBlobs[size_t(i)];
    // Cleared before the null test, so a null does not show the text of the previous row.
    ba.clear();
    if (*x.sqlind < 0)
      continue;
    ISC_QUAD id;
    std::memcpy(&id, x.sqldata, sizeof id);
    ba = LeBlob(Transacao, id);
  }
}

void TComandoFirebird::Fecha() { d->FechaCursor(); }

// The count comes from the last description and is 0 before the first prepare; `Libera` does not
// reset it.
int TComandoFirebird::Colunas() const { return d->pSaida ? d->pSaida->sqld : 0; }

int TComandoFirebird::LinhasAfetadas() const { return d->iLinhasAfetadas; }

// Converts column `i`, counted from 0, of the current row. A null, an index out of range or an
// unknown type gives an invalid variant.
QVariant TComandoFirebird::Valor(int i) const
{
  if (!d->pSaida || i < 0 || i >= d->pSaida->sqld)
    return QVariant();
  const XSQLVAR& x = d->pSaida->sqlvar[i];
  if (*x.sqlind < 0)
    return QVariant();
  const char* p = x.sqldata;
  const auto Escalado = [&](qint64 iValor) -> QVariant {
    // A stored 1250 with scale -2 is returned as the double 12.5.
    if (x.sqlscale < 0)
      return double(iValor) / double(PotenciaDez(-x.sqlscale));
    return iValor;
  };
  switch (x.sqltype & ~1) {
  case SQL_TEXT: {
    qsizetype n = x.sqllen;
    // Fixed-length texts arrive padded with spaces to the full column width, so trailing spaces
    // are dropped, including those that were stored on purpose.
    while (n > 0 && p[n - 1] == ' ')
      --n;
    return QString::fromUtf8(p, n);
  }
  case SQL_VARYING: {
    short n;
    // The first two bytes hold the text's length. Values are copied out with `memcpy` because the
    // buffer is plain bytes, with no promise of a typed object there.
    std::memcpy(&n, p, sizeof n);
    return QString::fromUtf8(p + 2, n);
  }
  case SQL_SHORT: {
    short iValor;
    std::memcpy(&iValor, p, sizeof iValor);
    return x.sqlscale < 0 ? Escalado(iValor) : QVariant(int(iValor));
  }
  case SQL_LONG: {
    ISC_LONG iValor;
    std::memcpy(&iValor, p, sizeof iValor);
    return x.sqlscale < 0 ? Escalado(iValor) : QVariant(int(iValor));
  }
  case SQL_INT64: {
    ISC_INT64 iValor;
    std::memcpy(&iValor, p, sizeof iValor);
    return x.sqlscale < 0 ? Escalado(iValor) : QVariant(qlonglong(iValor));
  }
  case SQL_FLOAT: {
    float fValor;
    std::memcpy(&fValor, p, sizeof fValor);
    return double(fValor);
  }
  case SQL_DOUBLE:
  case SQL_D_FLOAT: {
    double dValor;
    std::memcpy(&dValor, p, sizeof dValor);
    return dValor;
  }
  case SQL_TYPE_DATE: {
    ISC_DATE iData;
    std::memcpy(&iData, p, sizeof iData);
    return QDate::fromJulianDay(qint64(iData) + iDiaZero);
  }
  case SQL_TYPE_TIME: {
    ISC_TIME iHora;
    std::memcpy(&iHora, p, sizeof iHora);
    // The division drops the digit below the millisecond, which QTime cannot hold: 12345 units
    // become 1234 milliseconds.
    return QTime::fromMSecsSinceStartOfDay(int(iHora / 10));
  }
  case SQL_TIMESTAMP: {
    ISC_TIMESTAMP ts;
    std::memcpy(&ts, p, sizeof ts);
    return DataHoraLocal(QDate::fromJulianDay(qint64(ts.timestamp_date) + iDiaZero),
                         QTime::fromMSecsSinceStartOfDay(int(ts.timestamp_time / 10)));
  }
  case SQL_BOOLEAN: return bool(p[0]);
  // The output buffer has only the blob's id; the text comes from what `LeBlobs` stored for this
  // row.
  case SQL_BLOB: return QString::fromUtf8(d->vBlobs[size_t(i)]);
  default: return QVariant();
  }
}

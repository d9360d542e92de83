/*
 * Runs an invoice's statements on one of two routes, the Firebird client or the connection's own
 * transaction with Qt's statements. Inicia picks the route and records it in one of two flags;
 * Executa copies that choice into the statement, and reading rows, closing and counting then
 * follow it. A transaction has to be started before a statement is executed in it, and a statement
 * executed before its rows are read.
 */
#include "updater/ComandoPreparado.h"

#include "db/Conexao.h"

TTransacaoAtualizacao::TTransacaoAtualizacao(TdmConexao& con) : conPv(con), trPvFirebird(*con.SQLConnection()) {}

bool TTransacaoAtualizacao::Inicia(QString& sErro)
{
  bPvFirebird = bPvConexao = false;
  if (bClienteFirebird && ConexaoFirebird(*conPv.SQLConnection())) {
    try {
      trPvFirebird.Inicia();
      bPvFirebird = true;
      return true;
    } catch (const EDatabaseError& e) {
      sErro = e.Mensagem();
      return false;
    }
  }
  if (!conPv.IniciaTransacao()) {
    sErro = conPv.GetMensagemErro();
    return false;
  }
  bPvConexao = true;
  return true;
}

bool TTransacaoAtualizacao::Comita(QString& sErro)
{
  if (bPvFirebird) {
    // Lowered before the commit is tried, so Ativa() is false after either outcome and a later
    // Desfaz() does nothing.
    bPvFirebird = false;
    try {
      trPvFirebird.Comita();
      return true;
    } catch (const EDatabaseError& e) {
      sErro = e.Mensagem();
      return false;
    }
  }
  bPvConexao = false;
  if (!conPv.ComitaTransacao()) {
    sErro = conPv.GetMensagemErro();
    return false;
  }
  return true;
}

void TTransacaoAtualizacao::Desfaz()
{
  if (bPvFirebird) {
    bPvFirebird = false;
    try {
      trPvFirebird.Desfaz();
    } catch (const EDatabaseError&) {
      // The transaction is over either way.
    }
    return;
  }
  if (bPvConexao) {
    bPvConexao = false;
    if (conPv.EmTransacao())
      conPv.RollbackTransacao();
  }
}

bool TTransacaoAtualizacao::Ativa() const { return bPvFirebird || bPvConexao; }

void TComandoAtualizacao::SetComando(const QString& sComando)
{
  qtPv.SetComando(sComando);
  fbPv.SetComando(sComando);
  // The query belongs to qtPv, and a pointer from the previous text must not be read after the
  // change.
  pPvQuery = nullptr;
}

void TComandoAtualizacao::Executa(TTransacaoAtualizacao& Transacao, const std::vector<QVariant>& vValores)
{
  bPvFirebird = Transacao.Firebird();
  // Cleared before the run: if Executa raises on the Qt route, Proxima() answers false instead of
  // reading the previous query.
  pPvQuery = nullptr;
  if (bPvFirebird)
    fbPv.Executa(Transacao.TransacaoFirebird(), vValores);
  else
    pPvQuery = &qtPv.Executa(*Transacao.Conexao().SQLConnection(), vValores);
}

bool TComandoAtualizacao::Proxima()
{
  if (bPvFirebird)
    return fbPv.Proxima();
  return pPvQuery && pPvQuery->next();
}

QVariant TComandoAtualizacao::Valor(int i) const
{
  if (bPvFirebird)
    return fbPv.Valor(i);
  return pPvQuery ? pPvQuery->value(i) : QVariant();
}

void TComandoAtualizacao::Fecha()
{
  if (bPvFirebird)
    fbPv.Fecha();
  else if (pPvQuery)
    pPvQuery->finish();
}

void TComandoAtualizacao::Libera()
{
  qtPv.Libera();
  fbPv.Libera();
  pPvQuery = nullptr;
}

int TComandoAtualizacao::LinhasAfetadas() const { return bPvFirebird ? fbPv.LinhasAfetadas() : qtPv.LinhasAfetadas(); }

QString MarcadoresLista(qsizetype n)
{
  QString s;
  s.reserve(n * 3);
  for (qsizetype i = 0; i < n; ++i)
    s += i ? QStringLiteral(", ?") : QStringLiteral("?");
  return s;
}

std::optional<QVariant> ValorCodigo(const QString& sCodigo, int iMinDigitos, int iMaxDigitos)
{
  const QStringView s = QStringView(sCodigo).trimmed();
  // An empty code gives a null of type int, which still counts as a value; nullopt is kept for a
  // refusal.
  if (s.isEmpty())
    return QVariant(QMetaType::fromType<int>());
  if (s.size() < iMinDigitos || s.size() > iMaxDigitos)
    return std::nullopt;
  int iValor = 0;
  for (const QChar c : s) {
    if (c < u'0' || c > u'9')
      return std::nullopt;
    // "5102" builds up as 5, 51, 510, 5102; "060" gives 60. An int holds any 9 digits, so
    // iMaxDigitos must not exceed 9.
    iValor = iValor * 10 + (c.unicode() - u'0');
  }
  return QVariant(iValor);
}

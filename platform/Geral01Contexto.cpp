/*
 * Runs statements for the library, turns their failures into EGeral01 marked as conflict or not,
 * and keeps the sessions by id. The conflict mark drives the retries: ComTransacaoGeral01 repeats
 * its body in a new transaction while the failure is a conflict and the transaction is its own. A
 * transaction opened by the caller is joined instead, and its commit or rollback stays with the
 * caller. GravaMensagemGeral01 builds on these pieces.
 */
#include "platform/Geral01Contexto.h"

#include <atomic>

#include <QSqlError>
#include <QThread>

namespace {

// Firebird's SQL codes for a row another transaction holds or changed (-913 deadlock/update
// conflict, -901 lock conflict on no-wait) and for a duplicate key (-803).
bool EhConflito(const QSqlError& erro)
{
  const QString sCodigo = erro.nativeErrorCode();
  // A duplicate key counts as a conflict because another connection may have just inserted the
  // same row; a new try can then find that row and take another path.
  if (sCodigo == u"-913" || sCodigo == u"-803")
    return true;
  // The lock conflict is recognised by its text alone, as its code is not tested above.
  const QString sTexto = erro.databaseText();
  return sTexto.contains(u"update conflicts", Qt::CaseInsensitive) ||
         sTexto.contains(u"lock conflict", Qt::CaseInsensitive) ||
         sTexto.contains(u"violation of PRIMARY or UNIQUE KEY", Qt::CaseInsensitive);
}

QString TextoErro(const QSqlError& erro)
{
  const QString sBanco = erro.databaseText().trimmed();
  return sBanco.isEmpty() ? erro.text() : sBanco;
}

} // namespace

// Whether a transaction is already open is read before one is started; that answer decides for the
// whole life of the object who commits and rolls back.
TTransacaoGeral01::TTransacaoGeral01(TConexaoGeral01& conexao) : conexaoPv(conexao), bPvPropria(!conexao.EmTransacao())
{
  if (bPvPropria)
    conexaoPv.IniciaTransacao();
}

TTransacaoGeral01::~TTransacaoGeral01()
{
  if (bPvPropria && !bPvConcluida) {
    // This may run while another exception is unwinding the stack, and one leaving the destructor
    // would end the program.
    try {
      conexaoPv.RollbackTransacao();
    } catch (...) {
      // The call already fails with its own error.
    }
  }
}

void TTransacaoGeral01::Conclui()
{
  if (bPvPropria && !bPvConcluida)
    conexaoPv.ComitaTransacao();
  // Set only after the commit returns: a commit that throws leaves it false, and the destructor
  // then rolls back.
  bPvConcluida = true;
}

namespace {

std::atomic<void (*)(const QSqlDriver*, const QString&)> fRegistroComandos = nullptr;

// Prepares the statement on q, binds the values in order and runs it.
template <class TValores>
void PreparaEExecuta(QSqlQuery& q, const QString& sComando, const TValores& lValores)
{
  // Must be set before the statement runs. The rows can then only be read forwards, with next().
  q.setForwardOnly(true);
  // The hook is told before the prepare, so statements that fail and those repeated by a retry are
  // reported too.
  if (const auto fRegistra = fRegistroComandos.load(std::memory_order_relaxed))
    fRegistra(q.driver(), sComando);
  if (!q.prepare(sComando))
    throw EGeral01(TextoErro(q.lastError()), EhConflito(q.lastError()));
  // Binding is by position: the values must come in the order of the question marks in the
  // statement.
  for (const QVariant& v : lValores)
    q.addBindValue(v);
  if (!q.exec())
    throw EGeral01(TextoErro(q.lastError()), EhConflito(q.lastError()));
}

} // namespace

void DefineRegistroComandosGeral01(void (*fRegistra)(const QSqlDriver*, const QString&))
{
  fRegistroComandos = fRegistra;
}

QSqlQuery ExecutaGeral01(const QSqlDatabase& db, const QString& sComando, std::initializer_list<QVariant> lValores)
{
  QSqlQuery q(db);
  PreparaEExecuta(q, sComando, lValores);
  return q;
}

QSqlQuery ExecutaGeral01(const QSqlDatabase& db, const QString& sComando, const std::vector<QVariant>& lValores)
{
  QSqlQuery q(db);
  PreparaEExecuta(q, sComando, lValores);
  return q;
}

QSqlQuery& TConexaoGeral01::ExecutaMantido(const QString& sComando, const std::vector<QVariant>& vValores)
{
  // The emplace destroys the previous query, so the reference returned here is good only until the
  // next call on the same connection.
  PreparaEExecuta(qPvAvulsa.emplace(Banco()), sComando, vValores);
  return *qPvAvulsa;
}

void ComTransacaoGeral01(TConexaoGeral01& conexao, const std::function<void()>& fCorpo)
{
  constexpr int iTentativas = 20;
  for (int iTentativa = 1;; ++iTentativa) {
    // Created inside the loop so that each try has its own transaction; the one before was rolled
    // back by the destructor.
    TTransacaoGeral01 transacao(conexao);
    try {
      fCorpo();
      // Inside the try as well, so a conflict raised only at the commit is retried like one from
      // the body. The body can therefore run up to 20 times and must set its results afresh on
      // each run.
      transacao.Conclui();
      return;
    } catch (const EGeral01& e) {
      // Inside the caller's transaction a conflict cannot be retried: its snapshot stays.
      if (!e.Conflito() || !transacao.Propria() || iTentativa == iTentativas)
        throw;
    }
    // The pause grows with each try: 5 ms, 10 ms and so on up to 95 ms, at most 950 ms in all
    // before the last failure is thrown.
    QThread::msleep(unsigned(5 * iTentativa));
  }
}

void TConexaoGeral01::GravaApartado(const std::function<void(TEscritaApartadaGeral01&)>&)
{
  throw EGeral01(QStringLiteral("Esta conexão não grava à parte da transação aberta."));
}

void GravaApartadoGeral01(TConexaoGeral01& conexao, const std::function<void(TEscritaApartadaGeral01&)>& fEscrita)
{
  // A row held only for a moment (another workstation taking the same message) is tried again;
  // one the caller's own transaction holds stays held, so the tries are few.
  constexpr int iTentativas = 5;
  for (int iTentativa = 1;; ++iTentativa) {
    try {
      conexao.GravaApartado(fEscrita);
      return;
    } catch (const EGeral01& e) {
      if (!e.Conflito() || iTentativa == iTentativas)
        throw;
    }
    // Pauses of 10, 20, 30 and 40 ms, so a lasting conflict is thrown after about 100 ms of
    // waiting.
    QThread::msleep(unsigned(10 * iTentativa));
  }
}

const TAplicacaoGeral01& TSessaoGeral01::Aplicacao() const
{
  if (!pAplicacao)
    throw EGeral01(QStringLiteral("Biblioteca sem a aplicação: falta chamar a atualização da sessão."));
  return *pAplicacao;
}

TConexaoGeral01& TSessaoGeral01::Conexao() const
{
  if (!pConexao)
    throw EGeral01(
        QStringLiteral("Biblioteca sem conexão com o banco de dados: falta chamar a atualização da sessão."));
  return *pConexao;
}

TSessoesGeral01::TSessoesGeral01(QString sBiblioteca, QString sVersao)
    : sPvBiblioteca(std::move(sBiblioteca)), sPvVersao(std::move(sVersao))
{}

bool TSessoesGeral01::Inicia(const QString& sVersaoBD, int iIDSessao)
{
  // On a mismatch nothing is touched: a session already open under this id stays as it was.
  if (!VersaoBDCompativel(sVersaoBD, sPvVersao))
    return false;
  mapPvSessoes[iIDSessao] = TSessaoGeral01{};
  return true;
}

void TSessoesGeral01::Finaliza(int iIDSessao) { mapPvSessoes.erase(iIDSessao); }

void TSessoesGeral01::Atualiza(const TAplicacaoGeral01& aplicacao, TConexaoGeral01& conexao, int iIDSessao)
{
  TSessaoGeral01& sessao = Sessao(iIDSessao);
  // Only the addresses are kept, so the caller must keep both objects alive while the session may
  // still use them.
  sessao.pAplicacao = &aplicacao;
  sessao.pConexao = &conexao;
}

TSessaoGeral01& TSessoesGeral01::Sessao(int iIDSessao)
{
  // Looked up with find because operator[] would quietly create an empty session for an unknown
  // id.
  const auto it = mapPvSessoes.find(iIDSessao);
  if (it == mapPvSessoes.end())
    throw EGeral01(QStringLiteral("Sessão [%1] da biblioteca %2 não iniciada.").arg(iIDSessao).arg(sPvBiblioteca));
  return it->second;
}

bool VersaoBDCompativel(const QString& sVersaoBD, const QString& sVersaoBiblioteca)
{
  const QString sBanco = sVersaoBD.trimmed();
  // A database that tells no version is accepted by any library version.
  if (sBanco.isEmpty())
    return true;
  const QStringList lBanco = sBanco.split(u'.');
  const QStringList lBiblioteca = sVersaoBiblioteca.split(u'.');
  if (lBanco.size() < 2 || lBiblioteca.size() < 2)
    return false;
  // Only the first two parts count, and they are compared as text: "2025.01.7" fits library
  // "2025.01.1", while "2025.1.1" does not.
  return lBanco[0].trimmed() == lBiblioteca[0] && lBanco[1].trimmed() == lBiblioteca[1];
}

void GravaMensagemGeral01(TSessaoGeral01& sessao, int iUsuarioOrigem, int iUsuarioDestino, const QString& sAssunto,
                          const QString& sMensagem)
{
  TConexaoGeral01& conexao = sessao.Conexao();
  // Read once, outside the body, so a retry starts from the instant already reached and can only
  // move forwards.
  QDateTime dtMensagem = sessao.Aplicacao().DataHora(false, true);
  ComTransacaoGeral01(conexao, [&] {
    const QSqlDatabase db = conexao.Banco();
    // A row is keyed by its instant, sender and recipient: take the next free millisecond.
    QSqlQuery qUltima =
        ExecutaGeral01(db,
                       QStringLiteral("select max(DTA_MENSAGEM) from GER_MENSAGEM "
                                      "where USUARIO_ORIGEM = ? and USUARIO_DESTINO = ? and DTA_MENSAGEM >= ?"),
                       {iUsuarioOrigem, iUsuarioDestino, dtMensagem});
    // The new row goes after the latest one of the pair, not into a gap: with .500 wanted and .502
    // the latest stored, it takes .503. If another connection takes that instant first, the
    // duplicate key makes the body run again.
    if (qUltima.next() && !qUltima.value(0).isNull())
      dtMensagem = qUltima.value(0).toDateTime().addMSecs(1);
    ExecutaGeral01(db,
                   QStringLiteral("insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, "
                                  "MENSAGEM, SITUACAO) values (?, ?, ?, ?, ?, 'N')"),
                   {iUsuarioOrigem, iUsuarioDestino, dtMensagem, sAssunto.left(40), sMensagem});
  });
}

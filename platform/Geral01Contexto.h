#pragma once
// What the companion libraries (our VQGeral01 and VQPecas01) are handed by the data modules
// before every call: a view of the application object and a view of the database connection.
// The libraries sit below the application and database layers, so they see both through these
// two small interfaces; the data modules implement them over TAplicacao and TSQLConnection.
//
// Statements of the libraries run inside the caller's open transaction when there is one;
// otherwise each library call opens, commits (or rolls back) a transaction of its own.

#include <QDateTime>
#include <QJsonValue>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

// The application object as the libraries read it.
class TAplicacaoGeral01
{
public:
  virtual ~TAplicacaoGeral01() = default;
  virtual int Empresa() const = 0;
  virtual int Revenda() const = 0;
  virtual int Usuario() const = 0;
  // "ORACLE", "SQLSERVER", "INTERBASE" or "DB2".
  virtual QString BancoDados() const = 0;
  // The application clock: the database server's time, on the processing date unless
  // bDataBanco, shifted by the configured hour difference when bFusoHorario.
  virtual QDateTime DataHora(bool bDataBanco, bool bFusoHorario) const = 0;
  // The whole of a dealership's certificate file, read as the program reads every file a setting
  // names; false, with the reason in sMotivo, when it is not read.
  virtual bool LeCertificado(const QString& sArquivo, QByteArray& baConteudo, QString& sMotivo) const = 0;
};

// The statements of a write kept apart from the open transaction (TConexaoGeral01::GravaApartado).
// Both raise EGeral01 with the database's text.
class TEscritaApartadaGeral01
{
public:
  virtual ~TEscritaApartadaGeral01() = default;
  // Runs a statement ("?" markers, the values bound in order); answers the rows it wrote.
  virtual int Executa(const QString& sComando, const std::vector<QVariant>& vValores) = 0;
  // The first row of a query; nullopt when it has none.
  virtual std::optional<std::vector<QVariant>> PrimeiraLinha(const QString& sComando,
                                                             const std::vector<QVariant>& vValores) = 0;
};

// A database connection as the libraries use it.
class TConexaoGeral01
{
public:
  virtual ~TConexaoGeral01() = default;
  // The open Qt connection.
  virtual QSqlDatabase Banco() const = 0;
  virtual bool EmTransacao() const = 0;
  virtual void IniciaTransacao() = 0;
  virtual void ComitaTransacao() = 0;
  virtual void RollbackTransacao() = 0;
  // Runs a statement the library runs again and again on the main road (the lookups of every
  // invoice item), the values bound in order to its "?" markers, inside the transaction that
  // is open. The rows are read before the next run of the same statement. A connection of the
  // database layer keeps the statement prepared for as long as its transaction lasts; this
  // default prepares it on every run. Throws EGeral01 with the database's text.
  virtual QSqlQuery& ExecutaMantido(const QString& sComando, const std::vector<QVariant>& vValores);
  // A write that a rollback of the caller's transaction must not undo: fEscrita runs its
  // statements on a connection of their own, in one transaction committed when it returns
  // (rolled back when it raises). A row that an open transaction holds, the caller's included,
  // is not waited for where the database kind allows it (all but Oracle): the statement raises
  // EGeral01, a conflict, at once. What it sees is the
  // committed state of the database, not the caller's uncommitted work. This default refuses
  // (EGeral01): a connection view that can open a connection of its own overrides it.
  virtual void GravaApartado(const std::function<void(TEscritaApartadaGeral01&)>& fEscrita);

private:
  std::optional<QSqlQuery> qPvAvulsa;
};

// The message channel a library may talk to the user through ("mtError#$#texto").
using TCallbackGeral01 = std::function<QJsonValue(const QJsonValue&)>;

// Failure of a library call: the database's text, or the library's own Portuguese message.
class EGeral01 : public std::runtime_error
{
public:
  explicit EGeral01(const QString& sMensagem, bool bConflito = false)
      : std::runtime_error(sMensagem.toStdString()), sPvMensagem(sMensagem), bPvConflito(bConflito)
  {}
  const QString& Mensagem() const { return sPvMensagem; }
  // The row was being changed by another connection (lock, update conflict or duplicate key):
  // retrying in a new transaction may succeed.
  bool Conflito() const { return bPvConflito; }

private:
  QString sPvMensagem;
  bool bPvConflito;
};

// A request that left for an outside service and got no answer that tells its outcome (no
// reply once it was sent, an answer without its status): the service may have taken it.
class ESemConfirmacaoGeral01 : public EGeral01
{
public:
  using EGeral01::EGeral01;
};

// One library call's transaction: the caller's when it holds one, else one of our own that
// Conclui commits and the destructor rolls back when the call did not get that far.
class TTransacaoGeral01
{
public:
  explicit TTransacaoGeral01(TConexaoGeral01& conexao);
  ~TTransacaoGeral01();
  TTransacaoGeral01(const TTransacaoGeral01&) = delete;
  TTransacaoGeral01& operator=(const TTransacaoGeral01&) = delete;

  bool Propria() const { return bPvPropria; }
  void Conclui();

private:
  TConexaoGeral01& conexaoPv;
  bool bPvPropria;
  bool bPvConcluida = false;
};

// Where the statements ExecutaGeral01 sends are reported, with the driver of their connection:
// the database layer's statement trace, installed by whoever hands the libraries a connection
// (the general module's connection view). Nothing is reported before.
void DefineRegistroComandosGeral01(void (*fRegistra)(const QSqlDriver*, const QString&));

// Prepares sComando ("?" markers) on the connection, binds the values in order and runs it.
// Throws EGeral01 with the database's text.
QSqlQuery ExecutaGeral01(const QSqlDatabase& db, const QString& sComando, std::initializer_list<QVariant> lValores);
QSqlQuery ExecutaGeral01(const QSqlDatabase& db, const QString& sComando, const std::vector<QVariant>& lValores);

// Runs fCorpo in the caller's transaction, or in transactions of its own retried a few times
// while the database reports a conflict with another connection.
void ComTransacaoGeral01(TConexaoGeral01& conexao, const std::function<void()>& fCorpo);

// Runs fEscrita apart from the caller's transaction (TConexaoGeral01::GravaApartado), a few
// times while another transaction holds a row it writes.
void GravaApartadoGeral01(TConexaoGeral01& conexao, const std::function<void(TEscritaApartadaGeral01&)>& fEscrita);

// The session of one library: the application and connection views handed by the last
// DLL_AtualizaTAplicacao... call (they must outlive the calls that follow it).
struct TSessaoGeral01
{
  const TAplicacaoGeral01* pAplicacao = nullptr;
  TConexaoGeral01* pConexao = nullptr;
  const TAplicacaoGeral01& Aplicacao() const;
  TConexaoGeral01& Conexao() const;
};

// Stores an internal message (GER_MENSAGEM) from the origin user to the destination user, at
// the session's clock (the next free millisecond of that pair), in the caller's transaction or
// one of its own.
void GravaMensagemGeral01(TSessaoGeral01& sessao, int iUsuarioOrigem, int iUsuarioDestino, const QString& sAssunto,
                          const QString& sMensagem);

// The sessions of one library, by session id: opened by the start call when the library fits
// the database version, refreshed before every call, closed by the end call.
class TSessoesGeral01
{
public:
  TSessoesGeral01(QString sBiblioteca, QString sVersao);
  const QString& Versao() const { return sPvVersao; }
  bool Inicia(const QString& sVersaoBD, int iIDSessao);
  void Finaliza(int iIDSessao);
  void Atualiza(const TAplicacaoGeral01& aplicacao, TConexaoGeral01& conexao, int iIDSessao);
  // Throws EGeral01 for a session that was not started.
  TSessaoGeral01& Sessao(int iIDSessao);

private:
  QString sPvBiblioteca;
  QString sPvVersao;
  std::map<int, TSessaoGeral01> mapPvSessoes;
};

// The rule both libraries follow for the database version they are started with: an empty
// version (none configured) fits; otherwise its first two dot-separated fields (year and
// release) must be those of the library's own version.
bool VersaoBDCompativel(const QString& sVersaoBD, const QString& sVersaoBiblioteca);

// The check of the dealerships' digital certificates, run by the general-functions library on a
// thread of its own.
//
// The thread opens a database connection of its own (a clone of the shared one) and hands the
// library a copy of what it reads of the application object, so the user's work on the shared
// connection and the check never share a transaction or a statement.

#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "db/SQLConnection.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <atomic>

namespace {

// What the library reads of the application, copied when the check starts.
class TAplicacaoCopiada : public TAplicacaoGeral01
{
public:
  explicit TAplicacaoCopiada(const TAplicacao& apl)
      : iEmpresa(apl.Empresa()),
        iRevenda(apl.Revenda()),
        iUsuario(apl.Usuario()),
        sBanco(apl.BancoDados()),
        dProcessamento(apl.DataProcessamento()),
        iHorasDif(apl.QtdHorasDifServidor())
  {}
  int Empresa() const override { return iEmpresa; }
  int Revenda() const override { return iRevenda; }
  int Usuario() const override { return iUsuario; }
  QString BancoDados() const override { return sBanco; }
  QDateTime DataHora(bool bDataBanco, bool bFusoHorario) const override
  {
    return AjustaDataHora(QDateTime::currentDateTime(), bDataBanco, bFusoHorario, iHorasDif, dProcessamento);
  }

private:
  int iEmpresa, iRevenda, iUsuario;
  QString sBanco;
  QDate dProcessamento;
  int iHorasDif;
};

// A connection of the thread's own.
class TConexaoPropria : public TConexaoGeral01
{
public:
  explicit TConexaoPropria(QSqlDatabase db) : dbPv(std::move(db)) {}
  QSqlDatabase Banco() const override { return dbPv; }
  bool EmTransacao() const override { return bPvTransacao; }
  void IniciaTransacao() override
  {
    if (!dbPv.transaction())
      throw EGeral01(dbPv.lastError().text());
    bPvTransacao = true;
  }
  void ComitaTransacao() override
  {
    bPvTransacao = false;
    if (!dbPv.commit())
      throw EGeral01(dbPv.lastError().text());
  }
  void RollbackTransacao() override
  {
    bPvTransacao = false;
    dbPv.rollback();
  }

private:
  QSqlDatabase dbPv;
  bool bPvTransacao = false;
};

std::atomic<int> iVerificacoes{0};

} // namespace

void TdmFuncoesGeraisServer::VerificaCertificados()
{
  const QString sConexaoCompartilhada = pPvConexao->SQLConnection()->Banco().connectionName();
  const QString sConexao = QStringLiteral("VerificaCertificados_%1").arg(++iVerificacoes);
  auto aplicacao = std::make_shared<TAplicacaoCopiada>(*pPvAplicacao);
  std::shared_ptr<TFuncoesGerais01> pBiblioteca = pPvBiblioteca;
  lPvVerificacoesCertificados.emplace_back([=] {
    try {
      {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(sConexaoCompartilhada, sConexao);
        if (db.open()) {
          TConexaoPropria conexao(db);
          // A new thread has no server session: id 0.
          pBiblioteca->DLL_AtualizaTAplicacaoFuncoesGerais01(*aplicacao, conexao, 0);
          pBiblioteca->DLL_VerificaCertificados(0);
          db.close();
        }
      }
      QSqlDatabase::removeDatabase(sConexao);
    } catch (...) {
      // The check ends with its thread; nothing reaches the user from here.
      QSqlDatabase::removeDatabase(sConexao);
    }
  });
}

void TdmFuncoesGeraisServer::AguardaVerificacoesCertificados()
{
  for (std::thread& t : lPvVerificacoesCertificados)
    if (t.joinable())
      t.join();
  lPvVerificacoesCertificados.clear();
}

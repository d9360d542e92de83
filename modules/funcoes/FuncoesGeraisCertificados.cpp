// The check of the dealerships' digital certificates, run by the general-functions library on a
// thread of its own.
//
// The thread opens a database connection of its own (a clone of the shared one) and hands the
// library a copy of what it reads of the application object, so the user's work on the shared
// connection and the check never share a transaction or a statement.

#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/Aplicacao.h"
#include "app/LeituraArquivo.h"
#include "db/Conexao.h"
#include "db/SQLConnection.h"

#include <QSqlDatabase>
#include <QSqlError>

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
  bool LeCertificado(const QString& sArquivo, QByteArray& baConteudo, QString& sMotivo) const override
  {
    return LeArquivo(sArquivo, LimiteCertificado, baConteudo, sMotivo);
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

} // namespace

void TdmFuncoesGeraisServer::VerificaCertificados()
{
  // The thread's connection is made in the thread, like the shared one (its server reached within
  // the connection's limit first): Qt's connections serve the thread that opened them.
  std::shared_ptr<const TSQLConnection> pModelo = pPvConexao->SQLConnection()->CloneConnection();
  auto aplicacao = std::make_shared<TAplicacaoCopiada>(*pPvAplicacao);
  std::shared_ptr<TFuncoesGerais01> pBiblioteca = pPvBiblioteca;
  lPvVerificacoesCertificados.emplace_back([=] {
    try {
      const std::unique_ptr<TSQLConnection> pConexao = pModelo->CloneConnection();
      pConexao->Open();
      TConexaoPropria conexao(pConexao->Banco());
      // A new thread has no server session: id 0.
      pBiblioteca->DLL_AtualizaTAplicacaoFuncoesGerais01(*aplicacao, conexao, 0);
      pBiblioteca->DLL_VerificaCertificados(0);
    } catch (...) {
      // The check ends with its thread; nothing reaches the user from here.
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

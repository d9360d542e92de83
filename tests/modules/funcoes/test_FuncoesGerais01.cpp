/*
 * Checks the session rules of TFuncoesGerais01 without a database. A session is opened by number,
 * then handed an application and a connection, and only then can a program's version be checked.
 */
#include "platform/FuncoesGerais01.h"

#include <gtest/gtest.h>

namespace {

// Fixed answers, enough to bring a session up to date.
class TAplicacaoFixa final : public TAplicacaoGeral01
{
public:
  int Empresa() const override { return 1; }
  int Revenda() const override { return 1; }
  int Usuario() const override { return 1; }
  QString BancoDados() const override { return u"INTERBASE"_qs; }
  QDateTime DataHora(bool, bool) const override { return QDateTime(); }
  bool LeCertificado(const QString&, QByteArray&, QString&) const override { return false; }
};

class TConexaoFixa final : public TConexaoGeral01
{
public:
  // A default QSqlDatabase is not a valid connection, so a call that ran SQL through it would
  // fail.
  QSqlDatabase Banco() const override { return QSqlDatabase(); }
  bool EmTransacao() const override { return false; }
  void IniciaTransacao() override {}
  void ComitaTransacao() override {}
  void RollbackTransacao() override {}
};

} // namespace

// 2025.01.3 accepts 2025.01.7, which differs only in the last part, but refuses 2024.12 and opens
// no session. An empty version is accepted, and closing session 3 leaves session 0 open.
TEST(FuncoesGerais01, SessaoSoParaVersaoDoBancoCompativel)
{
  TFuncoesGerais01 biblioteca(u"2025.01.3"_qs);
  QString sVersao;
  biblioteca.DLL_VersaoFuncoesGerais01(sVersao);
  EXPECT_EQ(sVersao, u"2025.01.3"_qs);
  EXPECT_FALSE(biblioteca.DLL_InicializaFuncoesGerais01(u"2024.12"_qs, 0));
  EXPECT_FALSE(biblioteca.SessaoAberta(0));
  EXPECT_TRUE(biblioteca.DLL_InicializaFuncoesGerais01(u"2025.01.7"_qs, 0));
  EXPECT_TRUE(biblioteca.DLL_InicializaFuncoesGerais01(QString(), 3));
  biblioteca.DLL_FinalizaFuncoesGerais01(3);
  EXPECT_FALSE(biblioteca.SessaoAberta(3));
  EXPECT_TRUE(biblioteca.SessaoAberta(0));
}

TEST(FuncoesGerais01, VerificacaoDeVersaoPedeSessaoAtualizada)
{
  TFuncoesGerais01 biblioteca;
  EXPECT_THROW(biblioteca.DLL_VerificaVersao(u"ATUALIZA.EXE"_qs, u"28/03/2026 - 04:14"_qs, 0), EGeral01);
  ASSERT_TRUE(biblioteca.DLL_InicializaFuncoesGerais01(QString(), 0));
  // An open session is not enough: the check still raises until the application and connection are
  // handed over.
  EXPECT_THROW(biblioteca.DLL_VerificaVersao(u"ATUALIZA.EXE"_qs, u"28/03/2026 - 04:14"_qs, 0), EGeral01);
  TAplicacaoFixa aplicacao;
  TConexaoFixa conexao;
  biblioteca.DLL_AtualizaTAplicacaoFuncoesGerais01(aplicacao, conexao, 0);
  EXPECT_TRUE(biblioteca.DLL_VerificaVersao(u"ATUALIZA.EXE"_qs, u"28/03/2026 - 04:14"_qs, 0));
  EXPECT_THROW(biblioteca.DLL_VerificaVersao(u"ATUALIZA.EXE"_qs, u" "_qs, 0), EGeral01);
  biblioteca.DLL_FinalizaFuncoesGerais01(0);
  EXPECT_THROW(biblioteca.DLL_AtualizaTAplicacaoFuncoesGerais01(aplicacao, conexao, 0), EGeral01);
}

/*
 * Builds a test's connection: Conecta points the application object at the test database, opens
 * the module on it, then publishes both through the globals Aplicacao and dmConexao. The
 * constructors save the previous globals first and the destructor puts them back, so these objects
 * may nest if they are destroyed in reverse order of creation.
 */
#include "tests/support/ConexaoTeste.h"

#include <gtest/gtest.h>

#include "db/ComandoFirebird.h"

#include <QRegularExpression>
#include <QSqlQuery>

TConexaoTeste::TConexaoTeste() : pAplicacaoAnterior(Aplicacao), pConexaoAnterior(dmConexao) { Conecta(); }

TConexaoTeste::TConexaoTeste(const QString& sModelo)
    : banco(sModelo), pAplicacaoAnterior(Aplicacao), pConexaoAnterior(dmConexao)
{
  Conecta();
}

void TConexaoTeste::Conecta()
{
  apl.SetBancoDados(QStringLiteral("INTERBASE"));
  apl.SetDataBase(banco.Arquivo());
  apl.SetUsuarioPadraoFirebird(true);
  apl.SetUsuario(1);
  apl.SetEmpresa(1);
  apl.SetRevenda(1);
  pConexao = std::make_unique<TdmConexao>(apl);
  // A failed opening marks the test failed but does not stop it: the globals are set all the same.
  if (!pConexao->AbreConexao())
    ADD_FAILURE() << "connection did not open: " << pConexao->GetMensagemErro().toStdString();
  Aplicacao = &apl;
  dmConexao = pConexao.get();
}

TConexaoTeste::~TConexaoTeste()
{
  // Destroyed here, while apl and banco still exist and Aplicacao still points at apl.
  pConexao.reset();
  Aplicacao = pAplicacaoAnterior;
  dmConexao = pConexaoAnterior;
}

QVariant TConexaoTeste::Valor(const QString& sSql)
{
  QSqlQuery q(banco.Conexao());
  if (!q.exec(sSql)) {
    ADD_FAILURE() << sSql.toStdString();
    return QVariant();
  }
  return q.next() ? q.value(0) : QVariant();
}

QString TConexaoTeste::Plano(const QString& sSql)
{
  static const QRegularExpression reParametro(QStringLiteral(":[A-Za-z_][A-Za-z0-9_]*"));
  TTransacaoFirebird tr(*pConexao->SQLConnection());
  tr.Inicia();
  // A copy is rewritten: "ID = :ID" is prepared as "ID = ?".
  TComandoFirebird cmd(QString(sSql).replace(reParametro, QStringLiteral("?")));
  QString sPlano;
  try {
    sPlano = cmd.Plano(tr);
  } catch (const EDatabaseError& e) {
    ADD_FAILURE() << e.Mensagem().toStdString();
  }
  // Reached after a caught EDatabaseError too, so the transaction ends either way.
  tr.Desfaz();
  return sPlano;
}

TdmConexao* NovaConexaoNoServidor(TAplicacao& apl, quint16 iPorta, int iLimite)
{
  apl.SetBancoDados(QStringLiteral("INTERBASE"));
  apl.SetDataBase(QStringLiteral("127.0.0.1/%1:/dados/banco.fdb").arg(iPorta));
  auto* pConexao = new TdmConexao(apl);
  pConexao->SQLConnection()->iTempoLimiteConexao = iLimite;
  return pConexao;
}

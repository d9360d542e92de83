#include "tests/support/ConexaoTeste.h"

#include <gtest/gtest.h>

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
  if (!pConexao->AbreConexao())
    ADD_FAILURE() << "connection did not open: " << pConexao->GetMensagemErro().toStdString();
  Aplicacao = &apl;
  dmConexao = pConexao.get();
}

TConexaoTeste::~TConexaoTeste()
{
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

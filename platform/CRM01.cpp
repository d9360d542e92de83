/*
 * Finds the user who takes over a contact with one query on the connection kept for the session.
 * DLL_AtualizaTAplicacaoCRM01 has to come first for the session id, because the lookup takes its
 * connection from sessoesPv.
 */
#include "platform/CRM01.h"

TCRM01::TCRM01(QString sVersao) : sessoesPv(QStringLiteral("ZIRAV01"), std::move(sVersao)) {}

void TCRM01::DLL_AtualizaTAplicacaoCRM01(const TAplicacaoGeral01& aplicacao, TConexaoGeral01& conexao, int iIDSessao)
{
  // The library is not version-bound to the database: any session it is handed is open.
  sessoesPv.Inicia(QString(), iIDSessao);
  sessoesPv.Atualiza(aplicacao, conexao, iIDSessao);
}

int TCRM01::DLL_BuscaUsuarioResgateCRM01(int iEmpresa, int iRevenda, int iUsuario, int iIDSessao)
{
  TConexaoGeral01& conexao = sessoesPv.Sessao(iIDSessao).Conexao();
  int iResgate = 0;
  ComTransacaoGeral01(conexao, [&] {
    QSqlQuery q = ExecutaGeral01(conexao.Banco(),
                                 QStringLiteral("select G.USUARIO from GER_USUARIO U "
                                                "inner join GER_USUARIO G on G.USUARIO = U.GERENTE "
                                                "where U.USUARIO = ? and G.ATIVO = 'S' and exists (select 1 from "
                                                "GER_USUARIO_REVENDA R where R.USUARIO = G.USUARIO "
                                                "and R.EMPRESA = ? and R.REVENDA = ?)"),
                                 {iUsuario, iEmpresa, iRevenda});
    // The inner join drops a user without GERENTE, so that case, an inactive manager and one not
    // linked to the dealership all give no row and answer 0.
    iResgate = q.next() ? q.value(0).toInt() : 0;
  });
  return iResgate;
}

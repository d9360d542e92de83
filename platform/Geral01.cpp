/*
 * Opens, feeds and closes library sessions by id, and takes numbers from the counters in
 * GER_NUMERADOR. A session must first be initialised and then given its application and
 * connection, since the calls that reach for either throw until that is done. Both numbering
 * entries meet in ProximoNumero, which runs TomaNumeros in a transaction and narrows the result to
 * an int. They differ in whose connection they use and in how a failure reaches the caller.
 */
#include "platform/Geral01.h"

#include <QJsonValue>

#include <limits>

TGeral01::TGeral01(QString sVersao)
    : sessoesPv(QStringLiteral("VQGeral01"), std::move(sVersao)),
      sPvComandoCliente(ComandoCliente()),
      sPvComandoRevenda(ComandoRevenda()),
      sPvComandoReferenciaCFOP(ComandoReferencia(false)),
      sPvComandoReferenciaNCM(ComandoReferencia(true))
{}

bool TGeral01::DLL_InicializaGeral01(const QString& sVersaoBD, int iIDSessao)
{
  // Initialising an id that is already open replaces its session with an empty one, so the
  // application and the connection must be handed over again.
  return sessoesPv.Inicia(sVersaoBD, iIDSessao);
}

void TGeral01::DLL_FinalizaGeral01(int iIDSessao) { sessoesPv.Finaliza(iIDSessao); }

void TGeral01::DLL_AtualizaTAplicacaoGeral01(const TAplicacaoGeral01& aplicacao, TConexaoGeral01& conexao,
                                             int iIDSessao)
{
  sessoesPv.Atualiza(aplicacao, conexao, iIDSessao);
}

// ---- numbering ---------------------------------------------------------------------------

qint64 TGeral01::TomaNumeros(const QSqlDatabase& db, int iEmpresa, int iRevenda, const QString& sTabela,
                             const QString& sCampo, int iIncremento)
{
  // The update locks the counter row until the transaction ends: a second connection waits
  // here and then either sees the new value or conflicts and tries again.
  QSqlQuery qAtualiza =
      ExecutaGeral01(db,
                     QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = PROXIMO_NUMERO + ? "
                                    "where EMPRESA = ? and REVENDA = ? and NUMERADOR = ? and TABELA = ?"),
                     {qint64(iIncremento), iEmpresa, iRevenda, sCampo, sTabela});
  // No row affected means the counter does not exist yet, and the insert below creates it.
  if (qAtualiza.numRowsAffected() > 0) {
    QSqlQuery qLe = ExecutaGeral01(db,
                                   QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR "
                                                  "where EMPRESA = ? and REVENDA = ? and NUMERADOR = ? and TABELA = ?"),
                                   {iEmpresa, iRevenda, sCampo, sTabela});
    if (!qLe.next())
      throw EGeral01(QStringLiteral("Numerador [%1/%2] desapareceu durante a numeração.").arg(sTabela, sCampo));
    // The row holds the next free number, so the first one taken is the new value less the
    // increment: a stored 10 with increment 3 becomes 13 and answers 10, giving the caller 10 to
    // 12.
    return qLe.value(0).toLongLong() - iIncremento;
  }
  // A new counter; a second connection inserting it too hits the key and tries again.
  ExecutaGeral01(db,
                 QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) "
                                "values (?, ?, ?, ?, ?)"),
                 {iEmpresa, iRevenda, sCampo, sTabela, qint64(1) + iIncremento});
  return 1;
}

int TGeral01::ProximoNumero(TConexaoGeral01& conexao, int iEmpresa, int iRevenda, const QString& sTabela,
                            const QString& sCampo, int iIncremento)
{
  qint64 iNumero = 0;
  // The body may run more than once after a conflict; each run overwrites iNumero, so the number
  // of a rolled back try is not used.
  ComTransacaoGeral01(
      conexao, [&] { iNumero = TomaNumeros(conexao.Banco(), iEmpresa, iRevenda, sTabela, sCampo, iIncremento); });
  if (iNumero > std::numeric_limits<int>::max() || iNumero < std::numeric_limits<int>::min())
    throw EGeral01(QStringLiteral("Numerador [%1/%2] passou do maior número permitido.").arg(sTabela, sCampo));
  return int(iNumero);
}

int TGeral01::DLL_BuscaProximoNumero(int iEmpresa, int iRevenda, const QString& sTabela, const QString& sCampo,
                                     const TCallbackGeral01& cbMensagem, int iIncremento,
                                     const QString& /*sBancoDados*/, int /*iVersaoSQLServer*/, int iIDSessao)
{
  try {
    // Sessao and Conexao are called inside the try, so a session not opened or without a
    // connection also ends in the callback and -1.
    return ProximoNumero(Sessao(iIDSessao).Conexao(), iEmpresa, iRevenda, sTabela, sCampo, iIncremento);
  } catch (const EGeral01& e) {
    if (cbMensagem)
      cbMensagem(QJsonValue(QStringLiteral("mtError#$#Não foi possível buscar o próximo número de [%1.%2].\r\n%3")
                                .arg(sTabela, sCampo, e.Mensagem())));
    return -1;
  }
}

int TGeral01::DLL_BuscaProximoNumeroTran(TConexaoGeral01& conexao, int iEmpresa, int iRevenda, const QString& sTabela,
                                         const QString& sCampo, int iIncremento, const QString& /*sBancoDados*/,
                                         int /*iVersaoSQLServer*/, int iIDSessao)
{
  // Called only for its check: it throws when the session is not open. The numbers come from the
  // connection passed in, not from the session's.
  Sessao(iIDSessao);
  return ProximoNumero(conexao, iEmpresa, iRevenda, sTabela, sCampo, iIncremento);
}

// ---- clock and messages ------------------------------------------------------------------

QDateTime TGeral01::DLL_DataHoraBD(bool bDataBanco, bool bFusoHorario, int iIDSessao)
{
  return Sessao(iIDSessao).Aplicacao().DataHora(bDataBanco, bFusoHorario);
}

void TGeral01::DLL_GravaMensagem(int iUsuarioOrigem, int iUsuarioDestino, const QString& sAssunto,
                                 const QString& sMensagem, int iIDSessao)
{
  GravaMensagemGeral01(Sessao(iIDSessao), iUsuarioOrigem, iUsuarioDestino, sAssunto, sMensagem);
}

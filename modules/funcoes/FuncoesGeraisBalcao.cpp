// Closing of the cash desk: the counter attendances of the day whose parts never reached the
// cash desk give their quantities back to the two-tax-regime batches and are deleted.
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "db/Conexao.h"
#include "modules/geral/Geral.h"

bool TFuncoesGeraisOficina::VerificaAtendemintosBalcaoPendentes(const QString& sPCaixa, const QString& sPDataCaixa)
{
  bool bCaixa = false;
  const int iCaixa = sPCaixa.trimmed().toInt(&bCaixa);
  const QDate dCaixa = QDate::fromString(sPDataCaixa.trimmed(), FormatoDataCurta());
  if (!bCaixa || !dCaixa.isValid())
    return false;

  const int iEmpresa = pPvAplicacao->Empresa();
  const int iRevenda = pPvAplicacao->Revenda();
  const TResultadoConsulta Pecas = pPvServidor->AtendimentosBalcaoPendentes(iEmpresa, iRevenda, iCaixa, dCaixa);
  if (Pecas.Vazio())
    return true;

  // The balances and the deletions go together: a part whose balance was not given back keeps
  // its counter row.
  const bool bTransacaoPropria = !pPvConexao->EmTransacao();
  auto avisa = [&](const QString& sMensagem, const QString& sComando, const QString& sErro) {
    QDateTime dtAviso;
    try {
      dtAviso = pPvConexao->DataHora(false, true);
    } catch (const EDatabaseError&) {
      dtAviso = QDateTime::currentDateTime();
    }
    pPvGeral->MensagemErro(QStringLiteral("Encerramento do Caixa"), sMensagem, sComando, sErro, pPvAplicacao->Usuario(),
                           iEmpresa, iRevenda, dtAviso);
  };
  auto falha = [&](const QString& sMensagem, const QString& sComando, const QString& sErro) {
    // The notice's own log row is written after the rollback, so that it stays.
    if (bTransacaoPropria)
      pPvConexao->RollbackTransacao();
    avisa(sMensagem, sComando, sErro);
    return false;
  };
  if (bTransacaoPropria && !pPvConexao->IniciaTransacao())
    return falha(QStringLiteral("Erro ao atualizar a quantidade de saldo da tabela PEC_PECA_DUAS_TRIBUTACOES"),
                 QString(), pPvConexao->GetMensagemErro());

  for (qsizetype i = 0; i < Pecas.Quantidade(); ++i) {
    QString sComando;
    try {
      pPvServidor->DevolveSaldoDuasTributacoes(Pecas, i, sComando);
    } catch (const EDatabaseError& e) {
      return falha(QStringLiteral("Erro ao atualizar a quantidade de saldo da tabela PEC_PECA_DUAS_TRIBUTACOES"),
                   sComando, e.Mensagem());
    }
    try {
      pPvServidor->ExcluiPecaBalcao(Pecas, i, sComando);
    } catch (const EDatabaseError& e) {
      return falha(QStringLiteral("Erro deletar os Atendimentos de Balcão, da tabela PEC_PECA_BALCAO, que não foram "
                                  "enviados ao Frente de Caixa!"),
                   sComando, e.Mensagem());
    }
  }
  if (bTransacaoPropria && !pPvConexao->ComitaTransacao()) {
    avisa(QStringLiteral("Erro deletar os Atendimentos de Balcão, da tabela PEC_PECA_BALCAO, que não foram "
                         "enviados ao Frente de Caixa!"),
          QString(), pPvConexao->GetMensagemErro());
    return false;
  }
  return true;
}

#include "platform/FuncoesGerais01.h"

TFuncoesGerais01::TFuncoesGerais01(QString sVersao) : sPvVersao(std::move(sVersao)) {}

bool TFuncoesGerais01::DLL_InicializaFuncoesGerais01(const QString& sVersaoBD, int iIDSessao)
{
  if (!VersaoBDCompativel(sVersaoBD, sPvVersao))
    return false;
  mapPvSessoes[iIDSessao] = TSessaoGeral01{};
  return true;
}

void TFuncoesGerais01::DLL_AtualizaTAplicacaoFuncoesGerais01(const TAplicacaoGeral01& aplicacao,
                                                             TConexaoGeral01& conexao, int iIDSessao)
{
  TSessaoGeral01& sessao = Sessao(iIDSessao);
  sessao.pAplicacao = &aplicacao;
  sessao.pConexao = &conexao;
}

bool TFuncoesGerais01::DLL_VerificaVersao(const QString& sPrograma, const QString& sVersao, int iIDSessao)
{
  const TSessaoGeral01& sessao = Sessao(iIDSessao);
  sessao.Aplicacao();
  if (sPrograma.trimmed().isEmpty())
    throw EGeral01(QStringLiteral("Programa não informado na verificação de versão."));
  if (sVersao.trimmed().isEmpty())
    throw EGeral01(QStringLiteral("Versão do programa %1 não informada.").arg(sPrograma));
  return true;
}

void TFuncoesGerais01::DLL_FinalizaFuncoesGerais01(int iIDSessao) { mapPvSessoes.erase(iIDSessao); }

TSessaoGeral01& TFuncoesGerais01::Sessao(int iIDSessao)
{
  const auto it = mapPvSessoes.find(iIDSessao);
  if (it == mapPvSessoes.end())
    throw EGeral01(QStringLiteral("Sessão [%1] da biblioteca VQFuncoesGerais01 não iniciada.").arg(iIDSessao));
  return it->second;
}

#include "updater/ExecucaoAtualizacao.h"

#include "db/ClientDataSet.h"

#include <QDir>

TExecucaoAtualizacao::TExecucaoAtualizacao(TdmConexao& con, TdmGeral& geral, TdmFuncoesGerais& funcoes,
                                           TLogExecucao& log)
    : logPv(log), atualizaPv(con, geral, funcoes, log), servicosPv(con, log)
{}

void TExecucaoAtualizacao::Progresso(const QString& sTexto, int iMaximo, int iPosicao)
{
  if (AoProgresso)
    AoProgresso(sTexto, iMaximo, iPosicao);
}

QStringList TExecucaoAtualizacao::ArquivosXML(const QString& sPasta)
{
  const QDir dir(sPasta.trimmed().isEmpty() ? QDir::rootPath() : sPasta);
  QStringList lArquivos;
  for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden, QDir::Name))
    lArquivos.append(fi.absoluteFilePath());
  return lArquivos;
}

bool TExecucaoAtualizacao::ExecutaDiretorio(const QString& sPasta)
{
  sPvErro.clear();
  if (!sPasta.trimmed().isEmpty() && !QDir(sPasta).exists())
    return false;
  const QStringList lArquivos = ArquivosXML(sPasta);
  Progresso(sProgressoAtualizando, int(lArquivos.size()), 0);
  int iPosicao = 0;
  for (const QString& sArquivo : lArquivos) {
    if (!atualizaPv.ProcessaXML(sArquivo, true))
      sPvErro = sMsgProblemasAtualizacao;
    Progresso(sProgressoAtualizando, int(lArquivos.size()), ++iPosicao);
  }
  atualizaPv.ConcluiExecucao();
  Conclui();
  return true;
}

void TExecucaoAtualizacao::ExecutaNotas(TClientDataSet& cds, int iPrimeira, int iUltima)
{
  QList<int> lLinhas;
  for (int i = std::max(iPrimeira, 0); i <= iUltima && i < cds.RecordCount(); ++i)
    lLinhas.append(i);
  ExecutaNotas(cds, lLinhas);
}

void TExecucaoAtualizacao::ExecutaNotas(TClientDataSet& cds, const QList<int>& lLinhas)
{
  sPvErro.clear();
  const int iTotal = cds.RecordCount();
  Progresso(sProgressoAtualizando, iTotal, 0);
  const TField* fXML = cds.FindField(QStringLiteral("XML_NOTA"));
  const int iCampo = fXML ? fXML->Index() : -1;
  int iPosicao = 0;
  for (const int i : lLinhas) {
    if (i < 0 || i >= iTotal)
      continue;
    const QString sXML = iCampo >= 0 ? cds.Valor(i, iCampo).toString() : QString();
    if (!atualizaPv.ProcessaXML(sXML, false))
      sPvErro = sMsgProblemasAtualizacao;
    Progresso(sProgressoAtualizando, iTotal, ++iPosicao);
  }
  atualizaPv.ConcluiExecucao();
  Conclui();
}

bool TExecucaoAtualizacao::ExecutaServicos(const TFiltroServicos& Filtro, QString* psErro)
{
  sPvErro.clear();
  QList<TNotaServico> lNotas;
  if (!servicosPv.SelecionaNotasServico(Filtro, lNotas, psErro)) {
    sPvErro = sMsgProblemasAtualizacao;
    return false;
  }
  Progresso(sProgressoAtualizando, int(lNotas.size()), 0);
  int iPosicao = 0;
  for (const TNotaServico& nota : lNotas) {
    if (!servicosPv.AtualizaNotaServico(nota))
      sPvErro = sMsgProblemasAtualizacao;
    Progresso(sProgressoAtualizando, int(lNotas.size()), ++iPosicao);
  }
  servicosPv.ConcluiExecucao();
  Conclui();
  return true;
}

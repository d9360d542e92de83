#include "updater/LogExecucao.h"

#include "ui/CodificacaoAnsi.h"

#include <QSaveFile>

void TLogExecucao::Limpa()
{
  lPvLinhas.clear();
  if (AoLimpar)
    AoLimpar();
}

void TLogExecucao::Adiciona(const QString& sLinha)
{
  lPvLinhas.append(sLinha);
  if (AoAdicionar)
    AoAdicionar(sLinha);
}

QByteArray TLogExecucao::TextoArquivo() const
{
  QString s;
  for (const QString& sLinha : lPvLinhas) {
    s += sLinha;
    s += QStringLiteral("\r\n");
  }
  return CodificaWindows1252(s);
}

bool TLogExecucao::Salva(const QString& sArquivo, QString* psErro) const
{
  QSaveFile arq(sArquivo);
  if (arq.open(QIODevice::WriteOnly) && arq.write(TextoArquivo()) >= 0 && arq.commit())
    return true;
  if (psErro)
    *psErro = QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, arq.errorString());
  return false;
}

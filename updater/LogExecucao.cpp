#include "updater/LogExecucao.h"

#include "ui/CodificacaoAnsi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QByteArray LinhaArquivo(const QString& sLinha) { return CodificaWindows1252(sLinha + QStringLiteral("\r\n")); }

} // namespace

QString ArquivoLogAgendado(const QString& sPasta)
{
  // The first folder where the file can be written: the schedule's, the current one, the
  // user's data folder. Trying to open it is the one sure test (permissions, read-only mounts).
  QStringList lPastas;
  if (QFileInfo(sPasta).isDir())
    lPastas << sPasta;
  lPastas << QDir::currentPath();
  const QString sDadosUsuario = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (!sDadosUsuario.isEmpty() && QDir().mkpath(sDadosUsuario))
    lPastas << sDadosUsuario;
  for (const QString& sCandidata : std::as_const(lPastas)) {
    QFile arq(QDir(sCandidata).filePath(sArquivoLogPadrao));
    const bool bExistia = arq.exists();
    if (!arq.open(QIODevice::WriteOnly | QIODevice::Append))
      continue;
    arq.close();
    if (!bExistia)
      arq.remove();
    return arq.fileName();
  }
  return QDir(lPastas.first()).filePath(sArquivoLogPadrao);
}

TLogExecucao::TLogExecucao() = default;
TLogExecucao::~TLogExecucao() = default;

void TLogExecucao::Limpa()
{
  linhasPv.Limpa();
  vPvErros = {};
  bPvSalvo = true;
  if (pPvArquivo)
    pPvArquivo->resize(0);
  if (AoLimpar)
    AoLimpar();
}

void TLogExecucao::Adiciona(const QString& sLinha)
{
  if (!LinhaSemErro(sLinha))
    vPvErros.push_back(linhasPv.Tamanho());
  AdicionaInformacao(sLinha);
}

void TLogExecucao::AdicionaInformacao(const QString& sLinha)
{
  linhasPv.Adiciona(sLinha);
  bPvSalvo = pPvArquivo != nullptr;
  if (pPvArquivo)
    EscreveArquivo(LinhaArquivo(sLinha));
  if (AoAdicionar)
    AoAdicionar(sLinha);
}

void TLogExecucao::EscreveArquivo(const QByteArray& baTexto)
{
  // Handed to the system at once: the line is there even when the process is killed next.
  pPvArquivo->write(baTexto);
  pPvArquivo->flush();
}

bool TLogExecucao::DefineArquivo(const QString& sArquivo, QString* psErro)
{
  pPvArquivo.reset();
  if (sArquivo.isEmpty())
    return true;
  auto arq = std::make_unique<QFile>(sArquivo);
  if (!arq->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (psErro)
      *psErro = QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, arq->errorString());
    return false;
  }
  pPvArquivo = std::move(arq);
  EscreveLinhas(*pPvArquivo);
  pPvArquivo->flush();
  bPvSalvo = true;
  return true;
}

QStringList TLogExecucao::LinhasDeErro() const
{
  QStringList l;
  l.reserve(qsizetype(vPvErros.size()));
  for (const qsizetype i : vPvErros)
    l.append(Linha(i));
  return l;
}

bool TLogExecucao::EscreveLinhas(QIODevice& Destino) const
{
  for (qsizetype i = 0; i < Tamanho(); ++i) {
    const QByteArray ba = LinhaArquivo(Linha(i));
    if (Destino.write(ba) != ba.size())
      return false;
  }
  return true;
}

bool TLogExecucao::Salva(const QString& sArquivo, QString* psErro)
{
  // Line by line: the whole text is never in memory at once.
  QSaveFile arq(sArquivo);
  if (arq.open(QIODevice::WriteOnly) && EscreveLinhas(arq) && arq.commit()) {
    bPvSalvo = true;
    return true;
  }
  if (psErro)
    *psErro = QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, arq.errorString());
  return false;
}

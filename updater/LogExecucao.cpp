#include "updater/LogExecucao.h"

#include "ui/CodificacaoAnsi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QByteArray LinhaArquivo(const QString& sLinha) { return CodificaWindows1252(sLinha + QStringLiteral("\r\n")); }

// Writes every byte to a device opened unbuffered; false when it takes them not all. A write the
// system takes only in part (a full disk) is tried again with the rest, so that the one refused
// tells why (Qt gives no reason for a part taken).
bool EscreveTudo(QIODevice& Destino, const QByteArray& ba)
{
  for (qint64 iFeito = 0; iFeito < ba.size();) {
    const qint64 n = Destino.write(ba.constData() + iFeito, ba.size() - iFeito);
    if (n <= 0)
      return false;
    iFeito += n;
  }
  return true;
}

QString MensagemGravacao(const QString& sArquivo, const QString& sMotivo)
{
  return QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, sMotivo);
}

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
  // Saved while every line is in the file: one the file refused (a full disk) is not.
  const bool bNoArquivo = pPvArquivo && EscreveTudo(*pPvArquivo, LinhaArquivo(sLinha));
  bPvSalvo = bPvSalvo && bNoArquivo;
  if (AoAdicionar)
    AoAdicionar(sLinha);
}

bool TLogExecucao::DefineArquivo(const QString& sArquivo, QString* psErro)
{
  pPvArquivo.reset();
  if (sArquivo.isEmpty())
    return true;
  auto arq = std::make_unique<QFile>(sArquivo);
  // Unbuffered: each line is handed to the system as it is added, and is there even when the
  // process is killed next.
  QString sMotivo;
  if (!arq->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) || !EscreveLinhas(*arq, sMotivo)) {
    if (psErro)
      *psErro = MensagemGravacao(sArquivo, sMotivo.isEmpty() ? arq->errorString() : sMotivo);
    return false;
  }
  pPvArquivo = std::move(arq);
  bPvSalvo = true;
  return true;
}

QString TLogExecucao::Linha(qsizetype i) const
{
  QString sErro;
  return linhasPv.Linha(i, &sErro).value_or(u'[' + sErro + u']');
}

QStringList TLogExecucao::LinhasDeErro() const
{
  QStringList l;
  l.reserve(qsizetype(vPvErros.size()));
  for (const qsizetype i : vPvErros)
    l.append(Linha(i));
  return l;
}

bool TLogExecucao::EscreveLinhas(QIODevice& Destino, QString& sMotivo) const
{
  // In blocks of some 64 KiB: few writes, and never the whole text in memory.
  constexpr qsizetype iTamanhoBloco = 64 * 1024;
  QByteArray baBloco;
  for (qsizetype i = 0; i < Tamanho(); ++i) {
    const std::optional<QString> sLinha = linhasPv.Linha(i, &sMotivo);
    if (!sLinha)
      return false;
    baBloco += LinhaArquivo(*sLinha);
    if (baBloco.size() < iTamanhoBloco && i + 1 < Tamanho())
      continue;
    if (!EscreveTudo(Destino, baBloco)) {
      sMotivo = Destino.errorString();
      return false;
    }
    baBloco.clear();
  }
  return true;
}

bool TLogExecucao::Salva(const QString& sArquivo, QString* psErro)
{
  // A regular file is replaced whole, or kept as it was. One that is not (a device, a pipe) is
  // written in place: replacing it would put a regular file where it stood.
  const QFileInfo Destino(sArquivo);
  const bool bNoLugar = Destino.exists() && !Destino.isFile() && !Destino.isDir();
  QSaveFile Substituto(sArquivo);
  QFile NoLugar(sArquivo);
  QFileDevice& arq = bNoLugar ? static_cast<QFileDevice&>(NoLugar) : Substituto;
  // Written unbuffered, so that a write the disk refuses fails where it is made: Qt's save file
  // commits a file whose buffer it could not write at its close as saved.
  QString sMotivo;
  if (arq.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && EscreveLinhas(arq, sMotivo) &&
      (bNoLugar || Substituto.commit())) {
    bPvSalvo = true;
    return true;
  }
  if (psErro)
    *psErro = MensagemGravacao(sArquivo, sMotivo.isEmpty() ? arq.errorString() : sMotivo);
  return false;
}

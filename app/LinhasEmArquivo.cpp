#include "app/LinhasEmArquivo.h"

#include "app/GravacaoArquivo.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 iTamanhoBloco = 64 * 1024;

// Writes every byte at that place of the file; false when the system takes them not all.
bool GravaEm(int iArquivo, const QByteArray& ba, qint64 iPosicao)
{
  for (qint64 iFeito = 0; iFeito < ba.size();) {
    const ssize_t n = pwrite(iArquivo, ba.constData() + iFeito, size_t(ba.size() - iFeito), off_t(iPosicao + iFeito));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    iFeito += n;
  }
  return true;
}

// Up to n bytes from that place of the file; fewer only at its end, or on an error, whose errno
// goes to iErro (0 at the end).
QByteArray LeDe(int iArquivo, qint64 iPosicao, qint64 n, int& iErro)
{
  QByteArray ba(n, Qt::Uninitialized);
  qint64 iLido = 0;
  iErro = 0;
  while (iLido < n) {
    const ssize_t r = pread(iArquivo, ba.data() + iLido, size_t(n - iLido), off_t(iPosicao + iLido));
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0)
      iErro = errno;
    if (r <= 0)
      break;
    iLido += r;
  }
  ba.truncate(iLido);
  return ba;
}

// Why a read gave less than asked: the system's reason, or the file's end.
QString MotivoLeitura(int iErro)
{
  return iErro != 0 ? MotivoDoSistema(iErro) : QStringLiteral("o arquivo terminou antes do fim dela");
}

} // namespace

TLinhasEmArquivo::~TLinhasEmArquivo() { FechaArquivo(); }

bool TLinhasEmArquivo::AbreArquivo()
{
  if (bPvArquivoRecusado)
    return false;
  if (iPvArquivo >= 0)
    return true;
  // Nameless (O_TMPFILE): nothing of it is left behind, even by a process that is killed.
  const QByteArray baPasta = QFile::encodeName(QDir::tempPath());
  iPvArquivo = open(baPasta.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  bPvArquivoRecusado = iPvArquivo < 0;
  return !bPvArquivoRecusado;
}

void TLinhasEmArquivo::FechaArquivo()
{
  if (iPvArquivo >= 0)
    close(iPvArquivo);
  iPvArquivo = -1;
}

void TLinhasEmArquivo::Adiciona(const QString& sLinha)
{
  const QByteArray ba = sLinha.toUtf8();
  if (AbreArquivo() && GravaEm(iPvArquivo, ba, iPvFim)) {
    iPvNoArquivo += ba.size();
  } else {
    // What the file holds stays there; from the line refused on, the lines are kept in memory.
    bPvArquivoRecusado = true;
    baPvMemoria.append(ba);
  }
  vPvInicios.push_back(iPvFim);
  iPvFim += ba.size();
}

std::optional<QByteArray> TLinhasEmArquivo::Trecho(qint64 iInicio, qint64 iFim, QString& sMotivo) const
{
  if (iInicio >= iPvNoArquivo)
    return baPvMemoria.mid(iInicio - iPvNoArquivo, iFim - iInicio);
  if (iInicio < iPvInicioBloco || iFim > iPvInicioBloco + baPvBloco.size()) {
    int iErro = 0;
    iPvInicioBloco = iInicio;
    baPvBloco = LeDe(iPvArquivo, iInicio, std::max(iFim - iInicio, iTamanhoBloco), iErro);
    if (iFim > iPvInicioBloco + baPvBloco.size()) {
      sMotivo = MotivoLeitura(iErro);
      baPvBloco = QByteArray(); // read again next time
      return std::nullopt;
    }
  }
  return baPvBloco.mid(iInicio - iPvInicioBloco, iFim - iInicio);
}

std::optional<QString> TLinhasEmArquivo::Linha(qsizetype i, QString* psErro) const
{
  if (i < 0 || i >= Tamanho())
    return QString();
  const qint64 iInicio = vPvInicios[size_t(i)];
  const qint64 iFim = i + 1 < Tamanho() ? vPvInicios[size_t(i) + 1] : iPvFim;
  QString sMotivo;
  const std::optional<QByteArray> ba = Trecho(iInicio, iFim, sMotivo);
  if (!ba) {
    if (psErro)
      *psErro = QStringLiteral("a linha %1 não pôde ser lida do arquivo temporário (%2)").arg(i + 1).arg(sMotivo);
    return std::nullopt;
  }
  return QString::fromUtf8(*ba);
}

void TLinhasEmArquivo::Limpa()
{
  vPvInicios = {};
  iPvFim = 0;
  iPvNoArquivo = 0;
  baPvMemoria = QByteArray();
  baPvBloco = QByteArray();
  iPvInicioBloco = 0;
  if (iPvArquivo >= 0 && ftruncate(iPvArquivo, 0) != 0)
    FechaArquivo();
  // A list emptied starts again in a file when one can be had.
  bPvArquivoRecusado = false;
}

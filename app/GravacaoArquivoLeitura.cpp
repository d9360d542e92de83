#include "app/GravacaoArquivo.h"

#include "app/GravacaoArquivoSistema.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GravacaoArquivo {

namespace {

// Why a file to copy was not read: "o arquivo [name] não pôde ser lido: reason".
QString NaoLido(const QString& sOrigem, int iErro)
{
  return QStringLiteral("o arquivo [%1] não pôde ser lido: %2").arg(sOrigem, MotivoDoSistema(iErro));
}

// A resource of the program (":/..."), which Qt reads from the program's own memory, read whole;
// false, with ENOENT in errno, when there is none of that name.
bool LeRecurso(const QString& sRecurso, QByteArray& ba)
{
  QFile Recurso(sRecurso);
  if (!Recurso.open(QIODevice::ReadOnly)) {
    errno = ENOENT;
    return false;
  }
  ba = Recurso.readAll();
  return true;
}

bool EhRecurso(const QString& sArquivo) { return sArquivo.startsWith(u':'); }

} // namespace

bool CopiaDoDescritor(int fdOrigem, const QString& sOrigem, QIODevice& Destino, QString& sMotivo)
{
  QByteArray baBloco;
  for (qint64 iInicio = 0;; iInicio += baBloco.size()) {
    if (!LeDe(fdOrigem, iInicio, 64 * 1024, baBloco)) {
      sMotivo = NaoLido(sOrigem, errno);
      return false;
    }
    if (baBloco.isEmpty())
      return true;
    if (!EscreveTudo(Destino, baBloco)) {
      sMotivo = Destino.errorString();
      return false;
    }
  }
}

} // namespace GravacaoArquivo

bool LeArquivo(const QString& sArquivo, QByteArray& baConteudo, QString& sMotivo)
{
  if (GravacaoArquivo::EhRecurso(sArquivo)) {
    if (!GravacaoArquivo::LeRecurso(sArquivo, baConteudo))
      sMotivo = MotivoDoSistema(errno);
    return sMotivo.isEmpty();
  }
  const int fd = GravacaoArquivo::AbreEm(AT_FDCWD, QFile::encodeName(sArquivo), O_RDONLY);
  struct stat st
  {};
  bool bLido = fd >= 0 && fstat(fd, &st) == 0;
  baConteudo.clear();
  // Read to its end, whatever the size told (a file of /proc tells none).
  for (QByteArray baBloco; bLido;) {
    bLido = GravacaoArquivo::LeDe(fd, baConteudo.size(), std::max<qint64>(st.st_size - baConteudo.size(), 64 * 1024),
                                  baBloco);
    if (!bLido || baBloco.isEmpty())
      break;
    baConteudo += baBloco;
  }
  if (!bLido)
    sMotivo = MotivoDoSistema(errno);
  if (fd >= 0)
    close(fd);
  return bLido;
}

bool CopiaConteudo(const QString& sOrigem, QIODevice& Destino, QString& sMotivo)
{
  if (GravacaoArquivo::EhRecurso(sOrigem)) {
    QByteArray baRecurso;
    if (!GravacaoArquivo::LeRecurso(sOrigem, baRecurso)) {
      sMotivo = GravacaoArquivo::NaoLido(sOrigem, errno);
      return false;
    }
    if (!EscreveTudo(Destino, baRecurso)) {
      sMotivo = Destino.errorString();
      return false;
    }
    return true;
  }
  const int fd = GravacaoArquivo::AbreEm(AT_FDCWD, QFile::encodeName(sOrigem), O_RDONLY);
  if (fd < 0) {
    sMotivo = GravacaoArquivo::NaoLido(sOrigem, errno);
    return false;
  }
  const bool bCopiou = GravacaoArquivo::CopiaDoDescritor(fd, sOrigem, Destino, sMotivo);
  close(fd);
  return bCopiou;
}

#include "app/LeituraArquivo.h"

#include "app/GravacaoArquivo.h"
#include "app/GravacaoArquivoSistema.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GravacaoArquivo {

namespace {

// Why a file to copy was not read: "o arquivo [name] não pôde ser lido: reason".
QString NaoLido(const QString& sOrigem, const QString& sMotivo)
{
  return QStringLiteral("o arquivo [%1] não pôde ser lido: %2").arg(sOrigem, sMotivo);
}

bool EhRecurso(const QString& sArquivo) { return sArquivo.startsWith(u':'); }

// A size as the user reads it: "3,2 GiB", "1 MiB", "700 bytes".
QString TamanhoEmPalavras(qint64 iBytes)
{
  static const char* const aUnidades[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  double d = double(iBytes);
  size_t i = 0;
  for (; d >= 1024 && i + 1 < std::size(aUnidades); ++i)
    d /= 1024;
  QString sNumero = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(d, 'f', i == 0 ? 0 : 1);
  if (sNumero.endsWith(QStringLiteral(",0")))
    sNumero.chop(2);
  return sNumero + u' ' + QLatin1String(aUnidades[i]);
}

// Why something that is not a regular file is not read.
QString NaoEhArquivoComum(mode_t iModo)
{
  switch (iModo & S_IFMT) {
  case S_IFDIR: return MotivoDoSistema(EISDIR);
  case S_IFIFO: return QStringLiteral("é um pipe, não um arquivo comum");
  case S_IFCHR:
  case S_IFBLK: return QStringLiteral("é um dispositivo, não um arquivo comum");
  case S_IFSOCK: return QStringLiteral("é um soquete, não um arquivo comum");
  default: return QStringLiteral("não é um arquivo comum");
  }
}

// Why a file of iTamanho bytes is not read as what Limite names; in bytes where the sizes, told
// short, would read the same.
QString MaiorQueOLimite(qint64 iTamanho, const TLimiteLeitura& Limite)
{
  QString sTamanho = TamanhoEmPalavras(iTamanho), sLimite = TamanhoEmPalavras(Limite.iBytes);
  if (sTamanho == sLimite) {
    const QLocale Portugues(QLocale::Portuguese, QLocale::Brazil);
    sTamanho = Portugues.toString(iTamanho) + QStringLiteral(" bytes");
    sLimite = Portugues.toString(Limite.iBytes) + QStringLiteral(" bytes");
  }
  return QStringLiteral("o arquivo tem %1, mais que os %2 que %3 pode ter")
      .arg(sTamanho, sLimite, QString::fromUtf8(Limite.sOQue));
}

// A resource of the program (":/..."), which Qt reads from the program's own memory, read whole
// when it holds no more than pLimite->iBytes (any size without one); the reason otherwise.
QString LeRecurso(const QString& sRecurso, const TLimiteLeitura* pLimite, QByteArray& ba)
{
  QFile Recurso(sRecurso);
  if (!Recurso.open(QIODevice::ReadOnly))
    return MotivoDoSistema(ENOENT);
  if (pLimite && Recurso.size() > pLimite->iBytes)
    return MaiorQueOLimite(Recurso.size(), *pLimite);
  ba = Recurso.readAll();
  return {};
}

} // namespace

int AbreParaLeitura(const QString& sArquivo, const TLimiteLeitura* pLimite, qint64& iTamanho, QString& sMotivo)
{
  sMotivo.clear();
  const int fd = AbreEm(AT_FDCWD, QFile::encodeName(sArquivo), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  struct stat st
  {};
  if (fd < 0 || fstat(fd, &st) != 0)
    sMotivo = MotivoDoSistema(errno);
  else if (!S_ISREG(st.st_mode))
    sMotivo = NaoEhArquivoComum(st.st_mode);
  else if (pLimite && st.st_size > pLimite->iBytes)
    sMotivo = MaiorQueOLimite(st.st_size, *pLimite);
  // A file system that keeps no locks is read all the same.
  else if (QString sTrava; TravaArquivo(fd, LOCK_SH, sArquivo, sTrava) == EWOULDBLOCK)
    sMotivo = sTrava;
  if (!sMotivo.isEmpty()) {
    if (fd >= 0)
      close(fd);
    return -1;
  }
  iTamanho = st.st_size;
  return fd;
}

bool CopiaDoDescritor(int fdOrigem, const QString& sOrigem, QIODevice& Destino, QString& sMotivo)
{
  QByteArray baBloco;
  for (qint64 iInicio = 0;; iInicio += baBloco.size()) {
    if (!LeDe(fdOrigem, iInicio, 64 * 1024, baBloco)) {
      sMotivo = NaoLido(sOrigem, MotivoDoSistema(errno));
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

bool LeArquivo(const QString& sArquivo, const TLimiteLeitura& Limite, QByteArray& baConteudo, QString& sMotivo)
{
  baConteudo.clear();
  sMotivo.clear();
  if (GravacaoArquivo::EhRecurso(sArquivo)) {
    sMotivo = GravacaoArquivo::LeRecurso(sArquivo, &Limite, baConteudo);
    return sMotivo.isEmpty();
  }
  qint64 iTamanho = 0;
  const int fd = GravacaoArquivo::AbreParaLeitura(sArquivo, &Limite, iTamanho, sMotivo);
  if (fd < 0)
    return false;
  // Read to its end, whatever the size told (a file of /proc tells none), and one byte past the
  // limit at most: a file that grows past it while it is read is refused too.
  bool bLido = true;
  for (QByteArray baBloco; bLido && baConteudo.size() <= Limite.iBytes;) {
    const qint64 iFeito = baConteudo.size();
    bLido = GravacaoArquivo::LeDe(
        fd, iFeito, std::min(std::max<qint64>(iTamanho - iFeito, 64 * 1024), Limite.iBytes + 1 - iFeito), baBloco);
    if (!bLido || baBloco.isEmpty())
      break;
    baConteudo += baBloco;
  }
  if (!bLido)
    sMotivo = MotivoDoSistema(errno);
  else if (baConteudo.size() > Limite.iBytes)
    sMotivo = QStringLiteral("o arquivo cresceu enquanto era lido e passou dos %1 que %2 pode ter")
                  .arg(GravacaoArquivo::TamanhoEmPalavras(Limite.iBytes), QString::fromUtf8(Limite.sOQue));
  close(fd);
  if (!sMotivo.isEmpty())
    baConteudo.clear();
  return sMotivo.isEmpty();
}

bool CopiaConteudo(const QString& sOrigem, QIODevice& Destino, QString& sMotivo)
{
  if (GravacaoArquivo::EhRecurso(sOrigem)) {
    QByteArray baRecurso;
    if (const QString sNaoLido = GravacaoArquivo::LeRecurso(sOrigem, nullptr, baRecurso); !sNaoLido.isEmpty()) {
      sMotivo = GravacaoArquivo::NaoLido(sOrigem, sNaoLido);
      return false;
    }
    if (!EscreveTudo(Destino, baRecurso)) {
      sMotivo = Destino.errorString();
      return false;
    }
    return true;
  }
  qint64 iTamanho = 0;
  QString sNaoAberto;
  const int fd = GravacaoArquivo::AbreParaLeitura(sOrigem, nullptr, iTamanho, sNaoAberto);
  if (fd < 0) {
    sMotivo = GravacaoArquivo::NaoLido(sOrigem, sNaoAberto);
    return false;
  }
  const bool bCopiou = GravacaoArquivo::CopiaDoDescritor(fd, sOrigem, Destino, sMotivo);
  close(fd);
  return bCopiou;
}

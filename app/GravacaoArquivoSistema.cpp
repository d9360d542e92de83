#include "app/GravacaoArquivoSistema.h"

#include "app/GravacaoArquivo.h"

#include "network/EsperaApartada.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace GravacaoArquivo {

int Repete(const std::function<int()>& f)
{
  int iResultado = -1;
  do
    iResultado = f();
  while (iResultado < 0 && errno == EINTR);
  return iResultado;
}

int AbreEm(int iPasta, const QByteArray& baNome, int iModo, mode_t iPermissoes)
{
  return Repete([&] { return openat(iPasta, baNome.constData(), iModo | O_CLOEXEC, iPermissoes); });
}

int AbreSemEsperar(int iPasta, const QByteArray& baNome, int iModo, mode_t iPermissoes)
{
  const int fd = AbreEm(iPasta, baNome, iModo | O_NONBLOCK | O_NOCTTY, iPermissoes);
  if (fd >= 0)
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool Sincroniza(int fd)
{
  while (fsync(fd) != 0)
    if (errno != EINTR)
      return false;
  return true;
}

bool EscreveEm(int fd, const QByteArray& ba, qint64 iInicio, qint64 iTamanho, qint64& iFeito)
{
  for (iFeito = 0; iFeito < iTamanho;) {
    const ssize_t n = pwrite(fd, ba.constData() + iInicio + iFeito, size_t(iTamanho - iFeito), off_t(iInicio + iFeito));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      errno = n < 0 ? errno : EIO;
      return false;
    }
    iFeito += n;
  }
  return true;
}

bool LeDe(int fd, qint64 iInicio, qint64 iTamanho, QByteArray& ba)
{
  ba.resize(iTamanho);
  qint64 iLido = 0;
  while (iLido < iTamanho) {
    const ssize_t n = pread(fd, ba.data() + iLido, size_t(iTamanho - iLido), off_t(iInicio + iLido));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return false;
    if (n == 0)
      break;
    iLido += n;
  }
  ba.truncate(iLido);
  return true;
}

bool DescritoresComNome() { return access("/proc/self/fd", X_OK) == 0; }

QByteArray LetrasSorteadas()
{
  QByteArray ba(iLetrasSorteadas, '\0');
  for (char& c : ba)
    c = Letras[QRandomGenerator::system()->bounded(int(Letras.size()))];
  return ba;
}

qint64 TDescritor::writeData(const char* p, qint64 n)
{
  ssize_t iFeito = -1;
  do
    iFeito = ::write(fd, p, size_t(n));
  while (iFeito < 0 && errno == EINTR);
  if (iFeito > 0 || n == 0)
    return iFeito;
  setErrorString(MotivoDoSistema(iFeito < 0 ? errno : EIO));
  return -1;
}

QString EsperaDaTrava(const QString& sArquivo)
{
  return QStringLiteral("a liberação do arquivo [%1], travado por outro programa").arg(sArquivo);
}

int TravaArquivo(int fd, int iTrava, const QString& sArquivo, QString& sMotivo)
{
  constexpr int iIntervalo = 50;
  int iErro = 0;
  const auto fTomada = [&] {
    iErro = Repete([&] { return flock(fd, iTrava | LOCK_NB); }) == 0 ? 0 : errno;
    return iErro != EWOULDBLOCK;
  };
  TFimEspera Fim = TFimEspera::Terminou;
  if (!fTomada()) {
    const QDeadlineTimer Prazo(iEsperaTravaArquivo, Qt::PreciseTimer);
    if (QCoreApplication::instance()) {
      Fim = EsperaCondicao(fTomada, iIntervalo, Prazo, QEventLoop::ExcludeUserInputEvents);
    } else {
      // A program without an event loop (a command-line tool) has no window to paint: the thread
      // sleeps between looks.
      while (!fTomada() && !Prazo.hasExpired())
        usleep(useconds_t(std::clamp<qint64>(Prazo.remainingTime(), 1, iIntervalo) * 1000));
      Fim = iErro == EWOULDBLOCK ? TFimEspera::Prazo : TFimEspera::Terminou;
    }
  }
  switch (Fim) {
  case TFimEspera::Terminou:
    if (iErro != 0)
      sMotivo = MotivoDoSistema(iErro);
    return iErro;
  case TFimEspera::Prazo:
    sMotivo = QStringLiteral("o arquivo está em uso por outro programa, que o manteve travado por mais de %1 s")
                  .arg(iEsperaTravaArquivo / 1000);
    return EWOULDBLOCK;
  default:
    sMotivo = QStringLiteral("a espera foi interrompida enquanto aguardava ") + EsperaDaTrava(sArquivo);
    return EWOULDBLOCK;
  }
}

} // namespace GravacaoArquivo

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

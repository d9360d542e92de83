// links: app
// bench.sh: by name only
// What a kill leaves of a file written in place: rounds in which another user (nobody, a child
// process: the superuser runs this) rewrites a file of the superuser's it may write (0666, in a
// folder of the temporary folder every user may write, so written in place) and is killed at a
// random moment of its write, from the call of SubstituiArquivo to the longest time a whole write
// took. Each file is then the old one whole, the new one whole, or mixed (with zeros, or the two
// contents only). Two shapes: a longer content over a shorter one (30 MB over 20 MB) and the
// reverse. Arguments: the rounds of each shape (120 unless given).
#include "app/GravacaoArquivo.h"
#include "tests/support/OutroUsuario.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child: takes nobody's identity, says it is ready (its pipe), then writes.
pid_t Escritor(const TOutroUsuario& outro, const QString& sArquivo, const QByteArray& baNovo, int& iPronto)
{
  int aCano[2];
  if (pipe(aCano) != 0)
    return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(aCano[0]);
    if (!TomaIdentidade(outro))
      _exit(10);
    [[maybe_unused]] const ssize_t n = write(aCano[1], "x", 1);
    _exit(SubstituiArquivo(sArquivo, baNovo) ? 0 : 1);
  }
  close(aCano[1]);
  char c;
  if (pid < 0 || read(aCano[0], &c, 1) != 1) {
    close(aCano[0]);
    return -1;
  }
  iPronto = aCano[0];
  return pid;
}

bool PoeAnterior(const QString& sArquivo, const QByteArray& ba)
{
  QFile arq(sArquivo);
  return arq.open(QIODevice::WriteOnly | QIODevice::Truncate) && arq.write(ba) == ba.size() && arq.flush() &&
         chmod(QFile::encodeName(sArquivo).constData(), 0666) == 0;
}

std::string Desfecho(const QByteArray& ba, const QByteArray& baAnterior, const QByteArray& baNovo)
{
  if (ba == baAnterior)
    return "anterior inteiro";
  if (ba == baNovo)
    return "novo inteiro";
  return ba.contains('\0') ? "misturado, com zeros" : "misturado, sem zeros";
}

} // namespace

int main(int argc, char** argv)
{
  const std::optional<TOutroUsuario> outro = OutroUsuario();
  if (!outro) {
    std::fprintf(stderr, "precisa do superusuário e de nobody:nogroup\n");
    return 1;
  }
  const int nRodadas = argc > 1 ? std::atoi(argv[1]) : 120;
  QTemporaryDir pasta;
  chmod(QFile::encodeName(pasta.path()).constData(), 0777);
  const QString sArquivo = pasta.filePath(QStringLiteral("orvane.ini"));
  constexpr qsizetype iMB = 1000 * 1000;
  const struct
  {
    const char* sForma;
    qsizetype iAnterior, iNovo;
  } Formas[] = {{"30 MB sobre 20 MB", 20 * iMB, 30 * iMB}, {"20 MB sobre 30 MB", 30 * iMB, 20 * iMB}};
  for (const auto& f : Formas) {
    const QByteArray baAnterior(f.iAnterior, 'a');
    const QByteArray baNovo(f.iNovo, 'n');
    // The longest of a few whole writes: the kills fall within it.
    qint64 iDuracao = 0;
    for (int i = 0; i < 5; ++i) {
      int iPronto = -1;
      if (!PoeAnterior(sArquivo, baAnterior))
        return 1;
      QElapsedTimer t;
      const pid_t pid = Escritor(*outro, sArquivo, baNovo, iPronto);
      t.start();
      int iStatus = 0;
      waitpid(pid, &iStatus, 0);
      iDuracao = std::max(iDuracao, t.nsecsElapsed());
      close(iPronto);
      if (!WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0) {
        std::fprintf(stderr, "a gravação inteira falhou\n");
        return 1;
      }
    }
    std::map<std::string, int> mDesfechos;
    for (int r = 0; r < nRodadas; ++r) {
      if (!PoeAnterior(sArquivo, baAnterior))
        return 1;
      int iPronto = -1;
      const pid_t pid = Escritor(*outro, sArquivo, baNovo, iPronto);
      const qint64 iEspera = qint64(QRandomGenerator::global()->bounded(double(iDuracao)));
      // The moment of the kill is what is measured: a wait of that time, then the kill.
      timespec Espera{time_t(iEspera / 1000000000), long(iEspera % 1000000000)};
      nanosleep(&Espera, nullptr);
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      close(iPronto);
      QFile arq(sArquivo);
      ++mDesfechos[arq.open(QIODevice::ReadOnly) ? Desfecho(arq.readAll(), baAnterior, baNovo) : "ilegível"];
    }
    std::printf("%s (%d mortes em até %.0f ms):", f.sForma, nRodadas, double(iDuracao) / 1e6);
    for (const auto& [sDesfecho, n] : mDesfechos)
      std::printf(" %s %d;", sDesfecho.c_str(), n);
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}

// Files written in place (another user's file, one the file system keeps no mode of): the old one
// byte for byte or the new one whole, whatever step is refused; a kill at each step; one writer at
// a time. Another user is a child process that takes the identity of nobody (OutroUsuario.h), a
// refused or killing system call the kernel's answer (ChamadasRecusadas.h).

#include "app/GravacaoArquivo.h"
#include "tests/app/GravacaoArquivoTeste.h"
#include "tests/support/ChamadasRecusadas.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Another user's file is written in place: a file of the superuser's that the other user may
// write (0666), in a folder every user may write (the new file could not be given back to its
// owner) or in one only the superuser may add to. Refused part-way (a file-size limit below the
// old file's length: the new bytes stop in the middle of the old ones) or before the first byte
// (the room the longer new file needs is refused), the file is the old one byte for byte; not
// refused, the new one whole; either way the same file (inode), owner and mode. A secret is never
// written in place.
TEST_F(GravacaoOutroUsuario, NoLugarOAnteriorByteAByteOuONovoInteiro)
{
  ASSERT_TRUE(QDir(pasta.path()).mkdir("fechada"));
  const QString sRecusaSegredo = "o arquivo não pode ser substituído inteiro (%1) e, por guardar um dado sigiloso, "
                                 "não é regravado no lugar";
  const struct
  {
    const char* sArquivo;
    qsizetype iAnterior, iNovo;
    rlim_t iLimite; // 0: none
    TLeituraArquivo Leitura;
    QString sMotivo; // empty: written
  } Casos[] = {
      {"comum.txt", 20000, 15000, 10000, TLeituraArquivo::Todos, Sistema(EFBIG)},
      {"fechada/comum.txt", 20000, 15000, 10000, TLeituraArquivo::Todos, Sistema(EFBIG)},
      {"fechada/curto.txt", 5000, 15000, 10000, TLeituraArquivo::Todos, Sistema(EFBIG)},
      {"curto.txt", 5000, 15000, 10000, TLeituraArquivo::Todos, Sistema(EFBIG)},
      {"inteiro.txt", 20000, 15000, 0, TLeituraArquivo::Todos, QString()},
      {"fechada/inteiro.txt", 5000, 15000, 0, TLeituraArquivo::Todos, QString()},
      {"senhabd.dat", 100, 50, 0, TLeituraArquivo::SoDono, sRecusaSegredo.arg(Sistema(EPERM))},
      {"fechada/senhabd.dat", 100, 50, 0, TLeituraArquivo::SoDono, sRecusaSegredo.arg(Sistema(EACCES))},
  };
  std::vector<struct stat> vAntes;
  for (const auto& c : Casos) {
    ArquivoDoSuperusuario(pasta.filePath(c.sArquivo), QByteArray(c.iAnterior, 'a'));
    vAntes.push_back(Estado(pasta.filePath(c.sArquivo)));
  }
  const std::optional<QStringList> lResultados = ComoOutroUsuario([&] {
    QStringList l;
    for (const auto& c : Casos) {
      QString sErro;
      const QByteArray baNovo(c.iNovo, 'n');
      bool bGravou = false;
      if (c.iLimite > 0) {
        const TLimiteDeArquivo limite(c.iLimite);
        bGravou = SubstituiArquivo(pasta.filePath(c.sArquivo), baNovo, &sErro, c.Leitura);
      } else {
        bGravou = SubstituiArquivo(pasta.filePath(c.sArquivo), baNovo, &sErro, c.Leitura);
      }
      l << Resultado(bGravou, sErro);
    }
    return l;
  });
  ASSERT_TRUE(lResultados);
  ASSERT_EQ(lResultados->size(), qsizetype(std::size(Casos)));
  for (size_t i = 0; i < std::size(Casos); ++i) {
    const auto& c = Casos[i];
    const QString sArquivo = pasta.filePath(c.sArquivo);
    SCOPED_TRACE(c.sArquivo);
    const struct stat st = Estado(sArquivo);
    EXPECT_EQ(st.st_ino, vAntes[i].st_ino);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    if (c.sMotivo.isEmpty()) {
      EXPECT_EQ(lResultados->at(qsizetype(i)), QString());
      EXPECT_EQ(Conteudo(sArquivo), QByteArray(c.iNovo, 'n'));
    } else {
      EXPECT_EQ(lResultados->at(qsizetype(i)),
                QString("Não foi possível gravar o arquivo [%1]: %2.").arg(sArquivo, c.sMotivo));
      EXPECT_EQ(Conteudo(sArquivo), QByteArray(c.iAnterior, 'a'));
    }
  }
  EXPECT_EQ(Arquivos(pasta), (QStringList{"comum.txt", "curto.txt", "fechada", "inteiro.txt", "senhabd.dat"}));
  EXPECT_EQ(Arquivos(pasta.filePath("fechada")), (QStringList{"comum.txt", "curto.txt", "inteiro.txt", "senhabd.dat"}));
}

namespace {

// Who writes in place, and how: another user, a file of the superuser's it may write (0666) in a
// folder every user may write (the new file could not be given back to its owner); or the
// superuser, a file of its own that only it may write (0444), where the file system refuses every
// change of mode (the kernel refuses fchmod, as a FAT or SMB share does: the new file would give
// more than the old one, so it is written in place).
struct TEscritorNoLugar
{
  const char* sQuem;
  bool bOutro;
};
const TEscritorNoLugar EscritoresNoLugar[] = {{"outro usuário", true}, {"superusuário", false}};

// The file the writer rewrites in place, as it stands before the test.
void ArquivoNoLugar(const TEscritorNoLugar& e, const QString& sArquivo, const QByteArray& ba)
{
  ArquivoDoSuperusuario(sArquivo, ba);
  if (!e.bOutro)
    ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), 0444), 0);
}

// Runs f in a child process as the writer, the kernel answering the calls lRecusas names
// (TChamadasRecusadas; the superuser's changes of mode refused too), and gives what f returned:
// "sem filtro" where the kernel has no user notification, "passo não alcançado" when a call named
// was not made as often as the case says.
std::optional<QStringList> ComoEscritorNoLugar(const TEscritorNoLugar& e,
                                               std::vector<TChamadasRecusadas::TCaso> lRecusas,
                                               const std::function<QString()>& f)
{
  const auto fComRecusas = [&] {
    std::vector<TChamadasRecusadas::TCaso> l = lRecusas;
    if (!e.bOutro)
      l.push_back({SYS_fchmod, 0, EPERM});
    const TChamadasRecusadas chamadas(l);
    if (!chamadas.Posto())
      return QStringList{"sem filtro"};
    const QString s = f();
    for (const TChamadasRecusadas::TCaso& c : lRecusas)
      if (chamadas.Vezes(c.iChamada) < std::max(c.iVez, 1))
        return QStringList{"passo não alcançado"};
    return QStringList{s};
  };
  return e.bOutro ? ComoOutroUsuario(fComRecusas) : TextosDoFilho([] { return true; }, fComRecusas);
}

} // namespace

// A write in place refused at any step, by the superuser and by another user (TEscritorNoLugar):
// the room the new bytes need (fallocate), their write (pwrite), their sync, the cut of a shorter
// file, the sync after the cut, every sync (the putting back's too) — the kernel answers the call
// as a disk or a network file system would (EIO, or EDQUOT and ENOSPC told late, at the sync).
// The file is then the old one byte for byte (same file, owner and mode), never with zeros where
// old bytes stood, and the refusal is told with the program's words for the reason; with nothing
// refused, the new one whole. Nothing is left beside it.
TEST_F(GravacaoOutroUsuario, NoLugarRecusadoEmQualquerPassoDeixaOAnterior)
{
  const QByteArray baAnterior(20000, 'a');
  const QString sNaoReposto = "; o conteúdo anterior foi reposto, mas o disco não confirmou a gravação: ";
  const struct
  {
    const char* sCaso;
    qsizetype iNovo;
    std::vector<TChamadasRecusadas::TCaso> lRecusas;
    QString sMotivo; // empty: written
  } Casos[] = {
      {"sincronia recusada", 12000, {{SYS_fsync, 1, EIO}}, Sistema(EIO)},
      {"cota recusada na sincronia", 12000, {{SYS_fsync, 1, EDQUOT}}, Sistema(EDQUOT)},
      {"disco cheio na sincronia de um mais longo", 30000, {{SYS_fsync, 1, ENOSPC}}, Sistema(ENOSPC)},
      {"espaço recusado", 30000, {{SYS_fallocate, 1, ENOSPC}}, Sistema(ENOSPC)},
      {"escrita recusada", 12000, {{SYS_pwrite64, 1, EIO}}, Sistema(EIO)},
      {"corte recusado", 12000, {{SYS_ftruncate, 1, EIO}}, Sistema(EIO)},
      {"sincronia do corte recusada", 12000, {{SYS_fsync, 2, EIO}}, Sistema(EIO)},
      {"toda sincronia recusada", 12000, {{SYS_fsync, 0, EIO}}, Sistema(EIO) + sNaoReposto + Sistema(EIO)},
      {"nada recusado", 12000, {}, QString()},
  };
  for (const TEscritorNoLugar& e : EscritoresNoLugar)
    for (const auto& c : Casos) {
      SCOPED_TRACE(std::string(e.sQuem) + ": " + c.sCaso);
      const QString sArquivo = pasta.filePath("arquivo.txt");
      ArquivoNoLugar(e, sArquivo, baAnterior);
      const struct stat Antes = Estado(sArquivo);
      const std::optional<QStringList> lResultado = ComoEscritorNoLugar(e, c.lRecusas, [&] {
        QString sErro;
        return Resultado(SubstituiArquivo(sArquivo, QByteArray(c.iNovo, 'n'), &sErro), sErro);
      });
      ASSERT_TRUE(lResultado);
      if (lResultado->value(0) == "sem filtro")
        GTEST_SKIP() << "the kernel holds no system call for a test here (seccomp user notification)";
      const struct stat Depois = Estado(sArquivo);
      EXPECT_EQ(Depois.st_ino, Antes.st_ino);
      EXPECT_EQ(Depois.st_uid, 0u);
      EXPECT_EQ(Depois.st_mode & 07777, Antes.st_mode & 07777);
      EXPECT_EQ(lResultado->value(0), c.sMotivo.isEmpty() ? QString() : Recusa(sArquivo, c.sMotivo));
      EXPECT_EQ(Trechos(Conteudo(sArquivo)), Trechos(c.sMotivo.isEmpty() ? QByteArray(c.iNovo, 'n') : baAnterior));
      EXPECT_EQ(Arquivos(pasta), QStringList{"arquivo.txt"});
      QFile::remove(sArquivo);
    }
}

// A writer in place killed at each step (TChamadasRecusadas kills it as the call comes, before it
// runs), by the superuser and by another user: before the room is reserved or the new bytes are
// written, the file is the old one byte for byte (the room is reserved without changing its
// size); once they are written, the new one whole. The one mix left is a shorter file killed
// between its new bytes' write and its cut: the new bytes, then the old ones past their length,
// never zeros. The next write is not held by the writer killed, and nothing is left beside.
TEST_F(GravacaoOutroUsuario, NoLugarMortoEmCadaPasso)
{
  const QByteArray baAnterior(20000, 'a');
  enum TFica { Anterior, Novo, NovoECaudaAnterior };
  const struct
  {
    const char* sCaso;
    qsizetype iNovo;
    long iChamada;
    int iVez;
    TFica Fica;
  } Casos[] = {
      {"mais longo, antes da reserva", 30000, SYS_fallocate, 1, Anterior},
      {"mais longo, antes da escrita", 30000, SYS_pwrite64, 1, Anterior},
      {"mais longo, antes da sincronia", 30000, SYS_fsync, 1, Novo},
      {"mais curto, antes da reserva", 12000, SYS_fallocate, 1, Anterior},
      {"mais curto, antes da escrita", 12000, SYS_pwrite64, 1, Anterior},
      {"mais curto, antes da sincronia", 12000, SYS_fsync, 1, NovoECaudaAnterior},
      {"mais curto, antes do corte", 12000, SYS_ftruncate, 1, NovoECaudaAnterior},
      {"mais curto, antes da sincronia do corte", 12000, SYS_fsync, 2, Novo},
  };
  const QString sArquivo = pasta.filePath("orvane.ini");
  for (const TEscritorNoLugar& e : EscritoresNoLugar)
    for (const auto& c : Casos) {
      SCOPED_TRACE(std::string(e.sQuem) + ": " + c.sCaso);
      ArquivoNoLugar(e, sArquivo, baAnterior);
      const int iResultado = EmProcessoFilho([&] {
        if (e.bOutro && !TomaIdentidade(outro))
          return 10;
        std::vector<TChamadasRecusadas::TCaso> lRecusas = {{c.iChamada, c.iVez, 0}};
        if (!e.bOutro)
          lRecusas.push_back({SYS_fchmod, 0, EPERM});
        const TChamadasRecusadas chamadas(lRecusas);
        if (!chamadas.Posto())
          return 100;
        SubstituiArquivo(sArquivo, QByteArray(c.iNovo, 'n'));
        return 1;
      });
      if (iResultado == 100)
        GTEST_SKIP() << "the kernel holds no system call for a test here (seccomp user notification)";
      EXPECT_EQ(iResultado, -1);
      const QByteArray baNovo(c.iNovo, 'n');
      const QByteArray baEsperado = c.Fica == Anterior ? baAnterior
                                    : c.Fica == Novo   ? baNovo
                                                       : baNovo + baAnterior.mid(c.iNovo);
      EXPECT_EQ(Trechos(Conteudo(sArquivo)), Trechos(baEsperado));
      EXPECT_EQ(Arquivos(pasta), QStringList{"orvane.ini"});
    }
  QString sErro;
  EXPECT_TRUE(SubstituiArquivo(sArquivo, "depois", &sErro)) << qPrintable(sErro);
  EXPECT_EQ(Conteudo(sArquivo), "depois");
  EXPECT_EQ(Arquivos(pasta), QStringList{"orvane.ini"});
}

// Two writers in place (another user's, a file of the superuser's it may write) take turns: one
// waits for the other from the reading of the old bytes to the last sync. Shown first against
// this process holding the file as a writer of the program holds it (flock, and the record lock
// against the reads), which writes its own
// bytes meanwhile: the other's write waits, then puts its bytes whole over them. Then two writers
// started together, a longer and a shorter content over a file longer than one of them: both are
// told written (or one refused for the other's hold past the wait), and the file is one of the two
// whole.
TEST_F(GravacaoOutroUsuario, NoLugarUmEscritorDeCadaVez)
{
  const QString sArquivo = pasta.filePath("comum.txt");
  ArquivoDoSuperusuario(sArquivo, QByteArray(20000, 'a'));
  const QByteArray baNovo(12000, 'n');
  const QByteArray baOutro(30000, 'o');
  const TEsperaPelaTrava Espera = EsperaPelaTravaDoTeste(
      sArquivo, O_RDWR, true, [&] { return TomaIdentidade(outro); },
      [&] { return SubstituiArquivo(sArquivo, baNovo) ? 0 : 1; },
      [&](int fd) { EXPECT_EQ(pwrite(fd, baOutro.constData(), size_t(baOutro.size()), 0), baOutro.size()); });
  EXPECT_TRUE(Espera.bEsperou);
  EXPECT_EQ(Espera.iResultado, 0);
  EXPECT_EQ(Trechos(Conteudo(sArquivo)), Trechos(baNovo));

  // Two writers started together: each takes the identity, then waits for the pipe to close.
  const QByteArray baLongo(24 * 1024 * 1024, 'l');
  const QByteArray baCurto(8 * 1024 * 1024, 'c');
  for (int iRodada = 0; iRodada < 3; ++iRodada) {
    SCOPED_TRACE(iRodada);
    ArquivoDoSuperusuario(sArquivo, QByteArray(16 * 1024 * 1024, 'a'));
    int aLargada[2];
    ASSERT_EQ(pipe(aLargada), 0);
    std::vector<pid_t> lEscritores;
    for (const QByteArray* pConteudo : {&baLongo, &baCurto}) {
      const pid_t pidEscritor = fork();
      if (pidEscritor == 0) {
        close(aLargada[1]);
        char c;
        if (!TomaIdentidade(outro) || read(aLargada[0], &c, 1) != 0)
          _exit(10);
        QString sErro;
        if (SubstituiArquivo(sArquivo, *pConteudo, &sErro))
          _exit(0);
        _exit(sErro.contains(QStringLiteral("em uso por outro programa, que o manteve travado por mais de")) ? 2 : 1);
      }
      lEscritores.push_back(pidEscritor);
    }
    close(aLargada[0]);
    close(aLargada[1]);
    // Each is written, or refused once the other held the file past the wait (a machine so loaded
    // that a write of 24 MiB outlasts it); never both refused.
    int iEscritos = 0;
    for (const pid_t pidEscritor : lEscritores) {
      const int iSaida = EsperaProcessoFilho(pidEscritor);
      EXPECT_TRUE(iSaida == 0 || iSaida == 2) << iSaida;
      iEscritos += iSaida == 0;
    }
    EXPECT_GE(iEscritos, 1);
    const QByteArray baFinal = Conteudo(sArquivo);
    EXPECT_TRUE(baFinal == baLongo || baFinal == baCurto) << qPrintable(Trechos(baFinal));
    EXPECT_EQ(Arquivos(pasta), QStringList{"comum.txt"});
  }
}

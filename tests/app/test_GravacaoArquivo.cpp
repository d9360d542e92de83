// Files written whole: a regular file replaced only when every byte was taken, keeping its owner,
// group and mode, another user's file written in place and left whole or as it was, a device
// written in place, a secret readable by its owner alone and never written in place, logs
// appended whole, private copies made fresh, and the system's reason told for a byte refused.
// The hostile cases are made for real: another user is a child process that takes the identity
// of nobody (OutroUsuario.h), a full disk a small tmpfs (DiscoCheio.h) or a file-size limit
// (LimiteDeArquivo.h), a kill a child process killed between its write and the file's name.

#include "app/GravacaoArquivo.h"
#include "tests/support/DiscoCheio.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QByteArray Conteudo(const QString& sArquivo)
{
  QFile arq(sArquivo);
  return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
}

// The file as the system records it (stat(2)); st_ino 0 when it is not there.
struct stat Estado(const QString& sArquivo)
{
  struct stat st
  {};
  if (stat(QFile::encodeName(sArquivo).constData(), &st) != 0)
    st = {};
  return st;
}

// The mode of the file, as the system records it (stat(2)).
mode_t Modo(const QString& sArquivo)
{
  const struct stat st = Estado(sArquivo);
  return st.st_ino != 0 ? st.st_mode & 07777 : mode_t(-1);
}

QString Sistema(int iErro) { return QString::fromLocal8Bit(std::strerror(iErro)); }

QString Recusa(const QString& sArquivo, int iErro)
{
  return QString("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, Sistema(iErro));
}

// The folder's files, hidden ones too: a temporary file left behind shows here.
QStringList Arquivos(const QString& sPasta)
{
  return QDir(sPasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
QStringList Arquivos(const QTemporaryDir& pasta) { return Arquivos(pasta.path()); }

// A file of the superuser's that every user may write (0666), as it stands before a test.
void ArquivoDoSuperusuario(const QString& sArquivo, const QByteArray& ba)
{
  QFile arq(sArquivo);
  ASSERT_TRUE(arq.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(arq.write(ba), ba.size());
  arq.close();
  ASSERT_EQ(chown(QFile::encodeName(sArquivo).constData(), 0, 0), 0);
  ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), 0666), 0);
}

// "" for a file written, its refusal otherwise: what a child process sends back.
QString Resultado(bool bGravou, const QString& sErro) { return bGravou ? QString() : sErro; }

} // namespace

TEST(GravacaoArquivo, SubstituiOArquivoInteiro)
{
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath("dados.txt");
  QString sErro;
  ASSERT_TRUE(SubstituiArquivo(sArquivo, "primeira versão, mais longa\r\n", &sErro)) << qPrintable(sErro);
  ASSERT_TRUE(SubstituiArquivo(sArquivo, "segunda\r\n", &sErro)) << qPrintable(sErro);
  EXPECT_EQ(Conteudo(sArquivo), "segunda\r\n");
  EXPECT_EQ(Arquivos(pasta), QStringList{"dados.txt"});
}

// A disk that refuses the bytes (TLimiteDeArquivo: EFBIG where a full disk gives ENOSPC), with a
// content that Qt's write buffer would have held to the end and one larger than it: refused with
// the system's reason, the file written before left whole and nothing else left in the folder.
TEST(GravacaoArquivo, DiscoQueRecusaOsBytesDeixaOArquivoAnterior)
{
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath("dados.txt");
  const QByteArray baAnterior = "anterior\r\n";
  ASSERT_TRUE(SubstituiArquivo(sArquivo, baAnterior));
  const QString sMotivo = QString::fromLocal8Bit(std::strerror(EFBIG));
  for (const qsizetype iTamanho : {qsizetype(40), qsizetype(100000)}) {
    QString sErro;
    bool bGravou = true;
    {
      const TLimiteDeArquivo limite(16);
      ASSERT_TRUE(limite.Posto());
      bGravou = SubstituiArquivo(sArquivo, QByteArray(iTamanho, 'x'), &sErro);
    }
    EXPECT_FALSE(bGravou) << iTamanho;
    EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, sMotivo)) << iTamanho;
    EXPECT_EQ(Conteudo(sArquivo), baAnterior) << iTamanho;
    EXPECT_EQ(Arquivos(pasta), QStringList{"dados.txt"}) << iTamanho;
  }
}

// A writer that fails gives its own reason; the file before stays.
TEST(GravacaoArquivo, MotivoDoEscritor)
{
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath("dados.txt");
  ASSERT_TRUE(SubstituiArquivo(sArquivo, "anterior\r\n"));
  QString sErro;
  EXPECT_FALSE(SubstituiArquivo(
      sArquivo,
      [](QIODevice& Destino, QString& sMotivo) {
        EscreveTudo(Destino, "meia linha");
        sMotivo = "linha 2 ilegível";
        return false;
      },
      &sErro));
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: linha 2 ilegível").arg(sArquivo));
  EXPECT_EQ(Conteudo(sArquivo), "anterior\r\n");
  EXPECT_EQ(Arquivos(pasta), QStringList{"dados.txt"});
}

// A device is written in place, never replaced by a regular file; a folder cannot be written.
TEST(GravacaoArquivo, DispositivoNoLugarEPastaRecusada)
{
  QString sErro;
  EXPECT_TRUE(SubstituiArquivo("/dev/null", "x\r\n", &sErro)) << qPrintable(sErro);
  EXPECT_FALSE(QFileInfo("/dev/null").isFile());
  EXPECT_TRUE(QFileInfo("/dev/null").exists());
  QTemporaryDir pasta;
  EXPECT_FALSE(SubstituiArquivo(pasta.path(), "x\r\n", &sErro));
  EXPECT_TRUE(sErro.startsWith(QString("Não foi possível gravar o arquivo [%1]: ").arg(pasta.path())))
      << qPrintable(sErro);
  EXPECT_TRUE(QFileInfo(pasta.path()).isDir());
}

// A link to a device that takes no byte (a full disk: /dev/full) is written in place and refused
// with the system's reason, the link left as it was; a file in a missing folder is refused with
// its reason and nothing is made.
TEST(GravacaoArquivo, DispositivoCheioEPastaAusenteRecusados)
{
  QTemporaryDir pasta;
  const QString sCheio = pasta.filePath("cheio.pdf");
  ASSERT_TRUE(QFile::link("/dev/full", sCheio));
  QString sErro;
  EXPECT_FALSE(SubstituiArquivo(sCheio, QByteArray(100, 'x'), &sErro));
  EXPECT_EQ(
      sErro,
      QString("Não foi possível gravar o arquivo [%1]: %2").arg(sCheio, QString::fromLocal8Bit(std::strerror(ENOSPC))));
  EXPECT_EQ(QFileInfo(sCheio).symLinkTarget(), "/dev/full");
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"cheio.pdf"});

  const QString sSemPasta = pasta.filePath("nao/existe.pdf");
  EXPECT_FALSE(SubstituiArquivo(sSemPasta, "x", &sErro));
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2")
                       .arg(sSemPasta, QString::fromLocal8Bit(std::strerror(ENOENT))));
  EXPECT_FALSE(QFileInfo::exists(pasta.filePath("nao")));
}

// The owner, group and mode of the file rewritten stay (the system's own record of the file,
// stat(2), compared): a file of the service's user (nobody:nogroup, 0640) rewritten by the
// superuser is replaced by one that is still the service's. The tests run as the superuser (here
// and in CI).
TEST(GravacaoArquivo, DonoGrupoEModoMantidos)
{
  const std::optional<TOutroUsuario> outro = OutroUsuario();
  if (!outro)
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to give the file to another owner";
  QTemporaryDir pasta;
  const QString sDoServico = pasta.filePath("senhabd.dat");
  ASSERT_TRUE(SubstituiArquivo(sDoServico, "anterior\r\n"));
  ASSERT_EQ(chown(QFile::encodeName(sDoServico).constData(), outro->uid, outro->gid), 0);
  ASSERT_EQ(chmod(QFile::encodeName(sDoServico).constData(), 0640), 0);
  QString sErro;
  ASSERT_TRUE(SubstituiArquivo(sDoServico, "nova\r\n", &sErro)) << qPrintable(sErro);
  const struct stat st = Estado(sDoServico);
  EXPECT_EQ(st.st_uid, outro->uid);
  EXPECT_EQ(st.st_gid, outro->gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Conteudo(sDoServico), "nova\r\n");
  EXPECT_EQ(Arquivos(pasta), QStringList{"senhabd.dat"});
}

// Another user's file is written in place: a file of the superuser's that the other user may
// write (0666), in a folder every user may write (the new file could not be given back to its
// owner) or in one only the superuser may add to. Refused part-way (a file-size limit below the
// old file's length: the new bytes stop in the middle of the old ones) or before the first byte
// (the room the longer new file needs is refused), the file is the old one byte for byte; not
// refused, the new one whole; either way the same file (inode), owner and mode. A secret is never
// written in place.
TEST(GravacaoArquivo, NoLugarOAnteriorByteAByteOuONovoInteiro)
{
  if (!OutroUsuario())
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  QTemporaryDir pasta;
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0777), 0);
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
                QString("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, c.sMotivo));
      EXPECT_EQ(Conteudo(sArquivo), QByteArray(c.iAnterior, 'a'));
    }
  }
  EXPECT_EQ(Arquivos(pasta), (QStringList{"comum.txt", "curto.txt", "fechada", "inteiro.txt", "senhabd.dat"}));
  EXPECT_EQ(Arquivos(pasta.filePath("fechada")), (QStringList{"comum.txt", "curto.txt", "inteiro.txt", "senhabd.dat"}));
}

// A file that holds a secret is made readable by its owner alone, whatever the umask lets; one
// that already exists loses what others could do with it, and keeps the rest of its mode.
TEST(GravacaoArquivo, SegredoSoParaODono)
{
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath("segredo.dat");
  const mode_t iMascaraAnterior = umask(022);
  QString sErro;
  const bool bGravou = SubstituiArquivo(sArquivo, "s\r\n", &sErro, TLeituraArquivo::SoDono);
  const bool bComum = SubstituiArquivo(pasta.filePath("comum.txt"), "c\r\n");
  umask(iMascaraAnterior);
  ASSERT_TRUE(bGravou) << qPrintable(sErro);
  ASSERT_TRUE(bComum);
  EXPECT_EQ(Modo(sArquivo), 0600u);
  EXPECT_EQ(Modo(pasta.filePath("comum.txt")), 0644u);

  ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), 0664), 0);
  ASSERT_TRUE(SubstituiArquivo(sArquivo, "t\r\n", &sErro, TLeituraArquivo::SoDono)) << qPrintable(sErro);
  EXPECT_EQ(Modo(sArquivo), 0660u);
  EXPECT_EQ(Conteudo(sArquivo), "t\r\n");
}

// An append lands whole at the end, or is taken back: a log the disk refuses keeps the lines it
// held, nothing of the line refused; a link that leads nowhere is not followed to make a log; a
// pipe nobody reads is refused at once.
TEST(GravacaoArquivo, AcrescentaInteiroOuNada)
{
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath("log.txt");
  ASSERT_TRUE(AcrescentaArquivo(sArquivo, "primeira\r\n"));
  ASSERT_TRUE(AcrescentaArquivo(sArquivo, "segunda\r\n"));
  EXPECT_EQ(Conteudo(sArquivo), "primeira\r\nsegunda\r\n");
  QString sErro;
  bool bGravou = true;
  {
    const TLimiteDeArquivo limite(24);
    ASSERT_TRUE(limite.Posto());
    bGravou = AcrescentaArquivo(sArquivo, "terceira, longa demais\r\n", &sErro);
  }
  EXPECT_FALSE(bGravou);
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2")
                       .arg(sArquivo, QString::fromLocal8Bit(std::strerror(EFBIG))));
  EXPECT_EQ(Conteudo(sArquivo), "primeira\r\nsegunda\r\n");

  // A link under the name that leads nowhere: refused, nothing made where it points.
  const QString sPerdida = pasta.filePath("perdido.log");
  ASSERT_TRUE(QFile::link(pasta.filePath("alvo.log"), sPerdida));
  EXPECT_FALSE(AcrescentaArquivo(sPerdida, "x\r\n", &sErro));
  EXPECT_EQ(sErro, Recusa(sPerdida, ENOENT));
  EXPECT_FALSE(QFileInfo::exists(pasta.filePath("alvo.log")));

  const QString sPipe = pasta.filePath("log.fifo");
  ASSERT_EQ(mkfifo(QFile::encodeName(sPipe).constData(), 0600), 0);
  EXPECT_FALSE(AcrescentaArquivo(sPipe, "x\r\n", &sErro));
  EXPECT_EQ(
      sErro,
      QString("Não foi possível gravar o arquivo [%1]: %2").arg(sPipe, QString::fromLocal8Bit(std::strerror(ENXIO))));
}

// An existing file the user may not write (0444) is refused with the system's reason and left as
// it was, as QSaveFile refuses it; the superuser, whom the system lets write it, replaces it and
// the file keeps its mode.
TEST(GravacaoArquivo, SoLeituraRecusadoAoUsuario)
{
  const std::optional<TOutroUsuario> outro = OutroUsuario();
  if (!outro)
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  QTemporaryDir pasta;
  ASSERT_EQ(chown(QFile::encodeName(pasta.path()).constData(), outro->uid, outro->gid), 0);
  const QString sDoUsuario = pasta.filePath("usuario.txt");
  const QString sDoSuperusuario = pasta.filePath("superusuario.txt");
  ASSERT_TRUE(SubstituiArquivo(sDoUsuario, "anterior\r\n"));
  ASSERT_EQ(chown(QFile::encodeName(sDoUsuario).constData(), outro->uid, outro->gid), 0);
  ASSERT_TRUE(SubstituiArquivo(sDoSuperusuario, "anterior\r\n"));
  for (const QString& sArquivo : {sDoUsuario, sDoSuperusuario})
    ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), 0444), 0);

  const std::optional<QStringList> lResultado = ComoOutroUsuario([&] {
    QString sErro;
    return QStringList{Resultado(SubstituiArquivo(sDoUsuario, "nova\r\n", &sErro), sErro)};
  });
  ASSERT_TRUE(lResultado);
  EXPECT_EQ(lResultado->value(0), Recusa(sDoUsuario, EACCES));
  EXPECT_EQ(Conteudo(sDoUsuario), "anterior\r\n");

  QString sErro;
  EXPECT_TRUE(SubstituiArquivo(sDoSuperusuario, "nova\r\n", &sErro)) << qPrintable(sErro);
  EXPECT_EQ(Conteudo(sDoSuperusuario), "nova\r\n");
  EXPECT_EQ(Modo(sDoSuperusuario), 0444u);
  EXPECT_EQ(Arquivos(pasta), (QStringList{"superusuario.txt", "usuario.txt"}));
}

// A full disk (a small tmpfs filled to its last byte): the superuser's new file beside is refused
// with the system's reason, and so is the other user's write in place, before its first byte (the
// room is reserved first); the file is the old one byte for byte and nothing is left beside it.
TEST(GravacaoArquivo, DiscoCheioDeixaOAnteriorByteAByte)
{
  const TDiscoCheio disco;
  if (!disco.Posto())
    GTEST_SKIP() << "a tmpfs cannot be mounted here (needs CAP_SYS_ADMIN)";
  const QByteArray baAnterior(6000, 'a');
  const QString sDoSuperusuario = disco.Pasta() + "/conexao.dat";
  const QString sComum = disco.Pasta() + "/comum.txt";
  ASSERT_TRUE(SubstituiArquivo(sDoSuperusuario, baAnterior));
  ArquivoDoSuperusuario(sComum, baAnterior);
  ASSERT_TRUE(disco.Enche());

  QString sErro;
  EXPECT_FALSE(SubstituiArquivo(sDoSuperusuario, QByteArray(40000, 'n'), &sErro));
  EXPECT_EQ(sErro, Recusa(sDoSuperusuario, ENOSPC));
  const QString sComumDentro = disco.PastaDentro() + "/comum.txt";
  const std::optional<QStringList> lResultado =
      ComoOutroUsuario([&] { return disco.Entra(); },
                       [&] {
                         QString sErroNoLugar;
                         return QStringList{Resultado(
                             SubstituiArquivo(sComumDentro, QByteArray(40000, 'n'), &sErroNoLugar), sErroNoLugar)};
                       });
  ASSERT_TRUE(lResultado);
  EXPECT_EQ(lResultado->value(0), Recusa(sComumDentro, ENOSPC));
  for (const QString& sArquivo : {sDoSuperusuario, sComum})
    EXPECT_EQ(Conteudo(sArquivo), baAnterior) << qPrintable(sArquivo);
  EXPECT_EQ(Arquivos(disco.Pasta()), (QStringList{"comum.txt", "conexao.dat"}));
}

// A writer killed before the file has its name (right after it began, half-way, with every byte
// written and not yet concluded) leaves the old file byte for byte and nothing beside it; a hidden
// name a writer killed between its two last steps left is removed by the next write, unless a
// living writer holds it.
TEST(GravacaoArquivo, MortoAntesDoNomeNadaFica)
{
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath("senhabd.dat");
  const QByteArray baAnterior(100000, 'a');
  ASSERT_TRUE(SubstituiArquivo(sArquivo, baAnterior));
  for (const qsizetype iAntesDaMorte : {qsizetype(0), qsizetype(50000), qsizetype(100000)}) {
    EXPECT_EQ(EmProcessoFilho([&] {
                TArquivoNovo arq(sArquivo, TLeituraArquivo::SoDono);
                if (!arq.Abre() || !EscreveTudo(arq.Destino(), QByteArray(iAntesDaMorte, 'n')))
                  return 1;
                raise(SIGKILL);
                return 2;
              }),
              -1)
        << iAntesDaMorte;
    EXPECT_EQ(Conteudo(sArquivo), baAnterior) << iAntesDaMorte;
    EXPECT_EQ(Arquivos(pasta), QStringList{"senhabd.dat"}) << iAntesDaMorte;
  }

  const QString sAbandonada = pasta.filePath(".senhabd.dat.~grava0");
  const QString sViva = pasta.filePath(".senhabd.dat.~grava1");
  ASSERT_TRUE(SubstituiArquivo(sAbandonada, "abandonada"));
  ASSERT_TRUE(SubstituiArquivo(sViva, "viva"));
  const int fdViva = open(QFile::encodeName(sViva).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fdViva, 0);
  ASSERT_EQ(flock(fdViva, LOCK_EX), 0);
  QString sErro;
  EXPECT_TRUE(SubstituiArquivo(sArquivo, "nova", &sErro)) << qPrintable(sErro);
  EXPECT_EQ(Arquivos(pasta), (QStringList{".senhabd.dat.~grava1", "senhabd.dat"}));
  close(fdViva);
  EXPECT_EQ(Conteudo(sArquivo), "nova");
}

// Names of every legal length: 250 and 255 bytes, one of them of two-byte letters, made and
// rewritten, and nothing else left in the folder.
TEST(GravacaoArquivo, NomesAteOLimiteDoSistema)
{
  QTemporaryDir pasta;
  for (const QString& sNome : {QString(250, 'n'), QString(255, 'n'), QString(127, QChar(0xe3)) + 'x'}) {
    SCOPED_TRACE(QFile::encodeName(sNome).size());
    const QString sArquivo = pasta.filePath(sNome);
    QString sErro;
    EXPECT_TRUE(SubstituiArquivo(sArquivo, "primeira", &sErro)) << qPrintable(sErro);
    EXPECT_TRUE(SubstituiArquivo(sArquivo, "segunda", &sErro)) << qPrintable(sErro);
    EXPECT_EQ(Conteudo(sArquivo), "segunda");
    EXPECT_EQ(Arquivos(pasta), QStringList{sNome});
    QFile::remove(sArquivo);
  }
}

// A folder the user may write but not read cannot be synced: the file is written, and told so,
// with the notice that the folder did not confirm it and the system's reason; the superuser, who
// reads every folder, gets no notice.
TEST(GravacaoArquivo, PastaSemSincroniaGravadoComAviso)
{
  const std::optional<TOutroUsuario> outro = OutroUsuario();
  if (!outro)
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  QTemporaryDir pasta;
  const QByteArray baPasta = QFile::encodeName(pasta.path());
  ASSERT_EQ(chown(baPasta.constData(), outro->uid, outro->gid), 0);
  ASSERT_EQ(chmod(baPasta.constData(), 0300), 0);
  const QString sArquivo = pasta.filePath("log.txt");
  const std::optional<QStringList> lResultado = ComoOutroUsuario([&] {
    QStringList l;
    for (const char* sTexto : {"primeira", "segunda"}) {
      QString sErro;
      QString sAviso;
      l << (SubstituiArquivo(sArquivo, sTexto, &sErro, TLeituraArquivo::Todos, &sAviso) ? sAviso
                                                                                        : "recusado: " + sErro);
    }
    return l;
  });
  ASSERT_TRUE(lResultado);
  const QString sAviso = QString("O arquivo [%1] foi gravado, mas a pasta não confirmou a gravação no disco: %2")
                             .arg(sArquivo, Sistema(EACCES));
  EXPECT_EQ(*lResultado, (QStringList{sAviso, sAviso}));
  EXPECT_EQ(Conteudo(sArquivo), "segunda");
  QString sAvisoSuperusuario = "não tocado";
  EXPECT_TRUE(SubstituiArquivo(sArquivo, "terceira", nullptr, TLeituraArquivo::Todos, &sAvisoSuperusuario));
  EXPECT_EQ(sAvisoSuperusuario, QString());
  EXPECT_EQ(Arquivos(pasta), QStringList{"log.txt"});
}

// A link under the name leads to its target, which is written (the link stays); a link that leads
// nowhere is replaced by the file, never followed to make a file where it points.
TEST(GravacaoArquivo, LigacaoSeguidaSoAteUmArquivo)
{
  QTemporaryDir pasta;
  const QString sAlvo = pasta.filePath("alvo.txt");
  ASSERT_TRUE(SubstituiArquivo(sAlvo, "anterior"));
  ASSERT_TRUE(QFile::link(sAlvo, pasta.filePath("ligacao.txt")));
  ASSERT_TRUE(QFile::link(pasta.filePath("nao-existe.txt"), pasta.filePath("perdida.txt")));
  QString sErro;
  EXPECT_TRUE(SubstituiArquivo(pasta.filePath("ligacao.txt"), "pela ligação", &sErro)) << qPrintable(sErro);
  EXPECT_TRUE(SubstituiArquivo(pasta.filePath("perdida.txt"), "no lugar da ligação", &sErro)) << qPrintable(sErro);
  EXPECT_EQ(Conteudo(sAlvo), "pela ligação");
  EXPECT_EQ(QFileInfo(pasta.filePath("ligacao.txt")).symLinkTarget(), sAlvo);
  EXPECT_FALSE(QFileInfo(pasta.filePath("perdida.txt")).isSymLink());
  EXPECT_EQ(Conteudo(pasta.filePath("perdida.txt")), "no lugar da ligação");
  EXPECT_EQ(Arquivos(pasta), (QStringList{"alvo.txt", "ligacao.txt", "perdida.txt"}));
}

namespace {

// Whether a process waits for a lock on the file: a line of /proc/locks marked "->" that names
// the file's device and inode.
bool EsperaATrava(const QString& sArquivo)
{
  const struct stat st = Estado(sArquivo);
  const QByteArray baArquivo = QString(" %1:%2:%3 ")
                                   .arg(major(st.st_dev), 2, 16, QChar('0'))
                                   .arg(minor(st.st_dev), 2, 16, QChar('0'))
                                   .arg(st.st_ino)
                                   .toLatin1();
  for (const QByteArray& baLinha : Conteudo("/proc/locks").split('\n'))
    if (baLinha.contains("->") && baLinha.contains(baArquivo))
      return true;
  return false;
}

} // namespace

// A line the disk takes only in part is taken back, and only it: while another appender holds
// the log (this process, between its lock and its line), the child's append under a file-size
// limit waits, then stops part-way at the limit; the other's line, which came first, stays whole.
TEST(GravacaoArquivo, AcrescimoDesfeitoNaoCortaOOutro)
{
  QTemporaryDir pasta;
  const QString sLog = pasta.filePath("log.txt");
  ASSERT_TRUE(AcrescentaArquivo(sLog, "primeira\r\n"));
  const QByteArray baOutra = "outra linha\r\n";
  int aVai[2];
  ASSERT_EQ(pipe(aVai), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    char c;
    if (read(aVai[0], &c, 1) != 1)
      _exit(1);
    const TLimiteDeArquivo limite(10 + 13 + 10);
    QString sErro;
    const bool bGravou = AcrescentaArquivo(sLog, "terceira, longa demais\r\n", &sErro);
    _exit(!bGravou && sErro == Recusa(sLog, EFBIG) ? 0 : 2);
  }
  ASSERT_GT(pid, 0);
  const int fd = open(QFile::encodeName(sLog).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  ASSERT_EQ(write(aVai[1], "x", 1), 1);
  const QDeadlineTimer prazo(iEsperaTeste);
  while (!EsperaATrava(sLog) && !prazo.hasExpired())
    usleep(10000);
  EXPECT_TRUE(EsperaATrava(sLog));
  EXPECT_EQ(write(fd, baOutra.constData(), size_t(baOutra.size())), baOutra.size());
  close(fd);
  EXPECT_EQ(EsperaProcessoFilho(pid), 0);
  close(aVai[0]);
  close(aVai[1]);
  EXPECT_EQ(Conteudo(sLog), "primeira\r\n" + baOutra);
}

// A private copy in a folder every user may write (sticky, as the temporary folder), made by the
// superuser and by another user: a new regular file of its maker's, readable by its owner only,
// with the source's bytes, apart from the file and the link the other user prepared under the
// copies' names (which stay as they were, and so does the file the link points to). A copy not
// made whole (a source that cannot be read, a file-size limit) is told with its reason and leaves
// nothing.
TEST(GravacaoArquivo, CopiaPrivadaFeitaDoZero)
{
  const std::optional<TOutroUsuario> outro = OutroUsuario();
  if (!outro)
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  QTemporaryDir pasta;
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 01777), 0);
  const QString sOrigem = pasta.filePath("os.pdf");
  ASSERT_TRUE(SubstituiArquivo(sOrigem, QByteArray(70000, 'p')));
  ASSERT_EQ(chmod(QFile::encodeName(sOrigem).constData(), 0644), 0);
  const QString sAlvo = pasta.filePath("alvo.txt");
  ASSERT_TRUE(SubstituiArquivo(sAlvo, "do dono"));
  ASSERT_EQ(chmod(QFile::encodeName(sAlvo).constData(), 0666), 0);
  const QString sModelo = pasta.filePath("OSTemp20250301120000XXXXXX.pdf");
  ASSERT_TRUE(SubstituiArquivo(pasta.filePath("OSTemp20250301120000.pdf"), "preparado"));
  ASSERT_TRUE(QFile::link(sAlvo, pasta.filePath("OSTemp20250301120001.pdf")));
  const QStringList lAntes = Arquivos(pasta);

  const auto Copia = [&] {
    QStringList l;
    {
      QTemporaryFile copia(sModelo);
      QString sErro;
      l << (CopiaPrivada(sOrigem, copia, &sErro) && copia.readAll() == Conteudo(sOrigem) ? copia.fileName() : sErro);
    }
    for (const QString& sOrigemFalha : {pasta.filePath("nao-existe.pdf"), sOrigem}) {
      QTemporaryFile copia(sModelo);
      QString sErro;
      const TLimiteDeArquivo limite(1000);
      l << Resultado(CopiaPrivada(sOrigemFalha, copia, &sErro), sErro);
    }
    return l;
  };
  QStringList lSuperusuario = Copia();
  const std::optional<QStringList> lOutro = ComoOutroUsuario(Copia);
  ASSERT_TRUE(lOutro);
  for (const auto& [lCopia, iDono] : {std::pair{lSuperusuario, uid_t(0)}, std::pair{*lOutro, outro->uid}}) {
    SCOPED_TRACE(iDono);
    ASSERT_EQ(lCopia.size(), 3);
    const QString sCopia = lCopia[0];
    struct stat st
    {};
    ASSERT_EQ(lstat(QFile::encodeName(sCopia).constData(), &st), 0) << qPrintable(sCopia);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, iDono);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Conteudo(sCopia), Conteudo(sOrigem));
    EXPECT_TRUE(lCopia[1].startsWith("Não foi possível gravar o arquivo [" + pasta.path())) << qPrintable(lCopia[1]);
    EXPECT_TRUE(lCopia[1].endsWith(Sistema(ENOENT))) << qPrintable(lCopia[1]);
    EXPECT_TRUE(lCopia[2].endsWith(": " + Sistema(EFBIG))) << qPrintable(lCopia[2]);
  }
  EXPECT_EQ(Conteudo(sAlvo), "do dono");
  EXPECT_EQ(Conteudo(pasta.filePath("OSTemp20250301120000.pdf")), "preparado");
  QStringList lDepois = Arquivos(pasta);
  lDepois.removeOne(QFileInfo(lSuperusuario[0]).fileName());
  lDepois.removeOne(QFileInfo(lOutro->at(0)).fileName());
  EXPECT_EQ(lDepois, lAntes);
}

// Where the system gives no file without a name (a network share; here, a process that does not
// see /proc, in a mount namespace of its own), the new file is written under a hidden name made
// exclusively: whole, it replaces the old one and nothing is left; a writer killed half-way leaves
// its hidden name, which the next write removes; a 255-byte name is written too.
TEST(GravacaoArquivo, SemArquivoSemNomeONomeOcultoNaoFica)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "needs the superuser, to hide /proc in a mount namespace";
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath("conexao.dat");
  const QString sLongo = pasta.filePath(QString(255, 'n'));
  int aCano[2];
  ASSERT_EQ(pipe(aCano), 0);
  const int iResultado = EmProcessoFilho([&] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/proc", "tmpfs", 0, "size=4k") != 0)
      return 100;
    QStringList l;
    QString sErro;
    l << Resultado(SubstituiArquivo(sArquivo, QByteArray(100000, 'a'), &sErro), sErro) << Arquivos(pasta).join(' ');
    l << QString::number(EmProcessoFilho([&] {
      TArquivoNovo arq(sArquivo);
      if (!arq.Abre() || !EscreveTudo(arq.Destino(), QByteArray(50000, 'n')))
        return 1;
      raise(SIGKILL);
      return 2;
    }));
    l << Arquivos(pasta).join(' ');
    l << Resultado(SubstituiArquivo(sArquivo, QByteArray(100000, 'b'), &sErro), sErro) << Arquivos(pasta).join(' ');
    l << Resultado(SubstituiArquivo(sLongo, "primeira", &sErro), sErro)
      << Resultado(SubstituiArquivo(sLongo, "segunda", &sErro), sErro);
    const QByteArray ba = l.join(QChar(0x1e)).toUtf8();
    return write(aCano[1], ba.constData(), size_t(ba.size())) == ba.size() ? 0 : 101;
  });
  close(aCano[1]);
  QByteArray ba;
  char aBloco[4096];
  for (ssize_t n; (n = read(aCano[0], aBloco, sizeof aBloco)) > 0;)
    ba.append(aBloco, n);
  close(aCano[0]);
  if (iResultado == 100)
    GTEST_SKIP() << "a mount namespace cannot be made here (needs CAP_SYS_ADMIN)";
  ASSERT_EQ(iResultado, 0);
  EXPECT_EQ(QString::fromUtf8(ba).split(QChar(0x1e)),
            (QStringList{QString(), "conexao.dat", "-1", ".conexao.dat.~grava0 conexao.dat", QString(), "conexao.dat",
                         QString(), QString()}));
  EXPECT_EQ(Conteudo(sArquivo), QByteArray(100000, 'b'));
  EXPECT_EQ(Conteudo(sLongo), "segunda");
  EXPECT_EQ(Arquivos(pasta), (QStringList{"conexao.dat", QString(255, 'n')}));
}

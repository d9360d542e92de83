// Files written whole: a regular file replaced only when every byte was taken, keeping its owner,
// group and mode, a device written in place, a secret readable by its owner alone, logs appended
// whole, and the system's reason told for a byte refused.

#include "app/GravacaoArquivo.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Conteudo(const QString& sArquivo)
{
  QFile arq(sArquivo);
  return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
}

// The mode of the file, as the system records it (stat(2)).
mode_t Modo(const QString& sArquivo)
{
  struct stat st
  {};
  return stat(QFile::encodeName(sArquivo).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// The folder's files, hidden ones too: a temporary file left behind shows here.
QStringList Arquivos(const QTemporaryDir& pasta) { return QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden); }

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
// superuser is replaced by one that is still the service's; a file of the superuser that another
// user may write (0666) rewritten by that user, who cannot give a file to another owner (in a
// folder every user may write) or add one to the folder (in a folder of the superuser's, 0755), is
// written in place (the same file, by its inode) and stays the superuser's. The tests run as the superuser (here and in
// CI); the other user is a child process that takes the identity of nobody.
TEST(GravacaoArquivo, DonoGrupoEModoMantidos)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "needs the superuser, to give the file to another owner";
  const passwd* pNinguem = getpwnam("nobody");
  const group* pNenhum = getgrnam("nogroup");
  ASSERT_TRUE(pNinguem && pNenhum);
  const uid_t iNinguem = pNinguem->pw_uid;
  const gid_t iNenhum = pNenhum->gr_gid;
  QTemporaryDir pasta;
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0777), 0);
  const auto Estado = [](const QString& sArquivo) {
    struct stat st
    {};
    EXPECT_EQ(stat(QFile::encodeName(sArquivo).constData(), &st), 0) << qPrintable(sArquivo);
    return st;
  };

  const QString sDoServico = pasta.filePath("senhabd.dat");
  ASSERT_TRUE(SubstituiArquivo(sDoServico, "anterior\r\n"));
  ASSERT_EQ(chown(QFile::encodeName(sDoServico).constData(), iNinguem, iNenhum), 0);
  ASSERT_EQ(chmod(QFile::encodeName(sDoServico).constData(), 0640), 0);
  QString sErro;
  ASSERT_TRUE(SubstituiArquivo(sDoServico, "nova\r\n", &sErro)) << qPrintable(sErro);
  struct stat st = Estado(sDoServico);
  EXPECT_EQ(st.st_uid, iNinguem);
  EXPECT_EQ(st.st_gid, iNenhum);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Conteudo(sDoServico), "nova\r\n");

  // The other user's files: one in the folder every user may write, one in a folder only the
  // superuser may add to.
  ASSERT_TRUE(QDir(pasta.path()).mkdir("fechada"));
  const QStringList lDoSuperusuario{pasta.filePath("comum.txt"), pasta.filePath("fechada/comum.txt")};
  std::vector<ino_t> vInodes;
  for (const QString& sArquivo : lDoSuperusuario) {
    ASSERT_TRUE(SubstituiArquivo(sArquivo, "anterior\r\n"));
    ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), 0666), 0);
    vInodes.push_back(Estado(sArquivo).st_ino);
  }
  ASSERT_EQ(EmProcessoFilho([&] {
              const bool bOutro = setgid(iNenhum) == 0 && setuid(iNinguem) == 0;
              int iResultado = bOutro ? 0 : 10;
              for (qsizetype i = 0; bOutro && i < lDoSuperusuario.size(); ++i)
                iResultado |= SubstituiArquivo(lDoSuperusuario[i], "escrita por outro\r\n") ? 0 : 1 << i;
              return iResultado;
            }),
            0);
  for (qsizetype i = 0; i < lDoSuperusuario.size(); ++i) {
    SCOPED_TRACE(lDoSuperusuario[i].toStdString());
    st = Estado(lDoSuperusuario[i]);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(st.st_ino, vInodes[size_t(i)]);
    EXPECT_EQ(Conteudo(lDoSuperusuario[i]), "escrita por outro\r\n");
  }
  EXPECT_EQ(Arquivos(pasta), (QStringList{"comum.txt", "senhabd.dat"}));
  EXPECT_EQ(QDir(pasta.filePath("fechada")).entryList(QDir::Files | QDir::Hidden), QStringList{"comum.txt"});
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
// held, nothing of the line refused; a pipe nobody reads is refused at once.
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

  const QString sPipe = pasta.filePath("log.fifo");
  ASSERT_EQ(mkfifo(QFile::encodeName(sPipe).constData(), 0600), 0);
  EXPECT_FALSE(AcrescentaArquivo(sPipe, "x\r\n", &sErro));
  EXPECT_EQ(
      sErro,
      QString("Não foi possível gravar o arquivo [%1]: %2").arg(sPipe, QString::fromLocal8Bit(std::strerror(ENXIO))));
}

// Files written whole: a regular file replaced only when every byte was taken, keeping its owner,
// group and mode, another user's file written in place and left whole or as it was, a device
// written in place, a secret readable by its owner alone and never written in place, logs
// appended whole, private copies made fresh, and the system's reason told for a byte refused.
// The hostile cases are made for real: another user is a child process that takes the identity
// of nobody (OutroUsuario.h), a full disk a small tmpfs (DiscoCheio.h) or a file-size limit
// (LimiteDeArquivo.h), a kill a child process killed between its write and the file's name.

#include "app/GravacaoArquivo.h"
#include "tests/support/ChamadasRecusadas.h"
#include "tests/support/DiscoCheio.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/SemProc.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QByteArray Conteudo(const QString& sArquivo)
{
  QFile arq(sArquivo);
  return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
}

// The bytes as runs of one byte each ("12000 'n', 8000 0x00"): the whole content, told short.
QString Trechos(const QByteArray& ba)
{
  QStringList l;
  for (qsizetype i = 0, j = 0; i < ba.size(); i = j) {
    while (j < ba.size() && ba[j] == ba[i])
      ++j;
    l << QString("%1 %2").arg(j - i).arg(std::isprint(uchar(ba[i]))
                                             ? QString("'%1'").arg(QChar(ba[i]))
                                             : QString("0x%1").arg(uchar(ba[i]), 2, 16, QChar('0')));
  }
  return l.join(", ");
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

// What the user reads for a system error: the program's own Portuguese words, whatever the
// machine's locale, written here as the user should read them.
QString Sistema(int iErro)
{
  switch (iErro) {
  case EACCES: return "permissão negada";
  case EPERM: return "operação não permitida";
  case ENOENT: return "o arquivo ou a pasta não existe";
  case ENOSPC: return MotivoDiscoCheio();
  case EFBIG: return MotivoLimiteDeArquivo();
  case EDQUOT: return "a cota de disco do usuário se esgotou";
  case EIO: return "erro de leitura ou gravação no disco";
  case EROFS: return "o sistema de arquivos só permite leitura";
  case ENXIO: return "o dispositivo não responde, ou o pipe não tem leitor";
  case ENOTDIR: return "uma parte do caminho não é uma pasta";
  case EISDIR: return "é uma pasta, não um arquivo";
  case ENAMETOOLONG: return "o nome do arquivo é longo demais";
  case ELOOP: return "ligações simbólicas demais no caminho";
  case EMFILE: return "o programa tem arquivos abertos demais";
  default: return QString("(sem texto no teste para o erro %1)").arg(iErro);
  }
}

QString Recusa(const QString& sArquivo, const QString& sMotivo)
{
  return QString("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, sMotivo);
}
QString Recusa(const QString& sArquivo, int iErro) { return Recusa(sArquivo, Sistema(iErro)); }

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
  const QString sMotivo = Sistema(EFBIG);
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
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2").arg(sCheio, Sistema(ENOSPC)));
  EXPECT_EQ(QFileInfo(sCheio).symLinkTarget(), "/dev/full");
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"cheio.pdf"});

  const QString sSemPasta = pasta.filePath("nao/existe.pdf");
  EXPECT_FALSE(SubstituiArquivo(sSemPasta, "x", &sErro));
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2").arg(sSemPasta, Sistema(ENOENT)));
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
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, Sistema(EFBIG)));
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
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2").arg(sPipe, Sistema(ENXIO)));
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
  const std::optional<QStringList> lResultado = TextosDoFilho(EscondeProc, [&] {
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
    return l;
  });
  if (!lResultado)
    GTEST_SKIP() << "a mount namespace cannot be made here (needs CAP_SYS_ADMIN)";
  EXPECT_EQ(*lResultado, (QStringList{QString(), "conexao.dat", "-1", ".conexao.dat.~grava0 conexao.dat", QString(),
                                      "conexao.dat", QString(), QString()}));
  EXPECT_EQ(Conteudo(sArquivo), QByteArray(100000, 'b'));
  EXPECT_EQ(Conteudo(sLongo), "segunda");
  EXPECT_EQ(Arquivos(pasta), (QStringList{"conexao.dat", QString(255, 'n')}));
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
TEST(GravacaoArquivo, NoLugarRecusadoEmQualquerPassoDeixaOAnterior)
{
  if (!OutroUsuario())
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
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
  QTemporaryDir pasta;
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0777), 0);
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
TEST(GravacaoArquivo, NoLugarMortoEmCadaPasso)
{
  const std::optional<TOutroUsuario> outro = OutroUsuario();
  if (!outro)
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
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
  QTemporaryDir pasta;
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0777), 0);
  const QString sArquivo = pasta.filePath("orvane.ini");
  for (const TEscritorNoLugar& e : EscritoresNoLugar)
    for (const auto& c : Casos) {
      SCOPED_TRACE(std::string(e.sQuem) + ": " + c.sCaso);
      ArquivoNoLugar(e, sArquivo, baAnterior);
      const int iResultado = EmProcessoFilho([&] {
        if (e.bOutro && !TomaIdentidade(*outro))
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
// this process holding the file as a writer of the program holds it (flock), which writes its own
// bytes meanwhile: the other's write waits, then puts its bytes whole over them. Then two writers
// started together, a longer and a shorter content over a file longer than one of them: both are
// told written, and the file is one of the two whole.
TEST(GravacaoArquivo, NoLugarUmEscritorDeCadaVez)
{
  const std::optional<TOutroUsuario> outro = OutroUsuario();
  if (!outro)
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  QTemporaryDir pasta;
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0777), 0);
  const QString sArquivo = pasta.filePath("comum.txt");
  ArquivoDoSuperusuario(sArquivo, QByteArray(20000, 'a'));
  const QByteArray baNovo(12000, 'n');
  int aVai[2];
  ASSERT_EQ(pipe(aVai), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    char c;
    if (!TomaIdentidade(*outro) || read(aVai[0], &c, 1) != 1)
      _exit(10);
    _exit(SubstituiArquivo(sArquivo, baNovo) ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  const int fd = open(QFile::encodeName(sArquivo).constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  ASSERT_EQ(write(aVai[1], "x", 1), 1);
  // Until it waits for the file, or has ended without waiting.
  const QDeadlineTimer prazo(iEsperaTeste);
  int iStatus = 0;
  bool bTerminou = false;
  while (!EsperaATrava(sArquivo) && !(bTerminou = waitpid(pid, &iStatus, WNOHANG) == pid) && !prazo.hasExpired())
    usleep(10000);
  EXPECT_TRUE(EsperaATrava(sArquivo));
  const QByteArray baOutro(30000, 'o');
  EXPECT_EQ(pwrite(fd, baOutro.constData(), size_t(baOutro.size()), 0), baOutro.size());
  close(fd);
  EXPECT_EQ(bTerminou ? (WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1) : EsperaProcessoFilho(pid), 0);
  close(aVai[0]);
  close(aVai[1]);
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
        if (!TomaIdentidade(*outro) || read(aLargada[0], &c, 1) != 0)
          _exit(10);
        _exit(SubstituiArquivo(sArquivo, *pConteudo) ? 0 : 1);
      }
      lEscritores.push_back(pidEscritor);
    }
    close(aLargada[0]);
    close(aLargada[1]);
    for (const pid_t pidEscritor : lEscritores)
      EXPECT_EQ(EsperaProcessoFilho(pidEscritor), 0);
    const QByteArray baFinal = Conteudo(sArquivo);
    EXPECT_TRUE(baFinal == baLongo || baFinal == baCurto) << qPrintable(Trechos(baFinal));
    EXPECT_EQ(Arquivos(pasta), QStringList{"comum.txt"});
  }
}

// Another user's links under all eight hidden names of a file, in a folder every user may write
// (sticky, as the temporary folder): the superuser's file and an ordinary user's (whose links are
// the superuser's) are rewritten all the same, beside under a name nobody could prepare; the links
// and the files they lead to stay as they were, and nothing else is left. So too where the system
// has no file without a name (no /proc): there a writer killed while it wrote leaves its name with
// random letters, and the next write, finding the eight names still held, removes it.
TEST(GravacaoArquivo, NomesOcultosDeOutroUsuarioNaoBloqueiam)
{
  const std::optional<TOutroUsuario> outro = OutroUsuario();
  if (!outro)
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  QTemporaryDir pasta;
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 01777), 0);
  const QString sDoSuperusuario = pasta.filePath("superusuario.txt");
  const QString sDoUsuario = pasta.filePath("usuario.txt");
  ASSERT_TRUE(SubstituiArquivo(sDoSuperusuario, "anterior"));
  ASSERT_TRUE(SubstituiArquivo(sDoUsuario, "anterior"));
  ASSERT_EQ(chown(QFile::encodeName(sDoUsuario).constData(), outro->uid, outro->gid), 0);
  // Each one's links under the other's names, to a file of its own every user may write.
  const QString sAlvoDoSuperusuario = pasta.filePath("alvo-superusuario");
  ArquivoDoSuperusuario(sAlvoDoSuperusuario, "do superusuário");
  const auto Liga = [&](const QString& sArquivo, const QString& sAlvo) {
    for (int i = 0; i < 8; ++i)
      if (!QFile::link(sAlvo, pasta.filePath("." + QFileInfo(sArquivo).fileName() + ".~grava" + QString::number(i))))
        return false;
    return true;
  };
  ASSERT_TRUE(Liga(sDoUsuario, sAlvoDoSuperusuario));
  const std::optional<QStringList> lLigou = ComoOutroUsuario([&] {
    return QStringList{SubstituiArquivo(pasta.filePath("alvo-outro"), "do outro") &&
                               Liga(sDoSuperusuario, pasta.filePath("alvo-outro"))
                           ? "ligado"
                           : "não ligado"};
  });
  ASSERT_EQ(lLigou, QStringList{"ligado"});
  const QStringList lAntes = Arquivos(pasta);

  const auto Grava = [&](const QString& sArquivo, const QByteArray& ba) {
    QString sErro;
    return Resultado(SubstituiArquivo(sArquivo, ba, &sErro), sErro);
  };
  EXPECT_EQ(Grava(sDoSuperusuario, "nova"), QString());
  EXPECT_EQ(ComoOutroUsuario([&] { return QStringList{Grava(sDoUsuario, "nova")}; }), QStringList{QString()});
  EXPECT_EQ(Conteudo(sDoSuperusuario), "nova");
  EXPECT_EQ(Conteudo(sDoUsuario), "nova");
  EXPECT_EQ(Estado(sDoUsuario).st_uid, outro->uid);

  // Without /proc: the names with random letters of a writer killed half-way, then the next write.
  const auto SemProc = [&](const QString& sArquivo) {
    QStringList l;
    l << Grava(sArquivo, "sem proc");
    l << QString::number(EmProcessoFilho([&] {
      TArquivoNovo arq(sArquivo);
      if (!arq.Abre() || !EscreveTudo(arq.Destino(), "meia"))
        return 1;
      raise(SIGKILL);
      return 2;
    }));
    QStringList lDeixados = Arquivos(pasta);
    for (const QString& s : lAntes)
      lDeixados.removeOne(s);
    l << lDeixados.join(' ');
    l << Grava(sArquivo, "depois da morte");
    return l;
  };
  const std::optional<QStringList> lSuperusuario = TextosDoFilho(EscondeProc, [&] { return SemProc(sDoSuperusuario); });
  if (!lSuperusuario)
    GTEST_SKIP() << "a mount namespace cannot be made here (needs CAP_SYS_ADMIN)";
  const std::optional<QStringList> lOutro = ComoOutroUsuario(EscondeProc, [&] { return SemProc(sDoUsuario); });
  ASSERT_TRUE(lOutro);
  for (const auto& [sArquivo, l] : {std::pair{sDoSuperusuario, *lSuperusuario}, std::pair{sDoUsuario, *lOutro}}) {
    SCOPED_TRACE(qPrintable(sArquivo));
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0], QString());
    EXPECT_EQ(l[1], "-1");
    EXPECT_TRUE(QRegularExpression("^\\." + QRegularExpression::escape(QFileInfo(sArquivo).fileName()) +
                                   "\\.~grava[A-Za-z0-9]{8}$")
                    .match(l[2])
                    .hasMatch())
        << qPrintable(l[2]);
    EXPECT_EQ(l[3], QString());
    EXPECT_EQ(Conteudo(sArquivo), "depois da morte");
  }
  EXPECT_EQ(Arquivos(pasta), lAntes);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(QFileInfo(pasta.filePath(".superusuario.txt.~grava" + QString::number(i))).symLinkTarget(),
              pasta.filePath("alvo-outro"));
    EXPECT_EQ(QFileInfo(pasta.filePath(".usuario.txt.~grava" + QString::number(i))).symLinkTarget(),
              sAlvoDoSuperusuario);
  }
  EXPECT_EQ(Conteudo(pasta.filePath("alvo-outro")), "do outro");
  EXPECT_EQ(Conteudo(sAlvoDoSuperusuario), "do superusuário");
}

// Where the file system refuses every change of mode (the kernel refuses fchmod: EPERM, as a FAT
// or SMB share), a file is replaced all the same when the new file gives no one more than the old
// one did: the superuser's secret (0600) and its file of more than 32 MiB (0644, the new one
// 0600), neither of which could be written in place, and an ordinary user's secret in its own
// folder. A file the new one would give more (0444) is written in place, its mode kept.
TEST(GravacaoArquivo, ModoRecusadoSubstituiSemAlargar)
{
  const std::optional<TOutroUsuario> outro = OutroUsuario();
  if (!outro)
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  QTemporaryDir pasta;
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0755), 0);
  ASSERT_TRUE(QDir(pasta.path()).mkdir("usuario"));
  ASSERT_EQ(chown(QFile::encodeName(pasta.filePath("usuario")).constData(), outro->uid, outro->gid), 0);
  const struct
  {
    const char* sArquivo;
    qsizetype iTamanho;
    mode_t iModo;
    bool bDoOutro;
    TLeituraArquivo Leitura;
    bool bSubstituido; // false: written in place
    mode_t iModoDepois;
  } Casos[] = {
      {"senhabd.dat", 100, 0600, false, TLeituraArquivo::SoDono, true, 0600},
      {"grande.bin", 33 * 1024 * 1024, 0644, false, TLeituraArquivo::Todos, true, 0600},
      {"leitura.txt", 100, 0444, false, TLeituraArquivo::Todos, false, 0444},
      {"usuario/senhabd.dat", 100, 0600, true, TLeituraArquivo::SoDono, true, 0600},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sArquivo);
    const QString sArquivo = pasta.filePath(c.sArquivo);
    const QByteArray baAntes(c.iTamanho, 'a');
    ArquivoDoSuperusuario(sArquivo, baAntes);
    ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), c.iModo), 0);
    if (c.bDoOutro)
      ASSERT_EQ(chown(QFile::encodeName(sArquivo).constData(), outro->uid, outro->gid), 0);
    const struct stat Antes = Estado(sArquivo);
    const QByteArray baNovo(c.iTamanho, 'n');
    const auto fGrava = [&] {
      const TChamadasRecusadas chamadas({{SYS_fchmod, 0, EPERM}});
      if (!chamadas.Posto())
        return QStringList{"sem filtro"};
      QString sErro;
      return QStringList{Resultado(SubstituiArquivo(sArquivo, baNovo, &sErro, c.Leitura), sErro)};
    };
    const std::optional<QStringList> lResultado =
        c.bDoOutro ? ComoOutroUsuario(fGrava) : TextosDoFilho([] { return true; }, fGrava);
    ASSERT_TRUE(lResultado);
    if (lResultado->value(0) == "sem filtro")
      GTEST_SKIP() << "the kernel holds no system call for a test here (seccomp user notification)";
    EXPECT_EQ(lResultado->value(0), QString());
    EXPECT_EQ(Trechos(Conteudo(sArquivo)), Trechos(baNovo));
    const struct stat Depois = Estado(sArquivo);
    EXPECT_EQ(Depois.st_ino != Antes.st_ino, c.bSubstituido);
    EXPECT_EQ(Depois.st_uid, Antes.st_uid);
    EXPECT_EQ(Depois.st_mode & 07777, c.iModoDepois);
  }
  EXPECT_EQ(Arquivos(pasta), (QStringList{"grande.bin", "leitura.txt", "senhabd.dat", "usuario"}));
  EXPECT_EQ(Arquivos(pasta.filePath("usuario")), QStringList{"senhabd.dat"});
}

// The reasons of real refusals in the program's Portuguese words, whatever the machine's locale
// (the tests run in C.UTF-8, where the system's own texts are English): a read-only file system
// (a tmpfs mounted read-only, in a mount namespace of its own), a file-size limit, a folder on the
// way that is a file, a name longer than the system takes, links that lead to each other, a file
// that is a folder, no descriptor left to the process; a file or a resource of the program that
// cannot be read (LeArquivo);
// and a code the program has no words for (a sync refused with EHOSTDOWN), told with the system's
// name and text of it.
TEST(GravacaoArquivo, MotivosNasPalavrasDoPrograma)
{
  QTemporaryDir pasta;
  const QString sSoLeitura = pasta.filePath("so-leitura");
  ASSERT_TRUE(QDir(pasta.path()).mkdir("so-leitura"));
  ASSERT_TRUE(SubstituiArquivo(pasta.filePath("arquivo.txt"), "x"));
  ASSERT_TRUE(QFile::link(pasta.filePath("volta"), pasta.filePath("ida")));
  ASSERT_TRUE(QFile::link(pasta.filePath("ida"), pasta.filePath("volta")));
  const struct
  {
    QString sArquivo;
    int iErro;
  } Casos[] = {
      {pasta.filePath("arquivo.txt/dentro.txt"), ENOTDIR},
      {pasta.filePath(QString(NAME_MAX + 1, 'n')), ENAMETOOLONG},
      {pasta.filePath("ida"), ELOOP},
      {pasta.path(), EISDIR},
      {pasta.filePath("limite.txt"), EFBIG},
      {sSoLeitura + "/arquivo.txt", EROFS},
      {pasta.filePath("sem-descritor.txt"), EMFILE},
  };
  const std::optional<QStringList> lResultados = TextosDoFilho(
      [&] {
        return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("tmpfs", QFile::encodeName(sSoLeitura).constData(), "tmpfs", MS_RDONLY, "size=4k") == 0;
      },
      [&] {
        QStringList l;
        for (const auto& c : Casos) {
          QString sErro;
          bool bGravou = false;
          if (c.iErro == EFBIG) {
            const TLimiteDeArquivo limite(10);
            bGravou = SubstituiArquivo(c.sArquivo, QByteArray(100, 'x'), &sErro);
          } else if (c.iErro == EMFILE) {
            // No descriptor past the lowest free one.
            rlimit Antes{};
            getrlimit(RLIMIT_NOFILE, &Antes);
            const int iLivre = dup(0);
            close(iLivre);
            rlimit Limite = Antes;
            Limite.rlim_cur = rlim_t(iLivre);
            setrlimit(RLIMIT_NOFILE, &Limite);
            bGravou = SubstituiArquivo(c.sArquivo, "x", &sErro);
            setrlimit(RLIMIT_NOFILE, &Antes);
          } else {
            bGravou = SubstituiArquivo(c.sArquivo, "x", &sErro);
          }
          l << Resultado(bGravou, sErro);
        }
        return l;
      });
  if (!lResultados)
    GTEST_SKIP() << "a mount namespace cannot be made here (needs CAP_SYS_ADMIN)";
  ASSERT_EQ(lResultados->size(), qsizetype(std::size(Casos)));
  for (size_t i = 0; i < std::size(Casos); ++i)
    EXPECT_EQ(lResultados->at(qsizetype(i)), Recusa(Casos[i].sArquivo, Casos[i].iErro));

  QByteArray baLido;
  QString sMotivo;
  EXPECT_FALSE(LeArquivo(pasta.filePath("nao-existe.txt"), baLido, sMotivo));
  EXPECT_EQ(sMotivo, Sistema(ENOENT));
  EXPECT_FALSE(LeArquivo(pasta.path(), baLido, sMotivo));
  EXPECT_EQ(sMotivo, Sistema(EISDIR));
  EXPECT_FALSE(LeArquivo(":/nao/existe.txt", baLido, sMotivo));
  EXPECT_EQ(sMotivo, Sistema(ENOENT));
  EXPECT_TRUE(LeArquivo(pasta.filePath("arquivo.txt"), baLido, sMotivo));
  EXPECT_EQ(baLido, "x");

  const std::optional<QStringList> lSemPalavras = TextosDoFilho(
      [] { return true; },
      [&] {
        const TChamadasRecusadas chamadas({{SYS_fsync, 1, EHOSTDOWN}});
        if (!chamadas.Posto())
          return QStringList{"sem filtro"};
        QString sErro;
        return QStringList{Resultado(SubstituiArquivo(pasta.filePath("arquivo.txt"), "y", &sErro), sErro)};
      });
  ASSERT_TRUE(lSemPalavras);
  if (lSemPalavras->value(0) != "sem filtro")
    EXPECT_EQ(lSemPalavras->value(0),
              Recusa(pasta.filePath("arquivo.txt"),
                     QString("erro EHOSTDOWN do sistema (%1)").arg(QString::fromLocal8Bit(std::strerror(EHOSTDOWN)))));
  EXPECT_EQ(Conteudo(pasta.filePath("arquivo.txt")), "x");
}

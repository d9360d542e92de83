// Files written whole: a regular file replaced only when every byte was taken, keeping its owner,
// group and mode, a device written in place, a secret readable by its owner alone, private copies
// made fresh, and the system's reason told for a byte refused. The write in place, appends and
// reads have files of their own (test_GravacaoArquivo*.cpp).
// The hostile cases are made for real: another user is a child process that takes the identity
// of nobody (OutroUsuario.h), a full disk a small tmpfs (DiscoCheio.h) or a file-size limit
// (LimiteDeArquivo.h), a kill a child process killed between its write and the file's name.

#include "app/GravacaoArquivo.h"
#include "tests/app/GravacaoArquivoTeste.h"
#include "tests/support/ChamadasRecusadas.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/SemProc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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
    EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2.").arg(sArquivo, sMotivo)) << iTamanho;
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
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: linha 2 ilegível.").arg(sArquivo));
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
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2.").arg(sCheio, Sistema(ENOSPC)));
  EXPECT_EQ(QFileInfo(sCheio).symLinkTarget(), "/dev/full");
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"cheio.pdf"});

  const QString sSemPasta = pasta.filePath("nao/existe.pdf");
  EXPECT_FALSE(SubstituiArquivo(sSemPasta, "x", &sErro));
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2.").arg(sSemPasta, Sistema(ENOENT)));
  EXPECT_FALSE(QFileInfo::exists(pasta.filePath("nao")));
}

// The owner, group and mode of the file rewritten stay (the system's own record of the file,
// stat(2), compared): a file of the service's user (nobody:nogroup, 0640) rewritten by the
// superuser is replaced by one that is still the service's. The tests run as the superuser (here
// and in CI).
TEST_F(GravacaoOutroUsuario, DonoGrupoEModoMantidos)
{
  const QString sDoServico = pasta.filePath("senhabd.dat");
  ASSERT_TRUE(SubstituiArquivo(sDoServico, "anterior\r\n"));
  ASSERT_EQ(chown(QFile::encodeName(sDoServico).constData(), outro.uid, outro.gid), 0);
  ASSERT_EQ(chmod(QFile::encodeName(sDoServico).constData(), 0640), 0);
  QString sErro;
  ASSERT_TRUE(SubstituiArquivo(sDoServico, "nova\r\n", &sErro)) << qPrintable(sErro);
  const struct stat st = Estado(sDoServico);
  EXPECT_EQ(st.st_uid, outro.uid);
  EXPECT_EQ(st.st_gid, outro.gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Conteudo(sDoServico), "nova\r\n");
  EXPECT_EQ(Arquivos(pasta), QStringList{"senhabd.dat"});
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

// An existing file the user may not write (0444) is refused with the system's reason and left as
// it was, as QSaveFile refuses it; the superuser, whom the system lets write it, replaces it and
// the file keeps its mode.
TEST_F(GravacaoOutroUsuario, SoLeituraRecusadoAoUsuario)
{
  ASSERT_EQ(chown(QFile::encodeName(pasta.path()).constData(), outro.uid, outro.gid), 0);
  const QString sDoUsuario = pasta.filePath("usuario.txt");
  const QString sDoSuperusuario = pasta.filePath("superusuario.txt");
  ASSERT_TRUE(SubstituiArquivo(sDoUsuario, "anterior\r\n"));
  ASSERT_EQ(chown(QFile::encodeName(sDoUsuario).constData(), outro.uid, outro.gid), 0);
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
TEST_F(GravacaoOutroUsuario, PastaSemSincroniaGravadoComAviso)
{
  const QByteArray baPasta = QFile::encodeName(pasta.path());
  ASSERT_EQ(chown(baPasta.constData(), outro.uid, outro.gid), 0);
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

// A private copy in a folder every user may write (sticky, as the temporary folder), made by the
// superuser and by another user: a new regular file of its maker's, readable by its owner only,
// with the source's bytes, apart from the file and the link the other user prepared under the
// copies' names (which stay as they were, and so does the file the link points to). A copy not
// made whole (a source that cannot be read, a file-size limit) is told with its reason and leaves
// nothing.
TEST_F(GravacaoOutroUsuario, CopiaPrivadaFeitaDoZero)
{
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
  for (const auto& [lCopia, iDono] : {std::pair{lSuperusuario, uid_t(0)}, std::pair{*lOutro, outro.uid}}) {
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
    EXPECT_TRUE(lCopia[1].endsWith(Sistema(ENOENT) + '.')) << qPrintable(lCopia[1]);
    EXPECT_TRUE(lCopia[2].endsWith(": " + Sistema(EFBIG) + '.')) << qPrintable(lCopia[2]);
  }
  EXPECT_EQ(Conteudo(sAlvo), "do dono");
  EXPECT_EQ(Conteudo(pasta.filePath("OSTemp20250301120000.pdf")), "preparado");
  QStringList lDepois = Arquivos(pasta);
  lDepois.removeOne(QFileInfo(lSuperusuario[0]).fileName());
  lDepois.removeOne(QFileInfo(lOutro->at(0)).fileName());
  EXPECT_EQ(lDepois, lAntes);
}

// Where the process does not see /proc (a mount namespace of its own), a file in memory is a
// private file of the temporary folder (TMPDIR: here a folder every user may write, sticky, as the
// temporary folder is): made whole and read back, it is removed with the object. One a process
// killed while it held it left is removed when the same user makes the next one; one a living
// process holds, and one another user's process left, stay.
TEST_F(GravacaoOutroUsuario, ArquivoEmMemoriaSemProcNaoFicaParaTras)
{
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 01777), 0);
  const auto SemProc = [&] { return EscondeProc() && qputenv("TMPDIR", QFile::encodeName(pasta.path())); };
  // Made, written, and the process killed holding it.
  const auto Morto = [&] {
    return QStringList{QString::number(EmProcessoFilho([] {
      TArquivoEmMemoria Arquivo;
      QString sMotivo;
      if (!Arquivo.Acrescenta("dados", sMotivo))
        return 1;
      raise(SIGKILL);
      return 2;
    }))};
  };
  const std::optional<QStringList> lMorto = TextosDoFilho(SemProc, Morto);
  if (!lMorto)
    GTEST_SKIP() << "a mount namespace cannot be made here (needs CAP_SYS_ADMIN)";
  EXPECT_EQ(lMorto, QStringList{"-1"});
  EXPECT_EQ(ComoOutroUsuario(SemProc, Morto), QStringList{"-1"});
  const QStringList lDeixados = Arquivos(pasta);
  ASSERT_EQ(lDeixados.size(), 2);

  // A living one: a process that holds its file until the test lets it go.
  int aPronto[2], aFim[2];
  ASSERT_EQ(pipe(aPronto), 0);
  ASSERT_EQ(pipe(aFim), 0);
  const pid_t pidVivo = fork();
  if (pidVivo == 0) {
    close(aPronto[0]);
    close(aFim[1]);
    if (!SemProc())
      _exit(10);
    {
      TArquivoEmMemoria Arquivo;
      char c;
      QString sMotivo;
      if (!Arquivo.Criado(sMotivo) || write(aPronto[1], "p", 1) != 1)
        _exit(11);
      while (read(aFim[0], &c, 1) > 0) {
      }
    }
    _exit(0);
  }
  ASSERT_GT(pidVivo, 0);
  close(aPronto[1]);
  close(aFim[0]);
  char c;
  ASSERT_EQ(read(aPronto[0], &c, 1), 1);
  close(aPronto[0]);
  QStringList lVivo = Arquivos(pasta);
  for (const QString& sDeixado : lDeixados)
    lVivo.removeOne(sDeixado);
  ASSERT_EQ(lVivo.size(), 1);

  // The next one of the superuser's: written whole, read back, and gone with the object.
  const std::optional<QStringList> lProximo = TextosDoFilho(SemProc, [&] {
    TArquivoEmMemoria Arquivo;
    QString sMotivo;
    QByteArray baLido;
    const bool bFeito = Arquivo.Acrescenta("primeira ", sMotivo) && Arquivo.Acrescenta("segunda", sMotivo) &&
                        Arquivo.Le(0, 100, baLido, sMotivo);
    return QStringList{bFeito ? QString::fromLatin1(baLido) : sMotivo, QFileInfo(Arquivo.Nome()).fileName(),
                       Arquivos(pasta).join(u' ')};
  });
  close(aFim[1]);
  EXPECT_EQ(EsperaProcessoFilho(pidVivo), 0);
  ASSERT_TRUE(lProximo);
  ASSERT_EQ(lProximo->size(), 3);
  EXPECT_EQ(lProximo->at(0), "primeira segunda");
  EXPECT_TRUE(QRegularExpression("^arquivo\\.~grava[A-Za-z0-9]{8}$").match(lProximo->at(1)).hasMatch())
      << qPrintable(lProximo->at(1));
  // While it lived: its own, the living one's and the other user's; the superuser's left is gone.
  QStringList lEsperados = {lProximo->at(1), lVivo[0]};
  for (const QString& sDeixado : lDeixados)
    if (Estado(pasta.filePath(sDeixado)).st_uid != 0)
      lEsperados << sDeixado;
  QStringList lVistos = lProximo->at(2).split(u' ');
  lVistos.sort();
  lEsperados.sort();
  EXPECT_EQ(lVistos, lEsperados);
  // The living one's removed as it ended; the other user's stays.
  lEsperados.removeOne(lProximo->at(1));
  lEsperados.removeOne(lVivo[0]);
  EXPECT_EQ(Arquivos(pasta), lEsperados);
  EXPECT_EQ(lEsperados.size(), 1);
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

// Another user's links under all eight hidden names of a file, in a folder every user may write
// (sticky, as the temporary folder): the superuser's file and an ordinary user's (whose links are
// the superuser's) are rewritten all the same, beside under a name nobody could prepare; the links
// and the files they lead to stay as they were, and nothing else is left. So too where the system
// has no file without a name (no /proc): there a writer killed while it wrote leaves its name with
// random letters, and the next write, finding the eight names still held, removes it.
TEST_F(GravacaoOutroUsuario, NomesOcultosDeOutroUsuarioNaoBloqueiam)
{
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 01777), 0);
  const QString sDoSuperusuario = pasta.filePath("superusuario.txt");
  const QString sDoUsuario = pasta.filePath("usuario.txt");
  ASSERT_TRUE(SubstituiArquivo(sDoSuperusuario, "anterior"));
  ASSERT_TRUE(SubstituiArquivo(sDoUsuario, "anterior"));
  ASSERT_EQ(chown(QFile::encodeName(sDoUsuario).constData(), outro.uid, outro.gid), 0);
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
  EXPECT_EQ(Estado(sDoUsuario).st_uid, outro.uid);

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
// or SMB share), a file is replaced only by a new one of its own mode (made 0600, the mode a file
// being replaced is made with), so that nobody gains or loses a right: the superuser's secret
// (0600) and an ordinary user's secret in its own folder are replaced. A file whose mode the new
// one would not have is written in place, its mode kept: one every user may read (0644, which the
// new file would take from the others), one nobody may write (0444); one of more than 32 MiB,
// which is not written in place, is refused with the reason and left as it was.
TEST_F(GravacaoOutroUsuario, ModoRecusadoSubstituiSoComOMesmoModo)
{
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0755), 0);
  ASSERT_TRUE(QDir(pasta.path()).mkdir("usuario"));
  ASSERT_EQ(chown(QFile::encodeName(pasta.filePath("usuario")).constData(), outro.uid, outro.gid), 0);
  const struct
  {
    const char* sArquivo;
    qsizetype iTamanho;
    mode_t iModo;
    bool bDoOutro;
    TLeituraArquivo Leitura;
    bool bSubstituido; // false: written in place, or left as it was
    QString sMotivo;   // empty: written
  } Casos[] = {
      {"senhabd.dat", 100, 0600, false, TLeituraArquivo::SoDono, true, QString()},
      {"comum.txt", 100, 0644, false, TLeituraArquivo::Todos, false, QString()},
      {"leitura.txt", 100, 0444, false, TLeituraArquivo::Todos, false, QString()},
      {"grande.bin", 33 * 1024 * 1024, 0644, false, TLeituraArquivo::Todos, false,
       "o arquivo não pode ser substituído inteiro (operação não permitida) e, com mais de 32 MiB, não é regravado "
       "no lugar"},
      {"usuario/senhabd.dat", 100, 0600, true, TLeituraArquivo::SoDono, true, QString()},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sArquivo);
    const QString sArquivo = pasta.filePath(c.sArquivo);
    const QByteArray baAntes(c.iTamanho, 'a');
    ArquivoDoSuperusuario(sArquivo, baAntes);
    ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), c.iModo), 0);
    if (c.bDoOutro)
      ASSERT_EQ(chown(QFile::encodeName(sArquivo).constData(), outro.uid, outro.gid), 0);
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
    EXPECT_EQ(lResultado->value(0), c.sMotivo.isEmpty() ? QString() : Recusa(sArquivo, c.sMotivo));
    EXPECT_EQ(Trechos(Conteudo(sArquivo)), Trechos(c.sMotivo.isEmpty() ? baNovo : baAntes));
    const struct stat Depois = Estado(sArquivo);
    EXPECT_EQ(Depois.st_ino != Antes.st_ino, c.bSubstituido);
    EXPECT_EQ(Depois.st_uid, Antes.st_uid);
    EXPECT_EQ(Depois.st_mode & 07777, c.iModo);
  }
  EXPECT_EQ(Arquivos(pasta), (QStringList{"comum.txt", "grande.bin", "leitura.txt", "senhabd.dat", "usuario"}));
  EXPECT_EQ(Arquivos(pasta.filePath("usuario")), QStringList{"senhabd.dat"});
}

// A user's own secret (0600) whose group is one the user is not in (root's: only the superuser
// could give the new file that group) is replaced all the same, by a file of the user's own group:
// the mode gives the group nothing. One whose group may read it (0640) keeps its group, and, a
// secret never being written in place, is refused with the reason and left as it was.
TEST_F(GravacaoOutroUsuario, SegredoDoUsuarioNumGrupoAlheio)
{
  ASSERT_EQ(chown(QFile::encodeName(pasta.path()).constData(), outro.uid, outro.gid), 0);
  const struct
  {
    const char* sArquivo;
    mode_t iModo;
    QString sMotivo; // empty: replaced
  } Casos[] = {
      {"senhabd.dat", 0600, QString()},
      {"grupo/senhabd.dat", 0640,
       "o arquivo não pode ser substituído inteiro (operação não permitida) e, por guardar um dado sigiloso, não "
       "é regravado no lugar"},
  };
  ASSERT_TRUE(QDir(pasta.path()).mkdir("grupo"));
  ASSERT_EQ(chown(QFile::encodeName(pasta.filePath("grupo")).constData(), outro.uid, outro.gid), 0);
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sArquivo);
    const QString sArquivo = pasta.filePath(c.sArquivo);
    ASSERT_TRUE(SubstituiArquivo(sArquivo, "anterior\r\n"));
    ASSERT_EQ(chown(QFile::encodeName(sArquivo).constData(), outro.uid, 0), 0);
    ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), c.iModo), 0);
    const struct stat Antes = Estado(sArquivo);
    const std::optional<QStringList> l = ComoOutroUsuario([&] {
      QString sErro;
      return QStringList{Resultado(SubstituiArquivo(sArquivo, "nova\r\n", &sErro, TLeituraArquivo::SoDono), sErro)};
    });
    ASSERT_TRUE(l);
    EXPECT_EQ(l->value(0), c.sMotivo.isEmpty() ? QString() : Recusa(sArquivo, c.sMotivo));
    const struct stat Depois = Estado(sArquivo);
    EXPECT_EQ(Conteudo(sArquivo), c.sMotivo.isEmpty() ? "nova\r\n" : "anterior\r\n");
    EXPECT_EQ(Depois.st_ino != Antes.st_ino, c.sMotivo.isEmpty());
    EXPECT_EQ(Depois.st_uid, outro.uid);
    EXPECT_EQ(Depois.st_gid, c.sMotivo.isEmpty() ? outro.gid : gid_t(0));
    EXPECT_EQ(Depois.st_mode & 07777, c.iModo);
  }
  EXPECT_EQ(Arquivos(pasta), (QStringList{"grupo", "senhabd.dat"}));
  EXPECT_EQ(Arquivos(pasta.filePath("grupo")), QStringList{"senhabd.dat"});
}

// The reasons of real refusals in the program's Portuguese words, whatever the machine's locale
// (the tests run in C.UTF-8, where the system's own texts are English): a read-only file system
// (a tmpfs mounted read-only, in a mount namespace of its own), a file-size limit, a folder on the
// way that is a file, a name longer than the system takes, links that lead to each other, a file
// that is a folder, no descriptor left to the process; and a network's code (a sync refused with
// EHOSTDOWN).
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
    EXPECT_EQ(lSemPalavras->value(0), Recusa(pasta.filePath("arquivo.txt"), "a máquina de destino está fora do ar"));
  EXPECT_EQ(Conteudo(pasta.filePath("arquivo.txt")), "x");
}

// Every error code the system's headers define (asm-generic/errno-base.h and errno.h, read here:
// the kernel's own list) has words of the program's own: not the fallback told for a code the
// program does not know, not the C library's English text, and no two codes the same words. Every
// code from 1 to 133 (the two the kernel leaves unused among them) is told in Portuguese, never
// in the library's English; one the program does not know, with its number.
TEST(GravacaoArquivo, MotivoDoSistemaParaCadaCodigoDoSistema)
{
  const QString sDesconhecido = "erro desconhecido do sistema (código %1)";
  std::map<int, QString> mCodigos;
  static const QRegularExpression reDefinicao(R"(^#define\s+(E[A-Z0-9]+)\s+(\d+)\b)",
                                              QRegularExpression::MultilineOption);
  for (const char* sCabecalho : {"/usr/include/asm-generic/errno-base.h", "/usr/include/asm-generic/errno.h"}) {
    QRegularExpressionMatchIterator it = reDefinicao.globalMatch(QString::fromLatin1(Conteudo(sCabecalho)));
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      mCodigos[m.captured(2).toInt()] = m.captured(1);
    }
  }
  if (mCodigos.empty())
    GTEST_SKIP() << "the kernel's headers are not installed here";
  ASSERT_GE(mCodigos.size(), 131u);
  std::map<QString, QString> mPalavras;
  for (const auto& [iCodigo, sNome] : mCodigos) {
    SCOPED_TRACE(sNome.toStdString());
    const QString sMotivo = MotivoDoSistema(iCodigo);
    EXPECT_NE(sMotivo, sDesconhecido.arg(iCodigo));
    EXPECT_FALSE(sMotivo.contains(QString::fromLocal8Bit(std::strerror(iCodigo)), Qt::CaseInsensitive))
        << qPrintable(sMotivo);
    EXPECT_TRUE(mPalavras.emplace(sMotivo, sNome).second)
        << qPrintable(sMotivo) << " also " << qPrintable(mPalavras[sMotivo]);
  }
  for (int iCodigo = 1; iCodigo <= 133; ++iCodigo)
    EXPECT_NE(MotivoDoSistema(iCodigo), QString::fromLocal8Bit(std::strerror(iCodigo))) << iCodigo;
  for (const int iCodigo : {41, 58, 1000})
    EXPECT_EQ(MotivoDoSistema(iCodigo), sDesconhecido.arg(iCodigo));
}

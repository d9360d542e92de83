// Logs appended: a line lands whole at the end or is taken back, and only it.

#include "app/GravacaoArquivo.h"
#include "tests/app/GravacaoArquivoTeste.h"
#include "tests/support/Espera.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2.").arg(sArquivo, Sistema(EFBIG)));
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
  EXPECT_EQ(sErro, QString("Não foi possível gravar o arquivo [%1]: %2.").arg(sPipe, Sistema(ENXIO)));
}

// A line the disk takes only in part is taken back, and only it: while another appender holds
// the log (this process, between its lock and its line), the child's append under a file-size
// limit waits (and tells so), then stops part-way at the limit; the other's line, which came
// first, stays whole.
TEST(GravacaoArquivo, AcrescimoDesfeitoNaoCortaOOutro)
{
  QTemporaryDir pasta;
  const QString sLog = pasta.filePath("log.txt");
  ASSERT_TRUE(AcrescentaArquivo(sLog, "primeira\r\n"));
  const QByteArray baOutra = "outra linha\r\n";
  const TEsperaPelaTrava Espera = EsperaPelaTravaDoTeste(
      sLog, O_WRONLY | O_APPEND, false, [] { return true; },
      [&] {
        const TLimiteDeArquivo limite(10 + 13 + 10);
        QString sErro;
        const bool bGravou = AcrescentaArquivo(sLog, "terceira, longa demais\r\n", &sErro);
        return !bGravou && sErro == Recusa(sLog, EFBIG) ? 0 : 2;
      },
      [&](int fd) { EXPECT_EQ(write(fd, baOutra.constData(), size_t(baOutra.size())), baOutra.size()); });
  EXPECT_TRUE(Espera.bEsperou);
  EXPECT_EQ(Espera.iResultado, 0);
  EXPECT_EQ(Conteudo(sLog), "primeira\r\n" + baOutra);
}

// Files written whole: a regular file replaced only when every byte was taken, a device written in
// place, and the system's reason told for a byte refused.

#include "app/GravacaoArquivo.h"
#include "tests/support/LimiteDeArquivo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

namespace {

QByteArray Conteudo(const QString& sArquivo)
{
  QFile arq(sArquivo);
  return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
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

// Files read whole (LeArquivo).

#include "app/GravacaoArquivo.h"
#include "tests/app/GravacaoArquivoTeste.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>

// A file or a resource of the program that cannot be read is refused with the reason in the
// program's words; one that can is read whole.
TEST(GravacaoArquivo, LeArquivoMotivosNasPalavrasDoPrograma)
{
  QTemporaryDir pasta;
  ASSERT_TRUE(SubstituiArquivo(pasta.filePath("arquivo.txt"), "x"));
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
}

#include "app/LinhasEmArquivo.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace {

// Lines of every kind a run log meets: accents and characters beyond Windows-1252, an empty
// line, a line break inside a line (a database's message), a long line.
QStringList LinhasVariadas(int n)
{
  QStringList l;
  for (int i = 0; i < n; ++i)
    switch (i % 5) {
    case 0: l << u"%1/E01 - 35180834128745000152550010000476491552806942 OK."_qs.arg(i); break;
    case 1: l << u"           - %1 NOK. Nota Fiscal não encontrada. € ✓ 漢"_qs.arg(i); break;
    case 2: l << QString(); break;
    case 3: l << u"%1 NOK. Erro na atualização das notas: linha 1\nlinha 2\r\n"_qs.arg(i); break;
    default: l << QString(300, QChar(u'a' + i % 26)); break;
    }
  return l;
}

QStringList Relidas(const TLinhasEmArquivo& linhas)
{
  QStringList l;
  for (qsizetype i = 0; i < linhas.Tamanho(); ++i)
    l << linhas.Linha(i);
  return l;
}

// Lines come back whole and in order, also read out of order across the blocks the list reads
// ahead (some 100 lines a block here), and the list is used again once emptied.
TEST(LinhasEmArquivo, DevolveCadaLinhaInteiraPorNumero)
{
  TLinhasEmArquivo linhas;
  EXPECT_TRUE(linhas.Vazia());
  EXPECT_EQ(linhas.Linha(0), QString());
  const QStringList lEsperadas = LinhasVariadas(2000);
  for (const QString& s : lEsperadas)
    linhas.Adiciona(s);
  EXPECT_FALSE(linhas.EmMemoria());
  ASSERT_EQ(linhas.Tamanho(), lEsperadas.size());
  for (const qsizetype i : {qsizetype(1999), qsizetype(0), qsizetype(1003), qsizetype(3), qsizetype(1998)})
    EXPECT_EQ(linhas.Linha(i), lEsperadas[i]) << i;
  EXPECT_EQ(linhas.Linha(2000), QString());
  EXPECT_EQ(linhas.Linha(-1), QString());
  EXPECT_EQ(Relidas(linhas), lEsperadas);
  // A line added after a read is read too.
  linhas.Adiciona(u"última"_qs);
  EXPECT_EQ(linhas.Linha(2000), u"última"_qs);

  linhas.Limpa();
  EXPECT_TRUE(linhas.Vazia());
  linhas.Adiciona(u"depois de limpa"_qs);
  EXPECT_EQ(Relidas(linhas), QStringList{u"depois de limpa"_qs});
}

// A temporary folder that takes no file: the lines are kept in memory, none lost.
TEST(LinhasEmArquivo, SemPastaTemporariaGuardaEmMemoria)
{
  QTemporaryDir pasta;
  const QByteArray baAnterior = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(pasta.filePath(u"nao-existe"_qs)));
  TLinhasEmArquivo linhas;
  const QStringList lEsperadas = LinhasVariadas(50);
  for (const QString& s : lEsperadas)
    linhas.Adiciona(s);
  if (baAnterior.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", baAnterior);
  EXPECT_TRUE(linhas.EmMemoria());
  EXPECT_EQ(Relidas(linhas), lEsperadas);
}

// A write the system refuses midway (a full disk; here the process's limit on a file's size):
// the lines written go to memory with the one refused, and the list goes on there.
TEST(LinhasEmArquivo, EscritaRecusadaPassaParaMemoria)
{
  TLinhasEmArquivo linhas;
  const QStringList lEsperadas = LinhasVariadas(300);
  for (qsizetype i = 0; i < 200; ++i)
    linhas.Adiciona(lEsperadas[i]);
  ASSERT_FALSE(linhas.EmMemoria());
  qint64 iBytes = 0;
  for (qsizetype i = 0; i < 200; ++i)
    iBytes += lEsperadas[i].toUtf8().size();

  rlimit limiteAnterior{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limiteAnterior), 0);
  const auto sinalAnterior = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limite = limiteAnterior;
  limite.rlim_cur = rlim_t(iBytes);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  for (qsizetype i = 200; i < lEsperadas.size(); ++i)
    linhas.Adiciona(lEsperadas[i]);
  setrlimit(RLIMIT_FSIZE, &limiteAnterior);
  std::signal(SIGXFSZ, sinalAnterior);

  EXPECT_TRUE(linhas.EmMemoria());
  EXPECT_EQ(Relidas(linhas), lEsperadas);
  // Emptied, the list takes a file again.
  linhas.Limpa();
  linhas.Adiciona(u"nova"_qs);
  EXPECT_FALSE(linhas.EmMemoria());
  EXPECT_EQ(Relidas(linhas), QStringList{u"nova"_qs});
}

} // namespace

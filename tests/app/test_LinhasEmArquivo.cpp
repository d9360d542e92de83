#include "app/LinhasEmArquivo.h"

#include "tests/support/DescritoresSemNome.h"
#include "tests/support/LimiteDeArquivo.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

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

// The bytes the list writes for the first n lines.
qint64 BytesDe(const QStringList& l, qsizetype n)
{
  qint64 iBytes = 0;
  for (qsizetype i = 0; i < n; ++i)
    iBytes += l[i].toUtf8().size();
  return iBytes;
}

// The reason the list gives for line i (0-based), which the file does not give back.
QString FalhaDaLinha(qsizetype i, const QString& sMotivo)
{
  return u"a linha %1 não pôde ser lida do arquivo temporário (%2)"_qs.arg(i + 1).arg(sMotivo);
}

QStringList Relidas(const TLinhasEmArquivo& linhas)
{
  QStringList l;
  for (qsizetype i = 0; i < linhas.Tamanho(); ++i)
    l << linhas.Linha(i).value_or(u"(não lida)"_qs);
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

// A write the system refuses midway (a full disk; here the process's limit on a file's size): the
// lines written stay in the file, where they are read from (cut behind the list's back once the
// write was refused, the file no longer gives them: the refusal read no copy of them into memory),
// and the line refused and those after it go on in memory.
TEST(LinhasEmArquivo, EscritaRecusadaDeixaNoArquivoAsLinhasQueEleTem)
{
  TLinhasEmArquivo linhas;
  const QStringList lEsperadas = LinhasVariadas(300);
  const int iArquivo = DescritorSemNomeAberto([&] {
    for (qsizetype i = 0; i < 200; ++i)
      linhas.Adiciona(lEsperadas[i]);
  });
  ASSERT_GE(iArquivo, 0);
  ASSERT_FALSE(linhas.EmMemoria());

  {
    const TLimiteDeArquivo limite{rlim_t(BytesDe(lEsperadas, 200))};
    ASSERT_TRUE(limite.Posto());
    for (qsizetype i = 200; i < lEsperadas.size(); ++i)
      linhas.Adiciona(lEsperadas[i]);
  }

  EXPECT_TRUE(linhas.EmMemoria());
  ASSERT_EQ(ftruncate(iArquivo, 0), 0);
  QString sErro;
  EXPECT_FALSE(linhas.Linha(0, &sErro).has_value());
  EXPECT_EQ(sErro, FalhaDaLinha(0, u"o arquivo terminou antes do fim dela"_qs));
  for (qsizetype i = 200; i < lEsperadas.size(); ++i)
    EXPECT_EQ(linhas.Linha(i), lEsperadas[i]) << i;
  // Emptied, the list takes a file again.
  linhas.Limpa();
  linhas.Adiciona(u"nova"_qs);
  EXPECT_FALSE(linhas.EmMemoria());
  EXPECT_EQ(Relidas(linhas), QStringList{u"nova"_qs});
}

// A line the file does not give back whole (the file cut short behind the list's back, as a read
// the system refuses leaves it) is no line: the list says so and names it; the lines before the
// cut still come back.
TEST(LinhasEmArquivo, LinhaQueOArquivoNaoDevolveInteiraENomeada)
{
  TLinhasEmArquivo linhas;
  const QStringList lEsperadas = LinhasVariadas(10);
  const int iArquivo = DescritorSemNomeAberto([&] {
    for (const QString& s : lEsperadas)
      linhas.Adiciona(s);
  });
  ASSERT_GE(iArquivo, 0);
  ASSERT_FALSE(linhas.EmMemoria());
  // Cut inside the fourth line.
  ASSERT_EQ(ftruncate(iArquivo, BytesDe(lEsperadas, 3) + 5), 0);

  for (qsizetype i = 0; i < 3; ++i)
    EXPECT_EQ(linhas.Linha(i), lEsperadas[i]) << i;
  for (const qsizetype i : {qsizetype(3), qsizetype(9)}) {
    QString sErro;
    EXPECT_FALSE(linhas.Linha(i, &sErro).has_value()) << i;
    EXPECT_EQ(sErro, FalhaDaLinha(i, u"o arquivo terminou antes do fim dela"_qs)) << i;
  }
}

// A write refused (a full disk) when the file no longer gives back all it took: the lines it
// gives back whole are read from it; the others keep their numbers and are named, with the read's
// reason, instead of being dropped (an empty line holds no byte to lose); the list goes on in
// memory with the line refused and those added afterwards, and, emptied, has no line lost. The file gives back less
// when it was cut short behind the list's back (the write refused by the process's limit on a file's size), or when its
// descriptor refuses every read: the system's full disk, /dev/full, opened for writing only, in its stead.
TEST(LinhasEmArquivo, EscritaRecusadaNomeiaAsLinhasQueOArquivoNaoDevolve)
{
  const QStringList lEsperadas = LinhasVariadas(12);
  const qint64 iCorte = BytesDe(lEsperadas, 3) + 5; // inside the fourth line
  struct TCaso
  {
    const char* sCaso;
    // Makes the file (iArquivo) give back less than it took, and adds sLinha with its write refused.
    std::function<bool(int iArquivo, TLinhasEmArquivo& linhas, const QString& sLinha)> fAdicionaRecusada;
    qsizetype nDevolvidas; // the lines the file still gives back whole
    QString sMotivo;
  };
  const TCaso aCasos[] = {
      {"arquivo cortado",
       [&](int iArquivo, TLinhasEmArquivo& linhas, const QString& sLinha) {
         if (ftruncate(iArquivo, iCorte) != 0)
           return false;
         const TLimiteDeArquivo limite{rlim_t(iCorte)};
         if (!limite.Posto())
           return false;
         linhas.Adiciona(sLinha);
         return true;
       },
       3, u"o arquivo terminou antes do fim dela"_qs},
      {"leitura recusada",
       [](int iArquivo, TLinhasEmArquivo& linhas, const QString& sLinha) {
         const int iCheio = open("/dev/full", O_WRONLY | O_CLOEXEC);
         const bool bPosto = iCheio >= 0 && dup2(iCheio, iArquivo) == iArquivo;
         if (iCheio >= 0)
           close(iCheio);
         if (bPosto)
           linhas.Adiciona(sLinha);
         return bPosto;
       },
       0, QStringLiteral("o arquivo não está aberto para esta operação")},
  };
  for (const TCaso& caso : aCasos) {
    SCOPED_TRACE(caso.sCaso);
    TLinhasEmArquivo linhas;
    const int iArquivo = DescritorSemNomeAberto([&] {
      for (qsizetype i = 0; i < 10; ++i)
        linhas.Adiciona(lEsperadas[i]);
    });
    ASSERT_GE(iArquivo, 0);
    ASSERT_TRUE(caso.fAdicionaRecusada(iArquivo, linhas, lEsperadas[10]));
    linhas.Adiciona(lEsperadas[11]);

    EXPECT_TRUE(linhas.EmMemoria());
    ASSERT_EQ(linhas.Tamanho(), 12);
    for (qsizetype i = 0; i < caso.nDevolvidas; ++i)
      EXPECT_EQ(linhas.Linha(i), lEsperadas[i]) << i;
    for (qsizetype i = caso.nDevolvidas; i < 10; ++i) {
      if (lEsperadas[i].isEmpty()) {
        EXPECT_EQ(linhas.Linha(i), QString()) << i;
        continue;
      }
      QString sErro;
      EXPECT_FALSE(linhas.Linha(i, &sErro).has_value()) << i;
      EXPECT_EQ(sErro, FalhaDaLinha(i, caso.sMotivo)) << i;
    }
    EXPECT_EQ(linhas.Linha(10), lEsperadas[10]);
    EXPECT_EQ(linhas.Linha(11), lEsperadas[11]);

    linhas.Limpa();
    for (const QString& s : lEsperadas)
      linhas.Adiciona(s);
    EXPECT_EQ(Relidas(linhas), lEsperadas);
  }
}

} // namespace

// The test support's waits give up within their caps and fail the test that waited, by its name:
// another workstation's write (EsperaOuCancela).

#include "tests/support/Espera.h"
#include "tests/support/LinhaPresa.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <future>

#include <sys/resource.h>

// A write awaited within the cap, cancelled past it and awaited once more; one that does not end
// then ends the test process with the test's name (in a child process here, its output kept).
TEST(EsperaOuCancela, CancelaNoPrazoEEncerraNoSegundo)
{
  constexpr int iPrazoMs = 20;
  {
    std::promise<bool> feito;
    std::future<bool> fFeito = feito.get_future();
    feito.set_value(true);
    int iCancelamentos = 0;
    EXPECT_TRUE(EsperaOuCancela(
        fFeito, [&] { ++iCancelamentos; }, iPrazoMs));
    EXPECT_EQ(iCancelamentos, 0) << "done before the cap";
  }
  {
    std::promise<bool> feito;
    std::future<bool> fFeito = feito.get_future();
    int iCancelamentos = 0;
    const auto fCancela = [&] {
      ++iCancelamentos;
      feito.set_value(false);
    };
    EXPECT_FALSE(EsperaOuCancela(fFeito, fCancela, iPrazoMs));
    EXPECT_EQ(iCancelamentos, 1) << "ended by its cancel";
  }

  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  const QString sSaida = pasta.filePath(QStringLiteral("saida.txt"));
  std::fflush(stdout);
  std::fflush(stderr);
  const int iFim = EmProcessoFilho([&] {
    const rlimit semNucleo{0, 0};
    setrlimit(RLIMIT_CORE, &semNucleo);
    if (!std::freopen(QFile::encodeName(sSaida).constData(), "w", stderr))
      return 2;
    std::promise<bool> nunca;
    std::future<bool> fNunca = nunca.get_future();
    EsperaOuCancela(
        fNunca, [] { std::fputs("cancelado\n", stderr); }, iPrazoMs);
    return 0;
  });
  EXPECT_EQ(iFim, -1) << "the child went on past the second cap";
  QFile saida(sSaida);
  ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
  const QString sTexto = QString::fromUtf8(saida.readAll());
  EXPECT_TRUE(sTexto.startsWith(u"cancelado\n"_qs)) << sTexto.toStdString();
  EXPECT_TRUE(
      sTexto.contains(u"EsperaOuCancela.CancelaNoPrazoEEncerraNoSegundo: a write of another workstation did not "
                      "end 20 ms after it was cancelled"_qs))
      << sTexto.toStdString();
}

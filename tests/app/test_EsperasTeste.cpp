// The test support's waits give up within their caps and fail the test that waited, by its name:
// a modal window's answer and its cap (RespondeModal, ExigeFechamento), another workstation's write
// (EsperaOuCancela).

#include "tests/support/Espera.h"
#include "tests/support/LinhaPresa.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/RespostaModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <future>

#include <sys/resource.h>

namespace {

// The planted tests below are registered only in a child run of this executable that sets it.
constexpr char sVariavelPlantadas[] = "EIS_ESPERAS_PLANTADAS";

class TTestePlantado : public ::testing::Test
{
public:
  explicit TTestePlantado(std::function<void()> f) : fPvCorpo(std::move(f)) {}
  void TestBody() override { fPvCorpo(); }

private:
  std::function<void()> fPvCorpo;
};

void PlantaTeste(const char* sNome, std::function<void()> fCorpo)
{
  ::testing::RegisterTest("EsperaPlantada", sNome, nullptr, nullptr, __FILE__, __LINE__,
                          [fCorpo]() -> TTestePlantado* { return new TTestePlantado(fCorpo); });
}

// The window left open (closed by its cap as its test ends, and deleted then).
QDialog* pAbertaAoFim = nullptr;

[[maybe_unused]] const bool bEsperasPlantadas = [] {
  if (!qEnvironmentVariableIsSet(sVariavelPlantadas))
    return false;
  // An answer for a window that never shows, the test ending before the cap.
  PlantaTeste("SemJanela", [] { RespondeModal([](QWidget*) { ADD_FAILURE() << "answered no window"; }); });
  // A window answered and left open as the test ends.
  PlantaTeste("AbertaAoFim", [] {
    pAbertaAoFim = new QDialog;
    pAbertaAoFim->setWindowTitle(QStringLiteral("Aberta"));
    pAbertaAoFim->setAttribute(Qt::WA_DeleteOnClose);
    pAbertaAoFim->open();
    ExigeFechamento(pAbertaAoFim);
  });
  // A later test that runs the event loop: a modal window of its own, answered.
  PlantaTeste("Seguinte", [] {
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a window of the test before is still open";
    QMessageBox caixa(QMessageBox::Information, QStringLiteral("Seguinte"), QStringLiteral("Seguinte"),
                      QMessageBox::Ok);
    RespondeModal([](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click(); });
    EXPECT_EQ(caixa.exec(), QMessageBox::Ok);
  });
  return true;
}();

// The failures of each planted test of the child's JSON report, by test name.
QMap<QString, QStringList> FalhasPorTeste(const QByteArray& baRelatorio)
{
  QMap<QString, QStringList> falhas;
  for (const QJsonValue suite : QJsonDocument::fromJson(baRelatorio)["testsuites"].toArray())
    for (const QJsonValue teste : suite["testsuite"].toArray()) {
      QStringList& lFalhas = falhas[suite["name"].toString() + u'.' + teste["name"].toString()];
      for (const QJsonValue falha : teste["failures"].toArray())
        lFalhas << falha["failure"].toString();
    }
  return falhas;
}

} // namespace

// Each planted test run in a child of this executable, in order: a look for a window that never
// showed and a window left open fail their own tests as they end, not the later one that next runs
// the event loop, and the window left open is closed by then.
TEST(RespostaModal, FalhaNoProprioTeste)
{
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  const QString sRelatorio = pasta.filePath(QStringLiteral("relatorio.json"));
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QString::fromLatin1(sVariavelPlantadas), QStringLiteral("1"));
  ambiente.remove(QStringLiteral("EIS_CAPTURA_SQL"));
  QProcess filho;
  filho.setProcessEnvironment(ambiente);
  filho.setWorkingDirectory(pasta.path());
  filho.setProcessChannelMode(QProcess::MergedChannels);
  filho.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=EsperaPlantada.*"), QStringLiteral("--gtest_output=json:") + sRelatorio});
  ASSERT_TRUE(filho.waitForFinished(iEsperaPrograma)) << "the planted tests did not end";
  const QByteArray baSaida = filho.readAll();
  // gtest's own code for failed tests: no sanitizer report either.
  EXPECT_EQ(filho.exitCode(), 1) << baSaida.toStdString();
  QFile relatorio(sRelatorio);
  ASSERT_TRUE(relatorio.open(QIODevice::ReadOnly)) << baSaida.toStdString();
  const QMap<QString, QStringList> falhas = FalhasPorTeste(relatorio.readAll());

  ASSERT_EQ(falhas.keys(),
            QStringList({QStringLiteral("EsperaPlantada.AbertaAoFim"), QStringLiteral("EsperaPlantada.Seguinte"),
                         QStringLiteral("EsperaPlantada.SemJanela")}))
      << baSaida.toStdString();
  ASSERT_EQ(falhas["EsperaPlantada.SemJanela"].size(), 1) << baSaida.toStdString();
  EXPECT_TRUE(falhas["EsperaPlantada.SemJanela"][0].contains(
      u"no modal window showed for the answer of EsperaPlantada.SemJanela before the test ended"_qs))
      << falhas["EsperaPlantada.SemJanela"][0].toStdString();
  ASSERT_EQ(falhas["EsperaPlantada.AbertaAoFim"].size(), 1) << baSaida.toStdString();
  EXPECT_TRUE(falhas["EsperaPlantada.AbertaAoFim"][0].contains(
      u"the modal window \"Aberta\" (QDialog) was still open when EsperaPlantada.AbertaAoFim ended"_qs))
      << falhas["EsperaPlantada.AbertaAoFim"][0].toStdString();
  EXPECT_EQ(falhas["EsperaPlantada.Seguinte"], QStringList()) << baSaida.toStdString();
}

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

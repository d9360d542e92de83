// A lock another program holds on a file: any program that may read a file can take one, and the
// routine waits for it a bounded time, the window's loop running, then refuses the write or the
// read, saying so. The other program is a child process that takes the identity of nobody
// (OutroUsuario.h); each write runs in a child process awaited within the cap, so that one that
// waits without end fails instead of holding the suite.

#include "app/GravacaoArquivo.h"
#include "network/Esperas.h"
#include "tests/app/GravacaoArquivoTeste.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/RelogioDaJanela.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A lock (flock: LOCK_SH or LOCK_EX) that another user's program holds on a file while this lives:
// a child process that takes the identity of nobody, opens the file for reading only and locks it.
class TTravaDeOutroPrograma
{
public:
  TTravaDeOutroPrograma(const QString& sArquivo, int iTrava)
  {
    int aPronto[2];
    if (pipe(aPronto) != 0 || pipe(aPvFim) != 0)
      return;
    pPvFilho = fork();
    if (pPvFilho == 0) {
      close(aPronto[0]);
      close(aPvFim[1]);
      const std::optional<TOutroUsuario> outro = OutroUsuario();
      const int fd = outro && TomaIdentidade(*outro)
                         ? open(QFile::encodeName(sArquivo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                         : -1;
      char c;
      if (fd < 0 || flock(fd, iTrava | LOCK_NB) != 0 || write(aPronto[1], "p", 1) != 1)
        _exit(1);
      // Held until the test closes its end.
      while (read(aPvFim[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(aPronto[1]);
    close(aPvFim[0]);
    char c;
    bPvPosta = pPvFilho > 0 && read(aPronto[0], &c, 1) == 1;
    close(aPronto[0]);
  }
  ~TTravaDeOutroPrograma()
  {
    close(aPvFim[1]);
    if (pPvFilho > 0)
      EsperaProcessoFilho(pPvFilho);
  }
  TTravaDeOutroPrograma(const TTravaDeOutroPrograma&) = delete;
  TTravaDeOutroPrograma& operator=(const TTravaDeOutroPrograma&) = delete;

  bool Posta() const { return bPvPosta; }

private:
  int aPvFim[2] = {-1, -1};
  pid_t pPvFilho = -1;
  bool bPvPosta = false;
};

// The call f, measured (TRelogioDaJanela), in a wait that ends iCorte ms from now (none when 0):
// what it left in sErro ("" when it did not fail), how long it took (ms), that less what the
// calling thread waited for a processor (TTempoMedido), and "" when the loop kept running
// through it, what stood still otherwise.
QStringList Medida(int iCorte, const std::function<bool(QString& sErro)>& f)
{
  QString sErro;
  const TEsperaMedida m = TRelogioDaJanela::Durante([&] {
    std::optional<TPrazoDaEspera> Externa;
    if (iCorte > 0)
      Externa.emplace(QDeadlineTimer(iCorte, Qt::PreciseTimer));
    if (f(sErro))
      sErro.clear();
  });
  const ::testing::AssertionResult Laco = m.LacoRodandoACada(50);
  return {sErro, QString::number(m.iMs), QString::number(m.iSemFila),
          Laco ? QString() : QString::fromStdString(Laco.message())};
}

} // namespace

// Another user's program holds a shared lock (all it needs is the right to read) on a log the
// superuser appends to and on a file another user writes in place (the superuser's, which it may
// write, in a folder every user may write): each write waits iEsperaTravaArquivo, the loop running
// meanwhile, and is then refused in words that say another program holds the file, the file byte
// for byte as it was. A write in place begun in a wait that ends first (TPrazoDaEspera) ends with
// that wait, told as cut short while it waited for the file.
TEST(GravacaoArquivo, TravaDeOutroProgramaEsperadaAteOLimite)
{
  if (!OutroUsuario())
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  QTemporaryDir pasta;
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0777), 0);
  const QString sEmUso = "o arquivo está em uso por outro programa, que o manteve travado por mais de 5 s";
  const QString sNoLugar = "o arquivo não pode ser substituído inteiro (operação não permitida) e não pôde ser "
                           "travado contra outra gravação: ";
  const QString sLog = pasta.filePath("logorvane.txt");
  const QString sComum = pasta.filePath("comum.txt");
  const struct
  {
    const char* sCaso;
    QString sArquivo;
    bool bAcrescenta; // else written whole (in place)
    int iCorte;       // ms of the wait the write is begun in; 0: none
    QString sMotivo;
  } Casos[] = {
      {"acréscimo", sLog, true, 0, sEmUso},
      {"no lugar", sComum, false, 0, sNoLugar + sEmUso},
      {"no lugar, numa espera que acaba antes", sComum, false, 1000,
       sNoLugar + "a espera pela liberação do arquivo [" + sComum +
           "] foi interrompida: a espera em que esta começou chegou ao seu limite de tempo"},
  };
  const QByteArray baAntes = "linha anterior\r\n";
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    if (c.bAcrescenta)
      ASSERT_TRUE(SubstituiArquivo(c.sArquivo, baAntes));
    else
      ArquivoDoSuperusuario(c.sArquivo, baAntes);
    const TTravaDeOutroPrograma Trava(c.sArquivo, LOCK_SH);
    ASSERT_TRUE(Trava.Posta());
    const auto fGrava = [&] {
      return Medida(c.iCorte, [&](QString& sErro) {
        return c.bAcrescenta ? AcrescentaArquivo(c.sArquivo, "nova linha\r\n", &sErro)
                             : SubstituiArquivo(c.sArquivo, "novo conteúdo\r\n", &sErro);
      });
    };
    const std::optional<QStringList> l =
        c.bAcrescenta ? TextosDoFilho([] { return true; }, fGrava) : ComoOutroUsuario(fGrava);
    if (!l || l->size() != 4) {
      ADD_FAILURE() << "the write did not end by itself within the cap";
      continue;
    }
    EXPECT_EQ(l->at(0), Recusa(c.sArquivo, c.sMotivo));
    const qint64 iMs = l->at(1).toLongLong();
    const int iEspera = c.iCorte > 0 ? c.iCorte : iEsperaTravaArquivo;
    EXPECT_GE(iMs, iEspera);
    // Ended by its own wait's end, not by the other program's letting go (at the test's end).
    EXPECT_LT(l->at(2).toLongLong(), c.iCorte > 0 ? iEsperaTravaArquivo : 2 * iEsperaTravaArquivo);
    EXPECT_EQ(l->at(3), QString());
    EXPECT_EQ(Conteudo(c.sArquivo), baAntes);
  }
  EXPECT_EQ(Arquivos(pasta), (QStringList{"comum.txt", "logorvane.txt"}));
}

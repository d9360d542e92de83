// A lock another program holds on a file: any program that may read a file can take one against
// a write, and the routine waits for it a bounded time, the window's loop running, then refuses
// the write, saying so (a log once a lock outlasted that wait is looked at once, without a wait,
// until it is free); a lock that is free is taken at the first look, whatever the thread's waits
// are in; nothing of the program's own stays locked once a write returns. The other program is a child process that
// takes the identity of nobody (TravaDeOutroUsuario.h); each write runs in a child process awaited within the cap, so
// that one that waits without end fails instead of holding the suite.

#include "app/GravacaoArquivo.h"
#include "app/LeituraArquivo.h"
#include "app/LogTexto.h"
#include "network/ApresentacaoEsperas.h"
#include "network/Esperas.h"
#include "tests/app/GravacaoArquivoTeste.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/RelogioDaJanela.h"
#include "tests/support/TempoMedido.h"
#include "tests/support/TravaDeOutroUsuario.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The call f, measured (TRelogioDaJanela), in a wait that ends iCorte ms from now (none when 0):
// what it left in sErro ("" when it did not fail), how long it took (ms), that less what the
// calling thread waited for a processor (TTempoMedido), and "" when the loop kept running
// through it, what stood still otherwise. The waits are not presented meanwhile: what the loop is
// judged on is the wait's looks, not the building of its window (the waits' own tests).
QStringList Medida(int iCorte, const std::function<bool(QString& sErro)>& f)
{
  QString sErro;
  TApresentacaoEsperas* pApresentacao = InstalaApresentacaoEsperas(nullptr);
  const TEsperaMedida m = TRelogioDaJanela::Durante([&] {
    std::optional<TPrazoDaEspera> Externa;
    if (iCorte > 0)
      Externa.emplace(QDeadlineTimer(iCorte, Qt::PreciseTimer));
    if (f(sErro))
      sErro.clear();
  });
  InstalaApresentacaoEsperas(pApresentacao);
  const ::testing::AssertionResult Laco = m.LacoRodandoACada(50);
  return {sErro, QString::number(m.iMs), QString::number(m.iSemFila),
          Laco ? QString() : QString::fromStdString(Laco.message())};
}

// The system's monotonic clock (ms), the same in every process: when a child's call began and
// ended beside when the test let a lock go.
qint64 MonotonicoMs()
{
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A child's record of one call, sent through a pipe to the test (texts, each call's record ended
// by 0x1e).
void EscreveRegistroAoPai(int fd, const QStringList& lTextos)
{
  const QByteArray ba = lTextos.join(QChar(0x1f)).toUtf8() + '\x1e';
  for (qsizetype iFeito = 0; iFeito < ba.size();) {
    const ssize_t n = write(fd, ba.constData() + iFeito, size_t(ba.size() - iFeito));
    if (n <= 0)
      _exit(20);
    iFeito += n;
  }
}

// The child's next record, within the cap; none when the child ended or the cap passed first.
std::optional<QStringList> LeRegistroDoFilho(int fd)
{
  QByteArray ba;
  const QDeadlineTimer Prazo(iEsperaTeste);
  for (char c = 0; c != '\x1e';) {
    pollfd Cano{fd, POLLIN, 0};
    if (poll(&Cano, 1, int(std::max<qint64>(Prazo.remainingTime(), 0))) != 1 || read(fd, &c, 1) != 1)
      return std::nullopt;
    if (c != '\x1e')
      ba += c;
  }
  return QString::fromUtf8(ba).split(QChar(0x1f));
}

// A child process the test drives a step at a time (made before the test takes the locks it
// meets: a child made after would keep them, or the pipes of their holders): it runs fAntes, then
// fPasso(i) each time the test asks for the next step (Passo), sending back what it returned.
class TFilhoConduzido
{
public:
  TFilhoConduzido(const std::function<bool()>& fAntes, const std::function<QStringList(int)>& fPasso)
  {
    if (pipe(aPvResultado) != 0 || pipe(aPvSegue) != 0)
      return;
    pPvFilho = fork();
    if (pPvFilho == 0) {
      close(aPvResultado[0]);
      close(aPvSegue[1]);
      if (!fAntes())
        _exit(10);
      char c;
      for (int i = 0; read(aPvSegue[0], &c, 1) == 1; ++i)
        EscreveRegistroAoPai(aPvResultado[1], fPasso(i));
      _exit(0);
    }
    close(aPvResultado[1]);
    close(aPvSegue[0]);
    aPvResultado[1] = aPvSegue[0] = -1;
  }
  ~TFilhoConduzido() { Fim(); }
  TFilhoConduzido(const TFilhoConduzido&) = delete;
  TFilhoConduzido& operator=(const TFilhoConduzido&) = delete;

  // What the next step returned, within the cap; none when the child ended or was not made.
  std::optional<QStringList> Passo()
  {
    if (pPvFilho <= 0 || write(aPvSegue[1], "s", 1) != 1)
      return std::nullopt;
    return LeRegistroDoFilho(aPvResultado[0]);
  }
  // No more steps: what the child returned (EsperaProcessoFilho).
  int Fim()
  {
    for (int& fd : {std::ref(aPvSegue[1]), std::ref(aPvResultado[0])}) {
      if (fd >= 0)
        close(fd);
      fd = -1;
    }
    const int iResultado = pPvFilho > 0 ? EsperaProcessoFilho(pPvFilho) : -1;
    pPvFilho = -1;
    return iResultado;
  }

private:
  int aPvResultado[2] = {-1, -1};
  int aPvSegue[2] = {-1, -1};
  pid_t pPvFilho = -1;
};

} // namespace

// Another user's program holds a shared lock (all it needs is the right to read) on a log the
// superuser appends to and on a file another user writes in place (the superuser's, which it may
// write, in a folder every user may write): each write waits iEsperaTravaArquivo, the loop running
// meanwhile, and is then refused in words that say another program holds the file, the file byte
// for byte as it was. A write in place begun in a wait that ends first (TPrazoDaEspera) ends with
// that wait, told as cut short while it waited for the file.
TEST_F(GravacaoOutroUsuario, TravaDeOutroProgramaEsperadaAteOLimite)
{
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
       sNoLugar + "a espera pela liberação do arquivo foi interrompida: a espera em que esta começou chegou ao seu "
                  "limite de tempo"},
  };
  const QByteArray baAntes = "linha anterior\r\n";
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    if (c.bAcrescenta)
      ASSERT_TRUE(SubstituiArquivo(c.sArquivo, baAntes));
    else
      ArquivoDoSuperusuario(c.sArquivo, baAntes);
    const TTravaDeOutroUsuario Trava(c.sArquivo, LOCK_SH);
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

// Another user's program holds a log locked (flock -x, as a backup or an antivirus does) for 6 s
// while one process appends a line a second to it for 20 s, outside a database transaction and
// inside one (TTransacaoNaThread), each in a child process of its own: the first line waits the
// limit (5 s; 0.5 s in the transaction, so that the rows it holds are not held for seconds) and is
// refused; the lines that come while the log is still held are not waited for again, each refused
// at once and saying so; every line that comes once the holder let go is written, after the lines
// before, and nothing else. The pace of the lines and the length of the hold are time itself,
// slept on purpose.
TEST_F(GravacaoOutroUsuario, LogTravadoAlemDaEsperaVoltaAReceberLinhas)
{
  const QString sEmUso = "o arquivo está em uso por outro programa, que o manteve travado por mais de %1";
  const QString sContinua = "o arquivo continua em uso por outro programa, que já o manteve travado além da espera";
  constexpr int iLinhas = 20;
  constexpr qint64 iPasso = 1000;
  constexpr qint64 iRetencao = 6000;
  const struct
  {
    const char* sCaso;
    bool bTransacao;
    QString sLog;
    int iLimite;
    const char* sLimite;
  } Casos[] = {
      {"fora de transação", false, pasta.filePath("linhas.log"), iEsperaTravaArquivo, "5 s"},
      {"numa transação", true, pasta.filePath("transacao.log"), iEsperaTravaEmTransacao, "0,5 s"},
  };
  // The appenders are made first and wait for the holders: a child made after a holder would keep
  // its end of the holder's pipe, and so the holder, past the test's letting it go.
  pid_t aFilhos[std::size(Casos)];
  int aCanos[std::size(Casos)];
  int aInicios[std::size(Casos)];
  for (size_t iCaso = 0; iCaso < std::size(Casos); ++iCaso) {
    const auto& c = Casos[iCaso];
    ASSERT_TRUE(SubstituiArquivo(c.sLog, "anterior\n"));
    ASSERT_EQ(chmod(QFile::encodeName(c.sLog).constData(), 0644), 0);
    int aCano[2];
    int aInicio[2];
    ASSERT_EQ(pipe(aCano), 0);
    ASSERT_EQ(pipe(aInicio), 0);
    aFilhos[iCaso] = fork();
    if (aFilhos[iCaso] == 0) {
      close(aCano[0]);
      close(aInicio[1]);
      qint64 iInicio = 0;
      if (read(aInicio[0], &iInicio, sizeof iInicio) != sizeof iInicio)
        _exit(10);
      std::optional<TTransacaoNaThread> Transacao;
      if (c.bTransacao)
        Transacao.emplace();
      for (int i = 0; i < iLinhas; ++i) {
        // A line a second, each on its second; one that came during the wait of the one before
        // goes at once after it.
        if (const qint64 iFalta = iInicio + i * iPasso - MonotonicoMs(); iFalta > 0)
          usleep(useconds_t(iFalta * 1000));
        const qint64 iComeco = MonotonicoMs();
        const TTempoMedido Tempo;
        QString sErro;
        const bool bGravou = AcrescentaLinha(c.sLog, QString("linha %1").arg(i), &sErro);
        EscreveRegistroAoPai(aCano[1], {QString::number(iComeco), QString::number(MonotonicoMs()),
                                        QString::number(Tempo.ParadoMs()), Resultado(bGravou, sErro)});
      }
      _exit(0);
    }
    close(aCano[1]);
    close(aInicio[0]);
    aCanos[iCaso] = aCano[0];
    aInicios[iCaso] = aInicio[1];
    ASSERT_GT(aFilhos[iCaso], 0);
  }
  TTravaDeOutroUsuario Trava(QStringList{Casos[0].sLog, Casos[1].sLog}, LOCK_EX);
  ASSERT_TRUE(Trava.Posta());
  const qint64 iInicio = MonotonicoMs();
  for (const int fd : aInicios) {
    ASSERT_EQ(write(fd, &iInicio, sizeof iInicio), qint64(sizeof iInicio));
    close(fd);
  }
  // The hold's length.
  if (const qint64 iFalta = iInicio + iRetencao - MonotonicoMs(); iFalta > 0)
    usleep(useconds_t(iFalta * 1000));
  const qint64 iAntesDeSoltar = MonotonicoMs();
  Trava.Solta();
  const qint64 iSolto = MonotonicoMs();
  for (size_t iCaso = 0; iCaso < std::size(Casos); ++iCaso) {
    const auto& c = Casos[iCaso];
    SCOPED_TRACE(c.sCaso);
    QByteArray baEsperado = "anterior\n";
    int iRecusadasDeImediato = 0;
    int iGravadasDepois = 0;
    for (int i = 0; i < iLinhas; ++i) {
      const std::optional<QStringList> l = LeRegistroDoFilho(aCanos[iCaso]);
      if (!l || l->size() != 4) {
        ADD_FAILURE() << "line " << i << " did not end within the cap";
        break;
      }
      const qint64 iComeco = l->at(0).toLongLong();
      const qint64 iFim = l->at(1).toLongLong();
      SCOPED_TRACE(QString("linha %1, de %2 a %3 ms; solto de %4 a %5 ms")
                       .arg(i)
                       .arg(iComeco - iInicio)
                       .arg(iFim - iInicio)
                       .arg(iAntesDeSoltar - iInicio)
                       .arg(iSolto - iInicio)
                       .toStdString());
      if (l->at(3).isEmpty())
        baEsperado += QString("linha %1\n").arg(i).toUtf8();
      if (i == 0) {
        EXPECT_EQ(l->at(3), Recusa(c.sLog, sEmUso.arg(c.sLimite)));
        EXPECT_GE(iFim - iComeco, c.iLimite);
      } else if (iFim < iAntesDeSoltar) {
        EXPECT_EQ(l->at(3), Recusa(c.sLog, sContinua));
        // At once: no wait begun again.
        EXPECT_LT(l->at(2).toLongLong(), c.iLimite);
        ++iRecusadasDeImediato;
      } else if (iComeco > iSolto) {
        EXPECT_EQ(l->at(3), QString());
        ++iGravadasDepois;
      }
    }
    EXPECT_GE(iRecusadasDeImediato, 1);
    EXPECT_GE(iGravadasDepois, iLinhas - iRetencao / iPasso - 2);
    EXPECT_EQ(EsperaProcessoFilho(aFilhos[iCaso]), 0);
    close(aCanos[iCaso]);
    EXPECT_EQ(Conteudo(c.sLog), baEsperado);
  }
}

// Another user's program, that may only read a file, holds a record lock on it for reading (a
// classic fcntl lock) past the wait of a write in place (another user's write of the superuser's
// file it may write, in a folder every user may write): the write is refused, the file as it was,
// and the user's second Salvar waits again, as the first did, refused in the same words. Then the
// holder lets go, and nothing of the writer's stays while its process lives: `flock -n -x` takes
// the file at once, another process of the program writes it in place without a wait, and the same
// process writes it again.
TEST_F(GravacaoOutroUsuario, EscritaNoLugarVencidaNaoDeixaTrava)
{
  const QString sArquivo = pasta.filePath("comum.txt");
  const QString sRecusa = "o arquivo não pode ser substituído inteiro (operação não permitida) e não pôde ser "
                          "travado contra outra gravação: o arquivo está em uso por outro programa, que o manteve "
                          "travado por mais de 5 s";
  ArquivoDoSuperusuario(sArquivo, "anterior\n");
  const QByteArray aConteudos[] = {"primeira\n", "de novo\n", "terceira\n"};
  TFilhoConduzido Escritor([&] { return TomaIdentidade(outro); },
                           [&](int i) {
                             return Medida(
                                 0, [&](QString& sErro) { return SubstituiArquivo(sArquivo, aConteudos[i], &sErro); });
                           });
  TTravaDeOutroUsuario Trava(sArquivo, 0, true);
  ASSERT_TRUE(Trava.Posta());
  for (const char* sVez : {"primeira", "de novo"}) {
    const std::optional<QStringList> l = Escritor.Passo();
    ASSERT_TRUE(l && l->size() == 4) << sVez;
    EXPECT_EQ(l->at(0), Recusa(sArquivo, sRecusa)) << sVez;
    EXPECT_GE(l->at(1).toLongLong(), iEsperaTravaArquivo) << sVez;
  }
  EXPECT_EQ(Conteudo(sArquivo), "anterior\n");
  Trava.Solta();

  // Nobody holds the file now: `flock -n -x` takes it.
  const int fd = open(QFile::encodeName(sArquivo).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "the file is still held: " << strerror(errno);
  close(fd);
  // Another process of the program writes it in place, without a wait.
  const std::optional<QStringList> lOutro = ComoOutroUsuario(
      [&] { return Medida(0, [&](QString& sErro) { return SubstituiArquivo(sArquivo, "segunda\n", &sErro); }); });
  ASSERT_TRUE(lOutro && lOutro->size() == 4);
  EXPECT_EQ(lOutro->at(0), QString());
  EXPECT_LT(lOutro->at(2).toLongLong(), iEsperaTravaArquivo);
  EXPECT_EQ(Conteudo(sArquivo), "segunda\n");
  // And so does the same process, its first writes long refused.
  const std::optional<QStringList> lTerceira = Escritor.Passo();
  ASSERT_TRUE(lTerceira && lTerceira->size() == 4);
  EXPECT_EQ(lTerceira->at(0), QString());
  EXPECT_LT(lTerceira->at(2).toLongLong(), iEsperaTravaArquivo);
  EXPECT_EQ(Conteudo(sArquivo), "terceira\n");
  EXPECT_EQ(Escritor.Fim(), 0);
}

// A file a writer of the program holds against the reads (this process, as a rewrite in place
// holds it) past a read's wait, inside a database transaction (a wait of 0.5 s): the read is
// refused, and the user's second Abrir waits again, as the first did, refused in the same words;
// once the file is let go, a third one reads it whole.
TEST(GravacaoArquivo, SegundaLeituraDeArquivoTravadoEsperaDeNovo)
{
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath("nota.xml");
  ASSERT_TRUE(SubstituiArquivo(sArquivo, "<nota/>"));
  const QString sEmUso = "o arquivo está em uso por outro programa, que o manteve travado por mais de 0,5 s";
  std::optional<TTransacaoNaThread> Transacao;
  QByteArray baLido;
  TFilhoConduzido Leitor(
      [&] {
        Transacao.emplace();
        return true;
      },
      [&](int) {
        return Medida(0, [&](QString& sErro) { return LeArquivo(sArquivo, LimiteDocumentoXml, baLido, sErro); })
               << QString::fromUtf8(baLido);
      });
  const int fd = open(QFile::encodeName(sArquivo).constData(), O_RDWR | O_CLOEXEC);
  struct flock Registro
  {};
  Registro.l_type = F_WRLCK;
  Registro.l_whence = SEEK_SET;
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &Registro), 0);
  for (const char* sVez : {"primeira", "de novo"}) {
    const std::optional<QStringList> l = Leitor.Passo();
    ASSERT_TRUE(l && l->size() == 5) << sVez;
    EXPECT_EQ(l->at(0), sEmUso) << sVez;
    EXPECT_GE(l->at(1).toLongLong(), iEsperaTravaEmTransacao) << sVez;
  }
  close(fd);
  const std::optional<QStringList> l = Leitor.Passo();
  ASSERT_TRUE(l && l->size() == 5);
  EXPECT_EQ(l->at(0), QString());
  EXPECT_EQ(l->at(4), "<nota/>");
  EXPECT_EQ(Leitor.Fim(), 0);
}

// A wait for a lock is cut short (the user's Cancelar, the program's end by a signal): every wait
// begun on the thread after it ends at once, but a lock that is free is taken all the same, at the
// first look, before any wait: the append, the write in place and the read are done, and only a
// file another program holds is refused, at once, told as the stop it is. After the program's end
// (EncerraEsperas, for good) and after the user's Cancelar (CancelaEsperas, until the thread's loop
// runs again), in a child process each.
TEST_F(GravacaoOutroUsuario, TravaLivreTomadaMesmoDepoisDeCortadaAEspera)
{
  const QString sLivre = pasta.filePath("livre.log");
  const QString sPreso = pasta.filePath("preso.log");
  const QString sComum = pasta.filePath("comum.txt");
  ASSERT_TRUE(SubstituiArquivo(sPreso, "anterior\n"));
  ASSERT_EQ(chmod(QFile::encodeName(sPreso).constData(), 0644), 0);
  const TTravaDeOutroUsuario Trava(sPreso, LOCK_EX);
  ASSERT_TRUE(Trava.Posta());
  const struct
  {
    const char* sCaso;
    void (*fCorta)();
    QString sMotivo;
  } Casos[] = {
      {"encerramento", EncerraEsperas, "foi interrompida: o programa está sendo encerrado"},
      {"cancelamento", CancelaEsperas, "foi cancelada pelo usuário"},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    ASSERT_TRUE(SubstituiArquivo(sLivre, "anterior\n"));
    ArquivoDoSuperusuario(sComum, "anterior\n");
    // The write in place as another user (the superuser's file it may write, in a folder every
    // user may write): the others as the superuser, in the same child.
    const std::optional<QStringList> l = TextosDoFilho(
        [] { return true; },
        [&] {
          c.fCorta();
          QStringList lResultados;
          QString sErro;
          lResultados << Resultado(AcrescentaLinha(sLivre, "depois do corte", &sErro), sErro);
          QByteArray baLido;
          lResultados << (LeArquivo(sLivre, LimiteConfiguracao, baLido, sErro) ? QString::fromUtf8(baLido) : sErro);
          const TTempoMedido Tempo;
          lResultados << Resultado(AcrescentaLinha(sPreso, "depois do corte", &sErro), sErro)
                      << QString::number(Tempo.ParadoMs());
          return lResultados;
        });
    const std::optional<QStringList> lNoLugar = ComoOutroUsuario([&] {
      c.fCorta();
      QString sErro;
      return QStringList{Resultado(SubstituiArquivo(sComum, "depois do corte\n", &sErro), sErro)};
    });
    ASSERT_TRUE(l && l->size() == 4);
    EXPECT_EQ(l->at(0), QString());
    EXPECT_EQ(l->at(1), "anterior\ndepois do corte\n");
    EXPECT_EQ(l->at(2), Recusa(sPreso, "a espera pela liberação do arquivo " + c.sMotivo));
    // At once: no wait begun.
    EXPECT_LT(l->at(3).toLongLong(), iEsperaTravaArquivo);
    ASSERT_TRUE(lNoLugar);
    EXPECT_EQ(lNoLugar->value(0), QString());
    EXPECT_EQ(Conteudo(sComum), "depois do corte\n");
  }
  EXPECT_EQ(Conteudo(sPreso), "anterior\n");
}

// A lock another program holds on a file: any program that may read a file can take one against
// a write, and the routine waits for it a bounded time, once a file, the window's loop running,
// then refuses the write, saying so; a lock that is free is taken at the first look, whatever the
// thread's waits are in. The other program is a child process that takes the identity of nobody
// (TravaDeOutroUsuario.h); each write runs in a child process awaited within the cap, so that one
// that waits without end fails instead of holding the suite.

#include "app/GravacaoArquivo.h"
#include "app/LeituraArquivo.h"
#include "app/LogTexto.h"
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

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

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

// Another user's program holds a log locked (flock -x) while a line at a time is appended to it,
// four lines: the first waits iEsperaTravaArquivo and is refused; the file is not waited for again,
// and the three after it are refused at once, each saying why (not four waits: 20 s). Inside a
// database transaction (TTransacaoNaThread) another log under such a lock is waited for
// iEsperaTravaEmTransacao only, once too, so that the rows the transaction holds are not held for
// seconds.
TEST_F(GravacaoOutroUsuario, TravaVencidaEsperadaUmaVezPorArquivo)
{
  const QString sEmUso = "o arquivo está em uso por outro programa, que o manteve travado por mais de %1";
  const QString sNaoMais =
      "outro programa manteve o arquivo travado além da espera, e nada mais é acrescentado a ele nesta execução";
  for (const bool bTransacao : {false, true}) {
    SCOPED_TRACE(bTransacao ? "numa transação" : "fora de transação");
    const QString sLog = pasta.filePath(bTransacao ? "transacao.log" : "linhas.log");
    ASSERT_TRUE(SubstituiArquivo(sLog, "anterior\n"));
    ASSERT_EQ(chmod(QFile::encodeName(sLog).constData(), 0644), 0);
    const TTravaDeOutroUsuario Trava(sLog, LOCK_EX);
    ASSERT_TRUE(Trava.Posta());
    const std::optional<QStringList> l =
        TextosDoFilho([] { return true; },
                      [&] {
                        std::optional<TTransacaoNaThread> Transacao;
                        if (bTransacao)
                          Transacao.emplace();
                        QStringList lMedidas;
                        const TTempoMedido Tudo;
                        for (int i = 1; i <= 4; ++i)
                          lMedidas << Medida(0, [&](QString& sErro) {
                            return AcrescentaLinha(sLog, QString("linha %1").arg(i), &sErro);
                          });
                        return lMedidas << QString::number(Tudo.SemFila());
                      });
    if (!l || l->size() != 17) {
      ADD_FAILURE() << "the appends did not end by themselves within the cap";
      continue;
    }
    const int iEspera = bTransacao ? iEsperaTravaEmTransacao : iEsperaTravaArquivo;
    EXPECT_EQ(l->at(0), Recusa(sLog, sEmUso.arg(bTransacao ? "0,5 s" : "5 s")));
    EXPECT_GE(l->at(1).toLongLong(), iEspera);
    EXPECT_EQ(l->at(3), QString());
    for (int i = 1; i < 4; ++i)
      EXPECT_EQ(l->at(4 * i), Recusa(sLog, sNaoMais)) << "linha " << i + 1;
    // One wait, not four: a second one would add a whole wait more.
    EXPECT_LT(l->at(16).toLongLong(), 2 * iEspera);
    EXPECT_EQ(Conteudo(sLog), "anterior\n");
  }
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
                      << QString::number(Tempo.SemFila());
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

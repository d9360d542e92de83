#include "app/GravacaoArquivo.h"
#include "updater/LogExecucao.h"

#include "tests/support/DescritoresSemNome.h"
#include "tests/support/Espera.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/TempoMedido.h"
#include "tests/updater/LinhasDoLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(LogExecucao, ArquivoSalvoByteAByte)
{
  TLogExecucao log;
  QStringList lMostradas;
  log.AoAdicionar = [&](const QString& s) { lMostradas.append(s); };
  log.Adiciona(u"47649/E01 - 35180834128745000152550010000476491552806942 OK."_qs);
  log.Adiciona(u"           - 35180834128745000152550010000476051695511860 NOK. Nota Fiscal não encontrada."_qs);
  log.Adiciona(u"1.1/500/S01 - OK €"_qs);
  EXPECT_EQ(lMostradas, LinhasDoLog(log));

  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath(sArquivoLogPadrao);
  ASSERT_EQ(sArquivoLogPadrao, u"AtualizaDadosXMLEntradaNota.log"_qs);
  // An older file of the same name is replaced.
  {
    QFile antigo(sArquivo);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write(QByteArray(500, 'x'));
  }
  ASSERT_TRUE(log.Salva(sArquivo));
  QFile arq(sArquivo);
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  const QByteArray baEsperado =
      "47649/E01 - 35180834128745000152550010000476491552806942 OK.\r\n"
      "           - 35180834128745000152550010000476051695511860 NOK. Nota Fiscal n\xe3o encontrada.\r\n"
      "1.1/500/S01 - OK \x80\r\n";
  EXPECT_EQ(arq.readAll(), baEsperado);
}

// The error lines are the outcome lines that do not tell an invoice updated; lines that only
// inform never are.
TEST(LogExecucao, LinhasDeErro)
{
  TLogExecucao log;
  log.AdicionaInformacao(u"Atualização a partir da nota selecionada (47605); notas acima dela não processadas: 1."_qs);
  log.Adiciona(u"47649/E01 - 3518 OK."_qs);
  log.Adiciona(u"47605/E01 - 3518 Item não Encontrado na Nota (1123)."_qs);
  log.Adiciona(u"1.1/47605/E01 - OK"_qs);
  log.Adiciona(u"1.1/47606/E01 - NOK. Erro na atualização das notas: recusado"_qs);
  log.AdicionaInformacao(u"Atualização interrompida pelo usuário: 2 de 3 notas processadas."_qs);
  EXPECT_EQ(LinhasDoLog(log).size(), 6);
  EXPECT_EQ(log.LinhasDeErro(), (QStringList{u"47605/E01 - 3518 Item não Encontrado na Nota (1123)."_qs,
                                             u"1.1/47606/E01 - NOK. Erro na atualização das notas: recusado"_qs}));
  log.Limpa();
  EXPECT_TRUE(log.LinhasDeErro().isEmpty());
}

// A long log (its lines kept outside memory and read back) is saved byte for byte and in order,
// and its error lines are listed in order; saving it again gives the same file.
TEST(LogExecucao, LogLongoSalvoEListadoInteiro)
{
  TLogExecucao log;
  QStringList lTodas, lErros;
  QByteArray baEsperado;
  for (int i = 0; i < 3000; ++i) {
    const QString s =
        i % 7 == 3 ? u"%1/E01 - 3518 Item não Encontrado na Nota (X%1)."_qs.arg(i) : u"%1/E01 - 3518 OK."_qs.arg(i);
    log.Adiciona(s);
    lTodas << s;
    if (i % 7 == 3)
      lErros << s;
    // "ã" is 0xE3 in Windows-1252, as in Latin-1.
    baEsperado += s.toLatin1() + "\r\n";
  }
  EXPECT_EQ(log.Tamanho(), 3000);
  EXPECT_EQ(LinhasDoLog(log), lTodas);
  EXPECT_EQ(log.LinhasDeErro(), lErros);
  EXPECT_TRUE(log.TemErro());
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath(sArquivoLogPadrao);
  for (int iVez = 0; iVez < 2; ++iVez) {
    ASSERT_TRUE(log.Salva(sArquivo));
    QFile arq(sArquivo);
    ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
    EXPECT_EQ(arq.readAll(), baEsperado) << iVez;
  }
}

TEST(LogExecucao, LimpezaEPastaInexistente)
{
  TLogExecucao log;
  int iLimpezas = 0;
  log.AoLimpar = [&] { ++iLimpezas; };
  log.Adiciona(u"linha"_qs);
  log.Limpa();
  EXPECT_TRUE(log.Vazio());
  EXPECT_EQ(iLimpezas, 1);
  EXPECT_TRUE(LinhasDoLog(log).isEmpty());

  log.Adiciona(u"linha"_qs);
  QString sErro;
  EXPECT_FALSE(log.Salva(u"/nao/existe/AtualizaDadosXMLEntradaNota.log"_qs, &sErro));
  EXPECT_TRUE(sErro.startsWith(u"Não foi possível gravar o arquivo [/nao/existe/"_qs)) << sErro.toStdString();
}

TEST(LogExecucao, CabecalhoPorTipo)
{
  EXPECT_EQ(CabecalhoLog(tiPecas), u"Nota/Transação       Chave NFe                                  Mensagem"_qs);
  EXPECT_EQ(CabecalhoLog(tiVeiculos), CabecalhoLog(tiPecas));
  EXPECT_EQ(CabecalhoLog(tiServicos), u"Revenda/Nota/Transação      Mensagem"_qs);
}

QByteArray Conteudo(const QString& sArquivo)
{
  QFile arq(sArquivo);
  return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray("(sem arquivo)");
}

// A scheduled run's log file receives each line as it is made.
TEST(LogExecucao, ArquivoRecebeCadaLinhaNaHora)
{
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath(sArquivoLogPadrao);
  TLogExecucao log;
  log.Adiciona(u"antes"_qs);
  ASSERT_TRUE(log.DefineArquivo(sArquivo));
  EXPECT_EQ(Conteudo(sArquivo), QByteArray("antes\r\n"));
  log.Limpa();
  EXPECT_EQ(Conteudo(sArquivo), QByteArray());
  log.Adiciona(u"5101/E01 - 3526 OK."_qs);
  EXPECT_EQ(Conteudo(sArquivo), QByteArray("5101/E01 - 3526 OK.\r\n"));
  log.Adiciona(u"5102/E01 - 3526 Item não Encontrado na Nota (9912)."_qs);
  EXPECT_EQ(Conteudo(sArquivo),
            QByteArray("5101/E01 - 3526 OK.\r\n5102/E01 - 3526 Item n\xe3o Encontrado na Nota (9912).\r\n"));

  // A run killed after a line leaves that line in the file.
  // Forked: the child writes where this process would.
  GTEST_FLAG_SET(death_test_style, "fast");
  const QString sMorto = pasta.filePath(u"morto.log"_qs);
  EXPECT_EXIT(
      {
        TLogExecucao logMorto;
        logMorto.DefineArquivo(sMorto);
        logMorto.Adiciona(u"5101/E01 - 3526 OK."_qs);
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(9), "");
  EXPECT_EQ(Conteudo(sMorto), QByteArray("5101/E01 - 3526 OK.\r\n"));

  QString sErro;
  EXPECT_FALSE(log.DefineArquivo(u"/nao/existe/x.log"_qs, &sErro));
  EXPECT_TRUE(sErro.startsWith(u"Não foi possível gravar o arquivo"_qs)) << sErro.toStdString();
  log.Adiciona(u"sem arquivo"_qs);
  EXPECT_EQ(LinhasDoLog(log).size(), 3);
}

// A log saved before, in the folder's file of the default name (the file name).
const QByteArray baLogAnterior = "5100/E01 - 3526 OK.\r\n";
QString LogSalvoAntes(const QTemporaryDir& pasta)
{
  const QString sArquivo = pasta.filePath(sArquivoLogPadrao);
  QFile anterior(sArquivo);
  if (anterior.open(QIODevice::WriteOnly))
    anterior.write(baLogAnterior);
  return sArquivo;
}

// A disk that refuses the bytes (TLimiteDeArquivo: EFBIG where a full disk gives ENOSPC): Salvar
// Log is refused with the system's reason, for a log that Qt's write buffer would hold to the end
// and for one of many blocks, and the file saved before stays as it was; a scheduled run's file
// that refuses a line leaves the log not saved, so that closing asks.
TEST(LogExecucao, DiscoQueRecusaOsBytesNomeiaACausa)
{
  QTemporaryDir pasta;
  const QString sArquivo = LogSalvoAntes(pasta);
  const QString sMotivo = MotivoLimiteDeArquivo();
  for (const int nLinhas : {100, 3000}) {
    TLogExecucao log;
    for (int i = 0; i < nLinhas; ++i)
      log.Adiciona(u"%1/E01 - 35180834128745000152550010000476491552806942 OK."_qs.arg(i));
    QString sErro;
    bool bSalvo = true;
    {
      const TLimiteDeArquivo limite(4096);
      ASSERT_TRUE(limite.Posto());
      bSalvo = log.Salva(sArquivo, &sErro);
    }
    EXPECT_FALSE(bSalvo) << nLinhas;
    EXPECT_FALSE(log.Salvo()) << nLinhas;
    EXPECT_EQ(sErro, u"Não foi possível gravar o arquivo [%1]: %2."_qs.arg(sArquivo, sMotivo)) << nLinhas;
    EXPECT_EQ(Conteudo(sArquivo), baLogAnterior) << nLinhas;
  }

  const QString sAgendado = pasta.filePath(u"agendado.log"_qs);
  TLogExecucao log;
  log.Adiciona(u"5101/E01 - 3526 OK."_qs);
  ASSERT_TRUE(log.DefineArquivo(sAgendado));
  EXPECT_TRUE(log.Salvo());
  {
    const TLimiteDeArquivo limite(QFileInfo(sAgendado).size());
    ASSERT_TRUE(limite.Posto());
    log.Adiciona(u"5102/E01 - 3526 OK."_qs);
  }
  EXPECT_FALSE(log.Salvo());
  EXPECT_EQ(Conteudo(sAgendado), QByteArray("5101/E01 - 3526 OK.\r\n"));
  // The lines after it are not appended either: the file would lack the refused one in its middle.
  log.Adiciona(u"5103/E01 - 3526 OK."_qs);
  EXPECT_FALSE(log.Salvo());
  EXPECT_EQ(Conteudo(sAgendado), QByteArray("5101/E01 - 3526 OK.\r\n"));
  ASSERT_TRUE(log.Salva(sAgendado));
  EXPECT_EQ(Conteudo(sAgendado), QByteArray("5101/E01 - 3526 OK.\r\n5102/E01 - 3526 OK.\r\n5103/E01 - 3526 OK.\r\n"));
}

// A scheduled run's file another program keeps locked (any program that may read it can): the
// first line waits for the lock as long as the write routine waits, is refused, and the lines after
// it wait no more; the log is not saved, and saving it writes it whole.
TEST(LogExecucao, ArquivoTravadoPorOutroProgramaEsperaUmaVez)
{
  QTemporaryDir pasta;
  const QString sAgendado = pasta.filePath(u"agendado.log"_qs);
  TLogExecucao log;
  ASSERT_TRUE(log.DefineArquivo(sAgendado));
  const int iOutro = open(QFile::encodeName(sAgendado).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(iOutro, 0);
  ASSERT_EQ(flock(iOutro, LOCK_SH), 0);
  TTempoMedido Relogio;
  for (int i = 1; i <= 3; ++i)
    log.Adiciona(u"510%1/E01 - 3526 OK."_qs.arg(i));
  // One wait for the lock, not one a line: three would take three times the routine's wait.
  EXPECT_LT(Relogio.ParadoMs(), 2 * iEsperaTravaArquivo);
  EXPECT_FALSE(log.Salvo());
  EXPECT_EQ(Conteudo(sAgendado), QByteArray());
  close(iOutro);
  ASSERT_TRUE(log.Salva(sAgendado));
  EXPECT_EQ(Conteudo(sAgendado), QByteArray("5101/E01 - 3526 OK.\r\n5102/E01 - 3526 OK.\r\n5103/E01 - 3526 OK.\r\n"));
}

// The system's own full disk, /dev/full (every write refused with ENOSPC): Salvar Log onto it
// says so, and the device is written in place, never replaced by a file.
TEST(LogExecucao, DiscoCheioNomeiaACausaEODispositivoFica)
{
  const QString sDispositivo = u"/dev/full"_qs;
  struct stat Antes
  {};
  if (stat("/dev/full", &Antes) != 0 || !S_ISCHR(Antes.st_mode))
    GTEST_SKIP() << "sem /dev/full";
  TLogExecucao log;
  log.Adiciona(u"5101/E01 - 3526 OK."_qs);
  QString sErro;
  EXPECT_FALSE(log.Salva(sDispositivo, &sErro));
  EXPECT_EQ(sErro, u"Não foi possível gravar o arquivo [/dev/full]: %1."_qs.arg(u"não há espaço livre no disco"_qs));
  EXPECT_FALSE(log.Salvo());
  struct stat Depois
  {};
  ASSERT_EQ(stat("/dev/full", &Depois), 0);
  EXPECT_TRUE(S_ISCHR(Depois.st_mode));
  EXPECT_EQ(Depois.st_rdev, Antes.st_rdev);
}

// Salvar Log onto a pipe nobody reads (a FIFO) returns at once, refused with the system's reason,
// instead of waiting on the window's thread for a reader that never comes. Should it wait, the test
// reads the pipe to its end after its cap, so that the save ends, and fails.
TEST(LogExecucao, SalvarEmPipeSemLeitorVolta)
{
  QTemporaryDir pasta;
  const QString sPipe = pasta.filePath(u"log.fifo"_qs);
  ASSERT_EQ(mkfifo(QFile::encodeName(sPipe).constData(), 0600), 0);
  TLogExecucao log;
  log.Adiciona(u"5101/E01 - 3526 OK."_qs);
  QString sErro;
  auto salva = std::async(std::launch::async, [&] { return log.Salva(sPipe, &sErro); });
  if (salva.wait_for(std::chrono::milliseconds(iEsperaTeste)) == std::future_status::timeout) {
    ADD_FAILURE() << "Salvar Log still waits for a reader of the pipe";
    QFile leitor(sPipe);
    if (leitor.open(QIODevice::ReadOnly))
      leitor.readAll();
  }
  EXPECT_FALSE(salva.get());
  EXPECT_EQ(sErro, u"Não foi possível gravar o arquivo [%1]: %2."_qs.arg(
                       sPipe, u"o dispositivo não responde, ou o pipe não tem leitor"_qs));
  EXPECT_FALSE(log.Salvo());
  struct stat st
  {};
  ASSERT_EQ(stat(QFile::encodeName(sPipe).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A log whose temporary file no longer gives a line back whole (cut short behind its back, as a
// read the system refuses leaves it): Salvar Log is refused naming the line, the file saved before
// stays as it was, and the memo shows the failure in the line's place; so too when the temporary
// file then refuses a line (a full disk; here the process's limit on a file's size) and the log
// goes on in memory, the line it lost still in its place.
TEST(LogExecucao, LinhaQueOArquivoTemporarioNaoDevolveRecusaOSalvamento)
{
  QTemporaryDir pasta;
  const QString sArquivo = LogSalvoAntes(pasta);
  const QString sPrimeira = u"5101/E01 - 3526 OK."_qs;
  const QString sTerceira = u"5103/E01 - 3526 OK."_qs;
  const QString sFalha = u"a linha 2 não pôde ser lida do arquivo temporário (o arquivo terminou antes do fim dela)"_qs;
  for (const bool bEscritaRecusada : {false, true}) {
    SCOPED_TRACE(bEscritaRecusada ? "escrita recusada depois" : "só cortado");
    TLogExecucao log;
    const int iArquivo = DescritorSemNomeAberto([&] {
      log.Adiciona(sPrimeira);
      log.Adiciona(u"5102/E01 - 3526 Item não Encontrado na Nota (9912)."_qs);
    });
    ASSERT_GE(iArquivo, 0);
    const qint64 iCorte = sPrimeira.size() + 10;
    ASSERT_EQ(ftruncate(iArquivo, iCorte), 0);
    QStringList lEsperadas{sPrimeira, u'[' + sFalha + u']'};
    if (bEscritaRecusada) {
      const TLimiteDeArquivo limite{rlim_t(iCorte)};
      ASSERT_TRUE(limite.Posto());
      log.Adiciona(sTerceira);
      lEsperadas << sTerceira;
    }

    QString sErro;
    EXPECT_FALSE(log.Salva(sArquivo, &sErro));
    EXPECT_EQ(sErro, u"Não foi possível gravar o arquivo [%1]: %2."_qs.arg(sArquivo, sFalha));
    EXPECT_EQ(Conteudo(sArquivo), baLogAnterior);
    EXPECT_FALSE(log.Salvo());
    EXPECT_EQ(LinhasDoLog(log), lEsperadas);
  }
}

TEST(LogExecucao, ArquivoDoAgendamento)
{
  QTemporaryDir pasta;
  EXPECT_EQ(ArquivoLogAgendado(pasta.path()), pasta.filePath(sArquivoLogPadrao));
  EXPECT_EQ(ArquivoLogAgendado(pasta.filePath(u"nao-existe"_qs)), QDir::current().filePath(sArquivoLogPadrao));
  // Choosing writes nothing, not even where a link under the name points.
  EXPECT_FALSE(QFileInfo::exists(pasta.filePath(sArquivoLogPadrao)));
  ASSERT_TRUE(QFile::link(pasta.filePath(u"alvo.log"_qs), pasta.filePath(sArquivoLogPadrao)));
  EXPECT_EQ(ArquivoLogAgendado(pasta.path()), pasta.filePath(sArquivoLogPadrao));
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{sArquivoLogPadrao});
}

// A folder where the file cannot be written (read-only, or its name taken by a folder, which
// stops the superuser too) gives way to the current folder, and that to the user's data folder.
TEST(LogExecucao, PastaSemEscritaCedeAVez)
{
  QTemporaryDir agendamento, atual;
  const QString sAnterior = QDir::currentPath();
  const auto Bloqueia = [](const QString& sPasta) {
    QDir(sPasta).mkdir(sArquivoLogPadrao);
    QFile::setPermissions(sPasta, QFile::ReadOwner | QFile::ExeOwner);
  };
  Bloqueia(agendamento.path());
  QDir::setCurrent(atual.path());
  const QString sArquivo = ArquivoLogAgendado(agendamento.path());
  EXPECT_EQ(sArquivo, QDir(atual.path()).filePath(sArquivoLogPadrao));
  TLogExecucao log;
  EXPECT_TRUE(log.DefineArquivo(sArquivo));
  log.Adiciona(u"5101/E01 - 3526 OK."_qs);
  QFile arq(sArquivo);
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  EXPECT_EQ(arq.readAll(), QByteArray("5101/E01 - 3526 OK.\r\n"));
  log.DefineArquivo(QString());
  arq.close();

  QFile::remove(sArquivo);
  Bloqueia(atual.path());
  QStandardPaths::setTestModeEnabled(true);
  const QString sDados = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  EXPECT_EQ(ArquivoLogAgendado(agendamento.path()), QDir(sDados).filePath(sArquivoLogPadrao));
  QStandardPaths::setTestModeEnabled(false);
  QDir::setCurrent(sAnterior);
  for (const QString& sPasta : {agendamento.path(), atual.path()})
    QFile::setPermissions(sPasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

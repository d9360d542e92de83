// Workstations on one database: another workstation's run of the same schedule stops this one at
// once, and two runs of the program started together never both update the same invoices.

#include "tests/updater/test_DesassistidoDemo.h"

namespace {

// Another workstation's run holds the schedule (its open transaction holds the schedule's row):
// this run of the same schedule stops at once, before the working form opens or any invoice is
// touched, with the failure exit code, and its messages (standard error output and
// logorvane.txt) say that another workstation is updating the same invoices and to run again
// when it ends; the other run's log file stays as it is, and nothing is left to ask on closing.
TEST_F(Demonstracao, OutraEstacaoComOMesmoAgendamentoParaAntesDeTudo)
{
  ASSERT_TRUE(bCriada);
  const QString sBanco = QDir(sPasta).filePath(sArquivoBancoDemo);
  // The log the other workstation's run is writing.
  const QString sLogOutra = QDir(sPasta).filePath("log/AtualizaDadosXMLEntradaNota.log");
  const QByteArray baLogOutra("5101/E01 - 35261145731089000102550010000051011417305180 OK.\r\n");
  {
    QFile arq(sLogOutra);
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
    arq.write(baLogOutra);
  }
  TLinhaPresa outraEstacao(sBanco, "update GER_AGENDAMENTO set SITUACAO = SITUACAO where MENU = 42900 and CONTADOR = 1",
                           "UPDATE GER_AGENDAMENTO");
  ASSERT_TRUE(outraEstacao.Presa());
  int iCodigo = -1;
  bool bFormAberto = true;
  {
    TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=1"}));
    ASSERT_TRUE(janela.FormCreate());
    EXPECT_FALSE(janela.FormShow());
    EXPECT_FALSE(janela.isVisible());
    iCodigo = janela.CodigoSaida();
    bFormAberto = janela.frmAtualizaDados && janela.frmAtualizaDados->isVisible();
  }
  EXPECT_FALSE(outraEstacao.Esperada()) << "the run waited for the other workstation";
  outraEstacao.Libera();

  EXPECT_EQ(iCodigo, csAgendamento);
  EXPECT_FALSE(bFormAberto);
  QFile mensagens(dir.filePath("logorvane.txt"));
  ASSERT_TRUE(mensagens.open(QIODevice::ReadOnly));
  const QString sMensagens = QString::fromUtf8(mensagens.readAll());
  const qsizetype iAviso = sMensagens.indexOf(
      "Erro: Outra estação está atualizando as mesmas notas; execute novamente quando ela terminar. Detalhe: ");
  ASSERT_GE(iAviso, 0) << sMensagens.toStdString();
  // The engine's own words follow.
  EXPECT_TRUE(sMensagens.mid(iAviso).section(u'\n', 0, 0).contains("update conflicts with concurrent update"))
      << sMensagens.toStdString();
  EXPECT_FALSE(sMensagens.contains("Confirmação")) << sMensagens.toStdString();
  QFile logOutra(sLogOutra);
  ASSERT_TRUE(logOutra.open(QIODevice::ReadOnly));
  EXPECT_EQ(logOutra.readAll(), baLogOutra);

  // Nothing of the schedule and no invoice was written: the demo's values stand.
  const TGravado gravado = Gravado(sBanco);
  EXPECT_GT(gravado.dUltimaGeracao.secsTo(QDateTime::currentDateTime()), 12 * 3600);
  EXPECT_TRUE(gravado.vIcmsRetido5101.isNull());
}

// Another workstation's run of the same schedule ends (commits the date of its run) just after
// this run first reads the schedule: this run never works from the row as it was before that
// run ended. Its hold is taken when it first reads the row, so it meets the other run there and
// stops at once; the date the other run stored stays.
TEST_F(Demonstracao, AgendamentoLidoSoPelaReservaNaoUsaDataVelha)
{
  ASSERT_TRUE(bCriada);
  const QString sBanco = QDir(sPasta).filePath(sArquivoBancoDemo);
  TLinhaPresa outraEstacao(sBanco,
                           "update GER_AGENDAMENTO set ULTIMA_GERACAO = '2026-03-04 05:06:07' where MENU = 42900 and "
                           "CONTADOR = 1",
                           "GER_AGENDAMENTO WITH LOCK NUNCA ESPERADO");
  ASSERT_TRUE(outraEstacao.Presa());
  // The other run commits as soon as this one sends its second statement on the schedule.
  int iComandosAgenda = 0;
  std::function<void(const QString&, const QString&)> fAnterior;
  fAnterior = TMonitorSQL::DefineObservador([&](const QString& sTipo, const QString& sComando) {
    if (fAnterior)
      fAnterior(sTipo, sComando);
    if (sComando.contains("GER_AGENDAMENTO", Qt::CaseInsensitive) && ++iComandosAgenda == 2)
      outraEstacao.Libera();
  });
  int iCodigo = -1;
  {
    TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=1"}));
    if (janela.FormCreate())
      janela.FormShow();
    iCodigo = janela.CodigoSaida();
  }
  TMonitorSQL::DefineObservador(fAnterior);
  outraEstacao.Libera();

  EXPECT_EQ(iCodigo, csAgendamento);
  QFile mensagens(dir.filePath("logorvane.txt"));
  ASSERT_TRUE(mensagens.open(QIODevice::ReadOnly));
  const QString sMensagens = QString::fromUtf8(mensagens.readAll());
  EXPECT_TRUE(sMensagens.contains("Erro: Outra estação está atualizando as mesmas notas; execute novamente quando ela "
                                  "terminar. Detalhe: "))
      << sMensagens.toStdString();
  const TGravado gravado = Gravado(sBanco);
  EXPECT_EQ(gravado.dUltimaGeracao, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
  EXPECT_TRUE(gravado.vIcmsRetido5101.isNull());
}

// Two workstations start the same schedule at once on one database: the program itself, run
// twice as processes of their own. While the first run holds the schedule (an open transaction of
// a third workstation keeps it at its last invoice), the second stops at once, before any
// invoice, with the exit code of a failed run and the message that another workstation is
// updating the same invoices, in its standard error output and its logorvane.txt, and without
// touching the first run's log; the first run then ends with its whole log, every invoice
// updated once.
TEST_F(Demonstracao, DuasEstacoesNoMesmoAgendamento)
{
  ASSERT_TRUE(bCriada);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  const QString sBanco = QDir(sPasta).filePath("estacoes.fdb");
  const QProcessEnvironment ambiente = EstacoesNoMesmoBanco(sBanco);

  // The third workstation holds the last invoice of the schedule's documents.
  TOutraEstacaoIsql terceira(ambiente, sBanco, ComandoQuePrendeNota(5104));
  ASSERT_TRUE(terceira.Presa()) << terceira.Saida().toStdString();

  const QString sLog = QDir(sPasta).filePath("log/AtualizaDadosXMLEntradaNota.log");
  const auto log = [&sLog] {
    QFile arq(sLog);
    return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
  };
  QProcess primeira, segunda;
  ASSERT_TRUE(IniciaDesassistido(primeira, ambiente, "estacao1"));
  // The first run at its last invoice: its log holds the four before it.
  const QByteArray baAntes = baLogPecas.left(baLogPecas.indexOf("5104/E01"));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return log() == baAntes || primeira.state() == QProcess::NotRunning; }, iEsperaPrograma));
  ASSERT_EQ(log(), baAntes) << primeira.readAllStandardError().toStdString();

  ASSERT_TRUE(IniciaDesassistido(segunda, ambiente, "estacao2"));
  const bool bSegundaTerminou = segunda.waitForFinished(iEsperaPrograma);
  const QByteArray baLogNaSegunda = log();
  EXPECT_TRUE(terceira.Solta());
  EXPECT_TRUE(primeira.waitForFinished(iEsperaPrograma));
  if (!bSegundaTerminou) {
    segunda.kill();
    segunda.waitForFinished(iEsperaTeste);
  }
  ASSERT_TRUE(bSegundaTerminou) << "the second run did not stop while the first held the schedule";

  // The second: stopped at once, told why, wrote no log line and touched no log file.
  const QString sAviso =
      QString::fromUtf8("Erro: Outra estação está atualizando as mesmas notas; execute novamente quando ela terminar. "
                        "Detalhe: ");
  const QString sSaidaSegunda = QString::fromLocal8Bit(segunda.readAllStandardError());
  EXPECT_EQ(segunda.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(segunda.exitCode(), csAgendamento) << sSaidaSegunda.toStdString();
  EXPECT_TRUE(sSaidaSegunda.contains(sAviso)) << sSaidaSegunda.toStdString();
  EXPECT_FALSE(sSaidaSegunda.contains("Log de execução")) << sSaidaSegunda.toStdString();
  QFile mensagens(QDir(sPasta).filePath("estacao2/logorvane.txt"));
  ASSERT_TRUE(mensagens.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(mensagens.readAll()).contains(sAviso));
  EXPECT_EQ(baLogNaSegunda, baAntes);

  // The first: its whole log, its failures the demo's own.
  const QString sSaidaPrimeira = QString::fromLocal8Bit(primeira.readAllStandardError());
  EXPECT_EQ(primeira.exitCode(), csAgendamento) << sSaidaPrimeira.toStdString();
  EXPECT_FALSE(sSaidaPrimeira.contains("Outra estação")) << sSaidaPrimeira.toStdString();
  EXPECT_EQ(log(), baLogPecas);
  const TGravado gravado = Gravado(sBanco);
  EXPECT_DOUBLE_EQ(gravado.vIcmsRetido5101.toDouble(), 37.12);
  EXPECT_LE(std::abs(gravado.dUltimaGeracao.secsTo(QDateTime::currentDateTime())), 600);
}

} // namespace

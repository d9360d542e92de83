// The demo's schedules run unattended: the stored schedule restored into the working form and run,
// a schedule over the stored documents searching first, damaged and hostile documents.

#include "tests/updater/test_DesassistidoDemo.h"

namespace {

// The main command's road: the stored schedule restored into the working form, run by its
// button, the run log written into the schedule's folder, the exit code of the run.
TEST_F(Demonstracao, ExecucaoDesassistidaDoAgendamento)
{
  ASSERT_TRUE(bCriada);
  // Nobody sits at the screen: no window is shown, and Qt has nothing to say about one on the
  // terminal (the offscreen platform warns when a shown window's size hints change).
  static QStringList lAvisosQt;
  const auto executa = [this](const QString& sProcesso) {
    TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=" + sProcesso}));
    lAvisosQt.clear();
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType Tipo, const QMessageLogContext&, const QString& s) {
          if (Tipo == QtWarningMsg)
            lAvisosQt << s;
        });
    EXPECT_TRUE(janela.FormCreate());
    EXPECT_FALSE(janela.FormShow());
    qInstallMessageHandler(anterior);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.windowHandle(), nullptr); // never on screen
    EXPECT_TRUE(lAvisosQt.filter("propagateSizeHints").isEmpty()) << lAvisosQt.join('\n').toStdString();
    return janela.CodigoSaida();
  };
  const auto log = [this](const char* sPasta) {
    QFile arq(QDir(sPasta).isAbsolute() ? QString::fromLatin1(sPasta) : QDir(this->sPasta).filePath(sPasta));
    return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray("(sem log)");
  };

  // Parts: failed invoices give the failure exit code; the log holds every line.
  EXPECT_EQ(executa("1"), csAgendamento);
  EXPECT_EQ(log("log/AtualizaDadosXMLEntradaNota.log"), baLogPecas);
  EXPECT_TRUE(servico.Erros() > 0);

  // The schedule was stored again from the form and its run recorded.
  const QString sBanco = QDir(sPasta).filePath(sArquivoBancoDemo);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "demo-verifica");
    db.setDatabaseName(sBanco);
    db.setUserName("SYSDBA");
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("select CONFIGURACAO, ULTIMA_GERACAO, FREQUENCIA from GER_AGENDAMENTO where MENU = 42900 and "
                       "CONTADOR = 1") &&
                q.next());
    const QString sConfig = q.value(0).toString();
    EXPECT_TRUE(sConfig.startsWith("rbtTipoItens||0;;")) << sConfig.toStdString();
    EXPECT_TRUE(sConfig.contains("edtDirEntradaXML||" + QDir(sPasta).filePath("xml/pecas") + ";;"))
        << sConfig.toStdString();
    EXPECT_TRUE(sConfig.contains("rgpRetirar||2;;")) << sConfig.toStdString();
    EXPECT_FALSE(sConfig.contains("rgpRetirarNenhum")) << sConfig.toStdString();
    EXPECT_LE(std::abs(q.value(1).toDateTime().secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(q.value(2).toString(), "D");
    ASSERT_TRUE(q.exec("select VAL_ICMS_RETIDO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 5101") && q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 37.12);
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("demo-verifica");

  // Vehicles, without the document whose invoice lacks its vehicle: every invoice updated, exit 0.
  ASSERT_TRUE(QFile::remove(QDir(sPasta).filePath("xml/veiculos/7702-nfe.xml")));
  servico.ZeraErros();
  EXPECT_EQ(executa("2"), csSucesso);
  EXPECT_EQ(log("log-veiculos/AtualizaDadosXMLEntradaNota.log"),
            QByteArray("7701/E02 - 35261161820437000166550010000077011904177253 OK.\r\n"));
}

// Tells the test of each message of the unattended run before logging it.
class TServicoEspiao : public TServicoDialogoDesassistido
{
public:
  using TServicoDialogoDesassistido::TServicoDialogoDesassistido;
  std::function<void(const TPedidoDialogo&)> AoMostrar;
  int Mensagem(const TPedidoDialogo& Pedido) override
  {
    if (AoMostrar)
      AoMostrar(Pedido);
    return TServicoDialogoDesassistido::Mensagem(Pedido);
  }
};

// A schedule over the stored documents searches with its stored filters, as the user would;
// one whose filters find nothing says so and fails, and so does one whose period has its start
// date alone (it is not dropped: nothing is searched or updated). The log file holds each line
// before the run ends.
TEST_F(Demonstracao, AgendamentoDasNotasArmazenadasBuscaAntes)
{
  ASSERT_TRUE(bCriada);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "demo-agenda");
    db.setDatabaseName(QDir(sPasta).filePath(sArquivoBancoDemo));
    db.setUserName("SYSDBA");
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    for (const auto& [iContador, sFiltro] :
         {std::pair{3, QString("edtTransacoes||'E01';;")}, std::pair{4, QString("edtNumeroNota||999;;")},
          std::pair{5, QString("edtDataIni||05/11/2026;;")}})
      ASSERT_TRUE(q.exec(QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, "
                                        "CONFIGURACAO, FREQUENCIA, DIRETORIO, PERIODO) values (42900, %1, "
                                        "'frmAtualizaDados', 'pnlGeral', 'btnExecutar', '%2', 'D', '%3', 'AU')")
                             .arg(iContador)
                             .arg(QString("rbtTipoItens||0;;chkLerDiretorio||False;;" + sFiltro +
                                          "ckbRemoverZeros||True;;ckbRemoverBarras||True;;ckbRemovertraco||True;;")
                                      .replace(u'\'', QLatin1String("''")),
                                  sPasta)))
          << q.lastError().text().toStdString();
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("demo-agenda");

  const QString sLog = QDir(sPasta).filePath("AtualizaDadosXMLEntradaNota.log");
  const auto log = [&sLog] {
    QFile arq(sLog);
    return arq.open(QIODevice::ReadOnly) ? QString::fromLatin1(arq.readAll()) : QString("(sem log)");
  };
  TServicoEspiao espiao(dir.filePath("logorvane.txt"));
  QString sLogNoAviso;
  espiao.AoMostrar = [&](const TPedidoDialogo& p) {
    if (p.sMensagem.startsWith("Problemas na atualização"))
      sLogNoAviso = log();
  };
  const auto executa = [this](const QString& sProcesso) {
    TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=" + sProcesso}));
    EXPECT_TRUE(janela.FormCreate());
    EXPECT_FALSE(janela.FormShow());
    return janela.CodigoSaida();
  };

  EXPECT_EQ(executa("3"), csAgendamento); // 5102 lacks a part
  const QStringList lLinhas = log().split("\r\n", Qt::SkipEmptyParts);
  EXPECT_EQ(lLinhas.size(), 3) << log().toStdString();
  EXPECT_EQ(lLinhas.filter(" OK.").size(), 2) << log().toStdString();
  // The lines were in the file already when the run reported its failure.
  EXPECT_EQ(sLogNoAviso, log());

  espiao.ZeraErros();
  EXPECT_EQ(executa("4"), csAgendamento);
  EXPECT_EQ(log(), u"Nenhum registro encontrado para os parâmetros informados!\r\n"_qs);

  // Invoices 5101 and 5102 were issued on 03/11/2026 and 04/11/2026, before the start date.
  espiao.ZeraErros();
  QList<TPedidoDialogo> lMensagens;
  espiao.AoMostrar = [&](const TPedidoDialogo& p) { lMensagens << p; };
  EXPECT_EQ(executa("5"), csAgendamento);
  ASSERT_EQ(lMensagens.size(), 1);
  EXPECT_EQ(lMensagens[0].sMensagem, u"Período de Emissão incompleto: informe a data final."_qs);
  EXPECT_EQ(lMensagens[0].Tipo, mtError);
  EXPECT_EQ(log(), QString());
}

// Damaged and hostile documents through the unattended run on the demo database: only the
// good invoice changes, and every bad document has a line of its own that says what is wrong.
TEST_F(Demonstracao, DocumentosDanificadosNaExecucaoDesassistida)
{
  ASSERT_TRUE(bCriada);
  QFile arq(QDir(sPasta).filePath("xml/pecas/5101-nfe.xml"));
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  const QString sDoc = QString::fromUtf8(arq.readAll());
  arq.close();
  const QString sDanificados = QDir(sPasta).filePath("danificados");
  ASSERT_TRUE(QDir().mkpath(sDanificados));
  const auto grava = [&](const QString& sNome, const QString& sTexto) {
    QFile f(QDir(sDanificados).filePath(sNome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sTexto.toUtf8());
  };
  const auto troca = [&](const QString& sAntigo, const QString& sNovo) {
    EXPECT_TRUE(sDoc.contains(sAntigo)) << sAntigo.toStdString();
    return QString(sDoc).replace(sDoc.indexOf(sAntigo), sAntigo.size(), sNovo);
  };
  const qsizetype iInicioNFe = sDoc.indexOf("<NFe ");
  const qsizetype iFimNFe = sDoc.indexOf("</NFe>") + 6;
  ASSERT_GT(iInicioNFe, 0);
  grava("a-valor-enorme.xml", troca("<vICMS>64.73</vICMS>", "<vICMS>92233720368547758.08</vICMS>"));
  grava("b-nao-numerico.xml", troca("<vBC>564.60</vBC>", "<vBC>abc</vBC>"));
  grava("c-truncado.xml", sDoc.left(sDoc.size() / 2));
  grava("d-duas-nfe.xml", QString(sDoc).insert(iFimNFe, sDoc.mid(iInicioNFe, iFimNFe - iInicioNFe)));
  grava("e-cfop.xml", troca("<CFOP>5405</CFOP>", "<CFOP>54A5</CFOP>"));
  ASSERT_TRUE(QFile::copy(QDir(sPasta).filePath("xml/pecas/5104-nfe.xml"), QDir(sDanificados).filePath("f-bom.xml")));

  const auto banco = [this](const char* sNome) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", QString::fromLatin1(sNome));
    db.setDatabaseName(QDir(sPasta).filePath(sArquivoBancoDemo));
    db.setUserName("SYSDBA");
    EXPECT_TRUE(db.open());
    return db;
  };
  {
    QSqlDatabase db = banco("demo-agenda-danificados");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, "
                                      "CONFIGURACAO, FREQUENCIA, DIRETORIO, PERIODO) values (42900, 5, "
                                      "'frmAtualizaDados', 'pnlGeral', 'btnExecutar', 'rbtTipoItens||0;;"
                                      "chkLerDiretorio||True;;edtDirEntradaXML||%1;;ckbRemoverZeros||True;;"
                                      "ckbRemoverBarras||True;;ckbRemovertraco||True;;rgpRetirar||2;;', 'D', '%2', "
                                      "'AU')")
                           .arg(sDanificados, sPasta)))
        << q.lastError().text().toStdString();
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("demo-agenda-danificados");

  TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=5"}));
  ASSERT_TRUE(janela.FormCreate());
  EXPECT_FALSE(janela.FormShow());
  EXPECT_EQ(janela.CodigoSaida(), csAgendamento);

  QFile log(QDir(sPasta).filePath("AtualizaDadosXMLEntradaNota.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QStringList lLinhas = QString::fromLatin1(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
  const std::string sLog = lLinhas.join('\n').toStdString();
  ASSERT_EQ(lLinhas.size(), 6) << sLog;
  // The unreadable ones by their file, with the reader's error.
  const char* aArquivos[] = {"a-valor-enorme.xml", "b-nao-numerico.xml", "c-truncado.xml", "d-duas-nfe.xml"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(lLinhas[i].startsWith("           - " + QDir(sDanificados).filePath(aArquivos[i]) +
                                      " NOK. Erro ao montar Nota"))
        << sLog;
  }
  EXPECT_TRUE(lLinhas[0].contains("vICMS")) << sLog;
  EXPECT_TRUE(lLinhas[1].contains("vBC")) << sLog;
  // The bad code: its invoice's own failed line; the good one updated.
  EXPECT_TRUE(lLinhas[4].startsWith("5101/E01 - 35261145731089000102550010000051011417305180 NOK.")) << sLog;
  EXPECT_TRUE(lLinhas[4].contains("54A5")) << sLog;
  EXPECT_EQ(lLinhas[5], "5104/E01 - 35261145731089000102550010000051041711552906 OK.") << sLog;

  // Only the good invoice changed.
  {
    QSqlDatabase db = banco("demo-verifica-danificados");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("select NUMERO_NOTA_FISCAL, VALOR_ICMS_AUX_OUTROS from FAT_MOVIMENTO_CAPA"
                       " where NUMERO_NOTA_FISCAL in (5101, 5104) order by 1"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(1).isNull()) << "5101";
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(1).isNull()) << "5104";
    ASSERT_TRUE(q.exec("select count(*) from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 5101"
                       " and N_ITEM_NF_ENTRADA is not null") &&
                q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("demo-verifica-danificados");
}

} // namespace

// Internal mail driven offscreen on a test database: composing and sending, two users reading
// each other's mail, the trash, replies, printing, the options and the recipient picker.
#include "tests/modules/geral/GeralTeste.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/Espera.h"
#include "tests/support/FusoDoProcesso.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/LarguraMostrada.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/RespostaModal.h"
#include "tests/support/Tela.h"
#include "tests/support/TextoPintado.h"

#include "modules/geral/correio/Correio.h"
#include "modules/geral/correio/DadosCorreio.h"
#include "modules/geral/correio/NovaMensagem.h"
#include "modules/geral/correio/OpcoesCorreio.h"
#include "modules/geral/correio/SelUsuario.h"

#include "ui/ModeloDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStyleOptionViewItem>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

class Correio : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    Banco().Executa({
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, IP, INTERVALO_MSG, RECEBE_ACAO_CORRETIVA) "
        "values (1, 'ANA', 'Ana Souza', 'S', 10, '10.0.0.1', 5, 'S')",
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, IP) values (2, 'BETO', 'Beto Lima', 'S', 20, "
        "null)",
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, IP) values (3, 'CAIO', 'Caio Reis', 'N', 10, "
        "'10.0.0.3')",
        "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (10, 'Vendas')",
        "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (20, 'Oficina')",
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 1, 'Matriz')",
        "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 2, 'Filial')",
        "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (2, 1, 2)",
        "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (3, 1, 2)",
    });
    Entra(1);
    Apl().SetDataProcessamento(QDate::currentDate());
  }

  void Entra(int iUsuario)
  {
    Apl().SetUsuario(iUsuario);
    Apl().SetNomeUsuario(
        con.Valor(QStringLiteral("select NOME from GER_USUARIO where USUARIO = %1").arg(iUsuario)).toString());
  }

  // Composes and sends as the signed-in user; whether the window ended with OK.
  bool Envia(const QString& sPara, const QString& sAssunto, const QString& sTexto)
  {
    TfrmNovaMensagem frm(Apl(), *dm);
    frm.edtPara->setText(sPara);
    frm.edtAssunto->setText(sAssunto);
    frm.mmoMensagem->setPlainText(sTexto);
    frm.btnEnviarClick();
    return frm.result() == QDialog::Accepted;
  }

  std::unique_ptr<TfrmCorreio> Abre()
  {
    auto frm = std::make_unique<TfrmCorreio>(Apl(), *dm);
    frm->setAttribute(Qt::WA_DeleteOnClose, false);
    frm->FormShow();
    return frm;
  }

  static QStringList Assuntos(TfrmCorreio& frm, QTableView* grd)
  {
    QStringList l;
    TModeloDataSet* m = frm.Modelo(grd);
    for (int i = 0; i < m->rowCount(); ++i)
      l << m->Valor(i, "ASSUNTO").toString() + u'/' + m->Valor(i, "LIDA").toString();
    return l;
  }

  QString Situacao(const QString& sAssunto, int iDestino)
  {
    return con
        .Valor(QStringLiteral("select trim(coalesce(SITUACAO, '')) || '/' || trim(coalesce(SITUACAO_ORIGEM, '')) from "
                              "GER_MENSAGEM where ASSUNTO = '%1' and USUARIO_DESTINO = %2")
                   .arg(sAssunto)
                   .arg(iDestino))
        .toString();
  }

  // The window on screen and active, so that the keyboard reaches it.
  static bool NaTela(QWidget& w)
  {
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w, iEsperaTeste);
  }

  QStringList Mensagens() const
  {
    QStringList l;
    for (const TPedidoDialogo& p : dialogos.Mensagens)
      l << p.sMensagem;
    return l;
  }
};

} // namespace

TEST_F(Correio, EnviaUmaLinhaPorDestinatarioEOutroUsuarioLe)
{
  ASSERT_TRUE(Envia("BETO, CAIO", "Reunião", "Amanhã às 9h"));
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM where USUARIO_ORIGEM = 1 and ASSUNTO = 'Reunião' and "
                      "MENSAGEM = 'Amanhã às 9h' and SITUACAO = 'N' and SITUACAO_ORIGEM is null")
                .toInt(),
            2);

  Entra(2);
  auto frm = Abre();
  EXPECT_EQ(frm->windowTitle(), u"Correio Eletrônico");
  EXPECT_EQ(Assuntos(*frm, frm->grdEntrada), QStringList({"Reunião/N"}));
  EXPECT_EQ(frm->Modelo(frm->grdEntrada)->Valor(0, "ENVIADOPOR").toString(), u"ANA");
  EXPECT_EQ(frm->mmoMensagem->toPlainText(), u"Amanhã às 9h");
  // Opening the box marks nothing; a click on the message marks it read.
  EXPECT_EQ(Situacao("Reunião", 2), u"N/");
  frm->grdEntradaCellClick(0);
  EXPECT_EQ(Situacao("Reunião", 2), u"L/");
  EXPECT_EQ(Assuntos(*frm, frm->grdEntrada), QStringList({"Reunião/S"}));
  EXPECT_EQ(Situacao("Reunião", 3), u"N/");

  // The sender sees it in Enviados, with the recipient's login.
  Entra(1);
  auto env = Abre();
  env->pgeCaixa->setCurrentWidget(env->tabEnviados);
  QStringList lPara;
  for (int i = 0; i < env->Modelo(env->grdEnviados)->rowCount(); ++i)
    lPara << env->Modelo(env->grdEnviados)->Valor(i, "ENVIADOPARA").toString();
  lPara.sort();
  EXPECT_EQ(lPara, QStringList({"BETO", "CAIO"}));
  EXPECT_FALSE(env->btnResponder->isEnabled());
}

TEST_F(Correio, LixeiraExclusaoDefinitivaEEnviados)
{
  Banco().Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (2, 342)"});
  // Purging needs the right 342, which Ana lacks.
  {
    auto ana = Abre();
    ana->pgeCaixa->setCurrentWidget(ana->tabLixeira);
    EXPECT_EQ(ana->btnExcluir->text(), u"Ex&cluir (342)");
    EXPECT_FALSE(ana->btnExcluir->isEnabled());
  }
  ASSERT_TRUE(Envia("BETO", "Assunto 1", "Texto"));
  Entra(2);
  auto frm = Abre();
  frm->btnExcluirClick(); // Entrada: to the trash
  EXPECT_EQ(Situacao("Assunto 1", 2), u"E/");
  EXPECT_TRUE(Assuntos(*frm, frm->grdEntrada).isEmpty());
  frm->pgeCaixa->setCurrentWidget(frm->tabLixeira);
  EXPECT_EQ(Assuntos(*frm, frm->grdLixeira), QStringList({"Assunto 1/S"}));
  EXPECT_TRUE(frm->btnExcluir->isEnabled());
  dialogos.RespondeMensagem(mrNo);
  frm->btnExcluirClick();
  EXPECT_EQ(Situacao("Assunto 1", 2), u"E/");
  dialogos.RespondeMensagem(mrYes);
  frm->btnExcluirClick();
  EXPECT_EQ(Mensagens().last(), u"Deseja excluir permanentemente esta mensagem?");
  EXPECT_EQ(Situacao("Assunto 1", 2), u"D/");
  EXPECT_TRUE(Assuntos(*frm, frm->grdLixeira).isEmpty());
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM").toInt(), 1); // never deleted

  // The sender (Beto) hides a sent message from Enviados only; Ana still has it.
  ASSERT_TRUE(Envia("ANA", "Assunto 2", "Texto"));
  auto env = Abre();
  env->pgeCaixa->setCurrentWidget(env->tabEnviados);
  ASSERT_EQ(env->Modelo(env->grdEnviados)->rowCount(), 1);
  env->btnExcluirClick();
  EXPECT_EQ(Situacao("Assunto 2", 1), u"N/E");
  EXPECT_EQ(env->Modelo(env->grdEnviados)->rowCount(), 0);
  Entra(1);
  auto ana = Abre();
  EXPECT_EQ(Assuntos(*ana, ana->grdEntrada), QStringList({"Assunto 2/N"}));
}

TEST_F(Correio, DestinatarioRepetidoRecebeUmaVez)
{
  ASSERT_TRUE(Envia("BETO, CAIO,BETO", "Aviso", "Texto"));
  EXPECT_TRUE(Mensagens().isEmpty());
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM where USUARIO_DESTINO = 2 and ASSUNTO = 'Aviso'").toInt(), 1);
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM where USUARIO_DESTINO = 3 and ASSUNTO = 'Aviso'").toInt(), 1);
}

// One sending is one message: every recipient's row carries the same time, however many there are
// (a time read per row spread 60 rows over several).
TEST_F(Correio, UmEnvioUmaHora)
{
  QStringList lComandos, lLogins;
  for (int i = 10; i < 70; ++i) {
    lComandos << QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (%1, 'U%1', 'U', 'S')")
                     .arg(i);
    lLogins << QStringLiteral("U%1").arg(i);
  }
  Banco().Executa(lComandos);
  ASSERT_TRUE(Envia(lLogins.join(u','), "Circular", "Texto"));
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM where ASSUNTO = 'Circular'").toInt(), 60);
  EXPECT_EQ(con.Valor("select count(distinct DTA_MENSAGEM) from GER_MENSAGEM where ASSUNTO = 'Circular'").toInt(), 1);
}

TEST_F(Correio, MensagensAntigasSoComTodas)
{
  Banco().Executa({QStringLiteral("insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, "
                                  "MENSAGEM, SITUACAO) values (2, 1, '%1 10:00:00', 'Velha', 'x', 'N')")
                       .arg(QDate::currentDate().addDays(-31).toString("yyyy-MM-dd")),
                   QStringLiteral("insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, "
                                  "MENSAGEM, SITUACAO) values (2, 1, '%1 10:00:00', 'Nova', 'y', 'L')")
                       .arg(QDate::currentDate().addDays(-1).toString("yyyy-MM-dd"))});
  auto frm = Abre();
  EXPECT_EQ(Assuntos(*frm, frm->grdEntrada), QStringList({"Nova/S"}));
  frm->ckbTodas->setChecked(true);
  frm->ckbTodasClick();
  frm->pgeCaixaChange();
  EXPECT_EQ(Assuntos(*frm, frm->grdEntrada), QStringList({"Velha/N", "Nova/S"}));
  // The tab rules stand on the first unread message.
  EXPECT_EQ(frm->mmoMensagem->toPlainText(), u"x");
}

// The last 30 days start at the midnight of their first day, also when summer time skipped it
// (4 Nov 2018 in America/Sao_Paulo).
TEST_F(Correio, TrintaDiasDesdeAMeiaNoiteQueOHorarioDeVeraoPulou)
{
  const TFusoDoProcesso fuso("America/Sao_Paulo");
  Apl().SetDataProcessamento(QDate(2018, 12, 4));
  Banco().Executa({"insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, MENSAGEM, "
                   "SITUACAO) values (2, 1, '2018-11-04 00:30:00', 'Madrugada', 'x', 'L')"});
  auto frm = Abre();
  EXPECT_EQ(Assuntos(*frm, frm->grdEntrada), QStringList({"Madrugada/S"}));
}

TEST_F(Correio, ValidacoesDoEnvio)
{
  const struct
  {
    const char* sPara;
    const char* sAssunto;
    const char* sTexto;
    const char* sAviso;
  } Casos[] = {
      {"", "A", "T", "Campo requerido não informado. [Para]"},
      {"BETO", " ", "T", "Campo requerido não informado. [Assunto]"},
      {"BETO", "A", "  ", "Campo requerido não informado. [Mensagem]"},
      {"BETO,,CAIO", "A", "T", "Usuário não encontrado. []."},
      {"BETO,ZECA", "A", "T", "Usuário não encontrado. [ZECA]."},
      {"beto", "A", "T", "Usuário não encontrado. [beto]."}, // logins match exactly
  };
  for (const auto& c : Casos) {
    EXPECT_FALSE(Envia(QString::fromUtf8(c.sPara), c.sAssunto, c.sTexto)) << c.sPara;
    EXPECT_EQ(Mensagens().last(), QString::fromUtf8(c.sAviso));
  }
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM").toInt(), 0);

  // Typed recipients become upper case.
  TfrmNovaMensagem frm(Apl(), *dm);
  emit frm.edtPara->textEdited("beto");
  EXPECT_EQ(frm.edtPara->text(), u"BETO");
  EXPECT_EQ(frm.edtAssunto->maxLength(), 40);
}

TEST_F(Correio, EnvioRecusadoAvisaENaoPerdeAMensagem)
{
  Banco().Executa({"create exception E_CORREIO 'Caixa bloqueada'",
                   "create trigger T_CORREIO for GER_MENSAGEM before insert as begin if (new.USUARIO_DESTINO = 3) "
                   "then exception E_CORREIO; end"});
  TfrmNovaMensagem frm(Apl(), *dm);
  frm.edtPara->setText("BETO,CAIO");
  frm.edtAssunto->setText("Aviso");
  frm.mmoMensagem->setPlainText("Texto importante");
  EXPECT_FALSE(frm.btnEnviarClick());
  EXPECT_NE(frm.result(), QDialog::Accepted);
  EXPECT_TRUE(Mensagens().last().startsWith("A mensagem não foi enviada."));
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
  // Nothing half-sent, the text still in the window, no change left pending.
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM").toInt(), 0);
  EXPECT_EQ(frm.mmoMensagem->toPlainText(), u"Texto importante");
  EXPECT_EQ(TDadosCorreio::Do(*dm).cdsMensagemEnv->ChangeCount(), 0);
  frm.edtPara->setText("BETO");
  EXPECT_TRUE(frm.btnEnviarClick());
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM").toInt(), 1);
}

TEST_F(Correio, ResponderEncaminharENova)
{
  ASSERT_TRUE(Envia("BETO", "Pedido", "Preciso do relatório"));
  Entra(2);
  auto frm = Abre();
  QString sPara, sAssunto, sTexto;
  frm->ExibeNovaMensagem = [&](TfrmNovaMensagem& n) {
    sPara = n.edtPara->text();
    sAssunto = n.edtAssunto->text();
    sTexto = n.mmoMensagem->toPlainText();
    return n.btnEnviarClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
  };
  frm->btnResponderClick();
  EXPECT_EQ(sPara, u"ANA");
  EXPECT_EQ(sAssunto, u"RESPOSTA: Pedido");
  const QStringList l = sTexto.split(u'\n');
  ASSERT_GE(l.size(), 7);
  EXPECT_EQ(l[0], u"");
  EXPECT_EQ(l[1], u"");
  EXPECT_EQ(l[2], u"Beto Lima");
  EXPECT_EQ(l[4], u"-------------- MENSAGEM ORIGINAL --------------");
  EXPECT_EQ(l[5], u"Preciso do relatório");
  EXPECT_EQ(l[6], u"Ana Souza"); // the sender's signature added once
  EXPECT_EQ(sTexto.count("Ana Souza"), 1);
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM where ASSUNTO = 'RESPOSTA: Pedido' and "
                      "USUARIO_DESTINO = 1")
                .toInt(),
            1);

  // A reply that already carries the sender's name gets no second signature.
  Entra(1);
  auto ana = Abre();
  ana->ExibeNovaMensagem = frm->ExibeNovaMensagem;
  sTexto.clear();
  ana->btnResponderClick();
  EXPECT_EQ(sTexto.count("Ana Souza"), 2); // the reply header and the signature already there
  EXPECT_EQ(sTexto.count("Beto Lima"), 1);

  // Forward: no recipient, "ENC.:"; a new message starts with the signature block.
  ana->ExibeNovaMensagem = [&](TfrmNovaMensagem& n) {
    sPara = n.edtPara->text();
    sAssunto = n.edtAssunto->text();
    sTexto = n.mmoMensagem->toPlainText();
    return int(QDialog::Rejected);
  };
  ana->btnEncaminharClick();
  EXPECT_TRUE(sPara.isEmpty());
  EXPECT_TRUE(sAssunto.startsWith("ENC.: "));
  ana->btnNovaClick();
  EXPECT_TRUE(sTexto.startsWith("\n\nAna Souza\n"));
}

TEST_F(Correio, Impressao)
{
  auto frm = Abre();
  int iPreviews = 0;
  frm->ExibePreview = [&](TfrmCorreio&) { ++iPreviews; };
  frm->btnImprimeEmailClick();
  EXPECT_EQ(Mensagens().last(), u"Mensagem a ser impressa não encontrada!");
  EXPECT_EQ(iPreviews, 0);

  ASSERT_TRUE(Envia("ANA", "Relatório", QString("palavra ").repeated(40).trimmed() + "\nfim"));
  frm->btnReceberClick();
  frm->pgeCaixaChange();
  frm->btnImprimeEmailClick();
  EXPECT_EQ(iPreviews, 1);
  EXPECT_EQ(frm->TituloImpressao, u"Mensagem Recebida");
  ASSERT_EQ(frm->LinhasImpressao.size(), 7);
  EXPECT_EQ(frm->LinhasImpressao[0], u"De: Ana Souza");
  EXPECT_EQ(frm->LinhasImpressao[1], u"Para: Ana Souza");
  EXPECT_EQ(frm->LinhasImpressao[2], u"Assunto: Relatório");
  // The text's lines as written; the page's width wraps them when printed.
  EXPECT_EQ(frm->LinhasImpressao[5], QString("palavra ").repeated(40).trimmed());
  EXPECT_EQ(frm->LinhasImpressao.last(), u"fim");

  // The pages are laid out (to a PDF file here).
  QPrinter impressora;
  impressora.setOutputFormat(QPrinter::PdfFormat);
  impressora.setOutputFileName(Banco().Pasta() + "/mensagem.pdf");
  frm->Imprime(impressora);
  EXPECT_GT(QFileInfo(Banco().Pasta() + "/mensagem.pdf").size(), 0);
}

// The printed message stays inside the page: every line is wrapped to the page's width (the
// words of a long line go on to the next lines, none is cut), whatever the font the system
// gives for the printing font; each printed line is filled before the next begins.
TEST_F(Correio, ImpressaoQuebraNaLarguraDaPagina)
{
  const QString sPDF = Banco().Pasta() + "/largura.pdf";
  const QString sPalavras = QString("palavra ").repeated(40).trimmed();
  ASSERT_TRUE(Envia("ANA", "Relatório", sPalavras + "\n" + QString(150, 'x')));
  auto frm = Abre();
  frm->ExibePreview = [](TfrmCorreio&) {};
  frm->btnReceberClick();
  frm->pgeCaixaChange();
  frm->btnImprimeEmailClick();
  // A page narrower than the window's text column.
  QPrinter impressora;
  impressora.setOutputFormat(QPrinter::PdfFormat);
  impressora.setPageSize(QPageSize(QPageSize::A5));
  impressora.setOutputFileName(sPDF);
  frm->Imprime(impressora);

  const QString sPdftotext = QStandardPaths::findExecutable("pdftotext");
  if (sPdftotext.isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
  QProcess texto;
  texto.start(sPdftotext, {"-bbox", sPDF, "-"});
  ASSERT_TRUE(texto.waitForFinished(iEsperaTeste));
  const QString sSaida = QString::fromUtf8(texto.readAllStandardOutput());
  const QRegularExpressionMatch pagina = QRegularExpression(R"re(<page width="([0-9.]+)")re").match(sSaida);
  ASSERT_TRUE(pagina.hasMatch()) << sSaida.toStdString();
  const double dLargura = pagina.captured(1).toDouble();
  int iPalavras = 0;
  qsizetype iXis = 0;
  QMap<double, int> lPalavrasPorLinha; // "palavra" words of each printed line, by height
  static const QRegularExpression rePalavra(
      R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)"[^>]*>([^<]*)</word>)re");
  for (auto it = rePalavra.globalMatch(sSaida); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    EXPECT_LE(m.captured(3).toDouble(), dLargura) << m.captured(4).toStdString();
    if (m.captured(4) == "palavra") {
      ++iPalavras;
      ++lPalavrasPorLinha[m.captured(2).toDouble()];
    }
    if (m.captured(4).startsWith('x') && m.captured(4).count('x') == m.captured(4).size())
      iXis += m.captured(4).size();
  }
  EXPECT_EQ(iPalavras, 40);
  EXPECT_EQ(iXis, 150);
  // The same words on every line of the paragraph but its last: no line left short.
  const QList<int> lContagens = lPalavrasPorLinha.values();
  ASSERT_GE(lContagens.size(), 2);
  for (qsizetype i = 1; i + 1 < lContagens.size(); ++i)
    EXPECT_EQ(lContagens[i], lContagens.first()) << "linha " << i + 1;
  EXPECT_LE(lContagens.last(), lContagens.first());
}

// Salvar and Abrir of the composing window: the text saved is the text opened; a file that cannot
// be written or read is told with its name, and the text typed stays.
TEST_F(Correio, SalvarEAbrirMensagem)
{
  const QString sTexto = u"Primeira linha\nSegunda, com acentuação"_qs;
  const QString sArquivo = Banco().Pasta() + "/mensagem.txt";
  TfrmNovaMensagem frm(Apl(), *dm);
  frm.mmoMensagem->setPlainText(sTexto);
  dialogos.RespondeArquivo(sArquivo);
  frm.btnSalvarClick();
  EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join('\n').toStdString();
  TfrmNovaMensagem outra(Apl(), *dm);
  dialogos.RespondeArquivo(sArquivo);
  outra.btnAbrirClick();
  EXPECT_EQ(outra.mmoMensagem->toPlainText(), sTexto);

  const QString sSemPasta = Banco().Pasta() + "/sem_pasta/mensagem.txt";
  const struct
  {
    TfrmNovaMensagem* pJanela;
    void (TfrmNovaMensagem::*pComando)();
    QString sMensagem;
  } Casos[] = {
      {&frm, &TfrmNovaMensagem::btnSalvarClick, "Não foi possível gravar o arquivo [" + sSemPasta + "]: "},
      {&outra, &TfrmNovaMensagem::btnAbrirClick, "Não foi possível abrir o arquivo [" + sSemPasta + "]: "},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sMensagem.toStdString());
    dialogos.Mensagens.clear();
    dialogos.RespondeArquivo(sSemPasta);
    EXPECT_NO_THROW((c.pJanela->*c.pComando)());
    ASSERT_EQ(Mensagens().size(), 1);
    EXPECT_TRUE(Mensagens()[0].startsWith(c.sMensagem)) << Mensagens()[0].toStdString();
    EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
    EXPECT_EQ(c.pJanela->mmoMensagem->toPlainText(), sTexto);
  }
  EXPECT_FALSE(QFileInfo::exists(sSemPasta));
}

// Salvar over a message saved before, on a disk that refuses the bytes (the process's limit on a
// file's size, set in a child process of the one thread: the database's own threads never meet
// it): the file before stays byte for byte, and the user is told the file and the system's reason.
TEST_F(Correio, SalvarSobreMensagemAnteriorComDiscoCheio)
{
  const QString sArquivo = Banco().Pasta() + "/mensagem.txt";
  TfrmNovaMensagem frm(Apl(), *dm);
  frm.mmoMensagem->setPlainText(u"Mensagem anterior, já salva"_qs);
  dialogos.RespondeArquivo(sArquivo);
  frm.btnSalvarClick();
  ASSERT_TRUE(Mensagens().isEmpty()) << Mensagens().join('\n').toStdString();
  QFile anterior(sArquivo);
  ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
  const QByteArray baAnterior = anterior.readAll();
  anterior.close();
  ASSERT_EQ(baAnterior, u"Mensagem anterior, já salva"_qs.toUtf8());

  frm.mmoMensagem->setPlainText(QString(1000, u'x'));
  const QString sEsperada =
      QString("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, QString::fromLocal8Bit(std::strerror(EFBIG)));
  const int iResultado = EmFilhoComLimite(16, [&] {
    dialogos.Mensagens.clear();
    dialogos.RespondeArquivo(sArquivo);
    frm.btnSalvarClick();
    const bool bDito = Mensagens() == QStringList{sEsperada} && dialogos.Mensagens[0].Tipo == mtError;
    if (!bDito)
      std::fprintf(stderr, "%s\n", qPrintable(Mensagens().join('\n')));
    return bDito ? 0 : 1;
  });
  EXPECT_EQ(iResultado, 0);
  ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
  EXPECT_EQ(anterior.readAll(), baAnterior);
  EXPECT_EQ(QDir(Banco().Pasta()).entryList({"*mensagem.txt*"}, QDir::Files | QDir::Hidden),
            QStringList{"mensagem.txt"});
}

// A command on one message given with no message in its tab says so, as Imprimir does, and opens
// nothing; each button's hint says what it does.
TEST_F(Correio, ComandoSemMensagemDizQueNaoHa)
{
  auto frm = Abre();
  int iJanelas = 0;
  frm->ExibeNovaMensagem = [&](TfrmNovaMensagem&) {
    ++iJanelas;
    return int(QDialog::Rejected);
  };
  frm->ExibePreview = [&](TfrmCorreio&) { ++iJanelas; };
  const struct
  {
    QPushButton* pBotao;
    const char* sDica;
    const char* sMensagem;
  } Casos[] = {
      {frm->btnExcluir, "Exclui mensagem", "Mensagem a ser excluída não encontrada!"},
      {frm->btnEncaminhar, "Encaminha mensagem", "Mensagem a ser encaminhada não encontrada!"},
      {frm->btnResponder, "Responde ao remetente", "Mensagem a ser respondida não encontrada!"},
      {frm->btnImprimeEmail, "", "Mensagem a ser impressa não encontrada!"},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sMensagem);
    dialogos.Mensagens.clear();
    EXPECT_EQ(c.pBotao->toolTip(), QString::fromUtf8(c.sDica));
    c.pBotao->click();
    ASSERT_EQ(Mensagens().join(u'|').toStdString(), c.sMensagem);
    EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtWarning);
  }
  EXPECT_EQ(iJanelas, 0);
}

TEST_F(Correio, OpcoesGravamOIntervalo)
{
  TfrmOpcoesCorreio frm(Apl(), *dm);
  frm.FormShow();
  EXPECT_EQ(frm.edtIntervaloMsg->value(), 5);
  EXPECT_FALSE(frm.btnOk->isEnabled());
  frm.edtIntervaloMsg->setValue(12);
  EXPECT_TRUE(frm.btnOk->isEnabled());
  frm.btnOkClick();
  EXPECT_EQ(con.Valor("select INTERVALO_MSG from GER_USUARIO where USUARIO = 1").toInt(), 12);
  EXPECT_EQ(Mensagens().last(),
            u"A aplicação precisa ser reinicializada para que as novas configurações sejam aplicadas.");
}

// A value typed and saved is what the dialog shows when opened again, as the database holds it.
TEST_F(Correio, OpcoesReabertasMostramOIntervaloGravado)
{
  const auto guardado = [this] { return con.Valor("select INTERVALO_MSG from GER_USUARIO where USUARIO = 1").toInt(); };
  {
    TfrmOpcoesCorreio frm(Apl(), *dm);
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm, iEsperaTeste));
    EXPECT_EQ(frm.edtIntervaloMsg->value(), guardado());
    frm.edtIntervaloMsg->setFocus();
    QTest::keyClick(frm.edtIntervaloMsg, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(frm.edtIntervaloMsg, "25");
    QTest::mouseClick(frm.btnOk, Qt::LeftButton);
    EXPECT_EQ(frm.result(), QDialog::Accepted);
  }
  EXPECT_EQ(guardado(), 25);
  // The module's user list, which the main window's message timer reads, holds it too.
  TClientDataSet* cdsUsuarios = dm->Cds("cdsUsuarioCon");
  ASSERT_TRUE(cdsUsuarios->Locate("USUARIO", 1));
  EXPECT_EQ(cdsUsuarios->FieldByName("INTERVALO_MSG")->AsInteger(), 25);
  TfrmOpcoesCorreio frm(Apl(), *dm);
  frm.show();
  EXPECT_EQ(frm.edtIntervaloMsg->value(), 25);
  EXPECT_FALSE(frm.btnOk->isEnabled());
}

// The interval typed from the keyboard: a value out of the range 1-99 (or none), confirmed by
// Enter or by OK, is refused with the range named, the text and the keyboard left in the box, and
// nothing is stored or told as stored; OK stays disabled while the box shows no new value of the
// range. A value of the range is stored and only then the restart is asked for.
TEST_F(Correio, OpcoesForaDaFaixaRecusadas)
{
  const auto guardado = [this] { return con.Valor("select INTERVALO_MSG from GER_USUARIO where USUARIO = 1").toInt(); };
  ASSERT_EQ(guardado(), 5);
  const QString sReinicio =
      u"A aplicação precisa ser reinicializada para que as novas configurações sejam aplicadas."_qs;
  enum TComo { Enter, CliqueOk };
  const struct
  {
    const char* sDigitado;
    TComo eComo;
    bool bOk;           // OK enabled with the text typed
    const char* sAviso; // refusal told; null: none
    int iGravado;       // INTERVALO_MSG afterwards
  } Casos[] = {
      {"0", Enter, false, "O valor deve estar entre 1 e 99.", 5},
      {"", Enter, false, "O valor deve estar entre 1 e 99.", 5},
      {"0", CliqueOk, false, nullptr, 5},
      {"5", Enter, false, nullptr, 5},
      {"12", Enter, true, nullptr, 12},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(std::string(c.sDigitado) + (c.eComo == Enter ? " Enter" : " OK"));
    dialogos.Mensagens.clear();
    TfrmOpcoesCorreio frm(Apl(), *dm);
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm, iEsperaTeste));
    frm.edtIntervaloMsg->setFocus();
    QTest::keyClick(frm.edtIntervaloMsg, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(frm.edtIntervaloMsg, Qt::Key_Delete);
    QTest::keyClicks(frm.edtIntervaloMsg, QString::fromLatin1(c.sDigitado));
    EXPECT_EQ(frm.btnOk->isEnabled(), c.bOk);
    if (c.eComo == Enter)
      QTest::keyClick(frm.edtIntervaloMsg, Qt::Key_Return);
    else
      QTest::mouseClick(frm.btnOk, Qt::LeftButton);
    EXPECT_EQ(guardado(), c.iGravado);
    if (c.iGravado != 5) {
      EXPECT_EQ(Mensagens().join(u'|'), sReinicio);
      EXPECT_EQ(frm.result(), QDialog::Accepted);
      continue;
    }
    EXPECT_EQ(Mensagens().join(u'|').toStdString(), c.sAviso ? c.sAviso : "");
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(frm.edtIntervaloMsg->text(), QString::fromLatin1(c.sDigitado));
    EXPECT_EQ(QApplication::focusWidget(), frm.edtIntervaloMsg);
  }
}

// A value the database refuses, or a user without a row, is not stored: no restart is asked for,
// the user is told and the dialog stays open.
TEST_F(Correio, OpcoesNaoGravadasNaoPedemReinicio)
{
  Banco().Executa({"create exception E_INTERVALO 'intervalo recusado'",
                   "create trigger T_INTERVALO for GER_USUARIO before update as "
                   "begin if (new.INTERVALO_MSG is distinct from old.INTERVALO_MSG) then exception E_INTERVALO; end"});
  const QString sNaoGravado = u"Não foi possível gravar o intervalo de verificação de mensagens."_qs;
  TfrmOpcoesCorreio frm(Apl(), *dm);
  frm.show();
  frm.edtIntervaloMsg->setValue(12);
  frm.btnOkClick();
  EXPECT_EQ(con.Valor("select INTERVALO_MSG from GER_USUARIO where USUARIO = 1").toInt(), 5);
  ASSERT_FALSE(Mensagens().isEmpty());
  EXPECT_TRUE(Mensagens().last().startsWith(sNaoGravado)) << Mensagens().last().toStdString();
  EXPECT_TRUE(Mensagens().last().contains(u"intervalo recusado"_qs)) << Mensagens().last().toStdString();
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
  EXPECT_TRUE(frm.isVisible());
  EXPECT_NE(frm.result(), QDialog::Accepted);

  Entra(9); // no row of its own
  frm.btnOkClick();
  EXPECT_TRUE(Mensagens().last().startsWith(sNaoGravado)) << Mensagens().last().toStdString();
  EXPECT_FALSE(Mensagens().contains(
      u"A aplicação precisa ser reinicializada para que as novas configurações sejam aplicadas."_qs));
  EXPECT_TRUE(frm.isVisible());
}

TEST_F(Correio, SeletorDeDestinatarios)
{
  TfrmSelUsuario frm(Apl(), *dm);
  frm.FormShow();
  EXPECT_EQ(frm.Listados(), QStringList({"ANA", "BETO"}));
  frm.chkInativos->setChecked(true);
  frm.chkInativosClick();
  EXPECT_EQ(frm.Listados(), QStringList({"ANA", "BETO", "CAIO"}));

  frm.radLogados->setChecked(true);
  frm.radLogadosClick();
  EXPECT_EQ(frm.Listados(), QStringList({"ANA", "CAIO"}));
  frm.chkInativos->setChecked(false);
  frm.chkInativosClick();
  EXPECT_EQ(frm.Listados(), QStringList({"ANA"}));

  frm.rbtAcaoCorretiva->setChecked(true);
  frm.rbtAcaoCorretivaClick();
  EXPECT_EQ(frm.Listados(), QStringList({"ANA"}));

  Apl().SetGrupoUsu(10);
  frm.radGrupo->setChecked(true);
  frm.radGrupoClick();
  EXPECT_EQ(frm.cbxGrupo->currentText(), u"Vendas");
  EXPECT_EQ(frm.Listados(), QStringList({"ANA"}));
  frm.cbxGrupo->setCurrentText("Oficina");
  frm.cbxGrupoChange();
  EXPECT_EQ(frm.Listados(), QStringList({"BETO"}));

  // The dealership's users; an inactive one only with "Incluir Inativos".
  Apl().SetRevenda(2);
  frm.radRevenda->setChecked(true);
  frm.radRevendaClick();
  EXPECT_EQ(frm.cbxRevenda->currentText(), u"[1.2] Filial");
  EXPECT_EQ(frm.Listados(), QStringList({"BETO"}));
  frm.chkInativos->setChecked(true);
  frm.chkInativosClick();
  EXPECT_EQ(frm.Listados(), QStringList({"BETO", "CAIO"}));

  frm.btnMarcaTodosClick();
  frm.btnOkClick();
  EXPECT_EQ(frm.lstUsuarios, QStringList({"BETO", "CAIO"}));

  // The composing window takes the chosen logins.
  TfrmNovaMensagem nova(Apl(), *dm);
  nova.ExibeSelUsuario = [](TfrmSelUsuario& s) {
    s.FormShow();
    s.btnMarcaTodosClick();
    s.btnOkClick();
    return int(QDialog::Accepted);
  };
  nova.btnParaClick();
  EXPECT_EQ(nova.edtPara->text(), u"ANA,BETO");
}

// Two dealerships of two companies under one trade name and code: the picker comes on the signed-in
// one and lists the users of the entry chosen from the keyboard, each one's own.
TEST_F(Correio, SeletorPelaRevendaEscolhidaEntreNomesIguais)
{
  Banco().Executa({
      "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 3, 'Centro')",
      "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (2, 3, 'Centro')",
      "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (2, 4, 'Auto Center Demonstração Zona Oeste')",
      "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (4, 'DANI', 'Dani Melo', 'S')",
      "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (5, 'EDU', 'Edu Prado', 'S')",
      "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (6, 'GIL', 'Gil Rocha', 'S')",
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (4, 1, 3)",
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (5, 2, 3)",
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (6, 2, 3)",
  });
  const auto usuariosDa = [this](int iEmpresa, int iRevenda) {
    QStringList l;
    QSqlQuery q(Banco().Conexao());
    EXPECT_TRUE(q.exec(QStringLiteral("select u.LOGIN from GER_USUARIO_REVENDA r join GER_USUARIO u on u.USUARIO = "
                                      "r.USUARIO where r.EMPRESA = %1 and r.REVENDA = %2 and u.ATIVO = 'S' "
                                      "order by u.LOGIN")
                           .arg(iEmpresa)
                           .arg(iRevenda)));
    while (q.next())
      l << q.value(0).toString().trimmed();
    return l;
  };
  const QStringList lCentro1 = usuariosDa(1, 3);
  const QStringList lCentro2 = usuariosDa(2, 3);
  ASSERT_EQ(lCentro1, QStringList({"DANI"}));
  ASSERT_EQ(lCentro2, QStringList({"EDU", "GIL"}));

  Apl().SetEmpresa(1);
  Apl().SetRevenda(3);
  TfrmSelUsuario frm(Apl(), *dm);
  ASSERT_TRUE(NaTela(frm));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frm.radRevenda->isChecked(); }, iEsperaTeste));
  // Listed by company and dealership, each shown beside its name: the signed-in
  // dealership comes chosen, not the other company's of the same code.
  QStringList lRevendas;
  for (int i = 0; i < frm.cbxRevenda->count(); ++i)
    lRevendas << frm.cbxRevenda->itemText(i);
  ASSERT_EQ(lRevendas, QStringList({"[1.1] Matriz", "[1.2] Filial", "[1.3] Centro", "[2.3] Centro",
                                     "[2.4] Auto Center Demonstração Zona Oeste"}));
  EXPECT_EQ(frm.cbxRevenda->currentIndex(), 2);
  // The closed box shows the entry chosen whole in the dialog as laid out: the part of the box's
  // text area (where the style writes the chosen entry) that the dialog shows is as wide as the
  // entry's text.
  const auto inteira = [&frm] {
    const int iTexto = frm.cbxRevenda->fontMetrics().horizontalAdvance(frm.cbxRevenda->currentText());
    EXPECT_TRUE(QTest::qWaitFor([&] { return LarguraMostradaDoTexto(frm.cbxRevenda) >= iTexto; }, iEsperaTeste))
        << frm.cbxRevenda->currentText().toStdString() << ": " << LarguraMostradaDoTexto(frm.cbxRevenda) << " < "
        << iTexto;
  };
  inteira();
  EXPECT_EQ(frm.Listados().join(u',').toStdString(), lCentro1.join(u',').toStdString());

  frm.cbxRevenda->setFocus();
  QTest::keyClick(frm.cbxRevenda, Qt::Key_Down);
  EXPECT_EQ(frm.cbxRevenda->currentText(), u"[2.3] Centro");
  EXPECT_EQ(frm.Listados().join(u',').toStdString(), lCentro2.join(u',').toStdString());
  QTest::keyClick(frm.cbxRevenda, Qt::Key_Up);
  EXPECT_EQ(frm.cbxRevenda->currentText(), u"[1.3] Centro");
  EXPECT_EQ(frm.Listados().join(u',').toStdString(), lCentro1.join(u',').toStdString());
  QTest::keyClick(frm.cbxRevenda, Qt::Key_End);
  EXPECT_EQ(frm.cbxRevenda->currentText(), lRevendas.last());
  inteira();
  QTest::keyClick(frm.cbxRevenda, Qt::Key_Up);
  EXPECT_EQ(frm.cbxRevenda->currentText(), u"[2.3] Centro");
  inteira();
  EXPECT_EQ(frm.Listados().join(u',').toStdString(), lCentro2.join(u',').toStdString());
  frm.btnMarcaTodosClick();
  QTest::keyClick(frm.cbxRevenda, Qt::Key_Return);
  EXPECT_EQ(frm.result(), QDialog::Accepted);
  EXPECT_EQ(frm.lstUsuarios.join(u',').toStdString(), lCentro2.join(u',').toStdString());
}

// Laid out, the picker shows its list and its boxes whole: a login of 30 characters (the column's
// length) in the list under Todos, and still once the Do Grupo and Da Revenda boxes widened for a
// long group description and a long dealership name, each box as wide as its text.
TEST_F(Correio, SeletorMostraListaECaixaInteiras)
{
  const QString sLogin = u"MAXIMILIANO.WANDERLEY.MONTEIRO"_qs;
  const QString sGrupo = u"Oficina de Funilaria e Pintura da Filial Norte"_qs;
  const QString sRevenda = u"[1.3] Filial Norte Comércio de Peças e Serviços Automotivos"_qs;
  ASSERT_EQ(sLogin.size(), 30);
  Banco().Executa({
      "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 3, "
      "'Filial Norte Comércio de Peças e Serviços Automotivos')",
      "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (30, 'Oficina de Funilaria e Pintura da Filial Norte')",
      "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO) values (7, 'MAXIMILIANO.WANDERLEY.MONTEIRO', "
      "'Maximiliano Monteiro', 'S', 30)",
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (7, 1, 3)",
  });
  Apl().SetEmpresa(1);
  Apl().SetRevenda(3);
  Apl().SetGrupoUsu(30);
  TfrmSelUsuario frm(Apl(), *dm);
  ASSERT_TRUE(NaTela(frm));
  // The list's area in view holds the login's text beside its check box; the box's text area in
  // view, the text of the entry chosen.
  QListWidget* lista = frm.clbUsuarios;
  const int iLogin =
      lista->fontMetrics().horizontalAdvance(sLogin) + lista->style()->pixelMetric(QStyle::PM_IndicatorWidth);
  const auto larguraDaLista = [lista] { return LarguraMostrada(lista->viewport(), lista->viewport()->rect()); };
  const struct
  {
    const char* sOpcao;
    Qt::Key Mnemonico; // none: the option the picker opens on (Todos)
    QRadioButton* pOpcao;
    QComboBox* pCaixa;
    QString sEntrada;
  } Casos[] = {
      {"Todos", Qt::Key_unknown, nullptr, nullptr, QString()},
      {"Do Grupo", Qt::Key_G, frm.radGrupo, frm.cbxGrupo, sGrupo},
      {"Da Revenda", Qt::Key_R, frm.radRevenda, frm.cbxRevenda, sRevenda},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sOpcao);
    if (c.pOpcao) {
      QTest::keyClick(QApplication::focusWidget(), c.Mnemonico, Qt::AltModifier);
      ASSERT_TRUE(QTest::qWaitFor([&] { return c.pOpcao->isChecked(); }, iEsperaTeste));
      ASSERT_EQ(c.pCaixa->currentText(), c.sEntrada);
      const int iEntrada = c.pCaixa->fontMetrics().horizontalAdvance(c.sEntrada);
      EXPECT_TRUE(QTest::qWaitFor([&] { return LarguraMostradaDoTexto(c.pCaixa) >= iEntrada; }, iEsperaTeste))
          << LarguraMostradaDoTexto(c.pCaixa) << " < " << iEntrada;
    }
    ASSERT_TRUE(frm.Listados().contains(sLogin));
    EXPECT_TRUE(QTest::qWaitFor([&] { return larguraDaLista() >= iLogin; }, iEsperaTeste))
        << larguraDaLista() << " < " << iLogin;
  }
}

// Para opens the picker with the logins typed there chosen, listed ticked: "BETO" typed and ANA
// ticked give both; a login the picker's option does not list (an inactive user under Todos, or
// no user's) is listed ticked too, and stays for the sending to check; one unticked goes. Ticks
// are given from the keyboard.
TEST_F(Correio, SeletorAbreComOsDestinatariosDigitados)
{
  const struct
  {
    const char* sPara;
    QStringList lMarcadosAoAbrir;
    const char* sAlterna; // the login whose tick the user changes
    const char* sDepois;
  } Casos[] = {
      {"BETO", {"BETO"}, "ANA", "ANA,BETO"},
      {"BETO, ANA", {"ANA", "BETO"}, "BETO", "ANA"},
      {"CAIO,BETO", {"BETO", "CAIO"}, "ANA", "ANA,BETO,CAIO"},
      {"\"XYZ\",,BETO", {"BETO", "XYZ"}, "BETO", "XYZ"},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sPara);
    TfrmNovaMensagem nova(Apl(), *dm);
    nova.edtPara->setText(QString::fromUtf8(c.sPara));
    QStringList lMarcados;
    nova.ExibeSelUsuario = [&](TfrmSelUsuario& s) {
      EXPECT_TRUE(NaTela(s));
      for (int i = 0; i < s.clbUsuarios->count(); ++i)
        if (s.clbUsuarios->item(i)->checkState() == Qt::Checked)
          lMarcados << s.clbUsuarios->item(i)->text();
      const QList<QListWidgetItem*> l = s.clbUsuarios->findItems(QString::fromUtf8(c.sAlterna), Qt::MatchExactly);
      EXPECT_EQ(l.size(), 1);
      if (l.size() == 1) {
        s.clbUsuarios->setFocus();
        s.clbUsuarios->setCurrentItem(l.first());
        QTest::keyClick(s.clbUsuarios, Qt::Key_Space);
      }
      QTest::mouseClick(s.btnOk, Qt::LeftButton);
      return s.result();
    };
    nova.btnParaClick();
    EXPECT_EQ(lMarcados, c.lMarcadosAoAbrir);
    EXPECT_EQ(nova.edtPara->text(), QString::fromUtf8(c.sDepois));
  }
}

TEST_F(Correio, ComandoAbreUmaJanelaSo)
{
  QMdiArea area;
  TfrmCorreio* a = AbreCorreio(area, Apl(), *dm);
  TfrmCorreio* b = AbreCorreio(area, Apl(), *dm);
  EXPECT_EQ(a, b);
  EXPECT_EQ(area.subWindowList().size(), 1);
  a->btnFecharClick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(area.subWindowList().size(), 0);
}

namespace {

QWidget* Foco() { return QApplication::focusWidget(); }

// The mailbox from the keyboard: Tab leaves the grid and walks the message and every button, in
// reading order, and comes round through the check box and the tabs; every button and the check
// box have a mnemonic (Alt+I prints); Receber and Opções leave the keyboard where it was. The
// grids show whole titles, the users' names and a check mark for a message read, while the rows
// keep the stored values.
TEST_F(Correio, CaixaPeloTeclado)
{
  Entra(2);
  ASSERT_TRUE(Envia("ANA", "Orçamento do cliente", "texto"));
  Entra(1);
  auto frm = Abre();
  int iPreviews = 0;
  frm->ExibePreview = [&](TfrmCorreio&) { ++iPreviews; };
  frm->ExibeOpcoes = [](TfrmOpcoesCorreio&) { return int(QDialog::Rejected); };
  frm->show();
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get(), iEsperaTeste));
  frm->grdEntrada->setFocus();

  QList<QWidget*> lFocos;
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(Foco(), Qt::Key_Tab);
    lFocos << Foco();
  }
  EXPECT_EQ(lFocos.mid(0, 10), (QList<QWidget*>{frm->mmoMensagem, frm->btnNova, frm->btnExcluir, frm->btnEncaminhar,
                                                frm->btnOpcoes, frm->btnResponder, frm->btnReceber,
                                                frm->btnImprimeEmail, frm->btnFechar, frm->ckbTodas}));
  EXPECT_TRUE(qobject_cast<QTabBar*>(lFocos[10]));
  EXPECT_EQ(lFocos[11], frm->grdEntrada);
  QTest::keyClick(Foco(), Qt::Key_Backtab);
  EXPECT_TRUE(qobject_cast<QTabBar*>(Foco()));

  EXPECT_TRUE(frm->ckbTodas->text().contains(u'&'));
  for (QPushButton* b : frm->findChildren<QPushButton*>())
    EXPECT_TRUE(b->text().contains(u'&')) << b->text().toStdString();
  EXPECT_EQ(frm->btnImprimeEmail->text(), u"&Imprimir");
  QTest::keyClick(Foco(), Qt::Key_I, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return iPreviews == 1; }, iEsperaTeste));
  EXPECT_EQ(frm->AssuntoImpressao, u"Orçamento do cliente");

  for (QPushButton* b : {frm->btnReceber, frm->btnOpcoes}) {
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(Foco(), b) << b->text().toStdString();
  }

  // What the grid shows, and what its rows hold.
  QTableView* grd = frm->grdEntrada;
  TModeloDataSet* m = frm->Modelo(grd);
  ASSERT_EQ(m->rowCount(), 1);
  const auto mostrado = [grd, m](int iColuna) {
    auto* d = static_cast<QStyledItemDelegate*>(grd->itemDelegateForColumn(iColuna));
    const QVariant v = m->data(m->index(0, iColuna), Qt::DisplayRole);
    return d ? d->displayText(v, QLocale()) : v.toString();
  };
  EXPECT_EQ(m->Valor(0, "USUARIO_ORIGEM").toInt(), 2);
  EXPECT_EQ(mostrado(4), u"Beto Lima");
  EXPECT_EQ(mostrado(5), u"Ana Souza");
  EXPECT_EQ(mostrado(0), m->Valor(0, "LIDA").toString() == u"S" ? QString(QChar(0x2713)) : QString());
  auto* lida = static_cast<QStyledItemDelegate*>(grd->itemDelegateForColumn(0));
  EXPECT_EQ(lida->displayText(u"S"_qs, QLocale()), QString(QChar(0x2713)));
  EXPECT_EQ(lida->displayText(u"N"_qs, QLocale()), QString());
  for (int i = 0; i < m->columnCount(); ++i)
    EXPECT_GE(grd->columnWidth(i), grd->horizontalHeader()->sectionSizeHint(i)) << i;
}

// The message's preview from the keyboard: Tab reaches its toolbar, Ctrl+P opens the printer's
// dialog, Ctrl+S saves a PDF whose title is the message's subject; its size is kept.
TEST_F(Correio, PreviewPeloTeclado)
{
  ASSERT_TRUE(Envia("ANA", "Reunião de sexta", "texto da reunião"));
  auto frm = Abre();
  frm->ExibePreview = [](TfrmCorreio&) {};
  frm->btnImprimeEmailClick();
  QPrinter impressora(QPrinter::HighResolution);
  std::unique_ptr<QPrintPreviewDialog> preview = frm->CriaPreview(impressora);
  preview->show();
  preview->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get(), iEsperaTeste));

  bool bBarra = false;
  for (int i = 0; i < 30 && !bBarra; ++i) {
    QTest::keyClick(Foco() ? Foco() : preview.get(), Qt::Key_Tab);
    bBarra = qobject_cast<QToolButton*>(Foco()) != nullptr;
  }
  EXPECT_TRUE(bBarra);

  QString sModal;
  RespondeModal([&](QWidget* w) {
    sModal = QString::fromLatin1(w->metaObject()->className());
    w->close();
  });
  QTest::keyClick(Foco() ? Foco() : preview.get(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !sModal.isEmpty(); }, iEsperaTeste));
  EXPECT_TRUE(sModal.contains("PrintDialog")) << sModal.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, iEsperaTeste));

  const QString sPDF = Banco().Pasta() + "/mensagem.pdf";
  dialogos.RespondeArquivo(sPDF);
  preview->activateWindow();
  // The preview's window counts as active while its hidden print dialog still is: the shortcut
  // needs the preview itself to be the active window.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == preview.get(); }, iEsperaTeste));
  QTest::keyClick(Foco() ? Foco() : preview.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(dialogos.Arquivos.size(), 1);
  EXPECT_EQ(dialogos.Arquivos[0].sArquivo, u"Mensagem.pdf");
  const QString sPdfinfo = QStandardPaths::findExecutable("pdfinfo");
  if (sPdfinfo.isEmpty())
    GTEST_SKIP() << "pdfinfo (poppler-utils) not installed";
  QProcess info;
  info.start(sPdfinfo, {sPDF});
  ASSERT_TRUE(info.waitForFinished(iEsperaTeste));
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Title: +Reunião de sexta")));

  // The size the user gave it is the next one's.
  const QSize tamanho(500, 400);
  preview->resize(tamanho);
  preview->accept();
  preview = frm->CriaPreview(impressora);
  EXPECT_EQ(preview->size(), tamanho);
}

// The logins the picker shows ticked, in list order, and those it shows as chosen outside its
// option (in italics).
QStringList Marcados(const TfrmSelUsuario& s)
{
  QStringList l;
  for (int i = 0; i < s.clbUsuarios->count(); ++i)
    if (s.clbUsuarios->item(i)->checkState() == Qt::Checked)
      l << s.clbUsuarios->item(i)->text();
  return l;
}

QStringList EmItalico(const TfrmSelUsuario& s)
{
  QStringList l;
  for (int i = 0; i < s.clbUsuarios->count(); ++i)
    if (s.clbUsuarios->item(i)->font().italic())
      l << s.clbUsuarios->item(i)->text();
  return l;
}

// A click of the mouse on the check box of a login of the list.
void ClicaMarca(QListWidget* pLista, const QString& sLogin)
{
  const QList<QListWidgetItem*> l = pLista->findItems(sLogin, Qt::MatchExactly);
  ASSERT_EQ(l.size(), 1) << sLogin.toStdString();
  pLista->scrollToItem(l.first());
  QStyleOptionViewItem opcao;
  opcao.initFrom(pLista->viewport());
  opcao.rect = pLista->visualItemRect(l.first());
  opcao.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  opcao.text = sLogin;
  const QRect marca = pLista->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, pLista);
  const Qt::CheckState antes = l.first()->checkState();
  QTest::mouseClick(pLista->viewport(), Qt::LeftButton, {}, marca.center());
  EXPECT_NE(l.first()->checkState(), antes) << sLogin.toStdString();
}

// Para opens the picker; the user, with the mouse, changes the option and the ticks; what the
// picker then shows ticked is what OK gives to Para: a login typed, or ticked under another
// option, that the option checked does not list is shown ticked, in italics, and "Desmarca todos"
// clears it with the others.
TEST_F(Correio, SeletorDaOQueMostraMarcado)
{
  Apl().SetGrupoUsu(10); // Vendas: ANA (CAIO is inactive)
  using TPassos = std::function<void(TfrmSelUsuario&)>;
  // An option is clicked on its round box, a button in its middle.
  const auto clica = [](auto pBotao) -> TPassos {
    return [pBotao](TfrmSelUsuario& s) {
      QAbstractButton* b = s.*pBotao;
      QTest::mouseClick(b, Qt::LeftButton, {},
                        qobject_cast<QRadioButton*>(b) ? QPoint(6, b->height() / 2) : b->rect().center());
    };
  };
  const auto marca = [](const char* sLogin) -> TPassos {
    return [sLogin](TfrmSelUsuario& s) { ClicaMarca(s.clbUsuarios, QString::fromLatin1(sLogin)); };
  };
  const struct
  {
    const char* sCaso;
    const char* sPara; // typed before Para is clicked
    QList<TPassos> lPassos;
    QStringList lMarcados; // shown ticked at OK
    QStringList lItalicos;
  } Casos[] = {
      {"typed, the group lists one of them", "ANA,BETO", {clica(&TfrmSelUsuario::radGrupo)}, {"ANA", "BETO"}, {"BETO"}},
      {"Desmarca todos clears the unlisted one too",
       "ANA,BETO",
       {clica(&TfrmSelUsuario::radGrupo), clica(&TfrmSelUsuario::btnDesmarcaTodos)},
       {},
       {"BETO"}},
      {"ticked under Todos, not signed in", "", {marca("BETO"), clica(&TfrmSelUsuario::radLogados)}, {"BETO"}, {"BETO"}},
      {"an unlisted one unticked", "BETO", {clica(&TfrmSelUsuario::radLogados), marca("BETO")}, {}, {"BETO"}},
      {"no user's login, and an inactive one", "XYZ,CAIO", {}, {"CAIO", "XYZ"}, {"CAIO", "XYZ"}},
      {"Marca todos under a group",
       "BETO",
       {clica(&TfrmSelUsuario::radGrupo), clica(&TfrmSelUsuario::btnMarcaTodos)},
       {"ANA", "BETO"},
       {"BETO"}},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TfrmNovaMensagem nova(Apl(), *dm);
    ASSERT_TRUE(NaTela(nova));
    QTest::keyClicks(nova.edtPara, QString::fromUtf8(c.sPara));
    QStringList lMarcados, lItalicos;
    RespondeModal([&](QWidget* w) {
      auto& s = *qobject_cast<TfrmSelUsuario*>(w);
      for (const TPassos& f : c.lPassos)
        f(s);
      lMarcados = Marcados(s);
      lItalicos = EmItalico(s);
      EXPECT_EQ(s.lblForaDaOpcao->isVisible(), !lItalicos.isEmpty());
      QTest::mouseClick(s.btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(nova.btnPara, Qt::LeftButton);
    EXPECT_EQ(lMarcados, c.lMarcados);
    EXPECT_EQ(lItalicos, c.lItalicos);
    EXPECT_EQ(nova.edtPara->text(), lMarcados.join(u','));
    nova.edtPara->clear();
  }
}

// On a screen of 1366 by 768, the picker over Nova Mensagem with the signed-in dealership's name
// of 100 characters under Da Revenda: the dialog's frame stays on the screen and its buttons within
// reach; the name is shown whole where the screen leaves room for it, else elided with the whole
// name as the box's tip; OK gives the user ticked there.
TEST_F(Correio, SeletorCabeNaTela)
{
  ASSERT_TRUE(NaTelaDe1366x768());
  const QString sReal = u"Comércio de Peças e Serviços Automotivos da Região Metropolitana Norte de São Paulo Filial Ltda"_qs;
  const struct
  {
    int iRevenda;
    QString sNome;
    bool bInteira; // the name fits on the screen
  } Casos[] = {
      {3, sReal + QString(100 - sReal.size(), u'.'), true},
      {4, QString(100, u'W'), false},
  };
  for (const auto& c : Casos) {
    ASSERT_EQ(c.sNome.size(), 100);
    QSqlQuery q(Banco().Conexao());
    q.prepare("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, ?, ?)");
    q.addBindValue(c.iRevenda);
    q.addBindValue(c.sNome);
    ASSERT_TRUE(q.exec());
    Banco().Executa({QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (2, 1, %1)")
                         .arg(c.iRevenda)});
  }
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sNome.left(12).toStdString());
    Apl().SetEmpresa(1);
    Apl().SetRevenda(c.iRevenda);
    TfrmNovaMensagem nova(Apl(), *dm);
    ASSERT_TRUE(NaTela(nova));
    const QString sEntrada = QStringLiteral("[1.%1] ").arg(c.iRevenda) + c.sNome;
    QStringList lMarcados;
    RespondeModal([&](QWidget* w) {
      auto& s = *qobject_cast<TfrmSelUsuario*>(w);
      QTest::mouseClick(s.radRevenda, Qt::LeftButton, {}, QPoint(6, s.radRevenda->height() / 2));
      EXPECT_EQ(s.cbxRevenda->currentText(), sEntrada);
      // The dialog takes its new size and lays itself out.
      ProcessaPostados();
      EXPECT_TRUE(QTest::qWaitFor([&] { return DentroDaTela(&s); }, iEsperaTeste)) << DentroDaTela(&s).message();
      for (QWidget* b : std::initializer_list<QWidget*>{s.btnOk, s.btnCancelar, s.btnMarcaTodos, s.btnDesmarcaTodos,
                                                      s.clbUsuarios})
        EXPECT_TRUE(AoAlcance(b));
      const int iTexto = s.cbxRevenda->fontMetrics().horizontalAdvance(sEntrada);
      const QStringList lPintados = TextosPintados(s.cbxRevenda);
      if (c.bInteira) {
        EXPECT_GE(LarguraMostradaDoTexto(s.cbxRevenda), iTexto);
        EXPECT_EQ(lPintados, QStringList{sEntrada});
      } else {
        ASSERT_EQ(lPintados.size(), 1);
        EXPECT_TRUE(lPintados[0].endsWith(QChar(0x2026))) << lPintados[0].toStdString();
        EXPECT_TRUE(sEntrada.startsWith(lPintados[0].chopped(1)));
        EXPECT_LE(s.cbxRevenda->fontMetrics().horizontalAdvance(lPintados[0]), LarguraMostradaDoTexto(s.cbxRevenda));
        EXPECT_EQ(s.cbxRevenda->toolTip(), sEntrada);
      }
      ClicaMarca(s.clbUsuarios, "BETO");
      lMarcados = Marcados(s);
      QTest::mouseClick(s.btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(nova.btnPara, Qt::LeftButton);
    EXPECT_EQ(lMarcados, QStringList{"BETO"});
    EXPECT_EQ(nova.edtPara->text(), u"BETO");
  }
}

} // namespace

// The mailbox driven offscreen on a test database: two users reading each other's mail, the
// trash, replies and forwards, printing, its command and the keyboard.
#include "tests/modules/geral/correio/CorreioTeste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QWidget* Foco() { return QApplication::focusWidget(); }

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

// A reply and a forward of a message of 1,980 characters under a subject of 40 quote it whole:
// with the header above and the sender's signature below, the text passes the 2,000 characters
// a message holds, and "RESPOSTA: " or "ENC.: " before the subject passes its 40. Nothing is cut:
// the window says by how much each passes, Enviar refuses (the subject first), and once the user
// shortens both the message goes, as shortened.
TEST_F(Correio, RespostaEEncaminhamentoGuardamAOriginalInteira)
{
  const QString sAssunto = u"Revisão dos 40 mil km do cliente Souza.."_qs;
  ASSERT_EQ(sAssunto.size(), 40);
  QString sOriginal;
  for (int i = 0; i < 198; ++i)
    sOriginal += u"abcdefghij"_qs;
  ASSERT_EQ(sOriginal.size(), 1980);
  Entra(2);
  ASSERT_TRUE(Envia("ANA", sAssunto, sOriginal));
  Entra(1);
  auto frm = Abre();
  const struct
  {
    void (TfrmCorreio::*pComando)();
    QString sAssunto;
  } Casos[] = {{&TfrmCorreio::btnResponderClick, u"RESPOSTA: "_qs + sAssunto},
               {&TfrmCorreio::btnEncaminharClick, u"ENC.: "_qs + sAssunto}};
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sAssunto.toStdString());
    QString sAssuntoMostrado, sTexto, sAviso;
    QStringList lRecusas;
    frm->ExibeNovaMensagem = [&](TfrmNovaMensagem& n) {
      sAssuntoMostrado = n.edtAssunto->text();
      sTexto = n.mmoMensagem->toPlainText();
      sAviso = n.lblLimite->isVisibleTo(&n) ? n.lblLimite->text() : QString();
      n.edtPara->setText(u"BETO"_qs);
      dialogos.Mensagens.clear();
      EXPECT_FALSE(n.btnEnviarClick());
      n.edtAssunto->setText(sAssuntoMostrado.left(40));
      EXPECT_FALSE(n.btnEnviarClick());
      lRecusas = Mensagens();
      // The user deletes what passes, at the end.
      QTextCursor Cursor(n.mmoMensagem->document());
      Cursor.movePosition(QTextCursor::End);
      Cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(sTexto.size()) - 2000);
      Cursor.removeSelectedText();
      return n.btnEnviarClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    (frm.get()->*c.pComando)();
    EXPECT_EQ(sAssuntoMostrado, c.sAssunto);
    const QStringList l = sTexto.split(u'\n');
    ASSERT_EQ(l.size(), 8) << sTexto.toStdString();
    EXPECT_EQ(l[4], u"-------------- MENSAGEM ORIGINAL --------------");
    EXPECT_EQ(l[5], sOriginal);
    EXPECT_EQ(l[6], u"Beto Lima");
    ASSERT_GT(sTexto.size(), 2000);
    const QString sContagem = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(sTexto.size());
    const QString sMensagemLonga =
        u"A mensagem tem %1 caracteres, mais que os 2.000 que pode ter: encurte-a antes de enviar."_qs.arg(sContagem);
    const QString sAssuntoLongo = u"O assunto tem %1 caracteres, mais que os 40 que pode ter: encurte-o antes de "
                                  "enviar."_qs.arg(c.sAssunto.size());
    EXPECT_EQ(sAviso, sAssuntoLongo + u'\n' + sMensagemLonga);
    EXPECT_EQ(lRecusas, (QStringList{sAssuntoLongo, sMensagemLonga}));
    EXPECT_EQ(con.Valor(u"select MENSAGEM from GER_MENSAGEM where USUARIO_DESTINO = 2 and ASSUNTO = '%1'"_qs.arg(
                            c.sAssunto.left(40)))
                  .toString(),
              sTexto.left(2000));
  }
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

// Each tab's grid of the mailbox opened in the main window's area, on the screen of 1366 by 768
// (with a short message in Entrada, none in Enviados and Lixeira): its last column ends at the
// grid's right edge, as the inner window opened and maximised, and no column, the last included, is
// narrower than its title and values (the widths the grid and the header give each for its values
// and its title); made narrower than its columns, the grid scrolls instead.
TEST_F(Correio, UltimaColunaAteABordaDaGrade)
{
  ASSERT_TRUE(NaTelaDe1366x768());
  Entra(2);
  ASSERT_TRUE(Envia("ANA", "Oi", "texto"));
  Entra(1);
  QMdiArea area;
  area.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area, iEsperaTeste));
  TfrmCorreio* frm = AbreCorreio(area, Apl(), *dm);
  QMdiSubWindow* janela = area.subWindowList().value(0);
  ASSERT_TRUE(janela);
  const auto Confere = [&](const char* sComo) {
    for (QTableView* grd : {frm->grdEntrada, frm->grdEnviados, frm->grdLixeira}) {
      SCOPED_TRACE(std::string(sComo) + ", " + grd->objectName().toStdString());
      frm->pgeCaixa->setCurrentWidget(grd->parentWidget());
      ProcessaPostados();
      const QHeaderView* h = grd->horizontalHeader();
      int iConteudo = 0;
      for (int i = 0; i < h->count(); ++i) {
        const int iColuna = std::max(static_cast<QAbstractItemView*>(grd)->sizeHintForColumn(i), h->sectionSizeHint(i));
        EXPECT_GE(h->sectionSize(i), iColuna) << i;
        iConteudo += iColuna;
      }
      const int iUltima = h->logicalIndex(h->count() - 1);
      const int iBorda = h->sectionPosition(iUltima) + h->sectionSize(iUltima);
      if (iConteudo <= grd->viewport()->width())
        EXPECT_EQ(iBorda, grd->viewport()->width());
      else
        EXPECT_GE(iBorda, iConteudo);
    }
  };
  Confere("como abriu");
  janela->showMaximized();
  Confere("maximizada");
  janela->showNormal();
  janela->resize(300, janela->height());
  Confere("estreita");
  janela->close();
}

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

} // namespace

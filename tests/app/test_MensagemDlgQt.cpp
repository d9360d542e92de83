// The widget dialog service: what the user sees and the modal results it answers.

#include "app/widgets/DialogoQt.h"
#include "app/widgets/LocalServidor.h"
#include "tests/app/CaixaDeMensagemTeste.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/Espera.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/RespostaModal.h"
#include "tests/support/TextoPintado.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>

namespace {

// Runs fnAcao on the modal dialog once it is shown.
template <typename TDialogo>
void NoDialogo(std::function<void(TDialogo*)> fnAcao)
{
  // The action is captured by copy because it runs after NoDialogo has returned, once the code
  // under test has opened its dialog. Call NoDialogo before the call that blocks. When the dialog
  // is of another type, the ASSERT leaves this lambda without running the action, and the test
  // itself goes on.
  RespondeModal([fnAcao](QWidget* w) {
    auto* pDialogo = dynamic_cast<TDialogo*>(w);
    ASSERT_NE(pDialogo, nullptr);
    fnAcao(pDialogo);
  });
}

// Sorted, so that the expected list does not depend on the order in which the box hands out its
// buttons.
QStringList TextosBotoes(QMessageBox* pBox)
{
  QStringList lstTextos;
  for (QAbstractButton* pBotao : pBox->buttons())
    lstTextos.append(pBotao->text());
  lstTextos.sort();
  return lstTextos;
}

// The text must match in full, the & of the shortcut included. Gives null when no button has it,
// and the callers use the result unchecked.
QAbstractButton* BotaoComTexto(QMessageBox* pBox, const QString& sTexto)
{
  for (QAbstractButton* pBotao : pBox->buttons())
    if (pBotao->text() == sTexto)
      return pBotao;
  return nullptr;
}

} // namespace

TEST(ServicoDialogoQt, MensagemEmPortugues)
{
  TServicoDialogoQt Servico;
  QString sTitulo, sTexto;
  QStringList lstBotoes;
  QMessageBox::Icon Icone = QMessageBox::NoIcon;
  // Everything to be checked is copied out while the box is open; the expectations run after
  // Mensagem has returned.
  NoDialogo<QMessageBox>([&](QMessageBox* pBox) {
    sTitulo = pBox->windowTitle();
    sTexto = pBox->text();
    Icone = pBox->icon();
    lstBotoes = TextosBotoes(pBox);
    BotaoComTexto(pBox, QString::fromUtf8("&Não"))->click();
  });
  const int iResultado = Servico.Mensagem(PedidoMensagemDlg("Deseja gravar?", mtConfirmation, mbYes | mbNo | mbCancel));
  EXPECT_EQ(iResultado, mrNo);
  EXPECT_EQ(sTitulo, QString::fromUtf8("Confirmação"));
  EXPECT_EQ(sTexto, "Deseja gravar?");
  EXPECT_EQ(Icone, QMessageBox::Question);
  EXPECT_EQ(lstBotoes, QStringList({"&Cancelar", QString::fromUtf8("&Não"), "&Sim"}));
}

// A message of no kind is titled with the program's title the service was given (the windows
// themselves keep their own captions).
TEST(ServicoDialogoQt, MensagemSemTipoLevaOTituloDoPrograma)
{
  TServicoDialogoQt Servico;
  Servico.sTituloPadrao = QString::fromUtf8("Atualiza os dados do XML de Entrada na Nota fiscal");
  QString sTitulo;
  NoDialogo<QMessageBox>([&](QMessageBox* pBox) {
    sTitulo = pBox->windowTitle();
    pBox->accept();
  });
  // mtCustom has an empty title of its own, which is what makes room for sTituloPadrao.
  Servico.Mensagem(PedidoMensagemDlg("Função Inválida. Opção: 7", mtCustom, mbOK));
  EXPECT_EQ(sTitulo, Servico.sTituloPadrao);
}

TEST(ServicoDialogoQt, EscRespondeCancelarOuNao)
{
  TServicoDialogoQt Servico;
  // Esc picks Cancel where there is one, No where there is not, and the single OK when nothing
  // else is offered.
  const struct
  {
    TMsgDlgButtons Botoes;
    int iEsperado;
  } Casos[] = {
      {mbYes | mbNo | mbCancel, mrCancel},
      {mbYes | mbNo, mrNo},
      {mbOK, mrOk},
  };
  for (const auto& Caso : Casos) {
    NoDialogo<QMessageBox>([](QMessageBox* pBox) {
      // Sent straight to the box, so the result does not depend on which window has the keyboard
      // focus.
      QKeyEvent Esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(pBox, &Esc);
      // A box still open after the key would hold Mensagem in its modal loop, and the test with
      // it.
      if (pBox->isVisible())
        pBox->reject();
    });
    EXPECT_EQ(Servico.Mensagem(PedidoMensagemDlg("m", mtWarning, Caso.Botoes)), Caso.iEsperado);
  }
}

TEST(ServicoDialogoQt, BotaoTodos)
{
  TServicoDialogoQt Servico;
  // The button is found by its Portuguese label, so this covers the label reaching the box as well
  // as the result of the click.
  NoDialogo<QMessageBox>([](QMessageBox* pBox) { BotaoComTexto(pBox, "&Todos")->click(); });
  EXPECT_EQ(Servico.Mensagem(PedidoMensagemDlg("m", mtWarning, mbAll | mbCancel)), mrAll);
}

TEST(ServicoDialogoQt, InputBox)
{
  TServicoDialogoQt Servico;
  QString sPrompt;
  NoDialogo<QInputDialog>([&](QInputDialog* pDialogo) {
    sPrompt = pDialogo->labelText();
    // Appending to what the field holds proves both directions: the initial 1 was shown, and 15
    // comes back through sValor.
    pDialogo->setTextValue(pDialogo->textValue() + "5");
    pDialogo->accept();
  });
  QString sValor = "1";
  EXPECT_TRUE(Servico.InputBox("Título", "Informe", sValor));
  EXPECT_EQ(sValor, "15");
  EXPECT_EQ(sPrompt, "Informe");

  // Cancelled, the call must leave sValor alone: it still holds the 15 of the first round.
  NoDialogo<QInputDialog>([](QInputDialog* pDialogo) { pDialogo->reject(); });
  EXPECT_FALSE(Servico.InputBox("Título", "Informe", sValor));
  EXPECT_EQ(sValor, "15");
}

TEST(ServicoDialogoQt, PerguntaLocalServidor)
{
  TServicoDialogoQt Servico;
  QTemporaryDir dir;
  // The folder given to the form holds a conexao.dat; an empty one is enough for OK to be accepted
  // here.
  QFile arq(dir.filePath("conexao.dat"));
  ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
  arq.close();

  NoDialogo<TfrmLocalServidor>([&](TfrmLocalServidor* pFrm) {
    pFrm->edtLocalServidor->setText(dir.path());
    pFrm->btnOk->click();
  });
  QString sPasta;
  EXPECT_TRUE(Servico.PerguntaLocalServidor(sPasta));
  EXPECT_EQ(sPasta, dir.path());

  NoDialogo<TfrmLocalServidor>([](TfrmLocalServidor* pFrm) { pFrm->btnCancelar->click(); });
  // Cleared so that a path written on cancel would show.
  sPasta.clear();
  EXPECT_FALSE(Servico.PerguntaLocalServidor(sPasta));
  EXPECT_TRUE(sPasta.isEmpty());
}

TEST(ServicoDialogoQt, SalvarArquivo)
{
  TServicoDialogoQt Servico;
  QTemporaryDir dir;
  TPedidoArquivo Pedido;
  Pedido.Modo = TPedidoArquivo::Salvar;
  Pedido.sTitulo = "Salvar Log";
  Pedido.sFiltro = "Log|*.log";
  // Differs from the extension of sArquivo on purpose: a name that already ends in .log must come
  // back without .txt added.
  Pedido.sExtensaoPadrao = "txt";
  Pedido.sArquivo = dir.filePath("AtualizaDadosXMLEntradaNota.log");
  QString sTitulo, sSufixo;
  QStringList lstFiltros;
  QFileDialog::AcceptMode Modo = QFileDialog::AcceptOpen;
  NoDialogo<QFileDialog>([&](QFileDialog* pDialogo) {
    sTitulo = pDialogo->windowTitle();
    sSufixo = pDialogo->defaultSuffix();
    lstFiltros = pDialogo->nameFilters();
    Modo = pDialogo->acceptMode();
    // QFileDialog declares accept() protected, while in QDialog it is public. The call is virtual,
    // so the file dialog's own version still runs.
    static_cast<QDialog*>(pDialogo)->accept();
  });
  QString sArquivo;
  EXPECT_TRUE(Servico.EscolheArquivo(Pedido, sArquivo));
  EXPECT_EQ(sArquivo, Pedido.sArquivo);
  EXPECT_EQ(sTitulo, "Salvar Log");
  EXPECT_EQ(sSufixo, "txt");
  EXPECT_EQ(lstFiltros, QStringList({"Log (*.log)"}));
  EXPECT_EQ(Modo, QFileDialog::AcceptSave);

  NoDialogo<QFileDialog>([](QFileDialog* pDialogo) { pDialogo->reject(); });
  sArquivo.clear();
  EXPECT_FALSE(Servico.EscolheArquivo(Pedido, sArquivo));
  EXPECT_TRUE(sArquivo.isEmpty());
}

// Abrir with a name typed without its extension, as its user types it and clicks Abrir: a file of
// that very name opens as typed; a name that is no file takes the default extension (the file
// "leiame.txt" opens for "leiame"); of a name that is a file both ways, the one typed opens.
TEST(ServicoDialogoQt, AbrirNomeDigitadoSemExtensao)
{
  QTemporaryDir dir;
  // Three situations on disk: notas exists only without an extension, leiame only with .txt, and
  // ambos both ways. Each file is created empty and closed as its loop turn ends.
  for (const char* sNome : {"notas", "leiame.txt", "ambos", "ambos.txt"}) {
    QFile arq(dir.filePath(sNome));
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
  }
  const struct
  {
    const char* sDigitado;
    const char* sAberto;
  } Casos[] = {{"notas", "notas"}, {"leiame", "leiame.txt"}, {"ambos", "ambos"}};
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sDigitado);
    TServicoDialogoQt Servico;
    TPedidoArquivo Pedido;
    Pedido.sTitulo = "Abrir";
    Pedido.sExtensaoPadrao = "txt";
    // Ends in a slash, so it gives the folder and no file name; the name comes from the keys typed
    // below.
    Pedido.sArquivo = dir.path() + u'/';
    bool bAbrirHabilitado = false;
    QStringList lEscolhidos;
    NoDialogo<QFileDialog>([&](QFileDialog* pDialogo) {
      auto* pNome = pDialogo->findChild<QLineEdit*>("fileNameEdit");
      auto* pBotoes = pDialogo->findChild<QDialogButtonBox*>("buttonBox");
      ASSERT_TRUE(pNome && pBotoes);
      pNome->setFocus();
      QTest::keyClicks(pNome, QString::fromUtf8(c.sDigitado));
      ProcessaPostados();
      // What Abrir would open: the dialog refuses a name that is no file ("não encontrado").
      QPushButton* pAbrir = pBotoes->button(QDialogButtonBox::Open);
      bAbrirHabilitado = pAbrir->isEnabled();
      lEscolhidos = pDialogo->selectedFiles();
      // Typing can bring up the list of name suggestions. An open popup would receive the click
      // meant for the button, so it is closed first.
      if (QWidget* pLista = QApplication::activePopupWidget())
        pLista->close();
      // Clicked only when exactly one existing file would open. Otherwise the dialog could put up
      // a warning that nobody here answers; rejecting ends the wait and lets the expectations
      // report what was found.
      if (bAbrirHabilitado && lEscolhidos.size() == 1 && QFileInfo(lEscolhidos[0]).isFile())
        ComandoPorClique(pAbrir);
      else
        pDialogo->reject();
    });
    QString sArquivo;
    EXPECT_TRUE(Servico.EscolheArquivo(Pedido, sArquivo));
    EXPECT_TRUE(bAbrirHabilitado);
    EXPECT_EQ(lEscolhidos.join(u'|').toStdString(), dir.filePath(c.sAberto).toStdString());
    EXPECT_EQ(sArquivo, dir.filePath(c.sAberto));
  }
}

// Salvar over a file that exists, its name looking like markup: the service's own box asks, the
// name as written and the box within the screen; its No leaves the file dialog open, its Yes saves
// there.
TEST(ServicoDialogoQt, SalvarSobreArquivoExistentePergunta)
{
  QTemporaryDir dir;
  const QString sArquivo = dir.filePath("<b>notas.txt");
  QFile Existente(sArquivo);
  ASSERT_TRUE(Existente.open(QIODevice::WriteOnly));
  Existente.close();
  TServicoDialogoQt Servico;
  TPedidoArquivo Pedido;
  Pedido.Modo = TPedidoArquivo::Salvar;
  Pedido.sTitulo = "Salvar";
  Pedido.sExtensaoPadrao = "txt";
  Pedido.sArquivo = sArquivo;
  QStringList lPerguntas;
  bool bAbertoDepoisDoNao = false;
  NoDialogo<QFileDialog>([&](QFileDialog* pDialogo) {
    QPushButton* pSalvar = pDialogo->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save);
    ASSERT_NE(pSalvar, nullptr);
    // The same Save button is clicked twice in one dialog, answered No and then Yes, so the
    // refusal has to leave it usable.
    for (const QMessageBox::StandardButton Resposta : {QMessageBox::No, QMessageBox::Yes}) {
      // Set up anew for each click and before it, because the question appears while the click is
      // being handled.
      RespondeModal([&](QWidget* w) {
        auto* pBox = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(pBox, nullptr);
        QLabel* pRotulo = RotuloDaCaixaNaTela(w);
        ASSERT_NE(pRotulo, nullptr);
        lPerguntas << TextoLido(pRotulo);
        ComandoPorClique(pBox->button(Resposta));
      });
      ComandoPorClique(pSalvar);
      // Read after No only; after Yes the dialog is expected to close.
      if (Resposta == QMessageBox::No)
        bAbertoDepoisDoNao = pDialogo->isVisible();
    }
  });
  QString sEscolhido;
  EXPECT_TRUE(Servico.EscolheArquivo(Pedido, sEscolhido));
  EXPECT_EQ(sEscolhido, sArquivo);
  EXPECT_TRUE(bAbertoDepoisDoNao);
  const QString sPergunta = "O arquivo [" + sArquivo + "] já existe. Deseja substituí-lo?";
  // Both clicks must have asked, with identical text. A name taken as markup would have lost its
  // <b>.
  EXPECT_EQ(lPerguntas.join(u'|').toStdString(), QStringList({sPergunta, sPergunta}).join(u'|').toStdString());
}

// Qt's own file dialog, never the platform's, and in Portuguese also where Qt's translation
// falls short: the kind of a folder, and the dates in the program's format.
TEST(ServicoDialogoQt, DialogoDeArquivosEmPortugues)
{
  // A default-built QLocale is a copy of the current default, kept to be put back once the dialog
  // has closed.
  const QLocale anterior;
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  TServicoDialogoQt Servico;
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("pasta"));
  QFile arq(dir.filePath("a.log"));
  ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
  // Needs the file open, hence before close(). Nothing is written to it, so the time set here
  // stays.
  ASSERT_TRUE(arq.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30)), QFileDevice::FileModificationTime));
  arq.close();
  TPedidoArquivo Pedido;
  Pedido.Modo = TPedidoArquivo::Salvar;
  Pedido.sTitulo = "Salvar Log";
  Pedido.sFiltro = "Log|*.log";
  Pedido.sArquivo = dir.filePath("novo.log");
  bool bProprio = false;
  QString sTipoPasta, sDataArquivo;
  NoDialogo<QFileDialog>([&](QFileDialog* pDialogo) {
    bProprio = pDialogo->testOption(QFileDialog::DontUseNativeDialog);
    auto* pLista = pDialogo->findChild<QTreeView*>("treeView");
    ASSERT_NE(pLista, nullptr);
    QAbstractItemModel* pModelo = pLista->model();
    // Gives the row of a name under the folder shown, or -1 while the model has not listed it yet;
    // the wait below relies on that.
    const auto linha = [&](const QString& sNome) {
      const QModelIndex raiz = pLista->rootIndex();
      for (int i = 0; i < pModelo->rowCount(raiz); ++i)
        if (pModelo->index(i, 0, raiz).data().toString() == sNome)
          return i;
      return -1;
    };
    // The folder is read by the model's own thread.
    for (QDeadlineTimer prazo(iEsperaTeste); !prazo.hasExpired() && (linha("pasta") < 0 || linha("a.log") < 0);)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // In Qt's file model column 2 is the kind and column 3 the modification date. Should the wait
    // have run out, row -1 gives an invalid index and an empty text, so the expectation fails
    // without a crash.
    sTipoPasta = pModelo->index(linha("pasta"), 2, pLista->rootIndex()).data().toString();
    sDataArquivo = pModelo->index(linha("a.log"), 3, pLista->rootIndex()).data().toString();
    pDialogo->reject();
  });
  QString sArquivo;
  Servico.EscolheArquivo(Pedido, sArquivo);
  // Put back before the expectations, so the tests that follow run under the earlier locale.
  QLocale::setDefault(anterior);
  EXPECT_TRUE(bProprio);
  EXPECT_EQ(sTipoPasta, "Pasta");
  EXPECT_EQ(sDataArquivo, "05/03/2024 14:30");
}

// The filter comes as description and mask in turn, separated by bars. Each pair becomes
// "description (mask)" and the pairs are joined by two semicolons: four pieces in the second case
// give two filters. Several masks in one pair change their semicolon for a space, and a lone piece
// with no mask after it passes unchanged.
TEST(ServicoDialogoQt, FiltroDeArquivo)
{
  EXPECT_EQ(FiltroArquivoQt("Log|*.log"), "Log (*.log)");
  EXPECT_EQ(FiltroArquivoQt("*.csv|*.csv|*.*|*.*"), "*.csv (*.csv);;*.* (*.*)");
  EXPECT_EQ(FiltroArquivoQt("XML|*.xml;*.XML"), "XML (*.xml *.XML)");
  EXPECT_EQ(FiltroArquivoQt("*.*"), "*.*");
}

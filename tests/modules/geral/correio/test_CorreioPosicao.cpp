// The mailbox acts on the message it shows: the mouse and the keyboard on the real window, on a
// test database with unread messages; each save of a message read, Excluir and Receber keep the
// grid on the message the user is on.
#include "tests/modules/geral/GeralTeste.h"
#include "tests/support/Espera.h"

#include "modules/geral/correio/Correio.h"
#include "modules/geral/correio/NovaMensagem.h"

#include "ui/ModeloDataSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

class CorreioPosicao : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    Banco().Executa({"insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (1, 'ANA', 'Ana Souza', 'S')",
                     "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (2, 'BETO', 'Beto Lima', 'S')"});
    Apl().SetUsuario(1);
    Apl().SetNomeUsuario("Ana Souza");
    Apl().SetDataProcessamento(QDate::currentDate());
  }

  // Unread messages from Beto to Ana, one a day from iDias days ago, in that order; the text of
  // each is its subject in lower case.
  void Recebe(const QStringList& lAssuntos, int iDias)
  {
    QStringList l;
    for (const QString& sAssunto : lAssuntos)
      l << QStringLiteral("insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, MENSAGEM,"
                          " SITUACAO) values (2, 1, '%1 10:00:00', '%2', '%3', 'N')")
               .arg(QDate::currentDate().addDays(-iDias--).toString("yyyy-MM-dd"), sAssunto, sAssunto.toLower());
    Banco().Executa(l);
  }

  // The mailbox on screen, active, so that the mouse and the keyboard reach it.
  std::unique_ptr<TfrmCorreio> Abre()
  {
    auto frm = std::make_unique<TfrmCorreio>(Apl(), *dm);
    frm->setAttribute(Qt::WA_DeleteOnClose, false);
    frm->resize(800, 500);
    frm->show();
    frm->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frm.get(), iEsperaTeste));
    return frm;
  }

  // The state of the message in the database: N unread, L read, E in the trash.
  QString Situacao(const QString& sAssunto)
  {
    return Valor(QStringLiteral("select trim(SITUACAO) from GER_MENSAGEM where ASSUNTO = '%1'").arg(sAssunto))
        .toString();
  }

  // The subject of the row the grid stands on.
  static QString AssuntoAtual(TfrmCorreio& frm, QTableView* grd)
  {
    const QModelIndex atual = grd->currentIndex();
    return atual.isValid() ? frm.Modelo(grd)->Valor(atual.row(), "ASSUNTO").toString() : QString();
  }

  static void Clica(TfrmCorreio& frm, QTableView* grd, int iLinha)
  {
    QTest::mouseClick(grd->viewport(), Qt::LeftButton, {}, grd->visualRect(frm.Modelo(grd)->index(iLinha, 2)).center());
  }
};

// A click on the third of three unread messages marks it read and shows it; Imprimir and Excluir
// then take that message: it goes to the trash, the other two stay unread in Entrada, and the
// grid and the text pane go on to the message that took its place.
TEST_F(CorreioPosicao, ExcluirLevaAMensagemClicada)
{
  Recebe({"Primeira", "Segunda", "Terceira"}, 3);
  auto frm = Abre();
  QTableView* grd = frm->grdEntrada;
  ASSERT_EQ(frm->Modelo(grd)->rowCount(), 3);

  Clica(*frm, grd, 2);
  EXPECT_EQ(Situacao("Terceira"), "L");
  EXPECT_EQ(AssuntoAtual(*frm, grd), "Terceira");
  EXPECT_EQ(frm->mmoMensagem->toPlainText(), "terceira");

  QString sImpresso;
  frm->ExibePreview = [&sImpresso](TfrmCorreio& f) { sImpresso = f.AssuntoImpressao; };
  QTest::mouseClick(frm->btnImprimeEmail, Qt::LeftButton);
  EXPECT_EQ(sImpresso, "Terceira");

  QTest::mouseClick(frm->btnExcluir, Qt::LeftButton);
  EXPECT_EQ(Situacao("Terceira"), "E");
  EXPECT_EQ(Situacao("Primeira"), "N");
  EXPECT_EQ(Situacao("Segunda"), "N");
  ASSERT_EQ(frm->Modelo(grd)->rowCount(), 2);
  EXPECT_EQ(AssuntoAtual(*frm, grd), "Segunda");
  EXPECT_EQ(frm->mmoMensagem->toPlainText(), "segunda");
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

// From the keyboard, Down goes through every unread message, marking each read as it is
// reached; Receber keeps the grid on the message the user is on, and Responder answers it.
TEST_F(CorreioPosicao, SetaParaBaixoPercorreTodasEReceberMantem)
{
  Recebe({"Um", "Dois", "Tres", "Quatro", "Cinco"}, 5);
  auto frm = Abre();
  QTableView* grd = frm->grdEntrada;
  ASSERT_EQ(frm->Modelo(grd)->rowCount(), 5);
  Clica(*frm, grd, 0);
  ASSERT_EQ(QApplication::focusWidget(), grd);
  QStringList lPercorridas{AssuntoAtual(*frm, grd)};
  QStringList lTextos{frm->mmoMensagem->toPlainText()};
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(grd, Qt::Key_Down);
    lPercorridas << AssuntoAtual(*frm, grd);
    lTextos << frm->mmoMensagem->toPlainText();
  }
  EXPECT_EQ(lPercorridas, QStringList({"Um", "Dois", "Tres", "Quatro", "Cinco"}));
  EXPECT_EQ(lTextos, QStringList({"um", "dois", "tres", "quatro", "cinco"}));
  for (const char* sAssunto : {"Um", "Dois", "Tres", "Quatro", "Cinco"})
    EXPECT_EQ(Situacao(sAssunto), "L") << sAssunto;

  // Back up to the third, a new message arrives before it, and Receber reads the box again.
  QTest::keyClick(grd, Qt::Key_Up);
  QTest::keyClick(grd, Qt::Key_Up);
  ASSERT_EQ(AssuntoAtual(*frm, grd), "Tres");
  Recebe({"Antes"}, 6);
  QTest::mouseClick(frm->btnReceber, Qt::LeftButton);
  ASSERT_EQ(frm->Modelo(grd)->rowCount(), 6);
  EXPECT_EQ(AssuntoAtual(*frm, grd), "Tres");
  EXPECT_EQ(frm->mmoMensagem->toPlainText(), "tres");
  EXPECT_EQ(Situacao("Antes"), "N");

  QString sAssunto;
  frm->ExibeNovaMensagem = [&sAssunto](TfrmNovaMensagem& n) {
    sAssunto = n.edtAssunto->text();
    return int(QDialog::Rejected);
  };
  QTest::mouseClick(frm->btnResponder, Qt::LeftButton);
  EXPECT_EQ(sAssunto, "RESPOSTA: Tres");
}

// A message written in the composing window is not dropped by Esc, Cancelar or closing the
// window without a question whose default answer keeps it; one left as it opened closes at once.
TEST_F(CorreioPosicao, MensagemEscritaNaoSePerdeSemPergunta)
{
  const QString sPergunta = "A mensagem não foi enviada. Descartá-la assim mesmo?";
  auto frm = Abre();
  QStringList lVisivelAposCadaTentativa;
  int iResultado = -1;
  frm->ExibeNovaMensagem = [&](TfrmNovaMensagem& n) {
    n.show();
    n.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&n, iEsperaTeste));
    QTest::keyClicks(n.edtPara, "beto");
    n.mmoMensagem->setFocus();
    QTest::keyClicks(n.mmoMensagem, "Reuniao as 9h");
    const auto tenta = [&](const std::function<void()>& fFecha, int iResposta) {
      dialogos.RespondeMensagem(iResposta);
      fFecha();
      lVisivelAposCadaTentativa << (n.isVisible() ? "visivel" : "fechada");
    };
    tenta([&] { QTest::keyClick(n.mmoMensagem, Qt::Key_Escape); }, mrNo);
    tenta([&] { QTest::mouseClick(n.btnCancelar, Qt::LeftButton); }, mrNo);
    tenta([&] { n.close(); }, mrNo);
    EXPECT_EQ(n.mmoMensagem->toPlainText().left(13), "Reuniao as 9h");
    tenta([&] { QTest::mouseClick(n.btnCancelar, Qt::LeftButton); }, mrYes);
    iResultado = n.result();
    return iResultado;
  };
  QTest::mouseClick(frm->btnNova, Qt::LeftButton);
  EXPECT_EQ(lVisivelAposCadaTentativa, QStringList({"visivel", "visivel", "visivel", "fechada"}));
  EXPECT_EQ(iResultado, int(QDialog::Rejected));
  ASSERT_EQ(dialogos.Mensagens.size(), 4);
  for (const TPedidoDialogo& p : dialogos.Mensagens) {
    EXPECT_EQ(p.sMensagem, sPergunta);
    EXPECT_EQ(p.Botoes, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_EQ(p.BotaoPadrao, mbNo);
  }
  EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM").toInt(), 0);

  // A reply left as it opened: Esc closes it at once.
  dialogos.Mensagens.clear();
  Recebe({"Pedido"}, 1);
  QTest::mouseClick(frm->btnReceber, Qt::LeftButton);
  frm->ExibeNovaMensagem = [&](TfrmNovaMensagem& n) {
    n.show();
    n.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&n, iEsperaTeste));
    QTest::keyClick(n.mmoMensagem, Qt::Key_Escape);
    EXPECT_FALSE(n.isVisible());
    return n.result();
  };
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get(), iEsperaTeste));
  Clica(*frm, frm->grdEntrada, 0);
  QTest::mouseClick(frm->btnResponder, Qt::LeftButton);
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

} // namespace

// Nova Mensagem driven offscreen on a test database: the checks of a sending, the rows it stores,
// a refusal of the database, and the message saved to a file and opened from one.
#include "tests/modules/geral/correio/CorreioTeste.h"
#include "tests/support/OutroUsuario.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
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
#include <QScrollBar>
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
#include <cstdio>
#include <optional>

#include <sys/stat.h>

namespace {

// The window's tests, a suite of their own on the mail's fixture.
class NovaMensagem : public Correio
{
protected:
  // The window on screen with sTexto, the keyboard in its memo.
  QPlainTextEdit* MemoNaTela(TfrmNovaMensagem& frm, const QString& sTexto)
  {
    frm.Preenche(u"BETO"_qs, u"Aviso"_qs, sTexto);
    EXPECT_TRUE(NaTela(frm));
    frm.mmoMensagem->setFocus();
    return frm.mmoMensagem;
  }
};

// n lines "Linha 0001" to "Linha n", each with its line break (11 characters a line), and sFim.
QString Linhas(int n, const QString& sFim)
{
  QString s;
  for (int i = 1; i <= n; ++i)
    s += QStringLiteral("Linha %1\n").arg(i, 4, 10, QChar(u'0'));
  return s + sFim;
}

// The memo with its cursor at iPosicao.
void CursorEm(QPlainTextEdit* mmo, int iPosicao)
{
  QTextCursor c = mmo->textCursor();
  c.setPosition(iPosicao);
  mmo->setTextCursor(c);
}

QString AvisoDoLimite(const TfrmNovaMensagem& frm)
{
  return frm.lblLimite->isVisibleTo(&frm) ? frm.lblLimite->text() : QString();
}

TEST_F(NovaMensagem, DestinatarioRepetidoRecebeUmaVez)
{
  ASSERT_TRUE(Envia("BETO, CAIO,BETO", "Aviso", "Texto"));
  EXPECT_TRUE(Mensagens().isEmpty());
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM where USUARIO_DESTINO = 2 and ASSUNTO = 'Aviso'").toInt(), 1);
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM where USUARIO_DESTINO = 3 and ASSUNTO = 'Aviso'").toInt(), 1);
}

// One sending is one message: every recipient's row carries the same time, however many there are
// (a time read per row spread 60 rows over several).
TEST_F(NovaMensagem, UmEnvioUmaHora)
{
  QStringList lComandos, lLogins;
  for (int i = 10; i < 70; ++i) {
    lComandos
        << QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (%1, 'U%1', 'U', 'S')").arg(i);
    lLogins << QStringLiteral("U%1").arg(i);
  }
  Banco().Executa(lComandos);
  ASSERT_TRUE(Envia(lLogins.join(u','), "Circular", "Texto"));
  EXPECT_EQ(con.Valor("select count(*) from GER_MENSAGEM where ASSUNTO = 'Circular'").toInt(), 60);
  EXPECT_EQ(con.Valor("select count(distinct DTA_MENSAGEM) from GER_MENSAGEM where ASSUNTO = 'Circular'").toInt(), 1);
}

TEST_F(NovaMensagem, ValidacoesDoEnvio)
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

TEST_F(NovaMensagem, EnvioRecusadoAvisaENaoPerdeAMensagem)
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

// Salvar and Abrir of the composing window: the text saved is the text opened; a file that cannot
// be written or read is told with its name, and the text typed stays.
TEST_F(NovaMensagem, SalvarEAbrirMensagem)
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

// Typed at the message's limit of 2,000 characters, on the window on screen: of ten letters typed
// at the end of 1,995 characters the first five go in, at the end, the cursor after them and the
// rest of the text as it was; at the limit a letter typed in the middle goes nowhere and the
// cursor stays; the window says the limit was reached and how much was left out, and Ctrl+Z
// undoes what went in. With room for one, of "XYZ" typed in the middle the X goes in where it was
// typed; with room for two, of five letters an input method composes the first two.
TEST_F(NovaMensagem, DigitadoNoLimiteFicaOndeFoiDigitado)
{
  TfrmNovaMensagem frm(Apl(), *dm);
  const QString sTexto = Linhas(181, u"Fim."_qs); // 181 * 11 + 4 = 1,995 characters
  ASSERT_EQ(sTexto.size(), 1995);
  QPlainTextEdit* mmo = MemoNaTela(frm, sTexto);
  CursorEm(mmo, 1995);
  EXPECT_EQ(AvisoDoLimite(frm), QString());

  QTest::keyClicks(mmo, u"ABCDEFGHIJ"_qs);
  EXPECT_EQ(mmo->toPlainText(), sTexto + u"ABCDE"_qs);
  EXPECT_EQ(mmo->textCursor().position(), 2000);
  EXPECT_EQ(AvisoDoLimite(frm), u"A mensagem chegou aos 2.000 caracteres que pode ter. 5 caracteres não entraram."_qs);
  // Ctrl+Z takes back what went in, and nothing of what did not; Ctrl+Shift+Z puts it back.
  QTest::keyClick(mmo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(mmo->toPlainText(), sTexto);
  EXPECT_EQ(AvisoDoLimite(frm), QString());
  QTest::keyClick(mmo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(mmo->toPlainText(), sTexto + u"ABCDE"_qs);
  EXPECT_EQ(AvisoDoLimite(frm), u"A mensagem chegou aos 2.000 caracteres que pode ter."_qs);

  // Line 11 begins at 110; Return there goes nowhere either (nor to the window's default button).
  CursorEm(mmo, 110);
  QTest::keyClicks(mmo, u"XYZ"_qs);
  QTest::keyClick(mmo, Qt::Key_Return);
  EXPECT_EQ(mmo->toPlainText(), sTexto + u"ABCDE"_qs);
  EXPECT_EQ(mmo->textCursor().position(), 110);
  EXPECT_EQ(AvisoDoLimite(frm), u"A mensagem chegou aos 2.000 caracteres que pode ter. 4 caracteres não entraram."_qs);
  EXPECT_TRUE(frm.isVisible());

  CursorEm(mmo, 2000);
  QTest::keyClick(mmo, Qt::Key_Backspace);
  EXPECT_EQ(AvisoDoLimite(frm), QString());
  CursorEm(mmo, 110);
  QTest::keyClicks(mmo, u"XYZ"_qs);
  EXPECT_EQ(mmo->toPlainText(), sTexto.left(110) + u"X"_qs + sTexto.mid(110) + u"ABCD"_qs);
  EXPECT_EQ(mmo->textCursor().position(), 111);
  EXPECT_EQ(AvisoDoLimite(frm), u"A mensagem chegou aos 2.000 caracteres que pode ter. 2 caracteres não entraram."_qs);

  // A text an input method composes goes in the same way, as far as it fits.
  CursorEm(mmo, 2000);
  QTest::keyClick(mmo, Qt::Key_Backspace);
  QTest::keyClick(mmo, Qt::Key_Backspace);
  QInputMethodEvent Composto;
  Composto.setCommitString(u"ÁÉÍÓÚ"_qs);
  QApplication::sendEvent(mmo, &Composto);
  EXPECT_EQ(mmo->toPlainText(), sTexto.left(110) + u"X"_qs + sTexto.mid(110) + u"ABÁÉ"_qs);
  EXPECT_EQ(mmo->textCursor().position(), 2000);
  EXPECT_EQ(AvisoDoLimite(frm), u"A mensagem chegou aos 2.000 caracteres que pode ter. 3 caracteres não entraram."_qs);
  EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(u'\n').toStdString();
}

// A paste (Ctrl+V) past the limit goes in where the cursor is as far as the message takes it,
// the cursor after it and the text around it as it was, and the window says how many characters
// were left out (a line break pasted with its carriage return is one); Ctrl+Z takes the paste
// back whole.
TEST_F(NovaMensagem, ColadoAlemDoLimiteEntraAteOLimite)
{
  TfrmNovaMensagem frm(Apl(), *dm);
  const QString sTexto = Linhas(177, u"Fim"_qs); // 177 * 11 + 3 = 1,950 characters
  ASSERT_EQ(sTexto.size(), 1950);
  QPlainTextEdit* mmo = MemoNaTela(frm, sTexto);
  QString sColado;
  for (int i = 1; i <= 10; ++i)
    sColado += QStringLiteral("Colado %1\r\n").arg(i, 3, 10, QChar(u'0'));
  QApplication::clipboard()->setText(sColado);
  CursorEm(mmo, 550); // line 51 begins there
  QTest::keyClick(mmo, Qt::Key_V, Qt::ControlModifier);
  // The first 50 of the 110 characters the memo holds of it: four lines and "Colado".
  const QString sEntrou = u"Colado 001\nColado 002\nColado 003\nColado 004\nColado"_qs;
  EXPECT_EQ(mmo->toPlainText(), sTexto.left(550) + sEntrou + sTexto.mid(550));
  EXPECT_EQ(mmo->textCursor().position(), 600);
  EXPECT_EQ(AvisoDoLimite(frm), u"A mensagem chegou aos 2.000 caracteres que pode ter. 60 caracteres não entraram."_qs);
  QTest::keyClick(mmo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(mmo->toPlainText(), sTexto);
  EXPECT_EQ(AvisoDoLimite(frm), QString());
}

// The notice under the text takes its room from the memo, as it shows when the text reaches its
// limit and as it grows a line when a key past the limit is refused (the window as wide as the
// notice's first sentence): the line the cursor is on, the last one in view, stays wholly in view.
// Typed a key at a time, each handled before the next comes.
TEST_F(NovaMensagem, AvisoDoLimiteNaoEscondeOCursor)
{
  const QString sTexto = Linhas(181, u"Fim."_qs); // 1,995 characters, 182 lines of 11
  TfrmNovaMensagem frm(Apl(), *dm);
  QPlainTextEdit* mmo = MemoNaTela(frm, sTexto);
  ProcessaPostados();
  const QFontMetrics fm(frm.lblLimite->font());
  const QString sChegou = u"A mensagem chegou aos 2.000 caracteres que pode ter."_qs;
  const int iLargura = fm.horizontalAdvance(sChegou) + fm.averageCharWidth() * 4;
  ASSERT_LT(iLargura, fm.horizontalAdvance(sChegou + u" 1 caractere não entrou."_qs));
  frm.resize(frm.width() + iLargura - mmo->width(), frm.height());
  ProcessaPostados();
  ASSERT_EQ(mmo->width(), iLargura);
  // The text from its top, the cursor at the start of the last line wholly in view.
  ASSERT_EQ(mmo->verticalScrollBar()->value(), 0);
  QTextCursor Ultima = mmo->cursorForPosition(QPoint(1, mmo->viewport()->height() - 1));
  if (!mmo->viewport()->rect().contains(mmo->cursorRect(Ultima)))
    Ultima.movePosition(QTextCursor::PreviousBlock);
  const int iLinha = Ultima.blockNumber();
  ASSERT_GT(iLinha, 1);
  CursorEm(mmo, 11 * iLinha);
  ASSERT_EQ(mmo->verticalScrollBar()->value(), 0);
  for (const QChar c : u"ABCDEF"_qs) {
    QTest::keyClick(mmo, c.toLatin1());
    ProcessaPostados();
    const QRect cursor = mmo->cursorRect();
    EXPECT_TRUE(mmo->viewport()->rect().contains(cursor))
        << "after " << char(c.toLatin1()) << ": the cursor at " << cursor.y() << ", " << cursor.height()
        << " px tall, in a memo of " << mmo->viewport()->height() << " px";
  }
  EXPECT_EQ(AvisoDoLimite(frm), sChegou + u" 1 caractere não entrou."_qs);
  EXPECT_EQ(mmo->textCursor().position(), 11 * iLinha + 5);
}

// What the user sees as one character counts one, however many UTF-16 units and code points it
// takes (an emoji, a family of them joined, a region's flag, a letter with its accent written
// apart): typed at the limit it is left out whole, told as one character; composed or pasted with
// room for one, it goes in whole where the cursor is, the cursor after it, and what follows it is
// left out, told as one; an accent typed after a letter at the limit joins the letter and goes in,
// nothing left out.
TEST_F(NovaMensagem, CaractereComoOUsuarioOVe)
{
  const QString sCara = QString::fromUcs4(U"\U0001F600");
  const QString sFamilia = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const QString sBandeira = QString::fromUcs4(U"\U0001F1E7\U0001F1F7");
  const QString sAcento = QString::fromUcs4(U"\u0301");
  const QString sQuase = Linhas(181, u"Fim."_qs) + u"!!!!"_qs; // 1,999 characters
  ASSERT_EQ(sQuase.size(), 1999);
  enum TComo { Tecla, Metodo, Cola };
  const QString sNoLimite = u"A mensagem chegou aos 2.000 caracteres que pode ter."_qs;
  const QString sUmDeFora = sNoLimite + u" 1 caractere não entrou."_qs;
  const struct
  {
    const char* sCaso;
    QString sInicio;
    int iCursor;
    TComo Como;
    QString sPosto;
    QString sEntra; // what goes in at the cursor
    QString sAviso;
  } Casos[] = {
      {"a face typed at the limit", sQuase + u"!"_qs, 2000, Tecla, sCara, QString(), sUmDeFora},
      {"a family and a letter pasted with room for one", sQuase, 0, Cola, sFamilia + u"b"_qs, sFamilia, sUmDeFora},
      {"a face and a letter pasted with room for one", sQuase, 110, Cola, sCara + u"a"_qs, sCara, sUmDeFora},
      {"two flags composed with room for one", sQuase, 1999, Metodo, sBandeira + sBandeira, sBandeira, sUmDeFora},
      {"a letter with its accent apart and another pasted with room for one", sQuase, 1999, Cola,
       u"e"_qs + sAcento + u"x"_qs, u"e"_qs + sAcento, sUmDeFora},
      {"an accent typed after a letter at the limit", sQuase + u"e"_qs, 2000, Tecla, sAcento, sAcento, sNoLimite},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TfrmNovaMensagem frm(Apl(), *dm);
    QPlainTextEdit* mmo = MemoNaTela(frm, c.sInicio);
    CursorEm(mmo, c.iCursor);
    if (c.Como == Tecla) {
      QKeyEvent Tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c.sPosto);
      QApplication::sendEvent(mmo, &Tecla);
    } else if (c.Como == Metodo) {
      QInputMethodEvent Composto;
      Composto.setCommitString(c.sPosto);
      QApplication::sendEvent(mmo, &Composto);
    } else {
      QApplication::clipboard()->setText(c.sPosto);
      QTest::keyClick(mmo, Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(mmo->toPlainText(), c.sInicio.left(c.iCursor) + c.sEntra + c.sInicio.mid(c.iCursor));
    EXPECT_EQ(mmo->textCursor().position(), c.iCursor + c.sEntra.size());
    EXPECT_EQ(AvisoDoLimite(frm), c.sAviso);
  }
}

// Abrir on a file of more characters than a message holds (5,000; 2,001 emoji of 4 bytes each) is
// refused with its count and the limit, the text typed staying; one of exactly 2,000 (accented,
// its lines ended by CR LF, so 2,600 bytes; 2,000 emoji, 8,000 bytes) opens whole, and Ctrl+Z
// brings back the text it replaced. Salvar writes no more than Abrir reads: a text past the limit
// (a forwarded message's) is refused before the file is asked for, and so is one of 2,000
// characters whose bytes pass what Abrir reads (each a letter with 40 accents, 81 bytes); 2,000
// families of joined emoji (18 bytes each) are saved and opened back whole.
TEST_F(NovaMensagem, AbrirESalvarNoLimiteDaMensagem)
{
  const QString sPasta = Banco().Pasta();
  const auto Grava = [&](const QString& sNome, const QByteArray& ba) {
    QFile f(sPasta + u'/' + sNome);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(ba) == ba.size());
    return f.fileName();
  };
  const QString sCinco = Grava(u"cinco.txt"_qs, QByteArray(5000, 'x'));
  QByteArray baDoisMil;
  for (int i = 1; i <= 200; ++i)
    baDoisMil += QStringLiteral("Ação %1\r\n").arg(i, 4, 10, QChar(u'0')).toUtf8(); // 10 characters, 13 bytes
  ASSERT_EQ(baDoisMil.size(), 2600);
  const QString sDoisMil = Grava(u"doismil.txt"_qs, baDoisMil);
  const QString sDoisMilEUm = Grava(u"doismileum.txt"_qs, baDoisMil + "!");
  const QString sCara = QString::fromUcs4(U"\U0001F600");
  const QString sCaras = Grava(u"caras.txt"_qs, QString(sCara).repeated(2000).toUtf8());
  const QString sCarasEUma = Grava(u"carasemaisuma.txt"_qs, QString(sCara).repeated(2001).toUtf8());

  TfrmNovaMensagem frm(Apl(), *dm);
  const QString sDigitado = u"Texto digitado, ainda não salvo"_qs;
  frm.Preenche(QString(), QString(), sDigitado);
  for (const auto& [sArquivo, sContagem] :
       {std::pair{sCinco, u"5.000"_qs}, std::pair{sDoisMilEUm, u"2.001"_qs}, std::pair{sCarasEUma, u"2.001"_qs}}) {
    dialogos.Mensagens.clear();
    dialogos.RespondeArquivo(sArquivo);
    frm.btnAbrirClick();
    EXPECT_EQ(Mensagens(), QStringList{u"Não foi possível abrir o arquivo [%1]: o texto tem %2 caracteres, mais que "
                                       "os 2.000 que uma mensagem pode ter."_qs.arg(sArquivo, sContagem)});
    EXPECT_EQ(frm.mmoMensagem->toPlainText(), sDigitado);
  }
  dialogos.Mensagens.clear();
  dialogos.RespondeArquivo(sDoisMil);
  frm.btnAbrirClick();
  EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(u'\n').toStdString();
  EXPECT_EQ(frm.mmoMensagem->toPlainText(), QString::fromUtf8(baDoisMil).remove(u'\r'));
  EXPECT_EQ(frm.mmoMensagem->toPlainText().size(), 2000);
  frm.mmoMensagem->undo();
  EXPECT_EQ(frm.mmoMensagem->toPlainText(), sDigitado);
  dialogos.RespondeArquivo(sCaras);
  frm.btnAbrirClick();
  EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(u'\n').toStdString();
  EXPECT_EQ(frm.mmoMensagem->toPlainText(), QString(sCara).repeated(2000));

  // A text past the limit, as a forward leaves it: Salvar refuses it and asks for no file.
  const QString sLongo = QString(2001, u'y');
  frm.Preenche(QString(), QString(), sLongo);
  dialogos.Mensagens.clear();
  const qsizetype iPedidos = dialogos.Arquivos.size();
  frm.btnSalvarClick();
  EXPECT_EQ(Mensagens(), QStringList{u"A mensagem tem 2.001 caracteres, mais que os 2.000 que pode ter: encurte-a "
                                     "antes de salvar."_qs});
  EXPECT_EQ(dialogos.Arquivos.size(), iPedidos);
  EXPECT_EQ(frm.mmoMensagem->toPlainText(), sLongo);

  const QString sAcentuada = u"e"_qs + QString(40, QChar(0x0301));
  const QString sPesado = QString(sAcentuada).repeated(2000);
  ASSERT_EQ(sPesado.toUtf8().size(), 162000);
  frm.Preenche(QString(), QString(), sPesado);
  dialogos.Mensagens.clear();
  frm.btnSalvarClick();
  EXPECT_EQ(Mensagens(), QStringList{u"A mensagem ocupa 162.000 bytes em UTF-8, mais que os 128.000 que o arquivo de "
                                     "uma mensagem pode ter: encurte-a antes de salvar."_qs});
  EXPECT_EQ(dialogos.Arquivos.size(), iPedidos);
  EXPECT_EQ(AvisoDoLimite(frm), u"A mensagem chegou aos 2.000 caracteres que pode ter."_qs);

  const QString sFamilias = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(2000);
  ASSERT_EQ(sFamilias.toUtf8().size(), 36000);
  frm.Preenche(QString(), QString(), sFamilias);
  dialogos.Mensagens.clear();
  dialogos.RespondeArquivo(sPasta + u"/familias.txt"_qs);
  frm.btnSalvarClick();
  TfrmNovaMensagem outra(Apl(), *dm);
  dialogos.RespondeArquivo(sPasta + u"/familias.txt"_qs);
  outra.btnAbrirClick();
  EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(u'\n').toStdString();
  EXPECT_EQ(outra.mmoMensagem->toPlainText(), sFamilias);
}

// Abrir on what is not a message's file, picked in the file dialog: a pipe nobody writes to (it
// would hold the window until something wrote to it), a link to an endless device (/dev/zero, as
// a log of many gigabytes), a file larger than a message (3.2 GiB, sparse), a folder. Each is
// refused at once with its reason, and the text typed stays. Run in a child process awaited
// within the cap, so that an Abrir that waits without end fails.
TEST_F(NovaMensagem, AbrirRecusaOQueNaoEhUmaMensagem)
{
  const QString sPasta = Banco().Pasta();
  ASSERT_EQ(mkfifo(QFile::encodeName(sPasta + "/mensagem.fifo").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", sPasta + "/sem-fim.txt"));
  QFile grande(sPasta + "/grande.txt");
  ASSERT_TRUE(grande.open(QIODevice::WriteOnly) && grande.resize(3435973837)); // 3.2 GiB, sparse
  grande.close();
  ASSERT_TRUE(QDir(sPasta).mkdir("pasta.txt"));
  const struct
  {
    const char* sArquivo;
    const char* sMotivo;
  } Casos[] = {
      {"mensagem.fifo", "é um pipe, não um arquivo comum"},
      {"sem-fim.txt", "é um dispositivo, não um arquivo comum"},
      {"grande.txt", "o arquivo tem 3,2 GiB, mais que os 125 KiB que uma mensagem de 2.000 caracteres pode ter"},
      {"pasta.txt", "é uma pasta, não um arquivo"},
  };
  TfrmNovaMensagem frm(Apl(), *dm);
  const QString sTexto = u"Texto digitado, ainda não salvo"_qs;
  frm.mmoMensagem->setPlainText(sTexto);
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sArquivo);
    const QString sArquivo = sPasta + u'/' + QString::fromUtf8(c.sArquivo);
    const std::optional<QStringList> l = TextosDoFilho(
        [] { return true; },
        [&] {
          dialogos.Mensagens.clear();
          dialogos.RespondeArquivo(sArquivo);
          frm.btnAbrirClick();
          return QStringList{Mensagens().join(u'|'), dialogos.Mensagens.value(0).Tipo == mtError ? "erro" : "outro",
                             frm.mmoMensagem->toPlainText()};
        });
    if (!l) {
      ADD_FAILURE() << "Abrir did not end by itself within the cap";
      continue;
    }
    EXPECT_EQ(l->value(0),
              "Não foi possível abrir o arquivo [" + sArquivo + "]: " + QString::fromUtf8(c.sMotivo) + '.');
    EXPECT_EQ(l->value(1), "erro");
    EXPECT_EQ(l->value(2), sTexto);
  }
}

// Salvar over a message saved before, on a disk that refuses the bytes (the process's limit on a
// file's size, set in a child process of the one thread: the database's own threads never meet
// it): the file before stays byte for byte, and the user is told the file and the system's reason.
TEST_F(NovaMensagem, SalvarSobreMensagemAnteriorComDiscoCheio)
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
      QString("Não foi possível gravar o arquivo [%1]: %2.").arg(sArquivo, MotivoLimiteDeArquivo());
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

} // namespace

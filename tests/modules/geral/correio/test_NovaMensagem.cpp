// Nova Mensagem driven offscreen on a test database: the checks of a sending, the rows it stores,
// a refusal of the database, and the message saved to a file and opened from one.
#include "tests/modules/geral/correio/CorreioTeste.h"
#include "tests/support/OutroUsuario.h"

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
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <optional>

#include <sys/stat.h>

namespace {

// The window's tests, a suite of their own on the mail's fixture.
using NovaMensagem = Correio;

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
      {"grande.txt", "o arquivo tem 3,2 GiB, mais que os 1 MiB que uma mensagem pode ter"},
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
    EXPECT_EQ(l->value(0), "Não foi possível abrir o arquivo [" + sArquivo + "]: " + QString::fromUtf8(c.sMotivo));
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
      QString("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, MotivoLimiteDeArquivo());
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

// The server-folder dialog shown when orvane.ini is missing.

#include "app/widgets/LocalServidor.h"
#include "tests/support/DialogoRoteirizado.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

// Drives the server-folder dialog through its widgets and checks when OK is available, what closes
// it and which result it leaves. A folder is accepted only when it holds a conexao.dat; otherwise
// the scripted message box records a warning and the dialog stays open.
TEST(TfrmLocalServidor, OkSoComTextoPreenchido)
{
  TfrmLocalServidor frm;
  EXPECT_EQ(frm.windowTitle(), "Local Servidor");
  EXPECT_EQ(frm.Label1->text(), "Informe o caminho do servidor");
  EXPECT_EQ(frm.btnCancelar->text(), "Cancelar");
  EXPECT_FALSE(frm.btnOk->isEnabled());
  EXPECT_TRUE(frm.btnOk->isDefault());
  // Spaces alone count as empty, while " /srv " has text between its spaces and enables OK.
  frm.edtLocalServidor->setText("   ");
  EXPECT_FALSE(frm.btnOk->isEnabled());
  frm.edtLocalServidor->setText(" /srv ");
  EXPECT_TRUE(frm.btnOk->isEnabled());
  frm.edtLocalServidor->setText("");
  EXPECT_FALSE(frm.btnOk->isEnabled());
}

TEST(TfrmLocalServidor, RecusaPastaSemConexaoDat)
{
  TDialogoRoteirizado Dialogos;
  QTemporaryDir dir;
  TfrmLocalServidor frm;
  frm.show();
  frm.edtLocalServidor->setText(dir.path());
  frm.btnOk->click();
  EXPECT_TRUE(frm.isVisible());
  EXPECT_EQ(frm.result(), QDialog::Rejected);
  ASSERT_EQ(Dialogos.Mensagens.size(), 1);
  EXPECT_EQ(Dialogos.Mensagens[0].sMensagem,
            QString::fromUtf8("Caminho inválido. Arquivo [conexao.dat] não foi encontrado."));
  EXPECT_EQ(Dialogos.Mensagens[0].Tipo, mtWarning);

  // An empty file is enough, since its presence is what counts. The second click uses the same
  // open dialog, and the message count staying at 1 shows that no new warning came.
  QFile arq(dir.filePath("conexao.dat"));
  ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
  arq.close();
  frm.btnOk->click();
  EXPECT_EQ(frm.result(), QDialog::Accepted);
  EXPECT_FALSE(frm.isVisible());
  EXPECT_EQ(Dialogos.Mensagens.size(), 1);
}

TEST(TfrmLocalServidor, CancelarFecha)
{
  TfrmLocalServidor frm;
  frm.show();
  frm.btnCancelar->click();
  EXPECT_EQ(frm.result(), QDialog::Rejected);
  EXPECT_FALSE(frm.isVisible());
}

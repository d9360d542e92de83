/*
 * The dialog takes a server path and accepts it only when the file that NomeArquivoConexao derives
 * from it exists. Each change of the text switches OK on or off; a click on OK then looks at the
 * disk and either closes the dialog or warns. The path is left in edtLocalServidor, stored nowhere
 * else here.
 */
#include "app/widgets/LocalServidor.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLocalServidor::TfrmLocalServidor(QWidget* pParent) : QDialog(pParent)
{
  setObjectName(QStringLiteral("frmLocalServidor"));
  setWindowTitle(QStringLiteral("Local Servidor"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

  Label1 = new QLabel(QStringLiteral("Informe o caminho do servidor"), this);
  edtLocalServidor = new QLineEdit(this);
  edtLocalServidor->setMinimumWidth(360);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  // Matches the edit, which starts empty: textChanged fires only on a change.
  btnOk->setEnabled(false);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);

  auto* pBotoes = new QHBoxLayout;
  pBotoes->addStretch();
  pBotoes->addWidget(btnOk);
  pBotoes->addWidget(btnCancelar);
  auto* pLayout = new QVBoxLayout(this);
  pLayout->addWidget(Label1);
  pLayout->addWidget(edtLocalServidor);
  pLayout->addLayout(pBotoes);

  connect(edtLocalServidor, &QLineEdit::textChanged, this, [this] { edtLocalServidorChange(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  edtLocalServidor->setFocus();
}

// Blanks alone trim to nothing, so they keep OK disabled.
void TfrmLocalServidor::edtLocalServidorChange() { btnOk->setEnabled(!edtLocalServidor->text().trimmed().isEmpty()); }

void TfrmLocalServidor::btnOkClick()
{
  if (QFileInfo::exists(NomeArquivoConexao(edtLocalServidor->text()))) {
    accept();
    return;
  }
  // Without accept or reject the dialog stays open, its text kept for correction.
  MensagemDlg(QStringLiteral("Caminho inválido. Arquivo [%1] não foi encontrado.").arg(QStringLiteral("conexao.dat")),
              mtWarning, mbOK, 0);
}

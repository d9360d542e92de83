#include "modules/geral/correio/OpcoesCorreio.h"

#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "db/Conexao.h"
#include "ui/ConfirmaEdicao.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

TfrmOpcoesCorreio::TfrmOpcoesCorreio(TAplicacao& apl, TdmGeral& geral, QWidget* pPai)
    : QDialog(pPai), aplPv(apl), geralPv(geral)
{
  setObjectName(QStringLiteral("frmOpcoesCorreio"));
  setWindowTitle(QStringLiteral("Opções de Correio Eletrônico"));
  auto* layout = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  edtIntervaloMsg = new QSpinBox(this);
  edtIntervaloMsg->setRange(1, 99);
  edtIntervaloMsg->setValue(1);
  linha->addWidget(new QLabel(QStringLiteral("Verificar novas mensagens a cada"), this));
  linha->addWidget(edtIntervaloMsg);
  linha->addWidget(new QLabel(QStringLiteral("minutos."), this));
  layout->addLayout(linha);
  auto* botoes = new QHBoxLayout;
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setEnabled(false);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancelar);
  layout->addLayout(botoes);
  connect(btnOk, &QPushButton::clicked, this, &TfrmOpcoesCorreio::btnOkClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Each text typed sets OK, a text that is no value of the range too (it changes no value); its
  // Enter is seen before the box puts its previous value back.
  if (auto* edt = edtIntervaloMsg->findChild<QLineEdit*>())
    connect(edt, &QLineEdit::textChanged, this, &TfrmOpcoesCorreio::edtIntervaloMsgChange);
  edtIntervaloMsg->installEventFilter(this);
}

void TfrmOpcoesCorreio::showEvent(QShowEvent* pEvento)
{
  QDialog::showEvent(pEvento);
  FormShow();
}

TClientDataSet* TfrmOpcoesCorreio::UsuariosGravados()
{
  // The general module's user list read again: the value written below goes through a dataset
  // of its own, and the list's readers (this dialog, the main window's message timer) take what
  // is stored.
  TClientDataSet* cds = geralPv.Cds(QStringLiteral("cdsUsuarioCon"));
  cds->Close();
  cds->Open();
  return cds;
}

void TfrmOpcoesCorreio::FormShow()
{
  TClientDataSet* cds = UsuariosGravados();
  disconnect(edtIntervaloMsg, nullptr, this, nullptr);
  iPvGravado.reset();
  if (cds->Locate(QStringLiteral("USUARIO"), aplPv.Usuario()) &&
      !cds->FieldByName(QStringLiteral("INTERVALO_MSG"))->IsNull()) {
    iPvGravado = cds->FieldByName(QStringLiteral("INTERVALO_MSG"))->AsInteger();
    edtIntervaloMsg->setValue(*iPvGravado);
  }
  connect(edtIntervaloMsg, &QSpinBox::valueChanged, this, &TfrmOpcoesCorreio::edtIntervaloMsgChange);
  btnOk->setEnabled(false);
}

bool TfrmOpcoesCorreio::eventFilter(QObject* pObjeto, QEvent* pEvento)
{
  // Enter in the box: a text out of the range is refused before the box puts its previous value
  // back and the default button takes that one.
  if (pObjeto == edtIntervaloMsg && pEvento->type() == QEvent::KeyPress) {
    const int iTecla = static_cast<QKeyEvent*>(pEvento)->key();
    if ((iTecla == Qt::Key_Return || iTecla == Qt::Key_Enter) && !ConfirmaEdicao(this))
      return true;
  }
  return QDialog::eventFilter(pObjeto, pEvento);
}

void TfrmOpcoesCorreio::btnOkClick()
{
  if (!ConfirmaEdicao(this))
    return;
  // The user's row, written back at once (the general module's user list is read-only). Only a
  // stored value is worth the restart; otherwise the user is told and the dialog stays.
  const QString sNaoGravado = QStringLiteral("Não foi possível gravar o intervalo de verificação de mensagens.");
  TClientDataSet* cdsUsuario = nullptr;
  TdmConexao& con = geralPv.Conexao();
  if (!con.RetornaDataset(
          cdsUsuario,
          QStringLiteral("select USUARIO, INTERVALO_MSG from GER_USUARIO where USUARIO = %1").arg(aplPv.Usuario()),
          QStringLiteral("GER_USUARIO"), QStringLiteral("USUARIO"))) {
    MensagemDlg(sNaoGravado + QStringLiteral("\r\n") + con.GetMensagemErro(), mtError, mbOK);
    return;
  }
  std::unique_ptr<TClientDataSet> guarda(cdsUsuario);
  if (cdsUsuario->IsEmpty()) {
    MensagemDlg(sNaoGravado + QStringLiteral("\r\nUsuário [%1] não encontrado.").arg(aplPv.Usuario()), mtError,
                mbOK);
    return;
  }
  con.SetMensagemErro(QString());
  cdsUsuario->Edit();
  cdsUsuario->FieldByName(QStringLiteral("INTERVALO_MSG"))->SetAsInteger(edtIntervaloMsg->value());
  cdsUsuario->Post();
  // A refused write leaves the row in edit with its change pending.
  if (cdsUsuario->State() != dsBrowse || cdsUsuario->ChangeCount() > 0) {
    const QString sErro = con.GetMensagemErro();
    MensagemDlg(sNaoGravado + (sErro.isEmpty() ? QString() : QStringLiteral("\r\n") + sErro), mtError, mbOK);
    return;
  }
  UsuariosGravados();
  MensagemDlg(QStringLiteral("A aplicação precisa ser reinicializada para que as novas configurações sejam "
                             "aplicadas."),
              mtInformation, mbOK);
  accept();
}

void TfrmOpcoesCorreio::edtIntervaloMsgChange()
{
  btnOk->setEnabled(edtIntervaloMsg->hasAcceptableInput() && edtIntervaloMsg->value() != iPvGravado);
}

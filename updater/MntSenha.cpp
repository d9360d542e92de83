/*
 * Runs a modal dialog through one password change, leaving the rules to a TdmSenhaFrm it owns. The
 * first show reads the policy into PreparaSenhaResposta; if that fails, the window closes again.
 * OK checks the typed fields, packs them with the policy values into a TTrocaSenha and lets the
 * answer's Acao decide between another try and closing. Closing passes through done, which gives
 * the user dataset back and drops the rules object, so an instance serves for one showing.
 */
#include "updater/MntSenha.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLineEdit* EditSenha(QWidget* pai, const char* sNome)
{
  auto* edt = new QLineEdit(pai);
  edt->setObjectName(QString::fromLatin1(sNome));
  edt->setEchoMode(QLineEdit::Password);
  return edt;
}

QLabel* PainelForca(QWidget* pai, const char* sNome)
{
  auto* pnl = new QLabel(pai);
  pnl->setObjectName(QString::fromLatin1(sNome));
  pnl->setAlignment(Qt::AlignCenter);
  // PintaPainel colours the Window role, which the label paints behind its text when autofill is
  // on.
  pnl->setAutoFillBackground(true);
  // Panels below the reached level are painted without text; the minimum width keeps them visible
  // as coloured blocks.
  pnl->setMinimumWidth(60);
  pnl->setVisible(false);
  return pnl;
}

void PintaPainel(QLabel* pnl, Qt::GlobalColor cor, const QString& sTexto)
{
  QPalette paleta = pnl->palette();
  paleta.setColor(QPalette::Window, cor);
  paleta.setColor(QPalette::WindowText, Qt::white);
  pnl->setPalette(paleta);
  pnl->setText(sTexto);
  pnl->setVisible(true);
}

} // namespace

// The widgets are children of the window, which frees them. The rules object is made here, but the
// policy is read and the user dataset opened later, in showEvent.
TfrmMntSenha::TfrmMntSenha(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, QWidget* pParent)
    : QDialog(pParent), pPvAplicacao(&apl), pPvSenhaFrm(std::make_unique<TdmSenhaFrm>(apl, con, geral))
{
  setObjectName(QStringLiteral("frmMntSenha"));
  setWindowTitle(QStringLiteral("Altera Senha"));
  setModal(true);

  edtSenhaAtual = EditSenha(this, "edtSenhaAtual");
  edtNovaSenha = EditSenha(this, "edtNovaSenha");
  edtConfirmacao = EditSenha(this, "edtConfirmacao");
  pnlFraca = PainelForca(this, "pnlFraca");
  pnlMedia = PainelForca(this, "pnlMedia");
  pnlForte = PainelForca(this, "pnlForte");
  btnOk = new QPushButton(QStringLiteral("&OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  // A focused autoDefault button would become the default one; with it off, Enter goes on meaning
  // OK.
  btnCancelar->setAutoDefault(false);

  // Each field by its label's mnemonic.
  auto* laCampos = new QGridLayout;
  const auto rotulo = [this](const QString& sTexto, QLineEdit* edt) {
    auto* lbl = new QLabel(sTexto, this);
    lbl->setBuddy(edt);
    return lbl;
  };
  laCampos->addWidget(rotulo(QStringLiteral("Senha &Atual"), edtSenhaAtual), 0, 0);
  laCampos->addWidget(edtSenhaAtual, 0, 1);
  laCampos->addWidget(rotulo(QStringLiteral("&Nova Senha"), edtNovaSenha), 1, 0);
  laCampos->addWidget(edtNovaSenha, 1, 1);
  // The mnemonic sits on the F because Alt+C belongs to Cancelar, and a shared shortcut would be
  // ambiguous.
  laCampos->addWidget(rotulo(QStringLiteral("Con&firma Senha"), edtConfirmacao), 2, 0);
  laCampos->addWidget(edtConfirmacao, 2, 1);
  auto* laForca = new QHBoxLayout;
  laForca->addWidget(pnlFraca);
  laForca->addWidget(pnlMedia);
  laForca->addWidget(pnlForte);
  laForca->addStretch();
  laCampos->addLayout(laForca, 3, 1);
  auto* laBotoes = new QHBoxLayout;
  laBotoes->addStretch();
  laBotoes->addWidget(btnOk);
  laBotoes->addWidget(btnCancelar);
  auto* laForm = new QVBoxLayout(this);
  laForm->addLayout(laCampos);
  laForm->addLayout(laBotoes);
  setTabOrder(edtSenhaAtual, edtNovaSenha);
  setTabOrder(edtNovaSenha, edtConfirmacao);
  setTabOrder(edtConfirmacao, btnOk);
  setTabOrder(btnOk, btnCancelar);

  connect(edtNovaSenha, &QLineEdit::textChanged, this, &TfrmMntSenha::edtNovaSenhaChange);
  connect(btnOk, &QPushButton::clicked, this, &TfrmMntSenha::btnOkClick);
  // reject ends in the virtual done, so cancelling releases the user dataset just as OK does.
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmMntSenha::~TfrmMntSenha() = default;

bool TfrmMntSenha::Executa(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, QWidget* pParent)
{
  TfrmMntSenha frm(apl, con, geral, pParent);
  // Accepted comes from btnOkClick after an answer with Ok; Cancelar, Escape and the window's
  // close button give Rejected.
  return frm.exec() == QDialog::Accepted;
}

void TfrmMntSenha::showEvent(QShowEvent* pEvento)
{
  QDialog::showEvent(pEvento);
  edtSenhaAtual->setFocus();
  if (bPvPreparado || !pPvSenhaFrm)
    return;
  // A show event can come again, for instance when a minimised window is restored. Setting the
  // flag before the call keeps the policy from being read twice, even if the first read raises.
  bPvPreparado = true;
  try {
    PreparaSenhaResposta = pPvSenhaFrm->PreparaSenha();
  } catch (const std::exception& e) {
    // An exception becomes the same arStop answer PreparaSenha gives for an unreadable policy, so
    // the branch below handles both.
    PreparaSenhaResposta.MensagemErro = QString::fromUtf8(e.what());
    PreparaSenhaResposta.Acao = arStop;
  }
  // Without its rules no password is taken: the user is told and the window closes.
  if (PreparaSenhaResposta.Acao == arStop) {
    MensagemDlg(TdmSenhaFrm::sPoliticaNaoLida + QStringLiteral("\r\n") + PreparaSenhaResposta.MensagemErro, mtError,
                mbOK);
    // exec shows the window before it starts its event loop, so a reject made directly here would
    // have no loop to end. The zero timer delays it until that loop runs.
    QTimer::singleShot(0, this, &TfrmMntSenha::reject);
  }
}

void TfrmMntSenha::edtNovaSenhaChange()
{
  const QString sSenha = edtNovaSenha->text();
  // The panels are reset first because the level can drop while text is deleted: from Forte to
  // Fraca, two panels must disappear.
  for (QLabel* pnl : {pnlFraca, pnlMedia, pnlForte}) {
    pnl->clear();
    pnl->setVisible(false);
  }
  if (sSenha.isEmpty())
    return;
  // The panels fill up like a bar and the highest one carries the text. Level 1 paints pnlFraca
  // blue without text and pnlMedia blue with "Media", and pnlForte stays hidden.
  switch (TdmSenhaFrm::ForcadaSenhaFrm(sSenha)) {
  case 0: PintaPainel(pnlFraca, Qt::red, QStringLiteral("Fraca")); break;
  case 1:
    PintaPainel(pnlFraca, Qt::blue, QString());
    PintaPainel(pnlMedia, Qt::blue, QStringLiteral("Media"));
    break;
  default:
    PintaPainel(pnlFraca, Qt::darkGreen, QString());
    PintaPainel(pnlMedia, Qt::darkGreen, QString());
    PintaPainel(pnlForte, Qt::darkGreen, QStringLiteral("Forte"));
  }
}

void TfrmMntSenha::Recusa(const QString& sMensagem)
{
  MensagemDlg(sMensagem, mtWarning, mbOK);
  VoltaANovaSenha();
}

void TfrmMntSenha::VoltaANovaSenha()
{
  // The new password is typed again, and its confirmation with it: a confirmation kept from the
  // refused one would refuse the password retyped.
  edtConfirmacao->clear();
  VoltaAoCampo(edtNovaSenha);
}

void TfrmMntSenha::VoltaAoCampo(QLineEdit* pCampo)
{
  // The refused password is selected: what the user types next replaces it.
  pCampo->setFocus();
  pCampo->selectAll();
}

void TfrmMntSenha::btnOkClick()
{
  // The rules object is gone once done has run, so a click arriving after that does nothing.
  if (!pPvSenhaFrm)
    return;
  if (edtNovaSenha->text().trimmed().isEmpty())
    return Recusa(QStringLiteral("Senha não pode estar em branco."));
  if (edtNovaSenha->text() != edtConfirmacao->text())
    return Recusa(QStringLiteral("\"Nova Senha\" e \"Confirma Senha\" devem ser iguais."));
  // Blanks at the ends don't make a password new here: "abc " counts as equal to "abc". Case does,
  // so "Abc" passes. The confirmation above is compared exactly, blanks included.
  if (edtNovaSenha->text().trimmed() == edtSenhaAtual->text().trimmed())
    return Recusa(QStringLiteral("Nova Senha não pode ser igual Senha Atual."));

  // TrocaSenha judges by the policy values in the request, so those read at the first show go
  // along. Both passwords are sent as typed; the trims above serve the comparisons alone.
  TTrocaSenha troca;
  troca.ForcaSenha = PreparaSenhaResposta.ForcaSenha;
  troca.NroSenhas = PreparaSenhaResposta.NroSenhas;
  troca.UsaControleSenhas = PreparaSenhaResposta.UsaControleSenhas;
  troca.SenhaAtual = edtSenhaAtual->text();
  troca.SenhaNova = edtNovaSenha->text();
  TTrocaSenhaResposta resposta;
  try {
    resposta = pPvSenhaFrm->TrocaSenha(troca);
  } catch (const std::exception& e) {
    // Ok is still false here, so the text is told as a warning and the password in memory stays.
    resposta.MensagemErro = QString::fromUtf8(e.what());
  }
  // The signed-in user's password in memory follows the stored one, never a refused one.
  if (resposta.Ok)
    pPvAplicacao->SetsPbSenhaUsuario(troca.SenhaNova);
  // The password stored is told as information, a refusal as a warning.
  if (!resposta.MensagemErro.isEmpty())
    MensagemDlg(resposta.MensagemErro, resposta.Ok ? mtInformation : mtWarning, mbOK);
  // The field to return to is chosen by comparing the message text, so TrocaSenha must answer with
  // the constant unaltered; with a detail appended, the focus would go to the new password
  // instead.
  if (resposta.Acao == arRetry) {
    // A wrong current password is typed again; any other refusal is about the new one.
    if (resposta.MensagemErro == TdmSenhaFrm::sSenhaAtualInvalida)
      VoltaAoCampo(edtSenhaAtual);
    else
      VoltaANovaSenha();
    // Returning without done keeps the rules object alive and the dataset writable for the next
    // try.
    return;
  }
  done(resposta.Ok ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmMntSenha::done(int iResultado)
{
  if (pPvSenhaFrm) {
    try {
      // This must come before the reset, which destroys the object holding the dataset's saved
      // event handlers. An error is swallowed so that the window still closes with its result.
      pPvSenhaFrm->FinalizaMntSenha();
    } catch (const std::exception&) {
      // The dataset is read-only again; it is reopened by its next user.
    }
    pPvSenhaFrm.reset();
  }
  QDialog::done(iResultado);
}

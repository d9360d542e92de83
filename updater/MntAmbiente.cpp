/*
 * Lets the signed-in user move to another dealership and processing date, in two stages. The first
 * show loads the datasets and the list; OK then runs the checks, opens a transaction, prepares the
 * user's data and the session row, and leaves the choice in NovaData, NovaEmpresa and NovaRevenda.
 * The transaction is still open when the dialog is accepted: the caller loads the new dealership
 * and then calls ConfirmaTroca to commit, or DesfazTroca to go back. usuarioAnteriorPv ties the
 * stages together: it holds the user's old values exactly while a switch is pending.
 */
#include "updater/MntAmbiente.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/widgets/LarguraEntradas.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "db/OutraEstacao.h"
#include "db/SQLDataSetTrov.h"
#include "modules/geral/Geral.h"
#include "modules/geral/NomeRevenda.h"
#include "ui/ConfirmaEdicao.h"
#include "ui/DatePicker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Sets a parameter by name, creating it when the dataset has none. The value's type counts only on
// creation: an int makes an integer parameter, everything else a string one.
void DefineParametro(TClientDataSet* cds, const char* sNome, const QVariant& vValor)
{
  TParam* p = cds->Params().FindParam(QString::fromLatin1(sNome));
  if (!p)
    p = &cds->Params().CreateParam(vValor.typeId() == QMetaType::Int ? ftInteger : ftString,
                                   QString::fromLatin1(sNome));
  p->SetValue(vValor);
}

// The close comes first so that the query runs again with the parameters just set, instead of
// keeping the rows of an earlier opening.
void Reabre(TClientDataSet* cds)
{
  cds->Close();
  cds->Open();
}

// The switch refused before anything was kept, and why.
void AvisaTrocaNaoRealizada(const QString& sMotivo)
{
  MensagemDlg(QStringLiteral("Troca de ambiente não realizada: ") + sMotivo, mtError, mbOK);
}

} // namespace

// Only builds and wires the widgets; the database is first read when the dialog is shown.
TfrmMntAmbiente::TfrmMntAmbiente(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, QWidget* pParent)
    : QDialog(pParent), pPvAplicacao(&apl), pPvConexao(&con), pPvGeral(&geral)
{
  setObjectName(QStringLiteral("frmMntAmbiente"));
  setWindowTitle(QStringLiteral("Ambiente"));
  setModal(true);

  dtpData = new TDatePicker(this);
  dtpData->setObjectName(QStringLiteral("dtpData"));
  // The dealership chosen is shown whole where the screen leaves room for it.
  cbxRevenda = new TCaixaEntradas(this);
  cbxRevenda->setObjectName(QStringLiteral("cbxRevenda"));
  cbxRevenda->setMinimumWidth(320);
  auto* grpBanco = new QGroupBox(QStringLiteral(" Banco de Dados "), this);
  lblBanco = new QLabel(grpBanco);
  lblBanco->setObjectName(QStringLiteral("lblBanco"));
  (new QVBoxLayout(grpBanco))->addWidget(lblBanco);
  auto* grpLocal = new QGroupBox(QStringLiteral("Usuário - Local"), this);
  lblLocal = new QLabel(grpLocal);
  lblLocal->setObjectName(QStringLiteral("lblLocal"));
  (new QVBoxLayout(grpLocal))->addWidget(lblLocal);
  btnOk = new QPushButton(QStringLiteral("&OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  // Qt makes a dialog's push buttons auto-default, so Cancelar would take Enter over while it had
  // the focus. With this off, Enter stays with OK.
  btnCancelar->setAutoDefault(false);

  auto* laCampos = new QGridLayout;
  // Each field by its label's mnemonic.
  auto* lblData = new QLabel(QStringLiteral("&Data de Processamento"), this);
  lblData->setBuddy(dtpData);
  auto* lblRevenda = new QLabel(QStringLiteral("&Revenda"), this);
  lblRevenda->setBuddy(cbxRevenda);
  laCampos->addWidget(lblData, 0, 0);
  laCampos->addWidget(dtpData, 0, 1);
  laCampos->addWidget(lblRevenda, 1, 0);
  laCampos->addWidget(cbxRevenda, 1, 1);
  auto* laBotoes = new QHBoxLayout;
  laBotoes->addStretch();
  laBotoes->addWidget(btnOk);
  laBotoes->addWidget(btnCancelar);
  auto* laForm = new QVBoxLayout(this);
  laForm->addLayout(laCampos);
  laForm->addWidget(grpBanco);
  laForm->addWidget(grpLocal);
  laForm->addLayout(laBotoes);

  connect(btnOk, &QPushButton::clicked, this, &TfrmMntAmbiente::btnOkClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// An accepted switch that was never confirmed is undone here; after a commit there is nothing
// pending and this does nothing. The application and connection objects are used here, so they
// must outlive the dialog.
TfrmMntAmbiente::~TfrmMntAmbiente() { DesfazTroca(); }

void TfrmMntAmbiente::showEvent(QShowEvent* pEvento)
{
  QDialog::showEvent(pEvento);
  // A dialog hidden and shown again gets this event again; the fields are filled once, so a later
  // show keeps what was chosen. The flag is set before the load, so a load that fails is not
  // repeated either.
  if (!bPvMostrado) {
    bPvMostrado = true;
    try {
      FormShow();
    } catch (const std::exception& e) {
      // The exception stops here because it must not travel through Qt's event dispatch. The
      // dialog stays open with whatever was filled before the failure.
      MensagemDlg(MensagemExcecao(e), mtError, mbOK);
    }
  }
  // The keyboard starts on the first field; Enter still confirms (OK is the default button).
  dtpData->setFocus();
}

// Each dataset gets its parameter before it is reopened. cdsUsuario and cdsUsuarioRevendaCon stay
// open on purpose: PreparaUsuario looks the user up in them after OK.
void TfrmMntAmbiente::FormShow()
{
  const TAplicacao& apl = *pPvAplicacao;
  TdmGeral& geral = *pPvGeral;
  Reabre(geral.Cds(QStringLiteral("cdsEmpresa")));
  TClientDataSet* cdsRevenda = geral.Cds(QStringLiteral("cdsRevenda"));
  DefineParametro(cdsRevenda, "EMPRESA", apl.Empresa());
  Reabre(cdsRevenda);
  TClientDataSet* cdsUsuario = geral.Cds(QStringLiteral("cdsUsuario"));
  DefineParametro(cdsUsuario, "LOGIN", apl.LoginUsuario());
  Reabre(cdsUsuario);
  TClientDataSet* cdsUsuarioRevenda = geral.Cds(QStringLiteral("cdsUsuarioRevendaCon"));
  DefineParametro(cdsUsuarioRevenda, "USUARIO", apl.Usuario());
  Reabre(cdsUsuarioRevenda);

  dtpData->SetDate(apl.DataProcessamento());

  // The name shown is the trade name where the dealership asks for it in its footer.
  const TResultadoConsulta Revendas =
      pPvConexao->Consulta(QStringLiteral("select EMPRESA, REVENDA, RAZAO_SOCIAL, USA_NOME_FANTASIA_RODAPE, "
                                          "NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA"));
  // Row -1, the result of a failed search, gives an empty name, so a dealership of the user that
  // is absent from GER_REVENDA is still listed.
  const auto nome = [&Revendas](qsizetype iLinha) {
    if (iLinha < 0)
      return QString();
    return Revendas.Texto(iLinha, QStringLiteral("USA_NOME_FANTASIA_RODAPE")).trimmed() == u"S"
               ? Revendas.Texto(iLinha, QStringLiteral("NOME_FANTASIA"))
               : Revendas.Texto(iLinha, QStringLiteral("RAZAO_SOCIAL"));
  };
  const auto linhaRevenda = [&Revendas](int iEmpresa, int iRevenda) -> qsizetype {
    for (qsizetype i = 0; i < Revendas.Quantidade(); ++i)
      if (Revendas.Inteiro(i, QStringLiteral("EMPRESA")) == iEmpresa &&
          Revendas.Inteiro(i, QStringLiteral("REVENDA")) == iRevenda)
        return i;
    return -1;
  };

  cbxRevenda->clear();
  // Group 0 is not restricted: it gets every row of GER_REVENDA, in company and dealership order.
  if (apl.GrupoUsu() != 0) {
    // A user of a group reaches his own dealerships only.
    for (cdsUsuarioRevenda->First(); !cdsUsuarioRevenda->Eof(); cdsUsuarioRevenda->Next()) {
      const int iEmpresa = cdsUsuarioRevenda->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
      const int iRevenda = cdsUsuarioRevenda->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
      cbxRevenda->addItem(NomeRevenda(iEmpresa, iRevenda, nome(linhaRevenda(iEmpresa, iRevenda))));
    }
  } else {
    for (qsizetype i = 0; i < Revendas.Quantidade(); ++i)
      cbxRevenda->addItem(NomeRevenda(Revendas.Valor(i, QStringLiteral("EMPRESA")).toInt(),
                                      Revendas.Valor(i, QStringLiteral("REVENDA")).toInt(), nome(i)));
  }
  // The current dealership is found by the text its item begins with, which is what NomeRevenda
  // gives for the same numbers without a name. If no item matches, the first one is selected; an
  // empty list selects none.
  const QString sAtual = NomeRevenda(apl.Empresa(), apl.Revenda(), QString());
  int iAtual = 0;
  for (int i = 0; i < cbxRevenda->count(); ++i)
    if (cbxRevenda->itemText(i).startsWith(sAtual)) {
      iAtual = i;
      break;
    }
  cbxRevenda->setCurrentIndex(cbxRevenda->count() > 0 ? iAtual : -1);

  lblBanco->setText(apl.BancoDados());
  lblLocal->setText(apl.BancoDados() == u"ORACLE" ? apl.UsuarioOracle() + QStringLiteral(" - ") + apl.DataBase()
                                                  : QStringLiteral("ZEP - ") + apl.DataBase());
}

// Reads the numbers back from the item's text, the only place the list keeps them: "[1.12] Centro"
// gives company 1 and dealership 12. NomeRevenda must therefore keep this prefix. Without a match
// it returns false and leaves both outputs untouched.
bool TfrmMntAmbiente::EmpresaRevendaItem(const QString& sItem, int& iEmpresa, int& iRevenda)
{
  static const QRegularExpression reItem(QStringLiteral("^\\[(-?\\d+)\\.(-?\\d+)\\]"));
  const QRegularExpressionMatch m = reItem.match(sItem);
  if (!m.hasMatch())
    return false;
  iEmpresa = m.captured(1).toInt();
  iRevenda = m.captured(2).toInt();
  return true;
}

void TfrmMntAmbiente::btnOkClick()
{
  // An error a check or a preparation raises (the database gone) refuses the switch in the
  // database's words and the dialog stays as it was filled, nothing prepared, for another try or
  // Cancelar.
  try {
    ConfirmaAmbiente();
  } catch (const std::exception& e) {
    // Undone before the message is shown, so that no transaction stays open while the user reads
    // it. If the error came before the preparations, this does nothing.
    DesfazTroca();
    AvisaTrocaNaoRealizada(MensagemExcecao(e));
  }
}

// Ends in one of three ways: a plain return keeps the dialog open for a correction, reject gives
// the switch up, and accept leaves it pending. All checks come before the transaction, so a
// refusal by one of them has nothing to undo.
void TfrmMntAmbiente::ConfirmaAmbiente()
{
  if (!ConfirmaEdicao(this))
    return;
  int iEmpresa = 0;
  int iRevenda = 0;
  // An empty list has an empty current text, which does not match, so OK then ends like Cancelar.
  if (!EmpresaRevendaItem(cbxRevenda->currentText(), iEmpresa, iRevenda)) {
    reject();
    return;
  }
  TAplicacao& apl = *pPvAplicacao;
  TdmConexao& con = *pPvConexao;

  // A date the new dealership would not take is told here, the dialog keeping what was chosen.
  if (const auto [sRecusa, Tipo] = apl.RecusaDataProcessamento(dtpData->Date(), iEmpresa, iRevenda);
      !sRecusa.isEmpty()) {
    MensagemDlg(sRecusa, Tipo, mbOK);
    dtpData->setFocus();
    return;
  }

  // Nobody works in a dealership whose stock is being recounted.
  const TResultadoConsulta Apuracao = con.Consulta(
      QStringLiteral("select SES.USUARIO, USU.NOME from GER_SESSAO_USUARIO SES "
                     "left join GER_USUARIO USU on USU.USUARIO = SES.USUARIO "
                     "where SES.EMPRESA = :EMPRESA and SES.REVENDA = :REVENDA and SES.ACERTA_ESTOQUE = 'S' "
                     "order by SES.USUARIO"),
      {{QStringLiteral("EMPRESA"), iEmpresa}, {QStringLiteral("REVENDA"), iRevenda}});
  // One such session is enough to stop the switch; with several, the message names the one with
  // the lowest user number. The left join keeps a session whose user has no GER_USUARIO row.
  if (!Apuracao.Vazio()) {
    const QString sApuracao = QStringLiteral("O usuário ") + Apuracao.Texto(0, QStringLiteral("NOME")) +
                              QStringLiteral(" está executando o processo de Apuração de quantidades ") +
                              QStringLiteral("e saldos do estoque, para todo o estoque.");
    // User 0 alone may go on, after answering Yes; every other user is turned away.
    if (apl.Usuario() != 0) {
      MensagemDlg(sApuracao + QStringLiteral(" Troca de ambiente não permitida."), mtInformation, mbOK);
      reject();
      return;
    }
    if (MensagemDlg(sApuracao + QStringLiteral(" Continuar a troca de ambiente?"), mtWarning, mbYes | mbNo) != mrYes) {
      reject();
      return;
    }
  }

  // The preparations wait, in one transaction, for the caller to load the new dealership.
  if (!con.IniciaTransacao()) {
    AvisaTrocaNaoRealizada(con.GetMensagemErro());
    reject();
    return;
  }
  // Must be taken after the transaction has begun and before PreparaUsuario overwrites these
  // values. Without it ConfirmaTroca and DesfazTroca would see nothing pending and leave the
  // transaction open.
  usuarioAnteriorPv = TUsuarioAnterior{apl.CaixaUsuarioRevenda(), apl.VendedorUsuario(), apl.DepartamentoUsuario()};
  PreparaUsuario(iEmpresa, iRevenda);
  // The session row follows the user; a failure is recorded by the connection and the switch goes
  // on.
  con.ExecutaDML(QStringLiteral("update GER_SESSAO_USUARIO    set EMPRESA = %1,        REVENDA = %2 where ID = %3")
                     .arg(iEmpresa)
                     .arg(iRevenda)
                     .arg(qint64(con.RetornaIDSessaoUsuario())));
  // The choice is only handed over here; the application object still has its old company,
  // dealership and date at this point.
  NovaData = dtpData->Date();
  NovaEmpresa = iEmpresa;
  NovaRevenda = iRevenda;
  accept();
}

// The caller's last step once the new dealership is loaded. True means committed or nothing
// pending; false means the switch was rolled back and the user has been told.
bool TfrmMntAmbiente::ConfirmaTroca()
{
  if (!usuarioAnteriorPv)
    return true;
  TdmConexao& con = *pPvConexao;
  if (con.ComitaTransacao()) {
    // Dropping the old values marks the switch as final, so the destructor will not restore them.
    usuarioAnteriorPv.reset();
    return true;
  }
  // Read before the rollback, which uses the same connection and could replace its message.
  const QString sErro = con.GetMensagemErro();
  DesfazTroca();
  MensagemDlg(QStringLiteral("Troca de ambiente não gravada: ") + sErro, mtError, mbOK);
  return false;
}

// Can be called at any time and more than once: the first call clears the pending mark and later
// ones return at once. It restores just the three user values; whatever else the caller has loaded
// is for the caller to put back.
void TfrmMntAmbiente::DesfazTroca()
{
  if (!usuarioAnteriorPv)
    return;
  TdmConexao& con = *pPvConexao;
  // The transaction may already have ended, for instance in a failed commit; the values in memory
  // are restored either way.
  if (con.EmTransacao())
    con.RollbackTransacao();
  TAplicacao& apl = *pPvAplicacao;
  apl.SetCaixaUsuarioRevenda(usuarioAnteriorPv->iCaixa);
  apl.SetVendedorUsuario(usuarioAnteriorPv->iVendedor);
  apl.SetDepartamentoUsuario(usuarioAnteriorPv->iDepartamento);
  usuarioAnteriorPv.reset();
}

// Cashier, salesman and department of the signed-in user in the new dealership.
void TfrmMntAmbiente::PreparaUsuario(int iEmpresa, int iRevenda)
{
  TAplicacao& apl = *pPvAplicacao;
  TdmGeral& geral = *pPvGeral;
  TClientDataSet* cdsUsuario = geral.Cds(QStringLiteral("cdsUsuario"));
  // Normally still open from FormShow; opened here for the case where that load failed before
  // reaching it.
  if (!cdsUsuario->Active()) {
    DefineParametro(cdsUsuario, "LOGIN",
                    apl.LoginUsuario().isEmpty() ? QString::fromLatin1(LoginAdministrador) : apl.LoginUsuario());
    cdsUsuario->Open();
  }
  if (!cdsUsuario->Locate(QStringLiteral("USUARIO"), apl.Usuario()))
    return;
  // Cleared first, so that a user with no fat_vendedor row in the new dealership does not carry
  // over the salesman and department of the old one.
  apl.SetVendedorUsuario(0);
  apl.SetDepartamentoUsuario(0);
  TClientDataSet* cdsUsuarioRevenda = geral.Cds(QStringLiteral("cdsUsuarioRevendaCon"));
  if (cdsUsuarioRevenda->Active() &&
      cdsUsuarioRevenda->Locate(QStringLiteral("EMPRESA;REVENDA"), QVariantList{iEmpresa, iRevenda}))
    apl.SetCaixaUsuarioRevenda(cdsUsuarioRevenda->FieldByName(QStringLiteral("CAIXA"))->AsInteger());
  TSQLDataSetTrov* sds = geral.SdsTrov(QStringLiteral("sdsAAux"));
  // This dataset is fetched by name from dmGeral, so an earlier use may have left it open; it is
  // closed before its command changes and again once the values are read.
  sds->Close();
  sds->SetCommandText(QStringLiteral("select vendedor, departamento from fat_vendedor  where empresa = %1"
                                     "   and revenda = %2   and usuario = %3")
                          .arg(iEmpresa)
                          .arg(iRevenda)
                          .arg(apl.Usuario()));
  sds->Open();
  if (!sds->IsEmpty()) {
    apl.SetVendedorUsuario(sds->FieldByName(QStringLiteral("VENDEDOR"))->AsInteger());
    apl.SetDepartamentoUsuario(sds->FieldByName(QStringLiteral("DEPARTAMENTO"))->AsInteger());
  }
  sds->Close();
}

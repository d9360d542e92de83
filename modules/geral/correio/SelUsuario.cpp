/*
 * Builds the recipient list from two sources: the users that pass the checked option, and the
 * logins already chosen, kept in lPvEscolhidos. Each option handler ends in Aplica, which stores
 * the rule, reads the users again and has CarregaUsuarios rebuild the list. Ticks travel back
 * through the itemChanged handler into lPvEscolhidos, so they outlive a rebuild. OK then copies
 * the ticked rows to lstUsuarios. The rule and the group or dealership codes must be set before
 * the list is loaded, since PassaRegra and CarregaUsuarios read them from the members.
 */
#include "modules/geral/correio/SelUsuario.h"

#include "modules/geral/Geral.h"
#include "modules/geral/NomeRevenda.h"

#include "app/Aplicacao.h"
#include "app/widgets/LarguraEntradas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

TfrmSelUsuario::TfrmSelUsuario(TAplicacao& apl, TdmGeral& geral, QWidget* pPai)
    : QDialog(pPai), aplPv(apl), geralPv(geral)
{
  setObjectName(QStringLiteral("frmSelUsuario"));
  setWindowTitle(QStringLiteral("Seleção de Usuários"));
  auto* layout = new QHBoxLayout(this);
  auto* lista = new QVBoxLayout;
  clbUsuarios = new QListWidget(this);
  // Rows stand in alphabetical order whatever the order of insertion, so a row number says nothing
  // about the dataset or about lPvEscolhidos.
  clbUsuarios->setSortingEnabled(true);
  lista->addWidget(clbUsuarios, 1);
  lblForaDaOpcao = new QLabel(QStringLiteral("Em itálico: escolhidos que a opção marcada não lista."), this);
  lblForaDaOpcao->setWordWrap(true);
  lblForaDaOpcao->hide();
  lista->addWidget(lblForaDaOpcao);
  layout->addLayout(lista, 1);
  auto* opcoes = new QGridLayout;
  radTodos = new QRadioButton(QStringLiteral("&Todos"), this);
  radLogados = new QRadioButton(QStringLiteral("&Logados"), this);
  radGrupo = new QRadioButton(QStringLiteral("Do &Grupo"), this);
  cbxGrupo = new TCaixaEntradas(this);
  radRevenda = new QRadioButton(QStringLiteral("Da &Revenda"), this);
  cbxRevenda = new TCaixaEntradas(this);
  rbtAcaoCorretiva = new QRadioButton(QStringLiteral("Recebem &Ação Corretiva"), this);
  chkInativos = new QCheckBox(QStringLiteral("Incluir Inativos"), this);
  btnMarcaTodos = new QPushButton(QStringLiteral("+"), this);
  btnMarcaTodos->setToolTip(QStringLiteral("Marca todos"));
  btnDesmarcaTodos = new QPushButton(QStringLiteral("-"), this);
  btnDesmarcaTodos->setToolTip(QStringLiteral("Desmarca todos"));
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  int iLinha = 0;
  for (QWidget* w :
       {static_cast<QWidget*>(radTodos), static_cast<QWidget*>(radLogados), static_cast<QWidget*>(radGrupo),
        static_cast<QWidget*>(cbxGrupo), static_cast<QWidget*>(radRevenda), static_cast<QWidget*>(cbxRevenda),
        static_cast<QWidget*>(rbtAcaoCorretiva), static_cast<QWidget*>(chkInativos)})
    opcoes->addWidget(w, iLinha++, 0, 1, 2);
  opcoes->addWidget(btnMarcaTodos, iLinha, 0);
  // The eight widgets above take rows 0 to 7 over both columns; this pair shares row 8, and the
  // increment here moves OK and Cancel to row 9.
  opcoes->addWidget(btnDesmarcaTodos, iLinha++, 1);
  opcoes->addWidget(btnOk, iLinha, 0);
  opcoes->addWidget(btnCancelar, iLinha, 1);
  auto* coluna = new QVBoxLayout;
  coluna->addLayout(opcoes);
  coluna->addStretch();
  layout->addLayout(coluna);
  cbxGrupo->setEnabled(false);
  cbxRevenda->setEnabled(false);

  // The signals clicked and activated come from the user's action, not from setChecked or
  // setCurrentIndex. Code that fills a box or picks its entry must therefore call the matching
  // handler itself, as radGrupoClick and radRevendaClick do.
  connect(radTodos, &QRadioButton::clicked, this, &TfrmSelUsuario::radTodosClick);
  connect(radLogados, &QRadioButton::clicked, this, &TfrmSelUsuario::radLogadosClick);
  connect(radGrupo, &QRadioButton::clicked, this, &TfrmSelUsuario::radGrupoClick);
  connect(cbxGrupo, &QComboBox::activated, this, &TfrmSelUsuario::cbxGrupoChange);
  connect(radRevenda, &QRadioButton::clicked, this, &TfrmSelUsuario::radRevendaClick);
  connect(cbxRevenda, &QComboBox::activated, this, &TfrmSelUsuario::cbxRevendaChange);
  connect(rbtAcaoCorretiva, &QRadioButton::clicked, this, &TfrmSelUsuario::rbtAcaoCorretivaClick);
  connect(chkInativos, &QCheckBox::clicked, this, &TfrmSelUsuario::chkInativosClick);
  connect(btnMarcaTodos, &QPushButton::clicked, this, &TfrmSelUsuario::btnMarcaTodosClick);
  connect(btnDesmarcaTodos, &QPushButton::clicked, this, &TfrmSelUsuario::btnDesmarcaTodosClick);
  connect(btnOk, &QPushButton::clicked, this, &TfrmSelUsuario::btnOkClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // A login ticked or unticked is chosen or not, under any option.
  connect(clbUsuarios, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Taken out before being added, so a login is held once even when itemChanged comes for
    // something other than its tick; ticked again, it goes to the end.
    lPvEscolhidos.removeAll(item->text());
    if (item->checkState() == Qt::Checked)
      lPvEscolhidos << item->text();
  });
}

void TfrmSelUsuario::DefineEscolhidos(const QStringList& lLogins)
{
  lPvEscolhidos.clear();
  for (const QString& s : lLogins)
    if (!lPvEscolhidos.contains(s))
      lPvEscolhidos << s;
  // Before the dialog is shown the logins are just stored, as showEvent loads the list. Once
  // visible, the list is rebuilt under the current rule from the users already read.
  if (isVisible())
    CarregaUsuarios();
}

// Each showing starts again from rTodos with the users read anew, while lPvEscolhidos is left
// alone and its logins come back ticked.
void TfrmSelUsuario::showEvent(QShowEvent* pEvento)
{
  QDialog::showEvent(pEvento);
  FormShow();
}

void TfrmSelUsuario::FormShow() { Aplica(rTodos); }

void TfrmSelUsuario::radTodosClick() { Aplica(rTodos); }
void TfrmSelUsuario::radLogadosClick() { Aplica(rLogados); }
void TfrmSelUsuario::rbtAcaoCorretivaClick() { Aplica(rAcaoCorretiva); }

void TfrmSelUsuario::radGrupoClick()
{
  // The groups are read at the first click only, so a later click finds the entry last chosen
  // still current.
  if (!bPvGruposCarregados) {
    TClientDataSet* cds = geralPv.Cds(QStringLiteral("cdsGrupoCon"));
    cds->Close();
    cds->Open();
    int iAtual = -1;
    for (cds->First(); !cds->Eof(); cds->Next()) {
      // The count before addItem is the index the new entry will get: with two entries in the box,
      // the third one gets 2. If no group matches, iAtual stays -1 and the box shows none chosen.
      if (cds->FieldByName(QStringLiteral("GRUPO"))->AsInteger() == aplPv.GrupoUsu())
        iAtual = cbxGrupo->count();
      cbxGrupo->addItem(cds->FieldByName(QStringLiteral("DES_GRUPO"))->AsString(),
                        cds->FieldByName(QStringLiteral("GRUPO"))->Value());
    }
    // The description chosen is shown whole where the screen leaves room for it.
    cbxGrupo->setCurrentIndex(iAtual);
    bPvGruposCarregados = true;
  }
  cbxGrupoChange();
}

void TfrmSelUsuario::cbxGrupoChange()
{
  // Without a current entry the code becomes -1 instead of the 0 that an invalid currentData would
  // convert to, which could be taken for a group's code.
  iPvGrupo = cbxGrupo->currentIndex() < 0 ? -1 : cbxGrupo->currentData().toInt();
  Aplica(rGrupo);
}

void TfrmSelUsuario::radRevendaClick()
{
  TClientDataSet* cds = geralPv.Cds(QStringLiteral("cdsRevendaCon"));
  if (!cds->Active())
    cds->Open();
  // Unlike the groups, the box is refilled at each click; without this clear the entries would
  // double. An earlier choice gives way to the signed-in dealership.
  cbxRevenda->clear();
  // The signed-in dealership comes chosen; without it in the list, the last one of its code.
  int iAtual = -1, iDaEmpresa = -1;
  for (cds->First(); !cds->Eof(); cds->Next()) {
    const int iEmpresa = cds->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
    const int iRevenda = cds->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
    if (iRevenda == aplPv.Revenda()) {
      // With rows 1/1, 1/2 and 2/1 (company/dealership) and 1/1 signed in, iAtual ends at 2 and
      // iDaEmpresa at 0, so entry 0 is chosen. With 3/1 signed in, iDaEmpresa stays -1 and entry 2
      // is chosen.
      iAtual = cbxRevenda->count();
      if (iEmpresa == aplPv.Empresa())
        iDaEmpresa = iAtual;
    }
    // Each entry keeps and shows its company and dealership: two dealerships may share a trade name.
    cbxRevenda->addItem(NomeRevenda(iEmpresa, iRevenda, cds->FieldByName(QStringLiteral("NOME_FANTASIA"))->AsString()),
                        QVariantList{iEmpresa, iRevenda});
  }
  // Company, dealership and name of the entry chosen shown whole where the screen leaves room for
  // them; the dialog widens for it and the user list keeps its width.
  cbxRevenda->setCurrentIndex(iDaEmpresa >= 0 ? iDaEmpresa : iAtual);
  cbxRevendaChange();
}

void TfrmSelUsuario::cbxRevendaChange()
{
  // The chosen entry's dealership.
  const QVariantList lRevenda = cbxRevenda->currentData().toList();
  // An entry holds exactly two values, company then dealership. Without a current entry the list
  // is empty and both codes become -1, a pair meant to match no link, which leaves only the chosen
  // logins in the list.
  iPvEmpresaRevenda = lRevenda.size() == 2 ? lRevenda[0].toInt() : -1;
  iPvRevenda = lRevenda.size() == 2 ? lRevenda[1].toInt() : -1;
  Aplica(rRevenda);
}

void TfrmSelUsuario::chkInativosClick() { Aplica(eRegraPv); }

// The common end of the option handlers. The rule is stored first because CarregaUsuarios filters
// by it, and the dataset is reopened so that sign-ins and changes since the last option count.
void TfrmSelUsuario::Aplica(TRegra eRegra)
{
  eRegraPv = eRegra;
  cbxGrupo->setEnabled(eRegra == rGrupo);
  cbxRevenda->setEnabled(eRegra == rRevenda);
  TClientDataSet* cds = geralPv.Cds(QStringLiteral("cdsUsuarioCon"));
  cds->Close();
  cds->Open();
  CarregaUsuarios();
}

// Judges the record the dataset stands on and moves nothing; the caller walks the records.
bool TfrmSelUsuario::PassaRegra(TClientDataSet* cds) const
{
  const bool bAtivo = cds->FieldByName(QStringLiteral("ATIVO"))->AsString() == u"S";
  const bool bInativos = chkInativos->isChecked();
  switch (eRegraPv) {
  case rTodos: return bInativos || bAtivo;
  // A user counts as signed in while the IP column holds a value.
  case rLogados: return (bInativos || bAtivo) && !cds->FieldByName(QStringLiteral("IP"))->IsNull();
  case rAcaoCorretiva:
    return (bInativos || bAtivo) && cds->FieldByName(QStringLiteral("RECEBE_ACAO_CORRETIVA"))->AsString() == u"S";
  case rGrupo:
    // The null test comes first, so a user without a group is never matched through the number a
    // null converts to.
    return (bInativos || bAtivo) && !cds->FieldByName(QStringLiteral("GRUPO"))->IsNull() &&
           cds->FieldByName(QStringLiteral("GRUPO"))->AsInteger() == iPvGrupo;
  // Lets everyone through because the dealership needs the links read by CarregaUsuarios, which
  // tests them, and the inactive users, itself.
  case rRevenda: return true;
  }
  return false;
}

// Needs cdsUsuarioCon open, as Aplica leaves it. The links are read once into a set, which spares
// a query for each user.
void TfrmSelUsuario::CarregaUsuarios()
{
  clbUsuarios->clear();
  // The dealerships of each user.
  QSet<QString> lVinculos;
  TClientDataSet* cdsAux = geralPv.Cds(QStringLiteral("cdsAux"));
  cdsAux->Close();
  cdsAux->SetCommandText(
      QStringLiteral("select EMPRESA, REVENDA, USUARIO from GER_USUARIO_REVENDA order by EMPRESA, REVENDA, USUARIO"));
  cdsAux->Open();
  // The dots keep the codes apart: company 1 with dealership 12 and company 11 with dealership 2
  // would otherwise give the same key for one user.
  for (cdsAux->First(); !cdsAux->Eof(); cdsAux->Next())
    lVinculos.insert(cdsAux->FieldByName(QStringLiteral("EMPRESA"))->AsString() + u'.' +
                     cdsAux->FieldByName(QStringLiteral("REVENDA"))->AsString() + u'.' +
                     cdsAux->FieldByName(QStringLiteral("USUARIO"))->AsString());
  cdsAux->Close();

  QStringList lListados;
  TClientDataSet* cds = geralPv.Cds(QStringLiteral("cdsUsuarioCon"));
  for (cds->First(); !cds->Eof(); cds->Next()) {
    if (!PassaRegra(cds))
      continue;
    // Decides for rRevenda, which PassaRegra does not filter; for the other rules it repeats their
    // own test.
    if (!chkInativos->isChecked() && cds->FieldByName(QStringLiteral("ATIVO"))->AsString() != u"S")
      continue;
    if (radRevenda->isChecked() || eRegraPv == rRevenda) {
      // Built like the keys of the set: company 1, dealership 2 and user 35 give "1.2.35".
      const QString sChave = QStringLiteral("%1.%2.").arg(iPvEmpresaRevenda).arg(iPvRevenda) +
                             cds->FieldByName(QStringLiteral("USUARIO"))->AsString();
      if (!lVinculos.contains(sChave))
        continue;
    }
    lListados << cds->FieldByName(QStringLiteral("LOGIN"))->AsString();
  }
  // Until the method ends no itemChanged reaches the handler, so lPvEscolhidos cannot change while
  // the loop below walks it.
  const QSignalBlocker bloqueio(clbUsuarios);
  const auto adiciona = [this](const QString& sLogin, bool bForaDaOpcao) {
    auto* item = new QListWidgetItem(sLogin);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The state must be set even when unticked: an item without one shows no check box.
    item->setCheckState(lPvEscolhidos.contains(sLogin) ? Qt::Checked : Qt::Unchecked);
    if (bForaDaOpcao) {
      QFont fonte = item->font();
      fonte.setItalic(true);
      item->setFont(fonte);
    }
    clbUsuarios->addItem(item);
  };
  for (const QString& s : lListados)
    adiciona(s, false);
  // The chosen ones the option does not list are shown too: nothing is given that the list does
  // not show.
  bool bForaDaOpcao = false;
  // With ANA and BIA chosen and an option that lists ANA and CID, BIA is added in italics and the
  // label appears. The comparison is exact, so "ana" is not found in "ANA" and gets a row of its
  // own.
  for (const QString& s : lPvEscolhidos)
    if (!lListados.contains(s)) {
      adiciona(s, true);
      bForaDaOpcao = true;
    }
  lblForaDaOpcao->setVisible(bForaDaOpcao);
  // A login shown whole where the screen leaves room for it (30 characters).
  MostraEntradasInteiras(clbUsuarios);
}

// Each row whose state changes fires itemChanged, and that handler brings lPvEscolhidos up to
// date. The rows in italics are included; once unticked they stay in view until the next rebuild.
void TfrmSelUsuario::MarcaTodos(Qt::CheckState Estado)
{
  for (int i = 0; i < clbUsuarios->count(); ++i)
    clbUsuarios->item(i)->setCheckState(Estado);
}

void TfrmSelUsuario::btnMarcaTodosClick() { MarcaTodos(Qt::Checked); }

void TfrmSelUsuario::btnDesmarcaTodosClick() { MarcaTodos(Qt::Unchecked); }

// Reads the rows and not lPvEscolhidos, which gives list order instead of ticking order. Cancelar
// skips this, so lstUsuarios keeps what the last OK left.
void TfrmSelUsuario::btnOkClick()
{
  lstUsuarios.clear();
  for (int i = 0; i < clbUsuarios->count(); ++i)
    if (clbUsuarios->item(i)->checkState() == Qt::Checked)
      lstUsuarios << clbUsuarios->item(i)->text();
  accept();
}

QStringList TfrmSelUsuario::Listados() const
{
  QStringList l;
  for (int i = 0; i < clbUsuarios->count(); ++i)
    l << clbUsuarios->item(i)->text();
  return l;
}

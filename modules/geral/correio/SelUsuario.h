#pragma once
// TfrmSelUsuario ("Seleção de Usuários"): the recipient picker of the internal mail. Lists the
// logins of the users by the checked option (all, signed in, of a group, of a dealership, those
// who receive corrective actions), with or without inactive users, and returns the chosen logins
// in lstUsuarios. What the list shows ticked is what OK gives: a login ticked stays chosen under
// every option until it is unticked, and a chosen login the checked option does not list (typed in
// the recipient box, ticked under another option, or no user's) is listed too, ticked and in
// italics, until it is unticked and the option changes. The caller may open it with logins chosen
// (those of the recipient box).

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class TAplicacao;
class TClientDataSet;
class TdmGeral;

class TfrmSelUsuario : public QDialog
{
  Q_OBJECT
public:
  TfrmSelUsuario(TAplicacao& apl, TdmGeral& geral, QWidget* pPai = nullptr);

  QListWidget* clbUsuarios;
  // Under the list while it shows chosen logins the checked option does not list.
  QLabel* lblForaDaOpcao;
  QRadioButton* radTodos;
  QRadioButton* radLogados;
  QRadioButton* radGrupo;
  QComboBox* cbxGrupo;
  QRadioButton* radRevenda;
  QComboBox* cbxRevenda;
  QRadioButton* rbtAcaoCorretiva;
  QCheckBox* chkInativos;
  QPushButton* btnMarcaTodos;
  QPushButton* btnDesmarcaTodos;
  QPushButton* btnOk;
  QPushButton* btnCancelar;
  // The chosen logins after OK: those ticked, in list order.
  QStringList lstUsuarios;

  // The logins chosen when the picker opens (each once), listed ticked.
  void DefineEscolhidos(const QStringList& lLogins);

  void FormShow();
  void radTodosClick();
  void radLogadosClick();
  void radGrupoClick();
  void cbxGrupoChange();
  void radRevendaClick();
  void cbxRevendaChange();
  void rbtAcaoCorretivaClick();
  void chkInativosClick();
  void btnMarcaTodosClick();
  void btnDesmarcaTodosClick();
  void btnOkClick();
  // The logins listed, in list order (those the checked option lists, and the chosen ones).
  QStringList Listados() const;

protected:
  void showEvent(QShowEvent* pEvento) override;

private:
  // Which users the checked option shows (before the inactive rule of CarregaUsuarios).
  enum TRegra { rTodos, rLogados, rGrupo, rRevenda, rAcaoCorretiva };
  void Aplica(TRegra eRegra);
  void CarregaUsuarios();
  bool PassaRegra(TClientDataSet* cds) const;

  TAplicacao& aplPv;
  TdmGeral& geralPv;
  TRegra eRegraPv = rTodos;
  int iPvGrupo = -1;
  int iPvEmpresaRevenda = -1;
  int iPvRevenda = -1;
  bool bPvGruposCarregados = false;
  // The logins chosen, in the order they were given or ticked.
  QStringList lPvEscolhidos;
  void MarcaTodos(Qt::CheckState Estado);
};

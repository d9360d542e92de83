#pragma once
// TfrmSelUsuario ("Seleção de Usuários"): the recipient picker of the internal mail. Lists the
// logins of the users by the checked option (all, signed in, of a group, of a dealership, those
// who receive corrective actions), with or without inactive users, and returns the checked
// logins in lstUsuarios.

#include <QDialog>
#include <QStringList>

class QCheckBox;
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
  QStringList lstUsuarios;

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
  // The logins listed, in list order.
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
};

#pragma once
// TFrmSobre ("Sobre"): the program's version and build date, the database driver, the time of
// the last search for database update scripts, a link to the release notes (when no browser
// opens, the user is given the address) and, on the tab "Módulos", the version of each
// fiscal-document module library found on the workstation ("ND" for one that is missing or
// answers nothing). Not modal: the main window shows it inside itself, keeps it in FrmSobre while
// it is open, and it frees itself when closed.

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TAplicacao;
class TClientDataSet;
class TDBGridZEP;
class TdmConexao;

class TFrmSobre : public QWidget
{
  Q_OBJECT
public:
  TFrmSobre(TAplicacao& apl, TdmConexao& con, QWidget* pParent = nullptr);
  ~TFrmSobre() override;

  QLabel* Image1;
  QLabel* imgQV;
  QLabel* imgVarrick;
  QLabel* imgTrov;
  QLabel* lblVersao;
  QLabel* lblVerPrograma;
  QLabel* lblDtaComp;
  QLabel* lblDriverConexao;
  QLabel* lblUltimaBuscaScript;
  QPushButton* Button1;
  QTabWidget* PageControl1;
  QWidget* tabBanco;
  QWidget* tabModulo;
  QPushButton* btnAlteracoes;
  TDBGridZEP* grdModulos;
  std::unique_ptr<TClientDataSet> cdsModulos;
  // Opens a page in the browser; false when none opened. The desktop's default browser unless
  // replaced (tests).
  std::function<bool(const QUrl&)> AbreNavegador;

  void FormShow();
  void LimpaModulos();
  void CarregaModulos();
  void btnAlteracoesClick();

  // The query of the last search for update scripts of company 1, in the dialect of the kind.
  static QString ComandoUltimaBusca(const QString& sBancoDados);
  // The release-notes page.
  static QUrl UrlNotasAlteracoes();

protected:
  void showEvent(QShowEvent* pEvento) override;
  void closeEvent(QCloseEvent* pEvento) override;
  // Esc closes the box, as its OK does.
  void keyPressEvent(QKeyEvent* pEvento) override;

private:
  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
};

// The about box while it is open.
extern TFrmSobre* FrmSobre;

// The program's version as the about box shows it.
inline constexpr const char* VersaoProgramaSobre = "5.19";

#pragma once
// TfrmCorreio ("Correio Eletrônico"): the signed-in user's internal mail. Entrada lists the
// received messages (unread and read), Enviados the sent ones the sender has not deleted,
// Lixeira the received ones moved to the trash. Selecting an unread message in Entrada marks
// it read; Excluir moves a received message to the trash, purges it from the trash (right 342,
// confirmed) or hides a sent one from its sender; Nova, Responder and Encaminhar compose in
// TfrmNovaMensagem; Imprimir previews the message of the active tab. Rows are never deleted.
//
// Every action works on the message the grid stands on and the text pane shows. A save or a
// reload of the rows keeps each grid on the message it stood on; one that left the grid (moved
// to the trash) gives its place to the message that follows it.

#include <QWidget>

#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>

class QCheckBox;
class QMdiArea;
class QPlainTextEdit;
class QPrintPreviewDialog;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableView;
class TAplicacao;
class TClientDataSet;
class TDadosCorreio;
class TModeloDataSet;
class TdmGeral;
class TfrmNovaMensagem;
class TfrmOpcoesCorreio;

class TfrmCorreio : public QWidget
{
  Q_OBJECT
public:
  TfrmCorreio(TAplicacao& apl, TdmGeral& geral, QWidget* pPai = nullptr);

  QPushButton* btnNova;
  QPushButton* btnExcluir;
  QPushButton* btnEncaminhar;
  QPushButton* btnOpcoes;
  QPushButton* btnResponder;
  QPushButton* btnReceber;
  QPushButton* btnFechar;
  QPushButton* btnImprimeEmail;
  QCheckBox* ckbTodas;
  QTabWidget* pgeCaixa;
  QWidget* tabEntrada;
  QWidget* tabEnviados;
  QWidget* tabLixeira;
  QTableView* grdEntrada;
  QTableView* grdEnviados;
  QTableView* grdLixeira;
  QPlainTextEdit* mmoMensagem;
  QString CampoIndice;

  void FormShow();
  void btnReceberClick();
  void ckbTodasClick() { btnReceberClick(); }
  void pgeCaixaChange();
  void grdEntradaCellClick(int iLinha);
  void btnNovaClick();
  void btnResponderClick();
  void btnEncaminharClick();
  void btnExcluirClick();
  void btnOpcoesClick();
  // Closes the window (its inner window too, inside the main window); closing frees it.
  void btnFecharClick();
  void btnImprimeEmailClick();

  // The model of a grid (its rows are those its tab shows).
  TModeloDataSet* Modelo(QTableView* grd) const;
  // Beside windows that are not maximised, inside the main window: wide enough for the columns
  // of the grid shown (as far as the area allows), so that it does not scroll sideways. Done on
  // opening and when another tab is shown.
  void AjustaLarguraAGrade();
  // The lines of the message being printed, as written; Imprime wraps each to the page's width.
  QStringList LinhasImpressao;
  QString TituloImpressao;
  // The subject of the message being printed: the printed document's title.
  QString AssuntoImpressao;
  // Lays the printout of a message on the printer's pages; false when it cannot be written.
  bool Imprime(QPrinter& Impressora);
  // Writes the printout to a PDF file; false when the file cannot be written.
  bool GeraPDF(const QString& sArquivo, QString* psErro = nullptr);
  // The preview of the printout (CriaPreviewImpressao), whose "Salvar PDF" writes GeraPDF's file.
  std::unique_ptr<QPrintPreviewDialog> CriaPreview(QPrinter& Impressora);

  // How the modal windows are shown; tests answer them.
  std::function<int(TfrmNovaMensagem&)> ExibeNovaMensagem;
  std::function<int(TfrmOpcoesCorreio&)> ExibeOpcoes;
  std::function<void(TfrmCorreio&)> ExibePreview;

protected:
  void showEvent(QShowEvent* pEvento) override;
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
  QTableView* GradeAtiva() const;
  // The model row the grid stands on; -1 when it stands on none.
  int LinhaMostrada(QTableView* grd) const;
  // The row a command on one message takes; with none, the user is told that the message to be
  // sAcao ("impressa", "excluída" ...) was not found, and -1.
  int LinhaDoComando(QTableView* grd, const char* sAcao) const;
  // Before the rows of a grid are read again: the message it stands on. After: the grid back on
  // it, or on the row that took its place (nothing is marked read, the dataset does not move).
  void GuardaPosicao(QTableView* grd);
  void RestauraPosicao(QTableView* grd);
  // Reloads a grid's rows and fits its columns to titles and values, the last one stretched to the
  // grid's right edge.
  void Recarrega(QTableView* grd);
  // The users' names by code, for the grids' user columns.
  void CarregaNomesUsuarios();
  TClientDataSet* DataSetAtivo() const;
  void MostraMensagem();
  void LinhaAlterada(QTableView* grd, int iLinha);
  void MarcaMensagemLida();
  void AplicaEPermaneceEmEdicao(TClientDataSet* cds);
  QString BuscaNomeUsuario(const QString& sUsuario);
  QString Assinatura(const QString& sNome, const QDateTime& dData) const;
  void Compoe(const QString& sPara, const QString& sAssunto, const QString& sTexto);

  TAplicacao& aplPv;
  TdmGeral& geralPv;
  TDadosCorreio& dadosPv;
  bool bPvMarcando = false;
  QHash<int, QString> hPvNomes;
  // Where each grid stood before its rows were read again: the row and its message's key.
  struct TPosicao
  {
    int iLinha = -1;
    QVariantList lChave;
  };
  QHash<const QTableView*, TPosicao> hPvPosicoes;
};

// The main window's mail command: brings the open mailbox to the front, or opens one.
TfrmCorreio* AbreCorreio(QMdiArea& mdiArea, TAplicacao& apl, TdmGeral& geral);

#pragma once
// TEditSelRegistro: a code edit, a search button and a read-only description in one control.
// It loads the rows of its SELECT once into memory (inactive records hidden on maintenance
// screens); while the user types a code it shows the matching description; on leaving the
// edit it validates the code ("Registro não encontrado!" and an emptied edit for an unknown
// code, unless LiberaInvalidos); the button opens TfrmFindRegistro over the loaded rows.
//
//   auto* edt = new TEditSelRegistro(this);
//   edt->SetConnection(conexao);
//   edt->SetCommandText("select EMPRESA, NOME from GER_EMPRESA");
//   edt->SetFieldIndex("EMPRESA");   // field names as the query returns them
//   edt->SetFieldLabel("NOME");
//   edt->Columns().Add("Empresa", 5, true, "");
//   edt->Columns().Add("Nome", 40, false, "");
//   ... edt->Text() is the validated code, edt->LabelCaption() its description.
// Errors of the query reach the caller of SetText/Carrega; when the user's typing or the
// button caused the load they are shown as an error message.
// TDBEditSelRegistro is the same control bound to a dataset field: it shows the field's code
// and writes a validated code back to it.
//
// Written as JSON by the object marshaller, both controls give only fListaRegsitros,
// fCaption, fFieldIndex and fFieldLabel; a TDBEditSelRegistro reads nothing back.

#include "db/ClientDataSet.h"
#include "db/Marshal.h"
#include "ui/CamposColumns.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class TSQLConnection;
class TfrmFindRegistro;

// Border of the description label.
enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

class TFieldDataLink;

class TEditSelRegistro : public QWidget, public TObjetoJson
{
  Q_OBJECT
public:
  explicit TEditSelRegistro(QWidget* pPai = nullptr);
  ~TEditSelRegistro() override;

  // The object marshaller's view of the control.
  QString ClassName() const override { return QStringLiteral("TEditSelRegistro"); }
  void CamposJson(TCamposJson& Campos) override;
  // A list of records kept for hosts; the control itself does not use it.
  QString ListaRegsitros() const { return fListaRegsitros; }
  void SetListaRegsitros(const QString& s) { fListaRegsitros = s; }

  QLineEdit* EditCampo() const { return fEditCampo; }
  QToolButton* Botao() const { return fButton; }
  QLabel* LabelTexto() const { return fLabelTexto; }

  TSQLConnection* Connection() const { return fConnection; }
  void SetConnection(TSQLConnection* p) { fConnection = p; }
  QString CommandText() const { return fCommandText; }
  void SetCommandText(const QString& s) { fCommandText = s; }
  QString Caption() const { return fCaption; }
  void SetCaption(const QString& s) { fCaption = s; }
  TCamposColumns& Columns() { return fColumns; }
  void SetColumns(const TCamposColumns& c) { fColumns = c; }
  int EditWidth() const { return fEditWidth; }
  void SetEditWidth(int i);
  int EditMaxLength() const { return fEditMaxLength; }
  void SetEditMaxLength(int i);
  QString Text() const { return fTextEdit; }
  void SetText(const QString& s);
  bool LabelVisible() const { return fLabelVisible; }
  void SetLabelVisible(bool b);
  QString LabelCaption() const { return fCaptionTexto; }
  QFont LabelFont() const { return fCaptionFont; }
  void SetLabelFont(const QFont& f);
  TStaticBorderStyle LabelBorderStyle() const { return fLabelBorderStyle; }
  void SetLabelBorderStyle(TStaticBorderStyle e);
  QString MensagemInvalido() const { return fMensagemInvalido; }
  void SetMensagemInvalido(const QString& s) { fMensagemInvalido = s; }
  QString FieldIndex() const { return fFieldIndex; }
  void SetFieldIndex(const QString& s) { fFieldIndex = s; }
  QString FieldLabel() const { return fFieldLabel; }
  void SetFieldLabel(const QString& s) { fFieldLabel = s; }
  bool Enabled() const { return fEnable; }
  void SetEnabled(bool b);
  QString Tecnologia() const { return fTecnologia; }
  void SetTecnologia(const QString& s) { fTecnologia = s; }
  QString BancoDados() const { return fBancoDados; }
  void SetBancoDados(const QString& s) { fBancoDados = s; }
  bool SomenteMaiusculas() const { return fSomenteMaiusculas; }
  void SetSomenteMaiusculas(bool b) { fSomenteMaiusculas = b; }
  QString CampoChave() const { return fCampoChave; }
  void SetCampoChave(const QString& s);

  // The dialog's result (the key, quoted for SQL when the code is textual).
  QString Selecionados;
  QString DescSelecionados;
  // Unknown codes are accepted silently.
  bool LiberaInvalidos = false;

  std::function<void(TEditSelRegistro*)> OnBeforeFind;
  std::function<void(TEditSelRegistro*)> OnAfterFind;
  // Called with the dialog just before it is shown.
  std::function<void(TfrmFindRegistro*)> AntesDeExibir;

  // Upper-case typing per SomenteMaiusculas; the rows load on demand.
  void Open();
  // Forgets the loaded rows; the next demand loads them again.
  void Close();
  // Copies connection, fields, columns (without masks) and statement from another edit
  // whose statement is not empty, then Open.
  void CopiaPropriedades(const TEditSelRegistro* pOrigem);
  // Loads the rows unless already loaded for the current statement.
  void Carrega();
  bool Carregado() const { return fOpen; }
  const TClientDataSet& Registros() const { return *fcdsAux; }

  // The handlers of the code edit and the button (public for hosts that drive them).
  void EditCampoEnter();
  void EditCampoChange();
  virtual void EditCampoExit();
  void ButtonClick();
  // A code typed since it was last validated is validated now, as leaving the edit does, for a
  // command started without leaving it (ui/ConfirmaEdicao.h). False when the code was refused:
  // the user was told and the edit was emptied, with the keyboard in it.
  bool ConfirmaEdicao();

  QSize sizeHint() const override { return QSize(299, 23); }
  QSize minimumSizeHint() const override { return QSize(fEditWidth + 30, 23); }

protected:
  void resizeEvent(QResizeEvent* pEvento) override;
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
  bool DemandaCarga();
  void AtualizaLabel();
  bool PodeBuscar() const;
  // FieldLabel of the row whose FieldIndex equals the code; false when there is none.
  bool BuscaDescricao(const QString& sCodigo, QString& sDescricao) const;
  bool ExecutaDialogo();
  void Posiciona();

  QLineEdit* fEditCampo;
  QToolButton* fButton;
  QLabel* fLabelTexto;
  bool fOpen = false;
  TSQLConnection* fConnection = nullptr;
  QString fCommandText;
  QString fCommandTextAnt;
  QString fCaption = QStringLiteral("Selecione um Registro");
  bool fChaveTipoString = false;
  TCamposColumns fColumns;
  QString fCampoChave;
  QString fFieldLabel;
  int fEditMaxLength = -1;
  int fEditWidth = 42;
  bool fLabelVisible = true;
  QString fTextEdit;
  QString fCaptionTexto;
  QFont fCaptionFont;
  TStaticBorderStyle fLabelBorderStyle = sbsSunken;
  TClientDataSet* fcdsAux;
  QString fMensagemInvalido = QStringLiteral("Registro não encontrado!");
  QString fTecnologia;
  QString fBancoDados;
  QString fFieldIndex;
  bool fEnable = true;
  bool fSomenteMaiusculas = false;
  bool bPvMaiusculas = false; // character case of the code edit, set by Open
  QString fListaRegsitros;
};

// The lookup edit bound to a dataset field: a change of record shows the field's code (with
// its description, without messages or events); a code validated on leaving the edit, or
// chosen with the button, is written to the field, the record going into edit state.
class TDBEditSelRegistro : public TEditSelRegistro
{
  Q_OBJECT
public:
  explicit TDBEditSelRegistro(QWidget* pPai = nullptr);

  QString ClassName() const override { return QStringLiteral("TDBEditSelRegistro"); }

  TClientDataSet* DataSet() const;
  void SetDataSet(TClientDataSet* p);
  QString DataField() const;
  void SetDataField(const QString& s);
  TField* Field() const;

  void EditCampoExit() override;

private:
  void MostraCampo();

  TFieldDataLink* FDataLink;
  bool bPvGravando = false;
};

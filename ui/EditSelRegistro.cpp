/*
 * Looks up a typed or picked code in rows held in memory and shows the matching description beside
 * it. Focus, typing and the button all go through one load step, which runs the SELECT when the
 * statement is new or the rows were closed, then lookups scan the in-memory copy. The typed text
 * and the accepted code are kept apart: the exit step compares them with the rows, and the
 * data-bound form extends that step to write the accepted code to its field. Field names and
 * statement must be set before a lookup can succeed, and the upper-case option takes effect when
 * the control is opened.
 */
#include "ui/EditSelRegistro.h"

#include "app/Dialogos.h"
#include "app/FiltrosSql.h"
#include "app/Texto.h"
#include "db/SQLConnection.h"
#include "db/SQLDataSet.h"
#include "ui/DataLink.h"
#include "ui/FiltroInativo.h"
#include "ui/FindRegistro.h"
#include "ui/FocoJanela.h"
#include "ui/ModeloDataSet.h"
#include "ui/VariaveisComponentes.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace {

// The search glyph of the button.
QIcon IconeBusca()
{
  QPixmap pix(16, 16);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 70, 120), 2));
  p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
  p.setPen(QPen(QColor(40, 70, 120), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(10, 10), QPointF(14, 14));
  return QIcon(pix);
}

// Decides whether codes are compared as free text or restricted to digits while typing, and
// whether the dialog's key is quoted.
bool TipoTextual(TFieldType e)
{
  return e == ftString || e == ftMemo || e == ftWideString || e == ftFixedChar || e == ftWideMemo;
}

// Characters of a numeric code, once "," and "." are left out, are all digits.
bool CodigoNumerico(const QString& s)
{
  for (QChar c : s)
    if (c != QLatin1Char(',') && c != QLatin1Char('.') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
      return false;
  // An empty text passes too. "1.234" is accepted, while "-5" is not, because the minus sign is
  // neither a digit nor a separator.
  return true;
}

} // namespace

TEditSelRegistro::TEditSelRegistro(QWidget* pPai) : QWidget(pPai)
{
  resize(299, 23);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  fcdsAux = new TClientDataSet(this);
  fcdsAux->SetName(QStringLiteral("fcdsAux"));
  fEditCampo = new QLineEdit(this);
  fEditCampo->setObjectName(QStringLiteral("fEditCampo"));
  fButton = new QToolButton(this);
  fButton->setObjectName(QStringLiteral("fButton"));
  fButton->setIcon(IconeBusca());
  // The button takes no focus, so clicking it does not make the edit lose focus and validate a
  // half-typed code before the dialog opens.
  fButton->setFocusPolicy(Qt::NoFocus);
  fLabelTexto = new QLabel(this);
  fLabelTexto->setObjectName(QStringLiteral("fLabelTexto"));
  fLabelTexto->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  fLabelTexto->setIndent(3);
  fCaptionFont = font();
  fLabelTexto->setFont(fCaptionFont);
  SetLabelBorderStyle(sbsSunken);
  setFocusProxy(fEditCampo);
  Posiciona();
  fEditCampo->installEventFilter(this);
  connect(fEditCampo, &QLineEdit::textChanged, this, &TEditSelRegistro::EditCampoChange);
  connect(fEditCampo, &QLineEdit::textEdited, this, [this](const QString& s) {
    // textEdited fires for user typing and not for setText, so this rewrite does not call itself
    // again. setText moves the cursor to the end, hence the saved position is put back for edits
    // in the middle of the text.
    if (bPvMaiusculas && s != s.toUpper()) {
      const int iCursor = fEditCampo->cursorPosition();
      fEditCampo->setText(s.toUpper());
      fEditCampo->setCursorPosition(iCursor);
    }
  });
  connect(fButton, &QToolButton::clicked, this, &TEditSelRegistro::ButtonClick);
}

TEditSelRegistro::~TEditSelRegistro() = default;

// Hands over text properties alone; the connection, columns, widths and loaded rows stay out.
void TEditSelRegistro::CamposJson(TCamposJson& Campos)
{
  Campos.Campo(QStringLiteral("fCommandText"), fCommandText);
  Campos.Campo(QStringLiteral("fCaption"), fCaption);
  Campos.Campo(QStringLiteral("fCampoChave"), fCampoChave);
  Campos.Campo(QStringLiteral("fFieldLabel"), fFieldLabel);
  Campos.Campo(QStringLiteral("fTextEdit"), fTextEdit);
  Campos.Campo(QStringLiteral("fCaptionTexto"), fCaptionTexto);
  Campos.Campo(QStringLiteral("fMensagemInvalido"), fMensagemInvalido);
  Campos.Campo(QStringLiteral("fTecnologia"), fTecnologia);
  Campos.Campo(QStringLiteral("fBancoDados"), fBancoDados);
  Campos.Campo(QStringLiteral("fFieldIndex"), fFieldIndex);
  Campos.Campo(QStringLiteral("fListaRegsitros"), fListaRegsitros);
}

// Lays the parts out from fEditWidth. With the default 42 the button starts at 45 and the label at
// 70, leaving the label 229 of the initial 299 pixels; qMax keeps its width from going negative in
// a narrow control.
void TEditSelRegistro::Posiciona()
{
  fEditCampo->setGeometry(1, 0, fEditWidth, 22);
  fButton->setGeometry(fEditWidth + 3, 0, 23, 22);
  const int iEsquerda = fEditWidth + 28;
  fLabelTexto->setGeometry(iEsquerda, 0, qMax(0, width() - iEsquerda), 21);
  fLabelTexto->setVisible(fLabelVisible);
}

void TEditSelRegistro::resizeEvent(QResizeEvent* pEvento)
{
  QWidget::resizeEvent(pEvento);
  Posiciona();
}

void TEditSelRegistro::SetEditWidth(int i)
{
  fEditWidth = i;
  Posiciona();
}

void TEditSelRegistro::SetEditMaxLength(int i)
{
  fEditMaxLength = i;
  // Zero or a negative length means no limit of its own: 32767 is QLineEdit's default maximum.
  fEditCampo->setMaxLength(i > 0 ? i : 32767);
}

void TEditSelRegistro::SetLabelVisible(bool b)
{
  fLabelVisible = b;
  fLabelTexto->setVisible(b);
}

void TEditSelRegistro::SetLabelFont(const QFont& f)
{
  fCaptionFont = f;
  fLabelTexto->setFont(f);
}

void TEditSelRegistro::SetLabelBorderStyle(TStaticBorderStyle e)
{
  fLabelBorderStyle = e;
  fLabelTexto->setFrameStyle(e == sbsNone     ? QFrame::NoFrame
                             : e == sbsSingle ? QFrame::Box | QFrame::Plain
                                              : QFrame::StyledPanel | QFrame::Sunken);
}

// Switches the edit and the button, leaving the label and the QWidget itself as they are. It is a
// different method from QWidget::setEnabled, which does not update fEnable.
void TEditSelRegistro::SetEnabled(bool b)
{
  if (fEnable == b)
    return;
  fEnable = b;
  fEditCampo->setEnabled(b);
  fButton->setEnabled(b);
}

void TEditSelRegistro::SetCampoChave(const QString& s) { fCampoChave = NormalizaTexto(s); }

// Runs no query. A change of fSomenteMaiusculas reaches the typing handler through this copy, so
// it has no effect until Open is called.
void TEditSelRegistro::Open() { bPvMaiusculas = fSomenteMaiusculas; }

// Clearing fOpen makes Carrega run again even for an unchanged statement. The typed code and its
// description stay on screen.
void TEditSelRegistro::Close()
{
  fOpen = false;
  fcdsAux->Close();
}

void TEditSelRegistro::CopiaPropriedades(const TEditSelRegistro* pOrigem)
{
  if (!pOrigem || pOrigem->fCommandText.isEmpty())
    return;
  fConnection = pOrigem->fConnection;
  fFieldIndex = pOrigem->fFieldIndex;
  fFieldLabel = pOrigem->fFieldLabel;
  fColumns.Clear();
  // The columns are added one by one with an empty last argument, so that the source's masks are
  // left behind.
  for (const TCamposColumn& c : pOrigem->fColumns)
    fColumns.Add(c.Titulo, c.Tamanho, c.CampoChave, QString());
  fCommandText = pOrigem->fCommandText;
  Open();
}

// ---------------------------------------------------------------- rows

void TEditSelRegistro::Carrega()
{
  // Changing the statement is enough to force a reload, since it is compared with the one last
  // loaded.
  if (fCommandText.isEmpty() || (fOpen && fCommandText == fCommandTextAnt))
    return;
  fCommandTextAnt = fCommandText;
  if (fTecnologia.isEmpty())
    fTecnologia = Variaveis().TecnologiaPadrao;
  // Sets fOpen on every way out from here, exceptions included. A failing statement is therefore
  // not run again, with its error message, at each keystroke; it is retried after Close or a
  // change of statement.
  struct TFinal
  {
    TEditSelRegistro* p;
    ~TFinal() { p->fOpen = true; }
  } final{this};
  if (fTecnologia == TecnologiaRemota)
    throw EDatabaseError(QStringLiteral("Conexão remota não disponível."));
  // The filter is applied to a local copy. fCommandText must stay as the host set it, or the
  // comparison with fCommandTextAnt would see a new statement each time.
  QString sComando = fCommandText;
  if (VerificaTelaManutencao(fConnection, fTecnologia, TVarianteFiltroInativo::EditSel))
    sComando = AplicaFiltroInativo(sComando, fConnection, fBancoDados, TVarianteFiltroInativo::EditSel);
  TSQLDataSet sds;
  sds.SetSQLConnection(fConnection);
  sds.ParamCheck = false;
  sds.SetCommandText(sComando);
  sds.Open();
  TPacoteDados pacote;
  // Size is carried over for the two string types and set to 0 for the others.
  for (const TFieldDef& d : sds.Campos())
    pacote.lCampos.push_back(
        TFieldDef{d.Name, d.DataType, d.DataType == ftString || d.DataType == ftWideString ? d.Size : 0});
  sds.LeRestante(pacote.vValores);
  sds.Close();
  fcdsAux->SetData(std::move(pacote));
  fChaveTipoString = TipoTextual(fcdsAux->FieldByName(fFieldIndex)->DataType());
  QString sDescricao;
  // A code may have been in the edit before the rows arrived, so its description is filled in now.
  if (!fEditCampo->text().trimmed().isEmpty() && !fFieldLabel.isEmpty() &&
      BuscaDescricao(fEditCampo->text(), sDescricao)) {
    fLabelTexto->setText(sDescricao);
    fCaptionTexto = sDescricao;
  }
}

// Load step for user actions: turns a load error into a message and a false result. OnBeforeFind
// runs on each demand, even with rows already loaded, so a host can change the statement there and
// Carrega will pick it up.
bool TEditSelRegistro::DemandaCarga()
{
  if (OnBeforeFind)
    OnBeforeFind(this);
  try {
    Carrega();
    return true;
  } catch (const std::exception& e) {
    MensagemDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    return false;
  }
}

// Scans the rows in order and stops at the first match, so the earliest of duplicate codes wins.
// The comparison is exact text: "05" does not find "5", and case and spaces count. sDescricao is
// left untouched when nothing matches, so callers pass an empty string to get a blank label.
bool TEditSelRegistro::BuscaDescricao(const QString& sCodigo, QString& sDescricao) const
{
  if (!fcdsAux->Active())
    return false;
  const TField* pIndice = fcdsAux->FindField(fFieldIndex);
  const TField* pLabel = fcdsAux->FindField(fFieldLabel);
  if (!pIndice || !pLabel)
    return false;
  const TPacoteDados pacote = fcdsAux->Data();
  const int n = int(pacote.lCampos.size());
  // Values lie in one flat vector, row after row: with 3 fields, field 1 of row 2 is at 2 * 3 + 1
  // = 7. Reading them this way leaves the dataset's current record where it is.
  for (int r = 0; r < pacote.Linhas(); ++r)
    if (ValorComoTexto(pacote.vValores[size_t(r) * size_t(n) + size_t(pIndice->Index())]) == sCodigo) {
      sDescricao = ValorComoTexto(pacote.vValores[size_t(r) * size_t(n) + size_t(pLabel->Index())]);
      return true;
    }
  return false;
}

// A lookup needs a code, both field names, a statement and a finished load attempt. Trimming
// serves the emptiness test alone; the lookup itself uses the raw text.
bool TEditSelRegistro::PodeBuscar() const
{
  return !fEditCampo->text().trimmed().isEmpty() && !fFieldIndex.isEmpty() && !fFieldLabel.isEmpty() &&
         !fCommandText.isEmpty() && fOpen;
}

void TEditSelRegistro::AtualizaLabel()
{
  fLabelTexto->setFixedHeight(21);
  fLabelTexto->setVisible(fLabelVisible);
  fLabelTexto->setFont(fCaptionFont);
}

// ---------------------------------------------------------------- edit events

void TEditSelRegistro::EditCampoEnter() { DemandaCarga(); }

// Runs on each text change, whether typed or set by code. It updates the visible label but not
// fTextEdit or fCaptionTexto, which wait for the exit step, so an unfinished code is not reported
// as accepted.
void TEditSelRegistro::EditCampoChange()
{
  DemandaCarga();
  AtualizaLabel();
  if (PodeBuscar()) {
    const QString sTexto = fEditCampo->text();
    if (!fChaveTipoString && !CodigoNumerico(sTexto)) {
      // For a numeric key, "12a" becomes "12". SetText changes the edit, which calls this method
      // again for the shortened text, so the label is already handled and the method can return.
      SetText(sTexto.left(sTexto.size() - 1));
      return;
    }
    QString sDescricao;
    BuscaDescricao(sTexto, sDescricao);
    fLabelTexto->setText(sDescricao);
  } else {
    fLabelTexto->clear();
  }
  AtualizaLabel();
}

// Accepts or refuses the typed code. A known code sets fTextEdit and the description, then calls
// OnAfterFind; an unknown one is kept without a description under LiberaInvalidos, and otherwise
// reported and emptied. An empty edit counts as no code and gives no message.
void TEditSelRegistro::EditCampoExit()
{
  AtualizaLabel();
  if (PodeBuscar()) {
    fTextEdit = fEditCampo->text();
    QString sDescricao;
    if (BuscaDescricao(fTextEdit, sDescricao)) {
      fLabelTexto->setText(sDescricao);
      fCaptionTexto = sDescricao;
      if (OnAfterFind)
        OnAfterFind(this);
    } else {
      fLabelTexto->clear();
      fCaptionTexto.clear();
      if (!LiberaInvalidos) {
        MensagemDlg(fMensagemInvalido, mtError, mbOK);
        fTextEdit.clear();
        {
          // Blocks textChanged, so that emptying the edit does not run EditCampoChange and another
          // load demand.
          QSignalBlocker bloqueio(fEditCampo);
          fEditCampo->clear();
        }
        if (fEditCampo->isEnabled())
          fEditCampo->setFocus();
      }
    }
  } else {
    fLabelTexto->clear();
    fCaptionTexto.clear();
    fTextEdit.clear();
  }
  AtualizaLabel();
}

bool TEditSelRegistro::ConfirmaEdicao()
{
  const QString sTexto = fEditCampo->text();
  // The text already equals the accepted code, so validating again would only repeat the lookup
  // and its events.
  if (sTexto == fTextEdit)
    return true;
  EditCampoExit();
  // A refused code was emptied by the exit step, so the text differs from what was typed. An edit
  // the user cleared stays empty and counts as confirmed.
  return fEditCampo->text() == sTexto;
}

void TEditSelRegistro::SetText(const QString& s)
{
  AtualizaLabel();
  // Stored as the accepted code without validation, so ConfirmaEdicao has nothing to check after a
  // SetText.
  fTextEdit = s;
  // If the text differs, textChanged runs EditCampoChange, which loads the rows on demand. The
  // lookup below therefore has to come after this line; with an unchanged text no signal fires and
  // it uses whatever is loaded.
  fEditCampo->setText(s);
  fLabelTexto->clear();
  fCaptionTexto.clear();
  QString sDescricao;
  if (PodeBuscar() && BuscaDescricao(s, sDescricao)) {
    fLabelTexto->setText(sDescricao);
    fCaptionTexto = sDescricao;
  }
  AtualizaLabel();
}

void TEditSelRegistro::ButtonClick()
{
  if (!DemandaCarga())
    return;
  AtualizaLabel();
  if (fOpen && ExecutaDialogo()) {
    QString sChave = Selecionados;
    // Undoes the SQL quoting that ExecutaDialogo put on a textual key: 'D''AVILA' goes into the
    // edit as D'AVILA, the form in which the rows hold it.
    if (fChaveTipoString && sChave.size() >= 2 && sChave.startsWith(QLatin1Char('\'')) &&
        sChave.endsWith(QLatin1Char('\'')))
      sChave = sChave.mid(1, sChave.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    fEditCampo->setText(sChave);
    // Called directly because choosing a record need not move the focus. The call is virtual, so
    // the data-bound form also writes its field here.
    EditCampoExit();
  }
}

// Watches the edit's focus without consuming the events, so QLineEdit still handles them itself.
bool TEditSelRegistro::eventFilter(QObject* pObjeto, QEvent* pEvento)
{
  if (pObjeto == fEditCampo) {
    if (pEvento->type() == QEvent::FocusIn)
      EditCampoEnter();
    else if (pEvento->type() == QEvent::FocusOut && FocoDentroDaJanela(static_cast<QFocusEvent*>(pEvento)))
      // Leaving the edit within its window; another window taking the focus (a dialog, the
      // error box itself) is no exit.
      EditCampoExit();
  }
  return QWidget::eventFilter(pObjeto, pEvento);
}

// ---------------------------------------------------------------- dialog

bool TEditSelRegistro::ExecutaDialogo()
{
  TfrmFindRegistro dlg(this);
  MarcaDonoNaoVisual(&dlg);
  dlg.setWindowTitle(fCaption);
  dlg.SelecaoMultipla = false;

  // The key: the first column marked as the code.
  fCampoChave.clear();
  // The key field name comes from the column's title, normalized, and replaces whatever
  // SetCampoChave stored. With no marked column pChave stays null and an accepted dialog yields an
  // empty key.
  for (const TCamposColumn& c : fColumns)
    if (c.CampoChave) {
      fCampoChave = NormalizaTexto(c.Titulo);
      break;
    }
  const TPacoteDados pacote = fcdsAux->Data();
  dlg.MontaCamposConsulta(fColumns, pacote.lCampos);
  TClientDataSet* cds = dlg.cdsConsRegistro;
  std::vector<QVariantList> lLinhas = dlg.LinhasDoPacote(pacote, 0);
  TField* pChave = fCampoChave.isEmpty() ? nullptr : cds->FindField(fCampoChave);
  dlg.AcrescentaLinhas(lLinhas, pChave ? std::vector<int>{pChave->Index()} : std::vector<int>{});
  cds->DisableControls();
  if (pChave && !fEditCampo->text().isEmpty()) {
    bool bAchou = false;
    // Opens the dialog on the record of the code now in the edit, or on the first one when the
    // code is not among the rows.
    for (; !cds->Eof() && !bAchou;)
      if (!(bAchou = pChave->AsString() == fEditCampo->text()))
        cds->Next();
    if (!bAchou)
      cds->First();
  }
  cds->EnableControls();

  if (AntesDeExibir)
    AntesDeExibir(&dlg);
  bool bResultado = false;
  if (dlg.exec() == QDialog::Accepted) {
    const QString sChave = pChave && !cds->IsEmpty() ? pChave->AsString() : QString();
    // Textual keys are quoted for use in SQL; an empty key stays empty instead of becoming a pair
    // of quotes.
    Selecionados = fChaveTipoString && !sChave.isEmpty() ? QuotedStr(sChave) : sChave;
    DescSelecionados.clear();
    bResultado = true;
  }
  dlg.FinalizaSelecao();
  return bResultado;
}

// ---------------------------------------------------------------- data-aware form

TDBEditSelRegistro::TDBEditSelRegistro(QWidget* pPai) : TEditSelRegistro(pPai)
{
  FDataLink = new TFieldDataLink(this);
  FDataLink->OnDataChange = [this] { MostraCampo(); };
}

TClientDataSet* TDBEditSelRegistro::DataSet() const { return FDataLink->DataSet(); }

void TDBEditSelRegistro::SetDataSet(TClientDataSet* p) { FDataLink->SetDataSet(p); }

QString TDBEditSelRegistro::DataField() const { return FDataLink->FieldName(); }

void TDBEditSelRegistro::SetDataField(const QString& s) { FDataLink->SetFieldName(s); }

TField* TDBEditSelRegistro::Field() const { return FDataLink->Field(); }

// Shows the field's value as an accepted code, or empties the control when there is no field.
// Changes reported while EditCampoExit is writing are ignored, so they cannot overwrite the code
// on its way to the field.
void TDBEditSelRegistro::MostraCampo()
{
  if (bPvGravando)
    return;
  TField* f = FDataLink->Field();
  SetText(f ? f->AsString() : QString());
}

void TDBEditSelRegistro::EditCampoExit()
{
  TEditSelRegistro::EditCampoExit();
  TField* f = FDataLink->Field();
  // An unchanged code leaves the record alone, so merely passing through the edit does not put it
  // into edit state.
  if (!f || f->AsString() == Text())
    return;
  bPvGravando = true;
  // Lowers the flag on every way out, including the early return and an exception; left raised, it
  // would stop the control from following the dataset.
  struct TFim
  {
    bool& b;
    ~TFim() { b = false; }
  } fim{bPvGravando};
  try {
    if (!FDataLink->Edit())
      return;
    // An empty code is stored through Clear rather than as an empty text, which a numeric field
    // could not convert.
    if (Text().isEmpty())
      f->Clear();
    else
      f->SetAsString(Text());
  } catch (const std::exception& e) {
    // A code the field cannot hold (accepted with LiberaInvalidos): the field keeps its value.
    MensagemDlg(QString::fromUtf8(e.what()), mtError, mbOK);
  }
}

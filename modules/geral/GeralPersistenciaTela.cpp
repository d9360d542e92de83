// Screen text, controls, bound statements and the wait window of the screen persistence.
#include "modules/geral/GeralPersistencia.h"

#include "app/Aplicacao.h"
#include "app/DialetoBanco.h"
#include "app/Dialogos.h"
#include "db/Conexao.h"
#include "db/Marshal.h"
#include "db/SQLDataSet.h"
#include "ui/ConfiguracaoControles.h"
#include "ui/DBComboBoxZEP.h"
#include "ui/DatePicker.h"
#include "ui/EditSelRegistro.h"
#include "ui/cxGridView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>

#include <limits>
#include <stdexcept>

namespace GeralPersistencia {

// Opens a text whose values are escaped; LeEntrada takes the values of a text without it as they
// stand. It ends in ";;", so even the first real entry has that separator before its key. Stored
// texts depend on it, so changing it would leave their escapes undecoded.
const QString sMarcaTexto = QStringLiteral("#V2||1;;");

// ---------------------------------------------------------------- screen text

QString Codifica(const QString& sValor)
{
  QString s;
  s.reserve(sValor.size());
  for (QChar c : sValor) {
    if (c == QLatin1Char('\\'))
      s += QStringLiteral("\\\\");
    else if (c == QLatin1Char('|'))
      s += QStringLiteral("\\p");
    else if (c == QLatin1Char(';'))
      s += QStringLiteral("\\s");
    else
      s += c;
  }
  return s;
}

QString Decodifica(const QString& sValor)
{
  QString s;
  s.reserve(sValor.size());
  // Reads left to right, taking each escape as a pair. Separate replacements would go wrong on
  // \\s, an escaped backslash followed by a plain s, which must give \s and not a semicolon.
  for (qsizetype i = 0; i < sValor.size(); ++i) {
    const QChar c = sValor[i];
    // A backslash at the very end has no partner and is kept as it is.
    if (c != QLatin1Char('\\') || i + 1 >= sValor.size()) {
      s += c;
      continue;
    }
    const QChar p = sValor[++i];
    // Any other character after the backslash stands for itself, which is also how a doubled
    // backslash becomes one.
    s += p == QLatin1Char('p') ? QLatin1Char('|') : p == QLatin1Char('s') ? QLatin1Char(';') : p;
  }
  return s;
}

void AcrescentaEntrada(QString& sTexto, const QString& sChave, const QString& sValor)
{
  // The marker goes in with the first entry, so a screen without entries keeps an empty text.
  // Starting with edX = a;b gives #V2||1;;edX||a\sb;; as the whole text. Only the value is
  // escaped; the key is written as it is.
  if (sTexto.isEmpty())
    sTexto = sMarcaTexto;
  sTexto += sChave + QStringLiteral("||") + Codifica(sValor) + QStringLiteral(";;");
}

bool LeEntrada(const QString& sTexto, const QString& sChave, QString& sValor)
{
  const QString sProcura = sChave + QStringLiteral("||");
  qsizetype p = -1;
  // A text without the marker may begin directly with the key; every other entry must be preceded
  // by ";;". That keeps a search for Nome from matching inside edNome.
  if (sTexto.startsWith(sProcura))
    p = 0;
  else {
    const qsizetype q = sTexto.indexOf(QStringLiteral(";;") + sProcura);
    if (q >= 0)
      p = q + 2;
  }
  if (p < 0)
    return false;
  const qsizetype a = p + sProcura.size();
  // An entry without its closing ";;" counts as absent. On every false return sValor is left as
  // the caller had it.
  const qsizetype b = sTexto.indexOf(QStringLiteral(";;"), a);
  if (b < 0)
    return false;
  const QString sBruto = sTexto.mid(a, b - a);
  sValor = sTexto.startsWith(sMarcaTexto) ? Decodifica(sBruto) : sBruto;
  return true;
}

// ---------------------------------------------------------------- controls

namespace {

bool ListaMarcavel(const QListWidget* l)
{
  // One item with a check state is enough. A list with no items yet is therefore taken as a plain
  // list, so the class of a control can change with its contents.
  for (int i = 0; i < l->count(); ++i)
    if (l->item(i)->data(Qt::CheckStateRole).isValid())
      return true;
  return false;
}

QStringList Itens(QObject* o, TClasse c)
{
  QStringList l;
  // The order of buttons() is the one ValorControle numbers and AplicaValor reads, so an index
  // means the same button in all three.
  if (c == cGrupoRadio)
    for (QAbstractButton* b : static_cast<QButtonGroup*>(o)->buttons())
      l << b->text();
  else if (c == cCombo)
    for (int i = 0; i < static_cast<QComboBox*>(o)->count(); ++i)
      l << static_cast<QComboBox*>(o)->itemText(i);
  return l;
}

int LeInteiro(const QString& s)
{
  bool bOk = false;
  // Blanks around the number are accepted, but an empty string raises. The radio group and spin
  // box cases test for empty first; the combo box case does not.
  const int i = s.trimmed().toInt(&bOk);
  if (!bOk)
    throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(s).toStdString());
  return i;
}

} // namespace

TClasse Classe(const QObject* o)
{
  // The order of the tests matters: the special controls come before the general Qt classes, so
  // one that would also pass a later cast keeps its own class.
  if (qobject_cast<const TEditSelRegistro*>(o))
    return cEditSel;
  if (qobject_cast<const TDatePicker*>(o))
    return cData;
  if (qobject_cast<const QLineEdit*>(o))
    return cEdit;
  if (qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QTextEdit*>(o))
    return cMemo;
  if (qobject_cast<const QButtonGroup*>(o))
    return cGrupoRadio;
  // A TDBComboBoxZEP is deliberately not a plain combo box, so its index is neither saved nor
  // restored as one.
  if (qobject_cast<const QComboBox*>(o) && !qobject_cast<const TDBComboBoxZEP*>(o))
    return cCombo;
  if (qobject_cast<const QCheckBox*>(o))
    return cCheckBox;
  if (auto* l = qobject_cast<const QListWidget*>(o))
    return ListaMarcavel(l) ? cListaMarcavel : cLista;
  if (qobject_cast<const QSpinBox*>(o))
    return cSpin;
  if (qobject_cast<const TClientDataSet*>(o))
    return cDataSet;
  return cNenhuma;
}

std::vector<QObject*> Componentes(QObject* PForm)
{
  std::vector<QObject*> l;
  for (QObject* o : PForm->findChildren<QObject*>()) {
    // The object name is the key in the stored text, so a component without one could not be found
    // again.
    if (o->objectName().isEmpty())
      continue;
    // Widgets inside a value control, a grid or a grid view (their own edits and tables) belong
    // to it.
    bool bInterno = false;
    // Climbs from the component towards the form and stops at the first owner that counts as a
    // control or grid. The line edit inside a QSpinBox is dropped this way. A dataset as parent
    // does not hide its children.
    for (QObject* p = o->parent(); p && p != PForm && !bInterno; p = p->parent())
      bInterno = (Classe(p) != cNenhuma && Classe(p) != cDataSet) || qobject_cast<TcxCustomGridView*>(p) ||
                 qobject_cast<QTableView*>(p);
    if (!bInterno)
      l.push_back(o);
  }
  return l;
}

QString ValorControle(QObject* o, TClasse c)
{
  // These strings are the stored format; AplicaValor must be able to read back whatever is
  // produced here.
  switch (c) {
  case cEdit: return static_cast<QLineEdit*>(o)->text();
  case cMemo: {
    const QString s = qobject_cast<QPlainTextEdit*>(o) ? static_cast<QPlainTextEdit*>(o)->toPlainText()
                                                       : static_cast<QTextEdit*>(o)->toPlainText();
    // Line breaks are stored as CR LF, and AplicaValor turns them back before filling the control.
    return QString(s).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  }
  case cGrupoRadio: {
    auto* g = static_cast<QButtonGroup*>(o);
    // Without a checked button indexOf finds nothing and gives -1, which AplicaValor reads as
    // "uncheck all".
    return QString::number(g->buttons().indexOf(g->checkedButton()));
  }
  case cCombo: return QString::number(static_cast<QComboBox*>(o)->currentIndex());
  case cCheckBox: return static_cast<QCheckBox*>(o)->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
  case cSpin: return QString::number(static_cast<QSpinBox*>(o)->value());
  case cData: {
    const QDate d = static_cast<TDatePicker*>(o)->Date();
    // An empty date is stored as an empty string, and AplicaValor then leaves the picker as it is.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
  }
  case cLista: return ConfiguracaoControles::TextoDaLista(static_cast<QListWidget*>(o));
  case cEditSel: return static_cast<TEditSelRegistro*>(o)->Text();
  default: return QString();
  }
}

QString Rotulo(const QObject* o)
{
  // The text shown for the control in the change log: its HelpKeyword property when filled,
  // otherwise its object name.
  const QString s = o->property("HelpKeyword").toString().trimmed();
  return s.isEmpty() ? o->objectName() : s;
}

QString TextoItem(QObject* o, TClasse c, int i)
{
  const QStringList l = Itens(o, c);
  // An index outside the present items gives an empty text; this happens when the list has become
  // shorter since the value was stored.
  return i >= 0 && i < l.size() ? l[i] : QString();
}

TClientDataSet* DataSetDaGrade(QObject* o)
{
  if (auto* v = qobject_cast<TcxGridTableView*>(o))
    return v->DataSet();
  // A table over another kind of model has no dataset to give, so the result is null and SalvaTela
  // goes on to treat the object as an ordinary control.
  if (auto* t = qobject_cast<QTableView*>(o))
    if (auto* m = qobject_cast<TModeloDataSet*>(t->model()))
      return m->DataSet();
  return nullptr;
}

void CarregaDataSet(TClientDataSet* cds, const QString& sJson)
{
  QString sErro;
  {
    cds->DisableControls();
    // Turns the controls back on at the end of the inner block, whether or not the read failed,
    // and so before the error dialog opens below.
    struct TReativa
    {
      TClientDataSet* cds;
      ~TReativa() { cds->EnableControls(); }
    } reativa{cds};
    try {
      // A closed dataset is created from its field definitions before the JSON is read into it;
      // one that is already open is used as it is.
      if (!cds->Active() && !cds->FieldDefs().empty())
        cds->CreateDataSet();
      TSuperRttiContext().FromJson(QJsonValue(sJson), cds);
    } catch (const EDatabaseError& e) {
      sErro = e.Mensagem();
    } catch (const std::exception& e) {
      sErro = QString::fromUtf8(e.what());
    }
  }
  if (!sErro.isEmpty())
    MensagemDlg(QStringLiteral("Os dados gravados da grade [%1] não puderam ser lidos; a grade ficou como estava. %2")
                    .arg(cds->Name(), sErro),
                mtError, mbOK);
}

void AplicaValor(QObject* o, TClasse c, const QString& sValor, const QString& sTexto)
{
  switch (c) {
  case cEdit: static_cast<QLineEdit*>(o)->setText(sValor); break;
  case cMemo: {
    const QString s = QString(sValor).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (auto* p = qobject_cast<QPlainTextEdit*>(o))
      p->setPlainText(s);
    else
      static_cast<QTextEdit*>(o)->setPlainText(s);
    break;
  }
  case cGrupoRadio: {
    const QList<QAbstractButton*> l = static_cast<QButtonGroup*>(o)->buttons();
    // An empty value selects the first button; text that is not a number raises.
    const int i = sValor.isEmpty() ? 0 : LeInteiro(sValor);
    if (i >= 0 && i < l.size())
      l[i]->setChecked(true);
    else if (auto* g = static_cast<QButtonGroup*>(o); g->checkedButton()) {
      // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
      // for that one step. This is how a stored "-1" restores a group with nothing selected.
      g->setExclusive(false);
      g->checkedButton()->setChecked(false);
      g->setExclusive(true);
    }
    break;
  }
  // "-1" clears the selection. An empty or non-numeric value raises, which CarregaConfTelaPeriodo
  // catches for combo boxes.
  case cCombo: static_cast<QComboBox*>(o)->setCurrentIndex(LeInteiro(sValor)); break;
  case cCheckBox: static_cast<QCheckBox*>(o)->setChecked(sValor == QLatin1String("True")); break;
  case cListaMarcavel: {
    auto* l = static_cast<QListWidget*>(o);
    for (int i = 0; i < l->count(); ++i) {
      QString sItem;
      // The items are read from the whole text, not from sValor. An item without an entry leaves
      // sItem empty and is unchecked.
      LeEntrada(sTexto, o->objectName() + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'), sItem);
      l->item(i)->setCheckState(sItem == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
    }
    break;
  }
  case cSpin:
    if (!sValor.isEmpty())
      static_cast<QSpinBox*>(o)->setValue(LeInteiro(sValor));
    break;
  case cData:
    if (!sValor.isEmpty()) {
      // Only the first ten characters count, so "05/03/2024 10:30" is read as 05/03/2024; anything
      // that is no date in that order raises.
      const QDate d = QDate::fromString(sValor.left(10), QStringLiteral("dd/MM/yyyy"));
      if (!d.isValid())
        throw std::runtime_error(QStringLiteral("'%1' is not a valid date").arg(sValor).toStdString());
      static_cast<TDatePicker*>(o)->SetDate(d);
    }
    break;
  case cLista: ConfiguracaoControles::PoeLinhas(static_cast<QListWidget*>(o), sValor); break;
  case cEditSel: static_cast<TEditSelRegistro*>(o)->SetText(sValor); break;
  case cDataSet:
    if (!sValor.isEmpty())
      CarregaDataSet(static_cast<TClientDataSet*>(o), sValor);
    break;
  default: break;
  }
}

// ---------------------------------------------------------------- statements

namespace {

void Prepara(TSQLDataSet& sds, TdmConexao& con, const QString& sComando, const QVariantList& lValores)
{
  sds.SetSQLConnection(con.SQLConnection());
  sds.SetCommandText(sComando);
  // The first value goes to P1, the second to P2 and so on, so statements must number their
  // parameters without gaps in the order of the list. The command text is set before, as the
  // parameters are looked up by name in it.
  for (int i = 0; i < lValores.size(); ++i)
    sds.Params().ParamByName(QStringLiteral("P%1").arg(i + 1)).SetValue(lValores[i]);
}

} // namespace

TPacoteDados Consulta(TdmConexao& con, const QString& sComando, const QVariantList& lValores)
{
  TSQLDataSet sds;
  Prepara(sds, con, sComando, lValores);
  sds.Open();
  TPacoteDados pacote;
  pacote.lCampos = sds.Campos();
  // All rows are copied into the packet before the statement is closed, so the caller can run
  // further statements while it works through the result.
  sds.LeRestante(pacote.vValores);
  sds.Close();
  return pacote;
}

int Executa(TdmConexao& con, const QString& sComando, const QVariantList& lValores)
{
  TSQLDataSet sds;
  Prepara(sds, con, sComando, lValores);
  return sds.ExecSQL();
}

namespace {

// The largest value of a column of numbers (0 without rows or with only nulls); false when a
// value is not a number.
bool MaiorDoPacote(const TPacoteDados& p, qint64& iMaior)
{
  iMaior = 0;
  for (const QVariant& v : p.vValores) {
    if (v.isNull())
      continue;
    bool bOk = false;
    const qint64 i = v.toLongLong(&bOk);
    if (!bOk)
      return false;
    // Starting from 0, negative numbers also leave the result at 0.
    iMaior = qMax(iMaior, i);
  }
  return true;
}

} // namespace

int ProximoId(TdmConexao& con, const QString& sTabela)
{
  const TDialetoBanco& dialeto = TDialetoBanco::DoTipo(con.Aplicacao().BancoDados());
  // Every table used here needs a sequence named GEN_ plus the table name. The name is joined into
  // the SQL, since an identifier cannot be bound, so callers must pass a fixed table name.
  const QString sSequencia = QStringLiteral("GEN_") + sTabela;
  const auto Falha = [&] {
    return EDatabaseError(QStringLiteral("A sequência %1 não deu um identificador válido.").arg(sSequencia));
  };
  qint64 iId = 0, iMaiorTabela = 0;
  // Draws a value and compares it with the table's largest ID. If the draw gives 5 and the table
  // already holds 120, the sequence is advanced by 120 - 5 + 1 = 116 and yields 121.
  if (!MaiorDoPacote(Consulta(con, dialeto.ProximoValorSequencia(sSequencia)), iId) ||
      !MaiorDoPacote(Consulta(con, QStringLiteral("select max(ID) from ") + sTabela), iMaiorTabela))
    throw Falha();
  // A table that held rows before its sequence existed: the sequence is moved past its largest
  // ID in one draw. Every value still comes from a draw of its own, so workstations catching up
  // at the same time never share one.
  if (iId <= iMaiorTabela &&
      !MaiorDoPacote(Consulta(con, dialeto.AvancaSequencia(sSequencia, iMaiorTabela - iId + 1)), iId))
    throw Falha();
  // Checked again because the advance may still have given no usable value: the ID must lie above
  // the table's largest and fit the int that is returned.
  if (iId <= iMaiorTabela || iId > std::numeric_limits<int>::max())
    throw Falha();
  return int(iId);
}

// If the connection is already in a transaction, this object only joins it: neither Confirma nor
// the destructor ends it, and the outer owner decides.
TTransacao::TTransacao(TdmConexao& con) : con(con), bPropria(!con.EmTransacao())
{
  if (bPropria && !con.IniciaTransacao())
    throw EDatabaseError(con.GetMensagemErro());
}

TTransacao::~TTransacao()
{
  // Reached unconfirmed after an early return, an exception or a failed commit. EmTransacao is
  // asked first, so no rollback is sent once the transaction has ended.
  if (bPropria && !bConfirmada && con.EmTransacao())
    con.RollbackTransacao();
}

void TTransacao::Confirma()
{
  if (bPropria && !con.ComitaTransacao())
    throw EDatabaseError(con.GetMensagemErro());
  // Set only after the commit has worked, so a failed commit still leads to the rollback in the
  // destructor.
  bConfirmada = true;
}

// ---------------------------------------------------------------- wait window

TJanelaAguarde::TJanelaAguarde(bool bExibe, const QString& sTexto, const QRect& rLabel, int iFonte)
{
  if (!bExibe)
    return;
  // It has no parent, so it is a window of its own, owned by pJanela; the frame and the label are
  // its children and are deleted with it.
  pJanela = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
  pJanela->setObjectName(QStringLiteral("frmAguarde"));
  pJanela->resize(500, 200);
  auto* forma = new QFrame(pJanela.get());
  forma->setObjectName(QStringLiteral("Shape1"));
  forma->setGeometry(0, 0, 500, 200);
  forma->setFrameStyle(QFrame::Box | QFrame::Plain);
  auto* lbl = new QLabel(sTexto, pJanela.get());
  lbl->setObjectName(QStringLiteral("lblAguarde"));
  lbl->setGeometry(rLabel);
  lbl->setAlignment(Qt::AlignCenter);
  lbl->setWordWrap(true);
  lbl->setAttribute(Qt::WA_TranslucentBackground);
  QFont f = lbl->font();
  f.setPointSize(iFonte);
  lbl->setFont(f);
  if (const QScreen* tela = QGuiApplication::primaryScreen()) {
    const QRect r = tela->availableGeometry();
    // Half of the 500 by 200 size is taken from the screen's centre: with the centre at 960, 540
    // the window's corner goes to 710, 440.
    pJanela->move(r.center() - QPoint(250, 100));
  }
  pJanela->show();
  // The caller goes straight on with its work without returning to the event loop, so the window
  // is painted here; otherwise it could stay blank.
  pJanela->repaint();
}

TJanelaAguarde::~TJanelaAguarde()
{
  pJanela.reset();
  // Lets the windows underneath repaint after the wait window has gone. Other pending events are
  // handled here too, and this runs even when no window was shown.
  QApplication::processEvents();
}

} // namespace GeralPersistencia

// Per-user defaults of a form's input controls, kept in GER_DEFAULT (one row per company,
// dealership, form and user, counter 0), and the read-only switch of a form's data controls.
//
// Defaults text (CONFIGURACAO): entries "name||value;;" for the controls under a panel, walked
// into group boxes, panels, tab widgets and their pages; no escaping (the suite's other programs
// read these rows), so a value holding ";;" or ending in ";" is not stored. Values:
//   line edit, memo                 its text
//   radio group (a group box of     the index of its checked radio button among them (-1: none)
//   radio buttons)
//   combo box                       item index; a lookup combo (items carrying key values):
//                                   the key value of the chosen item
//   check box                       "True" / "False"
//   spin box                        its value
//   check list (checkable items)    one entry per item, "name[index]||True;;" or "...False;;"
//   date picker, date edit          the date ("dd/mm/yyyy", with " HH:mm:ss" when not midnight)
//   list                            its lines, each followed by CR LF
//   record-picker edit              its code
#include "updater/Menu.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/Dialogos.h"
#include "db/ClientDataSet.h"
#include "modules/geral/Geral.h"
#include "ui/ConfiguracaoControles.h"
#include "ui/DBComboBoxZEP.h"
#include "ui/DataLink.h"
#include "ui/DatePicker.h"
#include "ui/EditSelRegistro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

using namespace ConfiguracaoControles;

namespace {

QString TextoBool(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

QString TextoData(const QDateTime& dt)
{
  if (!dt.isValid())
    return QString();
  QString s = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
  if (dt.time() != QTime(0, 0))
    s += u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
  return s;
}

// A text that is no date gives an invalid date-time.
QDateTime LeData(const QString& sValor)
{
  for (const char* sFormato : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy"}) {
    const QDateTime dt = LeDataHoraFormato(sValor.trimmed(), QString::fromLatin1(sFormato));
    if (dt.isValid())
      return dt;
  }
  return QDateTime();
}

// The radio buttons of a radio group, in child order; empty for a plain group box.
QList<QRadioButton*> Radios(const QWidget* w)
{
  if (!qobject_cast<const QGroupBox*>(w))
    return {};
  return w->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// A lookup combo: its items carry key values.
bool EhLookup(const QComboBox* cbx)
{
  for (int i = 0; i < cbx->count(); ++i)
    if (cbx->itemData(i).isValid())
      return true;
  return false;
}

bool ItensMarcaveis(const QListWidget* lista)
{
  for (int i = 0; i < lista->count(); ++i)
    if (lista->item(i)->data(Qt::CheckStateRole).isValid())
      return true;
  return false;
}

// A control bound to a dataset field.
bool EhDataAware(const QWidget* w) { return w->findChild<TFieldDataLink*>(QString(), Qt::FindDirectChildrenOnly); }

// Read-only for the controls that have no such state of their own: they take no click and no
// focus, and keep their look.
void DefineSomenteLeitura(QWidget* w, bool bSomenteLeitura)
{
  static const char* sFoco = "eisFocoOriginal";
  if (bSomenteLeitura && !w->property(sFoco).isValid())
    w->setProperty(sFoco, int(w->focusPolicy()));
  w->setAttribute(Qt::WA_TransparentForMouseEvents, bSomenteLeitura);
  if (bSomenteLeitura)
    w->setFocusPolicy(Qt::NoFocus);
  else if (w->property(sFoco).isValid())
    w->setFocusPolicy(Qt::FocusPolicy(w->property(sFoco).toInt()));
  w->setProperty("readOnly", bSomenteLeitura);
}

} // namespace

// ---- GER_DEFAULT -------------------------------------------------------------------------------------

namespace {

// The user's defaults row of the form: open on dmGeral.cdsDefault.
TClientDataSet* AbreDefault(TdmGeral& geral, const TAplicacao& apl, const QWidget* PForm)
{
  TClientDataSet* cds = geral.Cds(QStringLiteral("cdsDefault"));
  cds->Close();
  const auto parametro = [cds](const char* sNome, const QVariant& v) {
    TParam* p = cds->Params().FindParam(QString::fromLatin1(sNome));
    if (!p)
      p = &cds->Params().CreateParam(v.typeId() == QMetaType::QString ? ftString : ftInteger,
                                     QString::fromLatin1(sNome));
    p->SetValue(v);
  };
  parametro("EMPRESA", apl.Empresa());
  parametro("REVENDA", apl.Revenda());
  parametro("FORMULARIO", PForm->objectName());
  parametro("USUARIO", apl.Usuario());
  parametro("CONTADOR", 0);
  // The query also serves the stored schedules (counters below a limit); null here: only the
  // defaults row of counter 0.
  parametro("CONTADOR1", QVariant());
  cds->Open();
  return cds;
}

} // namespace

void TfrmMenu::GravaDefault(QWidget* PForm, QWidget* PPai, bool PGravar)
{
  const TAplicacao& apl = *pPvAplicacao;
  TClientDataSet* cds = AbreDefault(*pPvGeral, apl, PForm);
  if (!PGravar) {
    if (!cds->IsEmpty())
      cds->Delete();
    return;
  }
  Config.clear();
  try {
    ObjetoToDefault(PForm, PPai);
  } catch (const EValorNaoGuardavel& e) {
    // The stored defaults stay as they were.
    MensagemDlg(e.Mensagem(), mtWarning, mbOK);
    return;
  }
  if (cds->IsEmpty())
    cds->Append();
  else
    cds->Edit();
  cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(apl.Empresa());
  cds->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(apl.Revenda());
  cds->FieldByName(QStringLiteral("FORMULARIO"))->SetAsString(PForm->objectName());
  cds->FieldByName(QStringLiteral("USUARIO"))->SetAsInteger(apl.Usuario());
  cds->FieldByName(QStringLiteral("CONTADOR"))->SetAsInteger(0);
  cds->FieldByName(QStringLiteral("CONFIGURACAO"))->SetAsString(Config);
  cds->Post();
}

void TfrmMenu::RestauraDefault(QWidget* PForm, QWidget* PPai)
{
  TClientDataSet* cds = AbreDefault(*pPvGeral, *pPvAplicacao, PForm);
  if (cds->IsEmpty())
    return;
  Config = cds->FieldByName(QStringLiteral("CONFIGURACAO"))->AsString();
  DefaultToObjeto(PForm, PPai);
}

void TfrmMenu::ObjetoToDefault(QWidget* PForm, QWidget* PPai)
{
  const auto entrada = [this](const QWidget* w, const QString& sValor) {
    AcrescentaEntrada(Config, w->objectName(), sValor, w);
  };
  for (QWidget* w : Controles(PPai)) {
    if (const QList<QRadioButton*> radios = Radios(w); !radios.isEmpty()) {
      int iIndice = -1;
      for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
          iIndice = i;
      entrada(w, QString::number(iIndice));
    } else if (auto* sel = qobject_cast<TEditSelRegistro*>(w)) {
      entrada(w, sel->Text());
    } else if (auto* dtp = qobject_cast<TDatePicker*>(w)) {
      entrada(w, dtp->Date().toString(QStringLiteral("dd/MM/yyyy")));
    } else if (auto* data = qobject_cast<QDateTimeEdit*>(w)) {
      entrada(w, TextoData(DataHoraMostrada(data)));
    } else if (auto* edt = qobject_cast<QLineEdit*>(w)) {
      entrada(w, edt->text());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      entrada(w, p->toPlainText());
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
      entrada(w, t->toPlainText());
    } else if (auto* cbx = qobject_cast<QComboBox*>(w)) {
      entrada(w, EhLookup(cbx) ? cbx->currentData().toString() : QString::number(cbx->currentIndex()));
    } else if (auto* chk = qobject_cast<QCheckBox*>(w)) {
      entrada(w, TextoBool(chk->isChecked()));
    } else if (auto* spn = qobject_cast<QSpinBox*>(w)) {
      entrada(w, QString::number(spn->value()));
    } else if (auto* lista = qobject_cast<QListWidget*>(w)) {
      if (ItensMarcaveis(lista)) {
        for (int i = 0; i < lista->count(); ++i)
          AcrescentaEntrada(Config, w->objectName() + QStringLiteral("[%1]").arg(i),
                            TextoBool(lista->item(i)->checkState() == Qt::Checked), w);
      } else {
        entrada(w, TextoDaLista(lista));
      }
    } else if (EhContainer(w)) {
      ObjetoToDefault(PForm, w);
    }
  }
}

void TfrmMenu::DefaultToObjeto(QWidget* PForm, QWidget* PPai)
{
  for (QWidget* w : Controles(PPai)) {
    if (auto* lista = qobject_cast<QListWidget*>(w); lista && ItensMarcaveis(lista)) {
      for (int i = 0; i < lista->count(); ++i)
        if (const auto v = ValorEntrada(Config, w->objectName() + QStringLiteral("[%1]").arg(i) + sSepValor))
          lista->item(i)->setCheckState(*v == u"True" ? Qt::Checked : Qt::Unchecked);
      continue;
    }
    const QList<QRadioButton*> radios = Radios(w);
    if (radios.isEmpty() && EhContainer(w)) {
      DefaultToObjeto(PForm, w);
      continue;
    }
    const std::optional<QString> v = ValorEntrada(Config, w->objectName() + sSepValor);
    if (!v)
      continue;
    bool bInteiro = false;
    const int iValor = v->trimmed().toInt(&bInteiro);
    if (!radios.isEmpty()) {
      if (bInteiro)
        for (int i = 0; i < radios.size(); ++i)
          radios[i]->setChecked(i == iValor);
    } else if (auto* sel = qobject_cast<TEditSelRegistro*>(w)) {
      sel->SetText(*v);
    } else if (auto* dtp = qobject_cast<TDatePicker*>(w)) {
      if (const QDateTime dt = LeData(*v); dt.isValid())
        dtp->SetDate(dt.date());
    } else if (auto* data = qobject_cast<QDateTimeEdit*>(w)) {
      if (const QDateTime dt = LeData(*v); dt.isValid())
        MostraDataHora(data, dt);
    } else if (auto* edt = qobject_cast<QLineEdit*>(w)) {
      edt->setText(*v);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      p->setPlainText(*v);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
      t->setPlainText(*v);
    } else if (auto* cbx = qobject_cast<QComboBox*>(w)) {
      if (EhLookup(cbx))
        cbx->setCurrentIndex(v->isEmpty() ? -1 : cbx->findData(*v));
      else if (bInteiro)
        cbx->setCurrentIndex(iValor);
    } else if (auto* chk = qobject_cast<QCheckBox*>(w)) {
      chk->setChecked(*v == u"True");
    } else if (auto* spn = qobject_cast<QSpinBox*>(w)) {
      if (bInteiro)
        spn->setValue(iValor);
    } else if (auto* lst = qobject_cast<QListWidget*>(w)) {
      PoeLinhas(lst, *v);
    }
  }
}

// ---- read-only switch ----------------------------------------------------------------------------------

void TfrmMenu::HabilitaDesabilitaCampos(QObject* Compo, bool Habilita)
{
  for (QWidget* w : Compo->findChildren<QWidget*>()) {
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      p->setReadOnly(!Habilita);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
      t->setReadOnly(!Habilita);
    } else if (auto* cbZep = qobject_cast<TDBComboBoxZEP*>(w)) {
      cbZep->setEnabled(Habilita);
    } else if (auto* dtp = qobject_cast<TDBDatePicker*>(w)) {
      dtp->SetEnabled(Habilita);
    } else if (auto* btn = qobject_cast<QToolButton*>(w)) {
      // A speed button stands on the form or a panel, not inside a composite control.
      QWidget* pai = btn->parentWidget();
      if (btn->objectName() != u"btnFechar" && pai && (pai == Compo || EhContainer(pai)))
        btn->setEnabled(Habilita);
    } else if (EhDataAware(w)) {
      if (auto* edt = qobject_cast<QLineEdit*>(w))
        edt->setReadOnly(!Habilita);
      else if (qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QGroupBox*>(w))
        DefineSomenteLeitura(w, !Habilita);
    }
  }
}

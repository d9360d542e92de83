// The filters the user filled in on a report window, described as name/value rows for the
// printed report: every control carries its caption for the report in its help keyword (the
// widget property "HelpKeyword"); containers are described with what they hold.
#include "modules/funcoes/FuncoesGerais.h"

#include "ui/CheckListBox.h"
#include "ui/DatePicker.h"
#include "ui/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

namespace {

constexpr const char* sNenhumItem = ": Nenhum item selecionado";

// Walks a widget tree by mutual recursion: DescreveFiltros goes through the children of a
// container, and Descreve either adds a row for a child or hands an inner container back. The
// field pointers are looked up once in the constructor, so the dataset must already have its
// fields and must not be rebuilt while this object lives.
class TDescricaoFiltros
{
public:
  explicit TDescricaoFiltros(TClientDataSet* cds)
      : cdsPv(cds),
        fNome(cds->FieldByName(QStringLiteral("NOME_CAMPO"))),
        fValor(cds->FieldByName(QStringLiteral("VALOR_CAMPO")))
  {}

  void DescreveFiltros(QWidget* pPai)
  {
    // Qt keeps tab pages inside an internal stacked widget, which EhContainer does not accept, so
    // the pages are reached through widget(i). Pages that are not in front are described too.
    if (auto* pAbas = qobject_cast<QTabWidget*>(pPai)) {
      for (int i = 0; i < pAbas->count(); ++i)
        DescreveFiltros(pAbas->widget(i));
      return;
    }
    // Rows follow Qt's child order, normally the order of creation. Layouts and other children
    // that are not widgets drop out at the cast.
    for (QObject* o : pPai->children())
      if (auto* w = qobject_cast<QWidget*>(o); w && w->parentWidget() == pPai)
        Descreve(w);
  }

private:
  void AdicionaParametroRel(const QString& sNome, const QString& sValor)
  {
    // A control without a help keyword gives no row here. The single space used for further
    // checked items is not empty and passes.
    if (sNome.isEmpty())
      return;
    cdsPv->Append();
    fNome->SetAsString(sNome);
    fValor->SetAsString(sValor);
    cdsPv->Post();
  }

  // Plain panels are matched by exact class, because a cast would also accept labels and other
  // controls derived from QFrame or QWidget. A panel of a derived class is therefore not opened
  // unless it is a tab widget or a group box.
  static bool EhContainer(const QWidget* w)
  {
    const QMetaObject* m = w->metaObject();
    return qobject_cast<const QTabWidget*>(w) ||
           (qobject_cast<const QGroupBox*>(w) && !qobject_cast<const TRadioGroup*>(w)) ||
           m == &QFrame::staticMetaObject || m == &QWidget::staticMetaObject;
  }

  void Descreve(QWidget* w)
  {
    const QString sNome = w->property("HelpKeyword").toString();
    // isHidden reads the control's own state, so a control on a tab page behind another still
    // counts as visible.
    const bool bVisivel = !w->isHidden();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (bVisivel && !e->text().isEmpty())
        AdicionaParametroRel(sNome, e->text());
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
      if (bVisivel && !m->toPlainText().isEmpty())
        AdicionaParametroRel(sNome, m->toPlainText());
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
      if (bVisivel && !t->toPlainText().isEmpty())
        AdicionaParametroRel(sNome, t->toPlainText());
    } else if (auto* r = qobject_cast<TRadioGroup*>(w)) {
      if (bVisivel)
        AdicionaParametroRel(sNome,
                             r->ItemIndex() >= 0 ? r->Botao(r->ItemIndex())->text() : QString::fromUtf8(sNenhumItem));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      // An item is chosen when the text shown is that item's (text typed into an editable box
      // that matches no item chooses none).
      const int i = c->currentIndex();
      const bool bEscolhido = i >= 0 && c->itemText(i) == c->currentText();
      if (bVisivel && !c->currentText().isEmpty())
        AdicionaParametroRel(sNome, bEscolhido ? c->itemText(i) : QString::fromUtf8(sNenhumItem));
    } else if (auto* cb = qobject_cast<QCheckBox*>(w)) {
      if (bVisivel)
        AdicionaParametroRel(sNome, cb->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
      if (bVisivel)
        AdicionaParametroRel(sNome, QString::number(s->value()));
    } else if (auto* d = qobject_cast<TDatePicker*>(w)) {
      if (bVisivel)
        AdicionaParametroRel(sNome, d->Date().toString(QStringLiteral("dd/MM/yyyy")));
    } else if (auto* l = qobject_cast<TCheckListBox*>(w)) {
      if (!bVisivel)
        return;
      // From the last item to the first: every checked item but the lowest under " ".
      QString sAnterior;
      // Each checked item is held back one step so that the lowest one ends up under the caption.
      // With items A, B, C and A and C checked, the rows are " " = C, then the caption = A. With
      // nothing checked, the caption gets an empty value.
      bool bTem = false;
      for (int i = l->Count() - 1; i >= 0; --i)
        if (l->Checked(i)) {
          if (bTem)
            AdicionaParametroRel(QStringLiteral(" "), sAnterior);
          sAnterior = l->Item(i);
          bTem = true;
        }
      AdicionaParametroRel(sNome, sAnterior);
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
      if (!bVisivel)
        return;
      // All items are listed, selected or not, and each ends with a line break, including the
      // last.
      QString sItens;
      for (int i = 0; i < lb->count(); ++i)
        sItens += lb->item(i)->text() + QStringLiteral("\r\n");
      AdicionaParametroRel(sNome, sItens);
    } else if (EhContainer(w)) {
      // The visibility of the container itself is not tested here; only its controls are.
      DescreveFiltros(w);
    }
  }

  TClientDataSet* cdsPv;
  TField* fNome;
  TField* fValor;
};

} // namespace

void TFuncoesGeraisExportacao::ExportaFiltro(QWidget* PForm, QWidget* PPai)
{
  Q_UNUSED(PForm); // the container's children are the form's components placed in it
  TClientDataSet* cds = Cds(QStringLiteral("cdsParametrosRel"));
  if (cds->FieldCount() == 0) {
    cds->Close();
    cds->FieldDefs().clear();
    cds->FieldDefs().push_back(TFieldDef{QStringLiteral("NOME_CAMPO"), ftString, 50});
    cds->FieldDefs().push_back(TFieldDef{QStringLiteral("VALOR_CAMPO"), ftString, 4000});
    cds->CreateDataSet();
  } else if (!cds->Active()) {
    cds->CreateDataSet();
  }
  // The dataset may still be open with the rows of an earlier call, so it is emptied before the
  // new description.
  cds->EmptyDataSet();
  TDescricaoFiltros(cds).DescreveFiltros(PPai);
}

/*
 * Moves values between a table object's Qt properties and the edits of a form. Abrir and Salvar
 * share one walk, PercorreLigados, which keeps the edits linked to the binder and resolves the
 * property each one names; the two differ in the function run for each pair. Values travel as
 * text, except that the currency edit is loaded with a number. A failed conversion leaves the walk
 * at once, so whatever was copied before it stays copied.
 */
#include "ui/TrovTabelaORM.h"

#include "app/Dialogos.h"
#include "ui/DatePicker.h"
#include "ui/EditNumero.h"
#include "ui/FormatoNumero.h"
#include "ui/cxCurrencyCalcEdit.h"

#include <QDate>
#include <QMetaProperty>

#include <stdexcept>

namespace {

const char* const sInvalido = "Invalid variant type conversion";

// A property's value as the edits take it: numbers with the process's separators, dates as
// "dd/mm/yyyy", anything else as its text.
QString ValorComoTextoORM(const QVariant& v)
{
  switch (v.typeId()) {
  case QMetaType::Double:
  case QMetaType::Float: return FloatToStr(v.toDouble());
  case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
  case QMetaType::QDateTime: return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
  case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  default:
    // Integers and texts pass through here; a type Qt cannot turn into text raises instead of
    // showing an empty edit.
    if (!v.canConvert<QString>())
      throw std::runtime_error(sInvalido);
    return v.toString();
  }
}

// A text converted to a property's type; raises when it does not convert.
QVariant TextoParaPropriedade(const QString& s, const QMetaProperty& p)
{
  bool bOk = true;
  QVariant v;
  switch (p.typeId()) {
  case QMetaType::QString: return s;
  // An empty text fails for the integer types, unlike the floating-point and date cases below.
  case QMetaType::Int: v = s.trimmed().toInt(&bOk); break;
  case QMetaType::LongLong: v = s.trimmed().toLongLong(&bOk); break;
  case QMetaType::Double:
  case QMetaType::Float: {
    double d = 0;
    // An empty text skips the parse and leaves d at 0.
    bOk = s.trimmed().isEmpty() || TextoParaDouble(s, d);
    v = d;
    break;
  }
  case QMetaType::QDate:
  case QMetaType::QDateTime: {
    const QDate d = QDate::fromString(s.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // An empty text is accepted and gives an invalid date, which clears the property. A QDateTime
    // property gets midnight, as the text has no time.
    bOk = s.trimmed().isEmpty() || d.isValid();
    v = p.typeId() == QMetaType::QDate ? QVariant(d) : QVariant(QDateTime(d, QTime(0, 0)));
    break;
  }
  case QMetaType::Bool:
    // Matches exactly what ValorComoTextoORM writes, with no trimming and case as written.
    bOk = s == QLatin1String("True") || s == QLatin1String("False");
    v = s == QLatin1String("True");
    break;
  default: v = s; bOk = v.convert(p.metaType());
  }
  if (!bOk)
    throw std::runtime_error(sInvalido);
  return v;
}

// The edit's link when it is one of the edits that take part.
TLigacaoORM* Ligacao(QObject* o)
{
  // The link is reached through each concrete edit class. A new kind of edit needs a case here and
  // in both Abrir and Salvar; without one in Salvar its text would stay empty and that would be
  // converted into the property.
  if (auto* e = qobject_cast<TTrovEditORM*>(o))
    return e;
  if (auto* e = qobject_cast<TDatePicker*>(o))
    return e;
  if (auto* e = qobject_cast<TEditNumero*>(o))
    return e;
  if (auto* e = qobject_cast<TcxMoedaEdit*>(o))
    return e;
  return nullptr;
}

// The property named by the link; reports an unknown name and answers an invalid one.
QMetaProperty Propriedade(const TTabela* Tabela, const TLigacaoORM* l)
{
  // An empty name is treated like an unknown one, so a linked edit left without NomeCampo is
  // reported too.
  const int i = l->NomeCampo.isEmpty() ? -1 : Tabela->metaObject()->indexOfProperty(l->NomeCampo.toUtf8().constData());
  if (i < 0) {
    MensagemDlg(QStringLiteral("Campo ") + l->NomeCampo + QString::fromUtf8(" da integração ORM inválido."), mtError,
                mbOK);
    return QMetaProperty();
  }
  return Tabela->metaObject()->property(i);
}

} // namespace

TTabela::TTabela(QObject* pDono) : QObject(pDono) {}

const QStringList& TTabela::Fields()
{
  // The list is rebuilt on each call, so a reference kept from an earlier call shows the new
  // contents.
  FFields.clear();
  const QMetaObject* mo = metaObject();
  for (int p = 0; p < mo->propertyCount(); ++p) {
    const QString sNome = QString::fromLatin1(mo->property(p).name());
    // Both counts include the base classes, so inherited marks are found; a mark that names no
    // property adds nothing.
    for (int c = 0; c < mo->classInfoCount(); ++c)
      if (qstrcmp(mo->classInfo(c).name(), "CampoBD") == 0 && sNome == QLatin1String(mo->classInfo(c).value()))
        FFields << sNome;
  }
  return FFields;
}

// Each edit of the form bound to the binder, with the property it names (an unknown name is
// reported and the edit skipped).
template <class F>
void PercorreLigados(QWidget* FormAtivo, const TTrovTabelaORM* pBinder, const TTabela* Tabela, F f)
{
  // The search goes through all nested children, so edits inside panels are found. Edits linked to
  // another binder are passed over, which lets several binders share a form.
  for (QObject* o : FormAtivo->findChildren<QObject*>()) {
    TLigacaoORM* l = Ligacao(o);
    if (!l || l->TabelaORM != pBinder)
      continue;
    const QMetaProperty p = Propriedade(Tabela, l);
    if (p.isValid())
      f(o, p);
  }
}

void TTrovTabelaORM::Abrir(QWidget* FormAtivo, TTabela* Tabela)
{
  PercorreLigados(FormAtivo, this, Tabela, [Tabela](QObject* o, const QMetaProperty& p) {
    const QVariant v = p.read(Tabela);
    if (auto* e = qobject_cast<TTrovEditORM*>(o))
      e->setText(ValorComoTextoORM(v));
    else if (auto* d = qobject_cast<TDatePicker*>(o))
      d->SetText(ValorComoTextoORM(v));
    else if (auto* n = qobject_cast<TEditNumero*>(o))
      n->SetText(ValorComoTextoORM(v));
    else if (auto* m = qobject_cast<TcxMoedaEdit*>(o)) {
      bool bOk = false;
      // A property that is not a number must still convert to one: an empty text raises here.
      const double d = v.toDouble(&bOk);
      if (!bOk)
        throw std::runtime_error(sInvalido);
      m->SetValue(d);
    }
  });
}

// Reads each edit as text and leaves the typing to TextoParaPropriedade. Dots are taken out of the
// currency edit's text first, so 1.234,56 reaches the conversion as 1234,56.
void TTrovTabelaORM::Salvar(QWidget* FormAtivo, TTabela* Tabela)
{
  PercorreLigados(FormAtivo, this, Tabela, [Tabela](QObject* o, const QMetaProperty& p) {
    QString sTexto;
    if (auto* e = qobject_cast<TTrovEditORM*>(o))
      sTexto = e->text();
    else if (auto* d = qobject_cast<TDatePicker*>(o))
      sTexto = d->Text();
    else if (auto* n = qobject_cast<TEditNumero*>(o))
      sTexto = n->Text();
    else if (auto* m = qobject_cast<TcxMoedaEdit*>(o))
      sTexto = m->text().remove(QLatin1Char('.'));
    p.write(Tabela, TextoParaPropriedade(sTexto, p));
  });
}

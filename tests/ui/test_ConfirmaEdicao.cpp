// A command started while a field is still being typed in (its mnemonic, or Enter on the default
// button) reads what the field shows; a text that is no value is told, stays in the field with
// the keyboard, and the command does not run.

#include "tests/ui/FixtureUI.h"
#include "tests/support/Espera.h"

#include "ui/ConfirmaEdicao.h"
#include "ui/DatePicker.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct Comando : ::testing::Test
{
  TDialogoRoteirizado dialogos;
  QDialog dlg;
  QPushButton* btnOk = nullptr;
  int iExecutados = 0;

  void SetUp() override
  {
    new QVBoxLayout(&dlg);
    btnOk = new QPushButton(QStringLiteral("&OK"), &dlg);
    btnOk->setDefault(true);
    dlg.layout()->addWidget(btnOk);
    QObject::connect(btnOk, &QPushButton::clicked, [this] {
      if (ConfirmaEdicao(&dlg))
        ++iExecutados;
    });
  }
  template <class T>
  T* Novo()
  {
    auto* p = new T(&dlg);
    static_cast<QVBoxLayout*>(dlg.layout())->insertWidget(0, p);
    return p;
  }
  void Mostra()
  {
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, iEsperaTeste));
  }
  // The key pressed where the keyboard is; done once the command ran or the user was told.
  bool Tecla(Qt::Key eTecla, Qt::KeyboardModifiers eModificadores)
  {
    QTest::keyClick(QApplication::focusWidget(), eTecla, eModificadores);
    return QTest::qWaitFor([this] { return iExecutados > 0 || !dialogos.Mensagens.isEmpty(); }, iEsperaTeste);
  }
  void Recomeca()
  {
    iExecutados = 0;
    dialogos.Mensagens.clear();
  }
};

// The date picker, by the mnemonic and by Enter on the default button.
TEST_F(Comando, DatePickerDigitado)
{
  auto* p = Novo<TDatePicker>();
  p->AllowNoDate = true; // an emptied date reads as none
  Mostra();
  const struct
  {
    const char* sDigitos;
    Qt::Key eTecla;
    Qt::KeyboardModifiers eModificadores;
    QDate dLida;  // null: no date
    bool bRecusa; // told, the text left in the edit and the date as it was
  } Casos[] = {
      {"05032024", Qt::Key_O, Qt::AltModifier, QDate(2024, 3, 5), false},
      {"", Qt::Key_O, Qt::AltModifier, QDate(), false},
      {"31132024", Qt::Key_O, Qt::AltModifier, QDate(2024, 1, 10), true},
      {"310120", Qt::Key_O, Qt::AltModifier, QDate(2024, 1, 10), true},
      {"31132024", Qt::Key_Return, Qt::NoModifier, QDate(2024, 1, 10), true},
      {"05032024", Qt::Key_Return, Qt::NoModifier, QDate(2024, 3, 5), false},
  };
  for (const auto& c : Casos) {
    Recomeca();
    p->SetDate(QDate(2024, 1, 10));
    p->Edit()->setFocus();
    p->Edit()->selectAll();
    QTest::keyClick(p->Edit(), Qt::Key_Delete);
    p->Edit()->setCursorPosition(0);
    QTest::keyClicks(p->Edit(), QString::fromLatin1(c.sDigitos));
    const QString sMostrado = p->Edit()->displayText();
    ASSERT_TRUE(Tecla(c.eTecla, c.eModificadores)) << c.sDigitos;
    EXPECT_EQ(p->Date(), c.dLida) << c.sDigitos;
    if (c.bRecusa) {
      EXPECT_EQ(iExecutados, 0) << c.sDigitos;
      ASSERT_EQ(dialogos.Mensagens.size(), 1) << c.sDigitos;
      EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QStringLiteral("'%1' não é uma data válida").arg(sMostrado.trimmed()));
      EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
      EXPECT_EQ(p->Edit()->displayText(), sMostrado) << c.sDigitos;
      EXPECT_EQ(QApplication::focusWidget(), p->Edit()) << c.sDigitos;
    } else {
      EXPECT_EQ(iExecutados, 1) << c.sDigitos;
      EXPECT_TRUE(dialogos.Mensagens.isEmpty()) << c.sDigitos;
    }
  }
}

// A date edit reads the text it can complete (a day typed as one digit) and refuses one it
// cannot (a section left empty), instead of going back to its previous date; a number box that
// counts an empty text as its least value reads it so.
TEST_F(Comando, CaixasDigitadas)
{
  auto* data = Novo<QDateEdit>();
  data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  auto* numero = Novo<QSpinBox>();
  numero->setRange(0, 999);
  numero->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  Mostra();
  const auto dia = [data](const std::function<void()>& fDigita) {
    data->setDate(QDate(2026, 12, 10));
    data->setFocus();
    data->setSelectedSection(QDateTimeEdit::DaySection);
    fDigita();
  };

  dia([data] { QTest::keyClick(data, Qt::Key_2); });
  ASSERT_TRUE(Tecla(Qt::Key_O, Qt::AltModifier));
  EXPECT_EQ(iExecutados, 1);
  EXPECT_EQ(data->date(), QDate(2026, 12, 2));
  EXPECT_EQ(data->text(), QStringLiteral("02/12/2026"));

  Recomeca();
  dia([data] { QTest::keyClick(data, Qt::Key_Backspace); });
  const QString sMostrado = data->text();
  ASSERT_TRUE(Tecla(Qt::Key_O, Qt::AltModifier));
  EXPECT_EQ(iExecutados, 0);
  EXPECT_EQ(dialogos.Mensagens.value(0).sMensagem, QStringLiteral("'%1' não é uma data válida").arg(sMostrado));
  EXPECT_EQ(data->text(), sMostrado);
  EXPECT_TRUE(data->hasFocus());

  Recomeca();
  numero->setValue(123);
  numero->setFocus();
  numero->selectAll();
  QTest::keyClick(numero, Qt::Key_Delete);
  ASSERT_TRUE(Tecla(Qt::Key_O, Qt::AltModifier));
  EXPECT_EQ(iExecutados, 1);
  EXPECT_EQ(numero->value(), 0);
  EXPECT_EQ(numero->text(), QStringLiteral("0"));
}

} // namespace

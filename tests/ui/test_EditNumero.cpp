/*
 * Types keys into numeric edits and checks the text, the value and the dataset field that result:
 * a number edit limited by its mask, its data-aware version and a money edit filled from the
 * cents. The fixture shows each edit in a form beside a second line edit, because moving the focus
 * in and out is what formats the text and writes the field. The calculator is replaced by a lambda
 * in ExecutaCalculadora, and the messages raised are collected in dialogos. The display properties
 * and the calculator's own arithmetic are checked without a form.
 */
#include "tests/ui/FixtureUI.h"

#include "ui/EditNumero.h"
#include "ui/FormatoNumero.h"
#include "ui/cxCurrencyCalcEdit.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct Edits : ::testing::Test
{
  TDialogoRoteirizado dialogos;
  QWidget form;
  // Takes the focus in Sai, so that the edit under test loses it.
  QLineEdit* outro = nullptr;

  void SetUp() override
  {
    auto* lay = new QVBoxLayout(&form);
    outro = new QLineEdit(&form);
    lay->addWidget(outro);
    form.show();
    form.activateWindow();
    QApplication::processEvents();
  }
  template <class T>
  T* Novo()
  {
    // The form is the parent and owns the edit, so a test deletes one only when it must go
    // earlier.
    auto* e = new T(&form);
    form.layout()->addWidget(e);
    e->show();
    return e;
  }
  void Entra(QWidget* w)
  {
    w->setFocus();
    // Runs what the focus change queued before the test types or reads anything.
    QApplication::processEvents();
  }
  void Sai()
  {
    outro->setFocus();
    QApplication::processEvents();
  }
};

TEST_F(Edits, NumberEditTypingFollowsTheMask)
{
  struct Caso
  {
    const char* sMascara;
    const char* sDigitado;
    const char* sResultado;
  };
  const Caso casos[] = {
      {"#,##0.00", "12345", "1234"},                // four integer digits
      {"#,##0.00", "1234,567", "1234,56"},          // two decimals
      {"#,##0.00", "12a3", "123"},                  // letters are taken back
      {"#,##0", "12,5", "125"},                     // no decimal point in the mask: no comma
      {",0.##", "12345678901234", "1234567890123"}, // whole numbers of up to 13 digits
      {"#,##0.00", "-12", "-12"},
      {"#,##0.00", "12-", "12,00"}, // a minus after the start: the text without it, formatted
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.sMascara) + " " + c.sDigitado);
    auto* e = Novo<TEditNumero>();
    e->SetMascaraEdicao(c.sMascara);
    Entra(e);
    // The text is read with the focus still in the edit, so the 12,00 of the last case is
    // formatted while typing and not on leaving.
    QTest::keyClicks(e, c.sDigitado);
    EXPECT_EQ(e->text(), c.sResultado);
    delete e;
  }
}

TEST_F(Edits, NumberEditLeavingFormatsOrEmpties)
{
  auto* e = Novo<TEditNumero>();
  e->SetMascaraEdicao("#,##0.00");
  Entra(e);
  QTest::keyClicks(e, "1234,5");
  Sai();
  EXPECT_EQ(e->text(), "1.234,50");
  EXPECT_DOUBLE_EQ(e->Value(), 1234.5);
  EXPECT_DOUBLE_EQ(e->ValorFloat(), 1234.5);
  Entra(e);
  EXPECT_EQ(e->text(), "1.234,50"); // entering formats again and selects all
  EXPECT_EQ(e->selectedText(), "1.234,50");
  Sai();

  // Where the decimal separator is the point, the comma text does not read and is emptied.
  TFormatoNumero& fmt = FormatoNumeroAtual();
  // The format is shared through a reference, so the old one is copied here and put back after
  // Sai. It has to stay changed until then, since leaving is when the text is read, and a change
  // left behind would reach later tests.
  const TFormatoNumero anterior = fmt;
  fmt = TFormatoNumero{QLatin1Char('.'), QLatin1Char(',')};
  auto* e2 = Novo<TEditNumero>();
  e2->SetMascaraEdicao("#,##0.00");
  Entra(e2);
  QTest::keyClicks(e2, "1234,5");
  Sai();
  fmt = anterior;
  EXPECT_EQ(e2->text(), "");
}

TEST_F(Edits, NumberEditTextValueAndFloatReading)
{
  auto* e = Novo<TEditNumero>();
  e->SetMascaraEdicao("#,##0.00");
  e->SetValue(1234.5);
  EXPECT_EQ(e->text(), "1.234,50");
  e->SetText("abc");
  EXPECT_EQ(e->text(), "");
  EXPECT_EQ(e->Value(), 0);
  // ValorFloat reads the text itself: in 1.234,56 the point groups thousands and the comma starts
  // the decimals. An empty text and one that is no number, 1,2,3x, both read as 0.
  e->setText("1.234,56");
  EXPECT_DOUBLE_EQ(e->ValorFloat(), 1234.56);
  e->setText("");
  EXPECT_EQ(e->ValorFloat(), 0);
  e->setText("1,2,3x");
  EXPECT_EQ(e->ValorFloat(), 0);
  EXPECT_EQ(AjustaMascara("0"), "############0");
  EXPECT_EQ(AjustaMascara(""), "");
  // Each digit place of the mask becomes a 9, the grouping comma goes and the decimal point turns
  // into a comma: four places and two decimals give 9999,99.
  EXPECT_EQ(LimiteMascara("#,##0.00"), "9999,99");
  // A true answer does not mean that the text converts to a number, as 1.2-3, shows; a leading
  // space or blanks alone give false.
  EXPECT_TRUE(EhNumero("1.2-3,"));
  EXPECT_FALSE(EhNumero(" 1.2"));
  EXPECT_FALSE(EhNumero("  "));
}

TEST_F(Edits, DoubleCtrlOpensTheCalculatorWithinTheMaskLimit)
{
  auto* e = Novo<TEditNumero>();
  e->SetMascaraEdicao("#,##0.00");
  // Just above the 9999,99 that the mask allows: the answer is refused with a message and the text
  // emptied, although the lambda returns true. The later 12.5 fits and is shown formatted.
  double dResposta = 10000;
  double dInicial = -1;
  e->ExecutaCalculadora = [&](double d, QChar, double& r) {
    dInicial = d;
    r = dResposta;
    return true;
  };
  Entra(e);
  QTest::keyClicks(e, "12");
  QTest::keyClick(e, Qt::Key_Control);
  EXPECT_EQ(dInicial, -1); // one Ctrl is not enough
  QTest::keyClick(e, Qt::Key_A);
  QTest::keyClick(e, Qt::Key_Control);
  QTest::keyClick(e, Qt::Key_Control);
  EXPECT_EQ(dInicial, 12);
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QString::fromUtf8("Número inválido!"));
  EXPECT_EQ(e->text(), "");
  dResposta = 12.5;
  QTest::keyClick(e, Qt::Key_Control);
  QTest::keyClick(e, Qt::Key_Control);
  EXPECT_EQ(e->text(), "12,50");
}

TEST_F(Edits, DataAwareNumberEditWritesTheField)
{
  TClientDataSet cds;
  // The second record has a null value, which must show as an empty text and not as zero.
  PreencheDataSet(cds, {{"VALOR", ftFloat}, {"NOME", ftString, 10}}, {{1234.5, "a"}, {QVariant(), "b"}});
  auto* e = Novo<TDBEditNumero>();
  e->SetMascaraEdicao("#,##0.00");
  e->SetDataSet(&cds);
  e->SetDataField("VALOR");
  EXPECT_EQ(e->text(), "1.234,50");
  cds.Next();
  EXPECT_EQ(e->text(), "");
  cds.First();
  Entra(e);
  // With the focus inside, the value is shown plain, without grouping or padded decimals, unlike
  // the 1.234,50 seen from outside.
  EXPECT_EQ(e->text(), "1234,5");
  e->selectAll();
  QTest::keyClicks(e, "99999");
  EXPECT_EQ(e->text(), "9999"); // four integer digits
  QTest::keyClicks(e, ",5");
  EXPECT_EQ(cds.State(), dsEdit);
  Sai();
  EXPECT_DOUBLE_EQ(cds.FieldByName("VALOR")->AsFloat(), 9999.5);
  // Leaving has written the field, but the record is still being edited and the text has no
  // grouping; it comes with Post, as 9.999,50.
  EXPECT_EQ(e->text(), "9999,50");
  cds.Post();
  EXPECT_EQ(e->text(), "9.999,50");

  // A second minus is taken back.
  Entra(e);
  e->selectAll();
  QTest::keyClicks(e, "12-");
  EXPECT_EQ(e->text(), "12");

  // The calculator edits the record; above the limit the text is emptied.
  cds.Cancel();
  e->ExecutaCalculadora = [](double, QChar, double& r) {
    r = 20000;
    return true;
  };
  QTest::keyClick(e, Qt::Key_Control);
  QTest::keyClick(e, Qt::Key_Control);
  EXPECT_EQ(cds.State(), dsEdit);
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem, QString::fromUtf8("Número inválido!"));
  EXPECT_EQ(e->text(), "");
}

TEST_F(Edits, NumberEditAlignmentIsRightUnlessSet)
{
  auto* e = Novo<TEditNumero>();
  EXPECT_EQ(e->Alignment(), taRightJustify);
  // Tested with & because Qt's alignment may carry a vertical flag as well.
  EXPECT_TRUE(e->alignment() & Qt::AlignRight);
  e->SetAlignment(taLeftJustify);
  EXPECT_TRUE(e->alignment() & Qt::AlignLeft);
  e->SetAlignment(taCenter);
  EXPECT_TRUE(e->alignment() & Qt::AlignHCenter);
}

TEST_F(Edits, DataAwareNumberEditTypingOverTheWholeTextOfABrowsingRecord)
{
  struct Caso
  {
    const char* sNome;
    Qt::Key tecla;
    Qt::KeyboardModifiers modificadores;
    const char* sTexto;
  };
  const Caso casos[] = {
      {"digit replaces the value", Qt::Key_7, Qt::NoModifier, "7"},
      {"backspace erases like delete", Qt::Key_Backspace, Qt::NoModifier, ""},
      {"delete erases", Qt::Key_Delete, Qt::NoModifier, ""},
      {"comma starts the decimals", Qt::Key_Comma, Qt::NoModifier, ","},
      {"minus starts a negative value", Qt::Key_Minus, Qt::KeypadModifier, "-"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sNome);
    TClientDataSet cds;
    PreencheDataSet(cds, {{"VALOR", ftFloat}}, {{1234.5}});
    auto* e = Novo<TDBEditNumero>();
    e->SetMascaraEdicao("#,##0.00");
    e->SetDataSet(&cds);
    e->SetDataField("VALOR");
    Entra(e);
    EXPECT_EQ(e->ValEntrada(), "1234,5");
    e->selectAll();
    // The record must still be browsing here, so that the single key below is what starts the
    // editing as well as what replaces the text.
    ASSERT_EQ(cds.State(), dsBrowse);
    QTest::keyClick(e, c.tecla, c.modificadores);
    EXPECT_EQ(e->text(), c.sTexto);
    EXPECT_EQ(cds.State(), dsEdit);
    // A second key goes on typing into the new value.
    if (c.tecla == Qt::Key_7) {
      QTest::keyClick(e, Qt::Key_5);
      EXPECT_EQ(e->text(), "75");
    }
    // A lone comma or minus is not yet a number, so these cases end before leaving the edit;
    // Cancel discards the editing.
    if (c.tecla == Qt::Key_Comma || c.tecla == Qt::Key_Minus) {
      cds.Cancel();
      delete e;
      continue;
    }
    Sai();
    // 7 and then 5 store 75, while an erased text stores null and not 0.
    if (c.tecla == Qt::Key_7)
      EXPECT_DOUBLE_EQ(cds.FieldByName("VALOR")->AsFloat(), 75.0);
    else
      EXPECT_TRUE(cds.FieldByName("VALOR")->IsNull());
    // The edit was given the address of cds, which ends with this iteration, so the edit goes
    // first.
    delete e;
  }
}

TEST_F(Edits, DataAwareNumberEditKeepsTheEditingRulesOverAPartialSelectionAndReadOnly)
{
  TClientDataSet cds;
  PreencheDataSet(cds, {{"VALOR", ftFloat}}, {{1234.5}});
  auto* e = Novo<TDBEditNumero>();
  e->SetMascaraEdicao("#,##0.00");
  e->SetDataSet(&cds);
  e->SetDataField("VALOR");
  // Away from the edit, the numeric field is shown with the edit's mask.
  e->setText("1");
  EXPECT_EQ(cds.FieldByName("VALOR")->DisplayFormat(), "#,##0.00");
  // A read-only edit takes no key.
  e->setReadOnly(true);
  Entra(e);
  e->selectAll();
  QTest::keyClick(e, Qt::Key_7);
  EXPECT_EQ(cds.State(), dsBrowse);
  // The 1 set earlier is gone: entering shows the field's value again, even when read-only.
  EXPECT_EQ(e->text(), "1234,5");
  Sai();
  // Part of the text selected: the platform's editing.
  e->setReadOnly(false);
  Entra(e);
  // Selects the 12 of 1234,5, so the 9 replaces just those two digits and leaves 934,5.
  e->setSelection(0, 2);
  QTest::keyClick(e, Qt::Key_9);
  EXPECT_EQ(e->text(), "934,5");
  EXPECT_EQ(cds.State(), dsEdit);
}

TEST_F(Edits, MoneyEditTypesCentsFirst)
{
  auto* m = Novo<TcxMoedaEdit>();
  m->SetAceitaNegativo(true);
  EXPECT_EQ(m->text(), "0,00");
  Entra(m);
  // A digit typed over the whole selected text starts a new value, as the 7 does further down;
  // without a selection it is added to the digits there.
  m->deselect();
  const char* const lEsperados[] = {"0,01", "0,12", "1,23"};
  for (int i = 0; i < 3; ++i) {
    // Each digit enters at the cents and pushes the others left: 1, 2, 3 give 0,01, then 0,12,
    // then 1,23. Backspace pushes them back to 0,12.
    QTest::keyClick(m, Qt::Key(Qt::Key_1 + i));
    EXPECT_EQ(m->text(), lEsperados[i]);
  }
  QTest::keyClick(m, Qt::Key_Backspace);
  EXPECT_EQ(m->text(), "0,12");
  // The point key makes the value negative here instead of starting decimals. The sign stays while
  // digits are added, so 5 turns -0,12 into -1,25, and Escape clears both.
  QTest::keyClick(m, Qt::Key_Period);
  EXPECT_EQ(m->text(), "-0,12");
  EXPECT_DOUBLE_EQ(m->Value(), -0.12);
  EXPECT_EQ(m->palette().color(QPalette::Text), QColor(Qt::red));
  QTest::keyClick(m, Qt::Key_5);
  EXPECT_EQ(m->text(), "-1,25");
  QTest::keyClick(m, Qt::Key_Escape);
  EXPECT_EQ(m->text(), "0,00");
  QTest::keyClicks(m, "123456");
  EXPECT_EQ(m->text(), "1.234,56");
  QTest::keyClick(m, Qt::Key_X); // consumed
  EXPECT_EQ(m->text(), "1.234,56");
  m->selectAll();
  QTest::keyClick(m, Qt::Key_7); // typing over the whole text starts again
  EXPECT_EQ(m->text(), "0,07");
  QTest::keyClick(m, Qt::Key_Delete);
  EXPECT_EQ(m->text(), "0,00");
  m->SetMostrarSimboloMoeda(true);
  QTest::keyClicks(m, "99");
  EXPECT_EQ(m->text(), "R$ 0,99");
}

TEST_F(Edits, MoneyEditOperatorsOpenTheCalculator)
{
  auto* m = Novo<TcxMoedaEdit>();
  m->SetValue(1.23);
  QChar cRecebida;
  m->ExecutaCalculadora = [&](double d, QChar c, double& r) {
    EXPECT_DOUBLE_EQ(d, 1.23);
    cRecebida = c;
    r = -5;
    return true;
  };
  Entra(m);
  QTest::keyClick(m, Qt::Key_Plus);
  EXPECT_EQ(cRecebida, QLatin1Char('+'));
  EXPECT_EQ(m->text(), "5,00"); // negative results turn positive without AceitaNegativo
  m->SetAceitaNegativo(true);
  // Set again because the first answer left 5 in the edit and the lambda expects to receive 1.23.
  m->SetValue(1.23);
  QTest::keyClick(m, Qt::Key_Minus);
  EXPECT_EQ(m->text(), "-5,00");
}

TEST(MoneyProperties, DisplayTexts)
{
  TcxCurrencyCalcProperties p;
  QString s;
  p.PrepareDisplayValue(QVariant(), s, false);
  EXPECT_EQ(s, "");
  p.PrepareDisplayValue(1234.5, s, false);
  EXPECT_EQ(s, "R$ 1.234,50");
  p.DisplayFormat.clear();
  // Without a display format, a precision of 0 does not round: the 25 cents are still shown.
  p.Precision = 0;
  p.PrepareDisplayValue(1234567.25, s, false);
  EXPECT_EQ(s, "1234567,25");
  p.UseThousandSeparator = true;
  p.PrepareDisplayValue(1234567.25, s, false);
  EXPECT_EQ(s, "1.234.567,25");
  p.ScientificFormat = true;
  p.Precision = 8;
  p.PrepareDisplayValue(1200, s, false);
  EXPECT_EQ(s, "1,2E+003");
  // Zeros are removed only before the E, with the comma when no decimals remain; those of the
  // exponent stay. A text without an E comes back whole, or 1200 would lose its value.
  EXPECT_EQ(TcxCurrencyCalcProperties::LimpaZerosCientifico("1,000E+010"), "1E+010");
  EXPECT_EQ(TcxCurrencyCalcProperties::LimpaZerosCientifico("1200"), "1200");
}

TEST(Calculator, LeftToRightAndErrors)
{
  TCalculadora c;
  // 10 and + are already waiting, so the keys give 10 + 5 = 15 and then 15 * 2 = 30; with
  // precedence for the product it would be 20.
  c.Inicia(10, QLatin1Char('+'));
  for (QChar k : QString("5*2="))
    c.Tecla(k);
  EXPECT_DOUBLE_EQ(c.Valor(), 30);
  c.Inicia(1);
  for (QChar k : QString("/0="))
    c.Tecla(k);
  // A division by zero leaves an error state and its text on the display, which the test reads
  // instead of a value.
  EXPECT_TRUE(c.Erro());
  EXPECT_EQ(c.Display(), TCalculadora::TextoErro());
}

} // namespace

#include "tests/ui/FixtureUI.h"
#include "tests/support/Espera.h"

#include "tests/support/FusoDoProcesso.h"
#include "ui/ConfirmaEdicao.h"
#include "ui/DatePicker.h"
#include "ui/MAEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Datas : ::testing::Test
{
  TDialogoRoteirizado dialogos;
  QWidget form;
  QLineEdit* outro = nullptr;

  void SetUp() override
  {
    new QVBoxLayout(&form);
    outro = new QLineEdit(&form);
    form.layout()->addWidget(outro);
    form.show();
    form.activateWindow();
    QApplication::processEvents();
  }
  template <class T>
  T* Novo()
  {
    auto* p = new T(&form);
    form.layout()->addWidget(p);
    p->show();
    return p;
  }
  void Digita(QLineEdit* e, const QString& s)
  {
    e->setFocus();
    QApplication::processEvents();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    e->setCursorPosition(0);
    QTest::keyClicks(e, s);
  }
  void Sai()
  {
    outro->setFocus();
    QApplication::processEvents();
  }
};

TEST_F(Datas, DatePickerKeepsTheDateOnly)
{
  auto* p = Novo<TDatePicker>();
  EXPECT_EQ(p->Date(), QDate::currentDate());
  p->SetDate(QDateTime(QDate(2023, 3, 15), QTime(18, 0)));
  EXPECT_EQ(p->Date(), QDate(2023, 3, 15));
  EXPECT_EQ(p->Text(), "15/03/2023");
  EXPECT_EQ(p->Edit()->text(), "15/03/2023");
  p->Clear();
  EXPECT_EQ(p->Text(), "");
  EXPECT_EQ(p->EditText(), "  /  /    ");
  p->SetText("01/02/2024");
  EXPECT_EQ(p->Date(), QDate(2024, 2, 1));
  p->SetText("99/99/9999"); // shown as written, the date stays
  EXPECT_EQ(p->Date(), QDate(2024, 2, 1));
  EXPECT_EQ(p->EditText(), "99/99/9999");
}

TEST_F(Datas, DatePickerReadsTheTextOnLeaving)
{
  auto* p = Novo<TDatePicker>();
  p->SetDate(QDate(2024, 1, 10));
  int iMudancas = 0;
  p->OnChange = [&](TDatePicker*) { ++iMudancas; };

  Digita(p->Edit(), "");
  iMudancas = 0;
  Sai();
  EXPECT_FALSE(p->Date().isValid());
  EXPECT_GE(iMudancas, 1);

  p->SetDate(QDate(2024, 1, 10));
  Digita(p->Edit(), "31022024");
  Sai();
  EXPECT_EQ(p->Date(), QDate(2024, 1, 10)); // invalid: the previous date comes back
  EXPECT_EQ(p->Edit()->text(), "10/01/2024");
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());

  Digita(p->Edit(), "05032024");
  QTest::keyClick(p->Edit(), Qt::Key_Return);
  EXPECT_EQ(p->Date(), QDate(2024, 3, 5));

  QString sRecebido;
  p->OnDateConvertError = [&](TDatePicker*, const QString& s, QDateTime&, bool& bRaise) {
    sRecebido = s;
    bRaise = true;
  };
  p->Edit()->setText("31/02/2024");
  EXPECT_THROW(p->ValidaTexto(true), EConvertError);
  EXPECT_EQ(sRecebido, "31/02/2024");
  EXPECT_FALSE(p->Date().isValid());
  p->OnDateConvertError = [](TDatePicker*, const QString&, QDateTime& d, bool&) {
    d = QDateTime(QDate(2020, 1, 1), QTime());
  };
  p->ValidaTexto(false);
  EXPECT_EQ(p->Date(), QDate(2020, 1, 1));
  EXPECT_EQ(p->Edit()->text(), "01/01/2020");
}

TEST_F(Datas, CalendarDropDownHandsItsDayBack)
{
  auto* p = Novo<TDatePicker>();
  p->SetDate(QDate(2023, 3, 15));
  p->Botao()->click();
  TDropDown* dd = p->Calendario();
  ASSERT_TRUE(dd->isVisible());
  EXPECT_TRUE(p->IsDroppedDown());
  EXPECT_EQ(dd->Calendario->selectedDate(), QDate(2023, 3, 15));

  // A double click on the month header keeps it open; on a day it closes with that day.
  QWidget* pNavegacao = dd->Calendario->findChild<QWidget*>("qt_calendar_navigationbar");
  ASSERT_NE(pNavegacao, nullptr);
  QTest::mouseDClick(pNavegacao, Qt::LeftButton, {}, QPoint(pNavegacao->width() / 2, pNavegacao->height() / 2));
  EXPECT_TRUE(dd->isVisible());
  auto* pDias = dd->Calendario->findChild<QTableView*>("qt_calendar_calendarview");
  ASSERT_NE(pDias, nullptr);
  const QModelIndex celula = pDias->model()->index(4, 3);
  const QPoint centro = pDias->visualRect(celula).center();
  QTest::mouseClick(pDias->viewport(), Qt::LeftButton, {}, centro);
  const QDate dEscolhida = dd->Calendario->selectedDate();
  QTest::mouseDClick(pDias->viewport(), Qt::LeftButton, {}, centro);
  EXPECT_FALSE(dd->isVisible());
  EXPECT_FALSE(p->IsDroppedDown());
  EXPECT_EQ(p->Date(), dEscolhida);
}

// From the keyboard: Alt+Down or F4 opens the calendar with the keyboard on it; the arrows move
// the day, Enter takes it and the edit has the focus again; Esc closes it too.
TEST_F(Datas, CalendarFromTheKeyboard)
{
  auto* p = Novo<TDatePicker>();
  p->SetDate(QDate(2023, 3, 15));
  p->Edit()->setFocus();
  QApplication::processEvents();
  QTest::keyClick(p->Edit(), Qt::Key_Down, Qt::AltModifier);
  TDropDown* dd = p->Calendario();
  ASSERT_TRUE(dd->isVisible());
  QWidget* pTeclado = QApplication::focusWidget();
  ASSERT_NE(pTeclado, nullptr);
  EXPECT_TRUE(dd->isAncestorOf(pTeclado));
  QTest::keyClick(pTeclado, Qt::Key_Right);
  QTest::keyClick(pTeclado, Qt::Key_Down);
  QTest::keyClick(pTeclado, Qt::Key_Return);
  EXPECT_FALSE(dd->isVisible());
  EXPECT_FALSE(p->IsDroppedDown());
  EXPECT_EQ(p->Date(), QDate(2023, 3, 23));
  EXPECT_EQ(QApplication::focusWidget(), p->Edit());

  QTest::keyClick(p->Edit(), Qt::Key_F4);
  ASSERT_TRUE(dd->isVisible());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(dd->isVisible());
  EXPECT_FALSE(p->IsDroppedDown());
  EXPECT_EQ(p->Date(), QDate(2023, 3, 23));
}

// Esc closes the calendar leaving the date as it was, after the arrows moved to other days, in
// both pickers; a picker without a date stays without one. The calendar opens again after it.
TEST_F(Datas, EscNoCalendarioMantemAData)
{
  auto* p = Novo<TDatePicker>();
  auto* db = Novo<TDBDatePicker>();
  db->SetDate(QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
  auto* vazio = Novo<TDatePicker>();
  vazio->AllowNoDate = true;
  vazio->Clear();
  p->SetDate(QDate(2024, 5, 10));
  const auto escapa = [this](QLineEdit* edt, TDropDown* dd) {
    // A pop-up that closed leaves the offscreen platform without an active window.
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form, iEsperaTeste));
    edt->setFocus();
    QApplication::processEvents();
    QTest::keyClick(edt, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(dd->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dd->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edt);
  };
  escapa(p->Edit(), p->Calendario());
  EXPECT_FALSE(p->IsDroppedDown());
  EXPECT_EQ(p->Date(), QDate(2024, 5, 10));
  EXPECT_EQ(p->Edit()->text(), "10/05/2024");
  escapa(db->Edit(), db->Calendario());
  EXPECT_FALSE(db->IsDroppedDown());
  EXPECT_EQ(db->Date().date(), QDate(2024, 5, 10));
  escapa(vazio->Edit(), vazio->Calendario());
  EXPECT_FALSE(vazio->Date().isValid());

  // Opened again and taken with Enter: the day the arrows reached.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, iEsperaTeste));
  p->Edit()->setFocus();
  QTest::keyClick(p->Edit(), Qt::Key_F4);
  ASSERT_TRUE(p->Calendario()->isVisible());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(p->Date(), QDate(2024, 5, 11));
}

// A text being typed is read when the action that needs it asks (a mnemonic or a menu leaves
// the edit where it is); a text already read, or set by the program, is left as it is.
TEST_F(Datas, TypedTextIsReadWhenAnActionAsks)
{
  auto* p = Novo<TDatePicker>();
  p->AllowNoDate = true;
  p->Clear();
  int iMudancas = 0;
  p->OnChange = [&](TDatePicker*) { ++iMudancas; };
  Digita(p->Edit(), "05032024");
  EXPECT_FALSE(p->Date().isValid()); // still in the edit
  iMudancas = 0;
  p->ConfirmaEdicao();
  EXPECT_EQ(p->Date(), QDate(2024, 3, 5));
  EXPECT_EQ(iMudancas, 1);
  p->ConfirmaEdicao();
  EXPECT_EQ(iMudancas, 1);

  p->SetDate(QDate(2020, 1, 1));
  iMudancas = 0;
  p->ConfirmaEdicao();
  EXPECT_EQ(p->Date(), QDate(2020, 1, 1));
  EXPECT_EQ(iMudancas, 0);

  // Emptied in the edit: no date.
  Digita(p->Edit(), "");
  p->ConfirmaEdicao();
  EXPECT_FALSE(p->Date().isValid());
}

// Both pickers draw a line edit's frame, in its focused look while the keyboard is in them, as
// Tab moves it through the form.
TEST_F(Datas, PickersFrameShowsTheKeyboard)
{
  auto* p = Novo<TDatePicker>();
  auto* db = Novo<TDBDatePicker>();
  // The outer row and column of pixels: where the frame is.
  const auto borda = [](QWidget* w) {
    const QImage img = w->grab().toImage();
    QList<QRgb> l;
    for (int x = 0; x < img.width(); ++x)
      l << img.pixel(x, 0) << img.pixel(x, img.height() - 1);
    for (int y = 0; y < img.height(); ++y)
      l << img.pixel(0, y);
    return l;
  };
  outro->setFocus();
  QApplication::processEvents();
  const QList<QRgb> lForaP = borda(p);
  const QList<QRgb> lForaDb = borda(db);
  const QRgb branco = qRgb(255, 255, 255);
  EXPECT_FALSE(std::all_of(lForaP.begin(), lForaP.end(), [&](QRgb c) { return c == branco; })) << "no frame";

  QTest::keyClick(outro, Qt::Key_Tab);
  ASSERT_TRUE(p->Edit()->hasFocus());
  EXPECT_NE(borda(p), lForaP);
  QTest::keyClick(p->Edit(), Qt::Key_Tab);
  ASSERT_TRUE(db->Edit()->hasFocus());
  EXPECT_NE(borda(db), lForaDb);
  EXPECT_EQ(borda(p), lForaP); // left: the plain frame again
}

TEST_F(Datas, DataAwarePickerWritesDatesAndTimes)
{
  TClientDataSet cds;
  PreencheDataSet(cds, {{"DTA", ftDateTime}}, {{QDateTime(QDate(2024, 5, 10), QTime(14, 30))}});
  auto* p = Novo<TDBDatePicker>();
  p->SetKind(dtkDateTime);
  p->SetDataSet(&cds);
  p->SetDataField("DTA");
  EXPECT_EQ(p->Edit()->text(), "10/05/2024 14:30:00");

  // Picking a day in the calendar keeps the time of the edit.
  p->FechaPopup(nullptr, QDate(2024, 5, 12));
  EXPECT_EQ(cds.State(), dsEdit);
  EXPECT_EQ(cds.FieldByName("DTA")->AsDateTime(), QDateTime(QDate(2024, 5, 12), QTime(14, 30)));

  // A date with a blank time is stored at midnight.
  Digita(p->Edit(), "10052024");
  EXPECT_EQ(p->Edit()->displayText(), "10/05/2024 __:__:__");
  Sai();
  EXPECT_EQ(p->Edit()->text(), "10/05/2024 00:00:00");
  EXPECT_EQ(cds.FieldByName("DTA")->AsDateTime(), QDateTime(QDate(2024, 5, 10), QTime(0, 0)));

  // An emptied edit clears the field.
  Digita(p->Edit(), "");
  Sai();
  EXPECT_TRUE(cds.FieldByName("DTA")->IsNull());
  EXPECT_FALSE(p->Date().isValid());
}

// Sao Paulo skipped the hour after midnight of 4 November 2018 (summer time began): its dates
// and times are written to the field as typed or picked, not moved to 01:00 nor refused.
TEST_F(Datas, DataAwarePickerInTheHourTheZoneSkips)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  TClientDataSet cds;
  PreencheDataSet(cds, {{"DIA", ftDateTime}, {"MOMENTO", ftDateTime}},
                  {{QDateTime(QDate(2024, 5, 10), QTime(0, 0)), QDateTime(QDate(2024, 5, 10), QTime(0, 30))}});
  auto* pDia = Novo<TDBDatePicker>();
  pDia->SetDataSet(&cds);
  pDia->SetDataField("DIA");
  auto* pMomento = Novo<TDBDatePicker>();
  pMomento->SetKind(dtkDateTime);
  pMomento->SetDataSet(&cds);
  pMomento->SetDataField("MOMENTO");

  pDia->Edit()->setText("04/11/2018");
  pDia->ValidaTexto(true);
  EXPECT_EQ(cds.FieldByName("DIA")->AsString(), "04/11/2018");
  pMomento->Edit()->setText("04/11/2018 00:15:00");
  pMomento->ValidaTexto(true);
  EXPECT_EQ(cds.FieldByName("MOMENTO")->AsString(), "04/11/2018 00:15:00");
  pMomento->Edit()->setText("03/11/2018 00:30:00");
  pMomento->FechaPopup(nullptr, QDate(2018, 11, 4));
  EXPECT_EQ(cds.FieldByName("MOMENTO")->AsString(), "04/11/2018 00:30:00");
}

TEST_F(Datas, DataAwarePickerRaisesOnAnInvalidText)
{
  TClientDataSet cds;
  PreencheDataSet(cds, {{"DTA", ftDate}}, {{QDate(2024, 1, 2)}});
  auto* p = Novo<TDBDatePicker>();
  p->SetDataSet(&cds);
  p->SetDataField("DTA");
  EXPECT_EQ(p->Edit()->text(), "02/01/2024");
  p->Edit()->setText("31/02/2024");
  EXPECT_THROW(p->ValidaTexto(true), EConvertError);
  EXPECT_FALSE(p->Date().isValid());
  // Leaving the edit shows the error instead.
  Digita(p->Edit(), "31022024");
  Sai();
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QString::fromUtf8("'31/02/2024' não é uma data válida"));
  // A handler may answer a date without raising; the field is not written.
  p->OnDateConvertError = [](TDBDatePicker*, const QString&, QDateTime& d, bool& bRaise) {
    d = QDateTime(QDate(2024, 2, 29), QTime());
    bRaise = false;
  };
  cds.Cancel();
  p->Edit()->setText("31/02/2024");
  p->ValidaTexto(true);
  EXPECT_EQ(p->Date().date(), QDate(2024, 2, 29));
  EXPECT_EQ(cds.FieldByName("DTA")->AsDateTime().date(), QDate(2024, 1, 2));
  EXPECT_EQ(p->Edit()->text(), "29/02/2024");
}

TEST_F(Datas, DataAwarePickerKindsAndMasks)
{
  auto* p = Novo<TDBDatePicker>();
  p->SetKind(dtkTime);
  EXPECT_FALSE(p->Botao()->isVisible());
  p->SetTimeFormat(hhmm);
  p->SetDate(QDateTime(QDate(1899, 12, 30), QTime(9, 5, 7)));
  EXPECT_EQ(p->Edit()->text(), "09:05");
  p->SetKind(dtkDateTime);
  EXPECT_TRUE(p->Botao()->isVisibleTo(&form));
  EXPECT_EQ(p->Edit()->displayText(), "30/12/1899 09:05");
}

TEST_F(Datas, MonthYearEditValidatesAndPicks)
{
  auto* m = Novo<TMesAnoEdit>();
  EXPECT_EQ(m->Text(), FormataMesAno(QDate::currentDate()));
  EXPECT_EQ(FormataMesAno(QDate(2024, 5, 20)), "05/2024");
  EXPECT_EQ(FormataMesAno(QDate(5, 1, 1)), "01/05");

  m->setFocus();
  QApplication::processEvents();
  m->SetText("13/2024");
  Sai();
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QString::fromUtf8("[13/2024] não é um Mês/Ano válido."));
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtWarning);
  EXPECT_EQ(m->Text(), "13/2024");
  m->setFocus();
  QApplication::processEvents();
  m->SetText("05/2024");
  Sai();
  EXPECT_EQ(dialogos.Mensagens.size(), 1);

  m->SetText("02/2023");
  QString sAnoAoAbrir, sAnoDepois;
  m->AntesDeExibir = [&](TFCalMes* f) {
    RespondeModal([&, f](QWidget*) {
      sAnoAoAbrir = f->LblAno->text();
      f->BtnProxAno->click();
      sAnoDepois = f->LblAno->text();
      f->BtnMes[2]->click();
    });
  };
  m->showPopup();
  EXPECT_EQ(sAnoAoAbrir, "2023");
  EXPECT_EQ(sAnoDepois, "2024");
  EXPECT_EQ(m->Text(), "03/2024");

  m->AntesDeExibir = [](TFCalMes* f) { RespondeModal([f](QWidget*) { QTest::keyClick(f, Qt::Key_Escape); }); };
  m->showPopup();
  EXPECT_EQ(m->Text(), "03/2024");

  // A text that is no month: an error and no picker.
  m->SetText("xx/2024");
  bool bMostrou = false;
  m->AntesDeExibir = [&](TFCalMes*) { bMostrou = true; };
  m->showPopup();
  EXPECT_FALSE(bMostrou);
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
}

TEST_F(Datas, MonthPickerStaysOnTheScreen)
{
  auto* m = Novo<TMesAnoEdit>();
  m->SetText("06/2024");
  const QRect tela = m->screen()->availableGeometry();
  QPoint pos;
  m->AntesDeExibir = [&](TFCalMes* f) {
    pos = f->pos();
    RespondeModal([f](QWidget*) { f->reject(); });
  };
  m->AbreCalMes(QPoint(tela.right() - 20, tela.bottom() - 30), QPoint(tela.right(), tela.bottom() - 5));
  EXPECT_LE(pos.x() + 187, tela.right());
  EXPECT_EQ(pos.y(), tela.bottom() - 30 - 172); // above the edit
  m->AbreCalMes(QPoint(10, 10), QPoint(90, 35));
  EXPECT_EQ(pos, QPoint(11, 36));
}

// A command of a window reads its pickers through ConfirmaEdicao, however it starts (Alt+O, Enter
// in the picker, Enter elsewhere on the default button), also after the picker was left. An
// emptied picker that requires a date is told, keeps the keyboard and the command does not run;
// one that allows no date runs the command without a date.
TEST_F(Datas, EmptiedPickerThatRequiresADateStopsTheCommand)
{
  QDialog dlg;
  auto* lay = new QVBoxLayout(&dlg);
  auto* p = new TDatePicker(&dlg);
  auto* edtOutro = new QLineEdit(&dlg);
  auto* btnOk = new QPushButton(QStringLiteral("&OK"), &dlg);
  btnOk->setDefault(true);
  for (QWidget* w : {static_cast<QWidget*>(p), static_cast<QWidget*>(edtOutro), static_cast<QWidget*>(btnOk)})
    lay->addWidget(w);
  int iExecutados = 0;
  QDate dLida;
  QObject::connect(btnOk, &QPushButton::clicked, [&] {
    if (ConfirmaEdicao(&dlg)) {
      ++iExecutados;
      dLida = p->Date();
    }
  });
  dlg.show();
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, iEsperaTeste));
  const struct
  {
    bool bPermiteVazia;
    bool bSai; // Tab to the other field before the command
    Qt::Key eTecla;
    Qt::KeyboardModifiers eModificadores;
  } Casos[] = {
      {false, false, Qt::Key_O, Qt::AltModifier}, {false, false, Qt::Key_Return, Qt::NoModifier},
      {false, true, Qt::Key_O, Qt::AltModifier},  {false, true, Qt::Key_Return, Qt::NoModifier},
      {true, false, Qt::Key_O, Qt::AltModifier},  {true, false, Qt::Key_Return, Qt::NoModifier},
      {true, true, Qt::Key_O, Qt::AltModifier},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(std::to_string(c.bPermiteVazia) + std::to_string(c.bSai) + " " + std::to_string(c.eTecla));
    iExecutados = 0;
    dLida = QDate(1900, 1, 1);
    dialogos.Mensagens.clear();
    p->AllowNoDate = c.bPermiteVazia;
    p->SetDate(QDate(2024, 1, 10));
    p->Edit()->setFocus();
    p->Edit()->selectAll();
    QTest::keyClick(p->Edit(), Qt::Key_Delete);
    if (c.bSai)
      QTest::keyClick(p->Edit(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), c.eTecla, c.eModificadores);
    ASSERT_TRUE(QTest::qWaitFor([&] { return iExecutados > 0 || !dialogos.Mensagens.isEmpty(); }, iEsperaTeste));
    EXPECT_EQ(p->Edit()->text(), QStringLiteral("//"));
    if (c.bPermiteVazia) {
      EXPECT_EQ(iExecutados, 1);
      EXPECT_FALSE(dLida.isValid());
      EXPECT_TRUE(dialogos.Mensagens.isEmpty());
    } else {
      EXPECT_EQ(iExecutados, 0);
      ASSERT_EQ(dialogos.Mensagens.size(), 1);
      EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QStringLiteral("Informe a data."));
      EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
      EXPECT_EQ(QApplication::focusWidget(), p->Edit());
    }
  }
}

} // namespace

/*
 * Builds a month calendar whose weekday row and two buttons take their texts from the grid pack,
 * and fits it to a date edit as its pop-up. The constructor creates the labels and buttons, fills
 * them, then registers a listener that refills them at each format announcement until destruction.
 * Clearing travels as a signal to the edit, which goes to its minimum date.
 */
#include "app/widgets/CalendarioPacote.h"

#include "app/TextosPacote.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

TCalendarioPacote::TCalendarioPacote(QWidget* pPai) : QCalendarWidget(pPai)
{
  setFirstDayOfWeek(Qt::Sunday);
  setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));

  auto* pDias = new QWidget(this);
  auto* pLayoutDias = new QHBoxLayout(pDias);
  pLayoutDias->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 7; ++i) {
    auto* pDia = new QLabel(pDias);
    pDia->setAlignment(Qt::AlignCenter);
    pLayoutDias->addWidget(pDia, 1);
    lstPvDias.append(pDia);
  }
  auto* pBotoes = new QWidget(this);
  auto* pLayoutBotoes = new QHBoxLayout(pBotoes);
  pLayoutBotoes->setContentsMargins(0, 0, 0, 0);
  btnHoje = new QPushButton(pBotoes);
  btnLimpar = new QPushButton(pBotoes);
  pLayoutBotoes->addWidget(btnHoje);
  pLayoutBotoes->addWidget(btnLimpar);
  // Below the navigation bar, and under the days.
  if (auto* pLayout = qobject_cast<QBoxLayout*>(layout())) {
    pLayout->insertWidget(1, pDias);
    pLayout->addWidget(pBotoes);
  }

  // Selecting a date from code emits neither clicked nor activated, so both are sent by hand; the
  // edit's pop-up takes the date and closes on them.
  connect(btnHoje, &QPushButton::clicked, this, [this] {
    const QDate dHoje = QDate::currentDate();
    setSelectedDate(dHoje);
    emit clicked(dHoje);
    emit activated(dHoje);
  });
  connect(btnLimpar, &QPushButton::clicked, this, &TCalendarioPacote::Limpo);

  AtualizaTextos();
  iPvOuvinte = RegistraOuvinteFormatos([this] { AtualizaTextos(); });
}

// The listener captures this, so it must not outlive the calendar.
TCalendarioPacote::~TCalendarioPacote() { RemoveOuvinteFormatos(iPvOuvinte); }

void TCalendarioPacote::AtualizaTextos()
{
  static const char* const Dias[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 7; ++i)
    lstPvDias[i]->setText(TextoPacote(pcGrade, QLatin1String(Dias[i])));
  btnHoje->setText(TextoPacote(pcGrade, QStringLiteral("Today")));
  btnLimpar->setText(TextoPacote(pcGrade, QStringLiteral("Clear")));
}

void AplicaCalendarioPacote(QDateEdit* pEdit)
{
  auto* pCalendario = new TCalendarioPacote;
  // Must come first: Qt refuses a calendar widget while the pop-up is off.
  pEdit->setCalendarPopup(true);
  pEdit->setCalendarWidget(pCalendario);
  // A single space, since Qt treats an empty special text as none and would show the minimum date
  // itself.
  pEdit->setSpecialValueText(QStringLiteral(" "));
  QObject::connect(pCalendario, &TCalendarioPacote::Limpo, pEdit, [pEdit, pCalendario] {
    pEdit->setDate(pEdit->minimumDate());
    pCalendario->window()->hide();
  });
}

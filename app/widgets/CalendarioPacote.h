#pragma once
// The month calendar of the date editors with the pack's texts: weekday names from Sunday to
// Saturday and the buttons of today and of clearing the date, read again whenever the formats
// are announced.

#include <QCalendarWidget>
#include <QList>

class QDateEdit;
class QLabel;
class QPushButton;

class TCalendarioPacote : public QCalendarWidget
{
  Q_OBJECT
public:
  explicit TCalendarioPacote(QWidget* pPai = nullptr);
  ~TCalendarioPacote() override;

  QPushButton* btnHoje;
  QPushButton* btnLimpar;
  // The weekday titles, Sunday first.
  const QList<QLabel*>& Dias() const { return lstPvDias; }

signals:
  // The user asked for an empty date.
  void Limpo();

private:
  void AtualizaTextos();

  QList<QLabel*> lstPvDias;
  int iPvOuvinte;
};

// Gives the date edit the pack's calendar as its pop-up; clearing shows the edit empty (its
// minimum date, shown as a blank).
void AplicaCalendarioPacote(QDateEdit* pEdit);

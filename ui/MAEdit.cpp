/*
 * Edits a month and year as text and lets it be picked from a small popup. showPopup leads to
 * AbreCalMes, which parses the text, hands the popup its date and writes an accepted one back
 * through FormataMesAno. The popup holds the year twice, in VData and in its label: the arrows
 * change the date and refresh the label, while a month button reads the label, so both must be set
 * before it is shown. CalMesAtivo stays up while the picker is open, so that its taking the focus
 * does not run the check made on leaving.
 */
#include "ui/MAEdit.h"

#include "app/Dialogos.h"
#include "ui/FocoJanela.h"
#include "ui/UtilComponentes.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

namespace {

const char* const lMesesCurtos[12] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                      "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* const lNomesBotoes[12] = {"BtnJan", "BtnFev", "BtnMar", "BtnAbr", "BtnMai", "BtnJun",
                                      "BtnJul", "BtnAgo", "BtnSet", "BtnOut", "BtnNov", "BtnDez"};

// A whole number from the text; false when it is not one.
bool Inteiro(const QString& s, int& i)
{
  bool bOk = false;
  // Blanks around the number are dropped, so " 5" gives 5; an empty text fails and leaves i at 0.
  i = s.trimmed().toInt(&bOk);
  return bOk;
}

} // namespace

QString FormataMesAno(const QDate& dData)
{
  // The month must stay two characters wide, because the parsing below takes the year from the
  // fourth character on.
  return QStringLiteral("%1/%2").arg(dData.month(), 2, 10, QLatin1Char('0')).arg(dData.year(), 2, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- month picker

TFCalMes::TFCalMes(QWidget* pPai) : QDialog(pPai, Qt::Popup | Qt::FramelessWindowHint)
{
  setObjectName(QStringLiteral("FCalMes"));
  setWindowTitle(QStringLiteral("Calendario"));
  setFixedSize(187, 172);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
  setPalette(pal);
  auto* lay = new QGridLayout(this);
  lay->setContentsMargins(4, 4, 4, 4);
  lay->setSpacing(1);
  BtnAnoAnt = new QToolButton(this);
  BtnAnoAnt->setObjectName(QStringLiteral("BtnAnoAnt"));
  BtnAnoAnt->setArrowType(Qt::LeftArrow);
  BtnAnoAnt->setToolTip(QStringLiteral("Ano anterior"));
  LblAno = new QLabel(QStringLiteral("2000"), this);
  LblAno->setObjectName(QStringLiteral("LblAno"));
  LblAno->setAlignment(Qt::AlignCenter);
  LblAno->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
  BtnProxAno = new QToolButton(this);
  BtnProxAno->setObjectName(QStringLiteral("BtnProxAno"));
  BtnProxAno->setArrowType(Qt::RightArrow);
  BtnProxAno->setToolTip(QString::fromUtf8("Próximo ano"));
  lay->addWidget(BtnAnoAnt, 0, 0);
  lay->addWidget(LblAno, 0, 1, 1, 2);
  lay->addWidget(BtnProxAno, 0, 3);
  const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
  // The months fill a grid four wide below the year row: m = 5 (JUN) lands in row 2, column 1. The
  // click lambda copies m, since the loop variable is gone by then.
  for (int m = 0; m < 12; ++m) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(lNomesBotoes[m]));
    b->setText(QString::fromLatin1(lMesesCurtos[m]));
    QString sNome = brasil.monthName(m + 1, QLocale::LongFormat);
    if (!sNome.isEmpty())
      sNome[0] = sNome[0].toUpper();
    b->setToolTip(sNome);
    b->setFixedSize(44, 44);
    connect(b, &QToolButton::clicked, this, [this, m] { BtnMesClick(m + 1); });
    lay->addWidget(b, 1 + m / 4, m % 4);
    BtnMes[m] = b;
  }
  connect(BtnAnoAnt, &QToolButton::clicked, this, &TFCalMes::BtnAnoAntClick);
  connect(BtnProxAno, &QToolButton::clicked, this, &TFCalMes::BtnProxAnoClick);
}

void TFCalMes::MostraAno()
{
  // BtnMesClick takes the year from this label, so a change of year in VData has to pass through
  // here.
  LblAno->setText(QString::number(AnoQuatroDigitos(VData)).rightJustified(4, QLatin1Char('0')));
}

void TFCalMes::BtnAnoAntClick()
{
  VData = IncrementaAno(-1, VData);
  MostraAno();
}

void TFCalMes::BtnProxAnoClick()
{
  VData = IncrementaAno(1, VData);
  MostraAno();
}

void TFCalMes::BtnMesClick(int iMes)
{
  // Ends exec() in AbreCalMes, which then reads VData.
  VData = QDate(LblAno->text().toInt(), iMes, 1);
  accept();
}

void TFCalMes::keyPressEvent(QKeyEvent* pEvento)
{
  if (pEvento->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(pEvento);
}

// ---------------------------------------------------------------- month/year edit

TMesAnoEdit::TMesAnoEdit(QWidget* pPai) : QComboBox(pPai)
{
  // Must come first: lineEdit() is null until the combo is editable, and SetMaxLength uses it.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(8);
  SetMaxLength(0);
  resize(80, 25);
  setEditText(FormataMesAno(QDate::currentDate()));
}

void TMesAnoEdit::SetMaxLength(int i)
{
  // The value is kept as given, so MaxLength() still answers 0 while the line edit takes 255.
  iPvMaxLength = i;
  lineEdit()->setMaxLength(i <= 0 || i >= 256 ? 255 : i);
}

void TMesAnoEdit::ValidaMesAno()
{
  const QString s = currentText();
  int iMes = 0;
  int iAno = 0;
  // "13/2024" parses as 13 and 2024 and fails only at QDate, which checks the range.
  if (!Inteiro(s.left(2), iMes) || !Inteiro(s.mid(3, 4), iAno) || !QDate(iAno, iMes, 1).isValid())
    MensagemDlg(QLatin1Char('[') + s + QString::fromUtf8("] não é um Mês/Ano válido."), mtWarning, mbOK);
}

bool TMesAnoEdit::AbreCalMes(const QPoint& P1, const QPoint& P2)
{
  // With a selection only that part is read, and only that part is replaced at the end.
  const QString s = lineEdit()->hasSelectedText() ? lineEdit()->selectedText() : currentText();
  int iMes = 0;
  int iAno = 0;
  if (!Inteiro(s.left(2), iMes) || !Inteiro(s.mid(3, 4), iAno) || !QDate(iAno, iMes, 1).isValid())
    throw std::invalid_argument(QStringLiteral("'%1' não é um mês e ano válidos").arg(s).toStdString());
  TFCalMes frm(this);
  frm.VData = QDate(iAno, iMes, 1);
  // Without this the label would keep the "2000" it was built with, and a month button would
  // choose that year.
  frm.LblAno->setText(QString::number(iAno));
  const QRect tela = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
  // On a screen whose right edge is 1919, x = 1800 plus the width 187 passes it, so x becomes 1919
  // - 187 - 1 = 1731. With no room below, the picker goes above P1 instead of covering the edit.
  int x = P1.x() + 1;
  if (x + frm.width() > tela.right())
    x = tela.right() - frm.width() - 1;
  int y = P2.y() + 1;
  if (y + frm.height() > tela.bottom())
    y = P1.y() - frm.height();
  frm.move(x, y);
  if (AntesDeExibir)
    AntesDeExibir(&frm);
  if (frm.exec() != QDialog::Accepted)
    return false;
  const QString sMesAno = FormataMesAno(frm.VData);
  if (lineEdit()->hasSelectedText())
    lineEdit()->insert(sMesAno);
  else
    setEditText(sMesAno);
  return true;
}

void TMesAnoEdit::showPopup()
{
  // The month picker takes the place of the list; its focus change is no exit.
  CalMesAtivo = true;
  // Makes AbreCalMes read and replace the whole text.
  lineEdit()->selectAll();
  // Caught here so that the exception does not travel through Qt's event handling and CalMesAtivo
  // is lowered on this path too.
  try {
    AbreCalMes(mapToGlobal(rect().topLeft()), mapToGlobal(rect().bottomRight()));
  } catch (const std::exception& e) {
    MensagemDlg(QString::fromUtf8(e.what()), mtError, mbOK);
  }
  CalMesAtivo = false;
}

void TMesAnoEdit::focusOutEvent(QFocusEvent* pEvento)
{
  QComboBox::focusOutEvent(pEvento);
  if (!CalMesAtivo && FocoDentroDaJanela(pEvento))
    ValidaMesAno();
}

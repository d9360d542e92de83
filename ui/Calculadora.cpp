/*
 * Evaluates keys strictly left to right with an accumulator, one pending operator and the text of
 * the number being typed. Buttons and keyboard both feed Tecla, which edits the entry or has
 * Calcula fold it into the accumulator. Only after that fold is the next operator stored, so an
 * operation waits for its right-hand number. Inicia resets this state, and C goes through it too.
 */
#include "ui/Calculadora.h"

#include "ui/FormatoNumero.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TCalculadora::TCalculadora(QWidget* pPai) : QDialog(pPai)
{
  setObjectName(QStringLiteral("Calculadora"));
  setWindowTitle(QStringLiteral("Calculadora"));
  auto* lay = new QGridLayout(this);
  edtPvVisor = new QLineEdit(this);
  edtPvVisor->setReadOnly(true);
  edtPvVisor->setAlignment(Qt::AlignRight);
  lay->addWidget(edtPvVisor, 0, 0, 1, 4);
  const char* const lTeclas[] = {"7", "8", "9", "/", "4", "5", "6", "*", "1", "2", "3", "-", "0", ",", "=", "+"};
  for (int i = 0; i < 16; ++i) {
    auto* b = new QPushButton(QString::fromLatin1(lTeclas[i]), this);
    // Without focus, a clicked key leaves the keyboard input where it was, so typing and clicking
    // can be mixed.
    b->setFocusPolicy(Qt::NoFocus);
    const QChar c = QLatin1Char(lTeclas[i][0]);
    connect(b, &QPushButton::clicked, this, [this, c] { Tecla(c); });
    lay->addWidget(b, 1 + i / 4, i % 4);
  }
  auto* btnLimpa = new QPushButton(QStringLiteral("C"), this);
  auto* btnOk = new QPushButton(QStringLiteral("OK"), this);
  auto* btnCancela = new QPushButton(QStringLiteral("Cancelar"), this);
  btnLimpa->setFocusPolicy(Qt::NoFocus);
  connect(btnLimpa, &QPushButton::clicked, this, [this] { Tecla(QLatin1Char('C')); });
  connect(btnOk, &QPushButton::clicked, this, [this] {
    Calcula();
    accept();
  });
  connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);
  lay->addWidget(btnLimpa, 5, 0);
  lay->addWidget(btnOk, 5, 2);
  lay->addWidget(btnCancela, 5, 3);
}

// The entry is empty when the operator arrives, so Calcula leaves dValor alone: Inicia(10, '+'),
// then 5 and OK give 15. Without an operator, the first number typed replaces dValor.
void TCalculadora::Inicia(double dValor, QChar cOperador)
{
  dPvAcumulado = dValor;
  sPvEntrada.clear();
  bPvErro = false;
  cPvOperador = QChar();
  edtPvVisor->setText(FloatToStr(dValor));
  if (!cOperador.isNull())
    Tecla(cOperador);
}

QString TCalculadora::Display() const { return edtPvVisor->text(); }

void TCalculadora::Calcula()
{
  // No right-hand number yet: in 5 + * 2 the second operator just replaces the first, giving 10.
  if (sPvEntrada.isEmpty() || bPvErro)
    return;
  double dEntrada = 0;
  TextoParaDouble(sPvEntrada, dEntrada);
  switch (cPvOperador.toLatin1()) {
  case '+': dPvAcumulado += dEntrada; break;
  case '-': dPvAcumulado -= dEntrada; break;
  case '*': dPvAcumulado *= dEntrada; break;
  case '/':
    if (dEntrada == 0) {
      bPvErro = true;
      edtPvVisor->setText(TextoErro());
      return;
    }
    dPvAcumulado /= dEntrada;
    break;
  // No operator pending, as after "=": the entry starts a new calculation.
  default: dPvAcumulado = dEntrada; break;
  }
  sPvEntrada.clear();
  edtPvVisor->setText(FloatToStr(dPvAcumulado));
}

void TCalculadora::Tecla(QChar c)
{
  const char ch = c.toLatin1();
  if (ch == 'C' || ch == 'c') {
    Inicia(0);
    return;
  }
  // After an error only C gets through, since Inicia is what clears the flag.
  if (bPvErro)
    return;
  if ((ch >= '0' && ch <= '9') || ch == ',' || ch == '.') {
    if (ch == '.' || ch == ',') {
      // Comma and point both give the configured separator; a second one in the same number is
      // ignored.
      if (sPvEntrada.contains(FormatoNumeroAtual().DecimalSeparator))
        return;
      sPvEntrada += sPvEntrada.isEmpty() ? QStringLiteral("0") + FormatoNumeroAtual().DecimalSeparator
                                         : QString(FormatoNumeroAtual().DecimalSeparator);
    } else {
      sPvEntrada += c;
    }
    edtPvVisor->setText(sPvEntrada);
  } else if (ch == '\b') {
    sPvEntrada.chop(1);
    edtPvVisor->setText(sPvEntrada.isEmpty() ? QStringLiteral("0") : sPvEntrada);
  } else if (ch == '+' || ch == '-' || ch == '*' || ch == '/') {
    // In 2 + 3 * 4 the * first settles 2 + 3 as 5, so the result is 20.
    Calcula();
    cPvOperador = c;
  } else if (ch == '=') {
    Calcula();
    cPvOperador = QChar();
  }
}

void TCalculadora::keyPressEvent(QKeyEvent* pEvento)
{
  // Taken before QDialog sees it, as its own Enter handling would click the default button.
  if (pEvento->key() == Qt::Key_Return || pEvento->key() == Qt::Key_Enter) {
    Calcula();
    accept();
    return;
  }
  if (pEvento->key() == Qt::Key_Backspace) {
    Tecla(QLatin1Char('\b'));
    return;
  }
  const QString s = pEvento->text();
  if (s.size() == 1 && QStringLiteral("0123456789,.+-*/=Cc").contains(s[0])) {
    Tecla(s[0]);
    return;
  }
  QDialog::keyPressEvent(pEvento);
}

bool ExecutaCalculadoraPadrao(QWidget* pEdit, double dInicial, QChar cOperador, double& dResultado)
{
  TCalculadora calc(pEdit);
  calc.Inicia(dInicial, cOperador);
  // On cancel dResultado keeps the caller's value.
  if (calc.exec() != QDialog::Accepted)
    return false;
  // A calculation that ended in error gives zero.
  dResultado = calc.Erro() ? 0.0 : calc.Valor();
  return true;
}

#pragma once
// TfrmEsperaPagamento: the window that waits while the user pays on the web front end's payment
// page in the browser. It asks fPago every iIntervalo ms and closes itself as soon as the payment
// is complete (accepted), when the user gives up ("Cancelar", rejected) or when iTempoLimite ms
// have passed (rejected, TempoEsgotado() true).

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

class TfrmEsperaPagamento : public QDialog
{
  Q_OBJECT
public:
  TfrmEsperaPagamento(std::function<bool()> fPago, int iIntervalo, int iTempoLimite, QWidget* pPai = nullptr);

  bool TempoEsgotado() const { return bPvTempoEsgotado; }

  QLabel* labMensagem;
  QPushButton* btnCancelar;

private:
  void Verifica();

  std::function<bool()> fPvPago;
  QTimer* tmrVerifica;
  QTimer* tmrLimite;
  bool bPvTempoEsgotado = false;
};

#pragma once
// TfrmEsperaPagamento: the window that waits while the user pays on the web front end's payment
// page in the browser. It asks fPago every iIntervalo ms and closes itself as soon as the payment
// is complete (accepted), when the user gives up ("Cancelar", rejected), when the page's browser
// has ended (rejected, PaginaFechada() true) or when iTempoLimite ms have passed (rejected,
// TempoEsgotado() true). Its exec is one wait of the thread up to that time (EsperaNoLaco): what
// its events begin keeps it, and a wait it is in cuts it short at its own deadline (rejected,
// neither flag set).
//
// fPaginaAberta (may be empty) tells whether the browser started for the page still runs. A
// browser already gone at the first check has handed the page to one that was open before (as
// Chromium does): the page is then followed through the payment only.

#include <QDeadlineTimer>
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

class TfrmEsperaPagamento : public QDialog
{
  Q_OBJECT
public:
  TfrmEsperaPagamento(std::function<bool()> fPago, std::function<bool()> fPaginaAberta, int iIntervalo,
                      int iTempoLimite, QWidget* pPai = nullptr);

  int exec() override;

  bool TempoEsgotado() const { return bPvTempoEsgotado; }
  bool PaginaFechada() const { return bPvPaginaFechada; }
  // How many checks were made so far.
  int Verificacoes() const { return iPvVerificacoes; }

  QLabel* labMensagem;
  QPushButton* btnCancelar;

private:
  void Verifica();

  std::function<bool()> fPvPago;
  std::function<bool()> fPvPaginaAberta;
  QTimer* tmrVerifica;
  const QDeadlineTimer PvPrazo; // iTempoLimite from the window's making
  int iPvVerificacoes = 0;
  bool bPvTempoEsgotado = false;
  bool bPvPaginaFechada = false;
};

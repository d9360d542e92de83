/*
 * Polls for the payment from a timer while the dialog runs its own event loop. Verifica closes the
 * dialog when the payment is done or the page is gone, and exec adds the time limit around that
 * loop. The limit counts from construction, so time spent before exec is already used up.
 */
#include "modules/geral/credito/EsperaPagamento.h"

#include "network/Esperas.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmEsperaPagamento::TfrmEsperaPagamento(std::function<bool()> fPago, std::function<bool()> fPaginaAberta,
                                         int iIntervalo, int iTempoLimite, QWidget* pPai)
    : QDialog(pPai),
      fPvPago(std::move(fPago)),
      fPvPaginaAberta(std::move(fPaginaAberta)),
      PvPrazo(iTempoLimite, Qt::PreciseTimer)
{
  setObjectName(QStringLiteral("frmEsperaPagamento"));
  setWindowTitle(QStringLiteral("Pagamento online"));
  labMensagem =
      new QLabel(QStringLiteral("Aguardando a conclusão do pagamento na página de meios de pagamento..."), this);
  labMensagem->setObjectName(QStringLiteral("labMensagem"));
  btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(labMensagem);
  layout->addWidget(btnCancelar, 0, Qt::AlignRight);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

  tmrVerifica = new QTimer(this);
  tmrVerifica->setInterval(iIntervalo);
  connect(tmrVerifica, &QTimer::timeout, this, &TfrmEsperaPagamento::Verifica);
  tmrVerifica->start();
}

int TfrmEsperaPagamento::exec()
{
  int iResultado = Rejected;
  const TFimEspera Fim = EsperaNoLaco([&] { iResultado = QDialog::exec(); }, [this] { reject(); }, PvPrazo);
  // An accepted payment wins even if the deadline passes at the same moment.
  bPvTempoEsgotado = iResultado != Accepted && Fim == TFimEspera::Prazo;
  return iResultado;
}

void TfrmEsperaPagamento::Verifica()
{
  // One question at a time: a slow answer does not pile up checks.
  tmrVerifica->stop();
  // Asked before the page, so a browser closed right after paying still counts as paid.
  if (fPvPago()) {
    accept();
    return;
  }
  if (fPvPaginaAberta && !fPvPaginaAberta()) {
    // The count is still 0 during the first check. A page already gone then drops the function,
    // and later checks ask about the payment alone.
    if (iPvVerificacoes > 0) {
      bPvPaginaFechada = true;
      reject();
      return;
    }
    fPvPaginaAberta = nullptr;
  }
  ++iPvVerificacoes;
  tmrVerifica->start();
}

#include "tests/network/EsperaDeOutraChamada.h"

#include "tests/network/ServidorEmFluxo.h"

#include <QTimer>

TFimTransferencia ChamadaSemResposta(int iMilissegundos, TRespostaRede& Resposta)
{
  TServidorEmFluxo Mudo(RespostaInteira(QByteArray()), true);
  TPedidoRede Pedido;
  Pedido.url = QUrl(Mudo.Url(QStringLiteral("/outra")));
  // No limit of silence: the call's own ends it.
  return Transfere(Pedido, {10000, 0, iMilissegundos, 1 << 20}, Resposta);
}

void DentroDaEsperaDeOutraChamada(int iMilissegundos, const std::function<void()>& fChamada)
{
  // Its first event: the call starts inside the wait, however slowly the machine runs.
  QTimer::singleShot(0, fChamada);
  TRespostaRede Resposta;
  ChamadaSemResposta(iMilissegundos, Resposta);
}

#include "tests/network/EsperaDeOutraChamada.h"

#include "network/TransferenciaRede.h"
#include "tests/network/ServidorEmFluxo.h"

#include <QTimer>

void DentroDaEsperaDeOutraChamada(int iMilissegundos, const std::function<void()>& fChamada)
{
  TServidorEmFluxo Mudo(RespostaInteira(QByteArray()), true);
  TPedidoRede Pedido;
  Pedido.url = QUrl(Mudo.Url(QStringLiteral("/outra")));
  // Its first event: the call starts inside the wait, however slowly the machine runs.
  QTimer::singleShot(0, fChamada);
  TRespostaRede Resposta;
  Transfere(Pedido, {10000, 60000, iMilissegundos, 1 << 20}, Resposta);
}

/*
 * Sends a chunked body from a timer, framing each piece with PedacoHttp: 26 bytes go out under the
 * size "1a", and an empty piece becomes the closing "0" chunk.
 */
#include "tests/support/EnvioEmPedacos.h"

#include <QTcpSocket>
#include <QTimer>

QByteArray PedacoHttp(const QByteArray& baPedaco)
{
  return QByteArray::number(baPedaco.size(), 16) + "\r\n" + baPedaco + "\r\n";
}

void EnviaEmPedacos(QTcpSocket* pSocket, std::function<QByteArray()> fProximo, int iIntervalo)
{
  // A child of the socket, so the sending stops when the socket is destroyed.
  auto* pTimer = new QTimer(pSocket);
  QObject::connect(pTimer, &QTimer::timeout, pSocket, [pSocket, pTimer, fProximo = std::move(fProximo)] {
    const QByteArray baPedaco = fProximo();
    pSocket->write(PedacoHttp(baPedaco));
    if (baPedaco.isEmpty()) {
      pTimer->stop();
      pSocket->disconnectFromHost();
    }
  });
  pTimer->start(iIntervalo);
}

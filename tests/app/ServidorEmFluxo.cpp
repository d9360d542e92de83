/*
 * A thread started by the constructor accepts one connection at a time, reads the request up to
 * its blank line and streams the pieces until an empty one, a lost connection or the destructor's
 * stop flag.
 */
#include "tests/app/ServidorEmFluxo.h"

#include "tests/support/EnvioEmPedacos.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <future>
#include <memory>

TServidorEmFluxo::TServidorEmFluxo(std::function<QByteArray(qint64)> fPedaco) : fPvPedaco(std::move(fPedaco))
{
  std::promise<quint16> Porta;
  std::future<quint16> fPorta = Porta.get_future();
  // The server and its sockets are created inside the thread that uses them, as Qt requires; the
  // constructor waits for the port, 0 if listening failed.
  thrPv = std::thread([this, &Porta] {
    QTcpServer Servidor;
    Porta.set_value(Servidor.listen(QHostAddress::LocalHost, 0) ? Servidor.serverPort() : 0);
    while (!bPvPara) {
      // The short wait lets the loop notice the stop flag.
      if (!Servidor.waitForNewConnection(50))
        continue;
      std::unique_ptr<QTcpSocket> pSocket(Servidor.nextPendingConnection());
      QByteArray baPedido;
      while (!baPedido.contains("\r\n\r\n") && pSocket->waitForReadyRead(5000))
        baPedido += pSocket->readAll();
      pSocket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
      for (qint64 i = 0; !bPvPara && pSocket->state() == QAbstractSocket::ConnectedState; ++i) {
        const QByteArray baPedaco = fPvPedaco(i);
        pSocket->write(PedacoHttp(baPedaco));
        if (baPedaco.isEmpty())
          break;
        // Holds back the next piece while more than 1 MiB is unsent, so a slow reader does not
        // fill memory.
        while (pSocket->bytesToWrite() > 1024 * 1024 && pSocket->waitForBytesWritten(5000)) {
        }
      }
      while (pSocket->bytesToWrite() > 0 && pSocket->waitForBytesWritten(5000)) {
      }
      pSocket->disconnectFromHost();
    }
  });
  iPvPorta = fPorta.get();
}

TServidorEmFluxo::~TServidorEmFluxo()
{
  // Must come before join, which would otherwise wait forever.
  bPvPara = true;
  thrPv.join();
}

QString TServidorEmFluxo::Url(const QString& sCaminho) const
{
  return QStringLiteral("http://127.0.0.1:%1%2").arg(iPvPorta).arg(sCaminho);
}

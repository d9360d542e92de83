#pragma once
// An HTTP server on 127.0.0.1 in a thread of its own, as a server on another machine is: it
// answers every request with a chunked body whose pieces it makes as the socket takes them,
// as fast as the network goes, without waiting for the test's event loop.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

class TServidorEmFluxo
{
public:
  // fPedaco(i) gives the i-th piece of the body (from 0); an empty one ends it.
  explicit TServidorEmFluxo(std::function<QByteArray(qint64)> fPedaco);
  ~TServidorEmFluxo();
  TServidorEmFluxo(const TServidorEmFluxo&) = delete;
  TServidorEmFluxo& operator=(const TServidorEmFluxo&) = delete;

  QString Url(const QString& sCaminho) const;

private:
  void Atende();

  std::function<QByteArray(qint64)> fPvPedaco;
  std::atomic<bool> bPvPara = false;
  quint16 iPvPorta = 0;
  std::thread thrPv;
};

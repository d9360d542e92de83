#pragma once
// The body of a test server's answer sent in pieces, HTTP/1.1 chunked transfer coding (the head,
// written before, says "Transfer-Encoding: chunked"): one piece every iIntervalo ms, each made
// when it is sent. An empty piece ends the answer and the connection.

#include <QByteArray>

#include <functional>

class QTcpSocket;

// One piece as the chunked transfer coding frames it; the empty one is the last.
QByteArray PedacoHttp(const QByteArray& baPedaco);

void EnviaEmPedacos(QTcpSocket* pSocket, std::function<QByteArray()> fProximo, int iIntervalo);

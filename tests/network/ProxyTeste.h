#pragma once
// An HTTP proxy on 127.0.0.1 for the transfer's tests, served by the test's thread while the call
// waits. With a user it asks for credentials before anything else: Digest (RFC 2617 without qop,
// checked against the user and password), NTLM (its three messages on one connection; of the last
// one the user is checked, not the proof of the password), any of Negotiate, NTLM and Basic
// offered together (Negotiate, which takes a Kerberos ticket, is refused), or Negotiate alone
// (always refused). It answers a plain
// request itself and opens the tunnel a CONNECT asks for to the given port of 127.0.0.1, whatever
// the name asked.

#include <QByteArray>
#include <QList>
#include <QTcpServer>

class TProxyTeste : public QTcpServer
{
public:
  enum class TEsquema { Digest, Ntlm, NegotiateNtlmBasic, Negotiate };
  TProxyTeste(QByteArray baUsuario, QByteArray baSenha, quint16 iPortaDoTunel, TEsquema Esquema = TEsquema::Digest);
  quint16 iPortaDoTunel() const { return iPvPortaDoTunel; }

  // What it answers a plain request with.
  QByteArray baResposta = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nproxy";
  QList<QByteArray> lPedidos; // the heads of the requests it took, credentials checked
  int iRecusas = 0;           // requests answered 407

protected:
  void incomingConnection(qintptr iDescritor) override;

private:
  // Empty when the request may pass; else the Proxy-Authenticate values of the refusal.
  QList<QByteArray> Desafio(const QByteArray& sMetodo, const QByteArray& baAutorizacao) const;
  QByteArray DesafioNtlm(const QByteArray& baAutorizacao) const;

  QByteArray baPvUsuario;
  QByteArray baPvSenha;
  quint16 iPvPortaDoTunel;
  TEsquema PvEsquema;
};

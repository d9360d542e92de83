#pragma once
// The suite's web API faked on 127.0.0.1: "/token" hands out a token, every other route is
// answered by the test's script. TConfiaCertificado makes the program trust the test
// certificate while it lives.

#include "tests/app/ServidorHTTPTeste.h"

#include <QSslConfiguration>

class TApiTeste : public TServidorHTTPTeste
{
public:
  explicit TApiTeste(bool bTls = false) : TServidorHTTPTeste(bTls)
  {
    Responde = [this](const TPedidoRecebido& p) {
      if (p.sCaminho == "/token")
        return TRespostaTeste{200, R"({"access_token":"tk-1","expires_in":60,"token_type":"Bearer"})", {}, false};
      return Rota ? Rota(p) : TRespostaTeste{};
    };
  }
  // Answers of the routes other than "/token".
  std::function<TRespostaTeste(const TPedidoRecebido&)> Rota;
  // The requests other than those for a token.
  QList<TPedidoRecebido> PedidosRota() const
  {
    QList<TPedidoRecebido> l;
    for (const TPedidoRecebido& p : Pedidos)
      if (p.sCaminho != "/token")
        l.append(p);
    return l;
  }
  static TRespostaTeste Resposta(int iStatus, const QByteArray& baCorpo) { return {iStatus, baCorpo, {}, false}; }
};

// The program trusts a certificate (by default the HTTP test server's) while this lives.
class TConfiaCertificado
{
public:
  explicit TConfiaCertificado(const QSslCertificate& Certificado = TServidorHTTPTeste::Certificado())
      : Anterior(QSslConfiguration::defaultConfiguration())
  {
    QSslConfiguration Config = Anterior;
    Config.addCaCertificate(Certificado);
    QSslConfiguration::setDefaultConfiguration(Config);
  }
  ~TConfiaCertificado() { QSslConfiguration::setDefaultConfiguration(Anterior); }

private:
  QSslConfiguration Anterior;
};

#pragma once
// While it lives, Qt's proxy for every address (the one the transfer takes) is an HTTP proxy on
// 127.0.0.1, with the user and password given; Qt's default again after.

#include <QNetworkProxy>

class TProxyDoQt
{
public:
  explicit TProxyDoQt(quint16 iPorta, const QString& sUsuario = QString(), const QString& sSenha = QString())
  {
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), iPorta, sUsuario, sSenha));
  }
  ~TProxyDoQt() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy)); }
  TProxyDoQt(const TProxyDoQt&) = delete;
  TProxyDoQt& operator=(const TProxyDoQt&) = delete;
};

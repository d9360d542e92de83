#pragma once
// Token data of the web front end's external login: who signs in, in which company and
// dealership, the route of the front end to open and the data that page receives. The token
// is this JSON, in Base64. Members are written in declaration order.

#include "db/Marshal.h"

#include <QString>

#include <memory>

class TUsuarioExternalLogin
{
public:
  QString login;
  QString senha;
  // A short-lived token of the web API; when set it signs the user in instead of the password.
  QString token;

  // {"login", "senha"}, or {"login", "token"} when there is a token.
  QString ToJson() const;
};

class TDadosExternalLogin
{
public:
  int empresa = 0;
  int revenda = 0;
  TUsuarioExternalLogin user;
  QString pathFrontend;
  // What the page opened receives (a record of the caller's kind); none is written as null.
  std::unique_ptr<TObjetoJson> data;

  // {"empresa", "revenda", "user", "pathFrontend", "data"}; data through the object marshaller.
  QString ToJson() const;
};

/*
 * Writes the login data as JSON text, the user's object nested inside the outer one.
 */
#include "modules/geral/DadosExternalLogin.h"

#include "app/JsonOrdenado.h"

QString TUsuarioExternalLogin::ToJson() const
{
  // With both set, the token wins and senha is left out.
  if (!token.isEmpty())
    return TJsonOrdenado().Membro(QStringLiteral("login"), login).Membro(QStringLiteral("token"), token).Texto();
  return TJsonOrdenado().Membro(QStringLiteral("login"), login).Membro(QStringLiteral("senha"), senha).Texto();
}

QString TDadosExternalLogin::ToJson() const
{
  QJsonValue vData(QJsonValue::Null);
  if (data) {
    TSuperRttiContext ctx;
    vData = ctx.ToJson(*data);
  }
  // user arrives as finished JSON text, so it goes in through MembroJson; Membro would take it as
  // a plain string.
  return TJsonOrdenado()
      .Membro(QStringLiteral("empresa"), empresa)
      .Membro(QStringLiteral("revenda"), revenda)
      .MembroJson(QStringLiteral("user"), user.ToJson())
      .Membro(QStringLiteral("pathFrontend"), pathFrontend)
      .Membro(QStringLiteral("data"), vData)
      .Texto();
}

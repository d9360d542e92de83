#include "modules/geral/DadosExternalLogin.h"

#include "app/JsonOrdenado.h"

QString TUsuarioExternalLogin::ToJson() const
{
  return TJsonOrdenado().Membro(QStringLiteral("login"), login).Membro(QStringLiteral("senha"), senha).Texto();
}

QString TDadosExternalLogin::ToJson() const
{
  QJsonValue vData(QJsonValue::Null);
  if (data) {
    TSuperRttiContext ctx;
    vData = ctx.ToJson(*data);
  }
  return TJsonOrdenado()
      .Membro(QStringLiteral("empresa"), empresa)
      .Membro(QStringLiteral("revenda"), revenda)
      .MembroJson(QStringLiteral("user"), user.ToJson())
      .Membro(QStringLiteral("pathFrontend"), pathFrontend)
      .Membro(QStringLiteral("data"), vData)
      .Texto();
}

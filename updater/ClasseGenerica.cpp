/*
 * Lists an answer's fields for the marshaller and writes the answer as compact JSON.
 */
#include "updater/ClasseGenerica.h"

#include <QJsonDocument>
#include <QJsonObject>

void TResposta::CamposJson(TCamposJson& Campos)
{
  int iAcao = int(Acao);
  Campos.Campo(QStringLiteral("Status"), Status);
  Campos.Campo(QStringLiteral("Acao"), iAcao);
  Campos.Campo(QStringLiteral("MensagemErro"), MensagemErro);
  // Copied back so that a value Campo stored in iAcao reaches the enum.
  Acao = TAcaoResposta(iAcao);
}

QString TResposta::ToJson()
{
  TSuperRttiContext ctx;
  return QString::fromUtf8(QJsonDocument(ctx.ToJson(*this).toObject()).toJson(QJsonDocument::Compact));
}

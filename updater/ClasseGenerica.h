#pragma once
// Requests and answers that travel between a front end and the rules behind it as small
// objects: every answer carries a status, what the front end should do next and an error text.

#include "db/Marshal.h"

#include <QString>

// What the front end does with an answer.
enum TAcaoResposta { arNone, arStop, arRetry, arWait };

class TResposta : public TObjetoJson
{
public:
  QString Status = QStringLiteral("00000");
  TAcaoResposta Acao = arNone;
  QString MensagemErro;

  QString ClassName() const override { return QStringLiteral("TResposta"); }
  void CamposJson(TCamposJson& Campos) override;
  // The object as one JSON object (the object marshaller's rules; the action as its number).
  QString ToJson();
};

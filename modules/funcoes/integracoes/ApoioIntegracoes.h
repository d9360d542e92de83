#pragma once
// Small helpers shared by the server integrations: messages to the user through the
// operation's callback, and one-row reads on the module's datasets with bound values.

#include "app/MensagemCallback.h"
#include "db/SQLDataSet.h"

#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Sends the dialog type, the separator and the text (nothing when the caller gave no callback);
// answers the user's reply.
inline QJsonValue EnviaAviso(TDBXCallback* cbPfMensagem, const char* sTipo, const QString& sTexto)
{
  if (!cbPfMensagem)
    return QJsonValue();
  return cbPfMensagem->Execute(QJsonValue(QLatin1String(sTipo) + SeparadorMensagem.toString() + sTexto));
}

// Runs the query on the dataset (closed before and after) with the values bound by name and
// answers its first row; none when there is no row. Errors raise.
std::optional<QVariantList> PrimeiraLinha(TSQLDataSet* sds, const QString& sComando, const QVariantMap& lValores = {});

// Runs the statement on the dataset with the values bound by name; answers the rows affected.
int ExecutaComando(TSQLDataSet* sds, const QString& sComando, const QVariantMap& lValores = {});

// A value of a data packet's row by field name (any case); invalid for an unknown field.
QVariant ValorPacote(const TPacoteDados& pacote, int iLinha, const QString& sCampo);

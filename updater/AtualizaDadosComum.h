#pragma once
// What the files of the working window share: the messages more than one of them tells, and the
// title of the CNPJ its search filters.

#include <QString>

inline const QString sMsgNenhumRegistro = QStringLiteral("Nenhum registro encontrado para os parâmetros informados!");
inline const QString sMsgDiretorioInvalido = QStringLiteral("Informe um diretório de entrada válido.");

// The CNPJ the search filters: the issuer's, or the client's for services.
inline QString TituloCNPJ(bool bServicos)
{
  return bServicos ? QStringLiteral("CNPJ do cliente") : QStringLiteral("CNPJ do emitente");
}

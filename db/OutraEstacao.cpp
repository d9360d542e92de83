#include "db/OutraEstacao.h"

#include "db/EscritaApartada.h"

std::optional<QString> MensagemOutraEstacao(const QString& sErroBanco)
{
  if (!TEscritaApartada::Conflito(sErroBanco))
    return std::nullopt;
  return QStringLiteral("Outra estação está atualizando as mesmas notas; execute novamente quando ela terminar. "
                        "Detalhe: ") +
         QString(sErroBanco).replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').trimmed();
}

QString MensagemErroBanco(const QString& sErroBanco) { return MensagemOutraEstacao(sErroBanco).value_or(sErroBanco); }

#include "db/OutraEstacao.h"

#include "db/EscritaApartada.h"
#include "db/TiposDataSet.h"
#include "network/EncerramentoPorSinal.h"

namespace {

// The database's message on one line, after the program's words.
QString Detalhe(const QString& sErroBanco)
{
  return QStringLiteral(" Detalhe: ") +
         QString(sErroBanco).replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').trimmed();
}

} // namespace

std::optional<QString> MensagemOutraEstacao(const QString& sErroBanco)
{
  if (!TEscritaApartada::Conflito(sErroBanco))
    return std::nullopt;
  return QStringLiteral("Outra estação está atualizando as mesmas notas; execute novamente quando ela terminar.") +
         Detalhe(sErroBanco);
}

bool ErroDoEncerramento(const QString& sErroBanco)
{
  // The program's stop cuts the statement a run waits in, and closes the connection of one that
  // still blocks once the end stood still (db/SinalFirebird.h): nothing else asks the engine to
  // cancel an operation, and a connection the client closed fails its call so.
  return SinalRecebido() != 0 && (sErroBanco.contains(QLatin1String("operation was cancelled")) ||
                                  sErroBanco.contains(QLatin1String("Error reading data from the connection")) ||
                                  sErroBanco.contains(QLatin1String("Error writing data to the connection")));
}

QString MensagemErroBanco(const QString& sErroBanco)
{
  if (std::optional<QString> sOutraEstacao = MensagemOutraEstacao(sErroBanco))
    return *sOutraEstacao;
  if (ErroDoEncerramento(sErroBanco))
    return QStringLiteral("Comando interrompido pelo encerramento do programa.") + Detalhe(sErroBanco);
  return sErroBanco;
}

QString MensagemExcecao(const std::exception& e)
{
  if (const auto* pErroBanco = dynamic_cast<const EDatabaseError*>(&e))
    return MensagemErroBanco(pErroBanco->Mensagem());
  return QString::fromUtf8(e.what());
}

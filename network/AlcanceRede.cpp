#include "network/AlcanceRede.h"

#include "network/ConducaoRede.h"

#include <QUrl>

namespace {

// The connection alone: libcurl ends the transfer as soon as it stands.
class TAlcance : public TConducaoRede
{
public:
  TAlcance(TConexoesRede& Conexoes, const TLimitesTransferencia& Limites, const QDeadlineTimer& Prazo,
           TRespostaRede& Resposta)
      : TConducaoRede(Conexoes, Limites, Prazo, Resposta, "http")
  {}

  TFimTransferencia Executa()
  {
    if (!TConducaoRede::Executa())
      return TFimTransferencia::Erro;
    if (const std::optional<TFimTransferencia> Fim = FimDaConducao())
      return *Fim;
    if (ResultadoDoCurl() == CURLE_OK)
      return TFimTransferencia::Terminou;
    Resposta.sFalha = TextoFalhaCurl(ResultadoDoCurl(), DetalheDoCurl(), "TCP");
    return TFimTransferencia::Erro;
  }

private:
  bool Prepara() override
  {
    // A plain TCP connection, without a proxy.
    return curl_easy_setopt(pEasy, CURLOPT_PROXY, "") == CURLE_OK &&
           curl_easy_setopt(pEasy, CURLOPT_CONNECT_ONLY, 1L) == CURLE_OK;
  }
};

} // namespace

TFimTransferencia Alcanca(const QString& sServidor, int iPorta, const TLimitesTransferencia& Limites,
                          TRespostaRede& Resposta)
{
  Resposta = TRespostaRede();
  Resposta.url.setScheme(QStringLiteral("http"));
  Resposta.url.setHost(sServidor.trimmed());
  Resposta.url.setPort(iPorta);
  const QDeadlineTimer Prazo = Limites.PrazoTotal();
  // The connection is this call's: it closes when the call ends.
  TConexoesRede Conexoes;
  return TAlcance(Conexoes, Limites, Prazo, Resposta).Executa();
}

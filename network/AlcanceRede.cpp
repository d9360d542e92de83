#include "network/AlcanceRede.h"

#include "network/ConducaoRede.h"
#include "network/EsperaApartada.h"
#include "network/Esperas.h"

#include <QUrl>

#include <algorithm>
#include <memory>

#include <netdb.h>
#include <sys/socket.h>

namespace {

// The host libcurl is given for the addresses a lookup of this program's found (CURLOPT_RESOLVE):
// a name of the reserved domain .invalid, which no resolver answers.
constexpr char sHostResolvido[] = "servidor.invalid";

// Why a reach was cut short: what it waits for is the connection, no answer.
QString AlcanceInterrompido() { return TextoEsperaInterrompida(QStringLiteral("pela conexão com o servidor")); }

// The connection alone: libcurl ends the transfer as soon as it stands.
class TAlcance : public TConducaoRede
{
public:
  // baEnderecos: the addresses to connect to (CURLOPT_RESOLVE's list), given to libcurl as those of
  // sHostResolvido, whose URL then takes the place of Resposta.url's; empty for libcurl's own
  // lookup of Resposta.url's host.
  TAlcance(TConexoesRede& Conexoes, const TLimitesTransferencia& Limites, const QDeadlineTimer& Prazo,
           TRespostaRede& Resposta, const QByteArray& baEnderecos)
      : TConducaoRede(Conexoes, Limites, Prazo, Resposta, "http"), baEnderecos(baEnderecos)
  {}

  TFimTransferencia Executa()
  {
    if (!TConducaoRede::Executa())
      return TFimTransferencia::Erro;
    if (const std::optional<TFimTransferencia> Fim = FimDaConducao()) {
      if (*Fim == TFimTransferencia::Cancelada || *Fim == TFimTransferencia::Interrompida)
        Resposta.sFalha = AlcanceInterrompido();
      return *Fim;
    }
    if (ResultadoDoCurl() == CURLE_OK)
      return TFimTransferencia::Terminou;
    Resposta.sFalha = TextoFalhaCurl(ResultadoDoCurl(), DetalheDoCurl(), "TCP");
    return TFimTransferencia::Erro;
  }

private:
  bool SoTcp() const override { return true; }
  bool Prepara() override
  {
    // A plain TCP connection, without a proxy.
    if (curl_easy_setopt(pEasy, CURLOPT_PROXY, "") != CURLE_OK ||
        curl_easy_setopt(pEasy, CURLOPT_CONNECT_ONLY, 1L) != CURLE_OK)
      return false;
    if (baEnderecos.isEmpty())
      return true;
    const QByteArray baHost = QByteArray(sHostResolvido) + ':' + QByteArray::number(Resposta.url.port());
    // libcurl reads the list when the transfer starts, and keeps no pointer to it past its end.
    pResolvido.reset(curl_slist_append(nullptr, (baHost + ':' + baEnderecos).constData()));
    return pResolvido && curl_easy_setopt(pEasy, CURLOPT_RESOLVE, pResolvido.get()) == CURLE_OK &&
           curl_easy_setopt(pEasy, CURLOPT_URL, ("http://" + baHost).constData()) == CURLE_OK;
  }

  const QByteArray baEnderecos;
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> pResolvido{nullptr, &curl_slist_free_all};
};

// What the system's resolver answered a name: its addresses as CURLOPT_RESOLVE lists them ("a.b.c.d"
// or "[v6]", by commas, in the resolver's order), or its error (getaddrinfo's).
struct TBuscaPelosBytes
{
  QByteArray baEnderecos;
  int iErro = 0;
};

// Looks baNome up by its bytes on a task set apart, until Prazo: Terminou with the answer in Busca,
// else what ended the wait (the task, left at the deadline, ends alone with what it owns).
TFimEspera BuscaPelosBytes(const QByteArray& baNome, const QDeadlineTimer& Prazo, TBuscaPelosBytes& Busca)
{
  const auto pBusca = std::make_shared<TBuscaPelosBytes>();
  TTarefaApartada Tarefa;
  Tarefa.fExecuta = [pBusca, baNome] {
    addrinfo Dicas{};
    Dicas.ai_family = AF_UNSPEC;
    Dicas.ai_socktype = SOCK_STREAM;
    addrinfo* pEnderecos = nullptr;
    pBusca->iErro = getaddrinfo(baNome.constData(), nullptr, &Dicas, &pEnderecos);
    for (const addrinfo* p = pBusca->iErro == 0 ? pEnderecos : nullptr; p; p = p->ai_next) {
      char aEndereco[NI_MAXHOST];
      if (getnameinfo(p->ai_addr, p->ai_addrlen, aEndereco, sizeof aEndereco, nullptr, 0, NI_NUMERICHOST) != 0)
        continue;
      const QByteArray baEndereco = p->ai_family == AF_INET6 ? '[' + QByteArray(aEndereco) + ']' : aEndereco;
      pBusca->baEnderecos += (pBusca->baEnderecos.isEmpty() ? "" : ",") + baEndereco;
    }
    if (pEnderecos)
      freeaddrinfo(pEnderecos);
  };
  const TFimEspera Fim = EsperaApartada(std::move(Tarefa), Prazo);
  if (Fim == TFimEspera::Terminou)
    Busca = *pBusca;
  return Fim;
}

} // namespace

TFimTransferencia Alcanca(const QString& sServidor, int iPorta, const TLimitesTransferencia& Limites,
                          TRespostaRede& Resposta, TBuscaDoNome Busca)
{
  Resposta = TRespostaRede();
  Resposta.url.setScheme(QStringLiteral("http"));
  Resposta.url.setHost(sServidor.trimmed());
  Resposta.url.setPort(iPorta);
  const QDeadlineTimer Prazo = Limites.PrazoTotal();
  const QByteArray baNome = sServidor.trimmed().toLocal8Bit();
  TLimitesTransferencia LimitesDaConexao = Limites;
  TBuscaPelosBytes Enderecos;
  if (Busca == TBuscaDoNome::PelosBytes && std::any_of(baNome.begin(), baNome.end(), [](char c) { return c & 0x80; })) {
    // The lookup counts in the connection's limit: what it took is taken from the limit libcurl gets.
    const QDeadlineTimer PrazoConexao =
        Limites.iConexao > 0 ? QDeadlineTimer(Limites.iConexao, Qt::PreciseTimer) : QDeadlineTimer::Forever;
    switch (BuscaPelosBytes(baNome, std::min(Prazo, PrazoConexao), Enderecos)) {
    case TFimEspera::Terminou: break;
    case TFimEspera::Prazo: return PrazoConexao < Prazo ? TFimTransferencia::SemConexao : TFimTransferencia::Prazo;
    case TFimEspera::Interrompida: Resposta.sFalha = AlcanceInterrompido(); return TFimTransferencia::Interrompida;
    case TFimEspera::Cancelada: Resposta.sFalha = AlcanceInterrompido(); return TFimTransferencia::Cancelada;
    }
    if (Enderecos.iErro != 0 || Enderecos.baEnderecos.isEmpty()) {
      Resposta.sFalha = TextoFalhaCurl(CURLE_COULDNT_RESOLVE_HOST, "", "TCP");
      return TFimTransferencia::Erro;
    }
    if (Limites.iConexao > 0)
      LimitesDaConexao.iConexao = int(std::max<qint64>(1, PrazoConexao.remainingTime()));
  }
  // The connection is this call's: it closes when the call ends.
  TConexoesRede Conexoes;
  return TAlcance(Conexoes, LimitesDaConexao, Prazo, Resposta, Enderecos.baEnderecos).Executa();
}

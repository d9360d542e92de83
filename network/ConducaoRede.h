#pragma once
// One transfer of libcurl (an easy handle, set up by the protocol that derives from this) on the
// multi handle of a client's connections, driven by the calling thread's event loop within the
// limits of TLimitesTransferencia: the machinery under the HTTP transfer (TrocaRede), the mail
// sending (CorreioRede) and the reachability of a server (AlcanceRede).
//
// - The connection (name, TCP, a proxy's tunnel, TLS and what the protocol does before its request:
//   SMTP's greeting, EHLO, STARTTLS and login) stands and the request begins to leave within
//   iConexao; from then on the server stays silent no longer than iSilencio; the whole transfer
//   ends at its deadline, or at the deadline of the wait it began in.
// - These hold in every phase, also where libcurl reads or waits without returning to the loop (a
//   proxy's answer to the tunnel, read a byte at a time; SMTP's wait for the answer to the
//   message's end, which CorreioRede runs on a thread of its own): there the progress callback,
//   which libcurl calls with every read and at least once a second, ends it. libcurl's own time
//   limit stands just past the transfer's deadline, so that its waits wake by then to call it; the
//   silence's end is looked at on time by the sentinel (Sentinela.h), which shuts the connection
//   down to wake libcurl's wait on it.
// - Silence is what the peer's kernel shows: no byte received from it and none of ours it
//   acknowledged (TCP_INFO). What libcurl wrote is no sign: it may lie in the system's buffers,
//   before a server that reads nothing.
// - libcurl's own limits (its connection's, and its limit on each answer of SMTP) stand past ours:
//   an end is told as the limit the program set.
// - A transfer ended from outside libcurl (a limit's timer, the loop left, TInterrupcaoRede) is
//   ended by libcurl itself, its progress callback answering that it stops: a handle taken from it
//   midway would be ended as if whole (SMTP would end the message's data and wait for the server's
//   answer).
// - When Executa returns, the transfer has left libcurl and nothing of it is watched.

#include "network/ConexoesRede.h"
#include "network/Esperas.h"
#include "network/Sentinela.h"
#include "network/TransferenciaRede.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

// Why a transfer failed, in the user's words; libcurl's own detail follows where it tells more
// than its code (a refused certificate, a malformed answer, an unexpected failure). sProtocolo
// names the protocol an answer libcurl could not read was out of ("HTTP", "SMTP").
QString TextoFalhaCurl(CURLcode eCodigo, const char* sDetalhe, const char* sProtocolo);

class TConducaoRede;

// Ends, from any thread, the transfers a thread runs under it (TSobInterrupcao) as interrupted,
// with the reason given: the one waiting at once, its loop woken (where libcurl waits without
// returning to it, its progress callback ends it), and any begun afterwards at its first step.
class TInterrupcaoRede
{
public:
  void Interrompe(const QString& sMotivo);
  // The reason, once interrupted.
  std::optional<QString> Motivo() const;

private:
  friend class TConducaoRede;
  // The transfer now waiting on the thread (none: nullptr).
  void Acompanha(TConducaoRede* pConducao);
  void AvisaAcompanhada();

  mutable std::mutex Trava;
  std::atomic<bool> bInterrompida{false};
  std::optional<QString> sMotivo;
  TConducaoRede* pConducao = nullptr;
};

// The calling thread's transfers run under Interrupcao while this lives.
class TSobInterrupcao
{
public:
  explicit TSobInterrupcao(TInterrupcaoRede& Interrupcao);
  ~TSobInterrupcao();
  TSobInterrupcao(const TSobInterrupcao&) = delete;
  TSobInterrupcao& operator=(const TSobInterrupcao&) = delete;

private:
  TInterrupcaoRede* pAnterior;
};

class TConducaoRede : private TVigiado
{
public:
  // To Resposta.url, by one of sProtocolos (libcurl's names, by commas).
  TConducaoRede(TConexoesRede& Conexoes, const TLimitesTransferencia& Limites, const QDeadlineTimer& Prazo,
                TRespostaRede& Resposta, const char* sProtocolos);
  virtual ~TConducaoRede();
  TConducaoRede(const TConducaoRede&) = delete;
  TConducaoRede& operator=(const TConducaoRede&) = delete;

  // The socket of the connection the transfer ran on.
  curl_socket_t SoqueteDaConexao() const { return iSoqueteDaConexao; }

protected:
  // Runs the transfer Prepara sets up to its end; false, with Resposta.sFalha, when libcurl could
  // not take it.
  bool Executa();
  // What ended it besides libcurl's own end (a limit, or Falha); a limit also when libcurl's own
  // time limit ended it.
  std::optional<TFimTransferencia> FimDaConducao() const;
  CURLcode ResultadoDoCurl() const { return eResultado; }
  // libcurl's words on its failure (empty when it gave none).
  const char* DetalheDoCurl() const { return aErro; }
  void Falha(TFimTransferencia Motivo, const QString& sFalha = QString());
  bool Falhou() const { return Fim.has_value(); }
  // Whether the connection stands (a proxy's tunnel, TLS and the protocol's preamble included).
  bool Conectada() const { return bConectada; }
  // The bytes that came so far on the sockets libcurl watches.
  qint64 BytesRecebidosNasConexoes() const;

  // What a callback of libcurl hands over (iTamanho bytes), taken by fToma, which answers whether the
  // transfer goes on. No exception crosses libcurl: what the memory cannot hold ends it by Motivo.
  template <typename TToma>
  size_t Entrega(size_t iTamanho, TFimTransferencia Motivo, const QString& sFalha, const TToma& fToma)
  {
    try {
      return fToma() ? iTamanho : 0;
    } catch (const std::bad_alloc&) {
      Falha(Motivo, sFalha);
      return 0;
    }
  }

  // The protocol's options on pEasy; false when libcurl refused one.
  virtual bool Prepara() = 0;
  // The connection stood, made or reused: what went until now was not the request.
  virtual void Conectou() {}
  // Once the connection stands: whether the request began to leave (by default at once).
  virtual bool PedidoSaiu() const { return true; }
  // Whether the connection is a TCP connection alone (no TLS, no proxy), which the system makes.
  virtual bool SoTcp() const { return false; }
  // Whether the protocol's own limits hold (Falha tells which did not), checked with the others
  // wherever libcurl reads or waits; iRecebidos: the bytes of answers libcurl read.
  virtual bool DentroDosLimites(curl_off_t iRecebidos);

  const TLimitesTransferencia& Limites;
  TRespostaRede& Resposta;
  CURL* pEasy = nullptr;

private:
  friend class TInterrupcaoRede;
  void Espera();
  void EncerraInterrompida();
  void ArmaLimite();
  std::optional<TFimTransferencia> LimiteVencido(qint64 iAgora) const;
  bool Calado(qint64 iAgora);
  bool CaladoSobTrava(qint64 iAgora);
  qint64 Olha(qint64 iAgora) override;
  qint64 ProximaOlhada() const;
  void Sinal(qint64 iAgora);
  bool Vigente(curl_off_t iRecebidos, curl_off_t iEnviadosAgora);
  void Vigia(curl_socket_t iSoquete, int iAcao);
  void Age(curl_socket_t iSoquete, int iEventos);
  bool ConexaoFeitaNoPrazo() const;
  void LeFim();
  void Saiu();
  void Encerra(TFimTransferencia Motivo, const QString& sFalha = QString());
  void Termina();

  static int Soquete(CURL*, curl_socket_t iSoquete, int iAcao, void* pConducao, void*);
  static int Temporizador(CURLM*, long iMilissegundos, void* pConducao);
  static int Conexao(void* pConducao, char*, char*, int, int);
  static int Progresso(void* pConducao, curl_off_t, curl_off_t iRecebidos, curl_off_t, curl_off_t iEnviados);

  TConexoesRede& Conexoes;
  TInterrupcaoRede* const pInterrupcao; // of the thread that made it, if any
  const char* const sProtocolos;
  CURLM* pMulti = nullptr;
  const QDeadlineTimer Prazo;
  QDeadlineTimer PrazoConexao{QDeadlineTimer::Forever}; // until the request begins to leave
  QDeadlineTimer PrazoExterno{QDeadlineTimer::Forever}; // of the wait this transfer began in
  bool bAtada = false;                                  // pMulti's callbacks reach this object
  bool bNoMulti = false;
  char aErro[CURL_ERROR_SIZE] = {};

  // One notifier for reading and one for writing a socket, each on while libcurl waits for it.
  struct TNotificadores
  {
    std::unique_ptr<QSocketNotifier> pLeitura;
    std::unique_ptr<QSocketNotifier> pEscrita;
  };
  std::map<curl_socket_t, TNotificadores> mNotificadores;
  // Notifiers let go while one of them may be signalling: deleted with the object.
  std::vector<std::unique_ptr<QSocketNotifier>> lDescartados;
  void Descarta(TNotificadores& Notificadores);

  QEventLoop Laco;
  QTimer tmrCurl, tmrLimite, tmrSilencio;
  bool bConectada = false;
  bool bSaiu = false;
  bool bFeito = false; // libcurl is done with it, or it was ended
  curl_off_t iEnviados = 0; // libcurl's count of the request's bytes it wrote
  curl_socket_t iSoqueteDaConexao = CURL_SOCKET_BAD;

  // The silence, which the sentinel looks at too: with its lock held (Sentinela::Trava), but for
  // iUltimoSinal's reading.
  std::atomic<qint64> iUltimoSinal{0}; // when the last sign of life came (Agora)
  qint64 iUltimaLeitura = 0;           // when the system was last asked of the peer's signs (Agora)
  quint64 iConfirmados = 0;            // the bytes of ours the peer's kernel acknowledged by then
  quint64 iJanela = 0;                 // and the window it offered then
  bool bConfirmacaoProxima = false;    // then, an ACK of bytes of ours was near
  curl_off_t iRecebidosVistos = 0;     // libcurl's count of the answers' bytes it read
  curl_socket_t iSoqueteVigiado = CURL_SOCKET_BAD; // the connection's, while libcurl watches it
  bool bVigiado = false;               // by the sentinel
  bool bCalado = false;                // the silence passed its limit: the transfer ends by it
  bool bFechadaPeloSilencio = false;   // the sentinel shut the connection down at the silence's end
  std::optional<TFimTransferencia> Fim; // what ended it besides libcurl's own end
  CURLcode eResultado = CURLE_OK;
};

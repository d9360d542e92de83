#include "network/ConducaoRede.h"

#include "network/Soquete.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

// What a limit of time that ended a transfer tells beyond its kind: the end of a transfer begun in
// another wait, at that one's deadline.
QString TextoDoLimite(TFimTransferencia Fim)
{
  return Fim == TFimTransferencia::Interrompida ? TextoEsperaInterrompida() : QString();
}

// How long past the transfer's deadline libcurl's own limit stands: its waits wake then at the
// latest, to ask the progress callback, which ends the transfer by the deadline's own name.
constexpr qint64 iFolgaDoCurl = 50;

// The interruption the calling thread's transfers run under (TSobInterrupcao).
thread_local TInterrupcaoRede* pInterrupcaoDaLinha = nullptr;

constexpr qint64 iNsPorMs = 1'000'000;

// The monotonic clock of the deadlines (QDeadlineTimer), in ns: read once by each check.
qint64 Agora() { return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs(); }

// How often, at most, the peer's signs are asked of the system while it seems silent, and how soon
// after the request's bytes were written or while its ACK of them is near: an acknowledgement is
// seen that much late at the most.
constexpr qint64 iPassoDoSilencio = 10 * iNsPorMs;

} // namespace

QString TextoFalhaCurl(CURLcode eCodigo, const char* sDetalhe, const char* sProtocolo)
{
  const auto ComDetalhe = [&](const QString& sTexto) {
    return sTexto + QStringLiteral(" (%1)").arg(QString::fromUtf8(*sDetalhe ? sDetalhe : curl_easy_strerror(eCodigo)));
  };
  switch (eCodigo) {
  case CURLE_URL_MALFORMAT: return QStringLiteral("o endereço é inválido");
  case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("o nome do servidor não foi encontrado");
  case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("o nome do proxy não foi encontrado");
  case CURLE_COULDNT_CONNECT: return QStringLiteral("a conexão com o servidor foi recusada ou não pôde ser feita");
  case CURLE_PEER_FAILED_VERIFICATION: return ComDetalhe(QStringLiteral("o certificado do servidor não foi aceito"));
  case CURLE_SSL_CERTPROBLEM: return ComDetalhe(QStringLiteral("o certificado do cliente não pôde ser usado"));
  case CURLE_SSL_CONNECT_ERROR: return ComDetalhe(QStringLiteral("a negociação da conexão segura (TLS) falhou"));
  case CURLE_GOT_NOTHING: return QStringLiteral("o servidor encerrou a conexão sem responder");
  case CURLE_PARTIAL_FILE: return ComDetalhe(QStringLiteral("a conexão foi encerrada antes do fim da resposta"));
  // A connection cut, a TLS alert or an answer libcurl cannot read (a malformed chunk).
  case CURLE_RECV_ERROR: return ComDetalhe(QStringLiteral("a resposta não pôde ser lida"));
  case CURLE_SEND_ERROR: return ComDetalhe(QStringLiteral("a requisição não pôde ser enviada"));
  case CURLE_WEIRD_SERVER_REPLY:
  case CURLE_UNSUPPORTED_PROTOCOL:
    return QStringLiteral("o servidor respondeu fora do protocolo %1").arg(QLatin1String(sProtocolo));
  default: return ComDetalhe(QStringLiteral("falha de comunicação"));
  }
}

TConducaoRede::TConducaoRede(TConexoesRede& Conexoes, const TLimitesTransferencia& Limites, const QDeadlineTimer& Prazo,
                             TRespostaRede& Resposta, const char* sProtocolos)
    : Limites(Limites),
      Resposta(Resposta),
      Conexoes(Conexoes),
      pInterrupcao(pInterrupcaoDaLinha),
      sProtocolos(sProtocolos),
      Prazo(Prazo)
{}

TConducaoRede::~TConducaoRede()
{
  Termina();
  if (pEasy)
    curl_easy_cleanup(pEasy);
}

bool TConducaoRede::Executa()
{
  pMulti = Conexoes.ParaPedido();
  pEasy = pMulti ? curl_easy_init() : nullptr;
  bAtada = pEasy != nullptr;
  // Begun inside other waits, it may not outlast them.
  if (const QDeadlineTimer Externo = PrazoDasEsperas(); Externo < Prazo)
    PrazoExterno = Externo;
  const QDeadlineTimer Final = std::min(Prazo, PrazoExterno);
  bool bOk = pEasy != nullptr;
  const auto Opcao = [&](CURLoption eOpcao, auto Valor) {
    bOk = bOk && curl_easy_setopt(pEasy, eOpcao, Valor) == CURLE_OK;
  };
  const QByteArray baUrl = Resposta.url.toEncoded();
  Opcao(CURLOPT_PROTOCOLS_STR, sProtocolos);
  Opcao(CURLOPT_URL, baUrl.constData());
  Opcao(CURLOPT_ERRORBUFFER, aErro);
  Opcao(CURLOPT_NOSIGNAL, 1L);
  // A name still being looked up when the transfer ends is left to finish by itself, not waited for.
  Opcao(CURLOPT_QUICK_EXIT, 1L);
  if (!Final.isForever())
    Opcao(CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, Final.remainingTime() + iFolgaDoCurl)));
  // libcurl's own limits stand past ours, so that ours end the transfer and are told: its
  // connection's (300 s unless set) past iConexao, and its limit on each answer of SMTP (120 s
  // unless set, though an answer may come a line at a time within the silence allowed) past the
  // whole transfer.
  constexpr qint64 iSemLimite = std::numeric_limits<int>::max();
  const qint64 iResta = Final.isForever() ? iSemLimite : Final.remainingTime() + iFolgaDoCurl;
  Opcao(CURLOPT_CONNECTTIMEOUT_MS, long(Limites.iConexao > 0 ? Limites.iConexao + iFolgaDoCurl : iResta));
  Opcao(CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::min<qint64>((iResta + 999) / 1000, iSemLimite / 1000)));
  Opcao(CURLOPT_PREREQFUNCTION, &TConducaoRede::Conexao);
  Opcao(CURLOPT_PREREQDATA, this);
  Opcao(CURLOPT_XFERINFOFUNCTION, &TConducaoRede::Progresso);
  Opcao(CURLOPT_XFERINFODATA, this);
  Opcao(CURLOPT_NOPROGRESS, 0L);
  if (!bOk || !Conexoes.Ata(pEasy) || !Prepara() ||
      curl_multi_setopt(pMulti, CURLMOPT_SOCKETFUNCTION, &TConducaoRede::Soquete) != CURLM_OK ||
      curl_multi_setopt(pMulti, CURLMOPT_SOCKETDATA, this) != CURLM_OK ||
      curl_multi_setopt(pMulti, CURLMOPT_TIMERFUNCTION, &TConducaoRede::Temporizador) != CURLM_OK ||
      curl_multi_setopt(pMulti, CURLMOPT_TIMERDATA, this) != CURLM_OK ||
      curl_multi_add_handle(pMulti, pEasy) != CURLM_OK) {
    Resposta.sFalha = QStringLiteral("a biblioteca de rede (libcurl) não pôde preparar a requisição");
    return false;
  }
  bNoMulti = true;
  Espera();
  Termina();
  return true;
}

void TConducaoRede::Espera()
{
  for (QTimer* pTimer : {&tmrCurl, &tmrLimite, &tmrSilencio})
    pTimer->setSingleShot(true);
  // A coarse timer may fire 5% early: the limits are kept to the millisecond.
  tmrLimite.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tmrCurl, &QTimer::timeout, &Laco, [this] { Age(CURL_SOCKET_TIMEOUT, 0); });
  QObject::connect(&tmrLimite, &QTimer::timeout, &Laco, [this] {
    // A connection the system made in time, seen late by this thread kept from a processor, is
    // made: libcurl is told by the loop next.
    if (!PrazoConexao.hasExpired())
      ArmaLimite();
    else if (!ConexaoFeitaNoPrazo())
      Encerra(TFimTransferencia::SemConexao);
  });
  // The silence is measured from the last sign of life, which does not restart the timer.
  QObject::connect(&tmrSilencio, &QTimer::timeout, &Laco, [this] {
    const qint64 iAgora = Agora();
    if (Calado(iAgora))
      Encerra(TFimTransferencia::Silencio);
    else
      tmrSilencio.start(std::chrono::milliseconds(
          (qint64(Limites.iSilencio) * iNsPorMs - (iAgora - iUltimoSinal) + iNsPorMs - 1) / iNsPorMs));
  });
  if (Limites.iConexao > 0)
    PrazoConexao = QDeadlineTimer(Limites.iConexao, Qt::PreciseTimer);
  ArmaLimite();

  if (pInterrupcao)
    pInterrupcao->Acompanha(this);
  if (!bFeito) {
    // The wait of the thread's waits: its deadline (the transfer's or the outer wait's, whichever
    // comes first) and a cancel end it by their own names.
    std::optional<TDescricaoEspera> Descricao;
    if (!TDescricaoEspera::Atual())
      Descricao.emplace(QStringLiteral("o servidor %1").arg(Resposta.url.host()));
    Aguarda(
        Laco,
        [this](TFimEspera Fim) {
          Encerra(Fim == TFimEspera::Prazo       ? TFimTransferencia::Prazo
                  : Fim == TFimEspera::Cancelada ? TFimTransferencia::Cancelada
                                                 : TFimTransferencia::Interrompida,
                  Fim == TFimEspera::Prazo ? QString() : TextoEsperaInterrompida());
        },
        Prazo, 0);
  }
  if (pInterrupcao)
    pInterrupcao->Acompanha(nullptr);
  // The loop was left from outside: the thread's loops were told to end.
  if (!bFeito)
    Encerra(TFimTransferencia::Interrompida, TextoEsperaInterrompida());
}

void TConducaoRede::EncerraInterrompida()
{
  if (const std::optional<QString> sMotivo = pInterrupcao->Motivo())
    Encerra(TFimTransferencia::Interrompida, *sMotivo);
}

// The timer of the connection's limit (the wait ends the transfer at its deadlines); libcurl's
// callbacks check every limit (Vigente), as it may read or wait for long without returning to
// the loop.
void TConducaoRede::ArmaLimite()
{
  if (PrazoConexao.isForever())
    tmrLimite.stop();
  else
    tmrLimite.start(std::chrono::milliseconds(std::max<qint64>(0, PrazoConexao.remainingTime())));
}

// The limit of time that passed first by iAgora (Agora), if any: the connection's (until the
// request begins to leave), the outer wait's or the whole transfer's.
std::optional<TFimTransferencia> TConducaoRede::LimiteVencido(qint64 iAgora) const
{
  const std::pair<const QDeadlineTimer*, TFimTransferencia> lLimites[] = {
      {&PrazoConexao, TFimTransferencia::SemConexao},
      {&PrazoExterno, TFimTransferencia::Interrompida},
      {&Prazo, TFimTransferencia::Prazo}};
  const std::pair<const QDeadlineTimer*, TFimTransferencia>* pPrimeiro = nullptr;
  for (const auto& l : lLimites)
    if (l.first->deadlineNSecs() <= iAgora && (!pPrimeiro || *l.first < *pPrimeiro->first))
      pPrimeiro = &l;
  return pPrimeiro ? std::optional(pPrimeiro->second) : std::nullopt;
}

std::optional<TFimTransferencia> TConducaoRede::FimDaConducao() const
{
  if (Fim)
    return Fim;
  // What libcurl met once the silence's end shut the connection is that silence.
  if (eResultado != CURLE_OK && bFechadaPeloSilencio)
    return TFimTransferencia::Silencio;
  if (eResultado == CURLE_OPERATION_TIMEDOUT)
    return LimiteVencido(Agora());
  return std::nullopt;
}

// Whether the server has been silent past its limit by iAgora, on the loop's thread or the
// sentinel's, also while libcurl waits without returning to the loop. A sign of life is what the
// peer's kernel shows (VidaDoPar): its last byte, from when it came (on an HTTP/2 connection any
// frame is one: the server's PING, which libcurl answers, and its SETTINGS or WINDOW_UPDATE keep
// a stream it never answers alive, up to the whole call's limit; libcurl 7.88 sends PINGs of its
// own only from curl_easy_upkeep, never called here); and bytes of ours it acknowledged, or a
// wider window it offered (its reader read), since the last look, from its latest ACK (which
// answers a probe of its closed window, later than the acknowledgement, once the system began
// probing: that look is made before, while an ACK is near).
// The system is asked only once the last sign is iPassoDoSilencio old, at most that often, and
// always before a silence is told; once told, it stands.
bool TConducaoRede::Calado(qint64 iAgora)
{
  const std::lock_guard<std::mutex> Guarda(Sentinela::Trava());
  return CaladoSobTrava(iAgora);
}

bool TConducaoRede::CaladoSobTrava(qint64 iAgora)
{
  if (bCalado)
    return true;
  if (!bSaiu || Limites.iSilencio <= 0)
    return false;
  const qint64 iLimite = qint64(Limites.iSilencio) * iNsPorMs;
  const qint64 iCalado = iAgora - iUltimoSinal;
  if (iCalado < iLimite && (iCalado < iPassoDoSilencio || iAgora - iUltimaLeitura < iPassoDoSilencio))
    return false;
  iUltimaLeitura = iAgora;
  bConfirmacaoProxima = false;
  if (const std::optional<TVidaDoPar> Vida = VidaDoPar(iSoqueteVigiado)) {
    qint64 iSinal = iAgora - Vida->iMsDesdeUltimoByte * iNsPorMs;
    if (Vida->iConfirmados > iConfirmados || Vida->iJanela > iJanela)
      iSinal = std::max(iSinal, iAgora - Vida->iMsDesdeUltimoAck * iNsPorMs);
    iConfirmados = Vida->iConfirmados;
    iJanela = Vida->iJanela;
    iUltimoSinal = std::max<qint64>(iUltimoSinal, iSinal);
    bConfirmacaoProxima = Vida->bConfirmacaoProxima;
  }
  bCalado = iAgora - iUltimoSinal >= iLimite;
  return bCalado;
}

// The sentinel's look, with its lock held: the silence is looked at when it would end, and every
// iPassoDoSilencio while an ACK is near. Once told, the connection is shut down: that wakes libcurl
// wherever it waits on it (its poll inside one call, whose progress callback then ends the
// transfer; the loop's notifier otherwise).
qint64 TConducaoRede::Olha(qint64 iAgora)
{
  if (!CaladoSobTrava(iAgora))
    return ProximaOlhada();
  // Only a TCP connection's socket, never another libcurl may watch (a name's lookup).
  if (iSoqueteVigiado != CURL_SOCKET_BAD && VidaDoPar(iSoqueteVigiado)) {
    shutdown(iSoqueteVigiado, SHUT_RDWR);
    bFechadaPeloSilencio = true;
  }
  return -1;
}

// With the sentinel's lock held: when the silence would end, or sooner, the first look allowed
// (CaladoSobTrava) while an ACK is near.
qint64 TConducaoRede::ProximaOlhada() const
{
  const qint64 iFim = iUltimoSinal + qint64(Limites.iSilencio) * iNsPorMs;
  if (!bConfirmacaoProxima)
    return iFim;
  return std::min(iFim, std::max<qint64>(iUltimoSinal, iUltimaLeitura) + iPassoDoSilencio);
}

void TConducaoRede::Sinal(qint64 iAgora)
{
  const std::lock_guard<std::mutex> Guarda(Sentinela::Trava());
  iUltimoSinal = std::max<qint64>(iUltimoSinal, iAgora);
}

// Whether the transfer may go on, checked wherever libcurl reads or waits (its progress callback
// comes with every byte it reads of a proxy's answer to the tunnel, inside one action that does
// not return to the loop): no limit of time passed, the server was not silent past its limit, and
// the protocol's own limits hold. What ended it is kept. iRecebidos is libcurl's count of the bytes
// of answers it read, whose growth is a sign of life that costs nothing to see; iEnviadosAgora its
// count of the request's bytes it wrote, whose acknowledgement the sentinel looks for soon.
bool TConducaoRede::Vigente(curl_off_t iRecebidos, curl_off_t iEnviadosAgora)
{
  if (Fim)
    return false;
  const qint64 iAgora = Agora();
  bool bCaladoAgora = false;
  {
    const std::lock_guard<std::mutex> Guarda(Sentinela::Trava());
    if (iRecebidos != iRecebidosVistos) {
      iRecebidosVistos = iRecebidos;
      iUltimoSinal = iAgora;
    }
    if (iEnviadosAgora > iEnviados) {
      iEnviados = iEnviadosAgora;
      bConfirmacaoProxima = true;
    }
    bCaladoAgora = CaladoSobTrava(iAgora);
    // Should libcurl not return for a while, the sentinel looks for the ACK itself.
    if (bVigiado && bConfirmacaoProxima && !bCaladoAgora)
      Sentinela::Vigia(*this, ProximaOlhada());
  }
  if (const std::optional<QString> sMotivo = pInterrupcao ? pInterrupcao->Motivo() : std::nullopt)
    Falha(TFimTransferencia::Interrompida, *sMotivo);
  else if (const std::optional<TFimTransferencia> Vencido = LimiteVencido(iAgora);
           Vencido && !(*Vencido == TFimTransferencia::SemConexao && ConexaoFeitaNoPrazo()))
    Falha(*Vencido, TextoDoLimite(*Vencido));
  else if (bCaladoAgora)
    Falha(TFimTransferencia::Silencio);
  else
    DentroDosLimites(iRecebidos);
  return !Fim;
}

bool TConducaoRede::DentroDosLimites(curl_off_t) { return true; }

qint64 TConducaoRede::BytesRecebidosNasConexoes() const
{
  qint64 iBytes = 0;
  for (const auto& Notificadores : mNotificadores)
    iBytes += BytesRecebidos(Notificadores.first);
  return iBytes;
}

void TConducaoRede::Vigia(curl_socket_t iSoquete, int iAcao)
{
  {
    // The sentinel shuts down only a socket libcurl watches, which it has not closed.
    const std::lock_guard<std::mutex> Guarda(Sentinela::Trava());
    if (iAcao != CURL_POLL_REMOVE)
      iSoqueteVigiado = iSoquete;
    else if (iSoquete == iSoqueteVigiado)
      iSoqueteVigiado = CURL_SOCKET_BAD;
  }
  if (iAcao == CURL_POLL_REMOVE) {
    const auto it = mNotificadores.find(iSoquete);
    if (it != mNotificadores.end()) {
      Descarta(it->second);
      mNotificadores.erase(it);
    }
    return;
  }
  // The connection is the socket libcurl waits on last (a name's lookup may come before it).
  iSoqueteDaConexao = iSoquete;
  TNotificadores& n = mNotificadores[iSoquete];
  if (!n.pLeitura) {
    const auto Notificador = [&](QSocketNotifier::Type eTipo, int iEvento) {
      auto p = std::make_unique<QSocketNotifier>(qintptr(iSoquete), eTipo);
      QObject::connect(p.get(), &QSocketNotifier::activated, &Laco,
                       [this, iSoquete, iEvento] { Age(iSoquete, iEvento); });
      return p;
    };
    n.pLeitura = Notificador(QSocketNotifier::Read, CURL_CSELECT_IN);
    n.pEscrita = Notificador(QSocketNotifier::Write, CURL_CSELECT_OUT);
  }
  n.pLeitura->setEnabled(iAcao == CURL_POLL_IN || iAcao == CURL_POLL_INOUT);
  n.pEscrita->setEnabled(iAcao == CURL_POLL_OUT || iAcao == CURL_POLL_INOUT);
}

// A socket libcurl no longer watches: its notifiers stop, and go with the object (one of them
// may be signalling now).
void TConducaoRede::Descarta(TNotificadores& Notificadores)
{
  for (std::unique_ptr<QSocketNotifier>* p : {&Notificadores.pLeitura, &Notificadores.pEscrita}) {
    (*p)->setEnabled(false);
    lDescartados.push_back(std::move(*p));
  }
}

void TConducaoRede::Age(curl_socket_t iSoquete, int iEventos)
{
  if (bFeito)
    return;
  // The silence's end may have shut the connection down: libcurl would take that for a failure.
  if (Calado(Agora())) {
    Encerra(TFimTransferencia::Silencio);
    return;
  }
  // Anything the server sends is a sign of life.
  if (iEventos & CURL_CSELECT_IN)
    Sinal(Agora());
  int iAtivas = 0;
  curl_multi_socket_action(pMulti, iSoquete, iEventos, &iAtivas);
  if (!bSaiu && bConectada && PedidoSaiu())
    Saiu();
  LeFim();
  if (bFeito) {
    Termina();
    Laco.quit();
  }
}

// Whether the system made a connection that is TCP alone (SoTcp) within its limit: a socket libcurl
// opened for it (watched or not yet) has its peer, the SYN-ACK taken (the last ACK it received,
// TCP_INFO) no later than the limit. Seen late by this thread, kept from a processor, it was made
// all the same.
bool TConducaoRede::ConexaoFeitaNoPrazo() const
{
  if (!SoTcp())
    return false;
  const qint64 iAposOPrazo = (Agora() - PrazoConexao.deadlineNSecs()) / iNsPorMs;
  return std::any_of(Conexoes.Abertas().begin(), Conexoes.Abertas().end(), [&](curl_socket_t iSoquete) {
    const std::optional<TVidaDoPar> Vida = VidaDoPar(iSoquete);
    return Vida && Vida->bFeita && Vida->iMsDesdeUltimoAck >= iAposOPrazo;
  });
}

// libcurl's end of the transfer, when it came.
void TConducaoRede::LeFim()
{
  int iNaFila = 0;
  while (const CURLMsg* pMensagem = curl_multi_info_read(pMulti, &iNaFila))
    if (pMensagem->msg == CURLMSG_DONE && pMensagem->easy_handle == pEasy && !bFeito) {
      eResultado = pMensagem->data.result;
      bFeito = true;
    }
}

void TConducaoRede::Saiu()
{
  bSaiu = true;
  Resposta.bSaiu = true;
  PrazoConexao = QDeadlineTimer(QDeadlineTimer::Forever);
  ArmaLimite();
  const qint64 iAgora = Agora();
  {
    const std::lock_guard<std::mutex> Guarda(Sentinela::Trava());
    iUltimoSinal = iUltimaLeitura = iAgora;
    if (Limites.iSilencio > 0) {
      bVigiado = true;
      Sentinela::Vigia(*this, iAgora + qint64(Limites.iSilencio) * iNsPorMs);
    }
  }
  if (Limites.iSilencio > 0)
    tmrSilencio.start(Limites.iSilencio);
}

// Ended from outside libcurl: libcurl runs the transfer on each socket it watches (or its timers,
// when it watches none), where its progress callback answers that it stops, and ends it itself.
void TConducaoRede::Encerra(TFimTransferencia Motivo, const QString& sFalha)
{
  if (bFeito)
    return;
  Falha(Motivo, sFalha);
  std::vector<curl_socket_t> lSoquetes;
  for (const auto& Notificadores : mNotificadores)
    lSoquetes.push_back(Notificadores.first);
  if (lSoquetes.empty())
    lSoquetes.push_back(CURL_SOCKET_TIMEOUT);
  int iAtivas = 0;
  for (const curl_socket_t iSoquete : lSoquetes)
    curl_multi_socket_action(pMulti, iSoquete, 0, &iAtivas);
  LeFim();
  bFeito = true;
  Termina();
  Laco.quit();
}

void TConducaoRede::Falha(TFimTransferencia Motivo, const QString& sFalha)
{
  Fim = Motivo;
  if (!sFalha.isEmpty())
    Resposta.sFalha = sFalha;
}

// The transfer leaves libcurl, which closes its connection unless it ended well, and nothing of it
// is watched any longer.
void TConducaoRede::Termina()
{
  // Before the socket callbacks reach no one: the sentinel never shuts a socket libcurl closed.
  if (bVigiado) {
    const std::lock_guard<std::mutex> Guarda(Sentinela::Trava());
    Sentinela::Solta(*this);
    bVigiado = false;
  }
  if (bNoMulti) {
    bNoMulti = false;
    curl_multi_remove_handle(pMulti, pEasy);
  }
  if (bAtada) {
    bAtada = false;
    curl_multi_setopt(pMulti, CURLMOPT_SOCKETDATA, nullptr);
    curl_multi_setopt(pMulti, CURLMOPT_TIMERDATA, nullptr);
  }
  for (QTimer* pTimer : {&tmrCurl, &tmrLimite, &tmrSilencio})
    pTimer->stop();
  for (auto& Notificadores : mNotificadores)
    Descarta(Notificadores.second);
  mNotificadores.clear();
}

// Callbacks of libcurl: after the transfer left it (Termina), the multi handle's reach no one.
int TConducaoRede::Soquete(CURL*, curl_socket_t iSoquete, int iAcao, void* pConducao, void*)
{
  if (pConducao)
    static_cast<TConducaoRede*>(pConducao)->Vigia(iSoquete, iAcao);
  return 0;
}

int TConducaoRede::Temporizador(CURLM*, long iMilissegundos, void* pConducao)
{
  if (!pConducao)
    return 0;
  QTimer& tmr = static_cast<TConducaoRede*>(pConducao)->tmrCurl;
  if (iMilissegundos < 0)
    tmr.stop();
  else
    tmr.start(int(std::min<long>(iMilissegundos, std::numeric_limits<int>::max())));
  return 0;
}

// The connection stands, reused or made (a proxy's tunnel, TLS and the protocol's preamble
// included).
int TConducaoRede::Conexao(void* pConducao, char*, char*, int, int)
{
  auto& Conducao = *static_cast<TConducaoRede*>(pConducao);
  Conducao.bConectada = true;
  Conducao.Conectou();
  return CURL_PREREQFUNC_OK;
}

int TConducaoRede::Progresso(void* pConducao, curl_off_t, curl_off_t iRecebidos, curl_off_t, curl_off_t iEnviados)
{
  return static_cast<TConducaoRede*>(pConducao)->Vigente(iRecebidos, iEnviados) ? 0 : 1;
}

void TInterrupcaoRede::Interrompe(const QString& sTexto)
{
  const std::lock_guard<std::mutex> Guarda(Trava);
  sMotivo = sTexto;
  bInterrompida.store(true, std::memory_order_release);
  AvisaAcompanhada();
}

std::optional<QString> TInterrupcaoRede::Motivo() const
{
  if (!bInterrompida.load(std::memory_order_acquire))
    return std::nullopt;
  const std::lock_guard<std::mutex> Guarda(Trava);
  return sMotivo;
}

void TInterrupcaoRede::Acompanha(TConducaoRede* pNova)
{
  const std::lock_guard<std::mutex> Guarda(Trava);
  pConducao = pNova;
  AvisaAcompanhada();
}

// With the lock held: the transfer waiting, once interrupted, is ended by its loop when that runs
// (an event its object's end drops, if it comes first).
void TInterrupcaoRede::AvisaAcompanhada()
{
  if (pConducao && sMotivo)
    QMetaObject::invokeMethod(
        &pConducao->Laco, [p = pConducao] { p->EncerraInterrompida(); }, Qt::QueuedConnection);
}

TSobInterrupcao::TSobInterrupcao(TInterrupcaoRede& Interrupcao) : pAnterior(pInterrupcaoDaLinha)
{
  pInterrupcaoDaLinha = &Interrupcao;
}

TSobInterrupcao::~TSobInterrupcao() { pInterrupcaoDaLinha = pAnterior; }

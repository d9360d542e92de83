#pragma once
// An HTTP server on 127.0.0.1 in a thread of its own, as a server on another machine is: it
// answers every request with an answer it makes piece by piece as the socket takes it, as fast as
// the network goes (or as slowly as the pieces come), without waiting for the test's event loop.
// Plain, or TLS with the identity given (asking for a client certificate of the given
// authorities). It counts the connections the client closed.

#include "tests/support/TempoMedido.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QTcpSocket;

struct TIdentidadeTlsTeste
{
  QSslCertificate Certificado;
  QSslKey Chave;
  QList<QSslCertificate> lAutoridadesDosClientes; // none: no client certificate asked
};

class TServidorEmFluxo
{
public:
  // Its thread's name (a measured end's path may go through it: TCaminhoDoFim).
  static inline const QByteArray baNomeDaThread = "servidor-fluxo";

  // fPedaco(i) gives the i-th piece of the answer, its head included (from 0); an empty one ends
  // it. The connection is then closed, or with bMantemAberta kept open, silent, until the client
  // closes it; with bReinicia it is reset (RST) instead, as a balancer may.
  explicit TServidorEmFluxo(std::function<QByteArray(qint64)> fPedaco, bool bMantemAberta = false,
                            std::optional<TIdentidadeTlsTeste> Tls = std::nullopt, bool bReinicia = false);
  ~TServidorEmFluxo();
  TServidorEmFluxo(const TServidorEmFluxo&) = delete;
  TServidorEmFluxo& operator=(const TServidorEmFluxo&) = delete;

  QString Url(const QString& sCaminho) const;
  // Waits up to iMilissegundos for the client to have closed every connection it opened (at
  // least one); whether it had.
  bool ClienteFechou(int iMilissegundos) const;

private:
  void Atende(QTcpSocket& Socket);
  // Waits in steps of 50 ms (fPasso(50): a step, true once what is waited for came) until what is
  // waited for came; false when the connection closed, the server is going or iEsperaTeste passed.
  bool Espera(const QTcpSocket& Socket, const std::function<bool(int)>& fPasso) const;
  // Waits until no more than iResto bytes are left to write (Espera).
  bool Escoa(QTcpSocket& Socket, qint64 iResto) const;
  void Conta(int& iConexoes);

  std::function<QByteArray(qint64)> fPvPedaco;
  bool bPvMantemAberta;
  bool bPvReinicia;
  std::optional<TIdentidadeTlsTeste> PvTls;
  std::atomic<bool> bPvPara = false;
  mutable std::mutex mtxPvConexoes; // guards the counts, told by cvPvConexoes as they change
  mutable std::condition_variable cvPvConexoes;
  int iPvAbertas = 0;
  int iPvFechadas = 0;
  quint16 iPvPorta = 0;
  std::thread thrPv;
};

// Answers for fPedaco:
// - status 200 and a chunked body whose i-th piece is fPedaco(i) (an empty one ends it);
std::function<QByteArray(qint64)> RespostaEmPedacos(std::function<QByteArray(qint64)> fPedaco);
// - baResposta, whole at once;
std::function<QByteArray(qint64)> RespostaInteira(QByteArray baResposta);
// - baInicio, then iTamanho bytes of cEnchimento, 64 KiB at a time (what the sanitizer keeps of
//   the pieces freed let go as they go);
std::function<QByteArray(qint64)> InicioEEnchimento(QByteArray baInicio, qint64 iTamanho, char cEnchimento);
// - baInicio, then a byte every 150 ms, without end (the server paces it on purpose);
std::function<QByteArray(qint64)> Gotejando(QByteArray baInicio);
// - informational heads ("102 Processing"), 560 KB of them;
std::function<QByteArray(qint64)> InformativosSemFim();
// - a proxy's answer to the tunnel a CONNECT asks for: 407 (Basic offered) with a body announced
//   as 1 GiB, or chunked without end, of which 32 MiB come as fast as the connection takes them
//   (faster than libcurl reads the answer, a byte at a time), the connection then held open.
std::function<QByteArray(qint64)> TunelRecusadoSemFim(bool bEmPedacos);
// - a proxy's acceptance of the tunnel ("200 Connection established") whose head never ends: 200 ms
//   after its status line, header fields, 32 MiB of them as fast as the connection takes them, the
//   connection then held open.
std::function<QByteArray(qint64)> TunelAceitoSemFim();

// Header fields, more than 64 KiB of them.
QByteArray CamposDemais();
// 150 header fields, under 4 KiB.
QByteArray CentoECinquentaCampos();

// The name of the network's sentinel thread (the silences' watcher, network/Sentinela.h).
inline const QByteArray baSentinela = "sentinela";
// The threads of this process now, but the network's sentinel, which lives as long as the process.
int ThreadsDoProcesso();
// The sockets this process holds open now.
int SoquetesDoProcesso();
// The processor time the calling thread has taken, in seconds.
double ProcessadorDaThread();
// The processor time all threads of this process have taken, in seconds.
double ProcessadorDoProcesso();
// What fChamada took: its time to the end, its thread's processor time and the whole process's
// (a call that runs part of its work on a thread of its own), all apart from what measuring the
// memory and the time (TTempoMedido's looks) takes, and the peak of the process's memory (PicoDeMemoriaMiB: -1 when it cannot be
// read).
struct TMedida
{
  qint64 iMs = 0;
  qint64 iSemFila = 0; // iMs less what its path waited for a processor (TTempoMedido)
  double dProcessador = 0;
  double dProcessadorDoProcesso = 0;
  double dPicoMiB = -1;
};
// The call's end goes through the calling thread and Caminho's threads.
TMedida Mede(const std::function<void()>& fChamada, TCaminhoDoFim Caminho = {});

#pragma once
// A relay on 127.0.0.1 between the program and a Firebird server's port (its traffic plain), which
// passes every byte, each way after iMsAtraso (a server over a slow link), until a client sends one
// holding baTrecho (a statement's text): it then runs fAoReceber before those bytes go on, and
// - Corta: they never do; it resets every connection it relays and stops listening, so that later
//   ones are refused, as at a server that is gone;
// - Segura: that client's bytes wait, those and every later one, until Solta (a statement that
//   takes its time on the server).

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <thread>

class TRevezamento
{
public:
  enum class TAcao { Corta, Segura };
  struct TOpcoes
  {
    quint16 iPortaDestino = 0;
    int iMsAtraso = 0;
    QByteArray baTrecho;
    std::function<void()> fAoReceber;
    TAcao Acao = TAcao::Corta;
  };

  explicit TRevezamento(TOpcoes Opcoes);
  ~TRevezamento();
  TRevezamento(const TRevezamento&) = delete;
  TRevezamento& operator=(const TRevezamento&) = delete;

  quint16 Porta() const { return iPvPorta; }
  // The statement came.
  bool Recebeu() const { return bPvRecebeu; }
  // The bytes held since the statement came go on (TAcao::Segura).
  void Solta();
  // How long nothing passed either way (ms).
  qint64 MsSemTrafego() const;
  // Each byte that comes from now on goes on after iMs (the link slows down).
  void DefineAtraso(int iMs) { iPvAtraso = iMs; }

private:
  using TRelogio = std::chrono::steady_clock;
  struct TPedaco
  {
    TRelogio::time_point Quando; // when it may go on
    QByteArray baDados;
  };
  struct TPar
  {
    int fdCliente;
    int fdServidor;
    QByteArray baCauda; // the client's last bytes, for a text that comes in two pieces
    std::deque<TPedaco> ParaServidor;
    std::deque<TPedaco> ParaCliente;
    bool bSegurado = false;
  };

  void Executa();
  // Takes what came from the client (or the server) into the queue toward the other; false when
  // the connection ended, or was cut.
  bool Recebe(TPar& Par, bool bDoCliente);
  // Sends what is due of each queue; false when a connection ended.
  bool Envia(TPar& Par);

  TOpcoes Pv;
  int iPvOuvinte = -1;
  int aPvAcorda[2] = {-1, -1};
  quint16 iPvPorta = 0;
  std::atomic<bool> bPvRecebeu{false};
  std::atomic<bool> bPvParar{false};
  std::atomic<bool> bPvSoltar{false};
  std::atomic<int> iPvAtraso{0};
  std::atomic<TRelogio::rep> iPvUltimoTrafego{TRelogio::now().time_since_epoch().count()};
  std::thread thPv;
};

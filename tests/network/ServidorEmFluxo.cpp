/*
 * Runs a TCP or TLS server on a thread of its own, with blocking waits instead of an event loop,
 * so it answers while the test's thread is held in a call. It serves one connection at a time:
 * after the request's head, Atende asks fPvPedaco for pieces 0, 1, 2 and so on until one is empty.
 * The free functions build such piece makers for whole, chunked, slow or unfinished answers.
 * bPvPara ends the waits, and a mutex guards the counters that ClienteFechou waits on. The last
 * functions count threads and sockets and measure a call.
 */
#include "tests/network/ServidorEmFluxo.h"

#include "tests/support/EnvioEmPedacos.h"
#include "tests/support/Espera.h"
#include "tests/support/MemoriaPico.h"
#include "tests/support/TempoMedido.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>

#include <pthread.h>
#include <sys/socket.h>

#include <ctime>
#include <future>
#include <memory>

namespace {

// Takes each connection as a bare descriptor, for the socket the server makes of it.
class TAceitacao : public QTcpServer
{
public:
  // Filled while waitForNewConnection runs; -1 means that no connection came. No socket is made
  // here, so the server can choose a plain or a TLS one.
  qintptr iDescritor = -1;

protected:
  void incomingConnection(qintptr iNovo) override { iDescritor = iNovo; }
};

} // namespace

TServidorEmFluxo::TServidorEmFluxo(std::function<QByteArray(qint64)> fPedaco, bool bMantemAberta,
                                   std::optional<TIdentidadeTlsTeste> Tls, bool bReinicia)
    : fPvPedaco(std::move(fPedaco)), bPvMantemAberta(bMantemAberta), bPvReinicia(bReinicia), PvTls(std::move(Tls))
{
  // The constructor waits on this promise, so Url() has its port as soon as the object exists. A
  // failed listen gives port 0.
  std::promise<quint16> Porta;
  std::future<quint16> fPorta = Porta.get_future();
  thrPv = std::thread([this, &Porta] {
    // Made inside the thread, because Qt's sockets must be used by the thread they belong to.
    TAceitacao Servidor;
    Porta.set_value(Servidor.listen(QHostAddress::LocalHost, 0) ? Servidor.serverPort() : 0);
    // Serves until the server goes, looking for its end every 50 ms (a poll).
    while (!bPvPara) {
      Servidor.iDescritor = -1;
      if (Servidor.waitForNewConnection(50) && Servidor.iDescritor >= 0) {
        // Counted before the handshake, so a client that gives up during it still counts as a
        // connection opened.
        Conta(iPvAbertas);
        std::unique_ptr<QTcpSocket> pSocket(PvTls ? new QSslSocket : new QTcpSocket);
        pSocket->setSocketDescriptor(Servidor.iDescritor);
        if (auto* pSeguro = qobject_cast<QSslSocket*>(pSocket.get())) {
          QSslConfiguration Config = pSeguro->sslConfiguration();
          Config.setLocalCertificate(PvTls->Certificado);
          Config.setPrivateKey(PvTls->Chave);
          Config.setCaCertificates(PvTls->lAutoridadesDosClientes);
          // A client's certificate is asked for and checked only when authorities to check it
          // against were given.
          Config.setPeerVerifyMode(PvTls->lAutoridadesDosClientes.isEmpty() ? QSslSocket::VerifyNone
                                                                            : QSslSocket::VerifyPeer);
          pSeguro->setSslConfiguration(Config);
          pSeguro->startServerEncryption();
          Espera(*pSocket, [pSeguro](int iMs) { return pSeguro->isEncrypted() || pSeguro->waitForEncrypted(iMs); });
        }
        // The handshake may have taken the request with it.
        QByteArray baPedido = pSocket->readAll();
        // A head that came whole with the handshake costs at most one step of 50 ms here.
        Espera(*pSocket, [&](int iMs) {
          if (pSocket->waitForReadyRead(iMs))
            baPedido += pSocket->readAll();
          return baPedido.contains("\r\n\r\n");
        });
        Atende(*pSocket);
      }
    }
  });
  pthread_setname_np(thrPv.native_handle(), baNomeDaThread.constData());
  // Set by the thread before anything it waits for.
  iPvPorta = fPorta.get();
}

bool TServidorEmFluxo::Espera(const QTcpSocket& Socket, const std::function<bool(int)>& fPasso) const
{
  // The step runs before the checks, so data that has already arrived still counts when the other
  // side has closed or the server is ending.
  const QDeadlineTimer Prazo(iEsperaTeste);
  while (!fPasso(50))
    if (bPvPara || Socket.state() != QAbstractSocket::ConnectedState || Prazo.hasExpired())
      return false;
  return true;
}

void TServidorEmFluxo::Atende(QTcpSocket& Socket)
{
  const auto Aberta = [&] { return Socket.state() == QAbstractSocket::ConnectedState; };
  for (qint64 i = 0; !bPvPara && Aberta(); ++i) {
    const QByteArray baPedaco = fPvPedaco(i);
    if (baPedaco.isEmpty())
      break;
    // write only queues the piece, and the limit below bounds the queue: with pieces of 64 KiB, up
    // to four may wait unsent before the next is made.
    Socket.write(baPedaco);
    Socket.flush();
    // A client that takes nothing for the cap is answered no more.
    if (!Escoa(Socket, 256 * 1024))
      break;
  }
  // The whole answer is drained first, so the reset or the close below comes after it.
  Escoa(Socket, 0);
  if (bPvReinicia && Aberta()) {
    // Closed with a linger of 0, the connection is reset.
    const linger Imediato{1, 0};
    // Set before abort(), which closes the descriptor the option belongs to.
    setsockopt(int(Socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &Imediato, sizeof(Imediato));
    Socket.abort();
    Conta(iPvFechadas);
    return;
  }
  // Held open, it reads whatever comes until the client closes it or the server goes (looked for
  // every 20 ms, a poll).
  while (bPvMantemAberta && !bPvPara && Aberta())
    if (Socket.waitForReadyRead(20))
      Socket.readAll();
  // Only a connection already gone is counted. One this side closes on the next line is not, so
  // ClienteFechou needs a server that holds the connection open or resets it.
  if (!Aberta())
    Conta(iPvFechadas);
  Socket.disconnectFromHost();
}

bool TServidorEmFluxo::Escoa(QTcpSocket& Socket, qint64 iResto) const
{
  // An already short queue returns without waiting. The size is tested again after a wait, since
  // waitForBytesWritten succeeds on any progress.
  return Espera(Socket, [&](int iMs) {
    return Socket.bytesToWrite() <= iResto || (Socket.waitForBytesWritten(iMs) && Socket.bytesToWrite() <= iResto);
  });
}

TServidorEmFluxo::~TServidorEmFluxo()
{
  // The thread's waits look for the end every 50 ms at most: the join is as short.
  bPvPara = true;
  // Joined before the members are destroyed, as the thread uses them to its end.
  thrPv.join();
}

QString TServidorEmFluxo::Url(const QString& sCaminho) const
{
  // The path goes in last, so a percent sign in it, as in /a%20b, is not taken for a place marker.
  return QStringLiteral("%1://127.0.0.1:%2%3").arg(PvTls ? "https" : "http").arg(iPvPorta).arg(sCaminho);
}

void TServidorEmFluxo::Conta(int& iConexoes)
{
  const std::lock_guard<std::mutex> Trava(mtxPvConexoes);
  ++iConexoes;
  cvPvConexoes.notify_all();
}

bool TServidorEmFluxo::ClienteFechou(int iMilissegundos) const
{
  std::unique_lock<std::mutex> Trava(mtxPvConexoes);
  // Without the test for more than 0, a server that no client has reached would pass at once as 0
  // >= 0. A wait that runs out returns false.
  return cvPvConexoes.wait_for(Trava, std::chrono::milliseconds(iMilissegundos),
                               [this] { return iPvAbertas > 0 && iPvFechadas >= iPvAbertas; });
}

std::function<QByteArray(qint64)> RespostaEmPedacos(std::function<QByteArray(qint64)> fPedaco)
{
  // If fPedaco gives one piece and then an empty one, call 0 is the head, 1 the piece, 2 the empty
  // piece framed by PedacoHttp, and 3 the empty array that stops Atende. bFim stays set, so the
  // function serves a single answer.
  return [fPedaco = std::move(fPedaco), bFim = false](qint64 i) mutable {
    if (i == 0)
      return QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    if (bFim)
      return QByteArray();
    const QByteArray baPedaco = fPedaco(i - 1);
    bFim = baPedaco.isEmpty();
    return PedacoHttp(baPedaco);
  };
}

std::function<QByteArray(qint64)> RespostaInteira(QByteArray baResposta)
{
  return [baResposta = std::move(baResposta)](qint64 i) { return i == 0 ? baResposta : QByteArray(); };
}

std::function<QByteArray(qint64)> InicioEEnchimento(QByteArray baInicio, qint64 iTamanho, char cEnchimento)
{
  return [baInicio = std::move(baInicio), iTamanho, cEnchimento](qint64 i) {
    const qint64 iBloco = 64 * 1024;
    if (i == 0)
      return baInicio;
    if (i % 64 == 0)
      LiberaQuarentena();
    // Piece 1 starts at 0. For 100 KiB, piece 1 has 64 KiB, piece 2 the other 36 KiB, and piece 3
    // is empty.
    const qint64 iFeito = (i - 1) * iBloco;
    return iFeito < iTamanho ? QByteArray(qsizetype(qMin(iBloco, iTamanho - iFeito)), cEnchimento) : QByteArray();
  };
}

std::function<QByteArray(qint64)> Gotejando(QByteArray baInicio)
{
  // No piece is empty, so the answer goes on until the client closes or stops reading, or the
  // server ends.
  return [baInicio = std::move(baInicio)](qint64 i) {
    if (i == 0)
      return baInicio;
    // Paced on purpose: the answer trickles.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return QByteArray("x");
  };
}

std::function<QByteArray(qint64)> InformativosSemFim()
{
  // Ten pieces of 2000 answers, 27 bytes each, make 540000 bytes with no final answer among them.
  return [](qint64 i) { return i < 10 ? QByteArray("HTTP/1.1 102 Processing\r\n\r\n").repeated(2000) : QByteArray(); };
}

std::function<QByteArray(qint64)> TunelRecusadoSemFim(bool bEmPedacos)
{
  // The body stops at 32 MiB, far short of the 1 GiB announced, so by its own length it is never
  // complete.
  const auto fCorpo = InicioEEnchimento(
      "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"proxy\"\r\n" +
          QByteArray(bEmPedacos ? "Transfer-Encoding: chunked\r\n\r\n" : "Content-Length: 1073741824\r\n\r\n"),
      32 << 20, 'x');
  if (!bEmPedacos)
    return fCorpo;
  return [fCorpo](qint64 i) {
    const QByteArray ba = fCorpo(i);
    // The head is not a chunk, and the empty end is passed on unframed, so the chunked body gets
    // no closing chunk.
    return i == 0 || ba.isEmpty() ? ba : PedacoHttp(ba);
  };
}

std::function<QByteArray(qint64)> TunelAceitoSemFim()
{
  // Whole lines are added until 64 KiB is reached, which gives 65550 bytes. No blank line follows
  // them, so the head does not end.
  QByteArray baCampos;
  for (int i = 0; baCampos.size() < 64 * 1024; ++i)
    baCampos += "X-Campo: " + QByteArray::number(i) + "\r\n";
  return [baCampos](qint64 i) {
    if (i == 0)
      return QByteArray("HTTP/1.1 200 Connection established\r\n");
    // Paced on purpose: the status line is read, its code known, before the fields come.
    if (i == 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // 32 MiB divided by 65550 is 511, so pieces 1 to 511 carry the fields and the next is empty.
    return i <= (32 << 20) / baCampos.size() ? baCampos : QByteArray();
  };
}

QByteArray CamposDemais()
{
  // Only header lines, 118890 bytes in all, with one name repeated; the status line and the blank
  // line are the caller's.
  QByteArray ba;
  for (int i = 0; i < 8000; ++i)
    ba += "X-Campo: " + QByteArray::number(i) + "\r\n";
  return ba;
}

QByteArray CentoECinquentaCampos()
{
  // Here the names differ and the total is small, 2290 bytes, so it is the number of fields that
  // weighs and not their size.
  QByteArray ba;
  for (int i = 0; i < 150; ++i)
    ba += "X-Campo-" + QByteArray::number(i) + ": v\r\n";
  return ba;
}

int ThreadsDoProcesso()
{
  // The network's sentinel, one thread for the process's life made at its first transfer, counts
  // for no call.
  int iThreads = 0;
  const QDir Tarefas(QStringLiteral("/proc/self/task"));
  for (const QString& sTarefa : Tarefas.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile Nome(Tarefas.filePath(sTarefa + QStringLiteral("/comm")));
    // A thread whose name cannot be read, as when it ends after the listing, is counted. The name
    // in comm ends with a line feed, hence trimmed().
    iThreads += !Nome.open(QIODevice::ReadOnly) || Nome.readAll().trimmed() != baSentinela;
  }
  return iThreads;
}

int SoquetesDoProcesso()
{
  const QDir dirDescritores(QStringLiteral("/proc/self/fd"));
  int iSoquetes = 0;
  // A socket's link points to a name such as socket:[123], which is no existing file, so
  // QDir::System is needed to list it. Qt returns the target as a full path, hence contains and
  // not startsWith.
  for (const QString& sDescritor : dirDescritores.entryList(QDir::System | QDir::NoDotAndDotDot))
    iSoquetes += QFile::symLinkTarget(dirDescritores.filePath(sDescritor)).contains(QLatin1String("socket:")) ? 1 : 0;
  return iSoquetes;
}

namespace {

double Processador(clockid_t iRelogio)
{
  timespec t{};
  clock_gettime(iRelogio, &t);
  // Seconds with their fraction: 2 s and 500000000 ns give 2.5.
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

// Covers the calling thread only; the process's figure below also takes in the server's thread.
double ProcessadorDaThread() { return Processador(CLOCK_THREAD_CPUTIME_ID); }

double ProcessadorDoProcesso() { return Processador(CLOCK_PROCESS_CPUTIME_ID); }

TMedida Mede(const std::function<void()>& fChamada, TCaminhoDoFim Caminho)
{
  TMedida Medida;
  Medida.dPicoMiB = PicoDeMemoriaMiB([&] {
    // Caminho is moved out here, so this function can be run only once.
    const TTempoMedido Tempo(std::move(Caminho));
    const double dProcessador = ProcessadorDaThread();
    // The cost of the timer's own looks is taken off at both ends. With 10.0 s and 0.2 s of looks
    // before, 10.9 s and 0.5 s after, the call used 10.4 - 9.8 = 0.6 s.
    const double dProcessadorDoProcesso = ProcessadorDoProcesso() - TTempoMedido::ProcessadorDasOlhadas();
    fChamada();
    Medida.dProcessador = ProcessadorDaThread() - dProcessador;
    Medida.dProcessadorDoProcesso =
        ProcessadorDoProcesso() - TTempoMedido::ProcessadorDasOlhadas() - dProcessadorDoProcesso;
    Medida.iMs = Tempo.Ms();
    Medida.iSemFila = Tempo.SemFila();
  });
  return Medida;
}

#pragma once
// The one HTTP(S) transfer under the suite's HTTP clients (the web API, the fiscal services, the
// data lake), on libcurl, with its time and its memory bounded whatever the server does:
//
// - The connection (name, TCP, a proxy's tunnel, TLS handshake) must stand and the request begin
//   to leave within iConexao.
// - Once the request left, the server may stay silent no longer than iSilencio; every byte that
//   comes from it, and every byte of the request's body it takes, starts that limit again.
// - The whole call, redirects included, ends at iTotal, however the server trickles its answer.
// - The heads of an answer (the informational ones before it included) may hold
//   iTamanhoMaximoCabecalho bytes, counted line by line (a line that never ends is refused by
//   libcurl at its own 100 KiB), its body iTamanhoMaximo bytes (unpacked; a larger announced
//   length ends it at once), counted as they arrive, and so are the bytes that came of it before
//   they are unpacked; a body libcurl reads without handing it over (a proxy's refusal before it
//   sends the credentials) counts too. A proxy's answer to the tunnel it opens is not the server's
//   head: what came on the connection before the tunnel opened (the heads of its refusals and of its
//   acceptance, and the bodies of its refusals) may hold iTamanhoMaximoCabecalho bytes of its own.
// - These limits hold in every phase of the call, also while libcurl reads without returning to
//   the loop (a proxy's answer to the tunnel, which it reads a byte at a time).
// - An informational answer (1xx) is skipped: the answer is the final one.
// - An answer is whole only when its final head ended, its body came to the end its head
//   announced and, compressed, every stream of its body reached its end; anything less is an
//   error that says what was cut.
// - A redirect is followed only as TPedidoRede allows; otherwise it is the answer.
// - It all runs on the calling thread, whose event loop keeps running while the call
//   waits, as a wait of that thread (Esperas.h: the user's input dropped, the wait's
//   window, described by the server's name unless the caller describes it). A wait the thread's
//   loops are told to leave (QCoreApplication::exit, QThread::exit) ends the call as interrupted;
//   a call started by an event of another wait (another call, a pause, a task set apart) ends, as
//   interrupted, at that wait's deadline at the latest; a cancel ends it as cancelled.
// - When the call ends, by whatever cause, nothing goes on reading or waiting for it. Its
//   connection is closed, unless the answer came whole and the call was made by a client
//   (TClienteRede), which keeps it for its next call.
// - A proxy that asks for credentials gets the user and password Qt holds for it in the first of
//   NTLM, Digest and Basic that it offers; one that offers none of them (Negotiate alone) is an
//   error that says so.
// A limit of 0 does not apply.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The heads' limit the program's clients keep.
inline constexpr qint64 iTamanhoMaximoCabecalhoPadrao = 64 * 1024;

struct TLimitesTransferencia
{
  int iConexao = 0;  // ms until the request begins to leave
  int iSilencio = 0; // ms without a sign of life once it left
  qint64 iTotal = 0; // ms of the whole call
  qint64 iTamanhoMaximo = 0;                                      // bytes of the body
  qint64 iTamanhoMaximoCabecalho = iTamanhoMaximoCabecalhoPadrao; // bytes of the heads

  // The whole call's deadline, from now (none when iTotal is 0).
  QDeadlineTimer PrazoTotal() const
  {
    return iTotal > 0 ? QDeadlineTimer(iTotal, Qt::PreciseTimer) : QDeadlineTimer(QDeadlineTimer::Forever);
  }
};

// How the call ended: the final answer came whole (its status is the caller's to judge), the
// transfer failed (Erro: TRespostaRede::sFalha says why; a status that came is kept), a limit
// ended it, a redirect was not followed by the program's rules, the wait was ended from outside
// (Interrompida: sFalha says by what), or the user or the program's end cancelled it (Cancelada:
// sFalha says which).
enum class TFimTransferencia {
  Terminou,
  Erro,
  SemConexao,
  Silencio,
  Prazo,
  Grande,                   // the body passed iTamanhoMaximo
  CabecalhoGrande,          // the heads passed iTamanhoMaximoCabecalho
  Redirecionamentos,        // one redirect more than iMaximoRedirecionamentos
  RedirecionamentoRecusado, // not RedirecionamentoSeguro, or to another origin with a body or credentials
  Interrompida,
  Cancelada,
};

using TCabecalhosRede = QList<QPair<QByteArray, QByteArray>>;

// The most redirects the program follows in one call.
inline constexpr int iRedirecionamentosDoPrograma = 10;

// A client certificate, with its key and the chain its file carries.
struct TCertificadoCliente
{
  QSslCertificate Certificado;
  QSslKey Chave;
  QList<QSslCertificate> Cadeia;
};

struct TPedidoRede
{
  QByteArray sMetodo = "GET";
  QUrl url; // http or https
  TCabecalhosRede lstCabecalhos;
  QByteArray baCorpo; // sent when not empty, and always by POST and PUT
  // Redirects (301, 302, 303, 307 and 308 with a Location) followed, at most this many (0: a
  // redirect is the answer); only where RedirecionamentoSeguro. Another origin is reached only by a
  // request without body and without credentials (a header other than Content-Type and
  // Accept); a form posted and answered with 301, 302 or 303 is fetched with GET there.
  int iMaximoRedirecionamentos = 0;
  // TLS (https only): the server's certificate is verified, with its name, against the
  // authorities of Qt's default configuration with these (the system's when there are none).
  QList<QSslCertificate> lAutoridades;
  // Presented when the server asks.
  std::optional<TCertificadoCliente> CertificadoCliente;
  bool bSomenteTls12 = false; // else TLS 1.2 or later
};

struct TRespostaRede
{
  int iStatus = 0; // of the last answer whose head came whole; 0 when none came
  QByteArray baMotivo;
  TCabecalhosRede lstCabecalhos;
  QByteArray baCorpo; // what came of its body until the end
  QString sFalha;     // why the transfer failed (Erro) or was interrupted, in the user's words
  QUrl url;           // the address of the last request
  QUrl urlRecusada;   // the redirect not followed (Redirecionamentos, RedirecionamentoRecusado)
  int iRedirecionamentos = 0;
  // Whether anything of the request left this program (a byte of a request was written, or a
  // redirect was answered): a request that never left can be tried again without the server
  // having seen it.
  bool bSaiu = false;

  // The first field of that name in the last answer's head (any case); empty when absent.
  QByteArray Cabecalho(const QByteArray& baNome) const;
};

// Whether a redirect may lead from urlDe to urlPara: to https, or from http to http.
bool RedirecionamentoSeguro(const QUrl& urlDe, const QUrl& urlPara);

class TConexoesRede;

// A client for several calls: the connection of a call whose answer came whole stays open for
// its next call to the same server, which uses it only while nothing arrived on it since that
// answer (else it opens another); a call that ended otherwise closes it; the client's end closes
// them all. A call made on it while another of its calls waits (by an event of that wait) goes on
// a connection of its own. A client destroyed by an event of its call's wait lets the call go on
// to its end, on the connections it holds, which close when it ends.
class TClienteRede
{
public:
  TClienteRede();
  ~TClienteRede();
  TClienteRede(const TClienteRede&) = delete;
  TClienteRede& operator=(const TClienteRede&) = delete;

  // Sends the request, following redirects as it allows, and takes the answer within the limits.
  TFimTransferencia Transfere(const TPedidoRede& Pedido, const TLimitesTransferencia& Limites,
                              TRespostaRede& Resposta);

private:
  std::shared_ptr<TConexoesRede> pConexoes;
};

// One call on a client of its own.
TFimTransferencia Transfere(const TPedidoRede& Pedido, const TLimitesTransferencia& Limites, TRespostaRede& Resposta);

// A limit of time as the user reads it: whole seconds in seconds ("10 s"), else in ms.
QString DuracaoDoLimite(qint64 iMilissegundos);

// How a call ended, in the user's words, for the caller's own message: empty for a whole answer
// (Terminou), else what ended it with the limit it passed, for example "o servidor ficou 300 ms
// sem responder" (Erro and Interrompida: sFalha).
QString MotivoDoFim(TFimTransferencia Fim, const TRespostaRede& Resposta, const TLimitesTransferencia& Limites);

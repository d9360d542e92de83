#pragma once
// The one HTTP(S) transfer under the suite's HTTP clients (the web API, the fiscal services, the
// data lake), on libcurl, with its time and its memory bounded whatever the server does:
//
// - The connection (name, TCP, TLS handshake) must stand and the request begin to leave within
//   iConexao.
// - Once the request left, the server may stay silent no longer than iSilencio; every byte that
//   comes from it, and every byte of the request's body it takes, starts that limit again.
// - The whole call, redirects included, ends at Prazo, however the server trickles its answer.
// - The heads of an answer (the informational ones before it included) may hold
//   iTamanhoMaximoCabecalho bytes, counted line by line (a line that never ends is refused by
//   libcurl at its own 100 KiB), its body iTamanhoMaximo bytes (unpacked; a larger announced
//   length ends it at once), counted as they arrive.
// - An informational answer (1xx) is skipped: the answer is the final one.
// - A redirect is followed only as TPedidoRede allows; otherwise it is the answer.
// - When the call ends, so does its connection: nothing goes on reading it. It all runs on the
//   calling thread, whose event loop keeps running (Eventos) while the call waits.
// A limit of 0 (Prazo: forever) does not apply.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

struct TLimitesTransferencia
{
  int iConexao = 0;  // ms until the request begins to leave
  int iSilencio = 0; // ms without a sign of life once it left
  QDeadlineTimer Prazo = QDeadlineTimer(QDeadlineTimer::Forever);
  qint64 iTamanhoMaximo = 0;                                      // bytes of the body
  QEventLoop::ProcessEventsFlags Eventos = QEventLoop::AllEvents; // what the wait lets run
  qint64 iTamanhoMaximoCabecalho = 64 * 1024;                     // bytes of the heads
};

// How the call ended: the final answer came whole (its status is the caller's to judge), the
// transfer failed (Erro: TRespostaRede::sFalha says why; a status that came is kept), a limit
// ended it, or a redirect was not followed by the program's rules.
enum class TFimTransferencia {
  Terminou,
  Erro,
  SemConexao,
  Silencio,
  Prazo,
  Grande,                  // the body passed iTamanhoMaximo
  CabecalhoGrande,         // the heads passed iTamanhoMaximoCabecalho
  Redirecionamentos,       // one redirect more than iMaximoRedirecionamentos
  RedirecionamentoRecusado // not RedirecionamentoSeguro, or to another origin with a body or credentials
};

using TCabecalhosRede = QList<QPair<QByteArray, QByteArray>>;

// The most redirects the program follows in one call.
inline constexpr int iRedirecionamentosDoPrograma = 10;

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
  // TLS: the server's certificate is verified, with its name, against the system's authorities,
  // those the program added to Qt's default configuration and these.
  QList<QSslCertificate> lAutoridades;
  // The client certificate presented when the server asks, with its key and its chain.
  QSslCertificate CertificadoCliente;
  QSslKey ChaveCliente;
  QList<QSslCertificate> CadeiaCliente;
  bool bSomenteTls12 = false; // else TLS 1.2 or later
};

struct TRespostaRede
{
  int iStatus = 0; // of the last answer; 0 when none came
  QByteArray baMotivo;
  TCabecalhosRede lstCabecalhos;
  QByteArray baCorpo; // what came of its body until the end
  QString sFalha;     // why the transfer failed (Erro), in the user's words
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

// A deadline iMilissegundos from now; none (forever) for 0 or less.
QDeadlineTimer PrazoDe(qint64 iMilissegundos);

// Sends the request, following redirects as it allows, and takes the answer within the limits.
TFimTransferencia Transfere(const TPedidoRede& Pedido, const TLimitesTransferencia& Limites, TRespostaRede& Resposta);

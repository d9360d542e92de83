#pragma once
// The wait for one reply of Qt's network access manager, with its time and its memory bounded
// whatever the server does: the HTTP transfer under the suite's HTTP clients (the web API, the
// fiscal services, the data lake).
//
// - The connection must stand (the request be sent) within iConexao.
// - Once the request is sent, the server may stay silent no longer than iSilencio; every sign
//   of life starts that limit again.
// - The whole call ends at Prazo, however the server trickles its answer.
// - The body is counted as it arrives and the transfer stops past iTamanhoMaximo, announced or
//   not: the reply's read buffer is kept small, so Qt's network thread stops reading from the
//   socket until the part taken so far is counted (left alone, it reads everything the server
//   sends, as fast as it comes, into memory before the first part is handed over).
// - An error the reply reports of its own before it finishes (Qt's "Decompression failed" for a
//   compressed body it refuses to unpack, which then never finishes, whatever the answer's
//   status) ends the wait at once; the error Qt makes of a status of 400 or above waits for the
//   end it comes with.
// A limit of 0 (Prazo: forever) does not apply. A limit reached aborts the reply.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>

class QNetworkReply;

struct TLimitesTransferencia
{
  int iConexao = 0;  // ms until the request is sent
  int iSilencio = 0; // ms without a sign of life once it is sent
  QDeadlineTimer Prazo = QDeadlineTimer(QDeadlineTimer::Forever);
  qint64 iTamanhoMaximo = 0;                                      // bytes of the body
  QEventLoop::ProcessEventsFlags Eventos = QEventLoop::AllEvents; // what the wait lets run
};

// How the wait ended: the reply finished (its status and errors are the caller's to read), the
// reply reported an error without finishing (Erro: no whole answer came; its error() and
// errorString() say which, left as the reply gave them), or the limit that ended it.
enum class TFimTransferencia { Terminou, Erro, SemConexao, Silencio, Prazo, Grande };

// A deadline iMilissegundos from now; none (forever) for 0 or less.
QDeadlineTimer PrazoDe(qint64 iMilissegundos);

// Waits for the reply; baCorpo receives its body (what came until a limit ended it). pSaiu, when
// given, tells whether anything of the request left this program (it was sent, a byte of its body
// was written, or the server answered something): a request that never left can be tried again
// without the server having seen it.
TFimTransferencia AguardaTransferencia(QNetworkReply& Resposta, const TLimitesTransferencia& Limites,
                                       QByteArray& baCorpo, bool* pSaiu = nullptr);

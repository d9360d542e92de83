#pragma once
// One mail sent by SMTP on the machinery of the HTTP transfer (ConducaoRede.h), always over TLS
// with the server's certificate verified, within the limits of TLimitesTransferencia from the
// first byte to the connection's close:
//
// - iConexao: the connection, TLS, the server's greeting, EHLO, STARTTLS and the login, until the
//   envelope begins to leave;
// - iSilencio: from then on, the longest the server may stay silent, in every command (MAIL, RCPT,
//   DATA, the answer to the message's end, QUIT);
// - iTotal: the whole conversation, QUIT included;
// - iTamanhoMaximoCabecalho: the bytes of all the server's replies together.
//
// A message the server took (its answer to the message's end) is followed by QUIT on the same
// connection, within the same limits and never longer than iSilencio, however its answer
// trickles; what comes of it changes nothing of the sending, which was sent. A refusal, once the
// connection stands, ends the connection at once: the QUIT libcurl then says waits for nothing. The
// connection closes at once when the sending ends, whatever the server does.
//
// libcurl 7.88 waits for the answer to the message's end without returning to the loop: the
// sending runs on a thread of its own, while the calling thread's loop runs and its
// window paints. There the limits are kept by libcurl's progress callback, which it calls with
// every read and at least once a second. A wait the calling thread's loops are told to leave ends
// the call at once, as interrupted; the sending, asked to end, ends alone.

#include "network/TransferenciaRede.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <curl/curl.h>

#include <functional>

struct TPedidoCorreio
{
  QString sServidor;
  int iPorta = 0;
  bool bTlsImplicito = false; // TLS from the first byte (smtps); else STARTTLS, which must succeed
  bool bSomenteTls12 = false; // else TLS 1.2 or later
  QByteArray baUsuario;       // logs in when not empty, with baSenha
  QByteArray baSenha;
  QByteArray baRemetente;           // of the envelope: "<address>"
  QList<QByteArray> lDestinatarios; // of the envelope: "<address>" each
  // Sets the message on libcurl's handle: an upload (CURLOPT_READFUNCTION, CURLOPT_UPLOAD) or MIME
  // parts (CURLOPT_MIMEPOST, CURLOPT_HTTPHEADER); false when libcurl refused it. Called on the
  // sending's thread; whatever libcurl reads of the message is kept by the function itself (the
  // sending may outlive an interrupted call).
  std::function<bool(CURL*)> fMensagem;
};

// The server's address as messages name it: smtp://host:port, or smtps://host:port.
QString EnderecoDoCorreio(const TPedidoCorreio& Pedido);

// Sends the message. Resposta: iStatus is the code of the server's last reply, url its address,
// sFalha why the sending failed (Erro) or was interrupted, in the user's words; MotivoDoFim tells
// any end.
TFimTransferencia EnviaCorreio(const TPedidoCorreio& Pedido, const TLimitesTransferencia& Limites,
                               TRespostaRede& Resposta);

#include "network/CorreioRede.h"

#include "network/ConducaoRede.h"
#include "network/Curl.h"

#include <QUrl>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// One step of the conversation on its connection: the message, or the farewell (QUIT) after it.
class TEnvioSmtp : public TConducaoRede
{
public:
  enum class TPasso { Mensagem, Despedida };
  TEnvioSmtp(TConexoesRede& Conexoes, const TLimitesTransferencia& Limites, const QDeadlineTimer& Prazo,
             TRespostaRede& Resposta, const TPedidoCorreio& Pedido, TPasso Passo)
      : TConducaoRede(Conexoes, Limites, Prazo, Resposta, "smtp,smtps"), Pedido(Pedido), Passo(Passo)
  {}

  TFimTransferencia Executa();

private:
  bool Prepara() override;
  TFimTransferencia Resultado();
  QString TextoDaFalha(CURLcode eResultado) const;
  bool TomaResposta(const char* pDados, size_t iTamanho);

  static size_t Linha(char* pDados, size_t, size_t iTamanho, void* pEnvio);
  static curl_socket_t NenhumSoquete(void*, curlsocktype, curl_sockaddr*) { return CURL_SOCKET_BAD; }

  const TPedidoCorreio& Pedido;
  const TPasso Passo;
  TListaCurl pDestinatarios;
  qint64 iBytesRespostas = 0;
  QByteArray baRecusa; // the server's last refusal: a reply of 4xx or 5xx
};

TFimTransferencia TEnvioSmtp::Executa()
{
  if (!TConducaoRede::Executa())
    return TFimTransferencia::Erro;
  return Resultado();
}

bool TEnvioSmtp::Prepara()
{
  bool bOk = true;
  const auto Opcao = [&](CURLoption eOpcao, auto Valor) {
    bOk = bOk && curl_easy_setopt(pEasy, eOpcao, Valor) == CURLE_OK;
  };
  // Never in the clear: TLS from the first byte, or STARTTLS that must succeed.
  if (!Pedido.bTlsImplicito)
    Opcao(CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  bOk = bOk && DefineTls(pEasy, Pedido.bSomenteTls12);
  if (!Pedido.baUsuario.isEmpty()) {
    Opcao(CURLOPT_USERNAME, Pedido.baUsuario.constData());
    Opcao(CURLOPT_PASSWORD, Pedido.baSenha.constData());
  }
  // Every line of the server's replies comes here.
  Opcao(CURLOPT_HEADERFUNCTION, &TEnvioSmtp::Linha);
  Opcao(CURLOPT_HEADERDATA, this);
  if (Passo == TPasso::Despedida) {
    // QUIT goes on the message's connection only: no other is opened for it.
    Opcao(CURLOPT_OPENSOCKETFUNCTION, &TEnvioSmtp::NenhumSoquete);
    Opcao(CURLOPT_CUSTOMREQUEST, "QUIT");
    Opcao(CURLOPT_NOBODY, 1L);
    return bOk;
  }
  Opcao(CURLOPT_MAIL_FROM, Pedido.baRemetente.constData());
  for (const QByteArray& baDestinatario : Pedido.lDestinatarios)
    bOk = bOk && AcrescentaLinha(pDestinatarios, baDestinatario);
  Opcao(CURLOPT_MAIL_RCPT, pDestinatarios.get());
  return bOk && Pedido.fMensagem && Pedido.fMensagem(pEasy);
}

TFimTransferencia TEnvioSmtp::Resultado()
{
  long iCodigo = 0;
  if (curl_easy_getinfo(pEasy, CURLINFO_RESPONSE_CODE, &iCodigo) == CURLE_OK)
    Resposta.iStatus = int(iCodigo);
  const CURLcode eResultado = ResultadoDoCurl();
  // A failure libcurl met by itself is the cause, also when a limit passed afterwards: after a
  // refusal libcurl says QUIT and waits for its answer, which the progress callback ends. The
  // silence is the cause of what libcurl met on the connection its end shut down.
  const bool bFalhaDoCurl = eResultado != CURLE_OK && eResultado != CURLE_ABORTED_BY_CALLBACK &&
                            eResultado != CURLE_WRITE_ERROR && eResultado != CURLE_OPERATION_TIMEDOUT;
  if (const std::optional<TFimTransferencia> Fim = FimDaConducao();
      Fim && (!bFalhaDoCurl || *Fim == TFimTransferencia::Silencio))
    return *Fim;
  if (eResultado == CURLE_OK)
    return TFimTransferencia::Terminou;
  Resposta.sFalha = TextoDaFalha(eResultado);
  return TFimTransferencia::Erro;
}

// A refusal is told with the server's own reply.
QString TEnvioSmtp::TextoDaFalha(CURLcode eResultado) const
{
  const QString sRecusa = QString::fromUtf8(baRecusa);
  switch (eResultado) {
  case CURLE_LOGIN_DENIED:
    return QStringLiteral("o servidor recusou a conta e a senha (%1)")
        .arg(sRecusa.isEmpty() ? QString::fromUtf8(DetalheDoCurl()) : sRecusa);
  case CURLE_USE_SSL_FAILED:
    return QStringLiteral("o servidor não ofereceu a conexão segura (STARTTLS) (%1)")
        .arg(QString::fromUtf8(DetalheDoCurl()));
  default:
    if (!sRecusa.isEmpty())
      return QStringLiteral("o servidor recusou o envio: %1").arg(sRecusa);
    return TextoFalhaCurl(eResultado, DetalheDoCurl(), "SMTP");
  }
}

// A line of the server's replies: counted against the heads' limit; a reply of 4xx or 5xx kept.
bool TEnvioSmtp::TomaResposta(const char* pDados, size_t iTamanho)
{
  iBytesRespostas += qint64(iTamanho);
  if (Limites.iTamanhoMaximoCabecalho > 0 && iBytesRespostas > Limites.iTamanhoMaximoCabecalho) {
    Falha(TFimTransferencia::Erro, QStringLiteral("as respostas do servidor passam do tamanho máximo de %1 bytes")
                                       .arg(Limites.iTamanhoMaximoCabecalho));
    return false;
  }
  const QByteArray baLinha = QByteArray(pDados, qsizetype(iTamanho)).trimmed();
  if (baLinha.size() >= 3 && (baLinha[0] == '4' || baLinha[0] == '5') && (baLinha.size() == 3 || baLinha[3] == ' ')) {
    baRecusa = baLinha.left(512);
    // Once the connection stands, a refusal (of MAIL, RCPT, DATA or the message's end) fails the
    // sending: the connection ends at once, so that the QUIT libcurl then says is not waited for.
    if (Passo == TPasso::Mensagem && Conectada())
      shutdown(SoqueteDaConexao(), SHUT_RDWR);
  }
  return true;
}

size_t TEnvioSmtp::Linha(char* pDados, size_t, size_t iTamanho, void* pEnvio)
{
  auto& Envio = *static_cast<TEnvioSmtp*>(pEnvio);
  return Envio.Entrega(iTamanho, TFimTransferencia::Erro,
                       QStringLiteral("as respostas do servidor não cabem na memória"),
                       [&] { return Envio.TomaResposta(pDados, iTamanho); });
}

} // namespace

QString EnderecoDoCorreio(const TPedidoCorreio& Pedido)
{
  return (Pedido.bTlsImplicito ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) +
         QString::fromLatin1(QUrl::toAce(Pedido.sServidor.trimmed())) + u':' + QString::number(Pedido.iPorta);
}

namespace {

// One sending on a thread of its own: everything it uses is its own, so that it may end alone.
struct TEnvio
{
  TPedidoCorreio Pedido;
  TLimitesTransferencia Limites;
  QDeadlineTimer Prazo;
  TInterrupcaoRede Interrupcao;
  TRespostaRede Resposta;
  TFimTransferencia Fim = TFimTransferencia::Erro;
  // The server took the message: Resposta and Fim stand as they are from then on.
  std::atomic<bool> bAceita{false};

  void Executa()
  {
    const TSobInterrupcao Sob(Interrupcao);
    // The connection is this sending's: it closes when the sending ends.
    TConexoesRede Conexoes;
    Fim = TEnvioSmtp(Conexoes, Limites, Prazo, Resposta, Pedido, TEnvioSmtp::TPasso::Mensagem).Executa();
    if (Fim != TFimTransferencia::Terminou)
      return;
    bAceita.store(true, std::memory_order_release);
    // The message was taken: QUIT waits no longer than the server may stay silent, however its
    // answer trickles, and what comes of it changes nothing.
    QDeadlineTimer PrazoDespedida = Prazo;
    if (Limites.iSilencio > 0)
      PrazoDespedida = std::min(Prazo, QDeadlineTimer(Limites.iSilencio, Qt::PreciseTimer));
    TRespostaRede Despedida;
    Despedida.url = Resposta.url;
    TEnvioSmtp(Conexoes, Limites, PrazoDespedida, Despedida, Pedido, TEnvioSmtp::TPasso::Despedida).Executa();
  }
};

} // namespace

TFimTransferencia EnviaCorreio(const TPedidoCorreio& Pedido, const TLimitesTransferencia& Limites,
                               TRespostaRede& Resposta)
{
  Resposta = TRespostaRede();
  Resposta.url = QUrl(EnderecoDoCorreio(Pedido));
  const auto pEnvio = std::make_shared<TEnvio>();
  pEnvio->Pedido = Pedido;
  pEnvio->Limites = Limites;
  pEnvio->Prazo = Limites.PrazoTotal();
  pEnvio->Resposta.url = Resposta.url;
  // libcurl waits for the answer to the message's end without returning to the loop: the sending
  // runs on a thread of its own, this thread's loop running meanwhile, under its deadline and those
  // of the waits this thread is in. It keeps them by itself and tells which ended it: where libcurl
  // waits inside one call, it wakes by its own time limit, just past them, and asks whether to go
  // on at least once a second.
  TTarefaApartada Tarefa{
      [pEnvio] { pEnvio->Executa(); }, {}, [pEnvio] { pEnvio->Interrupcao.Interrompe(TextoEsperaInterrompida()); }};
  Tarefa.iFolga = 1000;
  const TFimEspera Fim = EsperaApartada(std::move(Tarefa), pEnvio->Prazo);
  if (Fim == TFimEspera::Terminou || pEnvio->bAceita.load(std::memory_order_acquire)) {
    // A message the server took was sent, whatever ended the wait for its QUIT.
    Resposta = pEnvio->Resposta;
    return pEnvio->Fim;
  }
  if (Fim == TFimEspera::Prazo)
    return TFimTransferencia::Prazo;
  Resposta.sFalha = TextoEsperaInterrompida();
  return Fim == TFimEspera::Cancelada ? TFimTransferencia::Cancelada : TFimTransferencia::Interrompida;
}

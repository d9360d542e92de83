#include "platform/TransferenciaRede.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// The most the network thread reads ahead of what was counted.
constexpr qint64 iTamanhoLeitura = 256 * 1024;

// Whether the reply's error is Qt's for a compressed body it cannot unpack ("Decompression
// failed: ...", a text Qt leaves untranslated). Raised by the reply itself while it takes the
// body, it is not followed by the reply's end as the errors of the transfer and of an answer's
// status are.
bool ErroDeDescompactacao(const QNetworkReply& Resposta)
{
  return Resposta.errorString().startsWith(QLatin1String("Decompression failed"));
}

} // namespace

QDeadlineTimer PrazoDe(qint64 iMilissegundos)
{
  return iMilissegundos > 0 ? QDeadlineTimer(iMilissegundos) : QDeadlineTimer(QDeadlineTimer::Forever);
}

TFimTransferencia AguardaTransferencia(QNetworkReply& Resposta, const TLimitesTransferencia& Limites,
                                       QByteArray& baCorpo, bool* pSaiu)
{
  bool bSaiu = false;
  if (!pSaiu)
    pSaiu = &bSaiu;
  *pSaiu = Resposta.isFinished() && Resposta.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  baCorpo.clear();
  Resposta.setReadBufferSize(iTamanhoLeitura);
  TFimTransferencia Fim = TFimTransferencia::Terminou;
  const auto Le = [&] {
    baCorpo +=
        Limites.iTamanhoMaximo > 0 ? Resposta.read(Limites.iTamanhoMaximo + 1 - baCorpo.size()) : Resposta.readAll();
    return Limites.iTamanhoMaximo <= 0 || baCorpo.size() <= Limites.iTamanhoMaximo;
  };
  if (Resposta.isFinished())
    return Le() ? Fim : TFimTransferencia::Grande;

  QEventLoop Laco;
  QTimer tmrConexao, tmrSilencio, tmrPrazo;
  for (QTimer* pTimer : {&tmrConexao, &tmrSilencio, &tmrPrazo})
    pTimer->setSingleShot(true);
  // A coarse timer may fire 5% early: the deadline is kept to the millisecond.
  tmrPrazo.setTimerType(Qt::PreciseTimer);
  const auto Encerra = [&](TFimTransferencia Motivo) {
    if (Fim == TFimTransferencia::Terminou)
      Fim = Motivo;
    Resposta.abort();
  };
  const auto SinalDeVida = [&] {
    *pSaiu = true;
    tmrConexao.stop();
    if (Limites.iSilencio > 0)
      tmrSilencio.start(Limites.iSilencio);
  };
  QObject::connect(&tmrConexao, &QTimer::timeout, &Laco, [&] { Encerra(TFimTransferencia::SemConexao); });
  QObject::connect(&tmrSilencio, &QTimer::timeout, &Laco, [&] { Encerra(TFimTransferencia::Silencio); });
  QObject::connect(&tmrPrazo, &QTimer::timeout, &Laco, [&] { Encerra(TFimTransferencia::Prazo); });
  QObject::connect(&Resposta, &QNetworkReply::requestSent, &Laco, SinalDeVida);
  QObject::connect(&Resposta, &QNetworkReply::uploadProgress, &Laco, [&](qint64 iEnviados, qint64) {
    if (iEnviados > 0)
      SinalDeVida();
  });
  QObject::connect(&Resposta, &QNetworkReply::metaDataChanged, &Laco, [&] {
    SinalDeVida();
    bool bOk = false;
    const qint64 iAnunciado = Resposta.header(QNetworkRequest::ContentLengthHeader).toLongLong(&bOk);
    if (bOk && Limites.iTamanhoMaximo > 0 && iAnunciado > Limites.iTamanhoMaximo)
      Encerra(TFimTransferencia::Grande);
  });
  QObject::connect(&Resposta, &QNetworkReply::readyRead, &Laco, [&] {
    SinalDeVida();
    if (!Le())
      Encerra(TFimTransferencia::Grande);
  });
  QObject::connect(&Resposta, &QNetworkReply::finished, &Laco, &QEventLoop::quit);
  // The error of an answer's status comes right before its end, the body whole; any other error
  // may come without an end (a compressed body Qt cannot unpack, whatever the status), and ends
  // the wait (not the reply, which keeps its status and its error's text).
  QObject::connect(&Resposta, &QNetworkReply::errorOccurred, &Laco, [&] {
    if (Fim == TFimTransferencia::Terminou &&
        (Resposta.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() < 400 ||
         ErroDeDescompactacao(Resposta))) {
      Fim = TFimTransferencia::Erro;
      Laco.quit();
    }
  });
  if (Limites.iConexao > 0)
    tmrConexao.start(Limites.iConexao);
  if (!Limites.Prazo.isForever())
    tmrPrazo.start(std::chrono::milliseconds(Limites.Prazo.remainingTime()));
  if (!Resposta.isFinished())
    Laco.exec(Limites.Eventos);
  if (Fim == TFimTransferencia::Terminou && !Le())
    Fim = TFimTransferencia::Grande;
  return Fim;
}

/*
 * Carries a server's message text to the user and brings the answer back as JSON. The callback
 * object only forwards to a function, which moves the work to the user-interface thread when
 * called from another one. There the argument becomes text, the text is taken apart, and an input
 * box or a dialog gives the reply.
 */
#include "app/MensagemCallback.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

TMessageCallback* MensagemCallback = nullptr;

namespace {

// Owns the object MensagemCallback points to; a new CreateCallback destroys the former one, so a
// pointer kept from before it is no longer valid.
std::unique_ptr<TMessageCallback> pCallbackAtual;

QString TextoMensagem(const QJsonValue& Arg)
{
  if (Arg.isString())
    return Arg.toString();
  if (Arg.isObject())
    return QString::fromUtf8(QJsonDocument(Arg.toObject()).toJson(QJsonDocument::Compact));
  if (Arg.isArray())
    return QString::fromUtf8(QJsonDocument(Arg.toArray()).toJson(QJsonDocument::Compact));
  // Numbers and booleans take QVariant's text; a null gives an empty one.
  return Arg.toVariant().toString();
}

QJsonValue MostraMensagem(const QJsonValue& Arg)
{
  // Handlers of events already queued run inside this call, before the dialog opens.
  QCoreApplication::processEvents();
  const QString sTexto = TextoMensagem(Arg);
  const TMensagemServidor Mensagem = InterpretaMensagemServidor(sTexto);
  if (Mensagem.bInputBox)
    return InputBox(Mensagem.sTitulo, Mensagem.sPrompt, Mensagem.sPadrao);

  // The platform's own dialog: its captions and buttons, not the Portuguese ones.
  TPedidoDialogo Pedido;
  Pedido.sMensagem = Mensagem.sMensagem;
  Pedido.Tipo = Mensagem.Tipo;
  Pedido.Botoes = Mensagem.Tipo == mtConfirmation ? TMsgDlgButtons(mbYes | mbNo) : TMsgDlgButtons(mbOK);
  const int iResultado = ServicoDialogo().Mensagem(Pedido);
  const bool bSim = Mensagem.Tipo == mtConfirmation && iResultado == mrYes;
  // Looked for in the whole text, since the parsed type is plain mtConfirmation for both forms.
  if (sTexto.contains(QLatin1String("mtConfirmationDLL")))
    return bSim ? QStringLiteral("SIM") : QStringLiteral("NAO");
  return bSim;
}

} // namespace

TMessageCallback::TMessageCallback(TDSCallbackMethod CallBackMethod) : FCallBackMethod(std::move(CallBackMethod)) {}

QJsonValue TMessageCallback::Execute(const QJsonValue& Arg) { return FCallBackMethod(Arg); }

void TMessageCallback::CreateCallback()
{
  pCallbackAtual = std::make_unique<TMessageCallback>(ExibeMensagemServidor);
  MensagemCallback = pCallbackAtual.get();
}

TMensagemServidor InterpretaMensagemServidor(const QString& sTexto)
{
  TMensagemServidor Mensagem;
  const qsizetype iSeparador = sTexto.indexOf(SeparadorMensagem);
  if (iSeparador < 0) {
    Mensagem.sMensagem = sTexto;
    return Mensagem;
  }
  Mensagem.sMensagem = sTexto.mid(iSeparador + SeparadorMensagem.size());

  static const struct
  {
    const char* sPalavra;
    TMsgDlgType Tipo;
  } Tipos[] = {{"mtInformation", mtInformation},
               {"mtError", mtError},
               {"mtConfirmation", mtConfirmation},
               {"mtCustom", mtCustom}};
  // The table's order decides, not the place in the text; "mtConfirmationDLL" matches through the
  // "mtConfirmation" it contains.
  for (const auto& Tipo : Tipos)
    if (sTexto.contains(QLatin1String(Tipo.sPalavra))) {
      Mensagem.Tipo = Tipo.Tipo;
      return Mensagem;
    }

  if (sTexto.contains(QLatin1String("InputBox"))) {
    Mensagem.bInputBox = true;
    const QString& sResto = Mensagem.sMensagem;
    const qsizetype iFimTitulo = sResto.indexOf(SeparadorMensagem);
    // With no further separator the index is -1 and left() returns everything, so a lone caption
    // is kept whole. "InputBox#$#Cliente#$#Nome#$#Ana" gives caption Cliente, prompt Nome and
    // default Ana.
    Mensagem.sTitulo = sResto.left(iFimTitulo);
    if (iFimTitulo >= 0) {
      const QString sPrompt = sResto.mid(iFimTitulo + SeparadorMensagem.size());
      const qsizetype iFimPrompt = sPrompt.indexOf(SeparadorMensagem);
      Mensagem.sPrompt = sPrompt.left(iFimPrompt);
      if (iFimPrompt >= 0)
        Mensagem.sPadrao = sPrompt.mid(iFimPrompt + SeparadorMensagem.size());
    }
  }
  return Mensagem;
}

QJsonValue ExibeMensagemServidor(const QJsonValue& Arg)
{
  QCoreApplication* pAplicacao = QCoreApplication::instance();
  // A blocking call queued to the current thread would wait for itself forever, so that thread
  // shows the message directly.
  if (!pAplicacao || QThread::currentThread() == pAplicacao->thread())
    return MostraMensagem(Arg);
  // Dialogs live on the user-interface thread: a call from another thread waits for it there.
  QJsonValue Resposta;
  // The captures by reference hold because this thread waits until the lambda ends; the
  // application's thread must be processing events for that to happen.
  QMetaObject::invokeMethod(
      pAplicacao, [&] { Resposta = MostraMensagem(Arg); }, Qt::BlockingQueuedConnection);
  return Resposta;
}

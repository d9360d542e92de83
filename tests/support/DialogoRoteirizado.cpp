/*
 * Stands in for the dialog service: each request is recorded, then answered from the queue of its
 * kind. The dialogs that return a text share Proxima; Mensagem has its own fallback for an empty
 * queue.
 */
#include "tests/support/DialogoRoteirizado.h"

namespace {

// Takes the next scripted text into sValor; False when cancelled or unscripted.
bool Proxima(QQueue<std::optional<QString>>& fila, QString& sValor)
{
  if (fila.isEmpty())
    return false;
  const std::optional<QString> sResposta = fila.dequeue();
  // A queued nullopt is a cancel: it is used up, and sValor stays as the caller had it.
  if (!sResposta)
    return false;
  sValor = *sResposta;
  return true;
}

} // namespace

TDialogoRoteirizado::TDialogoRoteirizado() : pAnterior(DefineServicoDialogo(this)) {}

TDialogoRoteirizado::~TDialogoRoteirizado() { DefineServicoDialogo(pAnterior); }

int TDialogoRoteirizado::Mensagem(const TPedidoDialogo& Pedido)
{
  Mensagens.append(Pedido);
  if (!filaMensagens.isEmpty())
    return filaMensagens.dequeue();
  // The order of BotoesDialogo decides which of the request's buttons answers; a request with none
  // of them gets mrOk.
  for (TMsgDlgBtn Botao : BotoesDialogo)
    if (Pedido.Botoes.testFlag(Botao))
      return ResultadoBotao(Botao);
  return mrOk;
}

bool TDialogoRoteirizado::InputBox(const QString& sTitulo, const QString& sPrompt, QString& sValor)
{
  // Recorded before Proxima overwrites sValor, so sPadrao is the text first offered.
  InputBoxes.append({sTitulo, sPrompt, sValor});
  return Proxima(filaInputBox, sValor);
}

bool TDialogoRoteirizado::PerguntaLocalServidor(QString& sPasta)
{
  ++iPerguntasLocalServidor;
  return Proxima(filaLocalServidor, sPasta);
}

bool TDialogoRoteirizado::EscolheDiretorio(const QString& sTitulo, QString& sPasta)
{
  Diretorios.append(sTitulo);
  return Proxima(filaDiretorio, sPasta);
}

bool TDialogoRoteirizado::EscolheArquivo(const TPedidoArquivo& Pedido, QString& sArquivo)
{
  Arquivos.append(Pedido);
  return Proxima(filaArquivo, sArquivo);
}

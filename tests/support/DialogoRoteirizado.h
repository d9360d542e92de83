#pragma once
// Dialog service for tests: answers from a script, records every dialog asked for, shows nothing.
// Creating one installs it; destroying it puts back the service it replaced.

#include "app/Dialogos.h"

#include <QList>
#include <QQueue>

#include <optional>

class TDialogoRoteirizado : public TServicoDialogo
{
public:
  TDialogoRoteirizado();
  ~TDialogoRoteirizado() override;
  TDialogoRoteirizado(const TDialogoRoteirizado&) = delete;
  TDialogoRoteirizado& operator=(const TDialogoRoteirizado&) = delete;

  // Answers, used in order per kind of dialog. Unscripted, a message dialog answers its first
  // button (Yes before No before OK ...) and every other dialog is cancelled.
  void RespondeMensagem(int iResultado) { filaMensagens.enqueue(iResultado); }
  void RespondeInputBox(const QString& sTexto) { filaInputBox.enqueue(sTexto); }
  void CancelaInputBox() { filaInputBox.enqueue(std::nullopt); }
  void RespondeLocalServidor(const QString& sPasta) { filaLocalServidor.enqueue(sPasta); }
  void CancelaLocalServidor() { filaLocalServidor.enqueue(std::nullopt); }
  void RespondeDiretorio(const QString& sPasta) { filaDiretorio.enqueue(sPasta); }
  void RespondeArquivo(const QString& sArquivo) { filaArquivo.enqueue(sArquivo); }

  struct TInputBoxPedido
  {
    QString sTitulo;
    QString sPrompt;
    QString sPadrao;
  };

  // What was asked, in order.
  QList<TPedidoDialogo> Mensagens;
  QList<TInputBoxPedido> InputBoxes;
  int iPerguntasLocalServidor = 0;
  QList<QString> Diretorios; // titles
  QList<TPedidoArquivo> Arquivos;

  int Mensagem(const TPedidoDialogo& Pedido) override;
  bool InputBox(const QString& sTitulo, const QString& sPrompt, QString& sValor) override;
  bool PerguntaLocalServidor(QString& sPasta) override;
  bool EscolheDiretorio(const QString& sTitulo, QString& sPasta) override;
  bool EscolheArquivo(const TPedidoArquivo& Pedido, QString& sArquivo) override;

private:
  TServicoDialogo* pAnterior;
  QQueue<int> filaMensagens;
  QQueue<std::optional<QString>> filaInputBox;
  QQueue<std::optional<QString>> filaLocalServidor;
  QQueue<std::optional<QString>> filaDiretorio;
  QQueue<std::optional<QString>> filaArquivo;
};

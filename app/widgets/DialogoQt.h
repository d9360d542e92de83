#pragma once
// The dialog service on Qt Widgets, installed by the program at start-up.

#include "app/Dialogos.h"

class TServicoDialogoQt : public TServicoDialogo
{
public:
  int Mensagem(const TPedidoDialogo& Pedido) override;
  bool InputBox(const QString& sTitulo, const QString& sPrompt, QString& sValor) override;
  bool PerguntaLocalServidor(QString& sPasta) override;
  bool EscolheDiretorio(const QString& sTitulo, QString& sPasta) override;
  bool EscolheArquivo(const TPedidoArquivo& Pedido, QString& sArquivo) override;

  // Title of a message asked for without one (empty: the application's name).
  QString sTituloPadrao;
};

// "Log|*.log|Todos|*.*" as the Qt file dialogs write it: "Log (*.log);;Todos (*.*)".
QString FiltroArquivoQt(const QString& sFiltro);

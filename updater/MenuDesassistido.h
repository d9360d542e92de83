#pragma once
// The unattended run of a stored schedule (/PRO with /MEN): nobody sits at the screen, so no
// dialog may wait for an answer. While it runs, every message goes to the standard error
// output and to the automatic sign-in log instead of a window, questions get the answer that
// changes nothing (No, Cancel, Abort, else OK), and every other dialog is cancelled. A change
// the database rejects is logged with its error and its change is not applied. An error message
// or a rejected change marks the run as failed.

#include "app/Dialogos.h"
#include "db/ReconcileError.h"

#include <QString>

class TServicoDialogoDesassistido : public TServicoDialogo, public TServicoReconciliacao
{
public:
  // sArquivoLog: text log that also receives each message (empty: none).
  explicit TServicoDialogoDesassistido(const QString& sArquivoLog);
  ~TServicoDialogoDesassistido() override;
  TServicoDialogoDesassistido(const TServicoDialogoDesassistido&) = delete;
  TServicoDialogoDesassistido& operator=(const TServicoDialogoDesassistido&) = delete;

  int Mensagem(const TPedidoDialogo& Pedido) override;
  bool InputBox(const QString& sTitulo, const QString& sPrompt, QString& sValor) override;
  bool PerguntaLocalServidor(QString& sPasta) override;
  bool EscolheDiretorio(const QString& sTitulo, QString& sPasta) override;
  bool EscolheArquivo(const TPedidoArquivo& Pedido, QString& sArquivo) override;
  bool Mostra(TDadosReconciliacao& Dados) override;

  // Error messages since creation or the last Zera.
  int Erros() const { return iPvErros; }
  void ZeraErros() { iPvErros = 0; }

private:
  void Registra(const QString& sTexto);

  QString sPvArquivoLog;
  int iPvErros = 0;
  TServicoDialogo* pPvAnterior;
  TServicoReconciliacao* pPvReconciliacaoAnterior;
};

// The answer an unattended run gives to a message dialog with these buttons.
int RespostaDesassistida(TMsgDlgButtons Botoes);

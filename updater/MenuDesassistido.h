#pragma once
// The unattended run of a stored schedule (/PRO with /MEN): nobody sits at the screen, so no
// dialog may wait for an answer. While it runs, every message goes to the standard error
// output and to the automatic sign-in log instead of a window, questions get the answer that
// changes nothing (No, Cancel, Abort, else OK), and every other dialog is cancelled. A change
// the database rejects is logged with its error and its change is not applied. An error message
// or a rejected change marks the run as failed. A stop's end (network/EncerramentoPorSinal.h) is
// written in the log too, the one the stop's thread makes included.

#include "app/Dialogos.h"
#include "db/ReconcileError.h"

#include <QString>

#include <string>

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

  // Its log, where the end by the stop's thread writes (AvisaFimImediato).
  struct TArquivoDoFim;

private:
  void Registra(const QString& sTexto);
  // Its log is no longer where the end by the stop's thread writes.
  void DeixaArquivoDoFim();

  QString sPvArquivoLog;
  TArquivoDoFim* pPvArquivoDoFim = nullptr;
  int iPvErros = 0;
  // Messages its log refused since it last took one (they went to the standard error output alone).
  int iPvRecusadas = 0;
  TServicoDialogo* pPvAnterior;
  TServicoReconciliacao* pPvReconciliacaoAnterior;
};

// The answer an unattended run gives to a message dialog with these buttons.
int RespostaDesassistida(TMsgDlgButtons Botoes);

// "Sinal SIGTERM recebido: o programa está sendo encerrado.": what the program says as its window's
// thread reads a stop's signal.
QString AvisoDeEncerramento(int iSinal);
// That notice in an unattended run, as its window's thread reads the signal: a warning among its
// messages (the end by the stop's thread then does not write it again).
void AvisaEncerramentoDesassistido(int iSinal);
// The process's end by the stop's thread (AoEncerrarDeImediato), in the log of the messages of the
// service that lives (none: nothing): the notice sAviso as a warning, after the first signal's
// line when the window's thread never wrote it; both in one write of whole lines at the file's end,
// without waiting for anything, its append lock neither (the window's thread may hold it, or be
// anywhere). Any thread.
void AvisaFimImediato(int iSinal, const std::string& sAviso);

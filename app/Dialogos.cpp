/*
 * Builds Portuguese message dialogs, sends them to one replaceable dialog service and maps buttons
 * to modal results. MensagemDlg fills a TPedidoDialogo through PedidoMensagemDlg and returns the
 * service's answer unchanged. The service pointer is the state all these calls share, so
 * DefineServicoDialogo must install one before a dialog is asked for.
 */
#include "app/Dialogos.h"

#include <stdexcept>

namespace {

// Not owned: whoever installs a service must keep it alive until it is replaced or uninstalled.
TServicoDialogo* pServicoAtual = nullptr;

QString TituloPortugues(TMsgDlgType Tipo)
{
  switch (Tipo) {
  case mtConfirmation: return QStringLiteral("Confirmação");
  case mtWarning: return QStringLiteral("Aviso");
  case mtError: return QStringLiteral("Erro");
  case mtInformation: return QStringLiteral("Informação");
  case mtCustom: break;
  }
  // mtCustom ends here with an empty title, which leaves the caption to the platform.
  return {};
}

} // namespace

int ResultadoBotao(TMsgDlgBtn Botao)
{
  switch (Botao) {
  case mbYes: return mrYes;
  case mbNo: return mrNo;
  case mbOK: return mrOk;
  case mbCancel: return mrCancel;
  case mbAbort: return mrAbort;
  case mbRetry: return mrRetry;
  case mbIgnore: return mrIgnore;
  case mbAll: return mrAll;
  case mbNoToAll: return mrNoToAll;
  case mbYesToAll: return mrYesToAll;
  case mbClose: return mrClose;
  case mbHelp: break;
  }
  return mrNone;
}

TServicoDialogo& ServicoDialogo()
{
  if (!pServicoAtual)
    throw std::logic_error("Serviço de diálogos não instalado.");
  return *pServicoAtual;
}

TServicoDialogo* DefineServicoDialogo(TServicoDialogo* pServico)
{
  // The previous service is handed back so that a temporary replacement can be undone by
  // installing it again.
  TServicoDialogo* pAnterior = pServicoAtual;
  pServicoAtual = pServico;
  return pAnterior;
}

TPedidoDialogo PedidoMensagemDlg(const QString& sMensagem, TMsgDlgType Tipo, TMsgDlgButtons Botoes)
{
  // Buttons without an entry, such as mbOK and mbClose, keep the platform's caption.
  static const QMap<TMsgDlgBtn, QString> lstPortugues = {
      {mbYes, QStringLiteral("&Sim")},         {mbNo, QStringLiteral("&Não")},
      {mbCancel, QStringLiteral("&Cancelar")}, {mbAbort, QStringLiteral("&Abortar")},
      {mbRetry, QStringLiteral("&Repetir")},   {mbIgnore, QStringLiteral("&Ignorar")},
      {mbAll, QStringLiteral("&Todos")},       {mbHelp, QStringLiteral("A&juda")},
  };
  TPedidoDialogo Pedido;
  Pedido.sMensagem = sMensagem;
  Pedido.Tipo = Tipo;
  Pedido.Botoes = Botoes;
  Pedido.sTitulo = TituloPortugues(Tipo);
  // Only the buttons the dialog holds are renamed.
  for (auto it = lstPortugues.cbegin(); it != lstPortugues.cend(); ++it)
    if (Botoes.testFlag(it.key()))
      Pedido.lstRotulos.insert(it.key(), it.value());
  return Pedido;
}

int MensagemDlg(const QString& sMensagem, TMsgDlgType Tipo, TMsgDlgButtons Botoes, int /*iHelpCtx*/)
{
  return ServicoDialogo().Mensagem(PedidoMensagemDlg(sMensagem, Tipo, Botoes));
}

int MensagemDlg(const QString& sMensagem, TMsgDlgType Tipo, TMsgDlgButtons Botoes, int /*iHelpCtx*/,
                TMsgDlgBtn BotaoPadrao)
{
  TPedidoDialogo Pedido = PedidoMensagemDlg(sMensagem, Tipo, Botoes);
  Pedido.BotaoPadrao = BotaoPadrao;
  return ServicoDialogo().Mensagem(Pedido);
}

QString InputBox(const QString& sTitulo, const QString& sPrompt, const QString& sPadrao)
{
  QString sValor = sPadrao;
  // On cancel the answer is sPadrao itself, whatever the service left in sValor.
  if (!ServicoDialogo().InputBox(sTitulo, sPrompt, sValor))
    return sPadrao;
  return sValor;
}

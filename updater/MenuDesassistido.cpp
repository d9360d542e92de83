#include "updater/MenuDesassistido.h"

#include "app/LogTexto.h"

#include <cstdio>

namespace {

QString NomeTipo(TMsgDlgType Tipo)
{
  switch (Tipo) {
  case mtError: return QStringLiteral("Erro");
  case mtInformation: return QStringLiteral("Informação");
  case mtConfirmation: return QStringLiteral("Confirmação");
  case mtWarning: return QStringLiteral("Aviso");
  case mtCustom: break;
  }
  return QStringLiteral("Mensagem");
}

} // namespace

TServicoDialogoDesassistido::TServicoDialogoDesassistido(const QString& sArquivoLog)
    : sPvArquivoLog(sArquivoLog),
      pPvAnterior(DefineServicoDialogo(this)),
      pPvReconciliacaoAnterior(DefineServicoReconciliacao(this))
{}

TServicoDialogoDesassistido::~TServicoDialogoDesassistido()
{
  DefineServicoReconciliacao(pPvReconciliacaoAnterior);
  DefineServicoDialogo(pPvAnterior);
}

int RespostaDesassistida(TMsgDlgButtons Botoes)
{
  for (TMsgDlgBtn b : {mbNo, mbCancel, mbAbort, mbOK, mbIgnore, mbClose})
    if (Botoes & b)
      return ResultadoBotao(b);
  for (TMsgDlgBtn b : BotoesDialogo)
    if (Botoes & b)
      return ResultadoBotao(b);
  return mrOk;
}

void TServicoDialogoDesassistido::Registra(const QString& sTexto)
{
  const QString sLinha = QString(sTexto).replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ');
  std::fprintf(stderr, "%s\n", sLinha.toLocal8Bit().constData());
  std::fflush(stderr);
  if (sPvArquivoLog.isEmpty())
    return;
  try {
    GravaLogTexto(sPvArquivoLog, sLinha);
  } catch (const std::exception& e) {
    // Said once, where the messages are read; the later ones go there alone (a file another program
    // keeps locked would be waited for again at each).
    sPvArquivoLog.clear();
    const QString sAviso = QStringLiteral("Aviso: %1. As próximas mensagens não serão gravadas nele.")
                               .arg(QString::fromUtf8(e.what()));
    std::fprintf(stderr, "%s\n", sAviso.toLocal8Bit().constData());
    std::fflush(stderr);
  }
}

int TServicoDialogoDesassistido::Mensagem(const TPedidoDialogo& Pedido)
{
  if (Pedido.Tipo == mtError)
    ++iPvErros;
  Registra(NomeTipo(Pedido.Tipo) + QStringLiteral(": ") + Pedido.sMensagem);
  return RespostaDesassistida(Pedido.Botoes);
}

bool TServicoDialogoDesassistido::InputBox(const QString& sTitulo, const QString& sPrompt, QString&)
{
  Registra(QStringLiteral("Pergunta sem resposta na execução agendada: ") + sTitulo + QStringLiteral(" - ") + sPrompt);
  return false;
}

bool TServicoDialogoDesassistido::PerguntaLocalServidor(QString&)
{
  Registra(QStringLiteral("Pergunta sem resposta na execução agendada: local da configuração do servidor."));
  return false;
}

bool TServicoDialogoDesassistido::EscolheDiretorio(const QString& sTitulo, QString&)
{
  Registra(QStringLiteral("Pergunta sem resposta na execução agendada: ") + sTitulo);
  return false;
}

bool TServicoDialogoDesassistido::EscolheArquivo(const TPedidoArquivo& Pedido, QString&)
{
  Registra(QStringLiteral("Pergunta sem resposta na execução agendada: ") + Pedido.sTitulo);
  return false;
}

bool TServicoDialogoDesassistido::Mostra(TDadosReconciliacao& Dados)
{
  ++iPvErros;
  Registra(QStringLiteral("Erro: ") + Dados.Caption() + QStringLiteral(" (") + Dados.UpdateType() +
           QStringLiteral("): ") + Dados.ErrorMsg());
  return false;
}

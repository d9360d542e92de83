// The general-functions side of the tax-calculation web API: one item's request filled and
// posted, and the day's log file of the calculation.
#include "modules/funcoes/FuncoesGerais.h"

#include "modules/funcoes/ApiTributacao.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "modules/geral/Geral.h"

#include <QDateTime>
#include <QDir>

// Builds the path anew on each call from today's date, so each day gets its own file: on 5 March
// 2026 the name is LogMovImposto-05032026.txt.
QString TFuncoesGeraisReforma::RetornaFileLogImpostos()
{
  // The dealership's file folder (the program's folder when it has none).
  const QString sPasta = pPvGeral->BuscaDirArquivo(pPvAplicacao->Empresa(), pPvAplicacao->Revenda());
  return QDir(sPasta.isEmpty() ? pPvAplicacao->PastaExecutavel() : sPasta)
      .filePath(QStringLiteral("LogMovImposto-") + QDate::currentDate().toString(QStringLiteral("ddMMyyyy")) +
                QStringLiteral(".txt"));
}

// Copies the arguments into a request, posts it as JSON and hands back the raw answer text. An
// empty return means failure, and the user has then already seen the error dialog, so callers only
// need to stop. InsereMovimentoImpostos parses the answer itself.
QString TFuncoesGeraisReforma::ChamaAPICalculoMovimentoImpostos(
    int PEmpresa, int PRevenda, const QString& PTipoTransacao, const QString& POrigemDaTabelaImpostos,
    const QString& PRealizaGravacao, int PContato, int PCodigoCliente, const QString& PVeiculoServico, int PItemEstoque,
    int POrdemDoItem, const QString& PNCM, double PBaseCalculo, int PPropostaVeiculo, int PNegociacaoVeiculo,
    int PNroOs, int PNroLancamento, int PNroSolicitacao, int PNroLancamentoSol, double PNBSServico, double dPQuantidade,
    const QString& sPfUf, const QString& sPfMunicipio, int iPfCategoriaCliente)
{
  TRequest_RetornaMovimentoImpostos Pedido;
  Pedido.Empresa = PEmpresa;
  Pedido.Revenda = PRevenda;
  Pedido.OrigemDaTabelaImpostos = POrigemDaTabelaImpostos;
  Pedido.RealizaGravacao = PRealizaGravacao;
  Pedido.Contato = PContato;
  // The movement date is today at midnight in ISO form, for example 2026-03-05T00:00:00.000; the
  // quotes keep the T as a literal letter.
  Pedido.DataMovimentacao = QDateTime(QDate::currentDate(), QTime(0, 0)).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_qs);
  Pedido.CodigoCliente = PCodigoCliente;
  Pedido.UFCliente = sPfUf;
  Pedido.CodMunicipioCliente = sPfMunicipio;
  Pedido.CategoriaCliente = iPfCategoriaCliente;
  Pedido.VeiculoServico = PVeiculoServico;
  Pedido.NCM = PNCM;
  Pedido.ItemEstoque = PItemEstoque;
  Pedido.BaseCalculo = PBaseCalculo;
  Pedido.TipoTransacao = PTipoTransacao;
  Pedido.PropostaVeiculo = PPropostaVeiculo;
  Pedido.NegociacaoVeiculo = PNegociacaoVeiculo;
  Pedido.OrdemItem = POrdemDoItem;
  Pedido.NroOs = PNroOs;
  Pedido.NroLancamento = PNroLancamento;
  Pedido.NroSolicitacao = PNroSolicitacao;
  Pedido.NroLancamentoSol = PNroLancamentoSol;
  Pedido.NBSServico = PNBSServico;
  Pedido.Quantidade = dPQuantidade;

  const QString sArquivoLog = RetornaFileLogImpostos();
  // A request that got no answer at all leaves here with EOperacaoCancelada, its messages shown.
  TMovimentoImpostosMetodos Metodos(*pPvAplicacao, *pPvGeral);
  const QString sResposta = Metodos.BuscaMovimentoImpostos(Pedido.ToJson(), sArquivoLog);
  // The 3800 message counts as a failure although it is not empty. It is compared as a whole text,
  // so it has to be built with the same log path that was given to the call.
  if (!sResposta.isEmpty() && sResposta != TMovimentoImpostosMetodos::MensagemErro3800(sArquivoLog))
    return sResposta;
  // The dialog shows whatever the call returned, either nothing or the 3800 message, followed by
  // the 3801 message.
  MensagemDlg(sResposta + TMovimentoImpostosMetodos::MensagemErro3801(sArquivoLog), mtError, mbOK);
  return QString();
}

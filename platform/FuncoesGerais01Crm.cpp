// The general-functions library's SMS sending, job frequency, data-lake customer lookup and
// vehicle-evaluation answers.

#include "platform/FuncoesGerais01.h"

#include <QEventLoop>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

void TFuncoesGerais01::DLL_EnviaSMS(QString& Retorno, int Empresa, int Revenda, int Contato, const QString& Provedor,
                                    const TCallbackGeral01& cbPfMensagem, int IdSessao)
{
  EnviaSMSDe(Retorno, QStringLiteral("CAC_CONTATO"), QStringLiteral("DES_CONTATO"), Empresa, Revenda, Contato, -1,
             Provedor, cbPfMensagem, IdSessao);
}

void TFuncoesGerais01::DLL_EnviaSMSProvidencia(QString& Retorno, int Empresa, int Revenda, int Contato, int Providencia,
                                               const QString& Provedor, const TCallbackGeral01& cbPfMensagem,
                                               int IdSessao)
{
  EnviaSMSDe(Retorno, QStringLiteral("CAC_PROVIDENCIA"), QStringLiteral("DES_PROVIDENCIA"), Empresa, Revenda, Contato,
             Providencia, Provedor, cbPfMensagem, IdSessao);
}

void TFuncoesGerais01::EnviaSMSDe(QString& Retorno, const QString& sTabela, const QString& sCampoTexto, int Empresa,
                                  int Revenda, int Contato, int Providencia, const QString& Provedor,
                                  const TCallbackGeral01& cb, int IdSessao)
{
  TSessaoGeral01& sessao = Sessao(IdSessao);
  TConexaoGeral01& conexao = sessao.Conexao();
  const bool bProvidencia = Providencia >= 0;
  const QString sChave = QStringLiteral(" where EMPRESA = ? and REVENDA = ? and CONTATO = ?") +
                         (bProvidencia ? QStringLiteral(" and PROVIDENCIA = ?") : QString());
  const auto Falha = [&](const QString& sTexto) {
    Retorno = sTexto;
    if (cb)
      cb(QJsonValue(QStringLiteral("mtError#$#") + sTexto));
  };
  const QString sOrigem = bProvidencia ? QStringLiteral("providência %1/%2").arg(Contato).arg(Providencia)
                                       : QStringLiteral("contato %1").arg(Contato);

  TMensagemSMS mensagem;
  QString sStatus;
  {
    QSqlQuery q = bProvidencia
                      ? ExecutaGeral01(conexao.Banco(),
                                       QStringLiteral("select %1, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, CELULAR_SMS, "
                                                      "STATUS_SMS from %2")
                                               .arg(sCampoTexto, sTabela) +
                                           sChave,
                                       {Empresa, Revenda, Contato, Providencia})
                      : ExecutaGeral01(conexao.Banco(),
                                       QStringLiteral("select %1, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, CELULAR_SMS, "
                                                      "STATUS_SMS from %2")
                                               .arg(sCampoTexto, sTabela) +
                                           sChave,
                                       {Empresa, Revenda, Contato});
    if (!q.next())
      return Falha(QStringLiteral("Mensagem SMS não encontrada (%1).").arg(sOrigem));
    mensagem.sTexto = q.value(0).toString();
    if (q.value(1).toLongLong() > 0 && q.value(2).toLongLong() > 0 && q.value(3).toLongLong() > 0)
      mensagem.sDestino = q.value(1).toString() + q.value(2).toString() + q.value(3).toString();
    sStatus = q.value(4).toString();
  }
  if (!sStatus.isEmpty())
    return Falha(QStringLiteral("Mensagem SMS já enviada (%1).").arg(sOrigem));
  if (mensagem.sDestino.isEmpty())
    return Falha(QStringLiteral("Celular não informado para a mensagem SMS (%1).").arg(sOrigem));
  mensagem.sProvedor = Provedor.trimmed().toUpper();
  auto itProvedor = ProvedoresSMS.find(mensagem.sProvedor);
  if (itProvedor == ProvedoresSMS.end())
    return Falha(QStringLiteral("Provedor de SMS [%1] não configurado.").arg(Provedor));

  QString sId;
  try {
    sId = itProvedor->second(mensagem);
  } catch (const EGeral01& e) {
    return Falha(QStringLiteral("Erro ao enviar a mensagem SMS (%1): %2").arg(sOrigem, e.Mensagem()));
  }
  ComTransacaoGeral01(conexao, [&] {
    if (bProvidencia)
      ExecutaGeral01(conexao.Banco(), QStringLiteral("update %1 set STATUS_SMS = 'E', SMS = ?").arg(sTabela) + sChave,
                     {sId.left(100), Empresa, Revenda, Contato, Providencia});
    else
      ExecutaGeral01(conexao.Banco(), QStringLiteral("update %1 set STATUS_SMS = 'E', SMS = ?").arg(sTabela) + sChave,
                     {sId.left(100), Empresa, Revenda, Contato});
  });
  Retorno = QStringLiteral("Mensagem SMS enviada (%1).").arg(sOrigem);
}

int TFuncoesGerais01::DLL_BuscaFrequenciaSMS(int Empresa, int Revenda, int IdSessao)
{
  TSessaoGeral01& sessao = Sessao(IdSessao);
  QSqlQuery q = ExecutaGeral01(
      sessao.Conexao().Banco(),
      QStringLiteral("select FREQUENCIA_SMS from CAC_PARAMETRO where EMPRESA = ? and REVENDA = ?"), {Empresa, Revenda});
  return q.next() ? q.value(0).toInt() : 0;
}

void TFuncoesGerais01::DLL_BuscaClienteDataLake(QString& Retorno, const QString& Cpf, const QString& Usuario,
                                                const QString& CgcEmpresa, const QString& EnderecoWeb, int IdSessao)
{
  Sessao(IdSessao).Aplicacao();
  Retorno.clear();
  if (EnderecoWeb.trimmed().isEmpty())
    return;
  QUrl url(EnderecoWeb.trimmed());
  if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
    throw EGeral01(QStringLiteral("Endereço do data lake inválido [%1].").arg(EnderecoWeb));
  QUrlQuery consulta(url);
  consulta.addQueryItem(QStringLiteral("cpf"), Cpf);
  consulta.addQueryItem(QStringLiteral("usuario"), Usuario);
  consulta.addQueryItem(QStringLiteral("cnpj"), CgcEmpresa);
  url.setQuery(consulta);
  QNetworkAccessManager rede;
  QNetworkRequest pedido(url);
  pedido.setTransferTimeout(30000);
  std::unique_ptr<QNetworkReply> resposta(rede.get(pedido));
  QEventLoop laco;
  QObject::connect(resposta.get(), &QNetworkReply::finished, &laco, &QEventLoop::quit);
  if (!resposta->isFinished())
    laco.exec(QEventLoop::ExcludeUserInputEvents);
  if (resposta->error() != QNetworkReply::NoError)
    throw EGeral01(QStringLiteral("Erro na consulta do cliente no data lake: %1").arg(resposta->errorString()));
  Retorno = QString::fromUtf8(resposta->readAll());
}

void TFuncoesGerais01::DLL_AtualizaQuellmot(int Avaliacao, int IDQuellmot, const QString& JSon, int IdSessao)
{
  TSessaoGeral01& sessao = Sessao(IdSessao);
  const QDateTime dtAgora = sessao.Aplicacao().DataHora(true, false);
  TConexaoGeral01& conexao = sessao.Conexao();
  ComTransacaoGeral01(conexao, [&] {
    ExecutaGeral01(conexao.Banco(), QStringLiteral("delete from VEI_AVALIACAO_QUELLMOT where AVALIACAO = ?"),
                   {Avaliacao});
    ExecutaGeral01(conexao.Banco(),
                   QStringLiteral("insert into VEI_AVALIACAO_QUELLMOT (AVALIACAO, ID_QUELLMOT, RETORNO, "
                                  "DTA_ATUALIZACAO) values (?, ?, ?, ?)"),
                   {Avaliacao, IDQuellmot, JSon, dtAgora});
  });
}

// The general-functions library's SMS sending, job frequency, data-lake customer lookup and
// vehicle-evaluation answers.

#include "platform/FuncoesGerais01.h"
#include "network/Esperas.h"
#include "network/TransferenciaRede.h"

#include <QJsonValue>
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
  // The values of a statement of the message's row: its own, then the key's.
  const auto Valores = [&](std::vector<QVariant> lValores) {
    lValores.insert(lValores.end(), {Empresa, Revenda, Contato});
    if (bProvidencia)
      lValores.push_back(Providencia);
    return lValores;
  };
  const auto Executa = [&](const QString& sComando, std::vector<QVariant> lValores) {
    return ExecutaGeral01(conexao.Banco(), sComando, Valores(std::move(lValores)));
  };
  const auto Falha = [&](const QString& sTexto) {
    Retorno = sTexto;
    if (cb)
      cb(QJsonValue(QStringLiteral("mtError#$#") + sTexto));
  };
  const QString sOrigem = bProvidencia ? QStringLiteral("providência %1/%2").arg(Contato).arg(Providencia)
                                       : QStringLiteral("contato %1").arg(Contato);

  TMensagemSMS mensagem;
  QString sStatus, sRegistro;
  {
    QSqlQuery q = Executa(QStringLiteral("select %1, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, CELULAR_SMS, STATUS_SMS, SMS "
                                         "from %2")
                                  .arg(sCampoTexto, sTabela) +
                              sChave,
                          {});
    if (!q.next())
      return Falha(QStringLiteral("Mensagem SMS não encontrada (%1).").arg(sOrigem));
    mensagem.sTexto = q.value(0).toString();
    if (q.value(1).toLongLong() > 0 && q.value(2).toLongLong() > 0 && q.value(3).toLongLong() > 0)
      mensagem.sDestino = q.value(1).toString() + q.value(2).toString() + q.value(3).toString();
    sStatus = q.value(4).toString().trimmed();
    sRegistro = q.value(5).toString().trimmed();
  }
  // Why a message with that status is not sent (nothing for a waiting one).
  const auto NaoSai = [&](const QString& sSituacao, const QString& sIdentificacao) {
    if (sSituacao == u"P" || sSituacao == u"N")
      return QStringLiteral("Mensagem SMS com envio não confirmado (%1), identificação [%2] no provedor: ela não é "
                            "enviada de novo.")
          .arg(sOrigem, sIdentificacao);
    if (!sSituacao.isEmpty())
      return QStringLiteral("Mensagem SMS já enviada (%1).").arg(sOrigem);
    return QString();
  };
  if (const QString sNaoSai = NaoSai(sStatus, sRegistro); !sNaoSai.isEmpty())
    return Falha(sNaoSai);
  if (mensagem.sDestino.isEmpty())
    return Falha(QStringLiteral("Celular não informado para a mensagem SMS (%1).").arg(sOrigem));
  mensagem.sProvedor = Provedor.trimmed().toUpper();
  auto itProvedor = ProvedoresSMS.find(mensagem.sProvedor);
  if (itProvedor == ProvedoresSMS.end())
    return Falha(QStringLiteral("Provedor de SMS [%1] não configurado.").arg(Provedor));
  mensagem.sId = bProvidencia ? QStringLiteral("P%1.%2.%3.%4").arg(Empresa).arg(Revenda).arg(Contato).arg(Providencia)
                              : QStringLiteral("C%1.%2.%3").arg(Empresa).arg(Revenda).arg(Contato);

  // The marks are written apart from the caller's transaction, on a connection of their own
  // and committed at once, so that a rollback of the caller's work never makes a message the
  // provider has wait again. The message is taken before it leaves: a second sender finds it
  // taken, and a message the provider accepted stays taken even when its acceptance cannot be
  // recorded.
  const auto Apartado = [&](const QString& sComando, const std::vector<QVariant>& lValores) {
    GravaApartadoGeral01(conexao, [&](TEscritaApartadaGeral01& e) { e.Executa(sComando, Valores(lValores)); });
  };
  bool bTomada = false;
  QString sRecusa;
  try {
    GravaApartadoGeral01(conexao, [&](TEscritaApartadaGeral01& e) {
      bTomada = e.Executa(QStringLiteral("update %1 set STATUS_SMS = 'P', SMS = ?%2 and STATUS_SMS is null")
                              .arg(sTabela, sChave),
                          Valores({mensagem.sId})) == 1;
      if (bTomada)
        return;
      // Not taken: as the database stands outside the caller's transaction, the message is
      // not there yet, or another sender took it.
      const std::optional<std::vector<QVariant>> linha = e.PrimeiraLinha(
          QStringLiteral("select STATUS_SMS, SMS from %1").arg(sTabela) + sChave, Valores({}));
      if (!linha)
        sRecusa = QStringLiteral("Mensagem SMS não enviada (%1): ela ainda não está confirmada no banco de dados e "
                                 "é enviada depois que a transação que a gravou terminar.")
                      .arg(sOrigem);
      else
        sRecusa = NaoSai(linha->at(0).toString().trimmed(), linha->at(1).toString().trimmed());
    });
  } catch (const EGeral01& e) {
    if (e.Conflito())
      return Falha(QStringLiteral("Mensagem SMS não enviada (%1): ela está sendo alterada por uma transação aberta e "
                                  "é enviada depois que essa transação terminar.")
                       .arg(sOrigem));
    return Falha(QStringLiteral("Erro ao enviar a mensagem SMS (%1): %2").arg(sOrigem, e.Mensagem()));
  }
  if (!bTomada)
    return Falha(sRecusa.isEmpty() ? QStringLiteral("Mensagem SMS já enviada (%1).").arg(sOrigem) : sRecusa);

  QString sResposta;
  try {
    sResposta = itProvedor->second(mensagem);
  } catch (const ESemConfirmacaoGeral01& e) {
    // Sent without an answer: the provider may have it, so it never leaves again by itself.
    QString sTexto = QStringLiteral("Envio da mensagem SMS não confirmado (%1): %2 Ela fica com envio não confirmado "
                                    "e não é enviada de novo; confira no provedor a identificação [%3].")
                         .arg(sOrigem, e.Mensagem(), mensagem.sId);
    try {
      Apartado(QStringLiteral("update %1 set STATUS_SMS = 'N'%2 and STATUS_SMS = 'P'").arg(sTabela, sChave), {});
    } catch (const EGeral01& eMarca) {
      sTexto += QStringLiteral(" A mensagem continua marcada como em envio: %1").arg(eMarca.Mensagem());
    }
    return Falha(sTexto);
  } catch (const std::exception& e) {
    // Refused, or nothing of it left this program: the message waits again.
    QString sTexto =
        QStringLiteral("Erro ao enviar a mensagem SMS (%1): %2").arg(sOrigem, QString::fromStdString(e.what()));
    try {
      Apartado(QStringLiteral("update %1 set STATUS_SMS = null, SMS = null%2 and STATUS_SMS in ('P', 'N')")
                   .arg(sTabela, sChave),
               {});
    } catch (const EGeral01& eVolta) {
      sTexto += QStringLiteral(" A mensagem continua marcada como em envio: %1").arg(eVolta.Mensagem());
    }
    return Falha(sTexto);
  }
  try {
    Apartado(QStringLiteral("update %1 set STATUS_SMS = 'E', SMS = ?%2").arg(sTabela, sChave),
             {(mensagem.sId + u' ' + sResposta).trimmed().left(100)});
  } catch (const EGeral01& e) {
    return Falha(
        QStringLiteral("Mensagem SMS enviada (%1), mas a situação não foi gravada: %2 Ela continua marcada como "
                       "em envio e não é enviada de novo.")
            .arg(sOrigem, e.Mensagem()));
  }
  Retorno = QStringLiteral("Mensagem SMS enviada (%1).").arg(sOrigem);
}

QStringList TFuncoesGerais01::DLL_ConfereSMSNaoConfirmados(int Empresa, int Revenda, int IdSessao)
{
  TConexaoGeral01& conexao = Sessao(IdSessao).Conexao();
  // Written apart and committed at once, as the marks of a send.
  GravaApartadoGeral01(conexao, [&](TEscritaApartadaGeral01& e) {
    for (const char* sTabela : {"CAC_CONTATO", "CAC_PROVIDENCIA"})
      e.Executa(QStringLiteral("update %1 set STATUS_SMS = 'N' where EMPRESA = ? and REVENDA = ? and STATUS_SMS = 'P'")
                    .arg(QLatin1String(sTabela)),
                {Empresa, Revenda});
  });
  QStringList lMensagens;
  QSqlQuery q =
      ExecutaGeral01(conexao.Banco(),
                     QStringLiteral("select CONTATO, 0 from CAC_CONTATO where EMPRESA = ? and REVENDA = ? and "
                                    "STATUS_SMS = 'N' union all select CONTATO, PROVIDENCIA from "
                                    "CAC_PROVIDENCIA where EMPRESA = ? and REVENDA = ? and STATUS_SMS = 'N' "
                                    "order by 1, 2"),
                     {Empresa, Revenda, Empresa, Revenda});
  while (q.next())
    lMensagens << (q.value(1).toInt() == 0
                       ? QStringLiteral("contato %1").arg(q.value(0).toInt())
                       : QStringLiteral("providência %1/%2").arg(q.value(0).toInt()).arg(q.value(1).toInt()));
  return lMensagens;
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
  // Silent for 30 s, or still unfinished at the whole-call limit, the request is abandoned; an
  // answer over the size limit ends it as it arrives, before it fills the memory. Redirects are
  // followed as the program's web client follows them.
  TPedidoRede pedido;
  pedido.url = url;
  pedido.iMaximoRedirecionamentos = iRedirecionamentosDoPrograma;
  const TLimitesTransferencia Limites{30000, 30000, iPbTempoLimiteTotalDataLake, iPbTamanhoMaximoRespostaDataLake};
  const TDescricaoEspera Descricao(QStringLiteral("a consulta do cliente no data lake"));
  TRespostaRede resposta;
  const TFimTransferencia Fim = Transfere(pedido, Limites, resposta);
  const auto Erro = [&](const QString& sMotivo) {
    return EGeral01(
        QStringLiteral("Erro na consulta do cliente no data lake [%1]: %2.").arg(EnderecoWeb.trimmed(), sMotivo));
  };
  // An error status comes with its number, whether or not its body could be read; only a status
  // of 200-299 carries the customer, any other (a redirect not followed, an error) is named.
  if (Fim == TFimTransferencia::Erro && resposta.iStatus >= 400)
    throw Erro(QStringLiteral("HTTP %1: %2").arg(resposta.iStatus).arg(MotivoDoFim(Fim, resposta, Limites)));
  if (Fim != TFimTransferencia::Terminou)
    throw Erro(MotivoDoFim(Fim, resposta, Limites));
  if (resposta.iStatus < 200 || resposta.iStatus > 299)
    throw Erro(
        QStringLiteral("HTTP %1 %2").arg(resposta.iStatus).arg(QString::fromLatin1(resposta.baMotivo)).trimmed());
  Retorno = QString::fromUtf8(resposta.baCorpo);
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

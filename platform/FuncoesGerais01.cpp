/*
 * Keeps the open sessions with what each was handed, and warns about dealership certificates near
 * or past their end. Opening an id puts it in setPvSessoes; the application and connection are
 * then stored in mapPvContextos under the id and the calling thread. Later work fetches that entry
 * through Sessao, so it has to run on the thread that handed them over. One mutex guards both
 * containers and is released before database or certificate work starts.
 */
#include "platform/FuncoesGerais01.h"

#include "platform/Utilitarios.h"

#include <QBuffer>
#include <QSslCertificate>
#include <QSslKey>

TFuncoesGerais01::TFuncoesGerais01(QString sVersao) : sPvVersao(std::move(sVersao)) {}

bool TFuncoesGerais01::DLL_InicializaFuncoesGerais01(const QString& sVersaoBD, int iIDSessao)
{
  // Opening an id twice changes nothing: the set keeps one entry, and contexts already handed over
  // stay.
  if (!VersaoBDCompativel(sVersaoBD, sPvVersao))
    return false;
  const std::lock_guard trava(mtxPv);
  setPvSessoes.insert(iIDSessao);
  return true;
}

void TFuncoesGerais01::DLL_AtualizaTAplicacaoFuncoesGerais01(const TAplicacaoGeral01& aplicacao,
                                                             TConexaoGeral01& conexao, int iIDSessao)
{
  const std::lock_guard trava(mtxPv);
  if (!setPvSessoes.count(iIDSessao))
    throw EGeral01(QStringLiteral("Sessão [%1] da biblioteca VQFuncoesGerais01 não iniciada.").arg(iIDSessao));
  // Creates the entry or overwrites this thread's earlier one; session 0 used by two threads has
  // two entries.
  TSessaoGeral01& sessao = mapPvContextos[{iIDSessao, std::this_thread::get_id()}];
  sessao.pAplicacao = &aplicacao;
  sessao.pConexao = &conexao;
}

bool TFuncoesGerais01::SessaoAberta(int iIDSessao) const
{
  const std::lock_guard trava(mtxPv);
  return setPvSessoes.count(iIDSessao) > 0;
}

bool TFuncoesGerais01::DLL_VerificaVersao(const QString& sPrograma, const QString& sVersao, int iIDSessao)
{
  const TSessaoGeral01& sessao = Sessao(iIDSessao);
  // Called only for its exception when this thread was not handed the application.
  sessao.Aplicacao();
  if (sPrograma.trimmed().isEmpty())
    throw EGeral01(QStringLiteral("Programa não informado na verificação de versão."));
  if (sVersao.trimmed().isEmpty())
    throw EGeral01(QStringLiteral("Versão do programa %1 não informada.").arg(sPrograma));
  return true;
}

void TFuncoesGerais01::DLL_FinalizaFuncoesGerais01(int iIDSessao)
{
  const std::lock_guard trava(mtxPv);
  setPvSessoes.erase(iIDSessao);
  std::erase_if(mapPvContextos, [iIDSessao](const auto& par) { return par.first.first == iIDSessao; });
}

// The reference outlives the lock. Inserts by other threads leave a map element in place, but
// DLL_FinalizaFuncoesGerais01 destroys it, so no call may still be using the id then.
TSessaoGeral01& TFuncoesGerais01::Sessao(int iIDSessao)
{
  const std::lock_guard trava(mtxPv);
  if (!setPvSessoes.count(iIDSessao))
    throw EGeral01(QStringLiteral("Sessão [%1] da biblioteca VQFuncoesGerais01 não iniciada.").arg(iIDSessao));
  // A session that was not yet handed anything on this thread answers empty views, which
  // refuse to be used.
  return mapPvContextos[{iIDSessao, std::this_thread::get_id()}];
}

void TFuncoesGerais01::DLL_VerificaCertificados(int iIDSessao)
{
  TSessaoGeral01& sessao = Sessao(iIDSessao);
  const TAplicacaoGeral01& aplicacao = sessao.Aplicacao();
  TConexaoGeral01& conexao = sessao.Conexao();
  struct TAviso
  {
    int iEmpresa, iRevenda;
    QString sArquivo, sTexto;
  };
  // Warnings are collected first and written after the block, when the query on the same
  // connection is already destroyed.
  std::vector<TAviso> lAvisos;
  {
    QSqlQuery q = ExecutaGeral01(conexao.Banco(),
                                 QStringLiteral("select EMPRESA, REVENDA, PATH_CERTIFICADO, PASSWORD_CERTIFICADO"
                                                " from GER_REVENDA where PATH_CERTIFICADO is not null"
                                                " order by EMPRESA, REVENDA"),
                                 {});
    const QDate dHoje = aplicacao.DataHora(true, false).date();
    while (q.next()) {
      const QString sArquivo = q.value(2).toString().trimmed();
      if (sArquivo.isEmpty())
        continue;
      TAviso aviso{q.value(0).toInt(), q.value(1).toInt(), sArquivo, {}};
      QByteArray baArquivo;
      QString sMotivo;
      // Bound to baArquivo while still empty; it is opened only after LeCertificado has filled the
      // array.
      QBuffer Arquivo(&baArquivo);
      QSslCertificate certificado;
      QSslKey chave;
      if (!aplicacao.LeCertificado(sArquivo, baArquivo, sMotivo)) {
        aviso.sTexto = QStringLiteral("não pôde ser lido: %1").arg(sMotivo);
      } else if (!Arquivo.open(QIODevice::ReadOnly) ||
                 !QSslCertificate::importPkcs12(&Arquivo, &chave, &certificado, nullptr,
                                                Utilitarios::DeCript(q.value(3).toString()).toUtf8()) ||
                 certificado.isNull()) {
        aviso.sTexto = QStringLiteral("não pôde ser lido (arquivo ausente ou senha inválida)");
      } else {
        // Compared by local day. With today 10/03 and 30 days, 09/03 has expired, 10/03 to 09/04
        // expires soon, and 10/04 leaves the text empty, so no message.
        const QDate dValidade = certificado.expiryDate().toLocalTime().date();
        if (dValidade < dHoje)
          aviso.sTexto = QStringLiteral("venceu em %1").arg(dValidade.toString(QStringLiteral("dd/MM/yyyy")));
        else if (dValidade <= dHoje.addDays(iPbDiasAvisoCertificado))
          aviso.sTexto = QStringLiteral("vence em %1").arg(dValidade.toString(QStringLiteral("dd/MM/yyyy")));
      }
      if (!aviso.sTexto.isEmpty())
        lAvisos.push_back(aviso);
    }
  }
  for (const TAviso& a : lAvisos)
    GravaMensagemGeral01(sessao, aplicacao.Usuario(), aplicacao.Usuario(), QStringLiteral("Certificado digital"),
                         QStringLiteral("O certificado digital da empresa %1, revenda %2 [%3] %4.")
                             .arg(a.iEmpresa)
                             .arg(a.iRevenda)
                             .arg(a.sArquivo, a.sTexto));
}

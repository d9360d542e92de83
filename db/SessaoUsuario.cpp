// User sessions, their renewal and sweep, the SQL trace of the connection pair and the web
// front end's modal answer of the server half.

#include "db/SessaoUsuario.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/DialetoBanco.h"
#include "app/FiltrosSql.h"
#include "app/MensagemCallback.h"
#include "app/MensagemWeb.h"
#include "app/Processo.h"
#include "db/Conexao.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

double IdSessaoUsuario(const QString& sNumeroBD, int iSorteio)
{
  // The parts are joined as text and only then converted. Text that is no number converts to 0,
  // and AtualizaTimerSessoes does not run the timer for 0.
  return (sNumeroBD.trimmed() + QStringLiteral("000") + QString::number(iSorteio)).toDouble();
}

namespace {

// Fixed notation keeps all the digits for the SQL text: by default QString::number would write
// 123450005 as 1.2345e+08, which names another row.
QString Numero(double dValor) { return QString::number(dValor, 'f', 0); }

} // namespace

// ---------------------------------------------------------------- server half

void TdmConexaoServer::IniciaSessoes()
{
  RelogioLocal = &QDateTime::currentDateTime;
  SorteioSessao = [] { return int(QRandomGenerator::global()->bounded(10000)); };
  tmrSessoes = new QTimer(this);
  tmrSessoes->setObjectName(QStringLiteral("tmrSessoes"));
  // The timer is only prepared here; AtualizaTimerSessoes starts it once there is a session to
  // renew.
  tmrSessoes->setInterval(IntervaloSessoesMs);
  connect(tmrSessoes, &QTimer::timeout, this, [this] {
    // A failure of the tick reaches the user as an unexpected error, not the event loop.
    try {
      tmrSessoesTimer();
    } catch (const std::exception& e) {
      if (MensagemCallback)
        MensagemCallback->Execute(QStringLiteral("mtError#$#") + QString::fromUtf8(e.what()));
      else
        qWarning("%s", e.what());
    }
  });

  SQLMonitor1 = new TMonitorSQL(this);
  SQLMonitor1->setObjectName(QStringLiteral("SQLMonitor1"));
  SQLMonitor1->OnLogTrace = [this](TMonitorSQL* m) { SQLMonitor1LogTrace(m); };
}

// The number serves twice: as the first part of a new session's identifier and in the name of the
// trace file.
QString TdmConexaoServer::RetornaIDBD()
{
  return ExecutaSQLString(TDialetoBanco::DoTipo(pPvAplicacao->BancoDados()).ConsultaIdSessao());
}

double TdmConexaoServer::RetornaIDGeralBD()
{
  return ExecutaSQLFloat(TDialetoBanco::DoTipo(pPvAplicacao->BancoDados()).ConsultaIdConexao());
}

// Brings the timer in line with idSessaoAtiva, so it must be called after that field changes. A
// running timer is left alone, because starting it again would restart its interval and delay the
// next renewal.
void TdmConexaoServer::AtualizaTimerSessoes()
{
  if (!tmrSessoes)
    return;
  if (idSessaoAtiva <= 0)
    tmrSessoes->stop();
  else if (!tmrSessoes->isActive())
    tmrSessoes->start();
}

void TdmConexaoServer::IncluiSessaoUsuario(int Usuario, const QString& pExeName)
{
  const TDialetoBanco& Dialeto = TDialetoBanco::DoTipo(pPvAplicacao->BancoDados());
  // The previous session's row has to go before idSessaoAtiva is overwritten, since
  // RemoveSessaoAtiva finds the row through that field.
  if (idSessaoAtiva > 0)
    RemoveSessaoAtiva();
  idSessaoAtiva = IdSessaoUsuario(RetornaIDBD(), SorteioSessao());
  idUsuario = Usuario;
  // A row left over with the same identifier goes first.
  RemoveSessaoAtiva();
  // A row the database refuses opens no session: no identifier is answered and nothing is renewed
  // (the error is kept and logged by the statement API).
  if (!ExecutaDML(QStringLiteral("insert into GER_SESSAO_USUARIO       (ID, USUARIO, DTA_VALIDADE, NOME_APLICATIVO, "
                                 "EMPRESA, REVENDA, ID_BANCO) values (%1 , %2, %3, %4, %5, %6, %7)")
                      .arg(Numero(idSessaoAtiva))
                      .arg(Usuario)
                      .arg(Dialeto.DataHoraAtualMaisMinutos(MinutosValidadeSessao), QuotedStr(pExeName))
                      .arg(pPvAplicacao->Empresa())
                      .arg(pPvAplicacao->Revenda())
                      .arg(Numero(RetornaIDGeralBD()))))
    idSessaoAtiva = -1;
  // Reached on both outcomes: a new identifier starts the timer, and the -1 of a refused insert
  // stops it.
  AtualizaTimerSessoes();
}

// Deletes rows only: idSessaoAtiva and the timer stay as they are, and the caller sets them
// afterwards. Inside a transaction it does nothing.
void TdmConexaoServer::RemoveSessaoAtiva()
{
  if (idSessaoAtiva < 0 || EmTransacao())
    return;
  const QString sId = Numero(idSessaoAtiva);
  const QString sUsuario =
      ExecutaSQLStringLocal(QStringLiteral("select USUARIO from GER_SESSAO_USUARIO where ID = ") + sId);
  // An empty user is taken as no row under this identifier, which is the usual case when
  // IncluiSessaoUsuario checks a newly drawn one.
  if (sUsuario.isEmpty())
    return;
  const QString sOutros = ExecutaSQLStringLocal(
      QStringLiteral("select count(USUARIO) CONTADOR from GER_SESSAO_USUARIO where USUARIO = %1 and NOME_APLICATIVO <> "
                     "'TrovDMSPrincipal'")
          .arg(sUsuario));
  // Without the count, only this program's row goes: the user's web rows may still be in use.
  bool bContou = false;
  const int iOutros = sOutros.toInt(&bContou);
  // The count includes this session's own row unless that is a 'TrovDMSPrincipal' one. With 0 or 1
  // the user's 'TrovDMSPrincipal' rows are deleted too; with 2 another program's row remains, so
  // only this session's row goes.
  if (bContou && iOutros < 2)
    ExecutaDML(
        QStringLiteral("delete from GER_SESSAO_USUARIO  where ID = %1 or ID in (select ID from GER_SESSAO_USUARIO"
                       "           where USUARIO = %2           and NOME_APLICATIVO = 'TrovDMSPrincipal')")
            .arg(sId, sUsuario));
  else
    ExecutaDML(QStringLiteral("delete from GER_SESSAO_USUARIO  where ID = ") + sId);
}

void TdmConexaoServer::tmrSessoesTimer()
{
  // A tick that falls in a transaction is skipped, not postponed. With a tick every 5 minutes and
  // a validity of 30, a few can be missed before the row expires.
  if (EmTransacao())
    return;
  const TDialetoBanco& Dialeto = TDialetoBanco::DoTipo(pPvAplicacao->BancoDados());
  TSQLDataSet* sds = Sds(QStringLiteral("sdsConsultaLoc"));
  sds->Close();
  sds->SetCommandText(QStringLiteral("select ULTIMA_ATUALIZACAO_SESSAO  from GER_EMPRESA  where EMPRESA = 1"));
  sds->Open();
  const QVariant vUltima = sds->Valor(0);
  sds->Close();

  // With the last sweep at 10:00, a tick at 10:15 compares 9:55 and does not sweep, while one at
  // 10:25 compares 10:05 and does. No value at all also leads to a sweep.
  if (!vUltima.isValid() || RelogioLocal().addSecs(-MinutosEntreLimpezas * 60) > vUltima.toDateTime()) {
    // The time is stamped before the sweep, so that a program reading it from then on finds it
    // recent and does not sweep as well.
    ExecutaDML(QStringLiteral("update GER_EMPRESA  set ULTIMA_ATUALIZACAO_SESSAO = %1  where EMPRESA = 1")
                   .arg(Dialeto.DataHoraAtual()));
    RemoveSessoesExpiradas();
  }
  if (idSessaoAtiva > 0)
    ExecutaDML(QStringLiteral("update GER_SESSAO_USUARIO   set DTA_VALIDADE = %1 where ID = %2")
                   .arg(Dialeto.DataHoraAtualMaisMinutos(MinutosValidadeSessao), Numero(idSessaoAtiva)));
}

void TdmConexaoServer::RemoveSessoesExpiradas()
{
  if (EmTransacao())
    return;
  // The condition is the validity alone, so expired rows of any user or program are deleted, not
  // just this session's.
  ExecutaDML(QStringLiteral("delete from GER_SESSAO_USUARIO  where DTA_VALIDADE < ") +
             TDialetoBanco::DoTipo(pPvAplicacao->BancoDados()).DataHoraAtual());
}

int TdmConexaoServer::ShowModalTrov() { return ExibeModalWeb(*this, *pPvAplicacao); }

// ---------------------------------------------------------------- SQL trace

namespace {

// Keeps the last line of the trace, cleaned and stamped, unless it is the driver's own;
// answers whether it was kept.
bool TrataLinhaTrace(TMonitorSQL* Sender)
{
  // Calling last() on an empty list is not allowed, so this test must stay ahead of it.
  if (Sender->TraceList.isEmpty())
    return false;
  const QString sLinha = LimpaLinhaTrace(Sender->TraceList.last());
  if (LinhaInternaDriver(sLinha)) {
    // The driver's line leaves the list as well, and the false answer keeps the caller from saving
    // the trace.
    Sender->TraceList.removeLast();
    return false;
  }
  const QDateTime dtAgora = QDateTime::currentDateTime();
  Sender->TraceList.last() =
      dtAgora.toString(FormatoDataCurta()) + u' ' + dtAgora.toString(FormatoHora()) + QStringLiteral(" -  ") + sLinha;
  return true;
}

} // namespace

// The file is named after the database session, so session "7" writes Monitor7.txt and traces of
// different sessions stay apart. The client half writes to one fixed name.
void TdmConexaoServer::SQLMonitor1LogTrace(TMonitorSQL* Sender)
{
  if (TrataLinhaTrace(Sender))
    Sender->SalvaTrace(pPvAplicacao->PastaExecutavel() + QStringLiteral("/Monitor") + RetornaIDBD() +
                       QStringLiteral(".txt"));
}

// ---------------------------------------------------------------- client half

void TdmConexao::IncluiSessaoUsuario(int Usuario)
{
  // The file name without its folder becomes NOME_APLICATIVO, the column RemoveSessaoAtiva
  // compares with 'TrovDMSPrincipal'.
  Srv()->IncluiSessaoUsuario(Usuario, QFileInfo(NomeModulo()).fileName());
}

void TdmConexao::HabilitaMonitor(bool pAtivar)
{
  // The monitor is switched off before its list is emptied and its connection changed, and takes
  // its final state last. Enabling it again therefore starts a fresh trace, and disabling it also
  // lets go of the connection.
  SQLMonitor1->SetActive(false);
  SQLMonitor1->TraceList.clear();
  SQLMonitor1->SetSQLConnection(pAtivar ? SQLConnection() : nullptr);
  SQLMonitor1->SetActive(pAtivar);
}

void TdmConexao::SQLMonitor1LogTrace(TMonitorSQL* Sender)
{
  if (TrataLinhaTrace(Sender))
    Sender->SalvaTrace(Aplicacao().PastaExecutavel() + QStringLiteral("/monitor.txt"));
}

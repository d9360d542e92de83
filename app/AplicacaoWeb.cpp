// The application object's side of the web front end (guarded fields, record selection, the
// wait for the front end to take a question) and the memory report.

#include "app/Aplicacao.h"

#include "app/MensagemWeb.h"
#include "network/Esperas.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QMutexLocker>

#include <algorithm>

#include <sys/resource.h>

// Returns a copy of the shared pointer made under the lock, so the question stays alive for the
// caller even if another thread replaces the field right after. The mutex guards the pointer, not
// the members of the object it points to.
std::shared_ptr<TMensagemWebPergunta> TAplicacao::MensagemPergunta() const
{
  QMutexLocker Trava(&mtxPvWeb);
  return fMensagemPergunta;
}

void TAplicacao::SetMensagemPergunta(std::shared_ptr<TMensagemWebPergunta> Valor)
{
  QMutexLocker Trava(&mtxPvWeb);
  // If the field held the last reference, the previous question is destroyed here, with the mutex
  // still held.
  fMensagemPergunta = std::move(Valor);
}

std::shared_ptr<TMensagemWebConfirmacao> TAplicacao::MensagemWebConfirmacao() const
{
  QMutexLocker Trava(&mtxPvWeb);
  return fMensagemWebConfirmacao;
}

void TAplicacao::SetMensagemWebConfirmacao(std::shared_ptr<TMensagemWebConfirmacao> Valor)
{
  QMutexLocker Trava(&mtxPvWeb);
  fMensagemWebConfirmacao = std::move(Valor);
}

QString TAplicacao::RetornoCallback() const
{
  QMutexLocker Trava(&mtxPvWeb);
  return fRetornoCallback;
}

void TAplicacao::SetRetornoCallback(const QString& Valor)
{
  QMutexLocker Trava(&mtxPvWeb);
  fRetornoCallback = Valor;
}

QString TAplicacao::MensagemWebService() const
{
  QMutexLocker Trava(&mtxPvWeb);
  return fMensagemWebService;
}

void TAplicacao::SetMensagemWebService(const QString& Valor)
{
  QMutexLocker Trava(&mtxPvWeb);
  fMensagemWebService = Valor;
}

// Publishes a record-selection question, waits on it and returns the chosen record as JSON, or an
// empty string when there is no matching answer. The question is stored before the callback text,
// so whoever sees the text already finds the question in place.
QString TAplicacao::ExecutaSelRegistro(const QJsonValue& pParametrosSelRegistro)
{
  auto pPergunta = std::make_shared<TMensagemWebPergunta>(900000, ttSelecionaRegistro);
  pPergunta->dadosSelRegistro = pParametrosSelRegistro;
  SetMensagemPergunta(pPergunta);
  SetRetornoCallback(pPergunta->ToJson());
  pPergunta->Resposta(*this);

  // A record-selection answer stays in place for this read; any other was dropped already.
  QString sResultado;
  const std::shared_ptr<TMensagemWebConfirmacao> pConfirmacao = MensagemWebConfirmacao();
  // The id check keeps a confirmation meant for another question from being returned as this one's
  // result.
  if (pPergunta->Respondida() && pConfirmacao && pConfirmacao->id == pPergunta->id)
    sResultado = pConfirmacao->ResultadoSelRegistro.ToJson();
  // An answered question clears the confirmation even when the ids differ; an unanswered one
  // leaves it untouched.
  if (pPergunta->Respondida())
    SetMensagemWebConfirmacao(nullptr);
  SetMensagemPergunta(nullptr);
  return sResultado;
}

// Waits for the callback text to become empty and returns nothing, so a caller must read
// RetornoCallback() again to tell success from a timeout.
void TAplicacao::VerificaCallBack()
{
  // One wait of 30 pauses, looking at once and after each (what its events begin keeps its end);
  // cut short, it looks no more.
  const int iPausa = std::max(0, iPvPausaCallbackMs);
  // The condition takes the lock only for each look, leaving other threads free to clear the text
  // in between. A pause of 100 ms gives a 3000 ms deadline; a negative setting counts as 0, which
  // expires at once.
  EsperaCondicao([this] { return RetornoCallback().isEmpty(); }, iPausa,
                 QDeadlineTimer(30 * qint64(iPausa), Qt::PreciseTimer));
}

// ---- memory report -----------------------------------------------------------------------

namespace {

// "Nome:   1234 kB" lines of a /proc file, in bytes.
QHash<QString, qint64> LeCamposProc(const QString& sArquivo)
{
  QHash<QString, qint64> lstCampos;
  QFile arq(sArquivo);
  // An unreadable file yields an empty table, so later lookups fall back to 0.
  if (!arq.open(QIODevice::ReadOnly))
    return lstCampos;
  for (const QByteArray& baLinha : arq.readAll().split('\n')) {
    const qsizetype iDoisPontos = baLinha.indexOf(':');
    if (iDoisPontos < 0)
      continue;
    const QList<QByteArray> lstPartes = baLinha.mid(iDoisPontos + 1).simplified().split(' ');
    // "MemTotal:  2048 kB" splits into "2048" and "kB" and is stored as 2097152. Only the first
    // value of a line counts, and text that is no number gives 0.
    const qint64 iValor = lstPartes.value(0).toLongLong();
    const bool bKB = lstPartes.value(1) == "kB";
    lstCampos.insert(QString::fromLatin1(baLinha.left(iDoisPontos)), bKB ? iValor * 1024 : iValor);
  }
  return lstCampos;
}

} // namespace

TStatusMemoria LeStatusMemoria()
{
  const QHash<QString, qint64> lstMem = LeCamposProc(QStringLiteral("/proc/meminfo"));
  const QHash<QString, qint64> lstProcesso = LeCamposProc(QStringLiteral("/proc/self/status"));
  TStatusMemoria Status;
  Status.iFisicaTotal = lstMem.value(QStringLiteral("MemTotal"));
  // MemAvailable also counts cache the kernel can reclaim; kernels that lack the field fall back
  // to MemFree.
  Status.iFisicaLivre = lstMem.value(QStringLiteral("MemAvailable"), lstMem.value(QStringLiteral("MemFree")));
  // Guards the division when the total could not be read. With 8000 total and 2000 free the load
  // is 75, fractions cut.
  if (Status.iFisicaTotal > 0)
    Status.iCarga = int((Status.iFisicaTotal - Status.iFisicaLivre) * 100 / Status.iFisicaTotal);
  Status.iPaginacaoTotal = lstMem.value(QStringLiteral("CommitLimit"));
  // With overcommit, Committed_AS can exceed CommitLimit, hence the floor of 0.
  Status.iPaginacaoLivre = std::max<qint64>(0, Status.iPaginacaoTotal - lstMem.value(QStringLiteral("Committed_AS")));
  // The address space of a 64-bit process unless a limit was set.
  rlimit Limite{};
  Status.iVirtualTotal = getrlimit(RLIMIT_AS, &Limite) == 0 && Limite.rlim_cur != RLIM_INFINITY
                             ? qint64(Limite.rlim_cur)
                             : qint64(1) << 47;
  Status.iVirtualLivre = std::max<qint64>(0, Status.iVirtualTotal - lstProcesso.value(QStringLiteral("VmSize")));
  return Status;
}

QString TextoStatusMemoria(const TStatusMemoria& Status)
{
  // The fixed locale groups digits as 1.234.567 whatever the system settings are.
  const QLocale Brasil(QLocale::Portuguese, QLocale::Brazil);
  const auto Bytes = [&](qint64 iValor) { return Brasil.toString(iValor) + QStringLiteral(" bytes"); };
  return QStringList{
      QStringLiteral("Current memory load: %1%").arg(Status.iCarga),
      QStringLiteral("Total physical memory: ") + Bytes(Status.iFisicaTotal),
      QStringLiteral("Total available physical memory: ") + Bytes(Status.iFisicaLivre),
      QStringLiteral("Total paging file size: ") + Bytes(Status.iPaginacaoTotal),
      QStringLiteral("Total available paging file memory: ") + Bytes(Status.iPaginacaoLivre),
      QStringLiteral("Total virtual memory: ") + Bytes(Status.iVirtualTotal),
      QStringLiteral("Total available virtual memory: ") + Bytes(Status.iVirtualLivre),
  }
      .join(u'\n');
}

void TAplicacao::AtualizaMemoriaUsada(bool /*compheap*/)
{
  const TStatusMemoria Status = LeStatusMemoria();
  fStrMensagem = TextoStatusMemoria(Status);
  // A log name that is already set is kept; the default applies only to an empty one.
  if (fNomeArquivoLog.isEmpty())
    fNomeArquivoLog = sPvPastaExecutavel + QStringLiteral("/logmemo.txt");
  fPctMemoriaUsada = Status.iCarga;
}

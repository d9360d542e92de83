#include "updater/MenuDesassistido.h"

#include "app/LogTexto.h"
#include "network/EncerramentoPorSinal.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The log the end by the stop's thread writes in: its name as the system takes it, and whether the
// window's thread wrote the stop's first line there.
struct TServicoDialogoDesassistido::TArquivoDoFim
{
  QByteArray baNome;
  std::atomic<bool> bSinalAvisado{false};
};

namespace {

// The log of the service that lives, read by the stop's thread at any moment.
std::atomic<TServicoDialogoDesassistido::TArquivoDoFim*> pArquivoDoFim{nullptr};

// Every log a service set, kept for the process's life: the stop's thread may be writing in one
// while another service sets its own. Services are made on the window's thread alone.
TServicoDialogoDesassistido::TArquivoDoFim* GuardaArquivoDoFim(const QString& sArquivo)
{
  static auto* const pGuardados = new std::vector<std::unique_ptr<TServicoDialogoDesassistido::TArquivoDoFim>>;
  pGuardados->push_back(std::make_unique<TServicoDialogoDesassistido::TArquivoDoFim>());
  pGuardados->back()->baNome = QFile::encodeName(QFileInfo(sArquivo).absoluteFilePath());
  return pGuardados->back().get();
}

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

// Whether the file named baNome, of iTamanho bytes, ends its last line: its last byte read without
// waiting (a byte that cannot be read counts as an end).
bool TerminaALinha(const QByteArray& baNome, off_t iTamanho)
{
  const int fd = open(baNome.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  char c = '\n';
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t n = pread(fd, &c, 1, iTamanho - 1);
    close(fd);
  }
  return c == '\n';
}

} // namespace

TServicoDialogoDesassistido::TServicoDialogoDesassistido(const QString& sArquivoLog)
    : sPvArquivoLog(sArquivoLog),
      pPvAnterior(DefineServicoDialogo(this)),
      pPvReconciliacaoAnterior(DefineServicoReconciliacao(this))
{
  AoEncerrarDeImediato(&AvisaFimImediato);
  if (!sArquivoLog.isEmpty()) {
    pPvArquivoDoFim = GuardaArquivoDoFim(sArquivoLog);
    pArquivoDoFim = pPvArquivoDoFim;
  }
}

TServicoDialogoDesassistido::~TServicoDialogoDesassistido()
{
  DeixaArquivoDoFim();
  DefineServicoReconciliacao(pPvReconciliacaoAnterior);
  DefineServicoDialogo(pPvAnterior);
}

void TServicoDialogoDesassistido::DeixaArquivoDoFim()
{
  TArquivoDoFim* pProprio = pPvArquivoDoFim;
  if (pProprio)
    pArquivoDoFim.compare_exchange_strong(pProprio, nullptr);
}

QString AvisoDeEncerramento(int iSinal)
{
  return QStringLiteral("Sinal SIG%1 recebido: o programa está sendo encerrado.")
      .arg(QLatin1String(sigabbrev_np(iSinal)));
}

void AvisaEncerramentoDesassistido(int iSinal)
{
  MensagemDlg(AvisoDeEncerramento(iSinal), mtWarning, mbOK);
  if (TServicoDialogoDesassistido::TArquivoDoFim* pArquivo = pArquivoDoFim.load())
    pArquivo->bSinalAvisado = true;
}

// Not through AcrescentaArquivo, which waits for the append lock another thread of the process may
// hold for good: one write of whole lines at the end (O_APPEND), which another append cannot split.
void AvisaFimImediato(int iSinal, const std::string& sAviso)
{
  const TServicoDialogoDesassistido::TArquivoDoFim* pArquivo = pArquivoDoFim.load();
  if (!pArquivo)
    return;
  const QString sTipo = NomeTipo(mtWarning) + QStringLiteral(": ");
  QByteArray baLinhas;
  if (!pArquivo->bSinalAvisado)
    baLinhas += LinhaLogTexto(sTipo + AvisoDeEncerramento(iSinal)).toUtf8() + '\n';
  baLinhas += LinhaLogTexto(sTipo + QString::fromStdString(sAviso)).toUtf8() + '\n';
  // A log that is not there is made exclusively, as an append makes it: never through a link that
  // leads nowhere.
  const char* sNome = pArquivo->baNome.constData();
  constexpr int iModo = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = open(sNome, iModo);
  if (fd < 0 && errno == ENOENT)
    fd = open(sNome, iModo | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST)
    fd = open(sNome, iModo);
  if (fd < 0)
    return;
  struct stat Estado
  {};
  if (fstat(fd, &Estado) == 0 && S_ISREG(Estado.st_mode)) {
    if (Estado.st_size > 0 && !TerminaALinha(pArquivo->baNome, Estado.st_size))
      baLinhas.prepend('\n');
    [[maybe_unused]] const ssize_t n = write(fd, baLinhas.constData(), size_t(baLinhas.size()));
  }
  close(fd);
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
  // A log another program keeps locked past its wait is not waited for again (app/GravacaoArquivo.h):
  // each later message is tried once, and written as soon as the log takes it again, after a line
  // that says how many it missed.
  try {
    if (iPvRecusadas == 1)
      GravaLogTexto(sPvArquivoLog, QStringLiteral("Aviso: 1 mensagem não foi gravada neste arquivo enquanto ele a "
                                                  "recusava: está na saída de erros do programa."));
    else if (iPvRecusadas > 1)
      GravaLogTexto(sPvArquivoLog, QStringLiteral("Aviso: %1 mensagens não foram gravadas neste arquivo enquanto ele "
                                                  "as recusava: estão na saída de erros do programa.")
                                       .arg(iPvRecusadas));
    iPvRecusadas = 0;
    GravaLogTexto(sPvArquivoLog, sLinha);
  } catch (const std::exception& e) {
    // Said once, where the messages are read, until the log takes them again. The refusal is a
    // sentence of its own, its full stop included.
    if (iPvRecusadas++ == 0) {
      const QString sAviso =
          QStringLiteral("Aviso: %1 As próximas mensagens serão gravadas nele assim que ele as aceitar.")
              .arg(QString::fromUtf8(e.what()));
      std::fprintf(stderr, "%s\n", sAviso.toLocal8Bit().constData());
      std::fflush(stderr);
    }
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

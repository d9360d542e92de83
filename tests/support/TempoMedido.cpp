#include "tests/support/TempoMedido.h"
#include "tests/support/MemoriaPico.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>

#include <dirent.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether a thread slept through the time between two looks: asleep at both, never having left the
// processor of its own between them (so never woken to run).
bool DormiuEntre(const TContaDaThread& Antes, const TContaDaThread& Depois)
{
  return Antes.bDormindo && Depois.bDormindo && Antes.iSaidas == Depois.iSaidas;
}

// What a thread waited for a processor between two looks iNs apart, as they saw it: runnable at
// both, never having left the processor of its own between them, it ran or waited all that time
// (the kernel may leave such a wait out of its count: a wake-up it made late); else nothing seen.
qint64 FilaVistaEntre(const TContaDaThread& Antes, const TContaDaThread& Depois, qint64 iNs)
{
  if (!Antes.bComEstado || !Depois.bComEstado || Antes.bDormindo || Depois.bDormindo ||
      Antes.iSaidas != Depois.iSaidas)
    return 0;
  return std::max<qint64>(0, iNs - (Depois.iTrabalho - Antes.iTrabalho));
}

// The threads of process iProcesso now (its main thread alone once it ended).
QList<qint64> ThreadsDoProcesso(qint64 iProcesso)
{
  QList<qint64> lThreads;
  DIR* pPasta = opendir(QByteArray("/proc/" + QByteArray::number(iProcesso) + "/task").constData());
  if (!pPasta)
    return lThreads;
  while (const dirent* pEntrada = readdir(pPasta))
    if (pEntrada->d_name[0] != '.')
      lThreads.append(QByteArray(pEntrada->d_name).toLongLong());
  closedir(pPasta);
  return lThreads;
}

QString PastaDaThread(qint64 iProcesso, qint64 iThread)
{
  return QStringLiteral("/proc/%1/task/%2").arg(iProcesso).arg(iThread);
}

// The calling thread's processor time, ns.
qint64 ProcessadorDaThreadNs()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The processor time the looks of this process have taken, ns.
std::atomic<qint64> iProcessadorDasOlhadasNs{0};

} // namespace

std::optional<TContaDaThread> ContaDaThread(const QString& sThread)
{
  QFile Estatistica(sThread + QStringLiteral("/schedstat"));
  if (!Estatistica.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QList<QByteArray> lCampos = Estatistica.readAll().split(' ');
  if (lCampos.size() < 2)
    return std::nullopt;
  TContaDaThread Conta{lCampos[0].toLongLong(), lCampos[1].toLongLong()};
  // stat: "pid (comm) state ppid pgrp session tty_nr tpgid flags ...".
  QFile Situacao(sThread + QStringLiteral("/stat"));
  if (Situacao.open(QIODevice::ReadOnly)) {
    const QByteArray baSituacao = Situacao.readAll();
    const QList<QByteArray> lDepois = baSituacao.mid(baSituacao.lastIndexOf(')') + 2).split(' ');
    constexpr qint64 iPfExiting = 0x4;
    Conta.bSaindo = lDepois.size() > 6 && (lDepois[6].toLongLong() & iPfExiting) != 0;
  }
  QFile Estado(sThread + QStringLiteral("/status"));
  if (Estado.open(QIODevice::ReadOnly))
    for (const QByteArray& baLinha : Estado.readAll().split('\n')) {
      if (baLinha.startsWith("State:")) {
        Conta.bComEstado = true;
        const QByteArray baEstado = baLinha.mid(6).trimmed();
        Conta.cEstado = baEstado.isEmpty() ? '?' : baEstado.at(0);
        Conta.bTerminou = baLinha.contains("(zombie)") || baLinha.contains("(dead)");
        Conta.bDormindo = !baLinha.contains("(running)");
      } else if (baLinha.startsWith("voluntary_ctxt_switches:"))
        Conta.iSaidas = baLinha.mid(baLinha.indexOf(':') + 1).trimmed().toLongLong();
    }
  return Conta;
}

TTempoMedido::TTempoMedido(TCaminhoDoFim Caminho)
    : CaminhoPv(std::move(Caminho)), iPvProcesso(getpid()), iPvThread(gettid())
{
  Reinicia();
  thPvOlhos = std::thread([this] {
    std::unique_lock Trava(mtxPv);
    while (!cvPvFim.wait_for(Trava, std::chrono::milliseconds(10), [this] { return bPvFim; }))
      Olha();
  });
}

TTempoMedido::~TTempoMedido()
{
  {
    const std::lock_guard Trava(mtxPv);
    bPvFim = true;
  }
  cvPvFim.notify_all();
  thPvOlhos.join();
}

void TTempoMedido::Reinicia()
{
  const std::lock_guard Trava(mtxPv);
  mPvVistas.clear();
  lPvIntervalos.clear();
  PvQueMede.reset();
  InicioDaQueMedePv.reset();
  const auto mContas = Contas();
  for (const auto& [Thread, Conta] : mContas)
    if (Thread == std::pair(iPvProcesso, iPvThread))
      PvQueMede = InicioDaQueMedePv = Conta;
    else
      mPvVistas[Thread] = {Conta, {}, {}, {}, true};
  relPv.start();
  iPvUltimaOlhada = 0;
}

std::map<std::pair<qint64, qint64>, TContaDaThread> TTempoMedido::Contas() const
{
  std::map<std::pair<qint64, qint64>, TContaDaThread> mContas;
  const auto Conta = [&](qint64 iProcesso, qint64 iThread) {
    if (const std::optional<TContaDaThread> c = ContaDaThread(PastaDaThread(iProcesso, iThread)))
      mContas[{iProcesso, iThread}] = *c;
  };
  if (CaminhoPv.ThreadQueMede())
    Conta(iPvProcesso, iPvThread);
  if (!CaminhoPv.Nomes().isEmpty())
    for (const qint64 iThread : ThreadsDoProcesso(iPvProcesso)) {
      QFile Nome(PastaDaThread(iPvProcesso, iThread) + QStringLiteral("/comm"));
      if (iThread != iPvThread && Nome.open(QIODevice::ReadOnly) &&
          CaminhoPv.Nomes().contains(Nome.readAll().trimmed()))
        Conta(iPvProcesso, iThread);
    }
  for (const qint64 iProcesso : CaminhoPv.Processos())
    for (const qint64 iThread : ThreadsDoProcesso(iProcesso))
      Conta(iProcesso, iThread);
  return mContas;
}

template <class FLivre, class FColoca>
void TTempoMedido::ColocaParaTras(qint64 iFila, std::size_t iOlhada, FLivre fLivre, FColoca fColoca) const
{
  for (std::size_t j = iOlhada + 1; j-- > 0 && iFila > 0;)
    if (const qint64 iAqui = std::min(iFila, fLivre(j)); iAqui > 0) {
      fColoca(j, iAqui);
      iFila -= iAqui;
    }
}

void TTempoMedido::Entrega(TThreadVista& v) const
{
  for (const std::size_t j : v.lPendentes)
    lPvIntervalos[j].iFilaDoCaminho = std::max(lPvIntervalos[j].iFilaDoCaminho, v.mFila[j]);
  v.lPendentes.clear();
}

void TTempoMedido::Olha() const
{
  const qint64 iProcessador = ProcessadorDaThreadNs();
  const qint64 iAgora = relPv.nsecsElapsed();
  auto mContas = Contas();
  const std::size_t iOlhada = lPvIntervalos.size();
  lPvIntervalos.push_back({iAgora - iPvUltimaOlhada});
  iPvUltimaOlhada = iAgora;
  if (const auto itQueMede = mContas.find({iPvProcesso, iPvThread}); itQueMede != mContas.end()) {
    const TContaDaThread Antes = PvQueMede.value_or(TContaDaThread());
    lPvIntervalos[iOlhada].iTrabalhoDaQueMede = std::max<qint64>(0, itQueMede->second.iTrabalho - Antes.iTrabalho);
    lPvIntervalos[iOlhada].bQueMedeDormiu = PvQueMede && DormiuEntre(Antes, itQueMede->second);
    ColocaParaTras(
        itQueMede->second.iFila - Antes.iFila, iOlhada,
        [&](std::size_t j) {
          const TIntervalo& i = lPvIntervalos[j];
          return i.bQueMedeDormiu ? 0 : i.iNs - i.iTrabalhoDaQueMede - i.iFilaDaQueMede;
        },
        [&](std::size_t j, qint64 iNs) { lPvIntervalos[j].iFilaDaQueMede += iNs; });
    if (PvQueMede)
      lPvIntervalos[iOlhada].iFilaDaQueMede =
          std::max(lPvIntervalos[iOlhada].iFilaDaQueMede,
                   FilaVistaEntre(Antes, itQueMede->second, lPvIntervalos[iOlhada].iNs));
    PvQueMede = itQueMede->second;
    mContas.erase(itQueMede);
  }
  // A thread gone since the last look ended. One of this process, which goes on, ended of its own,
  // handing the end on; one of another process may have ended with it, a busy loop too: what it had
  // handed on counts, and its process's end is its main thread's.
  for (auto it = mPvVistas.begin(); it != mPvVistas.end();)
    if (mContas.count(it->first) == 0) {
      if (it->first.first == iPvProcesso)
        Entrega(it->second);
      it = mPvVistas.erase(it);
    } else
      ++it;
  for (const auto& [Thread, Conta] : mContas) {
    TThreadVista& v = mPvVistas[Thread];
    // A number used again by a new thread: the old one ended.
    if (Conta.iTrabalho < v.Ultima.iTrabalho || Conta.iFila < v.Ultima.iFila)
      v = TThreadVista();
    else if (DormiuEntre(v.Ultima, Conta))
      v.sDormiu.insert(iOlhada);
    ColocaParaTras(
        Conta.iFila - v.Ultima.iFila, iOlhada,
        [&](std::size_t j) { return v.sDormiu.count(j) ? 0 : lPvIntervalos[j].iNs - v.mFila[j]; },
        [&](std::size_t j, qint64 iNs) {
          v.mFila[j] += iNs;
          v.lPendentes.push_back(j);
        });
    if (const qint64 iVista = v.bVista ? FilaVistaEntre(v.Ultima, Conta, lPvIntervalos[iOlhada].iNs) : 0;
        iVista > v.mFila[iOlhada]) {
      v.mFila[iOlhada] = iVista;
      v.lPendentes.push_back(iOlhada);
    }
    // A leave of its own before its exit began hands the end on, and so does its process's end (its
    // main thread ended, not reaped); another thread of a program ends with it.
    const bool bPrincipal = Thread.first == Thread.second;
    if (Conta.bTerminou ? bPrincipal : Conta.iSaidas > v.Ultima.iSaidas && !Conta.bSaindo)
      Entrega(v);
    v.Ultima = Conta;
    v.bVista = true;
  }
  // While a test bounds the process's resident memory, what the look released is given back at
  // once under AddressSanitizer, whose quarantine would otherwise keep it there.
  LiberaQuarentenaSeMedindo();
  iProcessadorDasOlhadasNs += ProcessadorDaThreadNs() - iProcessador;
}

TTempoMedido::TDesconto TTempoMedido::Desconto() const
{
  const std::lock_guard Trava(mtxPv);
  Olha();
  TDesconto Desconto;
  for (const TIntervalo& i : lPvIntervalos) {
    Desconto.iDaQueMede += i.iFilaDaQueMede;
    // The other threads' waits count while the measuring thread slept (waited for the end).
    const qint64 iSono =
        CaminhoPv.ThreadQueMede() ? std::max<qint64>(0, i.iNs - i.iTrabalhoDaQueMede - i.iFilaDaQueMede) : i.iNs;
    Desconto.iDoCaminho += std::min(iSono, i.iFilaDoCaminho);
  }
  return Desconto;
}

qint64 TTempoMedido::FilaMs() const
{
  const TDesconto d = Desconto();
  return (d.iDaQueMede + d.iDoCaminho) / 1000000;
}

qint64 TTempoMedido::SemFila() const
{
  // The time is read before the discount: the discount waits for the looks' thread (its lock),
  // which a loaded machine may keep from a processor, and that wait is no part of the time.
  const qint64 iMs = Ms();
  return std::max<qint64>(0, iMs - FilaMs());
}

qint64 TTempoMedido::ParadoMs() const
{
  const qint64 iMs = Ms();
  const std::optional<TContaDaThread> Agora = ContaDaThread(PastaDaThread(iPvProcesso, iPvThread));
  if (!Agora || !InicioDaQueMedePv)
    return iMs;
  const qint64 iAtivo = Agora->iTrabalho - InicioDaQueMedePv->iTrabalho + Agora->iFila - InicioDaQueMedePv->iFila;
  return std::max<qint64>(0, iMs - iAtivo / 1000000);
}

std::string TTempoMedido::Conta() const
{
  const qint64 iMs = Ms();
  const TDesconto d = Desconto();
  return std::to_string(iMs) + " ms, " + std::to_string(d.iDaQueMede / 1000000) +
         " of them the measuring thread's wait for a processor and " + std::to_string(d.iDoCaminho / 1000000) +
         " its path's";
}

double TTempoMedido::ProcessadorDasOlhadas() { return double(iProcessadorDasOlhadasNs) / 1e9; }

bool EsperaProcessoParado(qint64 iProcesso, int iMsParado, int iMsLimite)
{
  // Its threads' processor time, ns; nothing when one of them moves now or the process ended
  // (bTerminou).
  bool bTerminou = false;
  const auto fTrabalhoSeParado = [iProcesso, &bTerminou]() -> std::optional<qint64> {
    const QList<qint64> lThreads = ThreadsDoProcesso(iProcesso);
    bTerminou = lThreads.isEmpty();
    if (bTerminou)
      return std::nullopt;
    qint64 iTrabalho = 0;
    for (const qint64 iThread : lThreads) {
      const std::optional<TContaDaThread> Conta = ContaDaThread(PastaDaThread(iProcesso, iThread));
      if (!Conta)
        return std::nullopt;
      bTerminou = Conta->bTerminou;
      // S (asleep) and I (idle) stand still; R, D and the ends do not.
      if (Conta->cEstado != 'S' && Conta->cEstado != 'I')
        return std::nullopt;
      iTrabalho += Conta->iTrabalho;
    }
    return iTrabalho;
  };
  constexpr int iIntervalo = 20;
  constexpr qint64 iWakeUpNs = 1000000;
  const QDeadlineTimer Prazo(iMsLimite);
  QElapsedTimer Parado;
  std::optional<qint64> Antes;
  while (!Prazo.hasExpired()) {
    const std::optional<qint64> Agora = fTrabalhoSeParado();
    if (bTerminou)
      return false;
    if (Agora && Antes && *Agora - *Antes < iWakeUpNs) {
      if (Parado.isValid() && Parado.elapsed() >= iMsParado)
        return true;
    } else {
      Parado.invalidate();
    }
    if (Agora && !Parado.isValid())
      Parado.start();
    Antes = Agora;
    std::this_thread::sleep_for(std::chrono::milliseconds(iIntervalo));
  }
  return false;
}

bool AguardaOFimSemColher(qint64 iProcesso, int iMs)
{
  const QDeadlineTimer Prazo(iMs);
  const int fdProcesso = int(syscall(SYS_pidfd_open, pid_t(iProcesso), 0));
  if (fdProcesso >= 0) {
    pollfd Fim{fdProcesso, POLLIN, 0};
    while (poll(&Fim, 1, int(Prazo.remainingTime())) < 0 && errno == EINTR) {
    }
    close(fdProcesso);
  }
  siginfo_t Info{};
  return waitid(P_PID, id_t(iProcesso), &Info, WEXITED | WNOHANG | WNOWAIT) == 0 && Info.si_pid == pid_t(iProcesso);
}

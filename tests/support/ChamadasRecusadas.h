#pragma once
// System calls the kernel holds and answers as a test says, for a part of a test run in a child
// process (EmProcessoFilho, ComoOutroUsuario): from its making, the calling thread's calls of the
// numbers the cases name stop in the kernel (seccomp's user notification) and a thread of this
// object answers each. The n-th call of a number (counted from 1, each number on its own; 0 for
// every one) is refused with the case's errno (a sync refused with EIO, or with EDQUOT or ENOSPC as a network
// file system tells a write back refused late), or, with iErro 0, the process is killed there,
// before the call runs (a kill at that step); every other call runs as it would. The calling
// thread keeps the filter for the rest of its life (only the superuser could take it off): only a
// child process makes one. Posto() is false where the kernel has no user notification. The thread
// that answers starts before the filter, so that none of its own calls is held (a case may name
// any call but futex, which hands it the filter's listener); it is stopped by closing its pipe.

#include <atomic>
#include <csignal>
#include <cstddef>
#include <map>
#include <thread>
#include <vector>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

class TChamadasRecusadas
{
public:
  struct TCaso
  {
    long iChamada; // the system call's number (SYS_fsync ...)
    int iVez;      // which of its calls: 1 the first, 0 every one
    int iErro;     // the errno it answers; 0 kills the process before it runs
  };

  explicit TChamadasRecusadas(std::vector<TCaso> lCasos) : lPvCasos(std::move(lCasos))
  {
    for (const TCaso& c : lPvCasos)
      mVezes[c.iChamada];
#if defined(__x86_64__)
    constexpr __u32 iArquitetura = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr __u32 iArquitetura = AUDIT_ARCH_AARCH64;
#else
    return;
#endif
    // Another architecture's calls, and every call not named, run; the named ones stop for the
    // answer.
    std::vector<sock_filter> lFiltro = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, iArquitetura, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const TCaso& c : lPvCasos) {
      lFiltro.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(c.iChamada), 0, 1));
      lFiltro.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    lFiltro.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog Programa{static_cast<unsigned short>(lFiltro.size()), lFiltro.data()};
    int aFim[2];
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || pipe(aFim) != 0)
      return;
    iFimLeitura = aFim[0];
    iFimEscrita = aFim[1];
    Atende = std::thread([this] {
      iOuvinte.wait(iSemOuvinte);
      if (iOuvinte >= 0)
        Responde();
    });
    iOuvinte = int(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &Programa));
    iOuvinte.notify_one();
  }
  ~TChamadasRecusadas()
  {
    if (iFimEscrita >= 0)
      close(iFimEscrita);
    if (Atende.joinable())
      Atende.join();
    for (const int fd : {iOuvinte.load(), iFimLeitura})
      if (fd >= 0)
        close(fd);
  }
  TChamadasRecusadas(const TChamadasRecusadas&) = delete;
  TChamadasRecusadas& operator=(const TChamadasRecusadas&) = delete;

  bool Posto() const { return iOuvinte >= 0; }
  // The calls of that number held so far.
  int Vezes(long iChamada) const { return mVezes.count(iChamada) ? mVezes.at(iChamada).load() : 0; }

private:
  void Responde()
  {
    for (;;) {
      pollfd aEspera[2] = {{iOuvinte, POLLIN, 0}, {iFimLeitura, POLLIN, 0}};
      if (poll(aEspera, 2, -1) < 0 || aEspera[1].revents != 0 || (aEspera[0].revents & (POLLHUP | POLLERR)))
        return;
      seccomp_notif Pedido{};
      if (ioctl(iOuvinte, SECCOMP_IOCTL_NOTIF_RECV, &Pedido) != 0)
        continue;
      const int iVez = ++mVezes.at(Pedido.data.nr);
      seccomp_notif_resp Resposta{};
      Resposta.id = Pedido.id;
      Resposta.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      for (const TCaso& c : lPvCasos)
        if (c.iChamada == Pedido.data.nr && (c.iVez == iVez || c.iVez == 0)) {
          if (c.iErro == 0)
            kill(pid_t(Pedido.pid), SIGKILL);
          Resposta.flags = 0;
          Resposta.error = -c.iErro;
        }
      ioctl(iOuvinte, SECCOMP_IOCTL_NOTIF_SEND, &Resposta);
    }
  }

  const std::vector<TCaso> lPvCasos;
  std::map<long, std::atomic<int>> mVezes; // every number named, made before the thread
  static constexpr int iSemOuvinte = -2; // the filter not yet made
  std::atomic<int> iOuvinte{iSemOuvinte};  // the filter's listener; -1 where none was made
  int iFimLeitura = -1;
  int iFimEscrita = -1;
  std::thread Atende;
};

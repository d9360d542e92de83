#pragma once
// A part of a test run as an ordinary user: a child process (EmProcessoFilho) that drops its
// supplementary groups and takes the identity of nobody:nogroup before it runs, and sends back
// the texts it found (TextosDoFilho, which runs a part as the same user too). Only the superuser
// can give it that identity (the tests run as the superuser, here and in CI).

#include "tests/support/ProcessoFilho.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

struct TOutroUsuario
{
  uid_t uid = 0;
  gid_t gid = 0;
};

// nobody:nogroup, when the system has them and this process (the superuser) may take them.
inline std::optional<TOutroUsuario> OutroUsuario()
{
  const passwd* pUsuario = getpwnam("nobody");
  const group* pGrupo = getgrnam("nogroup");
  if (geteuid() != 0 || !pUsuario || !pGrupo)
    return std::nullopt;
  return TOutroUsuario{pUsuario->pw_uid, pGrupo->gr_gid};
}

// Takes the other user's identity for the rest of the process (a child's): its supplementary
// groups dropped, nobody:nogroup's taken; false when it could not.
inline bool TomaIdentidade(const TOutroUsuario& outro)
{
  return setgroups(0, nullptr) == 0 && setresgid(outro.gid, outro.gid, outro.gid) == 0 &&
         setresuid(outro.uid, outro.uid, outro.uid) == 0;
}

// Runs f in a child process (after fAntes, run there first) and gives the texts f returned, one a
// case; nullopt when fAntes failed or the child did not end by itself. The texts come back through
// a pipe (a few kilobytes: the pipe's buffer holds them until the child has ended).
template <class F, class G>
std::optional<QStringList> TextosDoFilho(G&& fAntes, F&& f)
{
  int aCano[2];
  if (pipe(aCano) != 0)
    return std::nullopt;
  const int iResultado = EmProcessoFilho([&] {
    close(aCano[0]);
    if (!fAntes())
      return 10;
    const QByteArray ba = QStringList(f()).join(QChar(0x1e)).toUtf8();
    for (qsizetype iFeito = 0; iFeito < ba.size();) {
      const ssize_t n = write(aCano[1], ba.constData() + iFeito, size_t(ba.size() - iFeito));
      if (n <= 0)
        return 11;
      iFeito += n;
    }
    return 0;
  });
  close(aCano[1]);
  QByteArray ba;
  char aBloco[4096];
  for (ssize_t n; iResultado == 0 && (n = read(aCano[0], aBloco, sizeof aBloco)) > 0;)
    ba.append(aBloco, n);
  close(aCano[0]);
  if (iResultado != 0)
    return std::nullopt;
  return QString::fromUtf8(ba).split(QChar(0x1e));
}

// Runs f in a child process as the other user (after fAntes, run there with the superuser's
// rights: entering a namespace, say) and gives the texts f returned (TextosDoFilho); nullopt when
// the child could not take the identity or did not end by itself.
template <class F, class G>
std::optional<QStringList> ComoOutroUsuario(G&& fAntes, F&& f)
{
  const std::optional<TOutroUsuario> outro = OutroUsuario();
  if (!outro)
    return std::nullopt;
  return TextosDoFilho([&] { return fAntes() && TomaIdentidade(*outro); }, std::forward<F>(f));
}

template <class F>
std::optional<QStringList> ComoOutroUsuario(F&& f)
{
  return ComoOutroUsuario([] { return true; }, std::forward<F>(f));
}

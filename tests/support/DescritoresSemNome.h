#pragma once
// The descriptor of a file with no name in any folder (a nameless temporary file, O_TMPFILE, or
// one removed) that a piece of work opened and left open: the links of /proc/self/fd that the
// kernel ends with " (deleted)", taken before and after the work. A test reaches that file through
// it behind its owner's back.

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include <unistd.h>

inline std::set<int> DescritoresSemNome()
{
  std::set<int> Descritores;
  const QString sPasta = QStringLiteral("/proc/self/fd");
  for (const QString& sNome : QDir(sPasta).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    char aAlvo[4096];
    const ssize_t n = readlink(QFile::encodeName(sPasta + u'/' + sNome).constData(), aAlvo, sizeof aAlvo);
    if (n > 0 && QByteArray(aAlvo, n).endsWith(" (deleted)"))
      Descritores.insert(sNome.toInt());
  }
  return Descritores;
}

// The one such descriptor fTrabalho opened and left open; -1 when it left none, or more than one.
inline int DescritorSemNomeAberto(const std::function<void()>& fTrabalho)
{
  const std::set<int> Antes = DescritoresSemNome();
  fTrabalho();
  const std::set<int> Depois = DescritoresSemNome();
  std::vector<int> Novos;
  std::set_difference(Depois.begin(), Depois.end(), Antes.begin(), Antes.end(), std::back_inserter(Novos));
  return Novos.size() == 1 ? Novos.front() : -1;
}

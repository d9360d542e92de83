/*
 * Rewrites an existing file over its own bytes when no new file could take its place. AbreNoLugar
 * locks the file and loads its old content into baAntigo; the caller's bytes then gather in
 * NoLugar, and the file itself changes only in GravaNoLugar. That one relies on the lock still
 * held through fd and on baAntigo being complete, since it is the only source for undoing a failed
 * write.
 */
#include "app/GravacaoArquivo.h"

#include "app/GravacaoArquivoDados.h"
#include "app/GravacaoArquivoSistema.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GravacaoArquivo {

qint64 TDadosArquivoNovo::TBytesNoLugar::writeData(const char* p, qint64 n)
{
  // A block that would pass the limit is refused whole; a total of exactly 32 MiB still fits.
  if (ba.size() + n > iLimiteNoLugar) {
    setErrorString(QStringLiteral("o arquivo novo passa de 32 MiB, o limite da gravação no lugar"));
    return -1;
  }
  ba.append(p, n);
  return n;
}

QString TDadosArquivoNovo::AbreNoLugar(int iErroAoLado)
{
  const QString sPorque =
      QStringLiteral("o arquivo não pode ser substituído inteiro (%1)").arg(MotivoDoSistema(iErroAoLado));
  if (Leitura == TLeituraArquivo::SoDono)
    return sPorque + QStringLiteral(" e, por guardar um dado sigiloso, não é regravado no lugar");
  if (Anterior.st_size > iLimiteNoLugar)
    return sPorque + QStringLiteral(" e, com mais de 32 MiB, não é regravado no lugar");
  // baNome is already a link's target, so a link met here appeared later and is refused.
  fd = AbreEm(iPasta, baNome, O_RDWR | O_NOFOLLOW);
  if (fd < 0)
    return sPorque + QStringLiteral(" nem lido para ser regravado no lugar: ") + MotivoDoSistema(errno);
  if (QString sTrava; TravaArquivo(fd, TTrava::NoLugar, sArquivo, sTrava) != 0)
    return sPorque + QStringLiteral(" e não pôde ser travado contra outra gravação: ") + sTrava;
  // Still the file under the name, now that the writer before let it go.
  struct stat st
  {};
  struct stat stNome
  {};
  // During the wait for the lock another writer may have renamed a new file over the name, or made
  // this one grow: the descriptor, the name and Anterior must still agree.
  if (fstat(fd, &st) != 0 || fstatat(iPasta, baNome.constData(), &stNome, AT_SYMLINK_NOFOLLOW) != 0 ||
      st.st_ino != Anterior.st_ino || st.st_dev != Anterior.st_dev || stNome.st_ino != st.st_ino ||
      stNome.st_dev != st.st_dev || st.st_size > iLimiteNoLugar)
    return sPorque + QStringLiteral(" e mudou enquanto era aberto");
  if (!LeDe(fd, 0, st.st_size, baAntigo))
    return sPorque + QStringLiteral(" nem lido para ser regravado no lugar: ") + MotivoDoSistema(errno);
  NoLugar.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  Modo = TModo::NoLugar;
  return {};
}

QString TDadosArquivoNovo::GravaNoLugar()
{
  const QByteArray& baNovo = NoLugar.ba;
  const qint64 iNovo = baNovo.size();
  const qint64 iAntigo = baAntigo.size();
  qint64 iEscrito = 0;
  bool bCortado = false;
  // A file system that reserves no room takes the bytes as they come.
  int iErro = iNovo > 0 && Repete([&] { return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(iNovo)); }) != 0 &&
                      errno != EOPNOTSUPP
                  ? errno
                  : 0;
  if (iErro == 0 && !(EscreveEm(fd, baNovo, 0, iNovo, iEscrito) && Sincroniza(fd)))
    iErro = errno;
  if (iErro == 0 && iNovo < iAntigo) {
    // Set before the cut is tried, so a failed cut or sync also restores the tail.
    bCortado = true;
    if (Repete([&] { return ftruncate(fd, off_t(iNovo)); }) != 0 || !Sincroniza(fd))
      iErro = errno;
  }
  if (iErro == 0)
    return {};
  // Reserving kept the size, so there is nothing to undo.
  if (iEscrito == 0 && !bCortado)
    return MotivoDoSistema(iErro);
  // The old bytes written over, and those past the new length where the file was cut.
  qint64 iReposto = 0;
  // Old 100 bytes, new 150, refused after 120: 100 are put back and the cut drops the other 20.
  // Old 100, new 60, refused at the cut: 0-59 are put back, then 60-99.
  const bool bReposto = EscreveEm(fd, baAntigo, 0, std::min(iEscrito, iAntigo), iReposto) &&
                        (!bCortado || EscreveEm(fd, baAntigo, iNovo, iAntigo - iNovo, iReposto)) &&
                        Repete([&] { return ftruncate(fd, off_t(iAntigo)); }) == 0;
  if (bReposto && Sincroniza(fd))
    return MotivoDoSistema(iErro);
  return MotivoDoSistema(iErro) +
         (bReposto ? QStringLiteral("; o conteúdo anterior foi reposto, mas o disco não confirmou a gravação: ")
                   : QStringLiteral("; o conteúdo anterior não pôde ser reposto: ")) +
         MotivoDoSistema(errno);
}

} // namespace GravacaoArquivo

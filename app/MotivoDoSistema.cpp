/*
 * Translates a system error number into a Portuguese reason to show the user. The usual file
 * errors have a fixed text, and any other number falls to a general text built from its symbolic
 * name and the C library's description. The number comes as an argument, so a caller must save
 * errno before another call changes it.
 */
#include "app/GravacaoArquivo.h"

#include <cerrno>
#include <cstring>

QString MotivoDoSistema(int iErro)
{
  switch (iErro) {
  case EACCES: return QStringLiteral("permissão negada");
  case EPERM: return QStringLiteral("operação não permitida");
  case EROFS: return QStringLiteral("o sistema de arquivos só permite leitura");
  case EDQUOT: return QStringLiteral("a cota de disco do usuário se esgotou");
  case EFBIG: return QStringLiteral("o arquivo passa do tamanho máximo permitido");
  case ENOSPC: return QStringLiteral("não há espaço livre no disco");
  case EIO: return QStringLiteral("erro de leitura ou gravação no disco");
  case EEXIST: return QStringLiteral("o arquivo já existe");
  case ENOENT: return QStringLiteral("o arquivo ou a pasta não existe");
  case ENOTDIR: return QStringLiteral("uma parte do caminho não é uma pasta");
  case EISDIR: return QStringLiteral("é uma pasta, não um arquivo");
  case ENAMETOOLONG: return QStringLiteral("o nome do arquivo é longo demais");
  case ELOOP: return QStringLiteral("ligações simbólicas demais no caminho");
  case EMFILE: return QStringLiteral("o programa tem arquivos abertos demais");
  case ENFILE: return QStringLiteral("o sistema tem arquivos abertos demais");
  case ENOMEM: return QStringLiteral("memória insuficiente");
  case ETXTBSY: return QStringLiteral("o arquivo é um programa em execução");
  case EBUSY: return QStringLiteral("o arquivo ou o dispositivo está em uso");
  // rename reports this, since it cannot move a file between file systems.
  case EXDEV: return QStringLiteral("a origem e o destino estão em sistemas de arquivos diferentes");
  // Opening a FIFO for writing without blocking gives this while nobody reads it.
  case ENXIO: return QStringLiteral("o dispositivo não responde, ou o pipe não tem leitor");
  case ENODEV: return QStringLiteral("o dispositivo não existe");
  case EBADF: return QStringLiteral("o arquivo não está aberto para esta operação");
  case EINVAL: return QStringLiteral("operação inválida para este arquivo");
  case EOPNOTSUPP: return QStringLiteral("o sistema de arquivos não permite esta operação");
  case ENOSYS: return QStringLiteral("o sistema não oferece esta operação");
  // On Linux EWOULDBLOCK has this same value, as ENOTSUP has that of EOPNOTSUPP; a case for either
  // would be a duplicate and not compile.
  case EAGAIN: return QStringLiteral("o recurso está ocupado no momento");
  case EINTR: return QStringLiteral("a operação foi interrompida");
  case EPIPE: return QStringLiteral("o leitor do pipe o fechou");
  case EMLINK: return QStringLiteral("o arquivo tem ligações demais");
  case ENOLCK: return QStringLiteral("o sistema de arquivos não oferece mais travas");
  case ESTALE: return QStringLiteral("o arquivo da rede não vale mais (removido no servidor)");
  case ETIMEDOUT: return QStringLiteral("o tempo de espera se esgotou");
  default: break;
  }
  // Null for a number the C library does not know; the number itself then takes the name's place.
  // ECONNREFUSED is written by name.
  const char* sNome = strerrorname_np(iErro);
  // Both texts go in by one arg call, so a percent sign in the first is not taken for a
  // placeholder.
  return QStringLiteral("erro %1 do sistema (%2)")
      .arg(sNome ? QString::fromLatin1(sNome) : QString::number(iErro), QString::fromLocal8Bit(strerror(iErro)));
}

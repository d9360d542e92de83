#pragma once
// A process that does not see /proc, for a child process (EmProcessoFilho, TextosDoFilho): a mount
// namespace of its own, /proc hidden under an empty tmpfs there (the system then gives a file
// without a name, or one in memory, no name a library could open). The rest of the machine still
// sees /proc. False when it cannot be made (needs CAP_SYS_ADMIN).

#include <sched.h>
#include <sys/mount.h>

inline bool EscondeProc()
{
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", "/proc", "tmpfs", 0, "size=4k") == 0;
}

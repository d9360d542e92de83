#pragma once
// What a file being written (TArquivoNovo) holds, shared by its two roads: the new file beside
// the old one (GravacaoArquivo.cpp) and the write in place (GravacaoArquivoNoLugar.cpp).

#include "app/GravacaoArquivo.h"

#include <QByteArray>
#include <QIODevice>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace GravacaoArquivo {

// A file written in place keeps its old bytes in memory, and gathers the new ones there, up to
// this size.
constexpr qint64 iLimiteNoLugar = 32 * 1024 * 1024;

struct TDadosArquivoNovo
{
  // The new bytes of a file written in place, gathered in memory up to iLimiteNoLugar.
  class TBytesNoLugar : public QIODevice
  {
  public:
    QByteArray ba;

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* p, qint64 n) override;
  };

  enum class TModo { AoLado, NoLugar, Dispositivo };

  QString sArquivo; // as the caller names it
  TLeituraArquivo Leitura;
  TModo Modo = TModo::AoLado;
  QByteArray baNome;         // the name in its folder (a link's target's)
  int iPasta = -1;           // the folder; only a path (O_PATH) when the user may not read it
  int iErroPasta = 0;        // why the folder could not be opened for reading (it is then not synced)
  bool bExistia = false;     // a file stood under the name
  struct stat Anterior = {}; // and this was it
  int fd = -1;
  bool bSemNome = false;              // the new file has no name yet (O_TMPFILE)
  QByteArray baVaga;                  // the hidden name it has beside the old one
  std::unique_ptr<QIODevice> Escrita; // fd, as a device (TDescritor)
  TBytesNoLugar NoLugar;              // in place: the new bytes
  QByteArray baAntigo;                // in place: the old ones

  ~TDadosArquivoNovo();

  // Closes and removes what was begun (closing the file lets its lock go).
  void Descarta();

  // "." + the name + the mark, the name cut where a suffix of iSufixo letters would pass NAME_MAX.
  QByteArray PrefixoVaga(qsizetype iSufixo) const;
  // The hidden name of the fixed ones (i < iVagas) or, past them, one with random letters.
  QByteArray Vaga(int i) const;
  // A hidden name a writer left: a regular file of this user or of the file's owner that no
  // writer holds (a writer holds its file locked until it has its name) is removed. True when the
  // name is free now.
  bool RemoveVagaAbandonada(const QByteArray& baVagaI) const;
  // The hidden names with random letters writers left in the folder (read when the user may).
  void RemoveVagasSorteadasAbandonadas() const;
  // Gives the new file a hidden name: fToma takes the name it is given (0) or answers why not
  // (errno; EEXIST when another entry holds it). The fixed names first, one a writer left removed
  // when it is wanted; then, where all are held, random ones. False, with errno, when none is
  // taken.
  bool TomaVaga(const std::function<int(const QByteArray&)>& fToma);
  // The new file beside the destination: without a name, or under a hidden one of its own
  // (created exclusively), locked while it is being written. Readable by its owner alone until it
  // takes the place of a file whose owner, group and mode it then takes; a new one is made as the
  // umask lets, or for its owner alone. -1, with errno, when the folder takes no file.
  int CriaAoLado();
  // The owner, group and mode of the file replaced; false when the owner cannot be kept (the
  // system lets only the superuser give a file away), nor the group where the mode gives it
  // something, or the mode (a file system that keeps no mode of its own refuses every change, and
  // its files all have the same).
  bool TomaDonoEModo();
  // The new file, whole and synced, under its name: linked straight to it when it is new,
  // otherwise linked beside and renamed over the old one. False, with errno, when it is not there.
  bool DaONome();

  // The file itself, opened to be written in place, held against the other writers of this
  // program (who wait), and its old bytes read; an empty text when it is, the reason otherwise.
  // iErroAoLado is why it could not be replaced.
  QString AbreNoLugar(int iErroAoLado);
  // The new bytes over the old ones: the room they need reserved first (the size kept), written,
  // synced, and only then the file cut to their length and synced again. Refused at any step, the
  // old bytes changed are put back with the old length, and synced. An empty text when the file
  // holds the new ones, the reason otherwise.
  QString GravaNoLugar();
};

} // namespace GravacaoArquivo

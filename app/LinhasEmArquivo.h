#pragma once
// A growing list of text lines kept outside the process's memory: each line is appended (as
// UTF-8) to a temporary file that has no name in any folder (the system takes it away when the
// list goes, or when the process ends however it ends), and read back by its number. What stays
// in memory is the start of each line (8 bytes a line) and one read block, so a list of any
// length costs the process almost nothing per line: a run's log over a backlog of invoices.
//
// Lines keep every character, line breaks included. When the temporary folder takes no such
// file, the lines go on in memory. A write the file refuses (a full disk) leaves there the lines it
// holds, and the refused line and those after it go on in memory: a refusal costs no read of the
// log. A line the file does not give back whole (a read the system refuses, a file cut short) keeps
// its number but is lost: read, it is an error that names it.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class TLinhasEmArquivo
{
public:
  TLinhasEmArquivo() = default;
  ~TLinhasEmArquivo();
  TLinhasEmArquivo(const TLinhasEmArquivo&) = delete;
  TLinhasEmArquivo& operator=(const TLinhasEmArquivo&) = delete;

  void Adiciona(const QString& sLinha);
  qsizetype Tamanho() const { return qsizetype(vPvInicios.size()); }
  bool Vazia() const { return vPvInicios.empty(); }
  // Line i (0-based); empty for a number out of the list. A line the file does not give back
  // whole (a read the system refuses, a file cut short) is no line: nullopt, with the reason,
  // which names the line, in psErro.
  std::optional<QString> Linha(qsizetype i, QString* psErro = nullptr) const;
  // Empties the list (and its file).
  void Limpa();
  // The lines added now go to memory (no temporary file could take them, or it refused one).
  bool EmMemoria() const { return iPvArquivo < 0 || bPvArquivoRecusado; }

private:
  // The bytes [iInicio, iFim) of the lines; reads a block ahead, so that lines read in order
  // cost one read per block. nullopt, with the reason in sMotivo, when the file gives them not all.
  std::optional<QByteArray> Trecho(qint64 iInicio, qint64 iFim, QString& sMotivo) const;
  bool AbreArquivo();
  void FechaArquivo();

  std::vector<qint64> vPvInicios;  // where each line starts
  qint64 iPvFim = 0;               // bytes of every line
  int iPvArquivo = -1;             // the temporary file
  bool bPvArquivoRecusado = false; // it refused a line, or none could be had: the rest is in memory
  qint64 iPvNoArquivo = 0;         // the bytes of the lines the file holds, from the first line on
  QByteArray baPvMemoria;          // the bytes of the lines after them
  mutable QByteArray baPvBloco;    // the block read last, and where it starts
  mutable qint64 iPvInicioBloco = 0;
};

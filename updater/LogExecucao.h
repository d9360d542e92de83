#pragma once
// The run log of the working form: one outcome per line, in order, under a header that names
// the columns of the kind of run. The form shows it in its memo; the user saves it as a text
// file in the workstation's ANSI code page (Windows-1252) with CR LF line ends, or prints it.
// A scheduled run also names a file that receives each line as it is made (written through to
// the system at once), so that a run that is killed leaves the lines it got to.
//
// The lines are kept once, outside the process's memory (app/LinhasEmArquivo.h), and read back
// to be shown, saved or printed: a run over many invoices does not grow with its log.

#include "app/LinhasEmArquivo.h"
#include "db/OutraEstacao.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QIODevice;

// Kinds of items of a run (the form's "Tipo" choice).
enum TTipoItens { tiPecas = 0, tiVeiculos = 1, tiServicos = 2 };

inline const QString sCabecalhoLogNotas =
    QStringLiteral("Nota/Transação       Chave NFe                                  Mensagem");
inline const QString sCabecalhoLogServicos = QStringLiteral("Revenda/Nota/Transação      Mensagem");
// The header of the log for a kind of run.
inline QString CabecalhoLog(TTipoItens Tipo) { return Tipo == tiServicos ? sCabecalhoLogServicos : sCabecalhoLogNotas; }

// True for the line of an invoice updated without failure ("... OK." of the invoice update,
// "... - OK" of the services run).
inline bool LinhaSemErro(const QString& sLinha)
{
  return sLinha.endsWith(QLatin1String(" OK.")) || sLinha.endsWith(QLatin1String(" - OK"));
}

// The file name the save dialog proposes.
inline const QString sArquivoLogPadrao = QStringLiteral("AtualizaDadosXMLEntradaNota.log");
// The run log of a scheduled run: that name in the schedule's folder; in the current folder when
// the schedule's folder does not exist or the file cannot be written there; in the user's data
// folder when not in the current one either.
QString ArquivoLogAgendado(const QString& sPasta);

class TLogExecucao
{
public:
  TLogExecucao();
  ~TLogExecucao();
  TLogExecucao(const TLogExecucao&) = delete;
  TLogExecucao& operator=(const TLogExecucao&) = delete;

  void Limpa();
  // An outcome line: an error unless it tells an invoice updated (LinhaSemErro).
  void Adiciona(const QString& sLinha);
  // A line that informs (nothing found, where the run started or stopped): never an error.
  void AdicionaInformacao(const QString& sLinha);
  qsizetype Tamanho() const { return linhasPv.Tamanho(); }
  bool Vazio() const { return linhasPv.Vazia(); }
  // Line i (0-based), read back, as it is shown and printed; in place of a line that the log's
  // temporary file does not give back whole, the failure, which names it.
  QString Linha(qsizetype i) const;
  // The error lines, read back in order (Linha): what the printed error listing holds.
  QStringList LinhasDeErro() const;
  bool TemErro() const { return !vPvErros.empty(); }

  // Header of the kind of run.
  QString Cabecalho = sCabecalhoLogNotas;
  // Told of each line added and of the log being emptied (the form's memo follows them).
  std::function<void(const QString&)> AoAdicionar;
  std::function<void()> AoLimpar;

  // Writes the file (replacing it), each line in Windows-1252 ended by CR LF; false, with the
  // reason in psErro, when it cannot be written whole: the system's (a full disk), or the line
  // the log could not read back. The file then keeps what it held.
  bool Salva(const QString& sArquivo, QString* psErro = nullptr);
  // True when the log is empty or every line is in a file (saved, or written as it came).
  bool Salvo() const { return bPvSalvo; }

  // From now on every line is appended to this file as it is added (AcrescentaArquivo), and
  // emptying the log empties the file; it starts with the lines the log holds (SubstituiArquivo). False, with the
  // reason in psErro, when the file cannot be written (the log goes on without it). An empty name stops it.
  bool DefineArquivo(const QString& sArquivo, QString* psErro = nullptr);

private:
  // Writes the lines as the saved file holds them to a device opened unbuffered; false, with the
  // reason in sMotivo, when a line cannot be read back or the device refuses a byte.
  bool EscreveLinhas(QIODevice& Destino, QString& sMotivo) const;

  TLinhasEmArquivo linhasPv;
  std::vector<qsizetype> vPvErros; // numbers of the error lines
  QString sPvArquivo;              // the file that receives each line; empty: none
  bool bPvSalvo = true;
};

#pragma once
// The run log of the working form: one outcome per line, in order, under a header that names
// the columns of the kind of run. The form shows it in its memo; the user saves it as a text
// file in the workstation's ANSI code page (Windows-1252) with CR LF line ends, or prints it.
// A scheduled run also names a file that receives each line as it is made (written through to
// the system at once), so that a run that is killed leaves the lines it got to.

#include "db/OutraEstacao.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;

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
  const QStringList& Linhas() const { return lPvLinhas; }
  bool Vazio() const { return lPvLinhas.isEmpty(); }
  // The error lines, in order: what the printed error listing holds.
  const QStringList& LinhasDeErro() const { return lPvErros; }

  // Header of the kind of run.
  QString Cabecalho = sCabecalhoLogNotas;
  // Told of each line added and of the log being emptied (the form's memo follows them).
  std::function<void(const QString&)> AoAdicionar;
  std::function<void()> AoLimpar;

  // The lines as the saved file holds them: Windows-1252, each line ended by CR LF.
  QByteArray TextoArquivo() const;
  // Writes the file (replacing it); false with the reason in psErro when it cannot be written.
  bool Salva(const QString& sArquivo, QString* psErro = nullptr);
  // True when the log is empty or every line is in a file (saved, or written as it came).
  bool Salvo() const { return bPvSalvo; }

  // From now on every line is appended to this file as it is added, and emptying the log
  // empties the file; it starts with the lines the log holds. False, with the reason in psErro,
  // when the file cannot be written (the log goes on without it). An empty name stops it.
  bool DefineArquivo(const QString& sArquivo, QString* psErro = nullptr);

private:
  void EscreveArquivo(const QByteArray& baTexto);

  QStringList lPvLinhas;
  QStringList lPvErros;
  std::unique_ptr<QFile> pPvArquivo;
  bool bPvSalvo = true;
};

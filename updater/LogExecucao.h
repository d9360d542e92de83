#pragma once
// The run log of the working form: one outcome per line, in order, under a header that names
// the columns of the kind of run. The form shows it in its memo; the user saves it as a text
// file in the workstation's ANSI code page (Windows-1252) with CR LF line ends, or prints it.

#include <QString>
#include <QStringList>

#include <functional>

// Kinds of items of a run (the form's "Tipo" choice).
enum TTipoItens { tiPecas = 0, tiVeiculos = 1, tiServicos = 2 };

inline const QString sCabecalhoLogNotas =
    QStringLiteral("Nota/Transação       Chave NFe                                  Mensagem");
inline const QString sCabecalhoLogServicos = QStringLiteral("Revenda/Nota/Transação      Mensagem");
// The header of the log for a kind of run.
inline QString CabecalhoLog(TTipoItens Tipo) { return Tipo == tiServicos ? sCabecalhoLogServicos : sCabecalhoLogNotas; }

// The file name the save dialog proposes.
inline const QString sArquivoLogPadrao = QStringLiteral("AtualizaDadosXMLEntradaNota.log");

class TLogExecucao
{
public:
  void Limpa();
  void Adiciona(const QString& sLinha);
  const QStringList& Linhas() const { return lPvLinhas; }
  bool Vazio() const { return lPvLinhas.isEmpty(); }

  // Header of the kind of run.
  QString Cabecalho = sCabecalhoLogNotas;
  // Told of each line added and of the log being emptied (the form's memo follows them).
  std::function<void(const QString&)> AoAdicionar;
  std::function<void()> AoLimpar;

  // The lines as the saved file holds them: Windows-1252, each line ended by CR LF.
  QByteArray TextoArquivo() const;
  // Writes the file (replacing it); false with the reason in psErro when it cannot be written.
  bool Salva(const QString& sArquivo, QString* psErro = nullptr) const;

private:
  QStringList lPvLinhas;
};

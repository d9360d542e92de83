#pragma once
// A text export: lines in the workstation's ANSI code page (CodificaWindows1252), each ended by
// CR LF, written through TArquivoNovo: the file takes its place whole when closed; refused midway
// (a full disk), the file before stays as it was. A refusal raises std::runtime_error with
// MensagemGravacao (the file's name and the system's reason), before any "gerado".

#include "app/GravacaoArquivo.h"

#include <QString>

class TArquivoTextoAnsi
{
public:
  // bAcrescenta: the lines follow what the file holds (the whole is still written anew, so a
  // refusal leaves the file as it was).
  explicit TArquivoTextoAnsi(const QString& sArquivo, bool bAcrescenta = false);

  // False, with Erro(), when the file cannot be made (or what it holds cannot be read); a line
  // written then raises that refusal.
  bool Abre();
  void AbreOuFalha();
  void WriteLn(const QString& sLinha);
  // Puts the file in its place.
  void Fecha();
  // MensagemGravacao of the refusal.
  const QString& Erro() const { return arq.Erro(); }

private:
  [[noreturn]] void Falha() const;

  const QString sPvArquivo;
  const bool bPvAcrescenta;
  TArquivoNovo arq;
  bool bPvAberto = false;
};

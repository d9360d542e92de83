/*
 * Writes encoded lines to the new file behind arq. bPvAberto guards the sequence: Abre sets it,
 * WriteLn and Fecha require it, and a refusal or Fecha clears it, so open first and close last.
 */
#include "ui/ArquivoTextoAnsi.h"

#include "app/LeituraArquivo.h"

#include "ui/CodificacaoAnsi.h"

#include <QFileInfo>
#include <QIODevice>

#include <stdexcept>

TArquivoTextoAnsi::TArquivoTextoAnsi(const QString& sArquivo, bool bAcrescenta)
    : sPvArquivo(sArquivo), bPvAcrescenta(bAcrescenta), arq(sArquivo)
{}

bool TArquivoTextoAnsi::Abre()
{
  bPvAberto = arq.Abre();
  QString sMotivo;
  if (bPvAberto && bPvAcrescenta && QFileInfo(sPvArquivo).isFile() &&
      !CopiaConteudo(sPvArquivo, arq.Destino(), sMotivo)) {
    arq.Recusa(sMotivo);
    bPvAberto = false;
  }
  return bPvAberto;
}

void TArquivoTextoAnsi::AbreOuFalha()
{
  if (!Abre())
    Falha();
}

void TArquivoTextoAnsi::WriteLn(const QString& sLinha)
{
  if (!bPvAberto)
    Falha();
  if (!EscreveTudo(arq.Destino(), CodificaWindows1252(sLinha) + "\r\n")) {
    arq.Recusa(arq.Destino().errorString());
    bPvAberto = false;
    Falha();
  }
}

void TArquivoTextoAnsi::Fecha()
{
  // Conclui runs only while the file is open; a second Fecha, or one after a refused line, raises.
  const bool bGravou = bPvAberto && arq.Conclui();
  bPvAberto = false;
  if (!bGravou)
    Falha();
}

void TArquivoTextoAnsi::Falha() const { throw std::runtime_error(arq.Erro().toStdString()); }

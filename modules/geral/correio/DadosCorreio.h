#pragma once
// The mailbox datasets of the internal mail: cdsMensagemRec (the GER_MENSAGEM rows received by
// the parameter Usuario since the parameter DataIni, with the sender's login ENVIADOPOR) and
// cdsMensagemEnv (the rows sent by Usuario, with the recipient's login ENVIADOPARA). Both carry
// the calculated LIDA ("N" while SITUACAO is "N", "S" otherwise) and CAIXA, the folder a row
// shows in ("E" Entrada, "L" Lixeira, "V" Enviados, empty nowhere), which the mailbox grids
// filter on. Posts are applied by their callers; inserts and changes go to the change log.
//
// One set lives with the general module (Do), so the datasets survive the mailbox window.

#include "db/ClientDataSet.h"

#include <QObject>

class TdmGeral;

class TDadosCorreio : public QObject
{
  Q_OBJECT
public:
  TDadosCorreio(TdmGeral& geral);
  // The general module's set, created on first use.
  static TDadosCorreio& Do(TdmGeral& geral);

  TClientDataSet* cdsMensagemRec;
  TClientDataSet* cdsMensagemEnv;

  // Closes, sets DataIni and Usuario and opens.
  static void Abre(TClientDataSet* cds, const QDateTime& dDataIni, int iUsuario);

private:
  TClientDataSet* Cria(const QString& sNome, const QString& sComando, const char* sLogin);
  TdmGeral& geralPv;
};

#pragma once
// What the download keeps of a received NF-e, read by the document model's reader (kept apart
// from the application object's header, whose property macros the model redefines).

#include <QDateTime>
#include <QString>

struct TDadosNotaRecebida
{
  int iNumero = 0;
  int iSerie = 0;
  QDateTime dtEmissao;
  double dValor = 0;
  QString sCnpjEmitente, sIEEmitente, sNomeEmitente;
};

// Reads the NF-e text with XMLParaNota; False with the reader's error text when it cannot.
bool LeNotaRecebida(const QString& sXml, TDadosNotaRecebida& dados, QString& sErro);

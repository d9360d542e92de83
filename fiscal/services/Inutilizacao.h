#pragma once
// TInutilizaNfe: the voiding of a range of NF-e numbers that were never used. Executa writes the
// infInut element (MontaXMLInutilizacao) and hands it to the fiscal library, which wraps it in
// the inutNFe request, signs it with the dealership's certificate and sends it; from the answer
// it assembles the processed voiding document (XmlInutilizacao).

#include "fiscal/services/NfeObjeto.h"

class TInutilizaNfe : public TNfeObjeto
{
public:
  using TNfeObjeto::TNfeObjeto;
  bool Executa();

  // The infInut element; xJust is escaped by the writer.
  QString MontaXMLInutilizacao() const;

  QString urlInutilizacao;
  // Keeps the last two digits of the year (2024 becomes 24).
  int ano() const { return Fano; }
  void Setano(int Valor) { Fano = QString::number(Valor).right(2).toInt(); }
  int modNF = 0;
  int serie = 0;
  double nNFIni = 0;
  double nNFFin = 0;
  QString xJust;
  // "ID" without the prefix: state, year, CNPJ, model, series and the two numbers (41 digits).
  QString ChaveDeAcesso() const;

  QString Protocolo() const { return FProtocolo; }
  QDateTime DtHrRecebimento() const { return FDtHrRecebimento; }
  QString XmlInutilizacao;

private:
  int Fano = 0;
  QString FProtocolo;
  QDateTime FDtHrRecebimento;
};

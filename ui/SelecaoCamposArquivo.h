#pragma once
// The field choice of the report exports, shared by the modules that export reports to text.

#include <QString>

#include <functional>

class TClientDataSet;
class TfrmBuscaUmRegistro;

// Lists the fields of dtsTabela (except those whose constraint message is "NAO MOSTRA" and the
// "QUEBRA..." ones) in cdsCampos (ORDEM, CAMPO; open) and offers them in a multiple-choice search
// dialog titled "Selecione os Campos " + NomeTabela, ticking those Selecionado answers True for;
// Exibe shows the dialog (unset: exec). Answers the chosen names quoted and joined by commas
// ('A','B'), or "Cancelou" when the user cancelled.
QString SelecionaCamposArquivo(TClientDataSet* dtsTabela, TClientDataSet* cdsCampos, const QString& NomeTabela,
                               const std::function<bool(const QString&)>& Selecionado,
                               const std::function<int(TfrmBuscaUmRegistro&)>& Exibe);

#pragma once
// Pieces the CRM operations of the general module share: bound statements on the shared
// connection, the silent stop after a message, the update-conflict test of the round robin and
// the date texts that cross the module halves.

#include <QDate>
#include <QString>
#include <QVariantMap>

class TDBXCallback;
class TdmConexao;
class TResultadoConsulta;

namespace Crm {

// Runs a statement with its ":NAME" values bound by name (names the text does not hold are
// left out); answers the rows affected. Database errors raise EDatabaseError.
int Executa(TdmConexao& con, const QString& sComando, const QVariantMap& mValores = {});
// USUARIO, DEPARTAMENTO and NRO_CONTATOS of a salesperson (no row when there is none).
TResultadoConsulta Vendedor(TdmConexao& con, int iEmpresa, int iRevenda, int iVendedor);
// Puts the mouse cursor back to the arrow (a screen may have set the hourglass).
void CursorPadrao();
// Sends "mtError#$#" + the message through the callback and stops with EOperacaoCancelada.
[[noreturn]] void Aborta(TDBXCallback* cbPfMensagem, const QString& sMensagem);
// Whether a database error says another transaction holds or has just changed the row (or
// inserted the same key): a new transaction may succeed.
bool EhConflito(const QString& sErro);
// A date text as it crosses the halves ("dd/mm/yyyy", a time after it ignored); an empty text
// gives an invalid date; any other text raises std::invalid_argument.
QDate DataDoTexto(const QString& sData);
// The date as that text ("" for an invalid date).
QString TextoDaData(const QDate& dData);

} // namespace Crm

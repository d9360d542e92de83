#pragma once
// Statements of the parts inventory lists beyond the own stock: parts of third parties held by
// the dealership, parts of the dealership held by third parties (workshop shipments, transactions
// that do not move stock, transfers, outside warehouses) and the parts of a fulfilment
// operation. Only the SQL text is built; the report runs it. Every text a caller hands in is
// checked against its domain (std::invalid_argument otherwise).

#include <QString>

#include <functional>

class TAplicacao;
class TdmConexao;

// Filters shared by the three lists.
struct TFiltroPecasSQL
{
  int pEmpresa = 0;
  QString pRevenda;     // dealership code or comma list of codes
  int pItemEstoque = 0; // one part; below 1 all
  QString pDataInicial; // date literals of the period, as DataPSql writes them
  QString pDataFinal;
  QString PGrupos; // part groups; with them the brands PMarcas filter too
  QString PMarcas;
  int PPItem = 0; // part range; 0 no bound
  int PUItem = 0;
  QString PTabela;        // "<table> PIR" giving retained ICMS and stock value; empty PEC_ITEM_REVENDA
  QString PAnoeMesTabela; // " AND PIR.<column> = <value>" conditions of that table
  QString sPfPecas;       // comma list of part codes
};

class TMontaSQLPecasTerceiros
{
public:
  TMontaSQLPecasTerceiros(TAplicacao& apl, TdmConexao& con) : apl(apl), con(con) {}

  // Parts of third parties in the dealership: with pMostrarPT "P" only the entries still
  // pending (less the quantities returned), otherwise every holding movement signed by its
  // direction; PBalcao adds the counter lines.
  QString MontaSQLQtdPecasPertenceTerceiros(const TFiltroPecasSQL& filtro, const QString& pMostrarPT, bool PBalcao);
  // Parts of the dealership with third parties at the end of the period (or now).
  QString MontaSQLQtdPecasTerceiros(const TFiltroPecasSQL& filtro, int PAno, int PMes, bool PConsideraTransfTerceiros);
  // Parts handled by the fulfilment operation of subtype pTipoFulfillment.
  QString MontaSQLQtdFulfillment(const TFiltroPecasSQL& filtro, const QString& pTipoFulfillment);

  // Cache of MontaSQLQtdPecasTerceiros: refreshed when the company or dealership text changes.
  int EmpresaA = -1;
  QString RevendaA = QStringLiteral("-1");
  QString sPvTransacoes_Fora;

private:
  // TRANSACOES_NAO_MOVIMENTA of the current dealership as a quoted list ('T1','T2').
  QString ObtemTransacoesNaoConsiderar();
  QString ParametroPecas(const QString& sColuna);

  TAplicacao& apl;
  TdmConexao& con;
};

// The blank-separated transaction types of the parameter, up to the first empty field, each
// quoted and joined by commas.
QString ListaTransacoesNaoConsiderar(const QString& sParametro);

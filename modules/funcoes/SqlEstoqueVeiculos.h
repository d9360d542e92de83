#pragma once
// Statements of the vehicle stock reports: the own vehicles in stock now or at a past inventory
// date (with their book cost, entry CFOP, CEST and payment situation) and the vehicles held for
// or with third parties at a date. Only the SQL text is built, in the suite's dialect with the
// date and concatenation expressions of the database kind; the report runs it. The builder keeps
// what its last MontaSQL chose (ordering, dialect expressions, book-cost columns), which
// MontaSQLQtdVeicTerceiros reads. Lists and literals callers hand in are checked against their
// domain (std::invalid_argument otherwise).

#include <QDate>
#include <QString>

class TAplicacao;

struct TParametrosMontaSQL
{
  int iPfEmpresa = 0;
  QString sPfRevendas;    // comma list of dealership codes
  int iPfSelecao = 0;     // 0 vehicle, 1 chassis, 2 entry date, 3 situation first; other: keep
  int iPfTipoVeiculo = 2; // 0 new, 1 used, other both
  bool bPfSituacaoPagar = false;
  bool bPfIdentificacao = false;
  bool bPfDatasPassadas = false; // position at tPfDataInventario
  QDate tPfDataInventario;
  QString sPfTipoTransacao; // history: transaction types (quoted list)
  QString sPfSituacoes;
  QString sPfCategoriaVeiculo;
  QString sPfModelos;
  bool bPfOrdenar = false;
  bool bPfSituacaoPagarReferencia = false; // payments up to the inventory date only
  bool bPfConsideraDespesas = false;
  QString sPfCategoriaVeiculoDesconsiderar;
  QString sPfOutrasMarcas; // "N" own brand, other non-empty text other brands, empty all
  QString sPfVeiculos;     // comma list of vehicle codes
  bool bPfRevendaBiMarca = false;
  QString sPfMarca;    // CITR, CITR_OUTROS, PEUG, PEUG_OUTROS
  bool bCat42 = false; // movements strictly before the date (stock at the start of the day)
  bool bPfDesconsideraServicos = false;
  QString sPfComb;
  QString sPfFamilia;
};

class TMontaSQLVeiculos
{
public:
  // The dialect follows the application's database kind at each call.
  explicit TMontaSQLVeiculos(const TAplicacao& apl) : apl(apl) {}

  QString MontaSQL(const TParametrosMontaSQL& p);
  // The internal workshop services done on the vehicle since its latest entry; "0" when the
  // last MontaSQL was not asked to subtract them. Arguments are SQL expressions of the caller.
  QString DesconsideraServicos(const QString& pEmpresa, const QString& pRevenda_Origem, const QString& pChassi) const;
  // PDataIniTerc, PDataFimTerc and PSQLValCustoContabil are accepted and not used.
  QString MontaSQLQtdVeicTerceiros(int PEmpresa, const QString& PRevenda, const QString& PTransaPoderTerceiros,
                                   const QString& PDataInvVeiculo, const QString& PDataIniTerc,
                                   const QString& PDataFimTerc, const QString& PSQLValCustoContabil,
                                   const QString& PIndicaPropriedade, const QString& sPfVeiculos);

  bool bPbMontaSQLMostraMarca = false;
  QString sPbSQLValCustoContabil;

private:
  // Book cost of the vehicle at the date literal sData, per vehicle line MV.
  QString CustoContabilNaData(const QString& sData, bool bDespesas) const;
  QString TextoData(const QString& sColuna) const;
  QString Concatena(const QStringList& lPartes) const;

  const TAplicacao& apl;
  QString sBancoDados; // of the call being built
  bool bPvConsideraDespesas = false;
  bool bPvDesconsideraServicos = false;
  QString sPvOrdem;
  QString sPvDtaEntr;
  QString sPvDtaEntrSai;
  QString sPvTipo;
  QString sPvTipo1;
  QString sPvDados;
  QString sPvSQLValCustoContabilGoupBy;
};

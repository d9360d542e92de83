#pragma once
// Cost and profit of a vehicle by its cost formula, as SQL expressions for the caller's sales
// and stock queries. vcr_proposta and vcr_veiculo are the aliases of the caller's proposal and
// vehicle tables (plain identifiers; anything else is refused with std::invalid_argument).
// Until the proposal's costing is calculated the vehicle's current costing rows count; after it,
// only the rows frozen for that proposal.

#include <QString>

QString MontaSQLValorCustoHistorico(const QString& vcr_proposta, const QString& vcr_veiculo);
QString MontaSQLValorCustoPresente(const QString& vcr_proposta, const QString& vcr_veiculo);
QString MontaSQLValorLucroBruto(const QString& vcr_proposta, const QString& vcr_veiculo);
// Contribution margin: inactive lines count, lines of kind 'B' and 'C' never do.
QString MontaSQLValorLucroGerencial(const QString& vcr_proposta, const QString& vcr_veiculo);
// The proposal's present sale value, else the vehicle's, else 0.
QString MontaSQLValorPresenteVenda(const QString& vcr_proposta, const QString& vcr_veiculo);

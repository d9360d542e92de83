/*
 * Gives report code a single place to ask for the SQL text of vehicle stock, vehicle cost and
 * third-party parts. Requests go three ways: to the vehicle builder, to the parts builder, or to
 * free functions of the same name that take all they need as arguments. The two builders live as
 * long as the object and keep state between calls, so the order of calls on one object can matter.
 * The methods here hand over their arguments and return the answer; the one that changes something
 * first is the MontaSQL overload that takes a dealership number.
 */
#pragma once
// The stock, cost and parts statements of the reports built by the general-functions module's
// client half (TdmFuncoesGerais, FuncoesGerais.h) (SQL text only).

#include "modules/funcoes/FuncoesGeraisParte.h"
#include "modules/funcoes/RateioLote.h"
#include "modules/funcoes/SqlCusteioVeiculo.h"
#include "modules/funcoes/SqlEstoqueVeiculos.h"
#include "modules/funcoes/SqlPecasTerceiros.h"

// The virtual base lets a class that combines several such parts hold one TParteFuncoes between
// them. That base is constructed by the most derived class, not by this one.
class TFuncoesGeraisSqlRelatorios : public virtual TParteFuncoes
{
public:
  // the state their calls share: ordering and dialect of the last MontaSQL, the parameter cache)
  TMontaSQLVeiculos& SqlVeiculos() { return sqlVeiculos; }
  // Hands out the member itself, not a copy: what a caller changes through it is seen by the parts
  // methods below, and the reference is valid only while this object lives.
  TMontaSQLPecasTerceiros& SqlPecasTerceiros() { return sqlPecasTerceiros; }
  QString MontaSQL(const TParametrosMontaSQL& p) { return sqlVeiculos.MontaSQL(p); }
  // The parameters are taken by value, so overwriting the dealership list leaves the caller's set
  // untouched. With iPfRevenda 3 the list becomes "3", whatever it held before.
  QString MontaSQL(int iPfRevenda, TParametrosMontaSQL p)
  {
    p.sPfRevendas = QString::number(iPfRevenda);
    return sqlVeiculos.MontaSQL(p);
  }
  QString DesconsideraServicos(const QString& pEmpresa, const QString& pRevenda_Origem, const QString& pChassi) const
  {
    return sqlVeiculos.DesconsideraServicos(pEmpresa, pRevenda_Origem, pChassi);
  }
  QString MontaSQLQtdVeicTerceiros(int PEmpresa, const QString& PRevenda, const QString& PTransaPoderTerceiros,
                                   const QString& PDataInvVeiculo, const QString& PDataIniTerc,
                                   const QString& PDataFimTerc, const QString& PSQLValCustoContabil,
                                   const QString& PIndicaPropriedade, const QString& sPfVeiculos)
  {
    return sqlVeiculos.MontaSQLQtdVeicTerceiros(PEmpresa, PRevenda, PTransaPoderTerceiros, PDataInvVeiculo,
                                                PDataIniTerc, PDataFimTerc, PSQLValCustoContabil, PIndicaPropriedade,
                                                sPfVeiculos);
  }
  QString MontaSQLValorCustoHistorico(const QString& P, const QString& V) const
  {
    // The leading :: is needed here and in the similar methods below: without it the name would
    // find this member first and the call would recurse without end.
    return ::MontaSQLValorCustoHistorico(P, V);
  }
  QString MontaSQLValorCustoPresente(const QString& P, const QString& V) const
  {
    return ::MontaSQLValorCustoPresente(P, V);
  }
  QString MontaSQLValorLucroBruto(const QString& P, const QString& V) const { return ::MontaSQLValorLucroBruto(P, V); }
  QString MontaSQLValorLucroGerencial(const QString& P, const QString& V) const
  {
    return ::MontaSQLValorLucroGerencial(P, V);
  }
  QString MontaSQLValorPresenteVenda(const QString& P, const QString& V) const
  {
    return ::MontaSQLValorPresenteVenda(P, V);
  }
  TCamposTabelaDetalhe GeraCamposParaTabelaDetalhe(const TValoresItemLote& v) const
  {
    return ::GeraCamposParaTabelaDetalhe(v);
  }
  QString MontaSQLQtdPecasPertenceTerceiros(const TFiltroPecasSQL& f, const QString& pMostrarPT, bool PBalcao)
  {
    return sqlPecasTerceiros.MontaSQLQtdPecasPertenceTerceiros(f, pMostrarPT, PBalcao);
  }
  QString MontaSQLQtdPecasTerceiros(const TFiltroPecasSQL& f, int PAno, int PMes, bool PConsideraTransfTerceiros)
  {
    return sqlPecasTerceiros.MontaSQLQtdPecasTerceiros(f, PAno, PMes, PConsideraTransfTerceiros);
  }
  QString MontaSQLQtdFulfillment(const TFiltroPecasSQL& f, const QString& pTipoFulfillment)
  {
    return sqlPecasTerceiros.MontaSQLQtdFulfillment(f, pTipoFulfillment);
  }

protected:
  // Protected, so the object exists only as a part of a derived class. The parts builder also
  // takes the connection, the vehicle builder only the application.
  TFuncoesGeraisSqlRelatorios(TAplicacao& apl, TdmConexao& con) : sqlVeiculos(apl), sqlPecasTerceiros(apl, con) {}

private:
  TMontaSQLVeiculos sqlVeiculos;
  TMontaSQLPecasTerceiros sqlPecasTerceiros;
};

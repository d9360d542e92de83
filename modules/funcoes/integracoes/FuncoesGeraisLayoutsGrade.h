#pragma once
// Grid layouts and published queries of the general-functions module's client half
// (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisLayoutsGrade : public virtual TParteFuncoes
{
public:
  void GravaPadraoGrid(int pUsuario, const QString& pUnit, TcxGridDBTableView* pView, int iLcPContador,
                       const QString& sLcPDesConfiguracao);
  void RestauraPadraoGrid(int pUsuario, const QString& pUnit, TcxGridDBTableView* pView, int pContador);
  bool PlublicaConsultaCxGrid(TCheckListBox* LstUsuarios, const QString& pFormulario, int PConsultaSalvar);
};

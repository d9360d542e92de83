#pragma once
// Lookups, parameter switches and small computations of the general-functions module's client half
// (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisConsultas : public virtual TParteFuncoes
{
public:
  // Texts of the company, dealership and brand pickers: a user with a group (PUsuario not 0)
  // sees only the dealerships where the menu PMenu is granted to him.
  QString BuscaEmpresaRevendaUsuario(int PMenu, int PUsuario);
  QString BuscaEmpresaRevendaUsuarioVendedorPadrao(int PMenu, int PUsuario);
  QString BuscaRevendaUsuario(int PMenu, int PUsuario);
  QString BuscaEmpresaUsuario(int PMenu, int PUsuario);
  QString BuscaMarcaUsuario(int PMenu, int PUsuario);
  // PSelecao "N": PMarca is a comma list of brands and the user is not considered.
  QString BuscaRevendaMarcaUsuario(int PMenu, int PUsuario, const QString& PMarca, const QString& PSelecao);
  QList<int> EmpresasDuplicacao(int PEmpresaOrigem) { return pPvServidor->EmpresasDuplicacao(PEmpresaOrigem); }
  QString PegaDescricaoCategoria(const QString& pTipoCategPeca) const;
  // Whether the menu is granted in the company and dealership; warns when it is not.
  bool PermissaoMenuLancamentos(int Menu, int Empresa, int Revenda, qint64 Titulo, const QString& Duplicata,
                                const QString& txtTipo, const QString& txtCaminho, const QString& txtTipoOrig);
  // Brand programmes of the current dealership. The FORD sales platform switch is read once
  // per run.
  bool UtilizaSalesForceFord();
  bool UtilizaAgendaOnlineFCA();
  bool UtilizaWebVeiculos();
  // The fiscal-printer program's code of the dealership's state, else of "SP", else "".
  QString RetornaCodigoMD5();
  // Field Campo (from 1) of the line split at Separador, without points; "" beyond the last.
  QString BuscaValorCampo(const QString& LinhaArq, const QString& Separador, int Campo) const;
  // The next entry number of the workshop contact's parts requests (1 for the first; 1, after
  // the error is shown, when the query fails).
  int BuscaProximoNroLancamento(int Contato);
  // Monthly average mileage since the sale, up to the processing date.
  int CalculaKmMedia(int KmAtual, const QDate& DtaVenda) const;
  // With BAlteraPeriodicidade the period kind ("H", "D", "M") and whole quantity are derived
  // from the two dates; then PDtaExclusaoAlt is the start plus that period. A quantity that is
  // no whole number throws std::invalid_argument.
  void CalculaTempo(const QDateTime& PDtaInclusao, const QDateTime& PDtaExclusao, bool BAlteraPeriodicidade,
                    QString& SPeriodicidade, QString& SQtdPeriodicidade, QDateTime& PDtaExclusaoAlt) const;

  // The web vehicles programme of a given company and dealership.
  bool UtilizaWebVeiculos(int pEmpresa, int pRevenda) { return pPvServidor->UtilizaWebVeiculos(pEmpresa, pRevenda); }

  // The user's GRUPO in GER_USUARIO; 0 when the user has none or does not exist.
  int BuscaGrupo(int PUsuario) { return pPvServidor->BuscaGrupo(PUsuario); }

private:
  QString sPvUtilizaSalesForce;
};

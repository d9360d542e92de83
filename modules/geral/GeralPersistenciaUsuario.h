#pragma once
// Per-user interface persistence of the general module's client half (TdmGeral, Geral.h): grid
// layouts and skins, export periods and screen snapshots, screen configuration files, grid text
// export and file services (GeralPersistencia*.cpp). Forms are given as their root object; their
// components are its named descendants (GeralPersistencia.h lists the controls that keep a value).

#include "modules/geral/GeralParte.h"

#include "platform/Skins.h"

class QTableView;
class TDatePicker;

class TGeralPersistenciaUsuario : public virtual TParteGeral
{
public:
  // Column layouts of a data grid (a QTableView over a TModeloDataSet; TDBGridZEP keeps its
  // fixed columns too) in GER_USUARIO_GRID, under the signed-in user, the upper-cased NomeUnit
  // and the upper-cased grid name, with bound values. LeGrid reads the rows of a form once and
  // keeps them until the next save or removal, or until another form is read; a read that fails
  // keeps its error (GetMensagemErro) and leaves the grid as designed.
  void LeGrid(const QString& NomeUnit, QTableView* XGrid);
  // Replaces the stored layout in one transaction (a failure keeps the previous one); nothing
  // for a blank NomeUnit.
  void SalvaGrid(const QString& NomeUnit, QTableView* XGrid);
  // Deletes the stored layout; a failure is shown and logged as the error notice.
  void RemoveGrid(const QString& NomeUnit, QTableView* XGrid);
  // Skins (Qt style sheets of the skin library): VerificaSkin after sign-in applies the user's
  // GER_USUARIO.SKIN; TrocaSkin("Padrão") switches skins off.
  void VerificaSkin();
  void TrocaSkin(const QString& pSkin);
  const QStringList& RetornaListaSkins() const { return sPvSkinList; }
  // The skin controller: the skin name ("UserSkin" while a user skin is in use) and the switch.
  QString SkinName() const { return sPvSkinNome; }
  bool UseSkins() const { return bPvUsaSkins; }
  std::shared_ptr<TSkins> Skins = std::make_shared<TSkins>();

  // Export periods (GER_PERIODO and its movements): a save with "F" (with the generated file),
  // "A", "C" or "G" (with a snapshot of the form's controls and grid datasets, and a change-log
  // row per changed control). One transaction per save; identifiers are read inside it.
  void SalvaPeriodo(int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataInicio, const QDate& pdDataFim,
                    const QString& psStatus, QObject* PForm, const QString& pArquivo, bool pExibeTela);
  // Writes the latest stored file of the period (or of a movement) into the folder and answers
  // its full name; empty when there is none. The stored name is reduced to a plain file name.
  QString BaixaArquivoPeriodo(int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataInicio,
                              const QDate& pdDataFim, const QString& pCaminhoArquivo);
  QString BaixaArquivoPeriodo(double pdID_PERIODO_MOVIMENTACAO, const QString& pCaminhoArquivo);
  QString BuscaSituacaoPeriodo(int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataInicio,
                               const QDate& pdDataFim);
  // Restores the form from the latest snapshot; answers the name of the last component visited.
  // A grid dataset whose stored rows cannot be read keeps its rows, and the user is told.
  QString CarregaConfTelaPeriodo(int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataInicio,
                                 const QDate& pdDataFim, QObject* PForm);
  // The generation date of an export screen ("Data da geração inválida." once per two checks).
  bool PeriodoOK(TDatePicker* DatePicker);

  // Screen configuration: a value of a screen text, a value put into a component (errors end it
  // silently, but for a dataset's rows that cannot be read: told, the rows kept), the restore
  // from the database or from a configuration file, and the file.
  static QString LeValor(const QString& ComponentName, const QString& Config);
  void ConfiguraComponente(QObject* Component, const QString& ValorComp, const QString& Config);
  void CarregaConfTelaPeriodoExt(int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataIni,
                                 const QDate& pdDataFim, QObject* PForm);
  void CarregaConfig(const QString& Arquivo, QObject* PForm, bool pExibeTela);
  void GravaConfig(const QString& Arquivo, int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataIni,
                   const QDate& pdDataFim, QObject* PForm, bool pExibeTela, bool pLimpaTabelas);

  // Text export of a grid's visible columns (";"-separated, a value holding ";" or a quote
  // written between double quotes), into the dealership's export folder or a chosen file.
  void GeraTexto(QTableView* grdAux, const QString& PArquivo);
  void GeraTexto(const QString& PExtensao, QTableView* grdAux, const QString& PArquivo);
  void GeraTexto(QTableView* grdAux, const QString& PArquivo, const QString& PDiretorio, const QString& pExtensao);
  QString ObterDirFotoVei(int pEmpresa);
  // Opens a document or address with the desktop (tests replace AbreNoShell).
  void ExecutaShell(const QString& pfComando);
  std::function<void(const QString&)> AbreNoShell;
  // A picture file as a JPEG of largura × altura into a blob field of the current record (left
  // in edit state).
  void ReduzImagemJPG(const QString& CaminhoArquivo, int altura, int largura, TClientDataSet* cds,
                      const QString& NomeCampo);

private:
  void CarregaSkinRecurso(const QString& sSkin, const QString& sRecurso);
  void AplicaSkin();
  QString SalvaTela(QObject* PForm, int iMovimentacao, const QString& sAnterior);
  std::unique_ptr<TClientDataSet> cdsPvLeGrid;
  QStringList sPvSkinList;
  QString sPvSkinNome;
  bool bPvUsaSkins = false;
  QString sPvFolhaSkin;
  // The unit whose grid layouts cdsPvLeGrid holds.
  QString sPvNomeUnitAnt;
};

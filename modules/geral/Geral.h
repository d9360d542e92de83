#pragma once
// TdmGeral: the client half of the general module pair. Created by the main window, it creates
// its server half in process, binds each of its client datasets to the server provider of the
// same name ("cds"/"sds" -> "dsp", case ignored), starts the companion libraries and checks
// their version against the database. Most operations forward unchanged to the server half;
// the message channel, the error notice, the rights caches and the password counters are kept by
// the client half.
//
// Its operations are kept by subject in the parts the class is made of, one header each (its
// first lines say its subject); GeralParte.h is what they share. This header holds the module's
// creation, connection check, message channel and the helpers every part uses.

#include "modules/geral/GeralApiWeb.h"
#include "modules/geral/GeralAprovacoes.h"
#include "modules/geral/GeralCampos.h"
#include "modules/geral/GeralDireitos.h"
#include "modules/geral/GeralEmail.h"
#include "modules/geral/GeralFiscal.h"
#include "modules/geral/GeralLgpd.h"
#include "modules/geral/GeralMensagens.h"
#include "modules/geral/GeralMenuWeb.h"
#include "modules/geral/GeralNotas.h"
#include "modules/geral/GeralParceiros.h"
#include "modules/geral/GeralPersistenciaUsuario.h"
#include "modules/geral/GeralSenhas.h"
#include "modules/geral/cadastros/GeralCadastros.h"
#include "modules/geral/credito/GeralCredito.h"
#include "modules/geral/crm/GeralCrm.h"
#include "modules/geral/pecas/GeralPecas.h"

#include <QTimer>

class TSQLDataSetTrov;
class TfrmMsgErro;

class TdmGeral : public TDataModule,
                 public TGeralFiscal,
                 public TGeralDireitos,
                 public TGeralSenhas,
                 public TGeralCampos,
                 public TGeralCredito,
                 public TGeralCrm,
                 public TGeralNotas,
                 public TGeralAprovacoes,
                 public TGeralApiWeb,
                 public TGeralLgpd,
                 public TGeralParceiros,
                 public TGeralEmail,
                 public TGeralMenuWeb,
                 public TGeralCadastros,
                 public TGeralPecas,
                 public TGeralPersistenciaUsuario
{
  Q_OBJECT
public:
  // fFinalizaAplicacao: how creation tells the application to end on a version mismatch
  // (empty: the event loop quits as soon as it runs).
  TdmGeral(TAplicacao& apl, TdmConexao& con, QObject* pOwner = nullptr, TBibliotecasGeral bibliotecas = {},
           std::function<void()> fFinalizaAplicacao = {});
  ~TdmGeral() override;

  TSQLDataSetTrov* SdsTrov(const QString& sNome) const;

  // ---- creation and connection check
  // The start-up connection check: driver for the kind, connect, database version, callbacks,
  // server version. False after "[Erro 2004] ..." (not shown with bPbNaoMostraTela); the opening's
  // EDatabaseError raised when an event of its wait ended the connection module.
  bool ConexaoOK();
  void FinalizaGeral01() { pPvServidor->FinalizaGeral01(); }
  int ShowModalTrov();
  // Whether creation ended in the version mismatch (the application was told to end).
  bool VersaoIncompativel() const { return bPvVersaoIncompativel; }

  // ---- standard dataset handlers
  void cdsPadraoAfterPost(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterPost(DataSet); }
  void cdsPadraoAfterDelete(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterDelete(DataSet); }
  void cdsPadraoAfterCacel(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterCacel(DataSet); }
  TReconcileAction cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind, const EReconcileError& E,
                                           std::vector<std::pair<int, QVariant>>* pCorrigidos)
  {
    return pPvServidor->cdsPadraoReconcileError(DataSet, UpdateKind, E, pCorrigidos);
  }
  void VinculaProvedorDataset(TClientDataSet* DataSet);
  void SetsdsMenuAfterOpen(bool pbNulo) { pPvServidor->SetsdsMenuAfterOpen(pbNulo); }

  // ---- message channel and error notice
  // Creates the callback around this module's routine (ConexaoOK does it).
  void CreateCallback();
  // The routine behind the callback: dialogs for "#$#" texts, the queue for error objects.
  QJsonValue ExecutaMensagem(const QJsonValue& Arg);
  // Shows the error notice at once and writes its GER_LOG_ERRO row.
  void MensagemErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                    int PUsuario, int PEmpresa, int PRevenda, const QDateTime& PDataHora);
  void tmrMensagemErroTimer();
  QTimer* tmrMensagemErro;
  // Shows the notice form modally; tests replace it to read the form without a window.
  std::function<void(TfrmMsgErro&)> ExibeAvisoErro;
  // The pending notice (one at a time).
  const udmGeral::TAvisoErro& AvisoPendente() const { return avisoPt; }

  // ---- clock, numbering, messages and query helpers (forwarded)
  QDate DataBD();
  QDateTime DataHoraBD(bool DataBanco, bool FusoHorario);
  int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo, int PIncremento);
  int BuscaProximoNumeroTran(TSQLConnection* PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                             const QString& PCampo, int PIncremento)
  {
    return pPvServidor->BuscaProximoNumeroTran(PConexao, PEmpresa, PRevenda, PTabela, PCampo, PIncremento);
  }
  void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto, const QString& Mensagem)
  {
    pPvServidor->GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem);
  }
  void IntervaloMsgTimer(int pUsuario, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita)
  {
    pPvServidor->IntervaloMsgTimer(pUsuario, pAbreMensagem, pAbreAutoriza, pAbreSolicita);
  }
  QString SelQueryStr(const QString& pCmd) { return pPvServidor->SelQueryStr(pCmd); }
  int SelQueryInt(const QString& pCmd) { return pPvServidor->SelQueryInt(pCmd); }
  QString ListaDLL() { return pPvServidor->ListaDLL(); }

  // ---- files
  // The files folder of a dealership (GER_REVENDA.DIR_ARQUIVOS), or the executable's folder
  // (with its final separator) when the column is empty; empty when there is no such dealership.
  QString BuscaDirArquivo(int pfEmpresa, int pfRevenda);
  bool AchouSchemaNfe() { return pPvServidor->AchouSchemaNfe(); }
  bool AchouDirNFe(QString& pPasta) { return pPvServidor->AchouDirNFe(pPasta); }

  // ---- public fields
  bool bPbNaoMostraTela = false;
  bool bPbNotaEntradaERRO = false;
  QString sPbSelect;

protected:
  udmGeral::TAvisoErro avisoPt;

private:
  TdmGeral& Modulo() override { return *this; }
  const TdmGeral& Modulo() const override { return *this; }
  void SetaConexao();
  void CriaDataSets();
  bool AbreConexaoEVersao();

  // The server half and the message callback the parts reach (TParteGeral).
  std::unique_ptr<TdmGeralServer> pPvServidorDoModulo;
  std::unique_ptr<udmGeral::TMessageCallback> pPvCallbackDoModulo;
  std::function<void()> fPvFinalizaAplicacao;
  bool bPvVersaoIncompativel = false;
};

// The general module of the application, set by start-up (tests build their own).
extern TdmGeral* dmGeral;

/*
 * Builds the general functions module: it creates the named datasets, ties them to a server object
 * that it owns, and forwards version, menu and fiscal document calls to that server or to the
 * general module. The constructor creates the datasets before SetaConexao, because the binding
 * looks them up by name. The parts of the module share the same server pointer, which is valid
 * from SetaConexao until the destructor. A server that does not accept the database version sets a
 * flag, shows an error and ends the application.
 */
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/Processo.h"
#include "db/Conexao.h"
#include "db/DataSource.h"
#include "db/SQLDataSetTrov.h"
#include "modules/geral/Geral.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

// Points to the module built last; the destructor clears it only when it still points to the
// object being destroyed.
TdmFuncoesGerais* dmFuncoesGerais = nullptr;

TdmFuncoesGerais::TdmFuncoesGerais(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, QObject* pOwner,
                                   std::shared_ptr<TFuncoesGerais01> pBiblioteca,
                                   std::function<void()> fFinalizaAplicacao,
                                   std::shared_ptr<ITrovDmsNfeCon> pBibliotecaNfe)
    : TDataModule(pOwner),
      TFuncoesGeraisSqlRelatorios(apl, con),
      pPvBiblioteca(std::move(pBiblioteca)),
      fPvFinalizaAplicacao(std::move(fFinalizaAplicacao)),
      pPvBibliotecaNfe(std::move(pBibliotecaNfe))
{
  // These pointers have to be set before SetaConexao, which dereferences all three.
  pPvAplicacao = &apl;
  pPvConexao = &con;
  pPvGeral = &geral;
  setObjectName(QStringLiteral("dmFuncoesGerais"));
  dmFuncoesGerais = this;
  CriaDataSets();
  FApenasConfirmaMultiSelecaoRegistros = false;
  FTextoJanela.clear();
  SetaConexao();
  // The general module writes its error rows through this module's error log.
  geral.GravaLogErro = [pEste = QPointer<TdmFuncoesGerais>(this)](
                           int PUsuario, const QString& PFormulario, const QString& PEMessage, const QString& PSQL,
                           const QString& PMensagem, int PEmpresa, int PRevenda, const QString& pTrovDMS) {
    // The general module may outlive this one; the guarded pointer then turns null and the call
    // returns false instead of reaching a destroyed object.
    return pEste &&
           pEste->GravaLogErro(PUsuario, PFormulario, PEMessage, PSQL, PMensagem, PEmpresa, PRevenda, pTrovDMS);
  };
}

TdmFuncoesGerais::~TdmFuncoesGerais()
{
  // The plain pointer is dropped before its owner frees the server. The server goes here, in the
  // destructor body, while the datasets, children of this object, still exist.
  pPvServidor = nullptr;
  pPvServidorDoModulo.reset();
  if (dmFuncoesGerais == this)
    dmFuncoesGerais = nullptr;
}

void TdmFuncoesGerais::CriaDataSets()
{
  // Component order: the binding walks them in this order.
  for (const char* pNome : {"cdsAux", "cdsAux2", "cdsRateio", "cdsFordFacil", "cdsFordSEIS", "cdsEnviaSMS",
                            "cdsEmailSMS", "cdsMovtoItemSubstituido", "cdsMovtoCapaSubstituido"}) {
    // The module is the parent and frees the dataset. The name is its lookup key, so renaming one
    // means changing each lookup too.
    auto* cds = new TClientDataSet(this);
    cds->SetName(QString::fromLatin1(pNome));
  }
  for (const char* pNome : {"sdsAux", "sdsAux2", "sdsFordAux"}) {
    auto* sds = new TSQLDataSetTrov(this);
    sds->SetName(QString::fromLatin1(pNome));
  }
  // In-memory datasets of their users: no provider carries their names.
  for (const char* pNome : {"cdsCamposArquivo", "cdsPlanilhaExcel", "cdsParametrosRel", "cdsRelCheckListInspecao"}) {
    auto* cds = new TClientDataSet(this);
    cds->SetName(QString::fromLatin1(pNome));
  }
  // The lookup finds cdsCamposArquivo only because the loop above has already created it.
  DtsCamposArquivo = new TDataSource(this, Cds(QStringLiteral("cdsCamposArquivo")));
  DtsCamposArquivo->SetName(QStringLiteral("DtsCamposArquivo"));
}

TSQLDataSetTrov* TParteFuncoes::SdsTrov(const QString& sNome) const
{
  return Modulo().Componente<TSQLDataSetTrov>(sNome);
}

TClientDataSet* TParteFuncoes::Cds(const QString& sNome) const { return Modulo().Componente<TClientDataSet>(sNome); }

void TdmFuncoesGerais::SetaConexao()
{
  // A further call builds the new server first and then frees the old one, so the plain pointer
  // must be renewed at once.
  pPvServidorDoModulo = std::make_unique<TdmFuncoesGeraisServer>(this, *pPvAplicacao, *pPvConexao, pPvBiblioteca);
  pPvServidor = pPvServidorDoModulo.get();
  pPvServidor->CriaServicosFiscais(*pPvGeral->Servidor(), pPvBibliotecaNfe);
  // Names are matched with case, so a dataset and its provider must be spelled alike.
  LigaDataSets(this, pPvServidor, pPvConexao->SQLConnection(), Qt::CaseSensitive);
  // Only these six get the standard handlers; cdsAux2 and the two cdsMovto datasets are bound
  // without them.
  for (const char* pNome : {"cdsAux", "cdsRateio", "cdsFordFacil", "cdsEnviaSMS", "cdsEmailSMS", "cdsFordSEIS"})
    pPvServidor->LigaHandlersPadrao(Cds(QString::fromLatin1(pNome)));

  QString sVersaoDll;
  if (!pPvServidor->CriadmServer(sVersaoDll)) {
    bPvVersaoIncompativel = true;
    MensagemDlg(QStringLiteral("Versão da DLL VQFuncoesGerais01.dll ") + sVersaoDll +
                    QStringLiteral(" incompatível com banco versão ") + pPvAplicacao->VersaoBD(),
                mtError, mbOK);
    // Without a callback the quit is queued, because the module may be built before the event loop
    // runs, when a direct quit would have no effect.
    if (fPvFinalizaAplicacao)
      fPvFinalizaAplicacao();
    else if (QCoreApplication::instance())
      QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
  }
}

void TdmFuncoesGerais::VinculaProvedorDataset(TClientDataSet* DataSet)
{
  // Ties the dataset to the present server; a dataset bound this way must be bound again if
  // SetaConexao replaces it.
  ReligaProvider(DataSet, pPvServidor, Qt::CaseSensitive);
}

void TdmFuncoesGerais::VerificaVersao(const QString& pVersao, const QString& pAplicacao)
{
  // With no name given, the module's file name in capitals is used, so a path ending in
  // oficina.exe gives OFICINA.EXE. A given name goes on unchanged.
  const QString sPrograma = pAplicacao.isEmpty() ? QFileInfo(NomeModulo()).fileName().toUpper() : pAplicacao;
  pPvServidor->VerificaVersao(sPrograma, pVersao);
}

QString TFuncoesGeraisSelecao::DateTimeToSQLDateTime(const QDateTime& ADateTime, TDateOpc AOpc) const
{
  // The leading :: picks the free function; without it the name would resolve to this method,
  // which hides it.
  return ::DateTimeToSQLDateTime(pPvAplicacao->BancoDados(), ADateTime, AOpc);
}

bool TdmFuncoesGerais::VerificaMenuWeb(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai)
{
  return pPvGeral->VerificaMenuWebEAbreNavegador(iPfMenu, bPfAbreNavegador, iPfMenuPai);
}

bool TFuncoesGeraisFiscal::DistribuicaoDFe(int pEmpresa, int pRevenda, qint64 pNSU, QString& pStatus, QString& pMotivo,
                                           const QString& pCNPJ)
{
  // Needs the server set by SetaConexao. The general module's message callback is fetched anew for
  // each call, and pStatus and pMotivo are passed on by reference.
  return pPvServidor->DistribuicaoDFe(pEmpresa, pRevenda, pNSU, pPvGeral->MensagemCallback(), pStatus, pMotivo, pCNPJ);
}

bool TFuncoesGeraisFiscal::DistribuicaoCTe(int pEmpresa, int pRevenda, qint64 pNSU, QString& pStatus, QString& pMotivo,
                                           const QString& pCNPJ)
{
  return pPvServidor->DistribuicaoCTe(pEmpresa, pRevenda, pNSU, pPvGeral->MensagemCallback(), pStatus, pMotivo, pCNPJ);
}

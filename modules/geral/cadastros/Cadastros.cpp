// Master-data datasets of the general module: the change log of their insertions, alterations
// and deletions, the copy taken before a deletion, and the defaults and checks of single
// datasets. The dealership rules are in Revenda.cpp, the numbering check in Numerador.cpp.
#include "modules/geral/cadastros/Cadastros.h"
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/FiltrosSql.h"
#include "db/Conexao.h"
#include "db/DataModulo.h"
#include "db/ReconcileError.h"

namespace Cadastros {

// clang-format off
const TCadastro CadastrosGerais[] = {
    {"cdsEmpresa", "sdsEmpresa", "GER_EMPRESA", "EMPRESA", true},
    {"cdsRevendaAtual", "sdsRevendaAtual", "GER_REVENDA", "EMPRESA;REVENDA", true},
    {"cdsRevenda", "sdsRevenda", "GER_REVENDA", "EMPRESA;REVENDA", true},
    {"cdsDepartamento", "sdsDepartamento", "GER_DEPARTAMENTO", "EMPRESA;REVENDA;DEPARTAMENTO", true},
    {"cdsMarca", "sdsMarca", "GER_MARCA", "MARCA", true},
    {"cdsMarcaCumpas", "", "GER_MARCA", "MARCA", true},
    {"cdsEstado", "sdsEstado", "GER_ESTADO", "UF", true},
    {"cdsTipoVia", "sdsTipoVia", "GER_TIPOVIA", "TIPOVIA", true},
    {"cdsCodigoTributacao", "sdsCodigoTributacao", "GER_CODIGO_TRIBUTACAO", "EMPRESA;CODIGO_TRIBUTACAO", true},
    {"cdsCodigoTributacaoSai", "sdsCodigoTributacaoSai", "GER_CODIGO_TRIBUTACAO", "EMPRESA;CODIGO_TRIBUTACAO", true},
    {"cdsCodigoTributacaoBonif", "sdsCodigoTributacaoBonif", "GER_CODIGO_TRIBUTACAO", "EMPRESA;CODIGO_TRIBUTACAO", true},
    {"cdsCSTCBSIBS", "sdsCSTCBSIBS", "GER_CST", "IMPOSTO;CST", true},
    {"cdsCSTIS", "sdsCSTIS", "GER_CST", "IMPOSTO;CST", true},
    {"cdsObservacaoPadrao", "sdsObservacaoPadrao", "GER_OBSERVACAO_PADRAO", "EMPRESA;REVENDA;OBSERVACAO_PADRAO", true},
    {"cdsImpressora", "sdsImpressora", "GER_IMPRESSORA", "EMPRESA;REVENDA;IMPRESSORA", true},
    {"cdsDocumento", "sdsDocumento", "GER_DOCUMENTO", "EMPRESA;DOCUMENTO", true},
    {"cdsICMSSimplesNac", "sdsICMSSimplesNac", "FAT_ICMS_SIMPLES_NACIONAL", "EMPRESA;REVENDA;ANO;MES", true},
    {"cdsMntNumerador", "sdsMntNumerador", "GER_NUMERADOR", "EMPRESA;REVENDA;NUMERADOR;TABELA", true},
    {"cdsCadDepartamento", "sdsCadDepartamento", "GER_DEPARTAMENTO", "EMPRESA;REVENDA;DEPARTAMENTO", false},
    {"cdsConDepartamento", "sdsConDepartamento", "GER_DEPARTAMENTO", "EMPRESA;REVENDA;DEPARTAMENTO", false},
    {"cdsMotivo", "sdsMotivo", "GER_MOTIVO", "EMPRESA;REVENDA;MOTIVO", false},
    {"cdsMotivo1", "sdsMotivo1", "GER_MOTIVO", "EMPRESA;REVENDA;MOTIVO", false},
    {"cdsRomaneioUsuario", "sdsRomaneioUsuario", "GER_USUARIO_ROMANEIO", "EMPRESA;REVENDA;USUARIO", false},
    {"cdsServidorNFe", "sdsServidorNfe", "GER_NFE_SERVIDOR", "COD_SERVIDOR", false},
};
// clang-format on

QString TextoChave(const TClientDataSet* DataSet, const QString& sChaves, bool bValoresLidos)
{
  QStringList lValores;
  for (const QString& sCampo : sChaves.split(u';', Qt::SkipEmptyParts)) {
    const TField* f = DataSet->FieldByName(sCampo);
    lValores << (bValoresLidos ? ValorComoTexto(f->OldValue()) : f->AsString());
  }
  return lValores.join(u'-');
}

TParam& Parametro(TClientDataSet* DataSet, const QString& sNome, TFieldType eTipo)
{
  TParam* p = DataSet->Params().FindParam(sNome);
  return p ? *p : DataSet->Params().CreateParam(eTipo, sNome);
}

} // namespace Cadastros

using namespace Cadastros;

namespace {

// The datasets that share the tax codes' reconcile handler.
const char* const DataSetsCodigoTributacao[] = {"cdsCodigoTributacao", "cdsCodigoTributacaoSai",
                                                "cdsCodigoTributacaoBonif", "cdsCSTCBSIBS", "cdsCSTIS"};

} // namespace

void TGeralCadastros::LigaHandlersCadastros()
{
  for (const TCadastro& c : CadastrosGerais) {
    TClientDataSet* cds = Cds(QString::fromLatin1(c.sDataSet));
    const QString sTabela = QString::fromLatin1(c.sTabela);
    const QString sChaves = QString::fromLatin1(c.sChaves);
    if (c.bLog) {
      cds->BeforePost = [this, sTabela, sChaves](TClientDataSet* d) { LogCadastroBeforePost(d, sTabela, sChaves); };
      cds->BeforeDelete = [this](TClientDataSet* d) { CopiaAntesDeExcluir(d); };
      cds->AfterDelete = [this, sTabela, sChaves](TClientDataSet* d) { LogCadastroAfterDelete(d, sTabela, sChaves); };
    }
    // Rows are written back located by the key fields; the standard after-open handler of the
    // server dataset leaves it with none.
    TSQLDataSet* sds = c.sServidor[0] ? pPvServidor->Sds(QString::fromLatin1(c.sServidor)) : nullptr;
    if (!sds)
      continue;
    const QStringList lChaves = sChaves.split(u';');
    sds->AfterOpen = [anterior = sds->AfterOpen, lChaves](TSQLDataSet* ds) {
      if (anterior)
        anterior(ds);
      for (const QString& sCampo : lChaves)
        if (TFieldDef* def = ds->FindCampo(sCampo))
          def->ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    };
  }

  Cds(QStringLiteral("cdsEmpresa"))->AfterScroll = [this](TClientDataSet* d) { cdsEmpresaAfterScroll(d); };
  for (const char* sNome : {"cdsDepartamento", "cdsCadDepartamento", "cdsConDepartamento"})
    Cds(QString::fromLatin1(sNome))->OnNewRecord = [this](TClientDataSet* d) { cdsDepartamentoAfterInsert(d); };
  Cds(QStringLiteral("cdsCadDepartamento"))->BeforePost = [this](TClientDataSet* d) {
    cdsCadDepartamentoBeforePost(d);
  };
  Cds(QStringLiteral("cdsDocumento"))->OnNewRecord = [this](TClientDataSet* d) { cdsDocumentoAfterInsert(d); };
  for (const char* sNome : {"cdsMotivo", "cdsMotivo1"})
    Cds(QString::fromLatin1(sNome))->OnNewRecord = [this](TClientDataSet* d) { cdsMotivoAfterInsert(d); };
  Cds(QStringLiteral("cdsRomaneioUsuario"))->BeforePost = [this](TClientDataSet* d) {
    cdsRomaneioUsuarioBeforePost(d);
  };
  Cds(QStringLiteral("cdsServidorNFe"))->OnNewRecord = [this](TClientDataSet* d) { cdsServidorNFeAfterInsert(d); };
  for (const char* sNome : DataSetsCodigoTributacao)
    Cds(QString::fromLatin1(sNome))->OnReconcileError = [this](TClientDataSet* d, TUpdateKind k,
                                                               const EReconcileError& e, auto* p) {
      return cdsCodigoTributacaoReconcileError(d, k, e, p);
    };

  // The dealership rules (Revenda.cpp) and the numbering check (Numerador.cpp).
  TClientDataSet* cdsRevenda = Cds(QStringLiteral("cdsRevenda"));
  cdsRevenda->BeforeOpen = [this](TClientDataSet* d) { cdsRevendaBeforeOpen(d); };
  cdsRevenda->AfterOpen = [this](TClientDataSet* d) { cdsRevendaAfterOpen(d); };
  cdsRevenda->OnNewRecord = [this](TClientDataSet* d) { cdsRevendaAfterInsert(d); };
  cdsRevenda->BeforePost = [this](TClientDataSet* d) { cdsRevendaBeforePost(d); };
  cdsRevenda->AfterPost = [this](TClientDataSet* d) { cdsRevendaAfterPost(d); };
  Cds(QStringLiteral("cdsMntNumerador"))->BeforePost = [this](TClientDataSet* d) { cdsMntNumeradorBeforePost(d); };
}

// ---- the logged pattern ----------------------------------------------------------------------

void TGeralCadastros::LogCadastroBeforePost(TClientDataSet* DataSet, const QString& sTabela, const QString& sChaves)
{
  if (!GravaLogAlteracao || (DataSet->State() != dsEdit && DataSet->State() != dsInsert))
    return;
  // Logged once the database took the change (the standard after-post writes it at once).
  LogAposAplicar(
      DataSet, [sChaves](TClientDataSet* d) { return TextoChave(d, sChaves, false); },
      [this, sTabela](TClientDataSet* alteracao, const QString& sChave, const QString& sTipo) {
        GravaLogAlteracao(alteracao, sTabela, sChave, sTipo, -1, -1);
      });
}

void TGeralCadastros::CopiaAntesDeExcluir(TClientDataSet* DataSet)
{
  auto copia = std::make_shared<TClientDataSet>();
  copia->SetName(QStringLiteral("cdsLcDelete"));
  copia->SetData(DataSet->Data());
  copia->SetRecNo(DataSet->RecNo());
  cdsLcDelete = std::move(copia);
}

void TGeralCadastros::LogCadastroAfterDelete(TClientDataSet* DataSet, const QString& sTabela, const QString& sChaves)
{
  AplicaExclusaoRegistrada(DataSet, sTabela, sChaves);
}

void TGeralCadastros::AplicaExclusaoRegistrada(TClientDataSet* DataSet, const QString& sTabela, const QString& sChaves)
{
  // The deletion is logged when the database took it, whatever it did with the other pending
  // changes of the apply, with the key as read: at once, or at the commit of the caller's
  // transaction.
  if (GravaLogAlteracao)
    LogExclusaoAposAplicar(
        DataSet, [sChaves](TClientDataSet* d) { return TextoChave(d, sChaves, true); },
        [this, sTabela](TClientDataSet* excluido, const QString& sChave, const QString& sTipo) {
          if (GravaLogAlteracao)
            GravaLogAlteracao(excluido, sTabela, sChave, sTipo, -1, -1);
        });
  // Any change refused: the pending ones are cancelled, and a refused deletion's record is back.
  PadraoAfterDelete(DataSet);
}

// ---- own behaviour of single datasets ----------------------------------------------------------

void TGeralCadastros::cdsEmpresaAfterScroll(TClientDataSet* DataSet)
{
  TClientDataSet* cdsRevenda = Cds(QStringLiteral("cdsRevenda"));
  cdsRevenda->Close();
  const int iEmpresa = DataSet->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
  Parametro(cdsRevenda, QStringLiteral("EMPRESA"), ftInteger).SetValue(iEmpresa);
  // The dealerships' before-open takes the company from the application object.
  TAplicacao& apl = *pPvAplicacao;
  const int iEmpresaAnterior = apl.Empresa();
  apl.SetEmpresa(iEmpresa);
  try {
    cdsRevenda->Open();
  } catch (...) {
    apl.SetEmpresa(iEmpresaAnterior);
    throw;
  }
  apl.SetEmpresa(iEmpresaAnterior);
}

QString TGeralCadastros::PadraoEnviaPdfNFe()
{
  const auto linha = pPvServidor->PrimeiraLinha(
      QStringLiteral("select NFE_ENVIA_PDF from GER_REVENDA where EMPRESA = :P1 and REVENDA = :P2"),
      {pPvAplicacao->Empresa(), pPvAplicacao->Revenda()});
  return linha && linha->at(0).toString() == u"S" ? QStringLiteral("S") : QStringLiteral("N");
}

void TGeralCadastros::cdsDepartamentoAfterInsert(TClientDataSet* DataSet)
{
  DataSet->FieldByName(QStringLiteral("COBRA_TAXA"))->SetAsString(QStringLiteral("N"));
  DataSet->FieldByName(QStringLiteral("NFE_ENVIA_PDF"))->SetAsString(PadraoEnviaPdfNFe());
}

void TGeralCadastros::cdsCadDepartamentoBeforePost(TClientDataSet* DataSet)
{
  TField* f = DataSet->FieldByName(QStringLiteral("MODALIDADE"));
  if (f->IsNull())
    f->SetAsString(QStringLiteral("V"));
}

void TGeralCadastros::cdsDocumentoAfterInsert(TClientDataSet* DataSet)
{
  DataSet->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(pPvAplicacao->Empresa());
  DataSet->FieldByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("C"));
}

void TGeralCadastros::cdsMotivoAfterInsert(TClientDataSet* DataSet)
{
  DataSet->FieldByName(QStringLiteral("TIPO_MOTIVO"))->SetAsString(QStringLiteral("T"));
}

void TGeralCadastros::cdsRomaneioUsuarioBeforePost(TClientDataSet* DataSet)
{
  for (const char* sNome : {"Empresa", "Revenda", "Usuario"}) {
    const QString sParametro = QString::fromLatin1(sNome);
    TField* f = DataSet->FieldByName(sParametro.toUpper());
    if (f->IsNull())
      if (const TParam* p = DataSet->Params().FindParam(sParametro))
        f->SetValue(p->Value());
  }
}

void TGeralCadastros::cdsServidorNFeAfterInsert(TClientDataSet* DataSet)
{
  DataSet->FieldByName(QStringLiteral("CRIADO"))->SetAsString(QStringLiteral("N"));
  DataSet->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("N"));
}

TReconcileAction TGeralCadastros::cdsCodigoTributacaoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind,
                                                                    const EReconcileError& E,
                                                                    std::vector<std::pair<int, QVariant>>* pCorrigidos)
{
  if (E.sMensagem.toUpper().contains(u"CHECK")) {
    MensagemDlg(QStringLiteral("Execute o scrip complementar da versão 2.07."), mtError, mbOK);
    return raSkip;
  }
  return TrataErroReconciliacao(DataSet, UpdateKind, E, pCorrigidos);
}

// ---- helpers ---------------------------------------------------------------------------------------

QString TGeralCadastros::SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                                           const QString& PCampoRevenda, int Opcao)
{
  return ::SQLEmpresaRevenda(PListaEmpresas, PCampoEmpresa, PCampoRevenda, Opcao);
}

bool TGeralCadastros::UsaListag()
{
  if (pPvAplicacao->BancoDados() != u"ORACLE")
    return false;
  return !pPvConexao
              ->ExecutaSQLString(QStringLiteral(
                  "select listagg(NOME_FANTASIA,',') within group (order by NOME_FANTASIA) from GER_REVENDA"))
              .isEmpty();
}

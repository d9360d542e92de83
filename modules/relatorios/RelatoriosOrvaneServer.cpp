/*
 * Creates the SQL datasets of the report module, each with a provider for the client half to bind
 * to, and runs free queries for it. A stored command text is converted for the current database
 * once, during construction; before each open the parameter values are written into the text, and
 * after it the fields get their update flags. RetornaDataOleVariant works on a cloned connection
 * and returns a packet, while ConsultaLoc reuses one work dataset on the shared connection.
 */
#include "modules/relatorios/RelatoriosOrvaneServer.h"

#include "modules/relatorios/RelatoriosOrvane.h"

#include "app/Aplicacao.h"
#include "app/MensagemWeb.h"
#include "db/Conexao.h"
#include "db/ConverteSQL.h"
#include "db/CopiaSQLDataSet.h"
#include "db/ParametrosNoTexto.h"

// Assigned last in the constructor, so it never points to a module whose datasets are not ready
// yet.
TdmRelatoriosOrvaneServer* dmRelatoriosOrvaneServer = nullptr;

namespace {

// The report datasets; the ones without a stored text get theirs from the report windows.
struct TDefSds
{
  // Needs a three-letter prefix, because CriaDataSets drops the first three characters to name the
  // provider: "sdsAgenda" gives "dspAgenda", which serves cdsAgenda.
  const char* sNome;
  const char* sComando;
};

// The client half derives parameter names only from the non-empty texts, so renaming a marker here
// changes the parameters its datasets get. In sdsRelAnaliseVendas, PREV_MENSAL is the group's row
// count times 160: 3 rows give 480.
constexpr TDefSds SdsRelatorios[] = {
    {"sdsAplicacao", ""},
    {"sdsEquipe", "select * from OFI_EQUIPE_MECANICO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                  "order by NOME_EQUIPE"},
    {"sdsMecanico", "select * from OFI_MECANICO where EMPRESA = :EMPRESA and REVENDA = :REVENDA order by MECANICO"},
    {"sdsRazaoTitulos", ""},
    {"sdsControleHoras", ""},
    {"sdsAuxiliar", ""},
    {"sdsDIRFDespesas", ""},
    {"sdsDemoReceita", ""},
    {"sdsPosicaoTitulos", ""},
    {"sdsOrdemServico", ""},
    {"sdsVendasWEBEST", ""},
    {"sdsVendasWEBESTResumo", ""},
    {"sdsAux", ""},
    {"sdsAux1", ""},
    {"sdsAux2", ""},
    {"sdsAux3", ""},
    {"sdsAux4", ""},
    {"sdsAux5", ""},
    {"sdsAux6", ""},
    {"sdsParametroCDT", "select * from OFI_PARAMETRO_CDT where EMPRESA = :Empresa and REVENDA = :Revenda"},
    {"sdsMKLS35", "select * from FOR_MKLS35 where EMPRESA = :EMPRESA and REVENDA = :REVENDA and ANO_REF = :ANO "
                  "and MES_REF = :MES and CODIGO_LINHA = :CODIGO_LINHA"},
    {"sdsSecao", "select * from OFI_SECAO where EMPRESA = :Empresa and REVENDA = :Revenda order by SECAO_OFICINA"},
    {"sdsTipoServico", "select * from OFI_TIPO_SERVICO where EMPRESA = :Empresa and REVENDA = :Revenda "
                       "order by TIPO_SERVICO"},
    {"sdsRelGer9", ""},
    {"sdsIndiceFinanceiro", "select * from FIN_INDICE_FINANCEIRO where EMPRESA = :Empresa order by INDICE"},
    {"sdsValorIndice", "select * from FIN_VALOR_INDICE where EMPRESA = :Empresa and INDICE = :Indice "
                       "order by DTA_INDICE"},
    {"sdsAgenda", "select * from GER_AGENDAMENTO where MENU = :Menu"},
    {"sdsVendedoresAgrupados", ""},
    {"sdsTotMecanico", ""},
    {"sdsTotServico", ""},
    {"sdsConVeiculo", ""},
    {"sdsRelAnaliseVendas",
     "select c.REGIAO, fs.MUNICIPIO_ENTREGA CIDADE, c.CLIENTE, c.NOME, fs.CATEGORIA, count(*) NRO_MAQ, "
     "cast(count(*) * 160 as integer) PREV_MENSAL "
     "from FAT_CLIENTE c, OFI_FICHA_PROPRIETARIO fp, OFI_FICHA_SEGUIMENTO fs "
     "where c.CLIENTE = fp.CLIENTE and fp.CHASSI = fs.CHASSI and fp.PROPRIETARIO_ATUAL = 'S' "
     "and c.REGIAO is not null and c.REGIAO in ('09') and fs.CATEGORIA in ('9') "
     "group by c.REGIAO, fs.MUNICIPIO_ENTREGA, c.CLIENTE, c.NOME, fs.CATEGORIA "
     "order by c.REGIAO, fs.MUNICIPIO_ENTREGA, c.NOME"},
    {"sdsAuxItem", ""},
};

} // namespace

TdmRelatoriosOrvaneServer::TdmRelatoriosOrvaneServer(TdmRelatoriosOrvane* pOwner, TAplicacao& apl, TdmConexao& con)
    : TDataModule(pOwner), pPvAplicacao(&apl), pPvConexao(&con)
{
  setObjectName(QStringLiteral("dmRelatoriosOrvaneServer"));
  CriaDataSets();
  DataModuleCreate();
  dmRelatoriosOrvaneServer = this;
}

// Open datasets are closed while the connection pointer is still in use; the connection is not
// owned and must outlive this object.
TdmRelatoriosOrvaneServer::~TdmRelatoriosOrvaneServer()
{
  DSServerModuleDestroy();
  if (dmRelatoriosOrvaneServer == this)
    dmRelatoriosOrvaneServer = nullptr;
}

void TdmRelatoriosOrvaneServer::CriaDataSets()
{
  for (const TDefSds& def : SdsRelatorios) {
    auto* sds = new TSQLDataSet(this);
    const QString sNome = QString::fromLatin1(def.sNome);
    sds->setObjectName(sNome);
    sds->SetCommandText(QString::fromUtf8(def.sComando));
    // Two lambdas have different types, so one branch is written as std::function to give the
    // conditional a common type. sdsAgenda gets its own handler because it needs key fields.
    sds->AfterOpen = sNome == u"sdsAgenda"
                         ? std::function<void(TSQLDataSet*)>([this](TSQLDataSet* d) { sdsAgendaAfterOpen(d); })
                         : [this](TSQLDataSet* d) { sdsPadraoAfterOpen(d); };
    new TDataSetProvider(QStringLiteral("dsp") + sNome.mid(3), sds, this);
  }
  // The work dataset of the per-title queries and of the generic query: no provider.
  auto* sds = new TSQLDataSet(this);
  // Created here, before DataModuleCreate runs, so that it also receives the connection and the
  // BeforeOpen handler. Its users find it by this name.
  sds->setObjectName(QStringLiteral("sdsConsultaLoc"));
}

void TdmRelatoriosOrvaneServer::DataModuleCreate()
{
  TSQLConnection* pConexao = pPvConexao->SQLConnection();
  for (TSQLDataSet* sds : findChildren<TSQLDataSet*>(QString(), Qt::FindDirectChildrenOnly)) {
    // A handler that is already set is kept; the default only fills the gap.
    if (!sds->BeforeOpen)
      sds->BeforeOpen = [this](TSQLDataSet* d) { sdsPadraoBeforeOpen(d); };
    sds->SetSQLConnection(pConexao);
    // Runs once per dataset at construction, so a command text assigned later does not pass
    // through this line.
    sds->SetCommandText(ConverteSQL(sds->CommandText(), pPvAplicacao->BancoDados(), pPvAplicacao->Revenda(), true));
  }
}

void TdmRelatoriosOrvaneServer::DSServerModuleDestroy()
{
  for (TSQLDataSet* sds : findChildren<TSQLDataSet*>(QString(), Qt::FindDirectChildrenOnly))
    if (sds->Active())
      sds->Close();
}

void TdmRelatoriosOrvaneServer::FechaSds(const QString& pNomeSds)
{
  if (TSQLDataSet* sds = Sds(pNomeSds))
    sds->Close();
}

// Runs at each open, so parameter values must be set before Open is called.
void TdmRelatoriosOrvaneServer::sdsPadraoBeforeOpen(TSQLDataSet* DataSet)
{
  EscreveParametrosNoTexto(DataSet, {pPvAplicacao->BancoDados(), 1, false});
}

// Plain assignment replaces earlier flags: fields take part in updates but not in locating the
// row.
void TdmRelatoriosOrvaneServer::sdsPadraoAfterOpen(TSQLDataSet* DataSet)
{
  for (TFieldDef& def : DataSet->Campos())
    def.ProviderFlags = pfInUpdate;
}

// The general handler must run first, since it overwrites the flags of every field; afterwards
// MENU and CONTADOR are marked as the key that locates the row. A column missing from the result
// is skipped.
void TdmRelatoriosOrvaneServer::sdsAgendaAfterOpen(TSQLDataSet* DataSet)
{
  sdsPadraoAfterOpen(DataSet);
  for (const char* sCampo : {"MENU", "CONTADOR"})
    if (TFieldDef* def = DataSet->FindCampo(QString::fromLatin1(sCampo)))
      def->ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
}

int TdmRelatoriosOrvaneServer::ShowModalTrov() { return ExibeModalWeb(*this, *pPvAplicacao); }

TPacoteDados TdmRelatoriosOrvaneServer::RetornaDataOleVariant(const QString& pSelect)
{
  Sds(QStringLiteral("sdsConsultaLoc"))->Close();
  // A connection of its own: the query neither sees nor disturbs the shared connection's
  // transaction.
  std::unique_ptr<TSQLConnection> pClone = pPvConexao->SQLConnection()->CloneConnection();
  // Closed before the parameter is added, so that the setting is in place when the connection
  // opens.
  pClone->Close();
  pClone->Params << QStringLiteral("FetchAll=False");
  pClone->Open();
  // Declared after pClone, so it is destroyed before the connection it uses, even when an
  // exception leaves the function. Being local, it is not reached by DataModuleCreate and gets its
  // connection and handler by hand.
  TSQLDataSet sds;
  sds.SetSQLConnection(pClone.get());
  sds.BeforeOpen = [this](TSQLDataSet* d) { sdsPadraoBeforeOpen(d); };
  // SET LANGUAGE lasts for the session and affects how SQL Server reads date text and names
  // months, so it must run on this same connection before the select.
  if (pPvAplicacao->BancoDados() == u"SQLSERVER") {
    sds.SetCommandText(QStringLiteral("SET LANGUAGE 'Brazilian'"));
    sds.ExecSQL(true);
  }
  sds.SetCommandText(pSelect);
  sds.Open();
  std::unique_ptr<TClientDataSet> cds;
  // The rows are copied out before the dataset and the clone close. The outcome is tested only
  // after both are closed, so a failed copy raises with nothing left open.
  const bool bCopiou = CopiaSQLDataSetParaCds(cds, sds);
  sds.Close();
  pClone->Close();
  if (!bCopiou)
    throw EDatabaseError(QStringLiteral("Não foi possível copiar o resultado da consulta."));
  return cds->Data();
}

// The returned dataset belongs to the module and is shared: the next call here, or to
// RetornaDataOleVariant, closes it, so read the rows before then and do not delete it.
TSQLDataSet* TdmRelatoriosOrvaneServer::ConsultaLoc(const QString& sComando, const QVariantMap& lValores)
{
  TSQLDataSet* sds = Sds(QStringLiteral("sdsConsultaLoc"));
  sds->Close();
  // The text comes before the values, because the parameters filled below belong to this command.
  // Keys of lValores are marker names without the colon.
  sds->SetCommandText(sComando);
  for (auto it = lValores.begin(); it != lValores.end(); ++it)
    sds->Params().ParamByName(it.key()).SetValue(it.value());
  sds->Open();
  return sds;
}

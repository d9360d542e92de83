/*
 * Builds the server-side SQL datasets and their providers from one constant table, so a dataset is
 * added or changed by editing its row there. Construction creates the objects first and then
 * connects them, since the connection step works on the child datasets it finds. On opening, hooks
 * rewrite the statement for the current database kind and, where the table lists keys, mark which
 * fields identify a record for the provider's writes. Query datasets without a provider are filled
 * at run time through AbreConsulta, and their current row can be read by field name with ValorSds.
 */
#include "modules/geralbd/GeralBDServer.h"

#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/MensagemWeb.h"
#include "db/Conexao.h"
#include "db/ConverteSQL.h"
#include "db/DataSetProvider.h"

// Set at the end of the constructor and cleared by the destructor of the same object; it does not
// own the module.
TdmGeralBDServer* dmGeralBDServer = nullptr;

namespace {

// The server's datasets: name, own command text, key fields of its after-open handler (none:
// no handler; "?" before a list: each key only where the query returns it), whether its
// provider takes the client's command text and writes by key alone. The two query datasets of
// the part-selection values have no provider.
struct TDefSds
{
  // Has to start with a three-letter prefix, because CriaDataSets cuts three characters off to
  // form the provider's name.
  const char* sNome;
  // Empty for datasets that get their statement later; these need a text before they can be
  // opened.
  const char* sComando;
  // With nullptr no after-open hook is installed, so the provider flags of the fields stay as the
  // dataset sets them.
  const char* sChaves;
  bool bComandoCliente;
  // Needs a key list in sChaves as well: the key flags that a write by key relies on are set only
  // by the hook built from that list.
  bool bPorChave;
  bool bProvider;
};

// clang-format off
const TDefSds DataSetsServidor[] = {
    {"sdsRevenda", "select EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_PEDIDA, DEMANDA_MEDIA, QTD_CONTABIL DISPONIVEL from PEC_ITEM_REVENDA where EMPRESA = :Empresa and ITEM_ESTOQUE = :Item_Estoque order by REVENDA", "EMPRESA;REVENDA;ITEM_ESTOQUE", false, true, true},
    {"sdsDetPeca", "select * from PEC_ITEM_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda and ITEM_ESTOQUE = :Item_Estoque", "EMPRESA;REVENDA;ITEM_ESTOQUE", true, true, true},
    {"sdsAlternativa", "select PIA.EMPRESA, PIA.ITEM_ESTOQUE, PIA.ITEM_ESTOQUE_REFERENCIADO, PIA.COD_REFERENCIA_MBB, PIE.ITEM_ESTOQUE_PUB, PIE.PRECO_PUBLICO_ATUAL PRECO, PIR.ITEM_ESTOQUE, PIR.REVENDA, PIE.PRECO_ALTERNATIVO from PEC_ITEM_ALTERNATIVO PIA, PEC_ITEM_ESTOQUE PIE, PEC_ITEM_REVENDA PIR where PIA.EMPRESA = PIE.EMPRESA and PIA.ITEM_ESTOQUE_REFERENCIADO = PIE.ITEM_ESTOQUE and PIA.EMPRESA = PIR.EMPRESA and PIA.ITEM_ESTOQUE_REFERENCIADO = PIR.ITEM_ESTOQUE and PIA.EMPRESA = :Empresa and PIA.ITEM_ESTOQUE = :Item_Estoque", nullptr, true, false, true},
    {"sdsSelPeca", "select PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_EDICAO, PIE.DES_ITEM_ESTOQUE, PIE.GRUPO_DESCONTO, PIE.ITEM_ESTOQUE_SUBSTITUTO, PIE.UNIDADE_MEDIDA, PIE.UTILIZACAO_ITEM, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_GARANTIA, PIE.PRECO_GARANTIA_BALCAO, PIE.PRECO_BASE_GARANTIA, PIE.CLASSE_FABRICA, PIE.PRECO_A_VISTA, PIE.GRUPO, PIE.DTA_DO_CADASTRO, PIE.QTD_EMBALAGEM, PIE.CATEGORIA, PIE.ALIQUOTA_IPI, PIE.DTA_PRECO_ATUAL, PIE.DEMANDA_DIARIA_GMB, PIE.ITEM_DE_FABRICA, PIE.ACRESCIMO_DESCONTO, PIE.IPI_VENDA, PIE.FORNECEDOR, PIE.LOTE_ECONOMICO, PGR.GRUPO_DA_MONTADORA, PGD.PCT_DESCONTO_VENDA, PGD.PCT_DESCONTO, PIE.PRECO_ALTERNATIVO, PIE.CANCEL_DISTRIB, PIE.DTA_CANCEL_DISTRIB, PIE.CODIGO_TRIBUTACAO_S, PIE.ITEM_RECON, cast(0 as numeric(5,2)) MVA, (select PIA2.ITEM_ESTOQUE_PUB from PEC_ITEM_ESTOQUE PIA2 where PIA2.EMPRESA = PIE.EMPRESA and PIA2.ITEM_ESTOQUE = (select min(PIA.ITEM_ESTOQUE_REFERENCIADO) from PEC_ITEM_ALTERNATIVO PIA where PIA.EMPRESA = PIE.EMPRESA and PIA.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)) ITEM_PUB_REFERENCIADO, PIE.PCT_PIS_IMPORTA, PIR.CODIGO_ITEM_KESTRAL from PEC_ITEM_ESTOQUE PIE left join PEC_GRUPO_DESCONTO PGD on (PGD.EMPRESA = PIE.EMPRESA and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO) left join PEC_GRUPO PGR on (PGR.MARCA = PIE.MARCA and PGR.GRUPO = PIE.GRUPO) inner join PEC_ITEM_REVENDA PIR on (PIR.EMPRESA = PIE.EMPRESA and PIR.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE) where PIE.ITEM_ESTOQUE = -1", nullptr, true, false, true},
    {"sdsKitCon", "select TBR.EMPRESA, TBR.ITEM_PUBLICO, PK.KIT PK_KIT, PK.EMPRESA PK_EMPRESA, PK.ITEM_ESTOQUE PK_ITEM_ESTOQUE, PK.QUANTIDADE, IE.ITEM_ESTOQUE IE_ITEM_ESTOQUE, IE.ITEM_ESTOQUE_PUB, IE.PRECO_PUBLICO_ATUAL PRECO from PEC_ITEM_RELACAO TBR, PEC_PECAS_KIT PK, PEC_ITEM_ESTOQUE IE where PK.EMPRESA = TBR.EMPRESA and PK.ITEM_ESTOQUE = TBR.ITEM_PUBLICO and TBR.EMPRESA = IE.EMPRESA and TBR.ITEM_ESTOQUE = IE.ITEM_ESTOQUE and PK.EMPRESA = :Empresa and PK.KIT = :Kit Order By IE.ITEM_ESTOQUE_PUB", nullptr, true, false, true},
    {"sdsMensagemRec", "select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_DESTINO = :Usuario", "DTA_MENSAGEM;USUARIO_ORIGEM;USUARIO_DESTINO", false, true, true},
    {"sdsMensagemEnv", "select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_ORIGEM = :Usuario", "DTA_MENSAGEM;USUARIO_ORIGEM;USUARIO_DESTINO", false, true, true},
    {"sdsObjetivoDepartamento", "select EMPRESA from GER_OBJETIVO_DEPARTAMENTO where EMPRESA = -1", "?EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES", true, true, true},
    {"sdsCustoRentabilidade", "select EMPRESA from GER_CUSTO_RENTABILIDADE where EMPRESA = -1", "?EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES", true, true, true},
    {"sdsCustoRentabilidadeLote", "select EMPRESA from GER_CUSTO_RENTABILIDADE_LOTE where EMPRESA = -1", "?EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES;LOTE_ECONOMICO", true, true, true},
    {"sdsMensagemRec2", "select * from GER_MENSAGEM where DTA_MENSAGEM is null AND USUARIO_ORIGEM = -1 AND USUARIO_DESTINO = -1", nullptr, true, false, true},
    {"sdsSelPeca2", "select PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_EDICAO, PIE.DES_ITEM_ESTOQUE, PIE.GRUPO_DESCONTO, PIE.ITEM_ESTOQUE_SUBSTITUTO, PIE.UNIDADE_MEDIDA, PIE.UTILIZACAO_ITEM, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_GARANTIA, PIE.PRECO_GARANTIA_BALCAO, PIE.PRECO_BASE_GARANTIA, PIE.CLASSE_FABRICA, PIE.PRECO_A_VISTA, PIE.GRUPO, PIE.DTA_DO_CADASTRO, PIE.QTD_EMBALAGEM, PIE.CATEGORIA, PIE.ALIQUOTA_IPI, PIE.DTA_PRECO_ATUAL, PIE.DEMANDA_DIARIA_GMB, PIE.ITEM_DE_FABRICA, PIE.ACRESCIMO_DESCONTO, PIE.IPI_VENDA, PIE.FORNECEDOR, PIE.LOTE_ECONOMICO, PGR.GRUPO_DA_MONTADORA, PGD.PCT_DESCONTO_VENDA, PGD.PCT_DESCONTO, PIE.PRECO_ALTERNATIVO, PIE.CANCEL_DISTRIB, PIE.DTA_CANCEL_DISTRIB, PIE.CODIGO_TRIBUTACAO_S, cast(0 as numeric(5,2)) MVA, (select PIA2.ITEM_ESTOQUE_PUB from PEC_ITEM_ESTOQUE PIA2 where PIA2.EMPRESA = PIE.EMPRESA and PIA2.ITEM_ESTOQUE = (select min(PIA.ITEM_ESTOQUE_REFERENCIADO) from PEC_ITEM_ALTERNATIVO PIA where PIA.EMPRESA = PIE.EMPRESA and PIA.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)) ITEM_PUB_REFERENCIADO from PEC_ITEM_ESTOQUE PIE left join PEC_GRUPO_DESCONTO PGD on (PGD.EMPRESA = PIE.EMPRESA and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO) left join PEC_GRUPO PGR on (PGR.MARCA = PIE.MARCA and PGR.GRUPO = PIE.GRUPO) where PIE.ITEM_ESTOQUE = -1", nullptr, true, false, true},
    {"sdsItensPromo", "", nullptr, true, false, true},
    {"sdsAux", "", nullptr, true, false, true},
    {"sdsConsultaLoc", "", nullptr, false, false, false},
    {"sdsConsultaLoc1", "", nullptr, false, false, false},
};
// clang-format on

} // namespace

// The first match in field order wins if two columns share a name. A missing field gives an
// invalid QVariant, which converts to 0 or an empty string, so a caller that must tell a wrong
// name from a real zero has to test isValid().
QVariant ValorSds(TSQLDataSet* sds, const QString& sCampo)
{
  const TFieldDefs& campos = sds->Campos();
  for (size_t i = 0; i < campos.size(); ++i)
    if (campos[i].Name.compare(sCampo, Qt::CaseInsensitive) == 0)
      return sds->Valor(int(i));
  return QVariant();
}

// The global is assigned last, so an exception while creating or connecting the datasets leaves it
// as it was.
TdmGeralBDServer::TdmGeralBDServer(QObject* pOwner, TAplicacao& apl, TdmConexao& con, TdmGeral& geral)
    : TDataModule(pOwner), pPvAplicacao(&apl), pPvConexao(&con), pPvGeral(&geral)
{
  setObjectName(QStringLiteral("dmGeralBDServer"));
  CriaDataSets();
  SetaConexao();
  dmGeralBDServer = this;
}

TdmGeralBDServer::~TdmGeralBDServer()
{
  // With two instances alive, destroying the older one must not clear the pointer to the newer
  // one.
  if (dmGeralBDServer == this)
    dmGeralBDServer = nullptr;
}

void TdmGeralBDServer::CriaDataSets()
{
  for (const TDefSds& def : DataSetsServidor) {
    const QString sNome = QString::fromLatin1(def.sNome);
    auto* sds = new TSQLDataSet(this);
    sds->setObjectName(sNome);
    sds->SetCommandText(QString::fromUtf8(def.sComando));
    if (def.sChaves) {
      QString sChaves = QString::fromLatin1(def.sChaves);
      // For "?EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES" the mark is cut off and four names remain.
      // While the query returns only EMPRESA, that field alone becomes a key; a statement that
      // also returns the others gets all four marked.
      const bool bOpcional = sChaves.startsWith(u'?');
      if (bOpcional)
        sChaves.remove(0, 1);
      const QStringList lChaves = sChaves.split(u';');
      // The list and the flag are captured by value because the hook runs on later opens, long
      // after these locals are gone.
      sds->AfterOpen = [lChaves, bOpcional](TSQLDataSet* ds) {
        // Must come before the loop: it overwrites the flags of every field and would erase keys
        // marked earlier.
        sdsPadraoAfterOpen(ds);
        for (const QString& sCampo : lChaves) {
          if (TFieldDef* f = ds->FindCampo(sCampo))
            f->ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
          else if (!bOpcional)
            throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado.").arg(ds->Name(), sCampo));
        }
      };
    }
    if (def.bProvider) {
      // The client side finds the provider by this name: sdsRevenda gives dspRevenda.
      auto* dsp = new TDataSetProvider(QStringLiteral("dsp") + sNome.mid(3), sds, this);
      dsp->AllowCommandText = def.bComandoCliente;
      if (def.bPorChave)
        dsp->UpdateMode = upWhereKeyOnly;
    }
  }
}

// Can be called again to move the datasets to the module's current connection. The converted text
// replaces the stored one, so a further call, and each open, passes already converted text through
// ConverteSQL.
void TdmGeralBDServer::SetaConexao()
{
  TSQLConnection* pConexao = pPvConexao->SQLConnection();
  for (TSQLDataSet* sds : findChildren<TSQLDataSet*>(QString(), Qt::FindDirectChildrenOnly)) {
    // An existing hook is kept, so a handler set elsewhere survives and has to do the rewriting
    // itself.
    if (!sds->BeforeOpen)
      sds->BeforeOpen = [this](TSQLDataSet* ds) { sdsPadraoBeforeOpen(ds); };
    sds->SetSQLConnection(pConexao);
    const QString sComando = sds->CommandText();
    // Only statements with a colon, such as one with :Empresa, are converted now; the others wait
    // for their before-open hook.
    if (!sComando.isEmpty() && sComando.contains(u':'))
      sds->SetCommandText(ConverteSQL(sComando, pPvAplicacao->BancoDados(), pPvAplicacao->Revenda(), true));
  }
}

void TdmGeralBDServer::FechaSds(const QString& pNomeSds)
{
  // A name that matches no dataset is ignored.
  if (TSQLDataSet* sds = Sds(pNomeSds))
    sds->Close();
}

int TdmGeralBDServer::ShowModalTrov() { return ExibeModalWeb(*this, *pPvAplicacao); }

// Runs on whatever text the dataset holds at that moment, so a statement set after SetaConexao is
// converted too.
void TdmGeralBDServer::sdsPadraoBeforeOpen(TSQLDataSet* DataSet)
{
  DataSet->SetCommandText(
      ConverteSQL(DataSet->CommandText(), pPvAplicacao->BancoDados(), pPvAplicacao->Revenda(), false));
}

// Assigns the flags instead of adding to them, so key marks have to be set after this call.
void TdmGeralBDServer::sdsPadraoAfterOpen(TSQLDataSet* DataSet)
{
  for (TFieldDef& def : DataSet->Campos())
    def.ProviderFlags = pfInUpdate;
}

// The dataset stays open on its first row when the result is true, ready for ValorSds, until the
// next call or FechaSds closes it.
bool TdmGeralBDServer::AbreConsulta(TSQLDataSet* sds, const QString& sComando, const QVariantMap& mapValores)
{
  sds->Close();
  sds->SetCommandText(sComando);
  // Values are bound after the new text is set, because the names are looked up among that
  // statement's parameters; each map key must match a parameter name without its colon.
  for (auto it = mapValores.constBegin(); it != mapValores.constEnd(); ++it)
    sds->Params().ParamByName(it.key()).SetValue(it.value());
  sds->Open();
  // Directly after opening, being at the end means the result is empty.
  return !sds->Eof();
}

/*
 * Builds a data module whose client datasets are created by name, wired to their handlers and fed
 * by the providers of a server half the module owns. Connecting replaces that server half, binds
 * each dataset to the provider of its name and drops the state kept from the previous connection.
 * Calculated and lookup fields are prepared later, at the first open through the standard handler,
 * and once per connection. Edits and deletions in the editable datasets are handed to a change log
 * that is written only after the database takes them. Display texts that need more than a format
 * go through a map from field to handler.
 */
#include "modules/geralbd/GeralBD.h"

#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/MensagemWeb.h"
#include "db/Conexao.h"
#include "db/DataModulo.h"
#include "db/DataSetProvider.h"
#include "db/SQLDataSetTrov.h"

// The module constructed last. Destroying an older instance leaves it alone; destroying the
// current one resets it to null.
TdmGeralBD* dmGeralBD = nullptr;

namespace {

// The client datasets in declaration order; the last four run their own statements too.
const char* const DataSets[] = {"cdsRevenda",
                                "cdsDetPeca",
                                "cdsAlternativa",
                                "cdsSelPeca",
                                "cdsKitCon",
                                "cdsMensagemRec",
                                "cdsMensagemEnv",
                                "cdsPrecoRegiao",
                                "cdsObjetivoDepartamento",
                                "cdscustoRentabilidade",
                                "cdsCustoRentabilidadeLote",
                                "sdsMensagemRec2",
                                "sdsSelPeca2",
                                "sdsItensPromo",
                                "sdsAux"};

const char* const MascaraValor = "###,###,##0.00";

// The part-selection query the kept field list of cdsSelPeca is made from.
const char* const ComandoCamposSelPeca =
    "select case when PIE.DRT_MBB = 'S' then 'Sim' else 'Não' end DRT_MBB, PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, "
    "PIE.ITEM_EDICAO, PIE.DES_ITEM_ESTOQUE, PIE.GRUPO_DESCONTO, PIE.ITEM_ESTOQUE_SUBSTITUTO, PIE.UNIDADE_MEDIDA, "
    "PIE.UTILIZACAO_ITEM, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_GARANTIA, PIE.PRECO_GARANTIA_BALCAO, "
    "PIE.PRECO_BASE_GARANTIA, PIE.CLASSE_FABRICA, PIE.PRECO_A_VISTA, PIE.GRUPO, PIE.DTA_DO_CADASTRO, "
    "PIE.QTD_EMBALAGEM, NIE.QT_PEDIDO_MINIMO, PIE.CATEGORIA, PIE.ALIQUOTA_IPI, PIE.DTA_PRECO_ATUAL, "
    "PIE.DEMANDA_DIARIA_GMB, PIE.ITEM_DE_FABRICA, PIE.ACRESCIMO_DESCONTO, PIE.IPI_VENDA, PIE.FORNECEDOR, "
    "PIE.LOTE_ECONOMICO, PGR.GRUPO_DA_MONTADORA, PGD.PCT_DESCONTO_VENDA, PGD.PCT_DESCONTO, PIE.PRECO_ALTERNATIVO, "
    "PIE.CANCEL_DISTRIB, PIE.DTA_CANCEL_DISTRIB, PIE.SITUACAO, cast('N' as char(1)) TEM_PROMOCAO, "
    "PIE.CANCELADO_FABRICA, PIE.BASE_DA_TROCA, PIE.CODIGO_TRIBUTACAO_S, cast(0 as numeric(5,2)) MVA, "
    "cast(0 as integer) NRO_DIAS, PIE.BASE_PIS, PIE.ITEM_RECON, PIE.BASE_COFINS, PIRJ.CODIGO_ITEM_KESTRAL, "
    "PIE.LOTE_COMPRA, cast(0 as numeric(5,2)) DISPONIVEL, cast(0 as numeric(11,2)) PRECO_ACRESCIMO_PARTILHA, "
    "cast(0 as numeric(12,2)) QTD_PERTENCE_TERCEIROS, cast(0 as numeric(12,2)) QTD_CLIENTE_CWS, "
    "cast(0 as numeric(12,2)) QTD_ESTOQUE_PADRAO, (select PIA2.ITEM_ESTOQUE_PUB from PEC_ITEM_ESTOQUE PIA2 where "
    "PIA2.EMPRESA = PIE.EMPRESA and PIA2.ITEM_ESTOQUE = (select min(PIA.ITEM_ESTOQUE_REFERENCIADO) from "
    "PEC_ITEM_ALTERNATIVO PIA where PIA.EMPRESA = PIE.EMPRESA and PIA.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)) "
    "ITEM_PUB_REFERENCIADO, PIE.PCT_PIS_IMPORTA, PIE.SUBSTITUIDO_VNR_FIAT, PIE.SUBSTITUIDO_CITROEN_PEUGEOT, "
    "PIE.ORIGEM_PECA from PEC_ITEM_ESTOQUE PIE left join NIS_ITEM_ESTOQUE NIE on (NIE.EMPRESA = PIE.EMPRESA and "
    "NIE.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE) left join PEC_GRUPO_DESCONTO PGD on (PGD.EMPRESA = PIE.EMPRESA and "
    "PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO) left join PEC_GRUPO PGR on (PGR.MARCA = PIE.MARCA and PGR.GRUPO = "
    "PIE.GRUPO) inner join PEC_ITEM_REVENDA PIRJ on (PIRJ.EMPRESA = PIE.EMPRESA and PIRJ.ITEM_ESTOQUE = "
    "PIE.ITEM_ESTOQUE) where PIE.ITEM_ESTOQUE = -1";

// For fields the dataset must have: the result is used without a null test, unlike the FindField
// lookups for DISPONIVEL further down.
void Formata(TClientDataSet* DataSet, const char* sCampo, const char* sFormato)
{
  DataSet->FieldByName(QString::fromLatin1(sCampo))->SetDisplayFormat(QString::fromLatin1(sFormato));
}

// Builds the record key written to the change log. Company 1, dealership 2, department 3 and month
// 202401 give "1-2-3-202401". With bValoresLidos it takes the values as read from the database, so
// a key edited before a deletion still names the stored record.
QString TextoChave(TClientDataSet* DataSet, const QStringList& lChaves, bool bValoresLidos)
{
  QStringList lValores;
  for (const QString& sCampo : lChaves) {
    const TField* f = DataSet->FieldByName(sCampo);
    lValores << (bValoresLidos ? ValorComoTexto(f->OldValue()) : f->AsString());
  }
  return lValores.join(u'-');
}

} // namespace

// Keeps pointers to the application, connection and general module, and binds a callback to the
// latter, so all three must outlive this object.
TdmGeralBD::TdmGeralBD(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, QObject* pOwner)
    : TDataModule(pOwner), pPvAplicacao(&apl), pPvConexao(&con), pPvGeral(&geral)
{
  setObjectName(QStringLiteral("dmGeralBD"));
  // The datasets must exist before SetaConexao, which walks the module's children to bind them.
  CriaDataSets();
  SetaConexao();
  BuscaPoliticaOrigem = std::bind_front(&TdmGeral::BuscaPoliticaOrigem, &geral);
  dmGeralBD = this;
}

TdmGeralBD::~TdmGeralBD()
{
  if (dmGeralBD == this)
    dmGeralBD = nullptr;
}

TSQLDataSetTrov* TdmGeralBD::SdsTrov(const QString& sNome) const { return Componente<TSQLDataSetTrov>(sNome); }

void TdmGeralBD::CriaDataSets()
{
  for (const char* s : DataSets) {
    const QString sNome = QString::fromLatin1(s);
    // The name prefix alone picks the class: an "sds" name gets a dataset that takes the SQL
    // connection directly. A new entry in the list must follow this convention.
    TClientDataSet* cds = sNome.startsWith(u"sds") ? new TSQLDataSetTrov(this) : new TClientDataSet(this);
    // The name is set at once because the Cds lookups below find the datasets by it.
    cds->SetName(sNome);
  }
  // Turns a member function into a dataset callback bound to this module. The datasets are
  // children of the module, so they are deleted along with it.
  auto liga = [this](auto fHandler) { return [this, fHandler](TClientDataSet* d) { (this->*fHandler)(d); }; };
  TClientDataSet* cdsRevenda = Cds(QStringLiteral("cdsRevenda"));
  cdsRevenda->BeforeOpen = liga(&TdmGeralBD::cdsPadraoBeforeOpen);
  cdsRevenda->AfterOpen = liga(&TdmGeralBD::cdsRevendaAfterOpen);
  Cds(QStringLiteral("cdsDetPeca"))->AfterOpen = liga(&TdmGeralBD::cdsDetPecaAfterOpen);
  Cds(QStringLiteral("cdsAlternativa"))->AfterOpen = liga(&TdmGeralBD::cdsAlternativaAfterOpen);
  TClientDataSet* cdsSelPeca = Cds(QStringLiteral("cdsSelPeca"));
  // This dataset has a BeforeOpen of its own, so SetaConexao will not give it the standard one.
  cdsSelPeca->BeforeOpen = liga(&TdmGeralBD::cdsSelPecaBeforeOpen);
  cdsSelPeca->AfterOpen = liga(&TdmGeralBD::cdsSelPecaAfterOpen);
  cdsSelPeca->OnCalcFields = liga(&TdmGeralBD::cdsSelPecaCalcFields);
  Cds(QStringLiteral("cdsKitCon"))->AfterOpen = liga(&TdmGeralBD::cdsKitConAfterOpen);
  // Received and sent messages share their handlers, so a change to one of these handlers affects
  // both lists.
  for (const char* s : {"cdsMensagemRec", "cdsMensagemEnv"}) {
    TClientDataSet* cds = Cds(QString::fromLatin1(s));
    cds->BeforeOpen = liga(&TdmGeralBD::cdsPadraoBeforeOpen);
    cds->AfterOpen = liga(&TdmGeralBD::cdsMensagemRecAfterOpen);
    cds->OnCalcFields = liga(&TdmGeralBD::cdsMensagemRecCalcFields);
  }
  TClientDataSet* cdsMensagemRec = Cds(QStringLiteral("cdsMensagemRec"));
  // The parameters are created here with their types, before a provider is bound in SetaConexao.
  cdsMensagemRec->Params().CreateParam(ftTimeStamp, QStringLiteral("DataIni"));
  cdsMensagemRec->Params().CreateParam(ftBCD, QStringLiteral("Usuario"));
  TClientDataSet* cdsMensagemEnv = Cds(QStringLiteral("cdsMensagemEnv"));
  cdsMensagemEnv->Params().CreateParam(ftTimeStamp, QStringLiteral("DataIni"));
  cdsMensagemEnv->Params().CreateParam(ftBCD, QStringLiteral("Usuario"));
  for (const char* s : {"Empresa", "Item_Estoque"})
    cdsRevenda->Params().CreateParam(ftInteger, QString::fromLatin1(s));

  // The editable datasets: their changes go to the change log.
  LigaHandlersAuditoria(QStringLiteral("cdsObjetivoDepartamento"), QStringLiteral("GER_OBJETIVO_DEPARTAMENTO"),
                        QStringLiteral("EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES"),
                        QStringLiteral("EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES"));
  LigaHandlersAuditoria(QStringLiteral("cdscustoRentabilidade"), QStringLiteral("GER_CUSTO_RENTABILIDADE"),
                        QStringLiteral("EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES"),
                        QStringLiteral("EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES"));
  // The lot is part of the key here, so one department may have several records in the same month.
  LigaHandlersAuditoria(QStringLiteral("cdsCustoRentabilidadeLote"), QStringLiteral("GER_CUSTO_RENTABILIDADE_LOTE"),
                        QStringLiteral("EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES;LOTE_ECONOMICO"),
                        QStringLiteral("EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES;LOTE_ECONOMICO"));
  // The empty list of required fields is what makes the message datasets differ: no key check on
  // post, and no standard after-post or after-cancel handler.
  LigaHandlersAuditoria(QStringLiteral("cdsMensagemRec"), QStringLiteral("GER_MENSAGEM"),
                        QStringLiteral("DTA_MENSAGEM;USUARIO_ORIGEM;USUARIO_DESTINO"), QString());
  LigaHandlersAuditoria(QStringLiteral("cdsMensagemEnv"), QStringLiteral("GER_MENSAGEM"),
                        QStringLiteral("DTA_MENSAGEM;USUARIO_ORIGEM;USUARIO_DESTINO"), QString());
  Cds(QStringLiteral("cdsObjetivoDepartamento"))->AfterOpen = liga(&TdmGeralBD::cdsObjetivoDepartamentoAfterOpen);
  Cds(QStringLiteral("cdscustoRentabilidade"))->AfterOpen = liga(&TdmGeralBD::cdsCustoRentabilidadeAfterOpen);
  Cds(QStringLiteral("cdsCustoRentabilidadeLote"))->AfterOpen = liga(&TdmGeralBD::cdsCustoRentabilidadeAfterOpen);
}

// Installs the edit handlers of one dataset. sChaves names the fields of the logged key;
// sObrigatorios names those that may not be null and, by being filled or empty, also decides
// whether posts are written at once.
void TdmGeralBD::LigaHandlersAuditoria(const QString& sDataSet, const QString& sTabela, const QString& sChaves,
                                       const QString& sObrigatorios)
{
  TClientDataSet* cds = Cds(sDataSet);
  const QStringList lChaves = sChaves.split(u';');
  // SkipEmptyParts matters: without it an empty text would split into one empty name, and the
  // message datasets would be treated as management ones.
  const QStringList lObrigatorios = sObrigatorios.split(u';', Qt::SkipEmptyParts);
  const bool bGestao = !lObrigatorios.isEmpty();
  // Writes the change log of one change the database took.
  const TLogAlteracaoAplicada registra = [this, sTabela](TClientDataSet* alteracao, const QString& sChave,
                                                         const QString& sTipo) {
    // Tested again here, although the handlers test it too, because the log may be written long
    // after the post and the callback can be gone by then.
    if (GravaLogAlteracao)
      GravaLogAlteracao(alteracao, sTabela, sChave, sTipo, -1, -1);
  };
  // The lists and the log function are captured by value, as the handler outlives this call.
  cds->BeforePost = [this, lChaves, lObrigatorios, registra](TClientDataSet* d) {
    // A record without its key is not posted, silently.
    for (const QString& sCampo : lObrigatorios)
      if (d->FieldByName(sCampo)->IsNull())
        throw EOperacaoCancelada();
    // Logged once the database took the change: at once for the management datasets, which
    // write in their after-post; at the caller's apply for the others.
    if (GravaLogAlteracao)
      LogAposAplicar(d, [lChaves](TClientDataSet* r) { return TextoChave(r, lChaves, false); }, registra);
  };
  if (bGestao) {
    cds->AfterPost = PadraoAfterPost;
    cds->AfterCancel = PadraoAfterCancel;
  }
  // Once the record is deleted the dataset stands on another one, so a copy of the data, placed on
  // the same record number, is kept in cdsLcDelete. Each deletion replaces the previous copy.
  cds->BeforeDelete = [this](TClientDataSet* d) {
    auto copia = std::make_shared<TClientDataSet>();
    copia->SetName(QStringLiteral("cdsLcDelete"));
    copia->SetData(d->Data());
    copia->SetRecNo(d->RecNo());
    cdsLcDelete = std::move(copia);
  };
  cds->AfterDelete = [this, lChaves, registra](TClientDataSet* d) {
    // The deletion is logged when the database took it, whatever it did with the other pending
    // changes of the apply (the posts of the message datasets wait for the screen's apply), with
    // the key as read: at once, or at the commit of the caller's transaction.
    if (GravaLogAlteracao)
      LogExclusaoAposAplicar(d, [lChaves](TClientDataSet* r) { return TextoChave(r, lChaves, true); }, registra);
    // Any change refused: the pending ones are cancelled, and a refused deletion's record is back.
    PadraoAfterDelete(d);
  };
}

// Finds the provider by name among the direct children of the server half, ignoring case. Without
// a match the dataset's provider is set to null. pPvServidor must already exist.
void TdmGeralBD::LigaProvider(TClientDataSet* DataSet)
{
  const QString sNome = NomeProvider(DataSet, Qt::CaseSensitive);
  TDataSetProvider* pProvider = nullptr;
  for (TDataSetProvider* dsp : pPvServidor->findChildren<TDataSetProvider*>(QString(), Qt::FindDirectChildrenOnly))
    if (dsp->Name().compare(sNome, Qt::CaseInsensitive) == 0)
      pProvider = dsp;
  DataSet->SetProvider(pProvider);
}

// May run again for a new connection. It rebuilds the server half and puts the module back in its
// initial state.
void TdmGeralBD::SetaConexao()
{
  // The assignment destroys the previous server half together with its child providers. The
  // datasets still refer to those until the loop below binds them again, so nothing may open a
  // dataset in between.
  pPvServidor = std::make_unique<TdmGeralBDServer>(nullptr, *pPvAplicacao, *pPvConexao, *pPvGeral);
  for (TClientDataSet* cds : findChildren<TClientDataSet*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Only the datasets that run their own statements need the SQL connection; the others reach
    // the database through their provider.
    if (auto* pTrov = qobject_cast<TSQLDataSetTrov*>(cds)) {
      pTrov->SetSQLConnection(pPvConexao->SQLConnection());
      pTrov->SetTecnologia(tClientServer);
    }
    LigaProvider(cds);
    // Fills in the standard handler only where none was set, so the handlers from CriaDataSets
    // survive, and a second call changes nothing here.
    if (!cds->BeforeOpen)
      cds->BeforeOpen = [this](TClientDataSet* d) { cdsPadraoBeforeOpen(d); };
  }
  // Makes the next open prepare the fields again for the new connection.
  dtsspreparados = false;
  // Promotions, validities, policy percentages and the current item's values came from the old
  // connection, so none may carry over.
  Promocoes.clear();
  Validades.clear();
  sPbValorizacao.clear();
  dPbPctPolitica1Gar = dPbPctPolitica2Gar = dPbPctPolitica3Gar = dPbPctPolitica4Gar = 0;
  iPvItemEstoque = 0;
  dPvDisponivel = 0;
  dPvPrecoCusto = 0;
  bPbUtilizaPoliticaItem = false;
  iPbDepartamento = 0;
}

// Standard step before an open. The fields are prepared first, then the provider is looked up
// again, so the dataset opens against the current server half.
void TdmGeralBD::cdsPadraoBeforeOpen(TClientDataSet* DataSet)
{
  PreparaCampos();
  LigaProvider(DataSet);
}

// Sets up the field lists of the alternative-part, part-selection and message datasets. It does so
// in one go, whichever dataset is opened first, and later opens return at once.
void TdmGeralBD::PreparaCampos()
{
  if (dtsspreparados)
    return;
  TdmGeral& geral = *pPvGeral;
  TClientDataSet* cdsAlternativa = Cds(QStringLiteral("cdsAlternativa"));
  // The statement serves for its columns: it filters on company 0 and item 0, and the last field,
  // DISPONIVEL, is added as a calculated one below.
  geral.PreparaCamposSds(
      QStringLiteral(
          "select PIA.EMPRESA, PIA.ITEM_ESTOQUE,        PIA.ITEM_ESTOQUE_REFERENCIADO,        "
          "PIA.COD_REFERENCIA_MBB,        PIE.ITEM_ESTOQUE_PUB, PIR.REVENDA,        PIE.PRECO_PUBLICO_ATUAL "
          "PRECO,        PIE.PRECO_ALTERNATIVO   from PEC_ITEM_ESTOQUE PIE,        PEC_ITEM_ALTERNATIVO PIA  "
          "left join PEC_ITEM_REVENDA PIR ON (PIA.EMPRESA = PIR.EMPRESA AND        "
          "PIA.ITEM_ESTOQUE_REFERENCIADO = PIR.ITEM_ESTOQUE)  where PIA.EMPRESA = PIE.EMPRESA    and "
          "PIA.ITEM_ESTOQUE_REFERENCIADO = PIE.ITEM_ESTOQUE    and PIA.EMPRESA = 0    and "
          "PIA.ITEM_ESTOQUE = 0 "),
      cdsAlternativa, false);
  TdmGeral::IncluiCampoFloatCalculado(cdsAlternativa, QStringLiteral("DISPONIVEL"), QString::fromLatin1(MascaraValor),
                                      QStringLiteral("Disponível"), 2);
  // The column's text comes from a handler rather than from the field value. The same handler is
  // registered again after each open.
  DefineTextoCampo(cdsAlternativa->FieldByName(QStringLiteral("DISPONIVEL")),
                   std::bind_front(&TdmGeralBD::cdsAlternativaDISPONIVELGetText, this));

  TClientDataSet* cdsSelPeca = Cds(QStringLiteral("cdsSelPeca"));
  // The field kinds set below need these fields to exist, so this call has to come first.
  geral.PreparaCamposSds(QString::fromUtf8(ComandoCamposSelPeca), cdsSelPeca, false);
  // The promotion flag, the stock and the sharing price are the query's placeholders: each
  // row's calculation fills them.
  for (const char* s : {"TEM_PROMOCAO", "DISPONIVEL", "PRECO_ACRESCIMO_PARTILHA"})
    cdsSelPeca->FieldByName(QString::fromLatin1(s))->SetFieldKind(fkCalculated);
  // These fields have no column in the query; they exist only in the client dataset, and their
  // values have to come from the row calculation.
  TdmGeral::IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRECO_REAL"), QString::fromLatin1(MascaraValor),
                                      QStringLiteral("Preço Real"), 2);
  TdmGeral::IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRC_CUSTO"), QString::fromLatin1(MascaraValor),
                                      QStringLiteral("Preço Custo"), 2);
  TdmGeral::IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("GIRO_IDEAL"), QStringLiteral("###,##0.00"),
                                      QStringLiteral("Giro"), 2);
  TdmGeral::IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRAZO_ENTREGA"), QStringLiteral("#####0"),
                                      QStringLiteral("Prazo"), 2);
  TdmGeral::IncluiCampoStringCalculado(cdsSelPeca, QStringLiteral("CL_ABC123"), QStringLiteral("CL"), 2);
  DefineTextoCampo(cdsSelPeca->FieldByName(QStringLiteral("PRC_CUSTO")),
                   std::bind_front(&TdmGeralBD::cdsSelPecaPRC_CUSTOGetText, this));

  // The user list belongs to the general module and resolves the names in both message datasets.
  TClientDataSet* cdsUsuarioCon = geral.Cds(QStringLiteral("cdsUsuarioCon"));
  TClientDataSet* cdsMensagemRec = Cds(QStringLiteral("cdsMensagemRec"));
  geral.PreparaCamposSds(QStringLiteral("select * from GER_MENSAGEM where DTA_MENSAGEM is null AND USUARIO_ORIGEM = -1 "
                                        "AND USUARIO_DESTINO = -1"),
                         cdsMensagemRec, false);
  TdmGeral::IncluiCampoStringCalculado(cdsMensagemRec, QStringLiteral("LIDA"), QStringLiteral("Lida"), 1);
  // The sender column looks up USUARIO_ORIGEM in the user list and shows the LOGIN found there.
  TdmGeral::IncluiCampoStringLookUp(cdsMensagemRec, cdsUsuarioCon, QStringLiteral("ENVIADOPOR"), QStringLiteral("De"),
                                    QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("USUARIO"),
                                    QStringLiteral("LOGIN"), 15);
  TClientDataSet* cdsMensagemEnv = Cds(QStringLiteral("cdsMensagemEnv"));
  geral.PreparaCamposSds(QString(), cdsMensagemEnv, true);
  TdmGeral::IncluiCampoStringCalculado(cdsMensagemEnv, QStringLiteral("LIDA"), QStringLiteral("Lida"), 1);
  // In sent messages the recipient is of interest, so the lookup starts from USUARIO_DESTINO
  // instead.
  TdmGeral::IncluiCampoStringLookUp(cdsMensagemEnv, cdsUsuarioCon, QStringLiteral("ENVIADOPARA"),
                                    QStringLiteral("Para"), QStringLiteral("USUARIO_DESTINO"),
                                    QStringLiteral("USUARIO"), QStringLiteral("LOGIN"), 15);
  // Set last, so if a step above throws, the next open runs the whole preparation again.
  dtsspreparados = true;
}

int TdmGeralBD::ShowModalTrov() { return ExibeModalWeb(*this, *pPvAplicacao); }

// An empty handler removes the entry, and a second one for the same field replaces the first. The
// map is keyed by the field object, not by its name, so a field that is created anew has to be
// registered again.
void TdmGeralBD::DefineTextoCampo(TField* pCampo, TTextoCampo fTexto)
{
  if (fTexto)
    mapPvTextos.insert(pCampo, std::move(fTexto));
  else
    mapPvTextos.remove(pCampo);
}

QString TdmGeralBD::TextoCampo(TField* pCampo, bool DisplayText)
{
  // The plain value is the starting text. A registered handler receives it and may replace it; a
  // field without a handler keeps it.
  QString sTexto = pCampo->AsString();
  if (const auto it = mapPvTextos.constFind(pCampo); it != mapPvTextos.constEnd())
    (*it)(pCampo, sTexto, DisplayText);
  return sTexto;
}

// ---- display handlers ------------------------------------------------------------------------

void TdmGeralBD::cdsDetPecaAfterOpen(TClientDataSet* DataSet)
{
  // These three quantities must be columns of the opened query, as Formata does not tolerate a
  // missing one.
  for (const char* s : {"QTD_PERTENCE_TERCEIROS", "QTD_ENTREGA_FUTURA", "QTD_VENDA_FUTURA"})
    Formata(DataSet, s, MascaraValor);
}

// Runs for received and sent messages alike, so only columns common to both are labelled here.
void TdmGeralBD::cdsMensagemRecAfterOpen(TClientDataSet* DataSet)
{
  DataSet->FieldByName(QStringLiteral("ASSUNTO"))->SetDisplayLabel(QStringLiteral("Assunto"));
  DataSet->FieldByName(QStringLiteral("DTA_MENSAGEM"))->SetDisplayLabel(QStringLiteral("Data/Hora"));
}

void TdmGeralBD::cdsMensagemRecCalcFields(TClientDataSet* DataSet)
{
  // Only situation 'N' counts as unread; any other value, an empty one included, shows as read.
  const bool bNaoLida = DataSet->FieldByName(QStringLiteral("SITUACAO"))->AsString() == u"N";
  DataSet->FieldByName(QStringLiteral("LIDA"))->SetAsString(bNaoLida ? QStringLiteral("N") : QStringLiteral("S"));
}

void TdmGeralBD::cdsObjetivoDepartamentoAfterOpen(TClientDataSet* DataSet)
{
  // The month is stored as one number, and the mask splits off its last two digits: 202403 reads
  // 2024/03.
  Formata(DataSet, "ANO_MES", "0000/00");
  // Head counts, terms in days and vehicle quantities are whole numbers, so their mask has no
  // decimals, unlike the amounts below.
  for (const char* s : {"QTD_VENDEDORES", "QTD_PRODUTIVOS", "QTD_FUNCIONARIOS_ADM", "PRAZO_MEDIO_PAGAMENTO",
                        "PRAZO_MEDIO_RECEBIMENTO", "QTD_VEICULOS_OBJETIVO", "QTD_VEICULOS_VENDIDOS"})
    Formata(DataSet, s, "##,##0");
  for (const char* s :
       {"VAL_OBJETIVO_PECAS", "VAL_DESPESA_PECAS", "VAL_OBJETIVO_SERVICOS", "VAL_DESPESA_SERVICOS", "VAL_MARGEM_PECAS",
        "VAL_OBJETIVO_ESTOQUE", "VAL_OBJETIVO_COMPRA", "VAL_FOLHA_PAGAMENTO", "VAL_BONUS_PECAS", "VAL_OUTRAS_DESPESAS",
        "VAL_OUTRAS_RECEITAS", "VAL_DESPESAS_SEMI_FIXAS", "VAL_RATEIO_ADMINISTRATIVO", "VAL_DESPESAS_ADM_CONCESSAO",
        "VAL_COBERTURA_FIXA", "VAL_DWP", "VAL_ISC"})
    Formata(DataSet, s, MascaraValor);
}

// Serves both the cost dataset by department and the one by lot, so it touches only fields the two
// share.
void TdmGeralBD::cdsCustoRentabilidadeAfterOpen(TClientDataSet* DataSet)
{
  Formata(DataSet, "ANO_MES", "0000/00");
  Formata(DataSet, "PERCENTUAL", "##,##0");
}

void TdmGeralBD::cdsRevendaAfterOpen(TClientDataSet* DataSet)
{
  // FindField allows for a query without this column: the dataset then opens normally and no text
  // handler is registered.
  if (TField* f = DataSet->FindField(QStringLiteral("DISPONIVEL")))
    DefineTextoCampo(f, std::bind_front(&TdmGeralBD::cdsRevendaDISPONIVELGetText, this));
}

void TdmGeralBD::cdsAlternativaAfterOpen(TClientDataSet* DataSet)
{
  // Repeats the registration made in PreparaCampos, which covers the case where the open has built
  // new field objects.
  if (TField* f = DataSet->FindField(QStringLiteral("DISPONIVEL")))
    DefineTextoCampo(f, std::bind_front(&TdmGeralBD::cdsAlternativaDISPONIVELGetText, this));
}

void TdmGeralBD::cdsKitConAfterOpen(TClientDataSet* DataSet)
{
  // The kit has its own text handler for availability, separate from those of the dealership and
  // alternative lists, although the field name is the same.
  if (TField* f = DataSet->FindField(QStringLiteral("DISPONIVEL")))
    DefineTextoCampo(f, std::bind_front(&TdmGeralBD::cdsKitConDISPONIVELGetText, this));
}

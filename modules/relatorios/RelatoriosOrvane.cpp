/*
 * Builds the client datasets of the report module and connects them to the providers of a server
 * half that it owns. Construction creates the datasets first, then the server, then binds one to
 * the other, because the binding needs both sides to exist. After that, report calls move rows as
 * TPacoteDados packets: taken out of a client dataset, completed by the server through a
 * reference, then loaded back and opened. BuscarVendedor is the exception, as it queries the
 * shared connection directly.
 */
#include "modules/relatorios/RelatoriosOrvane.h"

#include "app/Aplicacao.h"
#include "app/Processo.h"
#include "db/Conexao.h"
#include "db/DataSetProvider.h"
#include "db/ReconcileError.h"
#include "db/SQLDataSetTrov.h"

// Set by the constructor and cleared by the destructor only while it still points to that
// instance, so a second module that replaced it is not wiped out by the first one's end.
TdmRelatoriosOrvane* dmRelatoriosOrvane = nullptr;

namespace {

// Component order: the binding walks them in this order.
constexpr const char* CdsRelatorios[] = {"cdsAplicacao",
                                         "cdsEquipe",
                                         "cdsMecanico",
                                         "cdsRazaoTitulos",
                                         "cdsControleHoras",
                                         "cdsAuxiliar",
                                         "cdsDIRFDespesas",
                                         "cdsDemoReceita",
                                         "cdsPosicaoTitulos",
                                         "cdsOrdemServico",
                                         "cdsVendasWEBEST",
                                         "cdsVendasWEBESTResumo",
                                         "cdsAux",
                                         "cdsAux1",
                                         "cdsAux2",
                                         "cdsResVendaServico",
                                         "cdsAux3",
                                         "cdsParametroCDT",
                                         "cdsAux5",
                                         "cdsCamposArquivo",
                                         "cdsMKLS35",
                                         "cdsSecao",
                                         "cdsFamo1",
                                         "cdsFamo2",
                                         "cdsFamo3",
                                         "cdsFamo4",
                                         "cdsFamo5",
                                         "cdsFamo6",
                                         "cdsFamo7",
                                         "cdsTipoServico",
                                         "cdsTotFamo3",
                                         "cdsTotFamo4",
                                         "cdsRelGer1",
                                         "cdsRelGer2",
                                         "cdsRelGer3",
                                         "cdsRelGer4",
                                         "cdsRelGer5",
                                         "cdsRelGer6",
                                         "cdsRelGer7",
                                         "cdsRelGer8",
                                         "cdsRelGer9",
                                         "cdsRelGer10",
                                         "cdsGiroEstoque",
                                         "cdsIndiceFinanceiro",
                                         "cdsValorIndice",
                                         "cdsAgenda",
                                         "cdsVendedoresAgrupados",
                                         "cdsTotMecanico",
                                         "cdsTotServico",
                                         "cdsAux4",
                                         "cdsAux6",
                                         "cdsIndicadoresDQ",
                                         "cdsConVeiculo",
                                         "cdsRelAnaliseVendas",
                                         "cdsAuxItem"};
// These become TSQLDataSetTrov objects instead of plain client datasets, and the constructor's
// handler loop passes over them.
constexpr const char* SdsTrovRelatorios[] = {"sdsAuxiliar", "sdsAux",  "sdsAux1", "sdsAux2",
                                             "sdsAux3",     "sdsAux4", "sdsAux5", "sdsAux6"};

// Persistent fields of the report datasets: "dataset", then groups "kind:FIELD,FIELD" where kind
// is i (integer), s (text), f (float), d (date) or t (date-time).
struct TDefPersistentes
{
  // Must also be a name in CdsRelatorios: CriaDataSets uses the dataset it looks up by this name
  // without a null check.
  const char* sDataSet;
  const char* sCampos;
};

// Fields are created in the order written here. Adjacent literals are joined with nothing between
// them, so a list that continues on the next line needs its comma at the end of the literal;
// without it two field names would fuse into one. Names are not trimmed, so spaces would become
// part of them.
constexpr TDefPersistentes Persistentes[] = {
    {"cdsRazaoTitulos",
     "i:DEPARTAMENTO,CLIENTE,BANCO,REVENDA,NRO_OCORRENCIA,NRO_STATUS;s:NOME_DEPARTAMENTO,NOME_CLIENTE,STATUS,"
     "DUPLICATA,TIPO_COBRANCA,TIPO,HISTORICO,PAGAR_RECEBER;f:TITULO,VAL_DESCONTO,VAL_ACRESCIMO,VAL_SALDO,DEBITO,"
     "CREDITO,SALDO;d:DTA_VENCIMENTO,DTA_EMISSAO,DTA_CONTABIL;t:DTA_INICIAL"},
    {"cdsControleHoras",
     "i:EQUIPE,MECANICO;s:NOME_EQUIPE,NOME_MECANICO;f:HR_NORMAIS,HR_TRABALHADAS,HR_IMPRODUTIVAS,HR_PADRAO,"
     "APROVEITAMENTO,PRODUTIVIDADE,EFICIENCIA,VL_NORMAIS,VL_TRABALHADAS,VL_IMPRODUTIVAS,VL_PADRAO,HR_EXTRAS"},
    {"cdsDIRFDespesas",
     "i:CLIENTE,ANO,MES,DOCUMENTO,COD_RETENCAO_RECEITA_FEDERAL,COD_RET_RECEITA_FEDERAL_IR;s:DARF,RESPONSAVEL,FISJUR,"
     "NOME,NOME_EMPRESARIAL,CNPJ_FONTE_PAGADORA;f:TOT_NOTA_FISCAL,TOT_IMPOSTO_RENDA,ALIQUOTA,CPF_CNPJ,VALOR_CSLL,"
     "TOTAL_DOC_ARQ;d:DATA_NOTA"},
    {"cdsDemoReceita",
     "s:TIPO,SERIE_NOTA_FISCAL,DESCRICAO,ITEM;i:DEPARTAMENTO,NUMERO_NOTA_FISCAL,CLIENTE;d:DTA_ENTRADA_SAIDA;"
     "f:DESCONTO,VAL_DEVERIA,VALDESCONTO,VAL_TOTAL_NOTA_ITEM,QUANTIDADE,TOT_NOTA_FISCAL,VAL_LUCRO,PER_LUCRO,"
     "VAL_DESCONTO_ITEM,PER_DESCONTO_ITEM,VAL_REPOSICAO,VLR_PUBLICO,PCT_MARGEM"},
    {"cdsPosicaoTitulos",
     "i:REVENDA,DEPARTAMENTO,BANCO,AGENCIA,ORIGEM,CODIGO_RESUMO,VENDEDOR,OPERACAO;s:NOME_DEPARTAMENTO,NOME_BANCO,"
     "CLIENTE,NOME_CLIENTE,CGCCPF,DUPLICATA,TIPO_COBRANCA,NOME_ORIGEM,TIPO,TIPO_REGISTRO,DESCRICAO_RESUMO,"
     "NOME_VENDEDOR,QUEBRA1S,QUEBRA2S,DESCRICAO_QUEBRA1,DESCRICAO_QUEBRA2,QUEBRA1,QUEBRA2,NOSSONUMERO,DES_LOCAL,"
     "HISTORICO,PREVISAO;f:TITULO,VENCIDO,AVENCER,AVENCER30,AVENCER60,AVENCER90,AVENCER120,VENCIDA30,VENCIDA60,"
     "VENCIDA90,VENCIDA120,AVENCERM120,VENCIDAM120;t:DTA_EMISSAO,DTA_VENCIMENTO"},
    {"cdsOrdemServico",
     "i:EMPRESA,REVENDA,DEPARTAMENTO,NRO_OS,SITUACAO_OS,CLIENTE,CONTATO,SERVICO_EXTERNO,SERVICO_INTERNO,"
     "SERVICO_GARANTIA,SERVICO_REVISAO,VENDEDOR,NRO_PRISMA,CATEGORIA_OS,DEPARTAMENTO_DEBITO,DIAS,ANO_FABRICACAO;"
     "s:NOME_DEPARTAMENTO,SITUACAO_LANCAMENTO,NOME_CLIENTE,PLACA,POLITICA_PRECO,MODELO,NOME_VENDEDOR,"
     "NOME_VENDEDOR_AG,COR_PRISMA,QUEBRA1,QUEBRA2,NOME_CATEGORIA,CHASSI,FISJUR,NOME_DEPARTAMENTO_DEBITO,CNPJ_CPF,"
     "KILOMETRAGEM,MARCA,OBSERVACAO,USU_FECHAMENTO_EXT,USU_FECHAMENTO_INT,USU_FECHAMENTO_GAR,USU_FECHAMENTO_REV,"
     "USU_FECHAMENTO_FRANQUIA,CODIGO_SIEBEL,NRO_TICKET,MOTIVO_RETRABALHO,DES_MODELO,TIPO_SERVICO,UF_ENTREGA,"
     "MUNICIPIO_ENTREGA;t:DTA_ENCERRAMENTO,DTA_EMISSAO,DTA_FIM_EXTERNO,DTA_FIM_INTERNO,DTA_FIM_REVISAO,"
     "DTA_FIM_GARANTIA,DTA_PROMETIDA,DTA_VENDA;f:VAL_FRANQUIA,DES_FRANQUIA,VAL_TOTAL_OS,VAL_TOTAL_PECAS,"
     "VAL_TOTAL_SERVICOS,TOTAL_DESCONTO,VAL_PECA_EXTERNO,VAL_SERVICO_EXTERNO,VAL_PECA_INTERNO,VAL_SERVICO_INTERNO,"
     "VAL_PECA_GARANTIA,VAL_SERVICO_GARANTIA,VAL_PECA_REVISAO,VAL_SERVICO_REVISAO,DESCONTO_PECA,DESCONTO_SERV;"
     "d:DTA_PRIMEIRA_VENDA"},
    {"cdsVendasWEBEST",
     "s:TIPO_VENDA,NOME_DEPARTAMENTO,NOME_CLIENTE,NOME_VENDEDOR,VEICULO,MODELO,NOVO_USADO,CHASSI,"
     "SERIE_NOTA_FISCAL_NFSAIDA,TIPO_TRANSACAO_NFSAIDA;i:REVENDA,DEPARTAMENTO,CLIENTE,VENDEDOR,NOTA,DIAS_ESTOQUE,"
     "EMPRESA,EMPRESA_NFSAIDA,REVENDA_NFSAIDA,NUMERO_NOTA_NFSAIDA,CONTADOR_NFSAIDA;f:VAL_VENDA,VAL_COMPRA,"
     "VAL_CORTESIA,VAL_BONUS,VAL_DESPESAS,VAL_DESCONTO,VAL_RETORNO,VAL_VENDA_WEB,VAL_EMPLACAMENTO,VAL_GARANTIA,"
     "VAL_SEGURO,VAL_VENDA_INTERNA,VAL_PREPARACAO;d:DTA_VENDA,DTA_ENTREGA"},
    {"cdsVendasWEBESTResumo",
     "s:TIPO_VENDA,NOME_VENDEDOR;i:REVENDA,VENDEDOR,QTD_VENDA;f:VAL_VENDA,QTD_VENDA_WEB,QTD_VENDA_EST,"
     "PER_VALOR_ATINGIDO,PER_QUANTIDADE_ATINGIDA,VAL_LUCRO,VAL_BRUTA_EST,VAL_BRUTA_WEB,VAL_BRUTA,VAL_DESPESAS,"
     "VAL_BONUS,VAL_CORTESIA,VAL_RETORNO,VAL_RESULTADO,VAL_COMISSAO,PER_COMISSAO,VAL_VENDA_INTERNA,VAL_PREPARACAO"},
};

// The letter 's' has no case of its own and takes the default, as does a letter not handled here,
// so a mistyped kind yields a text field instead of an error.
TFieldType TipoPersistente(QChar c)
{
  switch (c.unicode()) {
  case 'i': return ftInteger;
  case 'f': return ftFloat;
  case 'd': return ftDate;
  case 't': return ftDateTime;
  default: return ftString;
  }
}

} // namespace

// The application and the connection are kept as plain pointers and are not owned, so both must
// outlive this module. The statement order matters: datasets, server half, binding, then the loop
// that relies on the providers already bound.
TdmRelatoriosOrvane::TdmRelatoriosOrvane(TAplicacao& apl, TdmConexao& con, QObject* pOwner)
    : TDataModule(pOwner), pPvAplicacao(&apl), pPvConexao(&con)
{
  setObjectName(QStringLiteral("dmRelatoriosOrvane"));
  dmRelatoriosOrvane = this;
  CriaDataSets();
  // Has to come before LigaDataSets, which looks for the providers inside this object. The server
  // constructor has already converted its stored command texts when it returns, so the loop below
  // reads the converted ones.
  pPvServidor = std::make_unique<TdmRelatoriosOrvaneServer>(this, apl, con);
  // Binding: every dataset to its provider (none when the server has no such provider); the
  // suite datasets on the shared connection by the direct route.
  LigaDataSets(this, pPvServidor.get(), con.SQLConnection(), Qt::CaseInsensitive);
  // Direct children only, so the search stops at this module's own datasets and does not descend
  // into objects nested below them.
  for (TClientDataSet* cds : findChildren<TClientDataSet*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (qobject_cast<TSQLDataSetTrov*>(cds))
      continue;
    // Renews the provider link before each open, so a dataset whose link was changed or dropped in
    // the meantime is matched again by name. Parameter names are filled in below only when a
    // provider is bound and its command text is not empty.
    cds->BeforeOpen = [this](TClientDataSet* d) { VinculaProvedorDataset(d); };
    // The parameters of the stored command texts, as the report windows fill them.
    if (cds->Provider() && !cds->Provider()->DataSet()->CommandText().isEmpty())
      cds->Params().DefineNomes(NomesDosParametros(cds->Provider()->DataSet()->CommandText()));
  }
}

// The server half goes first, while this module's datasets still exist; the QObject base deletes
// those child datasets only after this body has finished.
TdmRelatoriosOrvane::~TdmRelatoriosOrvane()
{
  pPvServidor.reset();
  if (dmRelatoriosOrvane == this)
    dmRelatoriosOrvane = nullptr;
}

// Works in three passes that depend on each other: create the datasets, add the fixed fields,
// attach the event handlers. The last two find their datasets by name, so the first must be
// complete.
void TdmRelatoriosOrvane::CriaDataSets()
{
  for (const char* sNome : CdsRelatorios) {
    auto* cds = new TClientDataSet(this);
    cds->SetName(QString::fromLatin1(sNome));
  }
  for (const char* sNome : SdsTrovRelatorios) {
    auto* sds = new TSQLDataSetTrov(this);
    sds->SetName(QString::fromLatin1(sNome));
  }
  // For cdsControleHoras, the group "i:EQUIPE,MECANICO" has 'i' at position 0, giving ftInteger;
  // mid(2) skips the letter and the colon, and the rest splits into two integer fields, EQUIPE and
  // MECANICO.
  for (const TDefPersistentes& def : Persistentes) {
    TClientDataSet* cds = Cds(QString::fromLatin1(def.sDataSet));
    for (const QString& sGrupo : QString::fromLatin1(def.sCampos).split(u';')) {
      // Needs a group of at least one character, so the table text must not end in ';' or contain
      // two in a row.
      const TFieldType eTipo = TipoPersistente(sGrupo.at(0));
      for (const QString& sCampo : sGrupo.mid(2).split(u',')) {
        TFieldDef campo;
        campo.Name = sCampo;
        campo.DataType = eTipo;
        // Only text fields carry a length; the numeric and date kinds get 0.
        campo.Size = eTipo == ftString ? 4000 : 0;
        cds->CriaCampo(campo);
      }
    }
  }

  // cdsRelGer9 is not in this list and opens without FormataCampos. Each name must exist in
  // CdsRelatorios, since the result of Cds is used unchecked.
  for (const char* sNome : {"cdsRelGer1", "cdsRelGer2", "cdsRelGer3", "cdsRelGer4", "cdsRelGer5", "cdsRelGer6",
                            "cdsRelGer7", "cdsRelGer8", "cdsRelGer10", "cdsConVeiculo"})
    Cds(QString::fromLatin1(sNome))->AfterOpen = [this](TClientDataSet* d) { FormataCampos(d); };
  // The only dataset here that gets post, cancel, delete and reconcile handlers; the others
  // receive at most an AfterOpen besides the BeforeOpen set in the constructor.
  TClientDataSet* cdsAgenda = Cds(QStringLiteral("cdsAgenda"));
  cdsAgenda->AfterOpen = [this](TClientDataSet* d) { cdsAgendaAfterOpen(d); };
  cdsAgenda->AfterPost = [this](TClientDataSet* d) { cdsPadraoAfterPost(d); };
  cdsAgenda->AfterCancel = [this](TClientDataSet* d) { cdsPadraoAfterCancel(d); };
  cdsAgenda->AfterDelete = [this](TClientDataSet* d) { cdsPadraoAfterDelete(d); };
  // The list pointer is passed on as received, so corrected values written by the handler reach
  // the caller directly, and the returned action goes back to the dataset.
  cdsAgenda->OnReconcileError = [this](TClientDataSet* d, TUpdateKind k, const EReconcileError& e,
                                       std::vector<std::pair<int, QVariant>>* c) {
    return cdsPadraoReconcileError(d, k, e, c);
  };
}

// Does for one dataset what LigaDataSets did for the whole module, with the same server and the
// same case-insensitive matching; the two must stay alike or a reopened dataset could bind
// differently.
void TdmRelatoriosOrvane::VinculaProvedorDataset(TClientDataSet* DataSet)
{
  ReligaProvider(DataSet, pPvServidor.get(), Qt::CaseInsensitive);
}

// These three and the reconcile handler below only delegate to the shared Padrao routines;
// CriaDataSets attaches them to cdsAgenda.
void TdmRelatoriosOrvane::cdsPadraoAfterPost(TClientDataSet* DataSet) { PadraoAfterPost(DataSet); }
void TdmRelatoriosOrvane::cdsPadraoAfterDelete(TClientDataSet* DataSet) { PadraoAfterDelete(DataSet); }
void TdmRelatoriosOrvane::cdsPadraoAfterCancel(TClientDataSet* DataSet) { PadraoAfterCancel(DataSet); }

TReconcileAction TdmRelatoriosOrvane::cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind,
                                                              const EReconcileError& E,
                                                              std::vector<std::pair<int, QVariant>>* pCorrigidos)
{
  return TrataErroReconciliacao(DataSet, UpdateKind, E, pCorrigidos);
}

// In the mask, the doubled backslash of the C++ literal leaves \0, a literal zero instead of a
// digit to type, so entering 0830 shows 08:30:00. When the result has no HORA_GERACAO column,
// nothing is set.
void TdmRelatoriosOrvane::cdsAgendaAfterOpen(TClientDataSet* DataSet)
{
  // Hours and minutes typed, seconds fixed at 00.
  if (TField* f = DataSet->FindField(QStringLiteral("HORA_GERACAO")))
    f->SetEditMask(QStringLiteral("!90:00:\\0\\0;1;_"));
}

// ---------------------------------------------------------------- forwarders of the per-title sums

void TdmRelatoriosOrvane::BuscaValoresAdicionais(TClientDataSet* pcdsFin)
{
  // The server changes this packet in place, and the dataset sees the outcome only through
  // SetData. If the server call throws, SetData is not reached. The caller's dataset object stays
  // the same, unlike in TrocaDataSet.
  TPacoteDados pacote = pcdsFin->Data();
  pPvServidor->BuscaValoresAdicionais(pacote);
  pcdsFin->SetData(std::move(pacote));
  pcdsFin->Open();
  LiberaMemoria();
}

// Both packets are taken before the call and both are loaded back after it, because the server
// receives each by reference and may change either one.
void TdmRelatoriosOrvane::BuscaHistoricoTitulos(TClientDataSet* pcdsFin, TClientDataSet* pcdsHisTit)
{
  TPacoteDados fin = pcdsFin->Data();
  TPacoteDados his = pcdsHisTit->Data();
  pPvServidor->BuscaHistoricoTitulos(fin, his);
  pcdsFin->SetData(std::move(fin));
  pcdsFin->Open();
  pcdsHisTit->SetData(std::move(his));
  pcdsHisTit->Open();
  LiberaMemoria();
}

namespace {

// The caller's dataset is freed and replaced by a new one holding the completed rows.
template <class F>
void TrocaDataSet(std::unique_ptr<TClientDataSet>& pcdsFin, F fServidor)
{
  // Must precede the reset, which destroys the dataset the rows come from. The caller must pass a
  // non-null pointer.
  TPacoteDados pacote = pcdsFin->Data();
  // From here on, raw pointers the caller kept to the old dataset dangle. If fServidor throws,
  // pcdsFin stays null, so a caller that catches the exception must test it before use.
  pcdsFin.reset();
  fServidor(pacote);
  pcdsFin = std::make_unique<TClientDataSet>();
  pcdsFin->SetData(std::move(pacote));
  pcdsFin->Open();
  LiberaMemoria();
}

} // namespace

void TdmRelatoriosOrvane::BuscaLancamentosEfetuados(std::unique_ptr<TClientDataSet>& pcdsFin, bool pBonus,
                                                    bool pFloorPlan, bool pHoldBack, bool pContribuicao,
                                                    const QString& pDataIni, const QString& pDataFim)
{
  // Capturing by reference is enough because TrocaDataSet runs the lambda before it returns and
  // does not store it.
  TrocaDataSet(pcdsFin, [&](TPacoteDados& p) {
    pPvServidor->BuscaLancamentosEfetuados(p, pBonus, pFloorPlan, pHoldBack, pContribuicao, pDataIni, pDataFim);
  });
}

// The date limits travel to the server as the text the caller gave, with no check or conversion on
// this side.
void TdmRelatoriosOrvane::BuscaDevolucoesCheques(std::unique_ptr<TClientDataSet>& pcdsFin, const QString& pDataIni,
                                                 const QString& pDataFim)
{
  TrocaDataSet(pcdsFin, [&](TPacoteDados& p) { pPvServidor->BuscaDevolucoesCheques(p, pDataIni, pDataFim); });
}

void TdmRelatoriosOrvane::BuscaDevolucoesEfetuados(std::unique_ptr<TClientDataSet>& pcdsFin, const QString& pDataIni,
                                                   const QString& pDataFim)
{
  TrocaDataSet(pcdsFin, [&](TPacoteDados& p) { pPvServidor->BuscaDevolucoesEfetuados(p, pDataIni, pDataFim); });
}

// For pCodigo "7, 9" the query ends in "vendedor in (:VEN0, :VEN1)" with 7 and 9 bound to the
// markers. There is no ORDER BY, so the names do not necessarily follow the order of the codes,
// and a code without a matching row is simply absent from the result.
QString TdmRelatoriosOrvane::BuscarVendedor(const QString& pCodigo, int pEmpresa, int pRevenda)
{
  // The codes are read as numbers and bound, one marker each.
  QStringList lMarcas;
  QVariantMap lValores{{QStringLiteral("REVENDA"), pRevenda}, {QStringLiteral("EMPRESA"), pEmpresa}};
  // An empty pCodigo still yields one empty item, which fails the conversion below and raises; a
  // trailing comma does the same. The IN list therefore has at least one marker when the query
  // runs.
  for (const QString& sItem : pCodigo.split(u',')) {
    bool bOk = false;
    // bOk is also false for a number too large for 64 bits, so overflow raises like any other bad
    // code.
    const qlonglong iCodigo = sItem.trimmed().toLongLong(&bOk);
    if (!bOk)
      throw EDatabaseError(QStringLiteral("Código de vendedor inválido: [%1].").arg(sItem.trimmed()));
    // Numbered by the list size before the marker is added, so it starts at VEN0. The colon goes
    // only into the SQL text; the key in lValores has none.
    const QString sMarca = QStringLiteral("VEN%1").arg(lMarcas.size());
    lMarcas << u':' + sMarca;
    lValores.insert(sMarca, iCodigo);
  }
  const TResultadoConsulta r = pPvConexao->ConsultaTolerante(
      QStringLiteral(" select usuario from fat_vendedor  where revenda = :REVENDA and   empresa = :EMPRESA and   "
                     "vendedor in (%1)")
          .arg(lMarcas.join(QStringLiteral(", "))),
      lValores);
  // The query reports failure through sErro instead of raising, so it is turned into an exception
  // here; otherwise a failure would look like no salespeople found.
  if (!r.sErro.isEmpty())
    throw EDatabaseError(pPvConexao->GetMensagemErro());
  QString sResultado;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    // Each name gets a leading space and all but the last a trailing comma: A and B build " A, B",
    // and the final trim drops the first space. No rows give an empty string.
    sResultado += u' ' + r.Texto(i, QStringLiteral("USUARIO"));
    if (i + 1 < r.Quantidade())
      sResultado += u',';
  }
  return sResultado.trimmed();
}

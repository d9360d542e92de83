// Managerial vehicle stock, approximate tax burden by fiscal classification, and the sums
// completed title by title from the finance, vehicle and CRM tables.
#include "modules/relatorios/RelatoriosOrvaneServer.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"
#include "app/Datas.h"

#include <QSet>

namespace {

// One row of a static field table, which Define turns into a TFieldDef. The width counts only for
// ftString; the other types carry 0, which Grava takes as no limit.
struct TDefCampo
{
  const char* sNome;
  TFieldType eTipo;
  int iTamanho;
};

// Result layout of EstoqueGerencialVei. The names are matched with the columns of the caller's
// query, ignoring case, so a field that the query does not return stays unset. EMPRESA, REVENDA
// and CHASSI must remain here, because the duplicate check looks them up by name.
constexpr TDefCampo CamposEstoque[] = {
    {"EMPRESA", ftInteger, 0},
    {"REVENDA", ftInteger, 0},
    {"CHASSI", ftString, 17},
    {"EMPRESA_NFENTRADA", ftInteger, 0},
    {"REVENDA_NFENTRADA", ftInteger, 0},
    {"VEICULO", ftString, 20},
    {"ANO_FABRICACAO", ftInteger, 0},
    {"ANO_MODELO", ftInteger, 0},
    {"CATEGORIA", ftInteger, 0},
    {"COMBUSTIVEL", ftString, 1},
    {"COR", ftString, 10},
    {"DEPARTAMENTO", ftInteger, 0},
    {"DES_CATEGORIA", ftString, 40},
    {"DES_COMERCIALIZACAO", ftString, 40},
    {"DES_COR", ftString, 40},
    {"DES_DEPARTAMENTO", ftString, 40},
    {"DES_MODELO", ftString, 40},
    {"DES_PACOTE", ftString, 40},
    {"DES_SITUACAO", ftString, 40},
    {"DTA_ENTRADA", ftDateTime, 0},
    {"DTA_FAT_FABRICA", ftDateTime, 0},
    {"DTA_VENDA", ftDateTime, 0},
    {"EDICAO", ftString, 1},
    {"FRETE_VENDA", ftFloat, 0},
    {"LOCALIZACAO", ftString, 1},
    {"MODELO", ftString, 20},
    {"DES_FAMILIA_GRUPO", ftString, 40},
    {"NOVO_USADO", ftString, 1},
    {"NUMERO_NOTA_NFENTRADA", ftFloat, 0},
    {"NUMERO_NOTA_NFSAIDA", ftFloat, 0},
    {"PACOTE", ftString, 10},
    {"PLACA", ftString, 7},
    {"PORTAS", ftInteger, 0},
    {"PRECO_CONCESSIONARIA", ftFloat, 0},
    {"PRECO_MINIMO_COMERCIALIZACAO", ftFloat, 0},
    {"PRECO_PUBLICO", ftFloat, 0},
    {"QUILOMETRAGEM", ftInteger, 0},
    {"RESERVADO", ftString, 1},
    {"SITUACAO", ftString, 2},
    {"TIPO_COMERCIALIZACAO", ftString, 1},
    {"VAL_CUSTO_CONTABIL", ftFloat, 0},
    {"VAL_PRESENTE_VENDA", ftFloat, 0},
    {"VAL_SEGURO", ftFloat, 0},
};
// Extra fields that follow CamposEstoque in the result only when the caller passes a non-empty
// pFinanceira.
constexpr TDefCampo CamposFinanceira[] = {
    {"EMPRESA_FIN", ftInteger, 0},   {"REVENDA_FIN", ftInteger, 0},    {"TAXA_PRESTACOES", ftFloat, 0},
    {"PRAZO", ftInteger, 0},         {"FATOR_PRESTACOES", ftFloat, 0}, {"CODIGO_FIN", ftInteger, 0},
    {"TABELA_RETORNO", ftString, 6},
};
// Result layout of ValImpostoIBPT. Positions matter here: the final sort reads DESCRICAO and
// POSICAO_FISCAL as columns 2 and 3, so a field inserted before them would change the order of the
// rows.
constexpr TDefCampo CamposIBPT[] = {
    {"SEQUENCIA", ftInteger, 0},          {"CODIGO", ftString, 20},
    {"DESCRICAO", ftString, 50},          {"POSICAO_FISCAL", ftString, 20},
    {"PCT_ALIQ_NACIONAL", ftFloat, 0},    {"PCT_ALIQ_IMPORTA", ftFloat, 0},
    {"PRECO_PUBLICO", ftFloat, 0},        {"EH_PROD_IMPORTADO", ftString, 1},
    {"VAL_IMPOSTO_NACIONAL", ftFloat, 0}, {"VAL_IMPOSTO_IMPORTA", ftFloat, 0},
    {"PCT_ALIQ_ESTADUAL", ftFloat, 0},    {"PCT_ALIQ_MUNICIPAL", ftFloat, 0},
    {"VAL_IMPOSTO_ESTADUAL", ftFloat, 0}, {"VAL_IMPOSTO_MUNICIPAL", ftFloat, 0},
};

// Appends to the definitions already present instead of replacing them, which lets two tables be
// chained on one dataset. It has to run before CreateDataSet. N is deduced from the array, so no
// length is passed.
template <size_t N>
void Define(TClientDataSet& cds, const TDefCampo (&lCampos)[N])
{
  for (const TDefCampo& def : lCampos) {
    TFieldDef campo;
    campo.Name = QString::fromLatin1(def.sNome);
    campo.DataType = def.eTipo;
    campo.Size = def.iTamanho;
    cds.FieldDefs().push_back(campo);
  }
}

// A value into a field; texts are cut at the field's width.
void Grava(TField* f, const QVariant& v)
{
  // An invalid value skips the text conversion and reaches the field as it is. A 45-character
  // description going into a field of width 40 keeps its first 40 characters.
  if (v.isValid() && f->DataType() == ftString && f->Size() > 0)
    f->SetValue(ValorComoTexto(v).left(f->Size()));
  else
    f->SetValue(v);
}

// A database error carries its message as a QString, which is taken as it stands; the what() of
// another exception is decoded as UTF-8.
QString MensagemDe(const std::exception& e)
{
  const auto* pErroBanco = dynamic_cast<const EDatabaseError*>(&e);
  return pErroBanco ? pErroBanco->Mensagem() : QString::fromUtf8(e.what());
}

// The states of pSituacoes, each a value of its own: "'E', 'R'" and "E,R" give E and R.
QStringList Situacoes(const QString& pSituacoes)
{
  QStringList l;
  for (QString s : pSituacoes.split(u',')) {
    s = s.trimmed();
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    // Within the quotes a doubled quote stands for one, so 'A''B' gives A'B.
    if (s.size() >= 2 && s.startsWith(u'\'') && s.endsWith(u'\''))
      s = s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    // Blank entries are dropped, so "E,,R" gives two states. An empty list makes ValImpostoIBPT
    // leave out its state filter.
    if (!s.isEmpty())
      l << s;
  }
  return l;
}

// Gives an invalid date for blank text or text in another format. The callers test both ends of a
// period and apply no date filter unless both are valid.
QDate DataTexto(const QString& s) { return QDate::fromString(s.trimmed(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

// Runs the caller's command and copies its rows into the fixed layout, keeping one row per
// company, dealership and chassis. Of pFinanceira only its being empty or not matters here. When
// the query or the copy fails, the rows gathered so far are still returned and pErro holds the
// message, so the caller has to look at pErro before using the packet as complete.
TPacoteDados TdmRelatoriosOrvaneServer::EstoqueGerencialVei(const QString& pComando, const QString& pFinanceira,
                                                            QString& pErro)
{
  TClientDataSet resultado;
  Define(resultado, CamposEstoque);
  if (!pFinanceira.isEmpty())
    Define(resultado, CamposFinanceira);
  resultado.CreateDataSet();
  // ValImpostoIBPT asks for a dataset of the same name, so each use closes it before setting a new
  // command and closes it again on the normal and the error path.
  TSQLDataSet* sds = Sds(QStringLiteral("sdsAux5"));
  try {
    sds->Close();
    sds->SetCommandText(pComando);
    sds->Open();
    // Query column of each result field (-1: none of that name).
    std::vector<int> vOrigem;
    // Resolved once, after Open, because the columns are known only then; the row loop below then
    // works by index. The inner loop does not stop at a match, so if the query returns the same
    // name twice, the last column wins.
    for (int i = 0; i < resultado.FieldCount(); ++i) {
      int iOrigem = -1;
      for (int j = 0; j < int(sds->Campos().size()); ++j)
        if (sds->Campos()[size_t(j)].Name.compare(resultado.Fields(i)->FieldName(), Qt::CaseInsensitive) == 0)
          iOrigem = j;
      vOrigem.push_back(iOrigem);
    }
    // Reads a key column of the current query row by its result field name. A column missing from
    // the query gives empty text, so that part of the key no longer tells rows apart.
    auto valor = [&](const char* sCampo) {
      const int i = resultado.FieldByName(QLatin1String(sCampo))->Index();
      return vOrigem[size_t(i)] < 0 ? QString() : ValorComoTexto(sds->Valor(vOrigem[size_t(i)]));
    };
    QSet<QString> lChassis;
    for (; !sds->Eof(); sds->Next()) {
      // The separator keeps the parts from running together: without it, company 1 with dealership
      // 12 and company 11 with dealership 2 would both begin with 112.
      const QString sChave = valor("EMPRESA") + u'\x1f' + valor("REVENDA") + u'\x1f' + valor("CHASSI");
      // The first row of a key wins and later ones are dropped. The loop header still advances the
      // query on continue.
      if (lChassis.contains(sChave))
        continue;
      lChassis.insert(sChave);
      resultado.Append();
      for (int i = 0; i < resultado.FieldCount(); ++i)
        if (vOrigem[size_t(i)] >= 0)
          Grava(resultado.Fields(i), sds->Valor(vOrigem[size_t(i)]));
      resultado.Post();
    }
    sds->Close();
  } catch (const std::exception& e) {
    sds->Close();
    // An exception between Append and Post leaves a half-filled row in the dataset. Cancel
    // discards it, so that only posted rows reach the merge and the packet below.
    if (resultado.Active() && resultado.State() != dsBrowse)
      resultado.Cancel();
    pErro = MensagemDe(e);
  }
  // Folds the appended rows into the base data, so the packet goes out without them counting as
  // pending changes.
  resultado.MergeChangeLog();
  return resultado.Data();
}

// Lists items with their approximate tax amounts. pConsiderar 0 takes stock items, 1 vehicles, 2
// services and 3 the three groups; another value runs no query and gives an empty packet. The
// groups fill one result, which is sorted at the end. If one fails, the rows posted before it are
// still returned and pErro is set.
TPacoteDados TdmRelatoriosOrvaneServer::ValImpostoIBPT(const QString& pSituacoes, const QString& pUF, int pConsiderar,
                                                       QString& pErro)
{
  pErro.clear();
  const QString sBanco = pPvAplicacao->BancoDados();
  // The first 8 characters of the classification; Firebird knows only the SQL standard form.
  auto prefixo = [sBanco](const QString& sColuna) {
    if (sBanco == u"INTERBASE")
      return QStringLiteral("SUBSTRING ( CAST ( ") + sColuna + QStringLiteral(" AS CHAR (10)) FROM 1 FOR 8) ");
    // SQL Server spells the function SUBSTRING and the remaining databases SUBSTR, both with comma
    // arguments. The column name is concatenated into the SQL, and the callers below pass
    // literals. The cast makes the column text before it is cut.
    return (sBanco == u"SQLSERVER" ? QStringLiteral("SUBSTRING ( CAST (") : QStringLiteral("SUBSTR ( CAST ( ")) +
           sColuna + QStringLiteral(" AS CHAR (10)), 1,8) ");
  };
  TClientDataSet resultado;
  Define(resultado, CamposIBPT);
  resultado.CreateDataSet();
  const QString sAliquotas =
      QStringLiteral("N.PCT_ALIQ_NACIONAL, N.PCT_ALIQ_IMPORTA, N.PCT_ALIQ_ESTADUAL, N.PCT_ALIQ_MUNICIPAL ");
  const int iEmpresa = pPvAplicacao->Empresa();
  // Shared by the groups, so the numbering runs on from one to the next. It follows the reading
  // order; after the final sort SEQUENCIA is therefore not necessarily ascending.
  int iSequencia = 0;
  TSQLDataSet* sds = Sds(QStringLiteral("sdsAux5"));
  // Runs one query and appends its rows to the result. Each key of lValores is looked up as a
  // parameter of the command, so the map and the markers in the text have to match. Exceptions
  // pass through to the handler around the calls.
  auto grupo = [&](const QString& sComando, const QVariantMap& lValores) {
    sds->Close();
    sds->SetCommandText(sComando);
    for (auto it = lValores.begin(); it != lValores.end(); ++it)
      sds->Params().ParamByName(it.key()).SetValue(it.value());
    sds->Open();
    // Value of a column in the current row, found by name without regard to case. A name that the
    // query does not return gives an invalid QVariant.
    auto v = [&](const char* sCampo) {
      for (int j = 0; j < int(sds->Campos().size()); ++j)
        if (sds->Campos()[size_t(j)].Name.compare(QLatin1String(sCampo), Qt::CaseInsensitive) == 0)
          return sds->Valor(j);
      return QVariant();
    };
    for (; !sds->Eof(); sds->Next()) {
      const double dPreco = ValorComoReal(v("PRECO_PUBLICO"));
      resultado.Append();
      resultado.FieldByName(QStringLiteral("SEQUENCIA"))->SetAsInteger(++iSequencia);
      for (const char* sCampo : {"CODIGO", "DESCRICAO", "POSICAO_FISCAL", "PCT_ALIQ_NACIONAL", "PCT_ALIQ_IMPORTA",
                                 "PRECO_PUBLICO", "EH_PROD_IMPORTADO", "PCT_ALIQ_ESTADUAL", "PCT_ALIQ_MUNICIPAL"})
        Grava(resultado.FieldByName(QLatin1String(sCampo)), v(sCampo));
      // Pairs each rate with the amount field it fills. The flag asks for a rate above zero before
      // calculating. At a zero rate the product is 0 anyway, so the flag makes a difference only
      // for a negative rate, which then gives 0.
      const struct
      {
        const char* sAliquota;
        const char* sValor;
        bool bExigeAliquota;
      } lImpostos[] = {{"PCT_ALIQ_NACIONAL", "VAL_IMPOSTO_NACIONAL", false},
                       {"PCT_ALIQ_IMPORTA", "VAL_IMPOSTO_IMPORTA", false},
                       {"PCT_ALIQ_ESTADUAL", "VAL_IMPOSTO_ESTADUAL", true},
                       {"PCT_ALIQ_MUNICIPAL", "VAL_IMPOSTO_MUNICIPAL", true}};
      for (const auto& imp : lImpostos) {
        const double dAliquota = ValorComoReal(v(imp.sAliquota));
        // Without a positive price the four amounts are written as 0. A price of 200 with a rate
        // of 13.45 gives 13.45 / 100 * 200 = 26.9, which then goes through Arredonda.
        const bool bCalcula = dPreco > 0 && (!imp.bExigeAliquota || dAliquota > 0);
        resultado.FieldByName(QLatin1String(imp.sValor))
            ->SetAsFloat(bCalcula ? Arredonda(dAliquota / 100 * dPreco, -2) : 0.0);
      }
      resultado.Post();
    }
    sds->Close();
  };
  // Parameters common to the three queries. The vehicle and service groups extend a copy, because
  // a name added to this map would also be sent to commands that have no marker for it.
  const QVariantMap lNcm{{QStringLiteral("EMPRESA"), iEmpresa}, {QStringLiteral("UF"), pUF}};
  try {
    // Stock items with a public price above zero. The join to the tax table is an inner one, so an
    // item appears only if the first 8 characters of its classification match a code registered
    // for the state pUF. A null PCT_PIS_IMPORTA falls to 'N'. Stock items and vehicles use the
    // rows with TABELA_NCM_NBS 0, services those with 1.
    if (pConsiderar == 0 || pConsiderar == 3)
      grupo(QStringLiteral("select P.ITEM_ESTOQUE_PUB CODIGO, P.DES_ITEM_ESTOQUE DESCRICAO, P.POSICAO_FISCAL, ") +
                sAliquotas +
                QStringLiteral(", P.PRECO_PUBLICO_ATUAL PRECO_PUBLICO, case when P.PCT_PIS_IMPORTA > 0 then 'S' "
                               "else 'N' end EH_PROD_IMPORTADO from PEC_ITEM_ESTOQUE P, FAT_IMPOSTO_NCM_NBS N "
                               "where P.EMPRESA = :EMPRESA and N.TABELA_NCM_NBS = 0 and N.UF = :UF "
                               "and N.CODIGO_NCM_NBS = ") +
                prefixo(QStringLiteral("P.POSICAO_FISCAL")) + QStringLiteral(" and P.PRECO_PUBLICO_ATUAL > 0"),
            lNcm);
    if (pConsiderar == 1 || pConsiderar == 3) {
      QVariantMap lValores = lNcm;
      QString sSituacoes;
      const QStringList lSituacoes = Situacoes(pSituacoes);
      // Turns the states into numbered parameters: "E,R" becomes ":SIT0, :SIT1" in the command,
      // with E and R bound as values. The text that the caller passes therefore does not enter the
      // SQL itself.
      for (int i = 0; i < lSituacoes.size(); ++i) {
        const QString sMarca = QStringLiteral("SIT%1").arg(i);
        sSituacoes += (i ? QStringLiteral(", :") : QStringLiteral(":")) + sMarca;
        lValores.insert(sMarca, lSituacoes[i]);
      }
      // The price comes from the model, not from the vehicle, and there is no price condition, so
      // vehicles whose model has no price are listed too, with amounts of 0. An empty state list
      // drops the whole "in" condition, since "in ()" is not valid SQL, and vehicles in any state
      // are then taken.
      grupo(QStringLiteral("select VV.VEICULO CODIGO, VM.DES_MODELO DESCRICAO, VV.POSICAO_FISCAL, ") + sAliquotas +
                QStringLiteral(", VM.PRECO_PUBLICO, case when VV.PCT_PIS_IMPORTA > 0 then 'S' else 'N' end "
                               "EH_PROD_IMPORTADO from VEI_VEICULO VV, VEI_MODELO VM, FAT_IMPOSTO_NCM_NBS N "
                               "where VV.EMPRESA = :EMPRESA and VM.EMPRESA = VV.EMPRESA and VM.MODELO = VV.MODELO "
                               "and N.TABELA_NCM_NBS = 0 and N.UF = :UF and N.CODIGO_NCM_NBS = ") +
                prefixo(QStringLiteral("VV.POSICAO_FISCAL")) +
                (sSituacoes.isEmpty() ? QString() : QStringLiteral(" and   VV.SITUACAO in ( ") + sSituacoes + u')'),
            lValores);
    }
    // A service without a unit price above zero, null included, takes the public price of the
    // default price policy set for the current dealership; REVENDA is added for that subquery,
    // which must give at most one row. The classification code is reached from the service through
    // its labour entry to that entry's category.
    if (pConsiderar == 2 || pConsiderar == 3) {
      QVariantMap lValores = lNcm;
      lValores.insert(QStringLiteral("REVENDA"), pPvAplicacao->Revenda());
      grupo(QStringLiteral("select S.SERVICO || M.MAODEOBRA CODIGO, M.DES_RESUMIDA DESCRICAO, "
                           "C.COD_NBS POSICAO_FISCAL, ") +
                sAliquotas +
                QStringLiteral(", case when S.VAL_SERVICO_UNITARIO > 0 then S.VAL_SERVICO_UNITARIO else "
                               "(select PP.PRC_PUBLICO from OFI_PARAMETRO OP, OFI_POLITICA_PRECO PP where OP.EMPRESA = "
                               ":EMPRESA and OP.REVENDA = :REVENDA and PP.EMPRESA = OP.EMPRESA and PP.POLITICA_PRECO = "
                               "OP.POLITICA_PADRAO) end PRECO_PUBLICO, 'N' EH_PROD_IMPORTADO "
                               "from OFI_SERVICO S, OFI_MAODEOBRA M, OFI_CATEGORIA_SERVICO C, FAT_IMPOSTO_NCM_NBS N "
                               "where S.EMPRESA = :EMPRESA and M.EMPRESA = S.EMPRESA and M.MAODEOBRA = S.MAODEOBRA "
                               "and C.EMPRESA = S.EMPRESA and C.CATEGORIA_SERVICO = M.CATEGORIA_SERVICO "
                               "and N.TABELA_NCM_NBS = 1 and N.UF = :UF and N.CODIGO_NCM_NBS = ") +
                prefixo(QStringLiteral("C.COD_NBS")),
            lValores);
    }
  } catch (const std::exception& e) {
    // The Close at the end of grupo is skipped when it throws, so the query is closed here. Groups
    // that finished earlier keep their rows; only the row being filled is cancelled.
    sds->Close();
    if (resultado.Active() && resultado.State() != dsBrowse)
      resultado.Cancel();
    pErro = MensagemDe(e);
  }
  resultado.MergeChangeLog();
  // Ordered by description and classification.
  TPacoteDados pacote = resultado.Data();
  // The packet holds its values in one flat vector, row after row: column c of row r is at r * n +
  // c.
  const int n = int(pacote.lCampos.size());
  // The sort works on row numbers and leaves the values where they are until the order is known.
  std::vector<int> vOrdem(size_t(pacote.Linhas()));
  for (int i = 0; i < int(vOrdem.size()); ++i)
    vOrdem[size_t(i)] = i;
  auto texto = [&](int iLinha, int iCampo) { return ValorComoTexto(pacote.vValores[size_t(iLinha * n + iCampo)]); };
  // A stable sort keeps rows with equal description and classification in reading order, that is
  // stock items, then vehicles, then services. The comparison is by character code, so "Z" comes
  // before "a".
  std::stable_sort(vOrdem.begin(), vOrdem.end(), [&](int a, int b) {
    return std::pair(texto(a, 2), texto(a, 3)) < std::pair(texto(b, 2), texto(b, 3));
  });
  std::vector<QVariant> vOrdenados;
  vOrdenados.reserve(pacote.vValores.size());
  // Copies whole rows in the sorted order. With the 14 fields of CamposIBPT, row 2 is the values
  // 28 to 41.
  for (int i : vOrdem)
    vOrdenados.insert(vOrdenados.end(), pacote.vValores.begin() + i * n, pacote.vValores.begin() + (i + 1) * n);
  pacote.vValores = std::move(vOrdenados);
  return pacote;
}

// ---------------------------------------------------------------- per-title sums

double TdmRelatoriosOrvaneServer::SomaTitulo(TClientDataSet& cds, const QString& sTabela, const QString& sCampoData,
                                             const QString& pDataIni, const QString& pDataFim)
{
  // Sums the returns of the title on the current row of cds, without moving or changing that row.
  // The table and date column names become part of the SQL text, and the callers in this file pass
  // literals for them.
  QString sComando = QStringLiteral("select sum(VAL_DEVOLUCAO) VALOR from ") + sTabela +
                     QStringLiteral(" where EMPRESA = :EMPRESA and REVENDA = :REVENDA and TITULO = :TITULO and "
                                    "DUPLICATA = :DUPLICATA and CLIENTE = :CLIENTE and TIPO = :TIPO");
  // The period applies only when both ends are valid dates. A valid start with a blank end sums
  // without any date limit.
  const QDate dIni = DataTexto(pDataIni), dFim = DataTexto(pDataFim);
  if (dIni.isValid() && dFim.isValid())
    sComando += QStringLiteral(" and ") + sCampoData + QStringLiteral(" between ") +
                DataPSql(pPvAplicacao->BancoDados(), dIni) + QStringLiteral(" and ") +
                DataPSql(pPvAplicacao->BancoDados(), dFim);
  // The company comes from the application, while the rest of the title's key is read from the
  // current row, so cds must stand on a title when this is called.
  TSQLDataSet* sds = ConsultaLoc(sComando, {{QStringLiteral("EMPRESA"), pPvAplicacao->Empresa()},
                                            {QStringLiteral("REVENDA"), cds.FieldByName("REVENDA")->Value()},
                                            {QStringLiteral("TITULO"), cds.FieldByName("TITULO")->Value()},
                                            {QStringLiteral("DUPLICATA"), cds.FieldByName("DUPLICATA")->AsString()},
                                            {QStringLiteral("CLIENTE"), cds.FieldByName("CLIENTE")->Value()},
                                            {QStringLiteral("TIPO"), cds.FieldByName("TIPO")->AsString()}});
  // A sum without "group by" answers one row even when nothing matches, and its value is then
  // null. The Eof test covers an answer with no row at all. The value has to be read before the
  // Close below.
  const double dSoma = sds->Eof() ? 0.0 : ValorComoReal(sds->Valor(0));
  sds->Close();
  return dSoma;
}

namespace {

// Walks the title packet row by row; the edits become the packet's data.
template <class F>
void PercorreTitulos(TPacoteDados& pacote, F fLinha)
{
  // The packet is moved into a local dataset and assigned back only at the end, so fLinha must
  // work through the dataset it receives and not read the packet itself.
  TClientDataSet cds;
  cds.SetData(std::move(pacote));
  for (cds.First(); !cds.Eof(); cds.Next()) {
    // Edit and Post surround each call, so the callbacks only set fields, and one that returns
    // early leaves its row as it was. A callback must not move the cursor, which belongs to this
    // loop.
    cds.Edit();
    fLinha(cds);
    cds.Post();
  }
  cds.MergeChangeLog();
  pacote = cds.Data();
}

} // namespace

// Fills DEVOLUCAO_CH with the sum of returned cheques in the period. BuscaLancamentosEfetuados
// subtracts that field from the payments of CH titles, so this method has to run before it on the
// same packet.
void TdmRelatoriosOrvaneServer::BuscaDevolucoesCheques(TPacoteDados& pcdsFin, const QString& pDataIni,
                                                       const QString& pDataFim)
{
  PercorreTitulos(pcdsFin, [&](TClientDataSet& cds) {
    const double dSoma =
        SomaTitulo(cds, QStringLiteral("FIN_DEVOLUCAO_CHEQUE"), QStringLiteral("DTA_DEVOLUCAO"), pDataIni, pDataFim);
    cds.FieldByName("DEVOLUCAO_CH")->SetAsFloat(dSoma);
    // Only CH titles in status LP also show the sum as DEVOLUCAO; on other rows that field keeps
    // the value it had.
    if (cds.FieldByName("TIPO")->AsString() == u"CH" && cds.FieldByName("STATUS")->AsString() == u"LP")
      cds.FieldByName("DEVOLUCAO")->SetAsFloat(dSoma);
  });
}

// Writes DEVOLUCAO on each title, as 0 where there are no returns. Called after
// BuscaDevolucoesCheques on the same packet, it replaces the value set there for CH titles in
// status LP.
void TdmRelatoriosOrvaneServer::BuscaDevolucoesEfetuados(TPacoteDados& pcdsFin, const QString& pDataIni,
                                                         const QString& pDataFim)
{
  PercorreTitulos(pcdsFin, [&](TClientDataSet& cds) {
    cds.FieldByName("DEVOLUCAO")
        ->SetAsFloat(
            SomaTitulo(cds, QStringLiteral("FIN_DEVOLUCAO"), QStringLiteral("DTA_DEVOLUCAO"), pDataIni, pDataFim));
  });
}

// Sums the payments of each title into its fields. The four flags change only what goes into
// PAGAMENTO; the separate sums of bonus, floor plan, hold back and contribution are read whatever
// the flags say.
void TdmRelatoriosOrvaneServer::BuscaLancamentosEfetuados(TPacoteDados& pcdsFin, bool pBonus, bool pFloorPlan,
                                                          bool pHoldBack, bool pContribuicao, const QString& pDataIni,
                                                          const QString& pDataFim)
{
  // The parenthesis of sum( stays open here so that the optional terms can be added, and is closed
  // at the start of the next literal. A payment of 1000 with surcharge 20, fine 10 and discount 30
  // counts as 1000; with pBonus and a bonus of 50, as 950. The coalesce keeps a null optional
  // amount from turning the whole expression null.
  QString sPagamento = QStringLiteral("sum(VAL_PAGAMENTO + VAL_ACRESCIMO + VAL_MULTA - VAL_DESCONTO");
  if (pBonus)
    sPagamento += QStringLiteral(" - coalesce(VAL_BONUS, 0)");
  if (pFloorPlan)
    sPagamento += QStringLiteral(" + coalesce(VAL_FLOOR_PLAN, 0)");
  if (pHoldBack)
    sPagamento += QStringLiteral(" + coalesce(VAL_HOLD_BACK, 0)");
  if (pContribuicao)
    sPagamento += QStringLiteral(" + coalesce(VAL_CONTRIBUICAO, 0)");
  // The column aliases are also the names of the title fields that receive them, since the loop
  // below stores by name. A sum added here needs a field of that name in the packet.
  QString sComando =
      QStringLiteral("select ") + sPagamento +
      QStringLiteral(") PAGAMENTO, sum(VAL_FLOOR_PLAN) FLOOR_PLAN, sum(VAL_HOLD_BACK) HOLD_BACK, "
                     "sum(VAL_CONTRIBUICAO) CONTRIBUICAO, sum(VAL_BONUS) BONUS, sum(VAL_PAGAMENTO) VAL_PAGO, "
                     "sum(VAL_MULTA) MULTA, sum(coalesce(VAL_DESCONTO, 0)) DESCONTO, "
                     "sum(coalesce(VAL_ACRESCIMO, 0)) ACRESCIMO from FIN_TITULO_PAGAMENTO "
                     "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and TITULO = :TITULO and DUPLICATA = "
                     ":DUPLICATA and CLIENTE = :CLIENTE and TIPO = :TIPO");
  // The period is the same for the whole packet, so it goes into the text once, and only the
  // parameters change from title to title.
  const QDate dIni = DataTexto(pDataIni), dFim = DataTexto(pDataFim);
  if (dIni.isValid() && dFim.isValid())
    sComando += QStringLiteral(" and DTA_PAGAMENTO between ") + DataPSql(pPvAplicacao->BancoDados(), dIni) +
                QStringLiteral(" and ") + DataPSql(pPvAplicacao->BancoDados(), dFim);
  PercorreTitulos(pcdsFin, [&](TClientDataSet& cds) {
    const QString sTipo = cds.FieldByName("TIPO")->AsString();
    // CP titles in status EM with ENVIADO 1 are left out before the query and keep the values they
    // came with.
    if (sTipo == u"CP" && cds.FieldByName("STATUS")->AsString() == u"EM" &&
        cds.FieldByName("ENVIADO")->AsInteger() == 1)
      return;
    TSQLDataSet* sds = ConsultaLoc(sComando, {{QStringLiteral("EMPRESA"), pPvAplicacao->Empresa()},
                                              {QStringLiteral("REVENDA"), cds.FieldByName("REVENDA")->Value()},
                                              {QStringLiteral("TITULO"), cds.FieldByName("TITULO")->Value()},
                                              {QStringLiteral("DUPLICATA"), cds.FieldByName("DUPLICATA")->AsString()},
                                              {QStringLiteral("CLIENTE"), cds.FieldByName("CLIENTE")->Value()},
                                              {QStringLiteral("TIPO"), sTipo}});
    // The aggregate answers one row; its null sums read as 0.
    for (int i = 0; i < int(sds->Campos().size()); ++i) {
      const QString sCampo = sds->Campos()[size_t(i)].Name;
      double dValor = ValorComoReal(sds->Valor(i));
      // For cheques the returned amount is taken off the payments: 500 paid with a DEVOLUCAO_CH of
      // 200 gives 300. This relies on BuscaDevolucoesCheques having filled that field.
      if (sCampo.compare(QLatin1String("PAGAMENTO"), Qt::CaseInsensitive) == 0 && sTipo == u"CH")
        dValor -= cds.FieldByName("DEVOLUCAO_CH")->AsFloat();
      cds.FieldByName(sCampo)->SetAsFloat(dValor);
    }
    sds->Close();
  });
}

// For CP titles in status EM, takes the amounts from the vehicle whose entry invoice is the
// movement found by the title's OPERACAO. BuscaLancamentosEfetuados writes the same fields for
// such titles unless ENVIADO is 1, so where both apply the later call decides.
void TdmRelatoriosOrvaneServer::BuscaValoresAdicionais(TPacoteDados& pcdsFin)
{
  const QString sComando = QStringLiteral(
      "select V.VAL_FLOOR_PLAN, V.VAL_HOLDBACK, V.VAL_CONTRIBUICAO, V.VAL_BONUS from VEI_VEICULO V, "
      "FAT_MOVIMENTO_CAPA C where C.EMPRESA = :EMPRESA and C.REVENDA = :REVENDA and C.OPERACAO = :OPERACAO "
      "and V.EMPRESA_NFENTRADA = C.EMPRESA and V.REVENDA_NFENTRADA = C.REVENDA and V.NUMERO_NOTA_NFENTRADA = "
      "C.NUMERO_NOTA_FISCAL and V.SERIE_NOTA_NFENTRADA = C.SERIE_NOTA_FISCAL and V.TIPO_TRANSACAO_NFENTRADA = "
      "C.TIPO_TRANSACAO and V.CONTADOR_NFENTRADA = C.CONTADOR");
  PercorreTitulos(pcdsFin, [&](TClientDataSet& cds) {
    if (cds.FieldByName("TIPO")->AsString() != u"CP" || cds.FieldByName("STATUS")->AsString() != u"EM")
      return;
    TSQLDataSet* sds = ConsultaLoc(sComando, {{QStringLiteral("EMPRESA"), pPvAplicacao->Empresa()},
                                              {QStringLiteral("REVENDA"), cds.FieldByName("REVENDA")->Value()},
                                              {QStringLiteral("OPERACAO"), cds.FieldByName("OPERACAO")->Value()}});
    // With several vehicles the last one's values stay.
    for (; !sds->Eof(); sds->Next()) {
      // The values are read by position, so these indexes follow the order of the select list
      // above.
      cds.FieldByName("FLOOR_PLAN")->SetValue(sds->Valor(0));
      cds.FieldByName("HOLD_BACK")->SetValue(sds->Valor(1));
      cds.FieldByName("CONTRIBUICAO")->SetValue(sds->Valor(2));
      cds.FieldByName("BONUS")->SetValue(sds->Valor(3));
      // Starts from VAL_DESCONTO and not from DESCONTO, so several vehicles do not add up: a
      // discount of 100 with bonuses of 30 and then 50 ends as 150, not 180.
      cds.FieldByName("DESCONTO")
          ->SetAsFloat(cds.FieldByName("VAL_DESCONTO")->AsFloat() + ValorComoReal(sds->Valor(3)));
      // The surcharge comes from the title's own late interest, but is set only when a vehicle was
      // found.
      cds.FieldByName("ACRESCIMO")->SetValue(cds.FieldByName("VAL_JUROS_MORA")->Value());
    }
    sds->Close();
  });
}

// Adds to pcdsHisTit one row per action recorded for the contacts of each title. The titles are
// only read, although they go through the same edit loop as in the other methods.
void TdmRelatoriosOrvaneServer::BuscaHistoricoTitulos(TPacoteDados& pcdsFin, TPacoteDados& pcdsHisTit)
{
  TClientDataSet his;
  // The packet must arrive with its fields defined. Rows already in it are kept, and the new ones
  // are appended after them.
  his.SetData(std::move(pcdsHisTit));
  // The join is an inner one: a contact without an action gives no row, and one with three actions
  // gives three.
  const QString sComando = QStringLiteral(
      "select C.CONTATO, P.DES_PROVIDENCIA from CAC_CONTATO C, CAC_PROVIDENCIA P where C.EMPRESA = :EMPRESA "
      "and C.REVENDA = :REVENDA and C.TITULO = :TITULO and C.DUPLICATA = :DUPLICATA and C.CLIENTE = :CLIENTE "
      "and C.TIPO_DUPLICATA = :TIPO and P.EMPRESA = C.EMPRESA and P.REVENDA = C.REVENDA and P.CONTATO = C.CONTATO");
  PercorreTitulos(pcdsFin, [&](TClientDataSet& cds) {
    TSQLDataSet* sds = ConsultaLoc(sComando, {{QStringLiteral("EMPRESA"), pPvAplicacao->Empresa()},
                                              {QStringLiteral("REVENDA"), cds.FieldByName("REVENDA")->Value()},
                                              {QStringLiteral("TITULO"), cds.FieldByName("TITULO")->Value()},
                                              {QStringLiteral("DUPLICATA"), cds.FieldByName("DUPLICATA")->AsString()},
                                              {QStringLiteral("CLIENTE"), cds.FieldByName("CLIENTE")->Value()},
                                              {QStringLiteral("TIPO"), cds.FieldByName("TIPO")->AsString()}});
    for (; !sds->Eof(); sds->Next()) {
      his.Append();
      his.FieldByName("EMPRESA")->SetAsInteger(pPvAplicacao->Empresa());
      for (const char* sCampo : {"REVENDA", "TITULO", "DUPLICATA", "CLIENTE"})
        his.FieldByName(QLatin1String(sCampo))->SetValue(cds.FieldByName(QLatin1String(sCampo))->Value());
      // Set outside the loop above because the history calls this field TIPO_DUPLICATA while the
      // title calls it TIPO.
      his.FieldByName("TIPO_DUPLICATA")->SetValue(cds.FieldByName("TIPO")->Value());
      his.FieldByName("CONTATO")->SetValue(sds->Valor(0));
      his.FieldByName("DES_PROVIDENCIA")->SetValue(sds->Valor(1));
      his.Post();
    }
    sds->Close();
  });
  his.MergeChangeLog();
  pcdsHisTit = his.Data();
}

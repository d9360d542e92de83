// Vehicle-maker programmes (job frequencies, the contacts of the maker's lead programme) and
// the check whether a workshop order must be reopened after its invoice is undone.

#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/Aplicacao.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "db/SQLDataSet.h"
#include "modules/geral/GeralServer.h"

// Reads how often the maker programmes' jobs run, collects contacts for the lead programme, and
// decides whether a workshop order is to be reopened. The Busca methods all go through
// FrequenciaDe, which takes company and dealership from pPvAplicacao and never from its callers'
// arguments. Table and column names go into the SQL text because they cannot be bound, so pass
// literals only. PesquisaContatosFordFacil turns one query into new rows of cdsFordFacil, and
// DeveReabrirOS narrows its answer through a chain of queries with early returns.
int TdmFuncoesGeraisServer::FrequenciaDe(const char* sTabela, const char* sColuna)
{
  return pPvConexao
      ->Consulta(u"select %1 from %2 where EMPRESA = :E and REVENDA = :R"_qs.arg(QLatin1String(sColuna),
                                                                                 QLatin1String(sTabela)),
                 {{u"E"_qs, pPvAplicacao->Empresa()}, {u"R"_qs, pPvAplicacao->Revenda()}})
      .Inteiro(0, QLatin1String(sColuna));
}

int TdmFuncoesGeraisServer::BuscaFrequenciaFordFacil(int, int)
{
  return FrequenciaDe("FOR_PARAMETRO", "FREQUENCIA_LEADS");
}

int TdmFuncoesGeraisServer::BuscaFrequenciaFordSEIS(int, int)
{
  return FrequenciaDe("FOR_PARAMETRO", "FREQUENCIA_SEIS");
}

int TdmFuncoesGeraisServer::BuscaFrequenciaAgendaFord(int, int)
{
  // Make TROL keeps this column in its own parameter table; every other make reads FOR_PARAMETRO.
  return FrequenciaDe(pPvAplicacao->Marca() == u"TROL" ? "TRO_PARAMETRO" : "FOR_PARAMETRO", "FREQUENCIA_AGENDA");
}

int TdmFuncoesGeraisServer::BuscaFrequenciaAgendaRemessa(int, int)
{
  // The column has the same name as the one for the Ford agenda, but it comes from FIN_PARAMETRO,
  // so the two frequencies are set independently.
  return FrequenciaDe("FIN_PARAMETRO", "FREQUENCIA_AGENDA");
}

int TdmFuncoesGeraisServer::BuscaFrequenciaPartnet(int iPfTipo, int, int)
{
  // Type 0 reads FREQUENCIA_IMP; any other number, negative ones included, reads FREQUENCIA_ENV.
  return FrequenciaDe("CUM_PARAMETRO", iPfTipo == 0 ? "FREQUENCIA_IMP" : "FREQUENCIA_ENV");
}

void TdmFuncoesGeraisServer::sdsFordSEISAfterOpen(TSQLDataSet* DataSet)
{
  sdsPadraoAfterOpen(DataSet);
  // PROVIDENCIA belongs to the key because one contact can have a row for each of its
  // providencias.
  MarcaChaves(DataSet, {"EMPRESA", "REVENDA", "CONTATO", "PROVIDENCIA"});
}

// Can be run repeatedly over the same days: a contact and providencia already in the dataset's
// table are left untouched, and only missing pairs are added.
void TdmFuncoesGeraisServer::PesquisaContatosFordFacil()
{
  const int iEmpresa = pPvAplicacao->Empresa();
  const int iRevenda = pPvAplicacao->Revenda();
  // The left joins repeat a contact for each combination of interest, proposal and providencia.
  // The window starts one day before the processing date: on 10 March it takes contacts or
  // providencias dated 9 March or later. Without a providencia, its date is null and the contact's
  // date alone decides.
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select C.EMPRESA, C.REVENDA, C.CONTATO, C.CONTATO_FORD, C.DES_CONTATO, C.ORIGEM, I.INTERESSE,"
      " V.PROPOSTA, V.VEICULO, V.PEDIDO_FORD, V.SITUACAO, P.PROVIDENCIA,"
      " case when exists (select 1 from CAC_INTERESSE X where X.EMPRESA = C.EMPRESA and X.REVENDA = C.REVENDA"
      " and X.CONTATO = C.CONTATO) then 1 end as TEM_INTERESSE"
      " from CAC_CONTATO C join GER_DEPARTAMENTO D on D.EMPRESA = C.EMPRESA and D.REVENDA = C.REVENDA"
      " and D.DEPARTAMENTO = C.DEPARTAMENTO and D.IDENTIFICACAO = 'V'"
      " left join CAC_INTERESSE I on I.EMPRESA = C.EMPRESA and I.REVENDA = C.REVENDA and I.CONTATO = C.CONTATO"
      " left join VEI_PROPOSTA V on V.EMPRESA = C.EMPRESA and V.REVENDA = C.REVENDA and V.CONTATO = C.CONTATO"
      " left join CAC_PROVIDENCIA P on P.EMPRESA = C.EMPRESA and P.REVENDA = C.REVENDA and P.CONTATO = C.CONTATO"
      " where C.EMPRESA = :E and C.REVENDA = :R and (C.DTA_CONTATO >= :D or P.DTA_PROVIDENCIA >= :D)"
      " order by C.CONTATO, P.PROVIDENCIA"_qs,
      {{u"E"_qs, iEmpresa}, {u"R"_qs, iRevenda}, {u"D"_qs, pPvAplicacao->DataProcessamento().addDays(-1)}});
  TClientDataSet* cds = Cds(u"cdsFordFacil"_qs);
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    QString sTipo;
    // A proposal decides alone: with a situation other than 2, 5, 7, 8 or 9 the type stays empty
    // and the row is skipped, even if the contact has an interest. The interest, description and
    // origin are looked at only when there is no proposal.
    if (!r.Valor(i, u"PROPOSTA"_qs).isNull()) {
      const QString s = r.Texto(i, u"SITUACAO"_qs).trimmed();
      sTipo = (s == u"2" || s == u"5")   ? u"AP"_qs
              : (s == u"7" || s == u"9") ? u"NF"_qs
              : s == u"8"                ? u"CA"_qs
                                         : QString();
    } else if (!r.Valor(i, u"TEM_INTERESSE"_qs).isNull())
      sTipo = u"FL"_qs;
    else if (r.Texto(i, u"DES_CONTATO"_qs) == u"RECEBIMENTO VEICULO")
      sTipo = u"RB"_qs;
    else if (r.Texto(i, u"ORIGEM"_qs) != u"E")
      sTipo = u"FL"_qs;
    // Types CA and NF need a maker's order number, while AP passes without one. Situation 7 with a
    // blank PEDIDO_FORD is therefore skipped, and situation 2 with a blank one is kept.
    if (sTipo.isEmpty() || ((sTipo == u"CA" || sTipo == u"NF") && r.Texto(i, u"PEDIDO_FORD"_qs).trimmed().isEmpty()))
      continue;
    // The same integer serves the lookup below and the new row, so a contact without a providencia
    // is found again under the value it was stored with.
    const int iProvidencia = r.Inteiro(i, u"PROVIDENCIA"_qs);
    // The dataset must be closed and reopened for the new parameters to take effect; otherwise the
    // test below would judge the previous contact's rows.
    cds->Close();
    cds->Params().ParamByName(u"Empresa"_qs).SetValue(iEmpresa);
    cds->Params().ParamByName(u"Revenda"_qs).SetValue(iRevenda);
    cds->Params().ParamByName(u"Contato"_qs).SetValue(r.Inteiro(i, u"CONTATO"_qs));
    cds->Params().ParamByName(u"Providencia"_qs).SetValue(iProvidencia);
    cds->Open();
    // Also drops the repeats made by the joins: with two interests and one providencia, the first
    // row is written and the second finds it here.
    if (!cds->IsEmpty())
      continue;
    cds->Append();
    cds->FieldByName(u"EMPRESA"_qs)->SetValue(r.Valor(i, u"EMPRESA"_qs));
    cds->FieldByName(u"REVENDA"_qs)->SetValue(r.Valor(i, u"REVENDA"_qs));
    cds->FieldByName(u"CONTATO"_qs)->SetValue(r.Valor(i, u"CONTATO"_qs));
    cds->FieldByName(u"PROVIDENCIA"_qs)->SetValue(iProvidencia);
    cds->FieldByName(u"INTERESSE"_qs)->SetValue(r.Valor(i, u"INTERESSE"_qs));
    cds->FieldByName(u"PROPOSTA"_qs)->SetValue(r.Valor(i, u"PROPOSTA"_qs));
    cds->FieldByName(u"VEICULO"_qs)->SetValue(r.Valor(i, u"VEICULO"_qs));
    cds->FieldByName(u"TIPO_REMESSA"_qs)->SetValue(sTipo);
    cds->FieldByName(u"SITUACAO"_qs)->SetValue(0);
    cds->Post();
    // Zero tolerated errors makes a single failed row stop the whole search. Rows applied in
    // earlier passes are not undone here.
    if (cds->ApplyUpdates(0) > 0)
      throw EDatabaseError(
          QStringLiteral("Erro ao gravar o contato %1 no FOR_FORD_FACIL.").arg(r.Inteiro(i, u"CONTATO"_qs)));
  }
  cds->Close();
}

// True when the order has no service invoice of its type, or when the latest one has status C. The
// outputs are filled differently in these two cases, so a caller must not take a true answer as
// proof that iPfContatoOS is set.
bool TdmFuncoesGeraisServer::DeveReabrirOS(int iPfFatOperacaoOri, QString& sPfTipoOS, QString& sPfTipoNFOS,
                                           int& iPfContatoOS, QString& sPfSolicitacoesOs)
{
  // Cleared first so that every early return of false leaves nothing from an earlier call.
  sPfTipoOS.clear();
  sPfTipoNFOS.clear();
  iPfContatoOS = 0;
  sPfSolicitacoesOs.clear();
  // The column SOLICITACOES_OS is selected and read only under this option; both places must test
  // the same flag, or a column absent from the result would be read.
  const bool bSolicitacoes = pPvGeralServer && pPvGeralServer->EncerrarOSPorSolicitacaoScania();
  const QVariantMap lEmpRev{{u"E"_qs, pPvAplicacao->Empresa()}, {u"R"_qs, pPvAplicacao->Revenda()}};

  QVariantMap v = lEmpRev;
  v.insert(u"F"_qs, iPfFatOperacaoOri);
  const TResultadoConsulta nota = pPvConexao->Consulta(
      u"select CONTATO, TIPO_OS, TIPO_NF_OS"_qs + (bSolicitacoes ? u", SOLICITACOES_OS"_qs : QString()) +
          u" from FAT_MOVIMENTO_CAPA where EMPRESA = :E and REVENDA = :R and FATOPERACAO = :F and STATUS = 'F'"_qs,
      v);
  if (nota.Vazio())
    return false;
  const int iContato = nota.Inteiro(0, u"CONTATO"_qs);
  const QString sTipoOS = nota.Texto(0, u"TIPO_OS"_qs);
  const QString sSolicitacoes = bSolicitacoes ? nota.Texto(0, u"SOLICITACOES_OS"_qs) : QString();

  // The order of the list is the priority when TIPO_OS holds several letters: "RG" gives
  // SERVICO_GARANTIA, because G is tried before R. The letter C counts only for make SCA, and
  // last.
  std::vector<std::pair<QChar, const char*>> Letras = {
      {u'E', "SERVICO_EXTERNO"}, {u'G', "SERVICO_GARANTIA"}, {u'R', "SERVICO_REVISAO"}, {u'I', "SERVICO_INTERNO"}};
  if (pPvAplicacao->Marca() == u"SCA")
    Letras.emplace_back(u'C', "SERVICO_PMS_SCANIA");
  // Stays empty when no letter matches; the order then only has to exist for the contact.
  QString sCondicao;
  for (const auto& [cLetra, sColuna] : Letras)
    if (sTipoOS.contains(cLetra)) {
      sCondicao = u" and %1 = 9"_qs.arg(QLatin1String(sColuna));
      break;
    }
  QVariantMap vOS = lEmpRev;
  vOS.insert(u"C"_qs, iContato);
  // Only existence matters, so one row is enough. No order, or none with the value 9 in the chosen
  // column, ends with false.
  if (pPvConexao
          ->Consulta(LimitaAUmaLinha(u"select CONTATO from OFI_ORDEM_SERVICO where EMPRESA = :E and REVENDA = :R"
                                   " and CONTATO = :C"_qs +
                                   sCondicao),
                     vOS)
          .Vazio())
    return false;
  if (sTipoOS.isEmpty())
    return false;

  QVariantMap vNotas = vOS;
  vNotas.insert(u"T"_qs, sTipoOS);
  // Shared by the next two queries so that both see the same invoices. It ends inside the where
  // clause, which lets each query append its own condition or grouping.
  const QString sJuncao = u" from FAT_MOVIMENTO_SERVICO S join FAT_MOVIMENTO_CAPA C on C.EMPRESA = S.EMPRESA"
                          " and C.REVENDA = S.REVENDA and C.NUMERO_NOTA_FISCAL = S.NUMERO_NOTA_FISCAL"
                          " and C.SERIE_NOTA_FISCAL = S.SERIE_NOTA_FISCAL and C.TIPO_TRANSACAO = S.TIPO_TRANSACAO"
                          " and C.CONTADOR = S.CONTADOR where C.EMPRESA = :E and C.REVENDA = :R and C.CONTATO = :C"
                          " and C.TIPO_OS = :T"_qs;
  const TResultadoConsulta notas =
      pPvConexao->Consulta(u"select C.TIPO_TRANSACAO, C.SERIE_NOTA_FISCAL, C.DTA_ENTRADA_SAIDA"_qs + sJuncao +
                               u" group by C.TIPO_TRANSACAO, C.SERIE_NOTA_FISCAL, C.DTA_ENTRADA_SAIDA"_qs,
                           vNotas);
  // No service invoice exists for this contact and type, so nothing stands against reopening. Only
  // the requests are handed out; the contact stays 0 and both types stay empty.
  if (notas.Vazio()) {
    sPfSolicitacoesOs = sSolicitacoes;
    return true;
  }
  // The latest date is sought among all headers of the contact and type, with or without service
  // lines. If the newest header has no service lines, this query is empty and the answer is false.
  const TResultadoConsulta ultima =
      pPvConexao->Consulta(u"select C.STATUS, C.TIPO_OS, C.TIPO_NF_OS"_qs + sJuncao +
                               u" and C.DTA_PROCESSAMENTO = (select max(X.DTA_PROCESSAMENTO) from FAT_MOVIMENTO_CAPA X"
                               " where X.EMPRESA = C.EMPRESA and X.REVENDA = C.REVENDA and X.CONTATO = C.CONTATO"
                               " and X.TIPO_OS = C.TIPO_OS)"_qs,
                           vNotas);
  if (ultima.Vazio() || ultima.Texto(0, u"STATUS"_qs) != u"C")
    return false;
  // The types come from the latest invoice, not from the one the caller named.
  sPfTipoOS = ultima.Texto(0, u"TIPO_OS"_qs);
  sPfTipoNFOS = ultima.Texto(0, u"TIPO_NF_OS"_qs);
  iPfContatoOS = iContato;
  sPfSolicitacoesOs = sSolicitacoes;
  return true;
}

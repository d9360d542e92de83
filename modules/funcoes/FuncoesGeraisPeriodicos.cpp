// Periodic maintenance of the workshop: the schedule of periodic services of each followed
// vehicle rebuilt from the maintenance cycles of its brand and model, the contacts that carried
// out a revision, and the check of the kilometres typed into a new workshop order. Chassis,
// brand, family, model and periodic table reach SQL only as bound values.

#include "modules/funcoes/ComandosPeriodicos.h"
#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"
#include "app/Datas.h"
#include "app/MensagemCallback.h"
#include "db/Conexao.h"
#include "db/SQLDataSet.h"
#include "modules/geral/GeralServer.h"

#include <QCoreApplication>

namespace {

void EnviaMensagem(TDBXCallback* cb, const char* sTipo, const QString& sTexto)
{
  if (cb)
    cb->Execute(QJsonValue(QLatin1String(sTipo) + SeparadorMensagem.toString() + sTexto));
}

QVariant NumeroTabela(const QString& sTabela, bool bObrigatoria)
{
  const QString s = sTabela.trimmed();
  if (s.isEmpty() && !bObrigatoria)
    return QVariant();
  bool bOk = false;
  const int iTabela = s.toInt(&bOk);
  if (!bOk)
    throw EDatabaseError(QStringLiteral("Tabela de periódicos inválida [%1].").arg(sTabela));
  return iTabela;
}

} // namespace

TResultadoConsulta TdmFuncoesGeraisServer::ConsultaEm(TSQLConnection* pConexao, const QString& sComando,
                                                      const QVariantMap& lValores)
{
  TSQLDataSet* sds = Sds(u"sdsAux2"_qs);
  sds->Close();
  sds->SetSQLConnection(pConexao);
  sds->SetCommandText(sComando);
  for (auto it = lValores.constBegin(); it != lValores.constEnd(); ++it)
    if (TParam* p = sds->Params().FindParam(it.key()))
      p->SetValue(it.value());
  TResultadoConsulta r;
  std::vector<QVariant> vValores;
  try {
    sds->Open();
    for (const TFieldDef& c : sds->Campos())
      r.Campos.append(c.Name.toUpper());
    sds->LeRestante(vValores);
  } catch (...) {
    sds->Close();
    throw;
  }
  sds->Close();
  const qsizetype iColunas = r.Campos.size();
  for (qsizetype i = 0; iColunas > 0 && i + iColunas <= qsizetype(vValores.size()); i += iColunas)
    r.Linhas.append(QVariantList(vValores.begin() + i, vValores.begin() + i + iColunas));
  return r;
}

void TdmFuncoesGeraisServer::ExecutaEm(TSQLConnection* pConexao, const QString& sComando, const QVariantMap& lValores)
{
  TSQLDataSet* sds = Sds(u"sdsAux2"_qs);
  sds->Close();
  sds->SetSQLConnection(pConexao);
  sds->SetCommandText(sComando);
  for (auto it = lValores.constBegin(); it != lValores.constEnd(); ++it)
    if (TParam* p = sds->Params().FindParam(it.key()))
      p->SetValue(it.value());
  sds->ExecSQL();
}

int TdmFuncoesGeraisServer::CalculaDataPeriodico(int iQuantidade, const QDate& dInicio)
{
  return MediaMensal(iQuantidade, dInicio, pPvAplicacao->DataProcessamento());
}

void TdmFuncoesGeraisServer::CalculaPeriodicos(TSQLConnection* /*Conexao*/, const QString& pChassi, int pKM_Atual,
                                               TDBXCallback* cbPfMensagem, bool /*pGeral*/, const QString& pMarca,
                                               const QString& pFamilia, const QString& pModelo,
                                               const QString& pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                                               bool /*pAtualizarDataRealizados*/)
{
  TSQLConnection* con = pPvConexao->SQLConnection();
  const TComandosPeriodicos sel(pPvAplicacao->BancoDados(), pChassi.trimmed(), pMarca, pFamilia, pModelo,
                                NumeroTabela(pCodigoTabelaPeriodico, false));
  const QVariantMap vSel = sel.Valores();

  // A row update that fails is reported and the run goes on.
  const auto Tenta = [&](const QString& sComando, const QVariantMap& v, const QString& sErro) {
    try {
      ExecutaEm(con, sComando, v);
    } catch (const std::exception& e) {
      EnviaMensagem(cbPfMensagem, "mtError", sErro.isEmpty() ? QString::fromUtf8(e.what()) : sErro);
    }
  };

  QCoreApplication::processEvents();
  const bool bPropria = !pPvConexao->EmTransacao();
  if (bPropria && !pPvConexao->IniciaTransacao())
    throw EDatabaseError(pPvConexao->GetMensagemErro());
  try {
    // 1. The average kilometres may count from the delivery date.
    const bool bEntrega = ConsultaEm(con,
                                     u"select USAR_DTAENTREGA_CICLODEVIDA from OFI_PARAMETRO"
                                     " where EMPRESA = :E and REVENDA = :R"_qs,
                                     {{u"E"_qs, pPvAplicacao->Empresa()}, {u"R"_qs, pPvAplicacao->Revenda()}})
                              .Texto(0, u"USAR_DTAENTREGA_CICLODEVIDA"_qs) == u"S";

    // 2. Average kilometres per month from the reading given.
    if (pKM_Atual > 0 && sel.PorChassi()) {
      const TResultadoConsulta f = ConsultaEm(con, sel.LeituraKm(), vSel);
      QDate dInicio = bEntrega ? f.DataHora(0, u"DTA_ENTREGA"_qs).date() : QDate();
      if (!dInicio.isValid())
        dInicio = f.DataHora(0, u"DTA_VENDA"_qs).date();
      if (pKM_Atual != f.Inteiro(0, u"KM_ATUAL"_qs)) {
        const QDateTime dtAgora = pPvGeralServer ? TextoParaDataHora(pPvGeralServer->DataHoraBD(true, true))
                                                 : pPvConexao->DataHora(true, true);
        ExecutaEm(con,
                  u"update OFI_FICHA_SEGUIMENTO set KM_MEDIA = :MEDIA, KM_ATUAL = :KM, DTA_ATUALIZACAO_KM = :AGORA"
                  " where CHASSI = :CHASSI"_qs,
                  {{u"MEDIA"_qs, CalculaDataPeriodico(pKM_Atual, dInicio)},
                   {u"KM"_qs, pKM_Atual},
                   {u"AGORA"_qs, dtAgora},
                   {u"CHASSI"_qs, pChassi.trimmed()}});
      }
    }

    // 3. Pending automatic rows without a contact are made again below.
    ExecutaEm(con, sel.ApagaPendentesSemContato(), vSel);

    // 4. Revision types that left the vehicle's cycle; done rows and rows entered by hand stay.
    ExecutaEm(con, sel.ApagaTiposForaDoCiclo(), vSel);

    // 5. Done revisions recomputed from the contacts.
    if (pRecalcularRealizados) {
      ExecutaEm(con, sel.ApagaRealizadosAutomaticos(), vSel);
      ExecutaEm(con, sel.LimpaUltimaRevisao(), vSel);
    }

    // 6. The cycle's revision types the schedule does not have yet.
    try {
      ExecutaEm(con, sel.InsereFaltantes(), vSel);
    } catch (const std::exception& e) {
      EnviaMensagem(cbPfMensagem, "mtError",
                    u"Erro ao gravar o Serviço Periódico\nErro ocorrido: \n"_qs + QString::fromUtf8(e.what()));
    }

    // 7. Kilometres changed in the cycle.
    const TResultadoConsulta km = ConsultaEm(con, sel.KmDoCiclo(), vSel);
    for (qsizetype i = 0; i < km.Quantidade(); ++i)
      Tenta(u"update OFI_FICHA_PERIODICOS set KILOMETRAGEM = :KM where CHASSI = :CH and TIPO_REVISAO = :T"_qs,
            {{u"KM"_qs, km.Valor(i, u"KM"_qs)},
             {u"CH"_qs, km.Texto(i, u"CHASSI"_qs)},
             {u"T"_qs, km.Texto(i, u"TIPO_REVISAO_SERVICO"_qs)}},
            u"Erro na atualização de tipo de revisão.\n- CHASSI: %1\n- KM: %2"_qs.arg(km.Texto(i, u"CHASSI"_qs),
                                                                                      km.Texto(i, u"KM"_qs)));

    // 8. Revisions done: a contact of the vehicle whose carried-out services hold the labour of
    //    the revision's item.
    const TResultadoConsulta feitas = ConsultaEm(con, sel.RevisoesFeitas(), vSel);
    for (qsizetype i = 0; i < feitas.Quantidade(); ++i) {
      const QString sChassi = feitas.Texto(i, u"CHASSI"_qs);
      const QString sTipo = feitas.Texto(i, u"TIPO_REVISAO_SERVICO"_qs);
      const bool bReseta = feitas.Texto(i, u"REVISAO_RESETA_DATA"_qs) == u"S";
      const QDate dEmissao = feitas.DataHora(i, u"DTA_EMISSAO"_qs).date();
      QVariantMap v{{u"E"_qs, feitas.Valor(i, u"EMPRESA"_qs)},
                    {u"R"_qs, feitas.Valor(i, u"REVENDA"_qs)},
                    {u"C"_qs, feitas.Valor(i, u"CONTATO"_qs)},
                    {u"D"_qs, dEmissao},
                    {u"CH"_qs, sChassi},
                    {u"T"_qs, sTipo}};
      QString sComando = u"update OFI_FICHA_PERIODICOS set STATUS = 'R', EMPRESA_CONTATO = :E, REVENDA_CONTATO = :R,"
                         " CONTATO = :C, DTA_REALIZACAO = :D, TIPO_LCTO = 'A'"_qs;
      if (bReseta) {
        sComando += u", DTA_PREVISTA = :D, KILOMETRAGEM = :KMOS"_qs;
        v.insert(u"KMOS"_qs, feitas.Valor(i, u"KM_OS"_qs));
      }
      // A done row entered by hand keeps its own date and contact.
      Tenta(sComando + u" where CHASSI = :CH and TIPO_REVISAO = :T"
                       " and not (coalesce(TIPO_LCTO, 'A') = 'M' and STATUS = 'R')"_qs,
            v, u"Erro na atualização de contato.\n- CHASSI: %1\n- TIPO REVISAO: %2"_qs.arg(sChassi, sTipo));
      if (bReseta)
        Tenta(u"update OFI_FICHA_SEGUIMENTO set DIF_KM_REVISAO = :DIF, DTA_ULTIMA_REVISAO = :D,"
              " QTD_MESES_ULTIMA_REVISAO = :M where CHASSI = :CH"
              " and (QTD_MESES_ULTIMA_REVISAO is null or QTD_MESES_ULTIMA_REVISAO < :M)"_qs,
              {{u"DIF"_qs, feitas.Inteiro(i, u"KM_OS"_qs) - feitas.Inteiro(i, u"KM"_qs)},
               {u"D"_qs, dEmissao},
               {u"M"_qs, feitas.Valor(i, u"QTD_MESES"_qs)},
               {u"CH"_qs, sChassi}},
              u"Erro na atualização da km da última revisão: \n- CHASSI: %1"_qs.arg(sChassi));
    }

    // 9. Expected dates by time of the types that follow whichever comes first: from the last
    //    resetting revision (or the sale) plus the months still to go.
    ExecutaEm(con, sel.DatasPorTempo(), vSel);

    // 10. Expected dates of the types that follow time only: the sale plus the months.
    ExecutaEm(con, sel.DatasDaVenda(), vSel);

    // 11. Kilometres moved by the difference of the last resetting revision.
    const TResultadoConsulta dif = ConsultaEm(con, sel.DiferencaKm(), vSel);
    for (qsizetype i = 0; i < dif.Quantidade(); ++i)
      Tenta(u"update OFI_FICHA_PERIODICOS set KILOMETRAGEM = :KM where CHASSI = :CH and TIPO_REVISAO = :T"_qs,
            {{u"KM"_qs, dif.Valor(i, u"KM_NOVO"_qs)},
             {u"CH"_qs, dif.Texto(i, u"CHASSI"_qs)},
             {u"T"_qs, dif.Texto(i, u"TIPO_REVISAO"_qs)}},
            u"Erro na atualização de quilometragem.\n- CHASSI: %1\n- TIPO REVISAO: %2"_qs.arg(
                dif.Texto(i, u"CHASSI"_qs), dif.Texto(i, u"TIPO_REVISAO"_qs)));

    // 12. Kilometres first: an estimate by kilometres earlier than the expected date wins
    //     (done rows entered by hand keep theirs).
    ExecutaEm(con, sel.DatasPorKm(), vSel);

    // 13. Items by kilometres only.
    ExecutaEm(con, sel.DatasSoPorKm(), vSel);

    // 14. Classification: a pending row due before its date by time makes the vehicle follow
    //     its kilometres (K); one due on or after it makes it follow time (T), which wins.
    for (const char* sTipo : {"K", "T"})
      ExecutaEm(con, sel.Classificacao(QLatin1String(sTipo)), vSel);

    if (bPropria && !pPvConexao->ComitaTransacao())
      throw EDatabaseError(pPvConexao->GetMensagemErro());
  } catch (...) {
    if (bPropria && pPvConexao->EmTransacao())
      pPvConexao->RollbackTransacao();
    throw;
  }

  // 15.
  if (!sel.PorChassi())
    EnviaMensagem(cbPfMensagem, "mtInformation", u"Atualização Efetuada com Sucesso."_qs);
}

void TdmFuncoesGeraisServer::AtualizaTipoRevisaoContatos(TSQLConnection* Conexao, const QString& pCodigoTabelaPeriodico,
                                                         TDBXCallback* cbPfMensagem)
{
  const TComandosPeriodicos sel(pPvAplicacao->BancoDados(), QString(), QString(), QString(), QString(),
                                NumeroTabela(pCodigoTabelaPeriodico, true));
  const TResultadoConsulta r = ConsultaEm(Conexao, sel.ContatosDaTabela(), sel.Valores());
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    const QString sChassi = r.Texto(i, u"CHASSI"_qs);
    const QString sTipo = r.Texto(i, u"TIPO_REVISAO_SERVICO"_qs);
    const QVariantMap v{{u"E"_qs, r.Valor(i, u"EMPRESA"_qs)},
                        {u"R"_qs, r.Valor(i, u"REVENDA"_qs)},
                        {u"C"_qs, r.Valor(i, u"CONTATO"_qs)},
                        {u"CH"_qs, sChassi},
                        {u"T"_qs, sTipo}};
    const QString sErro = u"Erro na atualização de contato.\n- CHASSI: %1\n- TIPO REVISAO: %2"_qs.arg(sChassi, sTipo);
    for (const QString& sComando :
         {u"update CAC_CONTATO set TIPO_REVISAO_SERVICO = :T where EMPRESA = :E and REVENDA = :R and CONTATO = :C"_qs,
          u"update OFI_FICHA_PERIODICOS set EMPRESA_CONTATO = :E, REVENDA_CONTATO = :R, CONTATO = :C"
          " where CHASSI = :CH and TIPO_REVISAO = :T"_qs}) {
      try {
        ExecutaEm(Conexao, sComando, v);
      } catch (const std::exception&) {
        EnviaMensagem(cbPfMensagem, "mtError", sErro);
      }
    }
  }
}

bool TdmFuncoesGeraisServer::KmValida(TSQLConnection* Conexao, const QString& pChassi, int pKM,
                                      TDBXCallback* cbPfMensagem, int pNroVirada, const QString& pDataEmissao)
{
  if (pChassi.trimmed().isEmpty())
    return false;
  // The issue date of the chassis' latest workshop order (the latest of its attendance).
  const QDateTime dtUltima =
      ConsultaEm(Conexao,
                 u"select max(OS.DTA_EMISSAO) as DTA_EMISSAO from OFI_ORDEM_SERVICO OS join OFI_ATENDIMENTO A"
                 " on A.EMPRESA = OS.EMPRESA and A.REVENDA = OS.REVENDA and A.CONTATO = OS.CONTATO"
                 " where A.CHASSI = :CH and OS.SITUACAO_OS <> 7 and OS.DTA_EMISSAO = (select max(O2.DTA_EMISSAO)"
                 " from OFI_ORDEM_SERVICO O2 where O2.EMPRESA = OS.EMPRESA and O2.REVENDA = OS.REVENDA"
                 " and O2.CONTATO = OS.CONTATO)"_qs,
                 {{u"CH"_qs, pChassi}})
          .DataHora(0, u"DTA_EMISSAO"_qs);
  int iRevenda = 0, iNroOS = 0, iVirada = 0, iKM = 0;
  if (dtUltima.isValid()) {
    const TResultadoConsulta a =
        ConsultaEm(Conexao,
                   u"select max(OS.REVENDA) as REVENDA, max(OS.NRO_OS) as NRO_OS, max(OS.NRO_VIRADA) as NRO_VIRADA,"
                   " max(OS.KILOMETRAGEM) as KM_ULTIMA_OS from OFI_ORDEM_SERVICO OS join OFI_ATENDIMENTO A"
                   " on A.EMPRESA = OS.EMPRESA and A.REVENDA = OS.REVENDA and A.CONTATO = OS.CONTATO"
                   " where A.CHASSI = :CH and OS.SITUACAO_OS <> 7 and OS.DTA_EMISSAO = :D"_qs,
                   {{u"CH"_qs, pChassi}, {u"D"_qs, dtUltima}});
    iRevenda = a.Inteiro(0, u"REVENDA"_qs);
    iNroOS = a.Inteiro(0, u"NRO_OS"_qs);
    iVirada = a.Inteiro(0, u"NRO_VIRADA"_qs);
    iKM = a.Inteiro(0, u"KM_ULTIMA_OS"_qs);
  }
  const auto Mensagem = [&](const char* sTexto) {
    EnviaMensagem(cbPfMensagem, "mtWarning", QString::fromUtf8(sTexto).arg(iRevenda).arg(iNroOS).arg(iVirada).arg(iKM));
  };
  QDate dEmissao;
  if (!pDataEmissao.trimmed().isEmpty())
    dEmissao = TextoParaDataHora(pDataEmissao).date();
  if (pPvAplicacao->Marca() == u"MBB" && (!dEmissao.isValid() || dEmissao != dtUltima.date())) {
    const bool bValida = pNroVirada > iVirada || ((pNroVirada >= iVirada || pNroVirada == -1) && iKM < pKM);
    if (!bValida)
      Mensagem("Quilometragem do veículo inferior/igual a quilometragem anterior. Revenda [%1] O.S. [%2] "
               "KM [%3][%4]");
    return bValida;
  }
  const bool bValida = pKM >= iKM ? (pNroVirada >= iVirada || pNroVirada == -1) : pNroVirada > iVirada;
  if (!bValida)
    Mensagem("Quilometragem do veículo inferior a quilometragem da O.S. anterior. Revenda [%1] O.S. [%2] KM [%3][%4]");
  return bValida;
}

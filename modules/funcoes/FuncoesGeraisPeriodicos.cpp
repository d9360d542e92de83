// Periodic maintenance of the workshop: the schedule of periodic services of each followed
// vehicle rebuilt from the maintenance cycles of its brand and model, the contacts that carried
// out a revision, and the check of the kilometres typed into a new workshop order. Chassis,
// brand, family, model and periodic table reach SQL only as bound values.

#include "modules/funcoes/DialetoPeriodicos.h"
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

// Which vehicles a rebuild works on: one chassis, or every vehicle with a maintenance cycle
// narrowed by the filters given.
struct TSelecaoPeriodicos
{
  TDialetoPeriodicos d;
  QString sChassi, sMarca, sFamilia, sModelo;
  QVariant vTabela; // periodic table; invalid: any
  QString sInicioVenda, sFimVenda;

  bool PorChassi() const { return !sChassi.isEmpty(); }

  QVariantMap Valores() const
  {
    QVariantMap v;
    if (PorChassi())
      v.insert(u"CHASSI"_qs, sChassi);
    if (!sMarca.isEmpty())
      v.insert(u"MARCA"_qs, sMarca);
    if (!sFamilia.isEmpty())
      v.insert(u"FAMILIA"_qs, sFamilia);
    if (!sModelo.isEmpty())
      v.insert(u"MODELO"_qs, sModelo);
    if (vTabela.isValid())
      v.insert(u"TABELA"_qs, vTabela);
    return v;
  }

  // The joins from the vehicle record F<s> to its cycle (and the cycle's items IT<s>).
  QString Juncoes(const QString& s, bool bItens = true) const
  {
    QString sTexto = u" join VEI_MODELO MO%1 on MO%1.EMPRESA = F%1.EMPRESA and MO%1.MODELO = F%1.MODELO"
                     " join VEI_FAMILIA FAM%1 on FAM%1.EMPRESA = MO%1.EMPRESA and FAM%1.FAMILIA = MO%1.FAMILIA"
                     " join OFI_CICLO_MODELO OCM%1 on OCM%1.MARCA = FAM%1.MARCA and OCM%1.MODELO = MO%1.MODELO"
                     " join OFI_CICLO_MODELO_ANO OCMA%1 on OCMA%1.ID_CICLO_MODELO = OCM%1.ID"_qs.arg(s);
    if (bItens)
      sTexto += u" join OFI_CICLO_TAB_PERIODICOS_ITENS IT%1 on IT%1.ID_CICLO_TAB_PERIODICO = OCMA%1.ID_PERIODICO"
                " and IT%1.GRUPO_MANUTENCAO = coalesce(F%1.GRUPO_MANUTENCAO, 2)"_qs.arg(s);
    return sTexto;
  }
  // The conditions of the cycle match of F<s>; a vehicle record with only a last revision
  // counts too when bRegistro. bFiltros adds the run's filters (or its chassis).
  QString Condicoes(const QString& s, bool bRegistro = false, bool bFiltros = true) const
  {
    const QString sVenda = d.Venda(u"F"_qs + s);
    const QString sFaixa =
        u"%1 between coalesce(OCMA%2.DTA_VENDA_INI, %3) and coalesce(OCMA%2.DTA_VENDA_FIM, %4)"_qs.arg(
            sVenda, s, sInicioVenda, sFimVenda);
    QString sTexto = u" F%1.ANO_MODELO between OCMA%1.ANO_INI and OCMA%1.ANO_FIM"_qs.arg(s);
    if (bRegistro)
      sTexto += u" and ((%1 is not null and %2) or (%1 is null and F%3.DTA_ULTIMA_REVISAO is not null))"_qs.arg(
          sVenda, sFaixa, s);
    else
      sTexto += u" and %1 is not null and %2"_qs.arg(sVenda, sFaixa);
    if (bFiltros)
      sTexto += Filtros(s);
    return sTexto;
  }
  QString Filtros(const QString& s) const
  {
    if (PorChassi())
      return u" and F%1.CHASSI = :CHASSI"_qs.arg(s);
    QString sTexto;
    if (!sMarca.isEmpty())
      sTexto += u" and OCM%1.MARCA = :MARCA"_qs.arg(s);
    if (!sFamilia.isEmpty())
      sTexto += u" and OCM%1.DES_FAMILIA = :FAMILIA"_qs.arg(s);
    if (!sModelo.isEmpty())
      sTexto += u" and OCM%1.MODELO = :MODELO"_qs.arg(s);
    if (vTabela.isValid())
      sTexto += u" and OCMA%1.ID_PERIODICO = :TABELA"_qs.arg(s);
    return sTexto;
  }
  // The schedule rows of the run (alias p).
  QString Linhas(const QString& p) const
  {
    if (PorChassi())
      return u"%1.CHASSI = :CHASSI"_qs.arg(p);
    return u"%1.CHASSI in (select FS.CHASSI from OFI_FICHA_SEGUIMENTO FS%2 where%3)"_qs.arg(p, Juncoes(u"S"_qs, false),
                                                                                            Condicoes(u"S"_qs));
  }
  // The vehicle records of the run (alias f).
  QString Registros(const QString& f) const
  {
    if (PorChassi())
      return u"%1.CHASSI = :CHASSI"_qs.arg(f);
    return u"%1.CHASSI in (select FR.CHASSI from OFI_FICHA_SEGUIMENTO FR%2 where%3)"_qs.arg(f, Juncoes(u"R"_qs, false),
                                                                                            Condicoes(u"R"_qs, true));
  }
};

// Revision types that fall due by whichever comes first ('S') or by time only ('N').
QString TiposRevisao(const QString& p, const char* sConsidera)
{
  return u"%1.TIPO_REVISAO in (select RS.TIPO_REVISAO_SERVICO from OFI_REVISAO_SERVICO RS"
         " where RS.CONSIDERA_CLASSIFICAO_VEICULO = '%2')"_qs.arg(p, QLatin1String(sConsidera));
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
  TSelecaoPeriodicos sel;
  sel.d.sBanco = pPvAplicacao->BancoDados();
  sel.sChassi = pChassi.trimmed();
  sel.sMarca = pMarca;
  sel.sFamilia = pFamilia;
  sel.sModelo = pModelo;
  sel.vTabela = NumeroTabela(pCodigoTabelaPeriodico, false);
  sel.sInicioVenda = DataPSql(sel.d.sBanco, QDate(1900, 1, 1));
  sel.sFimVenda = DataPSql(sel.d.sBanco, QDate(2999, 12, 31));
  const TDialetoPeriodicos& d = sel.d;
  const QVariantMap vSel = sel.Valores();
  const QString sVendaF = d.Venda(u"F"_qs);
  // UPDATE and DELETE name their table by itself: SQL Server takes no correlation name there.
  const QString P = u"OFI_FICHA_PERIODICOS"_qs;
  const QString F = u"OFI_FICHA_SEGUIMENTO"_qs;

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
      const TResultadoConsulta f =
          ConsultaEm(con,
                     u"select F.KM_ATUAL, F.DTA_ENTREGA, "_qs + sVendaF +
                         u" as DTA_VENDA from OFI_FICHA_SEGUIMENTO F where F.CHASSI = :CHASSI"_qs,
                     vSel);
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
                   {u"CHASSI"_qs, sel.sChassi}});
      }
    }

    // 3. Pending automatic rows without a contact are made again below.
    ExecutaEm(con,
              u"delete from OFI_FICHA_PERIODICOS where STATUS = 'P' and CONTATO is null and TIPO_LCTO = 'A' and "_qs +
                  sel.Linhas(P),
              vSel);

    // 4. Revision types that left the vehicle's cycle; done rows and rows entered by hand stay.
    ExecutaEm(con,
              u"delete from OFI_FICHA_PERIODICOS where "_qs + sel.Linhas(P) +
                  u" and coalesce(STATUS, 'P') <> 'R' and coalesce(TIPO_LCTO, 'A') <> 'M'"
                  " and not exists (select 1 from OFI_FICHA_SEGUIMENTO FX"_qs +
                  sel.Juncoes(u"X"_qs) + u" where"_qs + sel.Condicoes(u"X"_qs, false, false) +
                  u" and FX.CHASSI = OFI_FICHA_PERIODICOS.CHASSI"
                  " and ITX.TIPO_REVISAO_SERVICO = OFI_FICHA_PERIODICOS.TIPO_REVISAO)"_qs,
              vSel);

    // 5. Done revisions recomputed from the contacts.
    if (pRecalcularRealizados) {
      ExecutaEm(con,
                u"delete from OFI_FICHA_PERIODICOS where STATUS = 'R' and TIPO_LCTO = 'A' and "_qs + sel.Linhas(P),
                vSel);
      ExecutaEm(con,
                u"update OFI_FICHA_SEGUIMENTO set DTA_ULTIMA_REVISAO = null, DIF_KM_REVISAO = null,"
                " QTD_MESES_ULTIMA_REVISAO = null where "_qs +
                    sel.Registros(F),
                vSel);
    }

    // 6. The cycle's revision types the schedule does not have yet.
    try {
      ExecutaEm(con,
                u"insert into OFI_FICHA_PERIODICOS (CHASSI, KILOMETRAGEM, QTD_MESES, STATUS, TIPO_REVISAO,"
                " DTA_PREVISTA, TIPO_LCTO) select F.CHASSI, min(IT.KM), min(IT.QTD_MESES), 'P',"
                " IT.TIPO_REVISAO_SERVICO, "_qs +
                    d.MaisMeses(sVendaF, u"min(IT.QTD_MESES)"_qs) + u", 'A' from OFI_FICHA_SEGUIMENTO F"_qs +
                    sel.Juncoes(QString()) + u" where"_qs + sel.Condicoes(QString()) +
                    u" and not exists (select 1 from OFI_FICHA_PERIODICOS X where X.CHASSI = F.CHASSI"
                    " and X.TIPO_REVISAO = IT.TIPO_REVISAO_SERVICO)"
                    " group by F.CHASSI, IT.TIPO_REVISAO_SERVICO, F.DTA_PRIMEIRA_VENDA, F.DTA_VENDA"_qs,
                vSel);
    } catch (const std::exception& e) {
      EnviaMensagem(cbPfMensagem, "mtError",
                    u"Erro ao gravar o Serviço Periódico\nErro ocorrido: \n"_qs + QString::fromUtf8(e.what()));
    }

    // 7. Kilometres changed in the cycle.
    const TResultadoConsulta km =
        ConsultaEm(con,
                   u"select distinct F.CHASSI, IT.TIPO_REVISAO_SERVICO, IT.KM from OFI_FICHA_SEGUIMENTO F"_qs +
                       sel.Juncoes(QString()) +
                       u" join OFI_FICHA_PERIODICOS P on P.CHASSI = F.CHASSI"
                       " and P.TIPO_REVISAO = IT.TIPO_REVISAO_SERVICO and P.STATUS = 'P' where"_qs +
                       sel.Condicoes(QString()) + u" and P.KILOMETRAGEM <> IT.KM"_qs,
                   vSel);
    for (qsizetype i = 0; i < km.Quantidade(); ++i)
      Tenta(u"update OFI_FICHA_PERIODICOS set KILOMETRAGEM = :KM where CHASSI = :CH and TIPO_REVISAO = :T"_qs,
            {{u"KM"_qs, km.Valor(i, u"KM"_qs)},
             {u"CH"_qs, km.Texto(i, u"CHASSI"_qs)},
             {u"T"_qs, km.Texto(i, u"TIPO_REVISAO_SERVICO"_qs)}},
            u"Erro na atualização de tipo de revisão.\n- CHASSI: %1\n- KM: %2"_qs.arg(km.Texto(i, u"CHASSI"_qs),
                                                                                      km.Texto(i, u"KM"_qs)));

    // 8. Revisions done: a contact of the vehicle whose carried-out services hold the labour of
    //    the revision's item.
    const TResultadoConsulta feitas = ConsultaEm(
        con,
        u"select C.EMPRESA, C.REVENDA, C.CONTATO, F.CHASSI, IT.TIPO_REVISAO_SERVICO, OS.DTA_EMISSAO,"
        " OS.KILOMETRAGEM as KM_OS, IT.QTD_MESES, IT.KM, TP.REVISAO_RESETA_DATA"
        " from CAC_CONTATO C join OFI_ORDEM_SERVICO OS on OS.EMPRESA = C.EMPRESA and OS.REVENDA = C.REVENDA"
        " and OS.CONTATO = C.CONTATO join OFI_FICHA_SEGUIMENTO F on F.CHASSI = C.CHASSI"_qs +
            sel.Juncoes(QString()) + u" left join OFI_CICLO_TAB_PERIODICOS TP on TP.ID = OCMA.ID_PERIODICO where"_qs +
            sel.Condicoes(QString()) +
            u" and IT.TIPO_REVISAO_SERVICO = C.TIPO_REVISAO_SERVICO and IT.MAODEOBRA in (select S.MAODEOBRA"
            " from OFI_SERVICO_OS SO join OFI_SERVICO S on S.EMPRESA = SO.EMPRESA and S.SERVICO = SO.SERVICO"
            " where SO.EMPRESA = C.EMPRESA and SO.REVENDA = C.REVENDA and SO.CONTATO = C.CONTATO"
            " and SO.SITUACAO = 'N') and not exists (select 1 from OFI_FICHA_PERIODICOS X"
            " where X.CHASSI = F.CHASSI and X.TIPO_REVISAO = IT.TIPO_REVISAO_SERVICO and X.TIPO_LCTO = 'A'"
            " and X.STATUS = 'R') order by OS.DTA_EMISSAO"_qs,
        vSel);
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
    const QString sRegistroP = u" from OFI_FICHA_SEGUIMENTO F where F.CHASSI = OFI_FICHA_PERIODICOS.CHASSI)"_qs;
    const QString sPorTempo =
        u"(select "_qs +
        d.MaisMeses(u"coalesce(F.DTA_ULTIMA_REVISAO, "_qs + sVendaF + u')',
                    u"OFI_FICHA_PERIODICOS.QTD_MESES - coalesce(F.QTD_MESES_ULTIMA_REVISAO, 0)"_qs) +
        sRegistroP;
    ExecutaEm(con,
              u"update OFI_FICHA_PERIODICOS set DTA_PREVISTA = "_qs + sPorTempo + u" where "_qs + sel.Linhas(P) +
                  u" and STATUS = 'P' and "_qs + TiposRevisao(P, "S") +
                  u" and (DTA_PREVISTA is null or (QTD_MESES > (select coalesce(F.QTD_MESES_ULTIMA_REVISAO, 0)"_qs +
                  sRegistroP + u" and DTA_PREVISTA <> "_qs + sPorTempo + u"))"_qs,
              vSel);

    // 10. Expected dates of the types that follow time only: the sale plus the months.
    const QString sDaVenda = u"(select "_qs + d.MaisMeses(sVendaF, u"OFI_FICHA_PERIODICOS.QTD_MESES"_qs) + sRegistroP;
    ExecutaEm(con,
              u"update OFI_FICHA_PERIODICOS set DTA_PREVISTA = "_qs + sDaVenda + u" where "_qs + sel.Linhas(P) +
                  u" and STATUS = 'P' and "_qs + TiposRevisao(P, "N") +
                  u" and (DTA_PREVISTA is null or DTA_PREVISTA <> "_qs + sDaVenda + u')',
              vSel);

    // 11. Kilometres moved by the difference of the last resetting revision.
    const TResultadoConsulta dif = ConsultaEm(
        con,
        u"select distinct F.CHASSI, P.TIPO_REVISAO, IT.KM + F.DIF_KM_REVISAO as KM_NOVO from OFI_FICHA_SEGUIMENTO F"_qs +
            sel.Juncoes(QString()) +
            u" join OFI_CICLO_TAB_PERIODICOS TP on TP.ID = OCMA.ID_PERIODICO and TP.REVISAO_RESETA_DATA = 'S'"
            " join OFI_FICHA_PERIODICOS P on P.CHASSI = F.CHASSI and P.TIPO_REVISAO = IT.TIPO_REVISAO_SERVICO"
            " and P.STATUS = 'P' where"_qs +
            sel.Condicoes(QString()) + u" and F.DIF_KM_REVISAO is not null and "_qs + TiposRevisao(u"P"_qs, "S") +
            u" and P.QTD_MESES > F.QTD_MESES_ULTIMA_REVISAO and IT.KM + F.DIF_KM_REVISAO > 0"
            " and (P.KILOMETRAGEM is null or P.KILOMETRAGEM <> IT.KM + F.DIF_KM_REVISAO)"_qs,
        vSel);
    for (qsizetype i = 0; i < dif.Quantidade(); ++i)
      Tenta(u"update OFI_FICHA_PERIODICOS set KILOMETRAGEM = :KM where CHASSI = :CH and TIPO_REVISAO = :T"_qs,
            {{u"KM"_qs, dif.Valor(i, u"KM_NOVO"_qs)},
             {u"CH"_qs, dif.Texto(i, u"CHASSI"_qs)},
             {u"T"_qs, dif.Texto(i, u"TIPO_REVISAO"_qs)}},
            u"Erro na atualização de quilometragem.\n- CHASSI: %1\n- TIPO REVISAO: %2"_qs.arg(
                dif.Texto(i, u"CHASSI"_qs), dif.Texto(i, u"TIPO_REVISAO"_qs)));

    // 12. Kilometres first: an estimate by kilometres earlier than the expected date wins
    //     (done rows entered by hand keep theirs).
    const QString sEstimativa12 = u"(select "_qs + d.Estimativa(u"F"_qs, P, true) + sRegistroP;
    ExecutaEm(con,
              u"update OFI_FICHA_PERIODICOS set DTA_PREVISTA = "_qs + sEstimativa12 + u" where "_qs + sel.Linhas(P) +
                  u" and "_qs + TiposRevisao(P, "S") +
                  u" and not (coalesce(TIPO_LCTO, 'A') = 'M' and STATUS = 'R') and DTA_PREVISTA >= coalesce("_qs +
                  sEstimativa12 + u", "_qs + DataPSql(d.sBanco, QDate(2099, 1, 1)) +
                  u") and (DTA_PREVISTA is null or DTA_PREVISTA <> "_qs + sEstimativa12 + u')',
              vSel);

    // 13. Items by kilometres only.
    const QString sEstimativa13 = u"(select "_qs + d.Estimativa(u"F"_qs, P, false) + sRegistroP;
    ExecutaEm(con,
              u"update OFI_FICHA_PERIODICOS set DTA_PREVISTA = "_qs + sEstimativa13 + u" where "_qs + sel.Linhas(P) +
                  u" and QTD_MESES is null and STATUS = 'P' and "_qs + sEstimativa13 +
                  u" is not null and (DTA_PREVISTA is null or DTA_PREVISTA <> "_qs + sEstimativa13 + u')',
              vSel);

    // 14. Classification: a pending row due before its date by time makes the vehicle follow
    //     its kilometres (K); one due on or after it makes it follow time (T), which wins.
    const QString sDataTempo =
        d.MaisMeses(u"coalesce(OFI_FICHA_SEGUIMENTO.DTA_ULTIMA_REVISAO, "_qs + d.Venda(F) + u')',
                    u"P.QTD_MESES - coalesce(OFI_FICHA_SEGUIMENTO.QTD_MESES_ULTIMA_REVISAO, 0)"_qs);
    for (const auto& [sTipo, sComparacao] : {std::pair{"K", "<"}, {"T", ">="}})
      ExecutaEm(con,
                u"update OFI_FICHA_SEGUIMENTO set TIPO_PERIODICO = '%1' where "_qs.arg(QLatin1String(sTipo)) +
                    sel.Registros(F) +
                    u" and (TIPO_PERIODICO is null or TIPO_PERIODICO <> '%1') and exists (select 1"
                    " from OFI_FICHA_PERIODICOS P where P.CHASSI = OFI_FICHA_SEGUIMENTO.CHASSI and P.STATUS = 'P'"
                    " and "_qs.arg(QLatin1String(sTipo)) +
                    TiposRevisao(u"P"_qs, "S") + u" and P.DTA_PREVISTA "_qs + QLatin1String(sComparacao) + u' ' +
                    sDataTempo + u')',
                vSel);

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
  TSelecaoPeriodicos sel;
  sel.d.sBanco = pPvAplicacao->BancoDados();
  sel.sInicioVenda = DataPSql(sel.d.sBanco, QDate(1900, 1, 1));
  sel.sFimVenda = DataPSql(sel.d.sBanco, QDate(2999, 12, 31));
  sel.vTabela = NumeroTabela(pCodigoTabelaPeriodico, true);
  const TResultadoConsulta r = ConsultaEm(
      Conexao,
      u"select distinct C.EMPRESA, C.REVENDA, C.CONTATO, IT.TIPO_REVISAO_SERVICO, F.CHASSI from CAC_CONTATO C"
      " join OFI_FICHA_SEGUIMENTO F on F.CHASSI = C.CHASSI"_qs +
          sel.Juncoes(QString()) + u" where"_qs + sel.Condicoes(QString()) +
          u" and IT.MAODEOBRA in (select S.MAODEOBRA from OFI_SERVICO_OS SO join OFI_SERVICO S"
          " on S.EMPRESA = SO.EMPRESA and S.SERVICO = SO.SERVICO where SO.EMPRESA = C.EMPRESA"
          " and SO.REVENDA = C.REVENDA and SO.CONTATO = C.CONTATO)"_qs,
      sel.Valores());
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

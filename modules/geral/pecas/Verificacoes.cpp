// Checks that parts, workshop and vehicle screens ask before they act: the packing-list
// printer, stored goods of a part, the minimum completion of a warranty service, the days of a
// reconditioned-part return, the parts report block, workshop orders closed per request, open
// internal orders of a vehicle and the connected service of new vehicles.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"

#include <QApplication>
#include <QLocale>

// ---- server half ---------------------------------------------------------------------------

int TdmGeralServer::ImpressoraRomaneio(int Item_Estoque)
{
  // The user's own printer wins when it is among the configurations that cover the part's
  // location. Otherwise the last covering configuration decides, and with none the user's printer
  // stays. With user printer 5, matches 3 and 5 give 5, while matches 3 and 7 give 7.
  const TAplicacao& apl = *pPvAplicacao;
  const int iUsuario = apl.ImpressoraUsuarioRomaneio();
  int iResultado = iUsuario;
  // Kept apart from the item map because the configuration query below takes only these two
  // parameters; the item is added to a copy.
  const QVariantMap mapEmpresaRevenda{{QStringLiteral("EMPRESA"), apl.Empresa()},
                                      {QStringLiteral("REVENDA"), apl.Revenda()}};
  QVariantMap mapItem = mapEmpresaRevenda;
  mapItem.insert(QStringLiteral("ITEM"), Item_Estoque);
  const TResultadoConsulta Local = pPvConexao->Consulta(
      QStringLiteral("select LOCACAO_ZONA, LOCACAO_PRATELEIRA, LOCACAO_RUA, LOCACAO_NUMERO, LOCACAO_ESTANTE from "
                     "PEC_ITEM_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA and ITEM_ESTOQUE = :ITEM"),
      mapItem);
  // Without a row for the part in this dealership there is no location to compare, so the
  // configurations are not even read.
  if (Local.Vazio())
    return iResultado;
  const QString sZona = Local.Texto(0, QStringLiteral("LOCACAO_ZONA"));
  const QString sPrateleira = Local.Texto(0, QStringLiteral("LOCACAO_PRATELEIRA"));
  const int iRua = Local.Inteiro(0, QStringLiteral("LOCACAO_RUA"));
  const int iNumero = Local.Inteiro(0, QStringLiteral("LOCACAO_NUMERO"));
  const int iEstante = Local.Inteiro(0, QStringLiteral("LOCACAO_ESTANTE"));

  // The order matters: the loop keeps the last match, so the highest CONFIGURACAO decides among
  // overlapping ranges.
  const TResultadoConsulta Config = pPvConexao->Consulta(
      QStringLiteral("select * from PEC_CONFIG_IMP where EMPRESA = :EMPRESA and REVENDA = :REVENDA order by "
                     "CONFIGURACAO"),
      mapEmpresaRevenda);
  // All five location parts must fall inside the range. Zone and shelf compare as text, so in a
  // zone range "2" to "9" the zone "10" is outside, because '1' sorts before '2'. Street, number
  // and rack compare as integers, so street 10 is inside 2 to 12.
  for (qsizetype i = 0; i < Config.Quantidade(); ++i) {
    auto texto = [&](const char* s) { return Config.Texto(i, QString::fromLatin1(s)); };
    auto inteiro = [&](const char* s) { return Config.Inteiro(i, QString::fromLatin1(s)); };
    // Ordinal text comparison, both ends included.
    const bool bConfere =
        QString::compare(sZona, texto("ZONA_INI")) >= 0 && QString::compare(sZona, texto("ZONA_FIM")) <= 0 &&
        QString::compare(sPrateleira, texto("PRATELEIRA_INI")) >= 0 &&
        QString::compare(sPrateleira, texto("PRATELEIRA_FIM")) <= 0 && iRua >= inteiro("RUA_INI") &&
        iRua <= inteiro("RUA_FIM") && iNumero >= inteiro("NUMERO_INI") && iNumero <= inteiro("NUMERO_FIM") &&
        iEstante >= inteiro("ESTANTE_INI") && iEstante <= inteiro("ESTANTE_FIM");
    if (!bConfere)
      continue;
    // A covering range that names the user's printer ends the search, whatever earlier ranges had
    // chosen.
    if (inteiro("IMPRESSORA") == iUsuario)
      return iUsuario;
    // Each later match overwrites this one, until the user's printer turns up or the ranges end.
    iResultado = inteiro("IMPRESSORA");
  }
  return iResultado;
}

// Two conditions must hold for true: the transaction type has to ask for the block, and the
// vehicle has to have a matching order. The list of orders goes to sPfMsge for the caller to
// append to its own message.
bool TdmGeralServer::VeiculoPossuiOSInternaAberta(const QString& psTipoTransacao, const QString& psChassi,
                                                  QString& sPfMsge)
{
  // Cleared before the first return, so a false for blank input never leaves the text of an
  // earlier call.
  sPfMsge.clear();
  if (psTipoTransacao.trimmed().isEmpty() || psChassi.trimmed().isEmpty())
    return false;
  try {
    // COALESCE turns a null flag into 'N', so a type where nobody filled the column does not
    // block.
    const QString sBloqueia =
        pPvConexao
            ->Consulta(QStringLiteral("select COALESCE(BLOQUEAR_TRAN_OS_INT_ABERTA, 'N') BLOQUEIA from "
                                      "FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = :TIPO"),
                       {{QStringLiteral("TIPO"), psTipoTransacao}})
            .Texto(0, QStringLiteral("BLOQUEIA"))
            .trimmed();
    // Only 'S' goes on to the order query; for other types the vehicle's orders are not searched.
    if (sBloqueia != u"S")
      return false;
    // The chassis is stored on the attendance, not on the order, hence the join by company,
    // dealership and contact. There is no filter on the current company or dealership, so an order
    // opened at another one also counts, which is why each listed line carries both numbers.
    const TResultadoConsulta Ordens = pPvConexao->Consulta(
        QStringLiteral("select OOS.EMPRESA, OOS.REVENDA, OOS.NRO_OS from OFI_ORDEM_SERVICO OOS inner join "
                       "OFI_ATENDIMENTO OA on (OA.EMPRESA = OOS.EMPRESA and OA.REVENDA = OOS.REVENDA and OA.CONTATO "
                       "= OOS.CONTATO) where OA.CHASSI = :CHASSI and OOS.SITUACAO_OS in (0, 1) and "
                       "OOS.SERVICO_INTERNO IN (1, 8) order by OOS.EMPRESA, OOS.REVENDA, OOS.NRO_OS"),
        {{QStringLiteral("CHASSI"), psChassi}});
    if (Ordens.Vazio())
      return false;
    // The text starts with carriage returns so it can follow a sentence of the caller. Order 3456
    // of company 1, dealership 2 adds the line "1.2 | 3456" under this heading.
    sPfMsge = QStringLiteral("\r\rEmp.Rev. | O.S.");
    for (qsizetype i = 0; i < Ordens.Quantidade(); ++i)
      sPfMsge += u'\r' + Ordens.Texto(i, QStringLiteral("EMPRESA")) + u'.' +
                 Ordens.Texto(i, QStringLiteral("REVENDA")) + QStringLiteral(" | ") +
                 Ordens.Texto(i, QStringLiteral("NRO_OS"));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Delegates the search to the CRM01 library. The library gets the application, connection and
// session first, so the search runs in the context of this session, and the two calls must keep
// that order.
int TdmGeralServer::BuscaUsuarioResgateCRM(int Empresa, int Revenda, int Usuario)
{
  TCRM01& crm = *bibPv.pCRM01;
  try {
    crm.DLL_AtualizaTAplicacaoCRM01(aplicacaoGeral01Pv, conexaoGeral01Pv, iPvIDSessao);
    return crm.DLL_BuscaUsuarioResgateCRM01(Empresa, Revenda, Usuario, iPvIDSessao);
  } catch (const EGeral01& e) {
    // The library's own exception type stops here: callers receive its message as EDatabaseError.
    // Other exception types pass through unchanged.
    throw EDatabaseError(e.Mensagem());
  }
}

// ---- client half ---------------------------------------------------------------------------

QString TGeralPecas::VerificaArmazem(int /*Contato*/, int item, const QString& /*tipo*/)
{
  // Runs no query itself: it returns the SELECT text, for the current company and dealership, that
  // lists the stored entries of the item with a balance left. The balance is the entry's quantity
  // less what counter sales, invoices and workshop orders already took from it.
  const TAplicacao& apl = *pPvAplicacao;
  const QString e = QString::number(apl.Empresa());
  const QString r = QString::number(apl.Revenda());
  const QString i = QString::number(item);
  // The six columns that refer an item to the stored-goods entry it came from.
  const QString sReferencia =
      QStringLiteral("and X.EMPRESA_REFERENCIAL_ARMAZ = FMC.EMPRESA and X.REVENDA_REFERENCIAL_ARMAZ = FMC.REVENDA "
                     "and X.NOTA_FISCAL_REFERENCIAL_ARMAZ = FMC.NUMERO_NOTA_FISCAL and X.SERIE_REFERENCIAL_ARMAZ = "
                     "FMC.SERIE_NOTA_FISCAL and X.TRANSACAO_REFERENCIAL_ARMAZ = FMC.TIPO_TRANSACAO and "
                     "X.CONTADOR_REFERENCIAL_ARMAZ = FMC.CONTADOR");
  // Rewrites the template for one table alias. The replacement works on a copy, so the template
  // still holds its "X." for the next alias.
  auto referencia = [&](const QString& sAlias) {
    return QString(sReferencia).replace(QStringLiteral("X."), sAlias + u'.');
  };
  // Each of the three sums is wrapped in coalesce because sum over no rows is null, and one null
  // would make the whole balance null and drop the entry from the list.
  const QString sBalcao = QStringLiteral("coalesce((select sum(PPB.QUANTIDADE) from PEC_PECA_BALCAO PPB where "
                                         "PPB.EMPRESA = %1 and PPB.REVENDA = %2 and PPB.ITEM_ESTOQUE = %3 %4), 0)")
                              .arg(e, r, i, referencia(QStringLiteral("PPB")));
  // The invoice items join their header because the status that decides whether they count, 'F',
  // is stored there.
  const QString sNotas = QStringLiteral("coalesce((select sum(FMI.QUANTIDADE) from FAT_MOVIMENTO_ITEM FMI, "
                                        "FAT_MOVIMENTO_CAPA CAP where FMI.REVENDA = %1 and FMI.ITEM_ESTOQUE = %2 and "
                                        "CAP.EMPRESA = FMI.EMPRESA and CAP.REVENDA = FMI.REVENDA and "
                                        "CAP.NUMERO_NOTA_FISCAL = FMI.NUMERO_NOTA_FISCAL and CAP.SERIE_NOTA_FISCAL = "
                                        "FMI.SERIE_NOTA_FISCAL and CAP.TIPO_TRANSACAO = FMI.TIPO_TRANSACAO and "
                                        "CAP.CONTADOR = FMI.CONTADOR and CAP.STATUS = 'F' %3), 0)")
                             .arg(r, i, referencia(QStringLiteral("FMI")));
  // Workshop parts count only with TIPO_LANCAMENTO 1 and situation 'R' or 'T'; other lines leave
  // the balance untouched.
  const QString sOficina = QStringLiteral("coalesce((select sum(OPO.QUANTIDADE) from OFI_PECA_OS OPO where "
                                          "OPO.EMPRESA = %1 and OPO.REVENDA = %2 and OPO.ITEM_ESTOQUE = %3 and "
                                          "OPO.TIPO_LANCAMENTO = 1 and OPO.SITUACAO IN ('R','T') %4), 0)")
                               .arg(e, r, i, referencia(QStringLiteral("OPO")));
  // With 10 stored, 2 at the counter, 3 invoiced and 1 in the workshop, the balance is 10 - (2 + 3
  // + 1) = 4. The subqueries refer to FMC, so this expression is valid only inside the select
  // below, which uses that alias.
  const QString sDisponivel = QStringLiteral("(FMC.QTDE_VENDIDA - (%1 + %2 + %3))").arg(sBalcao, sNotas, sOficina);
  // The balance expression goes in twice through %1, as the QUANTIDADE_DISP column and in the
  // filter, so the value shown and the value tested cannot differ. An entry whose balance is
  // exactly 0 is left out.
  return QStringLiteral("select distinct FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, "
                        "FMC.TIPO_TRANSACAO, FMC.CONTADOR, FMC.DTA_VENDA DTA_ENTRADA_SAIDA, fmc.QTDE_VENDIDA "
                        "QUANTIDADE, %1 QUANTIDADE_DISP from PEC_ARMAZENAGEM FMC inner join FAT_CLIENTE CLI on "
                        "(CLI.CLIENTE = FMC.CLIENTE) inner join FAT_TIPO_TRANSACAO FTT on (FTT.TIPO_TRANSACAO = "
                        "FMC.TIPO_TRANSACAO and FTT.ARMAZENAGEM = 'S') where FMC.EMPRESA = %2 and FMC.REVENDA = %3 "
                        "and FMC.ITEM_ESTOQUE = %4 and FMC.QTDE_VENDIDA > 0.009 and %1 > 0")
      .arg(sDisponivel, e, r, i);
}

// An empty result means the time entry may be closed; otherwise the result is the reason it may
// not. The checks run from cheap to costly, and the hours are summed only when a minimum applies.
QString TGeralPecas::VerificaTempoServicoGarantia(int iPfEmpresa, int iPfRevenda, int iPfNroOS, int iPfServico,
                                                  double dPfTPR, double dPfTempoAtual, const QString& sPfTipoServ,
                                                  bool pPfMsg, const QString& sPfModelo, const QString& sPfMo)
{
  const TAplicacao& apl = *pPvAplicacao;
  const QVariantMap mapEmpresaRevenda{{QStringLiteral("EMPRESA"), iPfEmpresa}, {QStringLiteral("REVENDA"), iPfRevenda}};
  QVariantMap mapTipo = mapEmpresaRevenda;
  mapTipo.insert(QStringLiteral("TIPO"), sPfTipoServ);
  const QString sTipo = pPvConexao
                            ->ConsultaTolerante(QStringLiteral("select TIPO_SERVICO_OS from OFI_TIPO_SERVICO where "
                                                               "EMPRESA = :EMPRESA and REVENDA = :REVENDA and "
                                                               "TIPO_SERVICO = :TIPO"),
                                                mapTipo)
                            .Texto(0, QStringLiteral("TIPO_SERVICO_OS"))
                            .trimmed();
  // Type 'G' is held to the minimum under every brand; type 'C' only when the brand is SCA.
  if (!(sTipo == u"G" || (apl.Marca() == u"SCA" && sTipo == u"C")))
    return QString();
  const double dMinimo = pPvConexao
                             ->ConsultaTolerante(QStringLiteral("select PERC_MIN_TRAB_OS_GAR from OFI_PARAMETRO_CDT "
                                                                "where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                                                 mapEmpresaRevenda)
                             .Real(0, QStringLiteral("PERC_MIN_TRAB_OS_GAR"));
  // Without a standard time the completion cannot be measured: the service is not held.
  if (dMinimo <= 0 || dPfTPR <= 0)
    return QString();
  QVariantMap mapServico = mapEmpresaRevenda;
  mapServico.insert(QStringLiteral("OS"), iPfNroOS);
  mapServico.insert(QStringLiteral("SERVICO"), iPfServico);
  // Hours already recorded for this service of the order. The entry in progress comes separately
  // in dPfTempoAtual and is added below.
  const double dApontado =
      pPvConexao
          ->ConsultaTolerante(QStringLiteral("select sum(HORA_REAL) HORAS from OFI_CDT where EMPRESA = :EMPRESA and "
                                             "REVENDA = :REVENDA and NRO_OS = :OS and SERVICO = :SERVICO"),
                              mapServico)
          .Real(0, QStringLiteral("HORAS"));
  // With a standard time of 2 hours, 1 hour recorded and 0.5 in progress, completion is (0.5 + 1)
  // * 100 / 2 = 75. A minimum of 80 then blocks and a minimum of 75 passes. The division relies on
  // the earlier test that dPfTPR is above zero.
  const double dConcluido = (dPfTempoAtual + dApontado) * 100 / dPfTPR;
  // The 0.001 margin absorbs floating-point error, so 79.9995 against a minimum of 80 passes.
  if (dMinimo - dConcluido <= 0.001)
    return QString();
  // Decimals follow the default locale, and grouping is off, so large percentages show without a
  // thousands separator.
  QLocale local;
  local.setNumberOptions(QLocale::OmitGroupSeparator);
  const QString sMensagem = QStringLiteral("Percentual mínimo de conclusão do serviço em garantia não foi atingido.\r\n"
                                           "Parametrizado [%1] - Concluído [%2].\r\n"
                                           "Apontamento não pode ser encerrado.")
                                .arg(local.toString(dMinimo, 'f', 2), local.toString(dConcluido, 'f', 2));
  // The dialog is optional, and only it names the model and labour code. The returned text is the
  // same with or without it.
  if (pPfMsg) {
    const QString sModelo = sPfModelo.isEmpty()
                                ? QString()
                                : QStringLiteral("Modelo [") + sPfModelo + QStringLiteral("] Mão-de-obra [") + sPfMo +
                                      QStringLiteral("]\r\n\r\n");
    MensagemDlg(sModelo + sMensagem, mtWarning, mbOK);
  }
  QString sResultado = sMensagem;
  // Joins the first two lines with a space; the later line break stays. The search always finds a
  // break, because the message text above contains two.
  sResultado.replace(sResultado.indexOf(QStringLiteral("\r\n")), 2, u' ');
  return sResultado;
}

// Returns a number of days. Contato carries the document's number whatever the type: the order for
// P and C, the counter attendance for B, the workshop contact for O. The type letters are compared
// case-sensitively.
int TGeralPecas::VerificaRecon(int Empresa, int Revenda, int Cliente, int Contato, const QString& tipo)
{
  const QString e = QString::number(Empresa);
  const QString r = QString::number(Revenda);
  const QString c = QString::number(Contato);
  bool bRecon;
  // One marked line is enough for the document to count as reconditioned.
  auto conta = [&](const QString& sComando) { return pPvConexao->ExecutaSQLInteger(sComando) > 0; };
  if (tipo == u"P" || tipo == u"C")
    bRecon = conta(
        QStringLiteral("select count(ITEM_ESTOQUE_CUMMINS) from %1 where EMPRESA = %2 and REVENDA = %3 "
                       "and PEDIDO = %4 and ITEM_RECON = 'S'")
            .arg(tipo == u"P" ? QStringLiteral("CUM_PARTNET") : QStringLiteral("CUM_CUMPAS_PEDIDO_ITENS"), e, r, c));
  else if (tipo == u"B")
    bRecon = conta(QStringLiteral("select count(*) from PEC_PECA_BALCAO where EMPRESA = %1 and REVENDA = %2 and "
                                  "ATENDE_BALCAO = %3 and ITEM_RECON = 'S'")
                       .arg(e, r, c));
  else if (tipo == u"O")
    bRecon = conta(QStringLiteral("select count(*) from OFI_PECA_OS where EMPRESA = %1 and REVENDA = %2 and "
                                  "CONTATO = %3 and ITEM_RECON = 'S'")
                       .arg(e, r, c));
  else
    bRecon = true;
  // A P, C, B or O document without a line marked 'S' ends here, before any days are read. Other
  // types have no document to inspect and go straight to the days.
  if (!bRecon && tipo != u"A" && tipo != u"F")
    return 999;
  // A customer without a row, or without days of its own, takes the dealership's parameter.
  const double dCliente = pPvConexao->ExecutaSQLFloat(
      QStringLiteral("select DIASFAT_RECON from FAT_CLIENTE where CLIENTE = %1").arg(Cliente));
  // Zero stands for "not set" and falls through to the parameter. The conversion truncates, so
  // 30.9 becomes 30.
  if (dCliente != 0)
    return int(dCliente);
  return int(pPvConexao->ExecutaSQLFloat(
      QStringLiteral("select %1 from PEC_PARAMETRO where EMPRESA = %2 and REVENDA = %3")
          .arg(tipo == u"A" ? QStringLiteral("DIASAVISO_RECON") : QStringLiteral("DIASFAT_RECON"), e, r)));
}

// An empty result lets the report run. Otherwise the text lists the dealerships whose last
// classification is older than the reference month.
QString TGeralPecas::BloqueiaRelPecas(const QDate& PDataFim, const QString& PRevendaRel, const QString& PTipoRel)
{
  const TAplicacao& apl = *pPvAplicacao;
  // Type B needs the classification of the following month: an end date in December 2023 asks for
  // January 2024. Only year and month are compared later, so the day to which addMonths may
  // shorten the date does not matter.
  const QDate dReferencia = PTipoRel == u"B" ? PDataFim.addMonths(1) : PDataFim;
  QString sLista = PRevendaRel;
  sLista.remove(u' ');
  if (sLista.isEmpty())
    return QString();
  // The dealerships as company.dealership pairs; they reach the query as numbers only.
  QSet<QPair<int, int>> setPares;
  for (const QString& sItem : sLista.split(u',', Qt::SkipEmptyParts)) {
    // An entry without a dot belongs to the current company: with company 1, "3" becomes "1.3".
    const QString sPar = sItem.contains(u'.') ? sItem : QString::number(apl.Empresa()) + u'.' + sItem;
    bool bEmpresa = false, bRevenda = false;
    const int iEmpresa = sPar.section(u'.', 0, 0).toInt(&bEmpresa);
    const int iRevenda = sPar.section(u'.', 1, 1).toInt(&bRevenda);
    // Entries that are not two whole numbers are dropped without notice, and the set merges
    // duplicates.
    if (bEmpresa && bRevenda)
      setPares.insert({iEmpresa, iRevenda});
  }
  // Type A checks all dealerships of the current company and ignores the pairs, though a blank
  // list has already returned above. Other types read the whole parameter table and filter it here
  // by the pairs, so a pair without a parameter row is never reported.
  const bool bTodas = PTipoRel == u"A";
  const TResultadoConsulta Parametros =
      bTodas ? pPvConexao->ConsultaTolerante(
                   QStringLiteral("select EMPRESA, REVENDA, DATA_ENCERRAMENTO from PEC_PARAMETRO where EMPRESA = "
                                  ":EMPRESA order by EMPRESA, REVENDA"),
                   {{QStringLiteral("EMPRESA"), apl.Empresa()}})
             : pPvConexao->ConsultaTolerante(QStringLiteral(
                   "select EMPRESA, REVENDA, DATA_ENCERRAMENTO from PEC_PARAMETRO order by EMPRESA, REVENDA"));
  QStringList lBloqueadas;
  for (qsizetype i = 0; i < Parametros.Quantidade(); ++i) {
    const int iEmpresa = Parametros.Inteiro(i, QStringLiteral("EMPRESA"));
    const int iRevenda = Parametros.Inteiro(i, QStringLiteral("REVENDA"));
    if (!bTodas && !setPares.contains({iEmpresa, iRevenda}))
      continue;
    // A dealership that never ran the classification counts as behind.
    const QDate dEncerramento = Parametros.DataHora(i, QStringLiteral("DATA_ENCERRAMENTO")).date();
    // Year 0 and month 0 sort before any real reference month, which puts a missing date behind.
    const int iAno = dEncerramento.isValid() ? dEncerramento.year() : 0;
    const int iMes = dEncerramento.isValid() ? dEncerramento.month() : 0;
    // Months matter only within the same year. For March 2024, a closing in December 2023 or
    // February 2024 is behind, and one in March 2024 is not.
    if (iAno < dReferencia.year() || (iAno == dReferencia.year() && iMes < dReferencia.month()))
      lBloqueadas << QStringLiteral("%1.%2").arg(iEmpresa).arg(iRevenda);
  }
  if (lBloqueadas.isEmpty())
    return QString();
  QString sMensagem =
      QStringLiteral("A classificação de itens referente ao período informado não foi realizada na(s) revenda(s) [%1]. "
                     "Esse processo deve ser realizado em Peças > Gerenciamento do Estoque > Planejamento > "
                     "Classificação por Freqüencia e Valor.")
          .arg(lBloqueadas.join(u','));
  if (PTipoRel == u"B")
    sMensagem += QStringLiteral(" É necessário a classificação do período %1/%2.")
                     .arg(dReferencia.month())
                     .arg(dReferencia.year());
  // Wait cursors set by the caller would stay over the message, so the whole stack of them is
  // undone. The cast skips this in a process without a widget application, where there is no
  // cursor to restore.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    while (QApplication::overrideCursor())
      QApplication::restoreOverrideCursor();
  return sMensagem;
}

// The brand and new-vehicle tests come first, so other brands and used vehicles cost no query.
// After that only 'S' in the dealership's parameter gives true; a null column reads as 'N'.
bool TGeralPecas::UtilizaServicoAutomatico(int AEmpresa, int ARevenda, bool AVeiculoNovo)
{
  if (pPvAplicacao->Marca() != u"RENA" || !AVeiculoNovo)
    return false;
  return pPvConexao
             ->ExecutaSQLString(QStringLiteral("select COALESCE(SN_UTILIZA_SERVICO_CONECTADO,'N') from VEI_PARAMETRO "
                                               "where EMPRESA = %1 and REVENDA = %2")
                                    .arg(AEmpresa)
                                    .arg(ARevenda))
             .trimmed() == u"S";
}

// Small checks other windows ask of the general functions: a customer's credit in the ERP
// (through the integration command table), an inactive cost centre, rental invoices against the
// movements of their contracts, the parts of a cheque's CMC-7 line, a vehicle's ownership for
// the stock inventory, a chassis' maintenance contracts and the origin letter of an invoice.

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/integracoes/ApoioIntegracoes.h"

#include "app/Aplicacao.h"
#include "app/Texto.h"
#include "db/Conexao.h"
#include "db/ObjetosPrograma.h"
#include "modules/geral/Geral.h"
#include "modules/geral/GeralServer.h"
#include "network/Esperas.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>

// ---------------------------------------------------------------- ERP credit

bool TdmFuncoesGeraisServer::VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado,
                                                double& pVlrDisponivel, int& pCodClienteFaturamento)
{
  // The outputs get defined values before anything can fail: amounts 0 and the customer itself as
  // billing customer. The check then runs in stages (place the command, wait for its STATUS, read
  // the answer row, convert it), and once bResultado is false the later stages are skipped.
  pVlrLimite = 0;
  pVlrUtilizado = 0;
  pVlrDisponivel = 0;
  pCodClienteFaturamento = pCliente;
  sPvMensagemErro.clear();
  // A database without the answer's command column is told of before any command is placed.
  ExigeObjetos(*pPvConexao, TRecursoBanco::CreditoERP);
  bool bResultado = true;
  bool bTempoEsgotado = false;
  // This id ties the stages together: the command row is inserted with it, its STATUS is polled by
  // it, and the answer row is matched against it.
  const int iComando =
      GeralServidor().BuscaProximoNumeroTran(pPvConexao->SQLConnection(), 1, 1, u"IWS_COMANDO"_qs, u"ID"_qs, 1);
  const TResultadoConsulta espera = pPvConexao->Consulta(
      u"select TEMPOESPERA_SAP from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
      {{u"EMPRESA"_qs, pPvAplicacao->Empresa()}, {u"REVENDA"_qs, pPvAplicacao->Revenda()}});
  const int W = espera.Vazio() ? 45 : espera.Inteiro(0, u"TEMPOESPERA_SAP"_qs);
  TSQLDataSet* sds = Sds(u"sdsAux"_qs);
  try {
    ExecutaComando(sds,
                   u"insert into IWS_COMANDO (ID, PROCESSO, COMPLEMENTO_SQL) values (:ID, 'LIM CRED', :CLIENTE)"_qs,
                   {{u"ID"_qs, iComando}, {u"CLIENTE"_qs, QString::number(pCliente)}});
  } catch (const std::exception&) {
    // Without a command there is nothing to wait for, so the method ends with false and the
    // amounts at 0, which is not reported as a time-out.
    bResultado = false;
  }

  if (bResultado) {
    // A poll that fails makes the result false and polling goes on; the database's message of the
    // last one that failed is kept.
    bool bUltimaFalhou = false;
    QString sFalhaDaConsulta;
    // Runs once for each poll and catches its own exceptions, so a failed query cannot break off
    // the wait. Nothing sets bResultado back to true: an answer that arrives after a failed poll
    // ends the wait, but it is not read and the result stays false.
    const auto fRespondido = [&] {
      try {
        bUltimaFalhou = false;
        return PrimeiraLinha(sds,
                             u"select STATUS from IWS_COMANDO where PROCESSO = 'LIM CRED' and ID = :ID"
                             "   and STATUS is not null"_qs,
                             {{u"ID"_qs, iComando}})
            .has_value();
      } catch (const EDatabaseError& e) {
        sFalhaDaConsulta = e.Mensagem();
      } catch (const std::exception& e) {
        sFalhaDaConsulta = QString::fromLocal8Bit(e.what());
      }
      bResultado = false;
      bUltimaFalhou = true;
      return false;
    };
    // 2 W + 1 polls, one at once and one after each pause, as one wait of 2 W pauses (what its
    // events begin keeps its end); the window paints meanwhile, the user's input dropped.
    const int iIntervalo = qMax(0, iPbIntervaloSAP);
    const TDescricaoEspera Descricao(QStringLiteral("a verificação de crédito no SAP"));
    const TFimEspera Fim =
        W >= 0 ? EsperaCondicao(fRespondido, iIntervalo, QDeadlineTimer(2 * qint64(W) * iIntervalo, Qt::PreciseTimer))
               : TFimEspera::Prazo;
    // Only an answer that never came in the check's own time is a time-out: not a wait cut short
    // (a wait this check is in reached its deadline, the user cancelled it, or the program ends),
    // nor polls whose last one failed, whose error is told instead.
    if (Fim != TFimEspera::Terminou) {
      bResultado = false;
      bTempoEsgotado = Fim == TFimEspera::Prazo && !bUltimaFalhou;
    }
    if (!sFalhaDaConsulta.isEmpty())
      sPvMensagemErro = sFalhaDaConsulta;
  }

  QStringList lstMensagens;
  if (bResultado) {
    try {
      // The customer's answer; when the integration program names the command it answers, it
      // must be this one (never an older answer of the same customer), and this command's
      // answer comes before one that names no command.
      const std::optional<QVariantList> linha =
          PrimeiraLinha(sds,
                        u"select MESSAGE_V1, MESSAGE_V2, MESSAGE_V3, MESSAGE_V4 from IWS_SAP_RETORNO"
                        " where ID_REGISTRO = :REGISTRO and (ID_COMANDO is null or ID_COMANDO = :ID)"
                        " order by case when ID_COMANDO is null then 1 else 0 end"_qs,
                        {{u"REGISTRO"_qs, u"LC"_qs + QString::number(pCliente)}, {u"ID"_qs, iComando}});
      // A null column becomes an empty text, so a row found gives four entries. No row is a
      // failure even though the command got its STATUS.
      if (linha)
        for (const QVariant& v : *linha)
          lstMensagens << v.toString();
      else
        bResultado = false;
    } catch (const std::exception&) {
      bResultado = false;
    }
  }

  if (bResultado) {
    const QLocale local;
    // The point becomes a comma before parsing, so 1234.56 and 1234,56 give the same amount; this
    // relies on a default locale whose decimal sign is the comma. An unreadable text leaves its
    // output at 0 and makes the result false, while the other amounts are still converted.
    const auto converte = [&](const QString& sTexto, double& dValor) {
      bool bOk = false;
      const double d = local.toDouble(QString(sTexto.trimmed()).replace(u'.', u','), &bOk);
      if (bOk)
        dValor = d;
      else
        bResultado = false;
    };
    converte(lstMensagens.value(0), pVlrLimite);
    converte(lstMensagens.value(1), pVlrUtilizado);
    converte(lstMensagens.value(2), pVlrDisponivel);

    const QString sV4 = lstMensagens.value(3);
    // The fourth text holds a customer code, an @ and an optional mark. 1000123@X gives code
    // 1000123 and mark X; in 1000123@ the @ is the last character, so the mark stays empty.
    // Without an @ the first character is taken as the mark and there is no code.
    const qsizetype iArroba = sV4.indexOf(u'@');
    const QString sCodigoERP = iArroba >= 0 ? sV4.left(iArroba) : QString();
    QString sBloqueio;
    if (iArroba < 0)
      sBloqueio = sV4.left(1);
    else if (iArroba != sV4.trimmed().size() - 1)
      sBloqueio = sV4.mid(iArroba + 1, 1);
    // An X refuses the customer, but the converted amounts stay in the outputs and the billing
    // customer is still looked up. If no customer has the code, pCodClienteFaturamento keeps
    // pCliente.
    if (sBloqueio == u"X")
      bResultado = false;
    try {
      const std::optional<QVariantList> cliente = PrimeiraLinha(
          sds, u"select CLIENTE from FAT_CLIENTE where COD_CLIENTE_SAP = :CODIGO"_qs, {{u"CODIGO"_qs, sCodigoERP}});
      if (cliente)
        pCodClienteFaturamento = cliente->at(0).toInt();
    } catch (const std::exception&) {
      bResultado = false;
    }
  }
  // A limit of -1 lets the caller tell a time-out from the other failures, which leave the limit
  // at 0 or at the converted amount.
  if (!bResultado && bTempoEsgotado)
    pVlrLimite = -1;
  return bResultado;
}

// ---------------------------------------------------------------- cost centre

bool TdmFuncoesGeraisServer::VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor,
                                                        QString& pMensagemInativo)
{
  // The salesperson's department leads to the cost centre through CTB_REL_CCUSTO_DEPTO. The joins
  // are inner, so a missing link gives no row; the method then returns false and leaves
  // pMensagemInativo as the caller passed it.
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select CCU.CENTRO_CUSTO, CCU.DES_CENTRO_CUSTO, DEP.DEPARTAMENTO, DEP.NOME NOME_DEPARTAMENTO,"
      "       VEN.NOME, CCU.INATIVO_CONSULTAS"
      "  from FAT_VENDEDOR VEN"
      "  join GER_DEPARTAMENTO DEP on DEP.DEPARTAMENTO = VEN.DEPARTAMENTO and DEP.EMPRESA = VEN.EMPRESA"
      "   and DEP.REVENDA = VEN.REVENDA"
      "  join CTB_REL_CCUSTO_DEPTO RDEP on RDEP.EMPRESA = DEP.EMPRESA and RDEP.REVENDA = DEP.REVENDA"
      "   and RDEP.DEPARTAMENTO = DEP.DEPARTAMENTO"
      "  join CTB_CENTRO_CUSTO CCU on CCU.CENTRO_CUSTO = RDEP.CENTRO_CUSTO and CCU.EMPRESA = RDEP.EMPRESA"
      "   and CCU.REVENDA = RDEP.REVENDA"
      " where VEN.VENDEDOR = :VENDEDOR and VEN.EMPRESA = :EMPRESA and VEN.REVENDA = :REVENDA"_qs,
      {{u"VENDEDOR"_qs, pVendedor}, {u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}});
  if (r.Vazio())
    return false;
  const auto texto = [&](const char* sCampo) { return r.Texto(0, QLatin1String(sCampo)); };
  // The message is filled for an active cost centre as well; only the return value tells whether
  // it applies. The five texts go into a single arg call, which fills the places at once, so a
  // name that contains %1 is not replaced again.
  pMensagemInativo =
      u"ATENÇÃO: Centro de Custo [%1 - %2] do Departamento [%3 - %4] do Vendedor [%5] está inativo."_qs.arg(
          texto("CENTRO_CUSTO"), texto("DES_CENTRO_CUSTO"), texto("DEPARTAMENTO"), texto("NOME_DEPARTAMENTO"),
          texto("NOME")) +
      u"\r\n"_qs + u"Verifique o cadastro do Centro de Custo no Menu: Contabilidade > Cadastros > Centro Custo"_qs;
  return texto("INATIVO_CONSULTAS") == u"S";
}

// ---------------------------------------------------------------- rental invoices

namespace {

// The subject is also part of the key by which GravaMensagemUsuario finds the earlier note. With a
// new wording the notes already stored would no longer be replaced.
const QString sAssuntoLocacoes = u"[INCONSISTÊNCIAS MOVIMENTAÇÕES LOCAÇÕES]"_qs;
// Each run of dashes is the column's width plus two blanks: widths 4, 4, 12, 5, 6 and 5 give 6, 6,
// 14, 7, 8 and 7. A width changed in the rows must change here and in the heading too.
const QString sLinhaRelatorio = u"+------+------+--------------+-------+--------+-------+"_qs;

} // namespace

QString TdmFuncoesGeraisServer::MontaRelatorioInconsistenciasLocacao()
{
  // Compares each invoice's total with its billable movements, NATUREZA C added and the others
  // subtracted: 1000 with C and 100 without make 900, so a total of 1000 is listed. An invoice
  // without such movements is compared with -1, which lists it even when its total is 0.
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select CAP.EMPRESA, CAP.REVENDA, CAP.NUMERO_NOTA_FISCAL, CAP.SERIE_NOTA_FISCAL, CAP.TIPO_TRANSACAO,"
      "       CAP.CONTADOR, CAP.STATUS"
      "  from FAT_MOVIMENTO_CAPA CAP"
      " where CAP.EMPRESA = :EMPRESA and CAP.REVENDA = :REVENDA and CAP.MODALIDADE = 'O'"
      "   and CAP.TOT_NOTA_FISCAL <> coalesce((select sum(case when TL.NATUREZA = 'C' then MOV.VAL_LANCAMENTO"
      "                                                     else -MOV.VAL_LANCAMENTO end)"
      "                                          from LOC_CONTRATO_MOVIMENTO MOV"
      "                                          join LOC_TIPO_LANCAMENTO TL on TL.EMPRESA = MOV.EMPRESA"
      "                                           and TL.REVENDA = MOV.REVENDA"
      "                                           and TL.TIPO_LANCAMENTO = MOV.TIPO_LANCAMENTO"
      "                                         where MOV.EMPRESA = CAP.EMPRESA and MOV.REVENDA = CAP.REVENDA"
      "                                           and MOV.NUMERO_NOTA_FISCAL = CAP.NUMERO_NOTA_FISCAL"
      "                                           and MOV.SERIE_NOTA_FISCAL = CAP.SERIE_NOTA_FISCAL"
      "                                           and MOV.TIPO_TRANSACAO = CAP.TIPO_TRANSACAO"
      "                                           and MOV.CONTADOR = CAP.CONTADOR"
      "                                           and TL.FATURAR = 'S'), -1)"
      " order by CAP.NUMERO_NOTA_FISCAL, CAP.SERIE_NOTA_FISCAL, CAP.TIPO_TRANSACAO, CAP.CONTADOR"_qs,
      {{u"EMPRESA"_qs, pPvAplicacao->Empresa()}, {u"REVENDA"_qs, pPvAplicacao->Revenda()}});
  if (r.Vazio())
    return QString();
  QString sRelatorio = u"+-----------------------------------------------------+\r\n"
                       "|Inconsistências de movimentações de locações         |\r\n"_qs +
                       sLinhaRelatorio + u"\r\n"_qs +
                       u"| Emp. | Rev. | Nota         | Série | Trans. | Cont. |\r\n"_qs + sLinhaRelatorio + u"\r\n"_qs;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    const auto campo = [&](const char* sCampo, int iLargura) {
      return FormataCampo(r.Texto(i, QLatin1String(sCampo)), iLargura, u'A');
    };
    sRelatorio += u"| "_qs + campo("EMPRESA", 4) + u" | "_qs + campo("REVENDA", 4) + u" | "_qs +
                  campo("NUMERO_NOTA_FISCAL", 12) + u" | "_qs + campo("SERIE_NOTA_FISCAL", 5) + u" | "_qs +
                  campo("TIPO_TRANSACAO", 6) + u" | "_qs + campo("CONTADOR", 5) + u" |\r\n"_qs;
  }
  // A longer report is cut at 1956 characters, which leaves room for the line break (2) and the
  // closing sentence (42), 2000 in all. The cut may fall in the middle of a row.
  sRelatorio += sLinhaRelatorio;
  // The note holds at most 2000 characters.
  if (sRelatorio.size() > 1956)
    sRelatorio = sRelatorio.left(1956) + u"\r\n"_qs + u"Resultado maior que o tamanho permitido..."_qs;
  return sRelatorio;
}

// Stores a note, on request in place of the earlier one with the same sender, receiver and
// subject. Delete and insert are separate statements without a transaction of their own here, so a
// caller that needs both or neither has to provide one.
void TdmFuncoesGeraisServer::GravaMensagemUsuario(int iOrigem, int iDestino, const QString& sAssunto, bool bSubstitui,
                                                  bool bLida, const QString& sTexto)
{
  TSQLDataSet* sds = Sds(u"sdsAuxiliar"_qs);
  const QVariantMap vChave{{u"ORIGEM"_qs, iOrigem}, {u"DESTINO"_qs, iDestino}, {u"ASSUNTO"_qs, sAssunto}};
  // Notes in situation L or N are counted. With two or more of them nothing is deleted and the new
  // note is added beside them.
  if (bSubstitui) {
    const std::optional<QVariantList> linha =
        PrimeiraLinha(sds,
                      u"select count(*) from GER_MENSAGEM where USUARIO_ORIGEM = :ORIGEM"
                      "   and USUARIO_DESTINO = :DESTINO and ASSUNTO = :ASSUNTO and SITUACAO in ('L', 'N')"_qs,
                      vChave);
    // Only a single earlier note is replaced.
    if (linha && linha->at(0).toInt() == 1)
      ExecutaComando(sds,
                     u"delete from GER_MENSAGEM where USUARIO_ORIGEM = :ORIGEM and USUARIO_DESTINO = :DESTINO"
                     "   and ASSUNTO = :ASSUNTO and SITUACAO in ('L', 'N')"_qs,
                     vChave);
  }
  QVariantMap v = vChave;
  v.insert(u"DATA"_qs, pPvConexao->DataHora(false, true));
  v.insert(u"MENSAGEM"_qs, sTexto);
  v.insert(u"SITUACAO"_qs, bLida ? u"L"_qs : u"N"_qs);
  ExecutaComando(sds,
                 u"insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM,"
                 " SITUACAO) values (:DATA, :ORIGEM, :DESTINO, :ASSUNTO, :MENSAGEM, :SITUACAO)"_qs,
                 v);
}

// METODO_CONSISTE_MOV decides how the note is stored and whether the user is warned: A stores it
// as read and warns, E as read without a warning, L as unread and warns, N as unread without a
// warning.
void TdmFuncoesGeraisServer::ConsisteMovimentosLocacoes(TDBXCallback* cbPfMensagem)
{
  const std::optional<QVariantList> linha =
      PrimeiraLinha(Sds(u"sdsAuxiliar"_qs),
                    u"select METODO_CONSISTE_MOV from LOC_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
                    {{u"EMPRESA"_qs, pPvAplicacao->Empresa()}, {u"REVENDA"_qs, pPvAplicacao->Revenda()}});
  QString sMetodo = linha ? linha->at(0).toString().trimmed().left(1) : QString();
  // A missing parameter row or a blank method becomes D, which is not among the accepted letters,
  // so the check is off by default. The comparison is case-sensitive: a lower-case letter switches
  // it off too.
  if (sMetodo.isEmpty())
    sMetodo = u"D"_qs;
  if (sMetodo != u"A" && sMetodo != u"E" && sMetodo != u"L" && sMetodo != u"N")
    return;
  const QString sRelatorio = MontaRelatorioInconsistenciasLocacao().trimmed();
  if (sRelatorio.isEmpty())
    return;
  // The report goes from the current user to receiver 0. Replacement is on, so a repeated run
  // takes the place of its single earlier note.
  GravaMensagemUsuario(pPvAplicacao->Usuario(), 0, sAssuntoLocacoes, true, sMetodo == u"A" || sMetodo == u"E",
                       sRelatorio);
  if (sMetodo == u"A" || sMetodo == u"L")
    EnviaAviso(cbPfMensagem, "mtWarning",
               u"Encontrada inconsistências nas referências das Notas Fisicais de locações com as movimentações dos "
               "contratos."_qs);
}

// ---------------------------------------------------------------- cheque line

bool TdmFuncoesGeraisServer::RetornaCMC7Dividido(const QString& pCMC7, int& pBanco, int& pAgencia, int& pNroCheque,
                                                 QString& pConta)
{
  pBanco = 0;
  pAgencia = 0;
  pNroCheque = 0;
  pConta.clear();
  // Positions count from 0 and the line's separators take up places too. If the characters from
  // position 1 on are 0011234, the bank is 001, returned as 1, and the branch is 1234. If one of
  // the three fields is no number, the result is false and the outputs keep the cleared values.
  const QString sBanco = pCMC7.mid(1, 3).trimmed();
  const QString sAgencia = pCMC7.mid(4, 4).trimmed();
  const QString sCheque = pCMC7.mid(13, 6).trimmed();
  if (!IsNumber(sBanco) || !IsNumber(sAgencia) || !IsNumber(sCheque))
    return false;
  pBanco = sBanco.toInt();
  pAgencia = sAgencia.toInt();
  pNroCheque = sCheque.toInt();
  const std::optional<QVariantList> linha = PrimeiraLinha(
      Sds(u"sdsAuxLoc"_qs),
      u"select NRO_DIGITOS_CONTA from GER_CONFIGURACAO_CMC7 where NRO_BANCO = :BANCO order by NRO_BANCO"_qs,
      {{u"BANCO"_qs, pBanco}});
  // The account field takes positions 22 to 31 and its last D characters are used: 6 digits start
  // at 22 + 10 - 6 = 26. The bounds 0 and 10 keep the start inside the field. A bank without a
  // configuration row gives 0, so the account stays empty while the result is still true.
  const int D = linha ? qBound(0, linha->at(0).toInt(), 10) : 0;
  if (D > 0)
    pConta = pCMC7.mid(22 + 10 - D, D).trimmed();
  return true;
}

// ---------------------------------------------------------------- vehicles and contracts

QString TdmFuncoesGeraisServer::RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda,
                                                                       const QString& Veiculo,
                                                                       const QString& DataLimite, int& pCliente,
                                                                       QString& pFisJur)
{
  // Only movements with STATUS F and a contact, dated up to the limit, are considered. The highest
  // contact number comes first and that row alone decides.
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select FMC.CLIENTE, CLI.FISJUR, FTT.TIPO, FTT.SUBTIPO_TRANSACAO"
      "  from FAT_MOVIMENTO_CAPA FMC"
      "  join FAT_MOVIMENTO_VEICULO FMV on FMV.EMPRESA = FMC.EMPRESA and FMV.REVENDA = FMC.REVENDA"
      "   and FMV.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and FMV.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL"
      "   and FMV.CONTADOR = FMC.CONTADOR"
      "  join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
      "  join FAT_CLIENTE CLI on CLI.CLIENTE = FMC.CLIENTE"
      " where FMC.EMPRESA = :EMPRESA and FMC.REVENDA = :REVENDA and FMV.VEICULO = :VEICULO"
      "   and FMC.STATUS = 'F' and coalesce(FMC.CONTATO, 0) > 0 and FMC.DTA_ENTRADA_SAIDA <= :DATA"
      " order by FMC.CONTATO desc"_qs,
      {{u"EMPRESA"_qs, pEmpresa},
       {u"REVENDA"_qs, pRevenda},
       {u"VEICULO"_qs, Veiculo},
       {u"DATA"_qs, TextoParaDataHora(DataLimite).date()}});
  if (r.Vazio()) {
    pCliente = 0;
    pFisJur.clear();
    return u"0"_qs;
  }
  pCliente = r.Inteiro(0, u"CLIENTE"_qs);
  pFisJur = r.Texto(0, u"FISJUR"_qs);
  const QString sTipo = r.Texto(0, u"TIPO"_qs).trimmed();
  const QString sSubtipo = r.Texto(0, u"SUBTIPO_TRANSACAO"_qs).trimmed();
  // Subtype S gives 1 with type S and 2 with type E; other combinations give 0. In that last case
  // pCliente and pFisJur are filled, unlike the 0 returned above when no movement was found.
  if (sTipo == u"S" && sSubtipo == u"S")
    return u"1"_qs;
  if (sTipo == u"E" && sSubtipo == u"S")
    return u"2"_qs;
  return u"0"_qs;
}

// Lists the contracts in force on the application's processing date, which need not be today's.
// Both end dates are inclusive, and a contract without a final date counts as still running.
QString TdmFuncoesGeraisServer::RetornaContratosManutencao(const QString& PChassi)
{
  const TResultadoConsulta r =
      pPvConexao->Consulta(u"select CM.CONTRATO from OFI_CONTRATO_MANUTENCAO CM"
                           "  join OFI_CONTRATO_CHASSI CC on CC.EMPRESA = CM.EMPRESA and CC.REVENDA = CM.REVENDA"
                           "   and CC.CONTRATO = CM.CONTRATO"
                           " where CM.EMPRESA = :EMPRESA and CM.REVENDA = :REVENDA and CC.CHASSI = :CHASSI"
                           "   and CM.DTA_INICIAL <= :DATA and (CM.DTA_FINAL is null or CM.DTA_FINAL >= :DATA)"
                           " order by CM.CONTRATO"_qs,
                           {{u"EMPRESA"_qs, pPvAplicacao->Empresa()},
                            {u"REVENDA"_qs, pPvAplicacao->Revenda()},
                            {u"CHASSI"_qs, PChassi},
                            {u"DATA"_qs, pPvAplicacao->DataProcessamento()}});
  // Each number is followed by a comma and a blank, so 12 and 15 give "12, 15, "; the separator
  // left at the end is the reason for the TiraVirgulasExtremas call.
  QString sContratos;
  for (qsizetype i = 0; i < r.Quantidade(); ++i)
    sContratos += r.Texto(i, u"CONTRATO"_qs) + u", "_qs;
  return TiraVirgulasExtremas(sContratos);
}

// ---------------------------------------------------------------- invoice origin

bool TdmFuncoesGeraisServer::VerificaSeNotaCumpas(const QString& PEmpresa, const QString& PRevenda,
                                                  const QString& NroNota)
{
  return PrimeiraLinha(Sds(u"sdsAuxiliar"_qs),
                       u"select PROCESSO_CUMMINS from FAT_MOVIMENTO_CAPA where EMPRESA = :EMPRESA"
                       "   and REVENDA = :REVENDA and NUMERO_NOTA_FISCAL = :NOTA and PROCESSO_CUMMINS = 'C'"_qs,
                       {{u"EMPRESA"_qs, PEmpresa}, {u"REVENDA"_qs, PRevenda}, {u"NOTA"_qs, NroNota}})
      .has_value();
}

// The tests run in order and the first that holds decides: a repurchase of the brand gives A, a
// row in FAT_MOVIMENTO_DESC_LIVRE gives L, then the contact's origin counts, and P is the
// fallback. Another order would change the letter of invoices that meet several tests.
QString TdmFuncoesGeraisServer::BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador,
                                            const QString& PSerieNota, const QString& PTipoTransacao)
{
  TSQLDataSet* sds = Sds(u"sdsAuxiliar"_qs);
  const QVariantMap vNota{{u"EMPRESA"_qs, PEmpresa}, {u"REVENDA"_qs, PRevenda},         {u"NOTA"_qs, PNumeroNota},
                          {u"SERIE"_qs, PSerieNota}, {u"TRANSACAO"_qs, PTipoTransacao}, {u"CONTADOR"_qs, PContador}};
  // The key names its columns through the alias X, so each statement it is appended to has to call
  // its invoice table X.
  const QString sChave = u" where X.EMPRESA = :EMPRESA and X.REVENDA = :REVENDA and X.NUMERO_NOTA_FISCAL = :NOTA"
                         "   and X.SERIE_NOTA_FISCAL = :SERIE and X.TIPO_TRANSACAO = :TRANSACAO"
                         "   and X.CONTADOR = :CONTADOR"_qs;
  const auto existe = [&](const char* sTabela) {
    return PrimeiraLinha(sds, u"select 1 from %1 X"_qs.arg(QLatin1String(sTabela)) + sChave, vNota).has_value();
  };

  // The brand's repurchase table, one of a fixed list.
  QString sRecompra;
  const QString sMarca = pPvAplicacao->Marca();
  if (sMarca == u"CUMI")
    sRecompra = VerificaSeNotaCumpas(QString::number(PEmpresa), QString::number(PRevenda), QString::number(PNumeroNota))
                    ? u"CUM_CUMPAS_PEDIDO_ITENS"_qs
                    : u"CUM_PARTNET"_qs;
  else if (sMarca == u"MBB")
    sRecompra = u"MBB_RECOMPRA"_qs;
  else if (sMarca == u"GM")
    sRecompra = u"GMC_RECOMPRA"_qs;
  // Brands other than CUMI, MBB and GM leave sRecompra empty and skip this query. The table name
  // is put in as text because SQL takes no parameter in that place.
  if (!sRecompra.isEmpty() &&
      PrimeiraLinha(sds,
                    u"select 1 from FAT_MOVIMENTO_ITEM X join %1 REC on REC.EMPRESA = X.EMPRESA"
                    "   and REC.REVENDA = X.REVENDA and REC.NUMERO_NOTA_SAIDA = X.NUMERO_NOTA_FISCAL"
                    "   and REC.SERIE_NOTA_SAIDA = X.SERIE_NOTA_FISCAL and REC.TIPO_TRANSACAO_SAIDA = X.TIPO_TRANSACAO"
                    "   and REC.CONTADOR_SAIDA = X.CONTADOR"_qs.arg(sRecompra) +
                        sChave,
                    vNota))
    return u"A"_qs;
  if (existe("FAT_MOVIMENTO_DESC_LIVRE"))
    return u"L"_qs;
  const std::optional<QVariantList> contato =
      PrimeiraLinha(sds,
                    u"select CON.ORIGEM from FAT_MOVIMENTO_CAPA X join CAC_CONTATO CON on CON.EMPRESA = X.EMPRESA"
                    "   and CON.REVENDA = X.REVENDA and CON.CONTATO = X.CONTATO"_qs +
                        sChave,
                    vNota);
  if (!contato)
    return u"P"_qs;
  const QString sOrigem = contato->at(0).toString().trimmed();
  // For origin E the invoice's contents refine the letter. Items are tested before vehicles, so an
  // invoice with both gives P; with neither, the E stays.
  if (sOrigem == u"E")
    return existe("FAT_MOVIMENTO_ITEM") ? u"P"_qs : existe("FAT_MOVIMENTO_VEICULO") ? u"V"_qs : u"E"_qs;
  if (sOrigem == u"O")
    return existe("FAT_MOVIMENTO_SERVICO") ? u"S"_qs : u"O"_qs;
  // A plain O was handled above, so what passes here is a longer code starting with O, or a code
  // starting with P or V, and it is returned whole. Other origins, an empty one included, become
  // P.
  if (sOrigem.startsWith(u'O') || sOrigem.startsWith(u'P') || sOrigem.startsWith(u'V'))
    return sOrigem;
  return u"P"_qs;
}

// ---------------------------------------------------------------- client forwarders

bool TFuncoesGeraisVerificacoes::VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado,
                                                    double& pVlrDisponivel, int& pCodClienteFaturamento)
{
  // Override cursors are stacked, so this one needs exactly one restore, which TRestaura below
  // performs.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  auto pJanela = std::make_unique<QFrame>(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
  auto* pLayout = new QVBoxLayout(pJanela.get());
  pLayout->setContentsMargins(0, 0, 0, 0);
  auto* pPainel = new QLabel(u"Aguardando Verificação de crédito no SAP..."_qs, pJanela.get());
  pPainel->setFixedSize(330, 80);
  pPainel->setAlignment(Qt::AlignCenter);
  pPainel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pPainel->setAutoFillBackground(true);
  QFont fonte = pPainel->font();
  fonte.setPointSize(12);
  pPainel->setFont(fonte);
  QPalette paleta = pPainel->palette();
  paleta.setColor(QPalette::Window, paleta.color(QPalette::Button));
  paleta.setColor(QPalette::WindowText, QColor(0, 128, 128));
  pPainel->setPalette(paleta);
  pLayout->addWidget(pPainel);
  pJanela->adjustSize();
  if (const QScreen* pTela = QGuiApplication::primaryScreen())
    pJanela->move(pTela->geometry().center() - pJanela->rect().center());
  pJanela->show();
  // Lets the window be painted before the server call takes over this thread.
  QCoreApplication::processEvents();
  // The destructor runs on return and on an exception alike. Declared after pJanela, it is
  // destroyed before it, so after an exception the cursor comes back first and the window goes
  // next; normally reset has already removed the window.
  struct TRestaura
  {
    ~TRestaura()
    {
      QGuiApplication::restoreOverrideCursor();
      QCoreApplication::processEvents();
    }
  } restaura;
  const bool bResultado =
      pPvServidor->VerificaClienteSAP(pCliente, pVlrLimite, pVlrUtilizado, pVlrDisponivel, pCodClienteFaturamento);
  pJanela.reset();
  return bResultado;
}

void TFuncoesGeraisVerificacoes::ConsisteMovimentosLocacoes()
{
  pPvServidor->ConsisteMovimentosLocacoes(pPvGeral->MensagemCallback());
}

QString TFuncoesGeraisVerificacoes::RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda,
                                                                           const QString& Veiculo,
                                                                           const QDateTime& DataLimite, int& pCliente,
                                                                           QString& pFisJur)
{
  // The limit travels as text; the server turns it back into a date and time and keeps only the
  // day, so the time in DataLimite has no effect.
  return pPvServidor->RetornaCodPropriedadeVeiculoInventario(
      pEmpresa, pRevenda, Veiculo, TdmFuncoesGeraisServer::DataHoraParaTexto(DataLimite), pCliente, pFisJur);
}

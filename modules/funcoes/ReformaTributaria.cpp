// Consumption-tax reform (CBS, IBS, IS): whether it applies to the current dealership, which
// invoices keep the values entered in the back office, the CST table and the CST reference
// rules, and the consistency of a CST with the bases and values given for it. Nothing here
// writes data.
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/FiltrosSql.h"
#include "db/Conexao.h"

#include <QRegularExpression>

namespace {

// The tax code of the IS rows of GER_CST, as the CST registration writes them.
const QString sImpostoIS = QStringLiteral("IS");

// A result without rows reads as an empty text, so callers can compare with "S" or "1" without
// testing for a row first.
QString Texto(const TResultadoConsulta& r, const char* sCampo)
{
  return r.Vazio() ? QString() : r.Texto(0, QString::fromLatin1(sCampo)).trimmed();
}

// The date of a generic parameter as the workstation writes dates; invalid when it is none.
QDate DataParametro(const QString& sValor) { return QDate::fromString(sValor.trimmed(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

// The three conditions are alternatives: one of them is enough to answer true without a query.
// Otherwise the dealership's own parameter decides, and a missing row or a value other than "S"
// answers false.
bool TFuncoesGeraisReforma::EnviaCBSIBSISSimplesNacional(const QString& sEnquadradoNoSimples,
                                                         const QString& sLucroPresumido, int iRegimeTributario)
{
  if (sEnquadradoNoSimples == u"N" || sLucroPresumido == u"S" || iRegimeTributario == 3)
    return true;
  const TResultadoConsulta Parametro = pPvConexao->ConsultaTolerante(
      QStringLiteral("select VALOR from GER_PARAM_CORINGA where PARAMETRO = 'ENVIA_CBSIBSIS_SIMPLES_NACIONA' "
                     "and NIVEL = 'R' and EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
      {{QStringLiteral("EMPRESA"), pPvAplicacao->Empresa()}, {QStringLiteral("REVENDA"), pPvAplicacao->Revenda()}});
  return Texto(Parametro, "VALOR") == u"S";
}

// Passes three gates in order: the tax regime of the dealership, then its optional start date,
// then the mandatory start date of the database. The invoice environment picks which pair of
// parameters is read, production or homologation. InsereMovimentoImpostos asks this first and
// writes no tax rows when the answer is false.
bool TFuncoesGeraisReforma::ConsiderarReformaTributaria2025()
{
  const int iEmpresa = pPvAplicacao->Empresa();
  const int iRevenda = pPvAplicacao->Revenda();
  const TResultadoConsulta Revenda = pPvConexao->ConsultaTolerante(
      QStringLiteral("select R.NFE_AMBIENTE, R.CLIENTE, R.LUCRO_PRESUMIDO, R.COD_REGIME_TRIBUTARIO, "
                     "C.ENQUADRADO_NO_SIMPLES from GER_REVENDA R inner join FAT_CLIENTE C on C.CLIENTE = R.CLIENTE "
                     "where R.EMPRESA = :EMPRESA and R.REVENDA = :REVENDA"),
      {{QStringLiteral("EMPRESA"), iEmpresa}, {QStringLiteral("REVENDA"), iRevenda}});
  // Stays false when the dealership row is not found; the regime test is then skipped and the
  // REFORMA_HOM parameters are read.
  bool bProducao = false;
  if (!Revenda.Vazio()) {
    if (!EnviaCBSIBSISSimplesNacional(Texto(Revenda, "ENQUADRADO_NO_SIMPLES"), Texto(Revenda, "LUCRO_PRESUMIDO"),
                                      Revenda.Inteiro(0, QStringLiteral("COD_REGIME_TRIBUTARIO"))))
      return false;
    bProducao = Texto(Revenda, "NFE_AMBIENTE") == u"1";
  }
  const QDate dProcessamento = pPvAplicacao->DataProcessamento();

  // The optional date of the dealership decides alone when it exists; a value that is no date
  // lets the mandatory date of the database decide.
  const TResultadoConsulta Facultativo = pPvConexao->ConsultaTolerante(
      QStringLiteral("select VALOR from GER_PARAM_CORINGA where PARAMETRO = :PARAMETRO and NIVEL = 'R' "
                     "and EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
      {{QStringLiteral("PARAMETRO"),
        bProducao ? QStringLiteral("REFORMA_PROD_FACULTATIVO") : QStringLiteral("REFORMA_HOM_FACULTATIVO")},
       {QStringLiteral("EMPRESA"), iEmpresa},
       {QStringLiteral("REVENDA"), iRevenda}});
  if (Facultativo.sErro.isEmpty() && !Facultativo.Vazio()) {
    const QDate dInicio = DataParametro(Texto(Facultativo, "VALOR"));
    // The start day itself counts. With an optional date of 01/03/2026 and a processing date of
    // 15/02/2026 the answer is false, even if the mandatory date has already passed.
    if (dInicio.isValid())
      return dProcessamento >= dInicio;
  }
  const TResultadoConsulta Obrigatorio = pPvConexao->ConsultaTolerante(
      QStringLiteral("select VALOR from GER_PARAM_CORINGA where PARAMETRO = :PARAMETRO and NIVEL = 'B'"),
      {{QStringLiteral("PARAMETRO"),
        bProducao ? QStringLiteral("REFORMA_PROD_OBRIGATORIO") : QStringLiteral("REFORMA_HOM_OBRIGATORIO")}});
  // A query error is treated like a missing parameter: without a known start date the reform does
  // not apply.
  if (!Obrigatorio.sErro.isEmpty() || Obrigatorio.Vazio())
    return false;
  const QDate dInicio = DataParametro(Texto(Obrigatorio, "VALOR"));
  return dInicio.isValid() && dProcessamento >= dInicio;
}

// F and J answer true whatever the note type, E only for types 01, 05 and 07, and B only for 05.
// When this is true, InsereMovimentoImpostos inserts no tax row for the line; for F it updates the
// government values of the row already there.
bool TFuncoesGeraisReforma::EntraComValoresRTCNaRetaguarda(const QString& sPfModadlidade,
                                                           const QString& sPfTipoNotaCredDeb) const
{
  if (sPfModadlidade == u"F" || sPfModadlidade == u"J")
    return true;
  if (sPfModadlidade == u"E")
    return sPfTipoNotaCredDeb == u"01" || sPfTipoNotaCredDeb == u"05" || sPfTipoNotaCredDeb == u"07";
  return sPfModadlidade == u"B" && sPfTipoNotaCredDeb == u"05";
}

// Lets the user pick a classification and answers in three slots: slot 0 is "S" when a new one was
// chosen and "N" otherwise, slot 1 holds the classification and slot 2 its CST. With "N" the other
// two slots are not filled, so callers must test slot 0 first.
TResultArray TFuncoesGeraisReforma::BuscaCOD_CLASSIF_CBSIBS(const QString& sPfImposto,
                                                            const QString& sPfCOD_CLASSIF_CBSIBS_Atual,
                                                            const QString& sPfFiltroGer_CST)
{
  TResultArray aResultado;
  aResultado[0] = QStringLiteral("N");
  // The filter is a fragment of the calling screen's own SQL that continues the condition.
  const QString sComando =
      QStringLiteral("select ID_CST, COD_CST, DESCRICAO_CST, COD_CLASSIF_TRIB, DESCRICAO_CLASSIF_TRIB from GER_CST "
                     "where IMPOSTO = ") +
      QuotedStr(sPfImposto) + u' ' + sPfFiltroGer_CST + QStringLiteral(" order by COD_CST, COD_CLASSIF_TRIB");
  QStringList lEscolha;
  if (!Modulo().SelecionaRegistros(
          sComando, QStringLiteral("Classif.Trib"), QStringLiteral("NOTMULTSeleção de CST e Cód.Classf.Tributária"),
          QStringLiteral("ID|3;CST|4;Descr.CST|40;Classif.Trib|7;Descrição Classif.Trib|40"), 3, lEscolha) ||
      lEscolha.isEmpty())
    return aResultado;
  const QString sClassificacao = lEscolha.first().trimmed();
  // Picking the classification that is already set counts as no change and answers "N", just as a
  // cancelled selection does.
  if (sClassificacao.isEmpty() || sClassificacao == sPfCOD_CLASSIF_CBSIBS_Atual.trimmed())
    return aResultado;
  aResultado[0] = QStringLiteral("S");
  aResultado[1] = sClassificacao;
  // Only the classification is taken from the selection, so its CST is read back from GER_CST by
  // tax and classification.
  aResultado[2] = BuscaStringNaGer_CST(sPfImposto, sClassificacao, QStringLiteral("COD_CST"));
  return aResultado;
}

// Reads one column of the GER_CST row of a tax and classification. The result is empty for a blank
// classification, for a name that is no plain column and when no row matches, so an empty text
// does not tell these cases apart.
QString TFuncoesGeraisReforma::BuscaStringNaGer_CST(const QString& sPfImposto,
                                                    const QString& sPfCOD_CLASSIF_CBSIBS_Atual, const QString& sPfField)
{
  if (sPfCOD_CLASSIF_CBSIBS_Atual.trimmed().isEmpty())
    return QString();
  // The column comes from the caller: only a plain column name is placed into the statement.
  static const QRegularExpression reColuna(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  // A column name cannot be bound as a parameter and goes into the statement as text: "COD_CST"
  // passes, "max(ID_CST)" or a name with a blank does not.
  if (!reColuna.match(sPfField).hasMatch())
    return QString();
  const TResultadoConsulta Cst = pPvConexao->ConsultaTolerante(
      QStringLiteral("select %1 from GER_CST where IMPOSTO = :IMPOSTO and COD_CLASSIF_TRIB = :CLASSIF").arg(sPfField),
      {{QStringLiteral("IMPOSTO"), sPfImposto}, {QStringLiteral("CLASSIF"), sPfCOD_CLASSIF_CBSIBS_Atual.trimmed()}});
  return Cst.Vazio() ? QString() : Cst.Texto(0, sPfField).trimmed();
}

// Fetches up to four ids in a single query. Each branch of the union fills one column and puts 0
// or an empty text into the others, and the outer maximum folds the branches into one row. The
// parameters therefore have to be added together with the branch that uses them.
void TFuncoesGeraisReforma::RetornaIdTabelaGerCst(int& iPfIdCstIs, int& iPfIdCstIbsCbs, int& iPfIdCstRegular,
                                                  QString& sPfIdReferenciaCst, const QString& sPfTipoTransacao,
                                                  const QString& sPfCodFornecedor, const QString& sPfCodClassifIs,
                                                  const QString& sPfCodClassifCbsIbs, const QString& sPfClassTribReg)
{
  sPfIdReferenciaCst.clear();
  const QString sCliente = sPfCodFornecedor.trimmed();
  const QString sIs = sPfCodClassifIs.trimmed();
  const QString sCbsIbs = sPfCodClassifCbsIbs.trimmed();
  const QString sRegular = sPfClassTribReg.trimmed();
  // The reference text is already cleared at this point, while the three integers keep the
  // caller's values.
  if (sCliente.isEmpty() || (sIs.isEmpty() && sCbsIbs.isEmpty() && sRegular.isEmpty()))
    return;

  // The same customer is bound under two names because the first branch uses it twice, once for
  // the category and once for the delivery state.
  QVariantMap mValores{{QStringLiteral("TIPO"), sPfTipoTransacao},
                       {QStringLiteral("CLIENTE_CAT"), sCliente},
                       {QStringLiteral("CLIENTE_UF"), sCliente}};
  // A reference rule has to match on all three counts: transaction type, customer category and
  // delivery state. If several rules match, the outer maximum keeps the highest id.
  QString sUniao =
      QStringLiteral("select R.ID_REFERENCIA_CST ID_REF, 0 ID_CBSIBS, 0 ID_IS, 0 ID_REG from FAT_REF_CST R "
                     "where R.ID_REFERENCIA_CST in (select T.ID_REFERENCIA_CST from FAT_REF_CST_TIPO_TRANSACAO T "
                     "where T.TIPO_TRANSACAO = :TIPO) "
                     "and R.ID_REFERENCIA_CST in (select C.ID_REFERENCIA_CST from FAT_REF_CST_CATEGORIA C "
                     "inner join FAT_CLIENTE F on F.CATEGORIA = C.CATEGORIA where F.CLIENTE = :CLIENTE_CAT) "
                     "and R.ID_REFERENCIA_CST in (select U.ID_REFERENCIA_CST from FAT_REF_CST_UF U "
                     "inner join FAT_CLIENTE F on F.UF_ENTREGA = U.UF where F.CLIENTE = :CLIENTE_UF)");
  // Each classification given adds its own branch, filling its own column.
  if (!sCbsIbs.isEmpty()) {
    // The empty text in the reference column sorts below any real id, so it never wins the maximum
    // over the rule found by the first branch.
    sUniao += QStringLiteral(" union all select cast('' as varchar(40)), ID_CST, 0, 0 from GER_CST "
                             "where COD_CLASSIF_TRIB = :CLASSIF_CBSIBS and IMPOSTO = 'CI'");
    mValores.insert(QStringLiteral("CLASSIF_CBSIBS"), sCbsIbs);
  }
  if (!sIs.isEmpty()) {
    sUniao += QStringLiteral(" union all select cast('' as varchar(40)), 0, ID_CST, 0 from GER_CST "
                             "where COD_CLASSIF_TRIB = :CLASSIF_IS and IMPOSTO = ") +
              QuotedStr(sImpostoIS);
    mValores.insert(QStringLiteral("CLASSIF_IS"), sIs);
  }
  if (!sRegular.isEmpty()) {
    // Searches the same CI rows as the CBS/IBS branch but accepts only those with
    // IND_G_TRIB_REGULAR = 1.
    sUniao += QStringLiteral(" union all select cast('' as varchar(40)), 0, 0, ID_CST from GER_CST "
                             "where COD_CLASSIF_TRIB = :CLASSIF_REG and IND_G_TRIB_REGULAR = 1 and IMPOSTO = 'CI'");
    mValores.insert(QStringLiteral("CLASSIF_REG"), sRegular);
  }
  // With the rows (R1, 0, 0, 0) and ('', 57, 0, 0) the maxima are R1, 57, 0 and 0.
  const TResultadoConsulta Ids = pPvConexao->ConsultaTolerante(
      QStringLiteral("select max(ID_REF) ID_REF, max(ID_CBSIBS) ID_CBSIBS, max(ID_IS) ID_IS, max(ID_REG) ID_REG "
                     "from (") +
          sUniao + u')',
      mValores);
  if (Ids.Vazio())
    return;
  sPfIdReferenciaCst = Ids.Texto(0, QStringLiteral("ID_REF")).trimmed();
  // A maximum over no rows is empty: the integers keep what the caller gave.
  auto atribui = [&](const char* sCampo, int& iDestino) {
    // An integer keeps its old value only when no branch returned a row. As soon as one did, the
    // columns nobody filled have a maximum of 0, and that 0 is written to the caller's variable.
    if (Ids.Valor(0, QString::fromLatin1(sCampo)).isValid())
      iDestino = Ids.Inteiro(0, QString::fromLatin1(sCampo));
  };
  atribui("ID_CBSIBS", iPfIdCstIbsCbs);
  atribui("ID_IS", iPfIdCstIs);
  atribui("ID_REG", iPfIdCstRegular);
}

// Checks the CBS/IBS CST, then the regular one, then the IS one, and returns the message of the
// first conflict; an empty text means that none was found. A blank CST skips its block. The
// municipal regular value takes no part in the checks.
QString TFuncoesGeraisReforma::ConsisteBaseECodCSTReforma(double dPfBaseCbsIbs, double dPfBaseIs,
                                                          double dPfValTribCbsReg, double dPfValTribIbsMunReg,
                                                          double dPfValTribIbsUfReg, const QString& sCstCbsIbs,
                                                          const QString& sCstIs, const QString& sCstReg)
{
  Q_UNUSED(dPfValTribIbsMunReg)
  // The row of the CST in GER_CST; empty when the table does not have it (the CST passes).
  auto linha = [&](const QString& sImposto, const QString& sCst) {
    return pPvConexao->ConsultaTolerante(
        QStringLiteral("select IND_GIBSCBS, VBC_IS from GER_CST where IMPOSTO = :IMPOSTO and COD_CST = :CST"),
        {{QStringLiteral("IMPOSTO"), sImposto}, {QStringLiteral("CST"), sCst.trimmed()}});
  };
  auto mensagem = [](const QString& sCst, const char* sFim) {
    return QStringLiteral("O CST [") + sCst + QString::fromUtf8(sFim);
  };

  if (!sCstCbsIbs.trimmed().isEmpty()) {
    const TResultadoConsulta Cst = linha(QStringLiteral("CI"), sCstCbsIbs);
    if (!Cst.Vazio()) {
      const bool bExige = Texto(Cst, "IND_GIBSCBS") == u"1";
      // A required base must differ from 0 and a base that is not allowed must not be above 0. A
      // CST with IND_GIBSCBS = 1 and a base of 0 is refused, and so is one without the flag and a
      // base of 100.
      if (bExige && dPfBaseCbsIbs == 0)
        return mensagem(sCstCbsIbs, "] exige o valor da base de CBSIBS");
      if (!bExige && dPfBaseCbsIbs > 0)
        return mensagem(sCstCbsIbs, "] não permite informar valor da base de CBSIBS");
    }
  }
  if (!sCstReg.trimmed().isEmpty()) {
    const TResultadoConsulta Cst = linha(QStringLiteral("CI"), sCstReg);
    if (!Cst.Vazio()) {
      // The base tested here is the same one the CBS/IBS block tested. If both CSTs are given and
      // their flags differ, neither 0 nor a positive base satisfies both blocks.
      if (Texto(Cst, "IND_GIBSCBS") == u"1") {
        if (dPfBaseCbsIbs == 0)
          return mensagem(sCstReg, "] exige o valor da base de CBSIBS regular");
        if (dPfValTribCbsReg == 0)
          return mensagem(sCstReg, "] exige o valor de tributação regular");
        if (dPfValTribIbsUfReg == 0)
          return mensagem(sCstReg, "] exige o valor de tributação estadual regular");
      } else {
        if (dPfBaseCbsIbs > 0)
          return mensagem(sCstReg, "] não permite informar valor da base de CBSIBS regular");
        if (dPfValTribCbsReg > 0)
          return mensagem(sCstReg, "] não permite informar valor de tributação regular");
        if (dPfValTribIbsUfReg > 0)
          return mensagem(sCstReg, "] não permite informar valor de tributação estadual regular");
      }
    }
  }
  if (!sCstIs.trimmed().isEmpty()) {
    const TResultadoConsulta Cst = linha(sImpostoIS, sCstIs);
    if (!Cst.Vazio()) {
      // The IS flag is the word SIM, compared without regard to case, and not the "1" used for
      // CBS/IBS; any other text, also an empty one, means that no base is allowed.
      if (Texto(Cst, "VBC_IS").toUpper() == u"SIM" && dPfBaseIs == 0)
        return mensagem(sCstIs, "] exige o valor da base de IS");
      if (Texto(Cst, "VBC_IS").toUpper() != u"SIM" && dPfBaseIs > 0)
        return mensagem(sCstIs, "] não permite informar valor da base de IS");
    }
  }
  return QString();
}

// Looks the contact up in the current dealership only and returns 0 when it is not there, so
// callers must treat 0 as no customer.
int TFuncoesGeraisReforma::BuscaClienteTomador(int PContato)
{
  const TResultadoConsulta Contato = pPvConexao->ConsultaTolerante(
      QStringLiteral("select CLIENTE from CAC_CONTATO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                     "and CONTATO = :CONTATO"),
      {{QStringLiteral("EMPRESA"), pPvAplicacao->Empresa()},
       {QStringLiteral("REVENDA"), pPvAplicacao->Revenda()},
       {QStringLiteral("CONTATO"), PContato}});
  return Contato.Vazio() ? 0 : Contato.Inteiro(0, QStringLiteral("CLIENTE"));
}

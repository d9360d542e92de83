// The buyer-presence indicator (NF-e indPres), the final-consumer and free-zone flags of a
// customer contact, the tax-benefit codes (cBenef) of base reductions and presumed credits, and
// the presumed credit by the effective rate of a CFOP. Values are bound, never pasted.
#include "modules/geral/GeralServer.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"

#include <stdexcept>

namespace {

using TLinha = std::optional<std::vector<QVariant>>;

// A missing row counts as null, so a caller can test a column without first checking that the row
// was found. For a row that exists, iColuna must be one of the selected columns, since at() throws
// beyond them.
bool Nulo(const TLinha& linha, size_t iColuna) { return !linha || linha->at(iColuna).isNull(); }

// An indicator kept as text, read as a number.
int IndicadorNumerico(const QString& sIndicador)
{
  // toInt answers 0 for text it cannot read, and 0 is also a possible indicator, so only the flag
  // tells the two apart. " 2 " gives 2; an empty text or "X" throws.
  bool bNumero = false;
  const int i = sIndicador.trimmed().toInt(&bNumero);
  if (!bNumero)
    throw std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido.").arg(sIndicador).toStdString());
  return i;
}

// A date-time of a parameter text: dd/mm/yyyy with an optional time, or ISO 8601.
QDateTime DataHoraParametro(const QString& sValor)
{
  // A format has to match the whole text, so "05/03/2024 10:30" fails the first and is taken by
  // the second. A date without a time means midnight at the start of that day. ISO text with a "T"
  // separator matches none of the listed formats and is left to the last attempt, and what that
  // cannot read throws.
  const QString s = sValor.trimmed();
  for (const char* sFormato :
       {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
    const QDateTime dt = QDateTime::fromString(s, QLatin1String(sFormato));
    if (dt.isValid())
      return dt;
  }
  const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
  if (!dt.isValid())
    throw std::invalid_argument(QStringLiteral("'%1' não é uma data e hora válida.").arg(s).toStdString());
  return dt;
}

} // namespace

void TdmGeralServer::RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, const QString& PUFRevenda,
                                              int& PIndPres, QString& PConsFinal, bool& PEhZonaFrancaManaus)
{
  // Without a contact the three reference parameters keep what the caller put in them, and the
  // surcharge flag keeps its value from an earlier call.
  if (PContato <= 0)
    return;
  const TAplicacao& apl = *pPvAplicacao;
  // The flag is a member, so it outlasts this call. It is read for the application's current
  // company and dealership, as are the area and its default below, while the invoice and contact
  // reads use PEmpresa and PRevenda.
  bPvUsarPctAcrescPartilha = TextoDaLinha(PrimeiraLinha(QStringLiteral("select USAR_PER_ACRESCIMO_PARTILHA from GER_REVENDA "
                                                                "where EMPRESA = :P1 and REVENDA = :P2"),
                                                 {apl.Empresa(), apl.Revenda()})) == u"S";

  // The area of the contact's department picks the parameter table of the default contact form.
  QString sArea =
      TextoDaLinha(PrimeiraLinha(QStringLiteral("select DEP.IDENTIFICACAO from CAC_CONTATO CTO "
                                         "join GER_DEPARTAMENTO DEP on DEP.EMPRESA = CTO.EMPRESA "
                                         "and DEP.REVENDA = CTO.REVENDA and DEP.DEPARTAMENTO = CTO.DEPARTAMENTO "
                                         "where CTO.EMPRESA = :P1 and CTO.REVENDA = :P2 and CTO.CONTATO = :P3"),
                          {apl.Empresa(), apl.Revenda(), PContato}));
  // The table name is pasted into the next statement, so it must come from these literals. An area
  // other than V or O, including a contact with no department found, uses PEC_PARAMETRO.
  const QString sParametro = sArea == u"V"   ? QStringLiteral("VEI_PARAMETRO")
                             : sArea == u"O" ? QStringLiteral("OFI_PARAMETRO")
                                             : QStringLiteral("PEC_PARAMETRO");
  // This stays empty when the parameter row or its contact form is not found, and the code below
  // reads an empty text as "no default".
  const QString sPadrao =
      TextoDaLinha(PrimeiraLinha(QStringLiteral("select FCT.INDICADOR_PRESENCA from ") + sParametro +
                              QStringLiteral(" PAR join CAC_FORMA_CONTATO FCT on FCT.EMPRESA = PAR.EMPRESA "
                                             "and FCT.FORMA_CONTATO = PAR.FORMA_CONTATO "
                                             "where PAR.EMPRESA = :P1 and PAR.REVENDA = :P2"),
                          {apl.Empresa(), apl.Revenda()}));

  // The indicator of the row, else the area's default (unless the share surcharge is in use),
  // else by the customer's delivery state.
  const auto indicador = [&](const TLinha& linha, const QString& sIndicadorLinha, bool bNuloLinha) {
    // Writes PIndPres directly, and the first rule that fits wins. With no indicator in the row
    // and a default of "2", the result is 2 while the surcharge is off. With the surcharge on the
    // default is ignored: a customer delivering in RJ from a dealership in SP gives 3, and one
    // delivering in SP gives 1.
    if (!bNuloLinha)
      PIndPres = IndicadorNumerico(sIndicadorLinha);
    else if (!sPadrao.isEmpty() && !bPvUsarPctAcrescPartilha)
      PIndPres = IndicadorNumerico(sPadrao);
    else if (bPvUsarPctAcrescPartilha && TextoDaLinha(linha, 4) != PUFRevenda.trimmed())
      PIndPres = 3;
    else
      PIndPres = 1;
  };

  // Columns of both reads: indicator, invoice-data final consumer, category final consumer,
  // FISJUR, UF_ENTREGA, free zone.
  const TLinha dados = PrimeiraLinha(
      QStringLiteral("select FDA.INDICADOR_PRESENCA, FDA.CONSUMIDOR_FINAL, CAT.CONSUMIDOR_FINAL, CLI.FISJUR, "
                     "CLI.UF_ENTREGA, CLI.EH_ZONA_FRANCA_MANAUS from FAT_DADO_ADICIONAL FDA "
                     "left join CAC_CONTATO CTO on CTO.EMPRESA = FDA.EMPRESA and CTO.REVENDA = FDA.REVENDA "
                     "and CTO.CONTATO = FDA.CONTATO "
                     "left join FAT_CLIENTE CLI on CLI.CLIENTE = CTO.CLIENTE "
                     "join FAT_CATEGORIA_CLIENTE CAT on CAT.CATEGORIA = CLI.CATEGORIA "
                     "where FDA.EMPRESA = :P1 and FDA.REVENDA = :P2 and FDA.CONTATO = :P3"),
      {PEmpresa, PRevenda, PContato});
  // Invoice data takes precedence over the contact. The category is an inner join on the
  // customer's category, so a contact without a customer, or a customer without a known category,
  // yields no row here even when invoice data exists.
  if (dados) {
    PEhZonaFrancaManaus = TextoDaLinha(dados, 5) == u"S";
    // The invoice's own flag comes before the category's. When both are empty, PConsFinal keeps
    // the caller's value, and the natural-person rule below then works on that value.
    if (!TextoDaLinha(dados, 1).isEmpty())
      PConsFinal = TextoDaLinha(dados, 1);
    else if (!TextoDaLinha(dados, 2).isEmpty())
      PConsFinal = TextoDaLinha(dados, 2);
    // A natural person of a final-consumer category is a final consumer.
    if (PConsFinal == u"N" && TextoDaLinha(dados, 3) == u"F" && TextoDaLinha(dados, 2) == u"S")
      PConsFinal = QStringLiteral("S");
    // The null test is passed separately from the text because only a null indicator lets the
    // default and the state rule apply.
    indicador(dados, TextoDaLinha(dados, 0), Nulo(dados, 0));
    return;
  }

  // Used when the invoice read found nothing. The null in second place stands for the invoice flag
  // and keeps the columns in the same positions, so the lambda can still read the delivery state
  // at index 4.
  const TLinha contato = PrimeiraLinha(
      QStringLiteral(
          "select FCT.INDICADOR_PRESENCA, null, CAT.CONSUMIDOR_FINAL, CLI.FISJUR, CLI.UF_ENTREGA, "
          "CLI.EH_ZONA_FRANCA_MANAUS from CAC_CONTATO CTO "
          "join CAC_FORMA_CONTATO FCT on FCT.EMPRESA = CTO.EMPRESA and FCT.FORMA_CONTATO = CTO.FORMA_CONTATO "
          "left join FAT_CLIENTE CLI on CLI.CLIENTE = CTO.CLIENTE "
          "join FAT_CATEGORIA_CLIENTE CAT on CAT.CATEGORIA = CLI.CATEGORIA "
          "where CTO.EMPRESA = :P1 and CTO.REVENDA = :P2 and CTO.CONTATO = :P3"),
      {PEmpresa, PRevenda, PContato});
  if (contato) {
    PEhZonaFrancaManaus = TextoDaLinha(contato, 5) == u"S";
    // The natural-person rule is not needed here: the category's flag is taken directly, so a
    // category marked "S" already gives "S".
    if (!TextoDaLinha(contato, 2).isEmpty())
      PConsFinal = TextoDaLinha(contato, 2);
    // An empty text counts as no indicator here, just like a null, so it goes on to the default or
    // the state rule instead of being read as a number.
    indicador(contato, TextoDaLinha(contato, 0), TextoDaLinha(contato, 0).isEmpty());
    return;
  }
  // With neither row found there is no delivery state to compare, so only the default can apply.
  // The other two results keep the caller's values, and so does PIndPres when there is no default
  // or the surcharge is on.
  if (!sPadrao.isEmpty() && !bPvUsarPctAcrescPartilha)
    PIndPres = IndicadorNumerico(sPadrao);
}

bool TdmGeralServer::ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato)
{
  // A row whose indicator is null answers false as well; that is the case in which
  // RetornaIndPresEConsFinal has to derive the indicator.
  return PrimeiraLinha(QStringLiteral("select 1 from FAT_DADO_ADICIONAL where EMPRESA = :P1 and REVENDA = :P2 "
                                      "and CONTATO = :P3 and INDICADOR_PRESENCA is not null"),
                       {PEmpresa, PRevenda, PContato})
      .has_value();
}

QString TdmGeralServer::RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                                 const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                                                 int PIndicadorPresenca)
{
  // The base-reduction code is looked up only for CST 51; other tax situations end here with an
  // empty answer and no further read.
  if (RetornaCodigoCST(pEmpresa, PCodTributacao) != u"51")
    return QString();
  // Production and test environments have separate start dates, so the code can be in force in one
  // and not in the other. Any environment other than 1 takes the test parameter.
  const QString sParametro = pPvAplicacao->NfeAmbiente() == 1 ? QStringLiteral("NT2019.001_PROD_CBENEFRBC")
                                                              : QStringLiteral("NT2019.001_HOM_CBENEFRBC");
  // A missing parameter row keeps the code switched off, while a row with a null value switches it
  // on at once. Otherwise the start must already have passed: "01/09/2024" means midnight, and
  // that exact instant still answers empty. A value that is not a date throws.
  const TLinha inicio = PrimeiraLinha(
      QStringLiteral("select VALOR from GER_PARAM_CORINGA where PARAMETRO = cast(:P1 as varchar(60))"), {sParametro});
  if (!inicio)
    return QString();
  // A null start counts as the earliest date.
  if (!Nulo(inicio, 0) && QDateTime::currentDateTime() <= DataHoraParametro(TextoDaLinha(inicio)))
    return QString();
  return CodigoBeneficio(QStringLiteral("COD_BENEF_FISCAL_RBC"), pEmpresa, pRevenda, pCliente, PCodTributacao,
                         pTipoTransacao, pUF, PNCM, PIndicadorPresenca);
}

QString TdmGeralServer::RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                                     const QString& pTipoTransacao, const QString& pUF,
                                                     const QString& PNCM, int PIndicadorPresenca)
{
  // Unlike the base-reduction code, this one depends on neither the CST nor a start date; only the
  // table lookup decides.
  return CodigoBeneficio(QStringLiteral("COD_BENEF_CREDPRESUMIDO"), pEmpresa, pRevenda, pCliente, PCodTributacao,
                         pTipoTransacao, pUF, PNCM, PIndicadorPresenca);
}

// sColuna is one of the two benefit columns, never outside text.
QString TdmGeralServer::CodigoBeneficio(const QString& sColuna, int pEmpresa, int pRevenda, int pCliente,
                                        int PCodTributacao, const QString& pTipoTransacao, const QString& pUF,
                                        const QString& PNCM, int PIndicadorPresenca)
{
  // The answer is searched in two steps, first by customer category and then by NCM range. The
  // column name is pasted into both statements because a column cannot be a bound value.
  const TLinha cliente = PrimeiraLinha(
      QStringLiteral("select UF_ENTREGA, coalesce(CATEGORIA, 0) from FAT_CLIENTE where CLIENTE = :P1"), {pCliente});
  // Category 0 stands for both an unknown customer and a customer without a category. An unknown
  // customer skips the category table but can still match an NCM range stored with category 0 and
  // an empty state.
  int iCategoria = 0;
  // Without the customer the state is empty (an empty text, not a null).
  QString sUF = QStringLiteral("");
  if (cliente) {
    iCategoria = cliente->at(1).toInt();
    // With pUF "SP" and a customer delivering in "MG", indicator 2 searches under MG, while
    // indicators 0 and 1 search under SP. A customer with no delivery state also falls back to
    // pUF.
    const QString sUFEntrega = TextoDaLinha(cliente, 0);
    // Away from the counter the customer's delivery state counts.
    sUF = PIndicadorPresenca != 0 && PIndicadorPresenca != 1 && !sUFEntrega.isEmpty() ? sUFEntrega : pUF;
    // A row found here with a null benefit column does not end the search; it goes on to the NCM
    // ranges. Any value that is not null is final.
    const TLinha porCategoria = PrimeiraLinha(
        QStringLiteral("select ") + sColuna +
            QStringLiteral(" from FAT_REF_CODIGO_FISCAL where EMPRESA = :P1 and REVENDA = :P2 and CATEGORIA = :P3 "
                           "and CODIGO_TRIBUTACAO = :P4 and TIPO_TRANSACAO = cast(:P5 as varchar(60)) "
                           "and UF = cast(:P6 as varchar(60))"),
        {pEmpresa, pRevenda, iCategoria, PCodTributacao, pTipoTransacao, sUF});
    if (!Nulo(porCategoria, 0))
      return TextoDaLinha(porCategoria);
  }
  // The second table is keyed by NCM range, so without an NCM there is nothing left to search.
  if (PNCM.isEmpty())
    return QString();
  qint64 iNCM = 0;
  try {
    // The NCM is compared as a number with the range limits. Its conversion error is rethrown as
    // EDatabaseError with the same message, so callers meet it as the same type as a database
    // error.
    iNCM = TGeral01::NCMNumerico(PNCM);
  } catch (const EGeral01& e) {
    throw EDatabaseError(e.Mensagem());
  }
  // Both range limits are inclusive, and the state and category are those settled above, so all
  // the keys have to match along with the range.
  return TextoDaLinha(PrimeiraLinha(QStringLiteral("select ") + sColuna +
                                 QStringLiteral(" from FAT_REF_NCM_COD_TRIB where EMPRESA = :P1 and REVENDA = :P2 "
                                                "and :P3 between NCM_INICIAL and NCM_FINAL "
                                                "and TIPO_TRANSACAO = cast(:P4 as varchar(60)) "
                                                "and UF = cast(:P5 as varchar(60)) and CATEGORIA = :P6 "
                                                "and COD_TRIBUTACAO_DEST = :P7"),
                             {pEmpresa, pRevenda, iNCM, pTipoTransacao, sUF, iCategoria, PCodTributacao}));
}

void TdmGeralServer::CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS, int PCodFiscal,
                                               double& pAliqICMSEFetiva, double& pValCredPresumido)
{
  // Both results are cleared before any check, so each early return leaves zeros and not values
  // from an earlier item.
  pAliqICMSEFetiva = 0;
  pValCredPresumido = 0;
  if (pBaseICMS <= 0 || pAliqICMS <= 0 || pValICMS <= 0)
    return;
  const TLinha efetiva = PrimeiraLinha(
      QStringLiteral("select ALIQ_ICMS_EF from FAT_ALIQ_EFETIVA where CODFISCAL_OPERACAO = :P1"), {PCodFiscal});
  // A CFOP without a row and a row with a null rate both become 0, which the next test treats as
  // no presumed credit.
  const double dAliquota = efetiva ? efetiva->at(0).toDouble() : 0;
  if (dAliquota <= 0)
    return;
  pAliqICMSEFetiva = dAliquota;
  // The credit is the tax charged less the tax at the effective rate. A base of 1000 with tax of
  // 180 and an effective rate of 12 gives 180 - 120 = 60. pAliqICMS takes no part in the sum; it
  // only has to be positive.
  pValCredPresumido = pValICMS - Arredonda(pBaseICMS * dAliquota / 100, -2);
}

// Tax-code and CFOP rule of the general companion library (described in Geral01.h).
#include "platform/Geral01.h"

namespace {

// A NULL column and one holding only blanks both come back empty, so the isEmpty tests in
// BuscaReferencia treat them alike.
QString TextoOuVazio(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

} // namespace

QString TGeral01::ComandoCliente()
{
  // BuscaReferencia reads its customer row by position, the state first and the category second,
  // so the column order here matters.
  return QStringLiteral("select UF_ENTREGA, CATEGORIA from FAT_CLIENTE where CLIENTE = ?");
}

QString TGeral01::ComandoRevenda()
{
  return QStringLiteral("select UF from GER_REVENDA where EMPRESA = ? and REVENDA = ?");
}

// The references of one operation in the order they decide: NCM reference first, then CFOP
// reference. Texts are compared as wide texts: a value longer than its column finds no row.
QString TGeral01::ComandoReferencia(bool bComNCM)
{
  // Both branches give the same four columns in the same order (rank, tax code, benefit code,
  // CFOP), which the union needs and which lets one loop read either form. This branch takes six
  // values.
  const QString sCFOP = QStringLiteral(
      "select 2 ORDEM, CODIGO_TRIBUTACAO, COD_BENEF_FISCAL_RBC, CODFISCAL_OPERACAO from FAT_REF_CODIGO_FISCAL "
      "where EMPRESA = ? and REVENDA = ? and TIPO_TRANSACAO = cast(? as varchar(60)) "
      "and UF = cast(? as varchar(60)) and CATEGORIA = ? and CODIGO_TRIBUTACAO_ORI = ?");
  if (!bComNCM)
    return sCFOP;
  // The NCM branch takes eight values, the last two being the same NCM tested against both
  // inclusive ends of the range; with the six of the CFOP branch that makes fourteen. The final
  // sort is on the literal rank, so rows of rank 1 are read before those of rank 2.
  return QStringLiteral(
             "select 1 ORDEM, COD_TRIBUTACAO_DEST, COD_BENEF_FISCAL_RBC, CODFISCAL_OPERACAO from FAT_REF_NCM_COD_TRIB "
             "where EMPRESA = ? and REVENDA = ? and TIPO_TRANSACAO = cast(? as varchar(60)) "
             "and UF = cast(? as varchar(60)) and CATEGORIA = ? "
             "and COD_TRIBUTACAO_ORI = ? and NCM_INICIAL <= ? and NCM_FINAL >= ? "
             "union all ") +
         sCFOP + QStringLiteral(" order by 1");
}

// The tax code and the CFOP are decided separately, so they may come from different rows.
struct TGeral01::TReferencia
{
  // Each decided value with the row that decided it: 1 NCM reference, 2 CFOP reference, 0 none.
  int iCodTributacao = 0;
  // Taken from the row that decided the tax code, even when it is empty there; a later row does
  // not fill it in.
  QString sCodBeneficio;
  // Zero also tells the reading loop that the tax code is still open.
  int iOrigemCodigo = 0;
  // Stays at -1 when no row holds a positive CFOP, and DLL_RetornaCFO hands that on to its caller.
  int iCFOP = -1;
};

// Turns a dotted NCM into the number the range test compares: "8708.29.99" becomes 87082999. Blank
// text gives 0, which BuscaReferencia takes as no NCM, while any other text that is not a plain
// number raises EGeral01.
qint64 TGeral01::NCMNumerico(const QString& sNCM)
{
  QString sDigitos = sNCM.trimmed();
  sDigitos.remove(u'.');
  if (sDigitos.isEmpty())
    return 0;
  bool bOk = false;
  const qint64 i = sDigitos.toLongLong(&bOk);
  // toLongLong accepts a leading sign, so "-123" would pass without this check of each character.
  for (QChar c : sDigitos)
    if (!c.isDigit())
      bOk = false;
  if (!bOk)
    throw EGeral01(QStringLiteral("NCM inválido: [%1].").arg(sNCM));
  return i;
}

// Settles the state of the operation, then lets the reference rows decide the code and the CFOP.
// The state is the first one filled in among sUFForaMunicipio, the customer's delivery state, sUF
// and the dealership's own state. A customer without a row counts as category 0.
TGeral01::TReferencia TGeral01::BuscaReferencia(TConexaoGeral01& conexao, int iEmpresa, int iRevenda,
                                                const QString& sUF, const QString& sTipoTransacao, int iCliente,
                                                int iCodTributacao, const QString& sUFForaMunicipio,
                                                const QString& sNCM, bool bUsaNCM)
{
  QString sUFOperacao;
  int iCategoria = 0;
  QSqlQuery& qCliente = conexao.ExecutaMantido(sPvComandoCliente, {iCliente});
  if (qCliente.next()) {
    sUFOperacao = TextoOuVazio(qCliente.value(0));
    iCategoria = qCliente.value(1).toInt();
  }
  // The query object belongs to the connection and may be kept for later runs, so its result is
  // released as soon as it has been read.
  qCliente.finish();
  if (sUFOperacao.isEmpty())
    sUFOperacao = sUF;
  // Tested after the customer's state so that it replaces it: with a customer in SP and "RJ" given
  // here, the search uses RJ.
  if (!sUFForaMunicipio.trimmed().isEmpty())
    sUFOperacao = sUFForaMunicipio.trimmed();
  if (sUFOperacao.isEmpty()) {
    QSqlQuery& qRevenda = conexao.ExecutaMantido(sPvComandoRevenda, {iEmpresa, iRevenda});
    if (qRevenda.next())
      sUFOperacao = TextoOuVazio(qRevenda.value(0));
    qRevenda.finish();
  }

  // The NCM is parsed only when it is wanted, so an invalid one raises no error in a search by
  // CFOP reference alone.
  const qint64 iNCM = bUsaNCM ? NCMNumerico(sNCM) : 0;
  // Values are bound purely by position. The union repeats the six common values after the NCM
  // pair, so a change to either statement has to be matched in these lists.
  QSqlQuery& q =
      iNCM > 0
          ? conexao.ExecutaMantido(sPvComandoReferenciaNCM,
                                   {iEmpresa, iRevenda, sTipoTransacao, sUFOperacao, iCategoria, iCodTributacao, iNCM,
                                    iNCM, iEmpresa, iRevenda, sTipoTransacao, sUFOperacao, iCategoria, iCodTributacao})
          : conexao.ExecutaMantido(sPvComandoReferenciaCFOP,
                                   {iEmpresa, iRevenda, sTipoTransacao, sUFOperacao, iCategoria, iCodTributacao});
  TReferencia ref;
  // Without a matching reference the caller gets back the tax code it passed in.
  ref.iCodTributacao = iCodTributacao;
  // Each value is taken from the first row that has it. With an NCM row of code 60 and no CFOP,
  // followed by a CFOP row of code 10 and CFOP 5102, the result is code 60 with CFOP 5102.
  while (q.next()) {
    const int iOrigem = q.value(0).toInt();
    if (ref.iOrigemCodigo == 0 && !q.value(1).isNull()) {
      ref.iOrigemCodigo = iOrigem;
      ref.iCodTributacao = q.value(1).toInt();
      ref.sCodBeneficio = TextoOuVazio(q.value(2));
    }
    // A CFOP of zero counts as not filled in, leaving the decision to a later row.
    if (ref.iCFOP < 0 && !q.value(3).isNull() && q.value(3).toInt() > 0)
      ref.iCFOP = q.value(3).toInt();
  }
  q.finish();
  return ref;
}

TCodTributacaoGeral01 TGeral01::DLL_RetornaCodTributacao(int iEmpresa, int iRevenda, const QString& sTipoTransacao,
                                                         int iCodTributacao, int iCodCliente, const QString& sNCM,
                                                         int /*iIndicadorPresenca*/, int iIDSessao)
{
  TConexaoGeral01& conexao = Sessao(iIDSessao).Conexao();
  TCodTributacaoGeral01 resultado;
  ComTransacaoGeral01(conexao, [&] {
    // Both state arguments are empty here, so the state comes from the customer or, failing that,
    // from the dealership.
    const TReferencia ref = BuscaReferencia(conexao, iEmpresa, iRevenda, QString(), sTipoTransacao, iCodCliente,
                                            iCodTributacao, QString(), sNCM, true);
    resultado.iCodTributacao = ref.iCodTributacao;
    resultado.sCodBeneficioFiscal = ref.sCodBeneficio;
  });
  return resultado;
}

// Answers the CFOP of the same search that decides the tax code, or -1 when no reference gives
// one. Item type "S", compared exactly, leaves the NCM out of the search.
int TGeral01::DLL_RetornaCFO(int iEmpresa, int iRevenda, const QString& sUF, const QString& sTipoTransacao,
                             int iCliente, int iTributacao, const QString& sTipoItem, const QString& sUFForaMunicipio,
                             const QString& sNCM, int /*iIndicadorPresenca*/, double /*dEndClienteEmissaoNF*/,
                             int iIDSessao)
{
  TConexaoGeral01& conexao = Sessao(iIDSessao).Conexao();
  int iCFOP = -1;
  ComTransacaoGeral01(conexao, [&] {
    iCFOP = BuscaReferencia(conexao, iEmpresa, iRevenda, sUF, sTipoTransacao, iCliente, iTributacao, sUFForaMunicipio,
                            sNCM, sTipoItem != u"S")
                .iCFOP;
  });
  return iCFOP;
}

// Reads a part's tax code and its PIS and COFINS bases for the company of the session's
// application object. Only "E" selects the CODIGO_TRIBUTACAO_E column; any other value reads
// CODIGO_TRIBUTACAO_S.
TBasesPisCofinsGeral01 TGeral01::DLL_PegaCodTributacaoPeca(const QString& sItemEstoque, const QString& sEntradaSaida,
                                                           int iIDSessao)
{
  TSessaoGeral01& sessao = Sessao(iIDSessao);
  TConexaoGeral01& conexao = sessao.Conexao();
  TBasesPisCofinsGeral01 resultado;
  bool bOk = false;
  const int iItem = sItemEstoque.trimmed().toInt(&bOk);
  // A part number that is not an integer gets the default result without touching the database,
  // the same answer as a part without a row.
  if (!bOk)
    return resultado;
  const int iEmpresa = sessao.Aplicacao().Empresa();
  ComTransacaoGeral01(conexao, [&] {
    QSqlQuery q =
        ExecutaGeral01(conexao.Banco(),
                       QStringLiteral("select CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS "
                                      "from PEC_ITEM_ESTOQUE where EMPRESA = ? and ITEM_ESTOQUE = ?"),
                       {iEmpresa, iItem});
    if (q.next()) {
      resultado.iCodTributacao = q.value(sEntradaSaida == u"E" ? 0 : 1).toInt();
      resultado.dBasePis = q.value(2).toDouble();
      resultado.dBaseCofins = q.value(3).toDouble();
    }
  });
  return resultado;
}

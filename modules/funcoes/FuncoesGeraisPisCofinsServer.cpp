// PIS/COFINS and IPI codes of the server half: the CSTs of an item from the dealer's tables and
// by rule, the IPI framing of a tax code, the PIS/COFINS bases of an NCM reference, and the
// income-tax rate of a customer.
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/TributosComum.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"

using namespace Tributos;

namespace {

// The CST of the first row of FAT_CST_IPI or FAT_CST_PIS_COFINS for the situation (the person
// kind "O" falls back to "F"); the row's other columns through lColunas.
TResultadoConsulta LinhaCST(TdmConexao& con, const QString& sTabela, const QString& sColunas, const QString& sValor,
                            const QString& sBase, const QString& PEmpresa, const QString& PRevenda,
                            const QString& PTipoTransacao, const QString& PCFOP, const QString& PPessoa,
                            const QString& PComSemValor, const QString& PPosicaoFiscal, const QString& PComSemBase)
{
  // Table and column names go into the text because identifiers cannot be bound; the values are
  // bound. The fiscal position matches a row when it lies between POSICAO_FISCAL1 and
  // POSICAO_FISCAL2, both ends included.
  const QString sComando =
      u"select %1 from %2 where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
      "and TIPO_TRANSACAO = cast(:TIPO as varchar(60)) and CODFISCAL_OPERACAO = :CFOP "
      "and PESSOA_FISICA_JURIDICA = cast(:PESSOA as varchar(60)) and %3 = cast(:VALOR as varchar(60)) and %4 = "
      "cast(:BASE as varchar(60)) "
      "and :POSICAO between POSICAO_FISCAL1 and POSICAO_FISCAL2"_qs.arg(sColunas, sTabela, sValor, sBase);
  // An empty fiscal position is searched as 0, so it finds just the rows whose range includes 0.
  QVariantMap m = Valores({{"EMPRESA", Codigo(PEmpresa)},
                           {"REVENDA", Codigo(PRevenda)},
                           {"TIPO", PTipoTransacao},
                           {"CFOP", Codigo(PCFOP)},
                           {"PESSOA", PPessoa},
                           {"VALOR", PComSemValor},
                           {"BASE", PComSemBase},
                           {"POSICAO", Codigo(PPosicaoFiscal.isEmpty() ? u"0"_qs : PPosicaoFiscal)}});
  TResultadoConsulta r = con.Consulta(sComando, m);
  // A row kept for "O" itself wins; the second query runs only when there is none. It reuses the
  // same map, where insert overwrites PESSOA and leaves the other keys as they were.
  if (r.Vazio() && PPessoa == u"O") {
    m.insert(u"PESSOA"_qs, u"F"_qs);
    r = con.Consulta(sComando, m);
  }
  return r;
}

// A one-character CST gets its leading zero.
QString CST(const QString& s) { return s.size() == 1 ? u'0' + s : s; }

} // namespace

// Trims the column before padding it, so " 1 " becomes "01" and "50" stays as it is. The arguments
// to LinhaCST are nearly all strings, so the compiler will not notice two of them swapped: the
// fiscal position goes between the value flag and the base flag.
QString TdmFuncoesGeraisServer::RetornaCSTIPI(const QString& PEmpresa, const QString& PRevenda,
                                              const QString& PTipoTransacao, const QString& PCFOP,
                                              const QString& PPessoaFisicaJurica, const QString& PComSemValorIPI,
                                              const QString& PPosicaoFiscal, const QString& PComSemBaseIPI)
{
  const TResultadoConsulta r =
      LinhaCST(*pPvConexao, u"FAT_CST_IPI"_qs, u"CST_IPI"_qs, u"COM_SEM_VALOR_IPI"_qs, u"COM_SEM_BASE_IPI"_qs, PEmpresa,
               PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica, PComSemValorIPI, PPosicaoFiscal, PComSemBaseIPI);
  return CST(r.Texto(0, u"CST_IPI"_qs).trimmed());
}

QString TdmFuncoesGeraisServer::RetornaCSTPisCofins(const QString& PEmpresa, const QString& PRevenda,
                                                    const QString& PTipoTransacao, const QString& PCFOP,
                                                    const QString& PPessoaFisicaJurica,
                                                    const QString& PComSemValorPisCofins, const QString& PPosicaoFiscal,
                                                    QString& sPfNatOperacaoCred, const QString& PComSemBasePisCofins,
                                                    QString& sPfNAT_REC)
{
  // Both outputs are emptied before the query, so a query that throws does not leave the caller
  // with codes of an earlier item.
  sPfNatOperacaoCred.clear();
  sPfNAT_REC.clear();
  const TResultadoConsulta r =
      LinhaCST(*pPvConexao, u"FAT_CST_PIS_COFINS"_qs, u"CST_PIS_COFINS, NAT_BC_CRED, NAT_REC"_qs,
               u"COM_SEM_VALOR_PIS_COFINS"_qs, u"COM_SEM_BASE_PIS_COFINS"_qs, PEmpresa, PRevenda, PTipoTransacao, PCFOP,
               PPessoaFisicaJurica, PComSemValorPisCofins, PPosicaoFiscal, PComSemBasePisCofins);
  // The column names read here must stay in the select list passed to LinhaCST above.
  sPfNatOperacaoCred = r.Texto(0, u"NAT_BC_CRED"_qs).trimmed();
  sPfNAT_REC = r.Texto(0, u"NAT_REC"_qs).trimmed();
  return CST(r.Texto(0, u"CST_PIS_COFINS"_qs).trimmed());
}

// Decides by the sign of the base, the person kind and the two CFOP lists, without touching the
// database. The tests run from the narrowest to the widest, so their order is part of the rule.
QString TdmFuncoesGeraisServer::RetornaCSTPisCofinsPorRegra(double PBasePisCofins, const QString& PCFOP,
                                                            const QString& PSubTipo, const QString& PPessoaFisJur)
{
  // Entries that credit PIS/COFINS (L2) and, among them and others, those of services and
  // energy (L1); a CFOP is in a list when it occurs in its text.
  static const QString L1 = u"1351,1353,1360,1932,2351,2353,2932"_qs;
  // The test is a text search, so PCFOP should be a full four-digit code; an empty one counts as
  // present in both lists.
  static const QString L2 =
      u"1101,1102,1111,1113,1116,1117,1118,1120,1121,1122,1124,1125,1126,1128,1201,1202,1203,1204,1251,1252,1253,"
      "1254,1255,1256,1257,1351,1352,1353,1354,1355,1356,1401,1403,1407,1410,1411,1556,1651,1652,1653,1660,1661,"
      "1662,1922,1932,1933,2101,2102,2111,2113,2116,2117,2118,2120,2121,2122,2124,2125,2126,2128,2201,2202,2251,"
      "2252,2253,2254,2255,2256,2257,2351,2352,2353,2354,2355,2356,2401,2403,2407,2410,2411,2556,2651,2652,2653,"
      "2660,2661,2662,2922,2932,2933,3101,3102,3126,3128,3251,3351,3352,3353,3356,3556,3651,3652,3653,1303,1360"_qs;
  const bool bBase = PBasePisCofins > 0;
  const bool bJuridica = PPessoaFisJur == u"J";
  // Has to come before the plain L2 test below: 1353 is in both lists and gives "60" here for a
  // person other than "J", but would otherwise end as "50" or "98".
  if (bBase && !bJuridica && L1.contains(PCFOP))
    return L2.contains(PCFOP) ? u"60"_qs : u"70"_qs;
  // For "J" the subtype plays no part: with a positive base, 1102 gives "50" and 5102, which is
  // not listed, gives "70".
  if (bBase && bJuridica)
    return L2.contains(PCFOP) ? u"50"_qs : u"70"_qs;
  // Only persons other than "J" get this far with a positive base, so 1102 gives "50" for subtype
  // "D" and "98" for the others.
  if (bBase && L2.contains(PCFOP))
    return PSubTipo == u"D" ? u"50"_qs : u"98"_qs;
  // Reached with a base of zero or less, whatever the CFOP, and by persons other than "J" whose
  // CFOP is in neither list, such as 5102.
  return u"73"_qs;
}

bool TdmFuncoesGeraisServer::EnquadramentoIPI(int pEmpresa, int pRevenda, const QString& pTipoTransacao,
                                              int pCodigo_tribut, int pCodCliente)
{
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select CLIENTE from FAT_ENQUADRAMENTO_IPI where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
      "and TIPO_TRANSACAO = cast(:TIPO as varchar(60)) and CODIGO_TRIBUTACAO = :CODIGO"_qs,
      Valores({{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}, {"TIPO", pTipoTransacao}, {"CODIGO", pCodigo_tribut}}));
  if (r.Vazio())
    return false;
  // A row with customer 0 or below holds for every customer, while one with customer 25 holds for
  // customer 25 alone.
  const int iCliente = r.Inteiro(0, u"CLIENTE"_qs);
  return iCliente <= 0 || iCliente == pCodCliente;
}

// Settles the UF first, from the customer, the arguments and the dealership's switch, then looks
// up the NCM range for that UF, the customer's category and the tax code. The four output values
// are also inputs in effect, since some paths leave them as the caller set them.
void TdmFuncoesGeraisServer::RetornaBasePisCofinsRefNCM(int Empresa, int Revenda, const QString& UF,
                                                        const QString& TipoTransacao, int Cliente, int Tributacao,
                                                        const QString& /*TipoItem*/, const QString& UFForaMunicipio,
                                                        const QString& NCM, int PIndicadorPresenca,
                                                        double& PBasePISRefNCM, double& PBaseCOFINSRefNCM,
                                                        double& PPctPisRefNCM, double& PPctCofinsRefNCM)
{
  const bool bAcrescimoPartilha =
      EhS(pPvConexao
              ->Consulta(u"select USAR_PER_ACRESCIMO_PARTILHA from GER_REVENDA where EMPRESA = :EMPRESA "
                         "and REVENDA = :REVENDA"_qs,
                         Valores({{"EMPRESA", Empresa}, {"REVENDA", Revenda}}))
              .Texto(0, u"USAR_PER_ACRESCIMO_PARTILHA"_qs));
  const TResultadoConsulta tt =
      pPvConexao->Consulta(u"select TIPO from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = cast(:TIPO as varchar(60))"_qs,
                           Valores({{"TIPO", TipoTransacao}}));
  const QString sTipo = tt.Texto(0, u"TIPO"_qs);
  // A transaction type that is missing, null or empty counts as "S", so it never meets the "E"
  // exception in the UF rule below.
  const QChar cTipo = tt.Valor(0, u"TIPO"_qs).isNull() || sTipo.isEmpty() ? QChar(u'S') : sTipo.at(0);

  const TResultadoConsulta cli = pPvConexao->Consulta(
      u"select ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA, coalesce(CATEGORIA, 0) CATEGORIA from FAT_CLIENTE "
      "where CLIENTE = :CLIENTE"_qs,
      Valores({{"CLIENTE", Cliente}}));
  // An unknown customer returns before the bases are zeroed, so all four outputs keep the caller's
  // values.
  if (cli.Vazio())
    return;
  // The UF is chosen in rising priority: the customer's delivery or billing UF, then the UF
  // argument only if that is blank, then UFForaMunicipio over both when it is filled.
  QString sUF =
      (cli.Inteiro(0, u"ENDERECO_MALA"_qs) == 1 ? cli.Texto(0, u"UF_ENTREGA"_qs) : cli.Texto(0, u"UF_COBRANCA"_qs))
          .trimmed();
  const int iCategoria = cli.Inteiro(0, u"CATEGORIA"_qs);
  if (sUF.isEmpty())
    sUF = UF;
  if (!UFForaMunicipio.isEmpty())
    sUF = UFForaMunicipio;
  // With the switch on, presence indicator 0 or 1 brings a different UF back to the UF argument,
  // even one set by UFForaMunicipio. For UF SP and a customer in RJ, indicator 1 gives SP and
  // indicator 2 keeps RJ; indicator 0 gives SP too, except for type "E", which keeps RJ.
  if (!(PIndicadorPresenca == 0 && cTipo == u'E') && sUF != UF &&
      (PIndicadorPresenca == 0 || PIndicadorPresenca == 1) && bAcrescimoPartilha)
    sUF = UF;

  // From here on, finding no row means bases of 0, but the two percentages are not reset and keep
  // the caller's values.
  PBasePISRefNCM = 0;
  PBaseCOFINSRefNCM = 0;
  if (sUF.isEmpty() || NCM.isEmpty())
    return;
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select PCT_BASE_PIS, PCT_BASE_COFINS, PCT_PIS, PCT_COFINS from FAT_REF_NCM_COD_TRIB "
      "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and :NCM between NCM_INICIAL and NCM_FINAL "
      "and TIPO_TRANSACAO = cast(:TIPO as varchar(60)) and UF = cast(:UF as varchar(60)) and CATEGORIA = :CATEGORIA and COD_TRIBUTACAO_ORI = :CODIGO"_qs,
      Valores({{"EMPRESA", Empresa},
               {"REVENDA", Revenda},
               {"NCM", Codigo(NCM)},
               {"TIPO", TipoTransacao},
               {"UF", sUF},
               {"CATEGORIA", iCategoria},
               {"CODIGO", Tributacao}}));
  if (r.Vazio())
    return;
  // A null column leaves its target alone: a base stays at the 0 set above and a percentage stays
  // as the caller passed it.
  const auto Le = [&r](const char* pColuna, double& d) {
    const QVariant v = r.Valor(0, QString::fromLatin1(pColuna));
    if (v.isValid() && !v.isNull())
      d = v.toDouble();
  };
  Le("PCT_BASE_PIS", PBasePISRefNCM);
  Le("PCT_BASE_COFINS", PBaseCOFINSRefNCM);
  Le("PCT_PIS", PPctPisRefNCM);
  Le("PCT_COFINS", PPctCofinsRefNCM);
}

// Looks for the rate from the particular to the general: the customer's own rate for the type,
// then the dealership's parts rate for types other than "S", or one of its two service rates for
// "S".
double TdmFuncoesGeraisServer::BuscaAliquotaIR(int PCliente, const QString& PTipo)
{
  // Only column names from this list reach the statement, not the text of PTipo. A letter that is
  // not listed, a lowercase one or an empty type selects the literal 0, so the customer's rate is
  // passed over.
  static const QList<std::pair<QChar, QString>> lColunas{
      {u'A', u"PCT_IR_ACESSORIO"_qs}, {u'C', u"PCT_IR_COMBUSTIVEL"_qs}, {u'L', u"PCT_IR_LUBRIFICANTES"_qs},
      {u'O', u"PCT_IR_OUTROS"_qs},    {u'P', u"PCT_IR_PECA"_qs},        {u'S', u"PCT_IR_SERVICO"_qs},
      {u'V', u"PCT_IR_VEICULO"_qs}};
  const QChar cTipo = PTipo.isEmpty() ? QChar() : PTipo.at(0);
  QString sColuna = u"0"_qs;
  for (const auto& [c, s] : lColunas)
    if (c == cTipo)
      sColuna = u"coalesce(%1, 0)"_qs.arg(s);

  const TResultadoConsulta cli =
      pPvConexao->Consulta(u"select RETER_IR, %1 ALIQUOTA from FAT_CLIENTE where CLIENTE = :CLIENTE"_qs.arg(sColuna),
                           Valores({{"CLIENTE", PCliente}}));
  const double dAliquota = cli.Real(0, u"ALIQUOTA"_qs);
  // The customer's rate counts only with RETER_IR on and a value other than 0; otherwise the
  // dealership's rate applies.
  if (!cli.Vazio() && EhS(cli.Texto(0, u"RETER_IR"_qs)) && dAliquota != 0)
    return dAliquota;

  const QVariantMap par = Valores({{"EMPRESA", pPvAplicacao->Empresa()}, {"REVENDA", pPvAplicacao->Revenda()}});
  if (cTipo != u'S')
    return pPvConexao
        ->Consulta(u"select PCT_IR_PECAS from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs, par)
        .Real(0, u"PCT_IR_PECAS"_qs);

  // The left join keeps a customer who has no FAT_PESSOA_JURIDICA row, whose UF is still needed.
  const TResultadoConsulta pub = pPvConexao->Consulta(
      u"select J.EH_ORGAO_PUBLICO, C.ENDERECO_MALA, C.UF_ENTREGA, C.UF_COBRANCA from FAT_CLIENTE C "
      "left join FAT_PESSOA_JURIDICA J on J.CLIENTE = C.CLIENTE where C.CLIENTE = :CLIENTE"_qs,
      Valores({{"CLIENTE", PCliente}}));
  const QString sUF =
      (pub.Inteiro(0, u"ENDERECO_MALA"_qs) == 1 ? pub.Texto(0, u"UF_ENTREGA"_qs) : pub.Texto(0, u"UF_COBRANCA"_qs))
          .trimmed();
  // The government rate needs both conditions: for a dealership in SP, a public body in RJ takes
  // PCT_IR_SERVICOS_GOVERNO, and one in SP takes PCT_IR.
  const bool bOrgaoPublico = sUF != pPvAplicacao->UFRevenda() && EhS(pub.Texto(0, u"EH_ORGAO_PUBLICO"_qs));
  const QString sColunaRevenda = bOrgaoPublico ? u"PCT_IR_SERVICOS_GOVERNO"_qs : u"PCT_IR"_qs;
  return pPvConexao
      ->Consulta(u"select %1 from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs.arg(sColunaRevenda),
                 par)
      .Real(0, sColunaRevenda);
}

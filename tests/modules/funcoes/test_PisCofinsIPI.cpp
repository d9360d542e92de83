// CSTs of IPI and PIS/COFINS, the CST by rule, the nature of the credit base, the IPI framing and
// the PIS/COFINS bases of an NCM reference.
#include "TributosTeste.h"

namespace {

// Shared setup for the tax lookups: inserted rows and IPI queries both use company 1, branch 1 and
// operation 5102, with type V01 unless a test passes another, so a test varies just the person,
// the flags and the fiscal position.
class PisCofinsIPI : public TTributosTeste
{
protected:
  // sColunas and sValores go into the statement as raw SQL, so they must agree in count and order,
  // and the caller supplies the quotes or a bare null.
  static QString LinhaCST(const char* pTabela, const char* pPessoa, const char* pValor, const char* pBase, qint64 iDe,
                          qint64 iAte, const QString& sColunas, const QString& sValores)
  {
    // The two tables name their value and base flag columns differently. Any table name other than
    // FAT_CST_IPI gets the PIS/COFINS column names.
    const bool bIPI = QLatin1String(pTabela) == u"FAT_CST_IPI";
    // The seven texts fill %1 to %7 in a single pass. The chained calls then each fill the lowest
    // marker left: the range start %8, the range end %9 and the values %10, so their order must
    // not change.
    return u"insert into %1 (EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO, PESSOA_FISICA_JURIDICA, %2, %3, "
           "POSICAO_FISCAL1, POSICAO_FISCAL2, %4) values (1, 1, 'V01', 5102, '%5', '%6', '%7', %8, %9, %10)"_qs
               .arg(QLatin1String(pTabela), bIPI ? u"COM_SEM_VALOR_IPI"_qs : u"COM_SEM_VALOR_PIS_COFINS"_qs,
                    bIPI ? u"COM_SEM_BASE_IPI"_qs : u"COM_SEM_BASE_PIS_COFINS"_qs, sColunas, QLatin1String(pPessoa),
                    QLatin1String(pValor), QLatin1String(pBase))
               .arg(iDe)
               .arg(iAte)
               .arg(sValores);
  }
  QString CSTIPI(const QString& sPessoa, const QString& sValor, const QString& sPosicao, const QString& sBase = u"C"_qs,
                 const QString& sTipo = u"V01"_qs)
  {
    return Funcoes().RetornaCSTIPI(u"1"_qs, u"1"_qs, sTipo, u"5102"_qs, sPessoa, sValor, sPosicao, sBase);
  }
};

} // namespace

TEST_F(PisCofinsIPI, CSTDeIPI)
{
  // The three rows differ in person, value flag or base flag, so each lookup below can match at
  // most one. 87089990 lies inside 87000000 to 87999999, 40111000 does not.
  Executa({LinhaCST("FAT_CST_IPI", "F", "C", "C", 87000000, 87999999, u"CST_IPI"_qs, u"'3'"_qs),
           LinhaCST("FAT_CST_IPI", "F", "S", "C", 0, 0, u"CST_IPI"_qs, u"'53'"_qs),
           LinhaCST("FAT_CST_IPI", "J", "C", "S", 87000000, 87999999, u"CST_IPI"_qs, u"'99'"_qs)});
  EXPECT_EQ(CSTIPI(u"F"_qs, u"C"_qs, u"87089990"_qs), u"03"_qs);  // one character gets its zero
  EXPECT_EQ(CSTIPI(u"O"_qs, u"C"_qs, u"87089990"_qs), u"03"_qs);  // "O" falls back to "F"
  EXPECT_EQ(CSTIPI(u"J"_qs, u"C"_qs, u"87089990"_qs), QString()); // "J" has no fallback
  // The "J" row is stored with base flag S, so the same query finds it only when S replaces the
  // default C.
  EXPECT_EQ(CSTIPI(u"J"_qs, u"C"_qs, u"87089990"_qs, u"S"_qs), u"99"_qs);
  // The 0 then falls in the range 0 to 0 of the row with value flag S.
  EXPECT_EQ(CSTIPI(u"F"_qs, u"S"_qs, QString()), u"53"_qs);       // empty fiscal position: 0
  EXPECT_EQ(CSTIPI(u"F"_qs, u"C"_qs, u"40111000"_qs), QString()); // outside the range
  // Texts are values, not SQL.
  EXPECT_EQ(CSTIPI(u"F"_qs, u"C"_qs, u"87089990"_qs, u"C"_qs, u"V01' or '1'='1"_qs), QString());
  // A position that is not a plain number raises an error instead of returning the empty text that
  // means no match.
  EXPECT_THROW(CSTIPI(u"F"_qs, u"C"_qs, u"8708.99.90"_qs), EDatabaseError);
}

TEST_F(PisCofinsIPI, CSTDePisCofins)
{
  Executa({LinhaCST("FAT_CST_PIS_COFINS", "F", "C", "C", 87000000, 87999999, u"CST_PIS_COFINS, NAT_REC, NAT_BC_CRED"_qs,
                    u"'1', '101', '03'"_qs),
           LinhaCST("FAT_CST_PIS_COFINS", "O", "C", "C", 87000000, 87999999, u"CST_PIS_COFINS, NAT_REC, NAT_BC_CRED"_qs,
                    u"'06', '999', null"_qs)});
  // Both outputs start with a marker text, so the checks show that the call really writes them.
  QString sNatCred = u"x"_qs, sNatRec = u"x"_qs;
  EXPECT_EQ(Funcoes().RetornaCSTPisCofins(u"1"_qs, u"1"_qs, u"V01"_qs, u"5102"_qs, u"F"_qs, u"C"_qs, u"87089990"_qs,
                                          sNatCred, u"C"_qs, sNatRec),
            u"01"_qs);
  EXPECT_EQ(sNatCred, u"03"_qs);
  EXPECT_EQ(sNatRec, u"101"_qs);
  // "O" has its own row here.
  EXPECT_EQ(Funcoes().RetornaCSTPisCofins(u"1"_qs, u"1"_qs, u"V01"_qs, u"5102"_qs, u"O"_qs, u"C"_qs, u"87089990"_qs,
                                          sNatCred, u"C"_qs, sNatRec),
            u"06"_qs);
  // The null credit nature must overwrite the "03" left by the previous call, because the same
  // variables are passed again.
  EXPECT_EQ(sNatCred, QString());
  EXPECT_EQ(sNatRec, u"999"_qs);
  // No row: everything empty.
  EXPECT_EQ(Funcoes().RetornaCSTPisCofins(u"1"_qs, u"1"_qs, u"V01"_qs, u"5102"_qs, u"J"_qs, u"C"_qs, u"87089990"_qs,
                                          sNatCred, u"C"_qs, sNatRec),
            QString());
  EXPECT_TRUE(sNatCred.isEmpty() && sNatRec.isEmpty());
}

TEST_F(PisCofinsIPI, CSTPorRegraENaturezaDoCredito)
{
  // The base is tested first, then the person and the CFOP lists. With base 100 and CFOP 1102, "J"
  // gives 50, while "F" gives 98 with an empty sub-type and 50 with "D".
  struct TCaso
  {
    double dBase;
    const char* pCFOP;
    const char* pSubTipo;
    const char* pPessoa;
    const char* pCST;
  } casos[] = {
      {0, "1102", "D", "J", "73"},   // no base: 73 whatever the CFOP
      {100, "1102", "", "F", "98"},  // L2 only, not "J"
      {100, "1102", "D", "F", "50"}, // ... sub-type "D"
      {100, "5102", "", "J", "70"},  // "J" outside L2
      {100, "1102", "", "J", "50"},  // "J" in L2
      {100, "2351", "", "F", "60"},  // L1 and L2
      {100, "5102", "D", "F", "73"}, // neither list
      {-1, "1102", "D", "F", "73"},  // a negative base is no base
  };
  for (const TCaso& c : casos)
    EXPECT_EQ(Funcoes().RetornaCSTPisCofinsPorRegra(c.dBase, QLatin1String(c.pCFOP), QLatin1String(c.pSubTipo),
                                                    QLatin1String(c.pPessoa)),
              QLatin1String(c.pCST))
        << c.pCFOP << " " << c.pPessoa;

  // The pairs probe the edges: 50 and 56 give 03 but 57 nothing, 60 and 66 give 03 but 67 nothing,
  // and 70 has its own code.
  const std::pair<const char*, const char*> natureza[] = {{"70", "13"}, {"50", "03"}, {"56", "03"},
                                                          {"57", ""},   {"60", "03"}, {"66", "03"},
                                                          {"67", ""},   {"49", ""},   {"01", ""}};
  for (const auto& [pCST, pNatureza] : natureza)
    EXPECT_EQ(Funcoes().RetornaNatBCCreditoPISCOFINSPorRegra(QLatin1String(pCST)), QLatin1String(pNatureza)) << pCST;
  // The leading 7 is not enough: text that is not wholly a number raises an exception, unlike a
  // numeric CST without a nature, which gives empty text.
  EXPECT_THROW(Funcoes().RetornaNatBCCreditoPISCOFINSPorRegra(u"7A"_qs), std::invalid_argument);
}

TEST_F(PisCofinsIPI, EnquadramentoIPI)
{
  // Customer 0 in the first row opens code 10 to all customers; the second row limits code 20 to
  // customer 7.
  Executa({u"insert into FAT_ENQUADRAMENTO_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, CODIGO_TRIBUTACAO, CLIENTE) "
           "values (1, 1, 'V01', 10, 0)"_qs,
           u"insert into FAT_ENQUADRAMENTO_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, CODIGO_TRIBUTACAO, CLIENTE) "
           "values (1, 1, 'V01', 20, 7)"_qs});
  EXPECT_TRUE(Funcoes().EnquadramentoIPI(1, 1, u"V01"_qs, 10, 123)); // every customer
  EXPECT_TRUE(Funcoes().EnquadramentoIPI(1, 1, u"V01"_qs, 20, 7));
  EXPECT_FALSE(Funcoes().EnquadramentoIPI(1, 1, u"V01"_qs, 20, 8));
  // Code 10 accepts any customer, so the type alone causes this refusal, and the branch alone the
  // next one.
  EXPECT_FALSE(Funcoes().EnquadramentoIPI(1, 1, u"V02"_qs, 10, 7));
  EXPECT_FALSE(Funcoes().EnquadramentoIPI(1, 2, u"V01"_qs, 10, 7));
}

TEST_F(PisCofinsIPI, BasesDaReferenciaNCM)
{
  // The rows share NCM range, category 2 and tax code 10, and differ by type and state. sValores
  // lists PIS base, COFINS base, PIS rate and COFINS rate, in that order.
  auto Ref = [](const char* pTipo, const char* pUF, const QString& sValores) {
    return u"insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, "
           "CATEGORIA, COD_TRIBUTACAO_ORI, PCT_BASE_PIS, PCT_BASE_COFINS, PCT_PIS, PCT_COFINS) "
           "values (1, 1, 87080000, 87089999, '%1', '%2', 2, 10, %3)"_qs.arg(QLatin1String(pTipo), QLatin1String(pUF),
                                                                             sValores);
  };
  // Customers 600 and 601 have the same states and differ in ENDERECO_MALA: 1 selects delivery
  // (MG), 2 selects billing (BA). SP belongs to neither, so an SP result must come from an
  // argument.
  Executa({u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('S01', 'S')"_qs,
           u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('E01', 'E')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA, CATEGORIA) "
           "values (600, 1, 'MG', 'BA', 2)"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA, CATEGORIA) "
           "values (601, 2, 'MG', 'BA', 2)"_qs,
           Ref("S01", "MG", u"50, 60, 1.65, 7.6"_qs), Ref("S01", "SP", u"70, 80, null, 3"_qs),
           Ref("S01", "BA", u"10, null, 2, null"_qs), Ref("E01", "MG", u"15, 25, 0.65, 3"_qs),
           Ref("E01", "SP", u"11, 22, 0.33, 0.44"_qs)});
  struct TSaida
  {
    // The starting values 9 and 5 occur in no reference row, so a result still holding them was
    // left alone by the call.
    double dBasePis = 9, dBaseCofins = 9, dPis = 5, dCofins = 5;
  };
  auto Bases = [this](int iCliente, const char* pTipo, int iPresenca, const QString& sNCM = u"87081000"_qs,
                      const QString& sForaMunicipio = QString()) {
    // A fresh structure for each call keeps one result from leaking into the next through the
    // in-out arguments.
    TSaida s;
    Funcoes().RetornaBasePisCofinsRefNCM(1, 1, u"SP"_qs, QLatin1String(pTipo), iCliente, 10, u"P"_qs, sForaMunicipio,
                                         sNCM, iPresenca, s.dBasePis, s.dBaseCofins, s.dPis, s.dCofins);
    return s;
  };
  auto Igual = [](const TSaida& s, double a, double b, double c, double d) {
    EXPECT_CENTS(s.dBasePis, a);
    EXPECT_CENTS(s.dBaseCofins, b);
    EXPECT_CENTS(s.dPis, c);
    EXPECT_CENTS(s.dCofins, d);
  };
  {
    SCOPED_TRACE("unknown customer: untouched");
    Igual(Bases(999, "S01", 2), 9, 9, 5, 5);
  }
  {
    SCOPED_TRACE("delivery state MG");
    Igual(Bases(600, "S01", 2), 50, 60, 1.65, 7.6);
  }
  {
    SCOPED_TRACE("no reference row: bases 0, rates as passed");
    // Unlike the unknown customer, who leaves the bases at 9, a missing row sets them to 0 and
    // spares only the rates.
    Igual(Bases(600, "S01", 2, u"99999999"_qs), 0, 0, 5, 5);
    Igual(Bases(600, "S01", 2, QString()), 0, 0, 5, 5);
  }
  {
    SCOPED_TRACE("billing state (BA): null columns keep the caller's values");
    // Only the rates keep the caller's value on null: the null COFINS base comes out as 0, not 9,
    // while the null COFINS rate stays 5.
    Igual(Bases(601, "S01", 2), 10, 0, 2, 5);
  }
  {
    SCOPED_TRACE("out-of-town state replaces it");
    // The delivery state of customer 600 would give the MG row with 50 and 60. The SP row has a
    // null PIS rate, hence the 5.
    Igual(Bases(600, "S01", 2, u"87081000"_qs, u"SP"_qs), 70, 80, 5, 3);
  }
  // The blocks above rely on running before this update, and those below on running after it.
  Executa({u"update GER_REVENDA set USAR_PER_ACRESCIMO_PARTILHA = 'S'"_qs});
  {
    SCOPED_TRACE("sharing switch: presence 0 or 1 takes the given state SP");
    Igual(Bases(600, "S01", 1), 70, 80, 5, 3);
    Igual(Bases(600, "S01", 0), 70, 80, 5, 3);
    // Presence 2 still follows the customer's state MG, even with the switch on.
    Igual(Bases(600, "S01", 2), 50, 60, 1.65, 7.6);
  }
  {
    SCOPED_TRACE("an entry in person 0 keeps the customer's state");
    // The type's TIPO decides here: with presence 0, S01 took the SP row above, but E01 stays on
    // MG. With presence 1 both take SP.
    Igual(Bases(600, "E01", 0), 15, 25, 0.65, 3);
    Igual(Bases(600, "E01", 1), 11, 22, 0.33, 0.44);
  }
  // An empty NCM merely finds no row, but text that is not a number raises an error.
  EXPECT_THROW(Bases(600, "S01", 2, u"8708 or 1=1"_qs), EDatabaseError);
}

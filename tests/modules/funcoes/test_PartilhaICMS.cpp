// Interstate sale to a final consumer: the sharing of the ICMS between the states and the FCP.
#include "TributosTeste.h"

namespace {

// Dealership 1/1 in SP sharing 40 % with the destination. Customer 400 is a natural person
// without registration (a non-taxpayer) delivering in MG; contact 50 of origin "B" is a
// final-consumer sale not in person (indicator 2). CFOP 6108 for MG: destination 18 %,
// interstate 12 %, FCP 2 %. The net value is 1000.00 without IPI.
class PartilhaICMS : public TTributosTeste
{
protected:
  void SetUp() override
  {
    Executa({
        u"update GER_REVENDA set PCT_PARTILHA_ICMS_INTER = 40"_qs,
        u"insert into FAT_CLIENTE (CLIENTE, FISJUR, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA, CATEGORIA) "
        "values (400, 'F', 1, 'MG', 'BA', 0)"_qs,
        u"insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, CONSUMIDOR_FINAL, INDICADOR_PRESENCA) "
        "values (1, 1, 50, 'B', 'S', 2)"_qs,
        u"insert into GER_ESTADO (UF, FORMA_CALC_IMPOSTOS_NT2015_03) values ('MG', 'F')"_qs,
        u"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) "
        "values (1, 1, 6108, 12)"_qs,
        u"insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
        "ALIQ_ICMS_UF_ENVOLVI, ALIQ_ICMS_COMB_POBRE, PCT_BASE) values (1, 1, 6108, 'MG', 18, 12, 2, 0)"_qs,
    });
  }

  struct TPartilha
  {
    QString sUF;
    bool bCalcula = false;
    double dPctPartilha = 0, dAliqDestino = 0, dAliqInter = 0, dAliqFCP = 0, dRemetente = 0, dDestino = 0, dFCP = 0,
           dBaseDestino = 0, dBaseFCP = 0, dPctDiferido = 0, dDiferido = 0, dEfetivo = 0, dNormal = 0;
  };
  TPartilha Partilha(double dBaseFCP = 0, const QString& sCliente = u"400"_qs, double dValor = 1000, double dIPI = 0)
  {
    TPartilha p;
    p.dBaseFCP = dBaseFCP;
    Funcoes().VeSeCalcICMSOperInter(sCliente, u"6108"_qs, u"B"_qs, 50, dValor, dIPI, p.sUF, p.bCalcula, p.dPctPartilha,
                                    p.dAliqDestino, p.dAliqInter, p.dAliqFCP, p.dRemetente, p.dDestino, p.dFCP,
                                    p.dBaseDestino, p.dBaseFCP, p.dPctDiferido, p.dDiferido, p.dEfetivo, p.dNormal);
    return p;
  }
  void Metodo(const QString& sUF, const char* pMetodo)
  {
    Executa({u"update GER_ESTADO set FORMA_CALC_IMPOSTOS_NT2015_03 = %1 where UF = '%2'"_qs.arg(
        pMetodo ? u"'"_qs + QLatin1String(pMetodo) + u"'"_qs : u"null"_qs, sUF)});
  }
  void Aliquotas(const QString& sColunas)
  {
    Executa({u"update FAT_CFOP_UF set %1 where CODFISCAL_OPERACAO = 6108 and UF = 'MG'"_qs.arg(sColunas)});
  }
};

} // namespace

TEST_F(PartilhaICMS, MetodosDeCalculo)
{
  struct TCaso
  {
    const char* pMetodo;
    double dBase, dFCP, dDestino, dRemetente, dNormal;
    const char* pConta;
  } casos[] = {
      {"D", 1219.51, 24.39, 33.26, 49.89, 0,
       "base R2(1000/0.82) = 1219.51; Dv R2(0.18 x 1219.51) = 219.51; Iv R2(0.12 x R2(1000/0.88) = 1136.36) = "
       "136.36; FCP R2(0.02 x 1219.51) = 24.39; Df 83.15; dest R2(0.40 x 83.15) = 33.26; origin 49.89"},
      {"U", 1219.51, 24.39, 29.27, 43.90, 0,
       "base 1219.51; Dv 219.51; Iv R2(0.12 x 1219.51 = 146.3412) = 146.34; Df 73.17; dest R2(29.268) = 29.27"},
      {"F", 1000.00, 20.00, 24.00, 36.00, 0, "base 1000; Dv 180; Iv 120; FCP 20; Df 60; dest 24; origin 36"},
      {"S", 1000.00, 20.00, 24.00, 36.00, 0, "Iv 120; base 1000; Dv R2(180) - 120 = 60 = Df; dest 24"},
      {"M", 1250.00, 25.00, 30.00, 45.00, 0,
       "base R2(1000/0.80) = 1250; Dv 250; Iv 150; FCP 25; Df 100 - 25 = 75; dest 30; origin 45"},
      {"B", 1219.51, 24.39, 29.27, 43.90, 0, "base 1219.51; Dv R2(0.06 x 1219.51 = 73.1706) = 73.17 = Df; dest 29.27"},
      {"N", 1073.17, 21.46, 29.27, 43.90, 0,
       "Iv 120; base R2(0.88 x 1000) = 880, R2(880/0.82 = 1073.1707) = 1073.17; Dv R2(193.1706) = 193.17; "
       "FCP R2(21.4634) = 21.46; Df 73.17; dest 29.27"},
      {"P", 1219.51, 24.39, 73.17, 0, 146.34,
       "base 1219.51; Dv 219.51; normal R2(0.12 x 1219.51) = 146.34; dest |219.51 - 146.34| = 73.17; "
       "no sharing step"},
  };
  for (const TCaso& c : casos) {
    Metodo(u"MG"_qs, c.pMetodo);
    const TPartilha p = Partilha();
    SCOPED_TRACE(c.pConta);
    EXPECT_TRUE(p.bCalcula);
    EXPECT_EQ(p.sUF, u"MG"_qs);
    EXPECT_CENTS(p.dPctPartilha, 40);
    EXPECT_CENTS(p.dAliqDestino, 18);
    EXPECT_CENTS(p.dAliqInter, 12);
    EXPECT_CENTS(p.dAliqFCP, 2);
    EXPECT_CENTS(p.dBaseDestino, c.dBase);
    EXPECT_CENTS(p.dBaseFCP, c.dBase);
    EXPECT_CENTS(p.dFCP, c.dFCP);
    EXPECT_CENTS(p.dEfetivo, c.dFCP);
    EXPECT_CENTS(p.dDiferido, 0);
    EXPECT_CENTS(p.dDestino, c.dDestino);
    EXPECT_CENTS(p.dRemetente, c.dRemetente);
    EXPECT_CENTS(p.dNormal, c.dNormal);
  }
}

TEST_F(PartilhaICMS, MetodoDesconhecidoZeraTudo)
{
  Metodo(u"MG"_qs, "X");
  const TPartilha p = Partilha();
  EXPECT_TRUE(p.bCalcula);
  EXPECT_CENTS(p.dBaseDestino, 0);
  EXPECT_CENTS(p.dFCP, 0);
  EXPECT_CENTS(p.dDestino, 0);
  EXPECT_CENTS(p.dRemetente, 0);
  EXPECT_CENTS(p.dPctPartilha, 0);
  EXPECT_EQ(p.sUF, u"MG"_qs);
}

TEST_F(PartilhaICMS, MetodoPSemAliquotas)
{
  // "P" without an interstate rate: base, values and both rates 0.
  Metodo(u"MG"_qs, "P");
  Aliquotas(u"ALIQ_ICMS_UF_ENVOLVI = 0"_qs);
  const TPartilha p = Partilha();
  EXPECT_TRUE(p.bCalcula);
  EXPECT_CENTS(p.dAliqDestino, 0);
  EXPECT_CENTS(p.dAliqInter, 0);
  EXPECT_CENTS(p.dBaseDestino, 0);
  EXPECT_CENTS(p.dDestino, 0);
  EXPECT_CENTS(p.dNormal, 0);
  EXPECT_CENTS(p.dPctPartilha, 40);
}

TEST_F(PartilhaICMS, BaseReduzidaIPIEDiferimento)
{
  // PCT_BASE 50 over 900.00 + IPI 100.00: Vb R2(0.50 x 1000) = 500; F: Dv 90, Iv 60, Df 30,
  // dest R2(0.40 x 30) = 12, origin 18; FCP R2(0.02 x 500) = 10; deferred 33.33 %:
  // R2(0.3333 x 10 = 3.333) = 3.33, effective 6.67.
  Executa({u"update FAT_CODFISCAL_OPERACAO set ALIQ_DIFERIMENTO_ICMS = 33.33"_qs});
  Aliquotas(u"PCT_BASE = 50"_qs);
  const TPartilha p = Partilha(0, u"400"_qs, 900, 100);
  EXPECT_CENTS(p.dBaseDestino, 500);
  EXPECT_CENTS(p.dDestino, 12);
  EXPECT_CENTS(p.dRemetente, 18);
  EXPECT_CENTS(p.dFCP, 10);
  EXPECT_CENTS(p.dPctDiferido, 33.33);
  EXPECT_CENTS(p.dDiferido, 3.33);
  EXPECT_CENTS(p.dEfetivo, 6.67);
  // Without FCP the deferral is not read: FCP, its base and the deferral 0.
  Aliquotas(u"ALIQ_ICMS_COMB_POBRE = 0"_qs);
  const TPartilha q = Partilha(0, u"400"_qs, 900, 100);
  EXPECT_CENTS(q.dPctDiferido, 0);
  EXPECT_CENTS(q.dBaseFCP, 0);
  EXPECT_CENTS(q.dFCP, 0);
  EXPECT_CENTS(q.dDestino, 12);
}

TEST_F(PartilhaICMS, DivisorZeroEPartilhaIntegral)
{
  // A destination rate of 100 %: D divides by zero, so base and values are 0.
  Metodo(u"MG"_qs, "D");
  Aliquotas(u"ALIQ_ICMS_UF_DESTINO = 100"_qs);
  TPartilha p = Partilha();
  EXPECT_TRUE(p.bCalcula);
  EXPECT_CENTS(p.dBaseDestino, 0);
  EXPECT_CENTS(p.dDestino, 0);
  // The whole difference to the destination (100 %): F with Df 60 gives dest 60, origin 0.
  Metodo(u"MG"_qs, "F");
  Aliquotas(u"ALIQ_ICMS_UF_DESTINO = 18"_qs);
  Executa({u"update GER_REVENDA set PCT_PARTILHA_ICMS_INTER = 100"_qs});
  p = Partilha();
  EXPECT_CENTS(p.dDestino, 60);
  EXPECT_CENTS(p.dRemetente, 0);
  // No share: the sharing is cleared.
  Executa({u"update GER_REVENDA set PCT_PARTILHA_ICMS_INTER = 0"_qs});
  p = Partilha();
  EXPECT_TRUE(p.bCalcula);
  EXPECT_CENTS(p.dBaseDestino, 0);
  EXPECT_CENTS(p.dDestino, 0);
  EXPECT_CENTS(p.dFCP, 20);
}

TEST_F(PartilhaICMS, Decisao)
{
  // A taxpayer company (registration, indicator 1) whose sale is not to a final consumer: none.
  Executa({u"insert into FAT_CLIENTE (CLIENTE, FISJUR, INDICADOR_IE, ENDERECO_MALA, UF_ENTREGA, CATEGORIA) "
           "values (401, 'J', 1, 1, 'MG', 0)"_qs,
           u"insert into FAT_PESSOA_JURIDICA (CLIENTE, INSCRICAO_ESTADUAL) values (401, '0012345')"_qs,
           u"update FAT_DADO_ADICIONAL set CONSUMIDOR_FINAL = 'N'"_qs});
  TPartilha p = Partilha(0, u"401"_qs);
  EXPECT_FALSE(p.bCalcula);
  EXPECT_EQ(p.sUF, u"MG"_qs);
  EXPECT_CENTS(p.dPctPartilha, 0);
  // The same company with registration "ISENTO" is a non-taxpayer: computed.
  Executa({u"update FAT_PESSOA_JURIDICA set INSCRICAO_ESTADUAL = 'ISENTO'"_qs});
  EXPECT_TRUE(Partilha(0, u"401"_qs).bCalcula);
  // A company with indicator 9 is a non-taxpayer whatever its registration.
  Executa({u"update FAT_PESSOA_JURIDICA set INSCRICAO_ESTADUAL = '0012345'"_qs,
           u"update FAT_CLIENTE set INDICADOR_IE = 9 where CLIENTE = 401"_qs});
  EXPECT_TRUE(Partilha(0, u"401"_qs).bCalcula);
  // Method "S" needs a non-taxpayer final consumer not in person.
  Metodo(u"MG"_qs, "S");
  EXPECT_FALSE(Partilha(0, u"401"_qs).bCalcula);
  Executa({u"update FAT_DADO_ADICIONAL set CONSUMIDOR_FINAL = 'S'"_qs});
  EXPECT_TRUE(Partilha(0, u"401"_qs).bCalcula);
  Executa({u"update FAT_DADO_ADICIONAL set INDICADOR_PRESENCA = 1"_qs});
  p = Partilha(0, u"401"_qs);
  EXPECT_FALSE(p.bCalcula);
  EXPECT_EQ(p.sUF, u"MG"_qs);
}

TEST_F(PartilhaICMS, RevendaDoRioVendendoNoRio)
{
  // A taxpayer, not a final consumer, inside RJ by an RJ dealership: computed.
  con.Apl().SetUFRevenda(u"RJ"_qs);
  Executa({u"update GER_REVENDA set UF = 'RJ'"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, FISJUR, INDICADOR_IE, ENDERECO_MALA, UF_ENTREGA, CATEGORIA) "
           "values (402, 'J', 1, 1, 'RJ', 0)"_qs,
           u"insert into FAT_PESSOA_JURIDICA (CLIENTE, INSCRICAO_ESTADUAL) values (402, '77')"_qs,
           u"update FAT_DADO_ADICIONAL set CONSUMIDOR_FINAL = 'N'"_qs});
  const TPartilha p = Partilha(0, u"402"_qs);
  EXPECT_TRUE(p.bCalcula);
  EXPECT_EQ(p.sUF, u"RJ"_qs);
}

TEST_F(PartilhaICMS, MesmoEstadoMantemABaseDoFCP)
{
  // A non-taxpayer final consumer in the dealership's own state, method "F" (no method of SP
  // nor of the dealership): computed, and the caller's FCP base 500 stays: R2(0.02 x 500) = 10.
  Executa({u"insert into FAT_CLIENTE (CLIENTE, FISJUR, ENDERECO_MALA, UF_ENTREGA, CATEGORIA) "
           "values (403, 'F', 1, 'SP', 0)"_qs,
           u"insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
           "ALIQ_ICMS_UF_ENVOLVI, ALIQ_ICMS_COMB_POBRE) values (1, 1, 6108, 'SP', 18, 18, 2)"_qs});
  TPartilha p = Partilha(500, u"403"_qs);
  EXPECT_TRUE(p.bCalcula);
  EXPECT_EQ(p.sUF, u"SP"_qs);
  EXPECT_CENTS(p.dBaseFCP, 500);
  EXPECT_CENTS(p.dFCP, 10);
  // Another state drops the caller's base: MG takes the method's base 1000.
  p = Partilha(500);
  EXPECT_CENTS(p.dBaseFCP, 1000);
  EXPECT_CENTS(p.dFCP, 20);
}

TEST_F(PartilhaICMS, MetodoDaRevendaEPadrao)
{
  // No method for MG: the dealership's ("M"), else "F".
  Metodo(u"MG"_qs, nullptr);
  Executa({u"update GER_REVENDA set FORMA_CALC_IMPOSTOS_NT2015_03 = 'M'"_qs});
  EXPECT_CENTS(Partilha().dBaseDestino, 1250);
  Executa({u"update GER_REVENDA set FORMA_CALC_IMPOSTOS_NT2015_03 = null"_qs});
  EXPECT_CENTS(Partilha().dBaseDestino, 1000);
  EXPECT_CENTS(Partilha().dDestino, 24);
}

TEST_F(PartilhaICMS, EstadoDeDestino)
{
  // Billing address (ENDERECO_MALA 2): BA, whose CFOP row does not exist: computed with zero rates.
  Executa({u"update FAT_CLIENTE set ENDERECO_MALA = 2 where CLIENTE = 400"_qs});
  TPartilha p = Partilha();
  EXPECT_TRUE(p.bCalcula);
  EXPECT_EQ(p.sUF, u"BA"_qs);
  EXPECT_CENTS(p.dAliqDestino, 0);
  EXPECT_CENTS(p.dBaseDestino, 0);
  // Another address kind: the dealership's state.
  Executa({u"update FAT_CLIENTE set ENDERECO_MALA = 3 where CLIENTE = 400"_qs});
  EXPECT_EQ(Partilha().sUF, u"SP"_qs);
  // An empty state of the address: the dealership's too.
  Executa({u"update FAT_CLIENTE set ENDERECO_MALA = 1, UF_ENTREGA = null where CLIENTE = 400"_qs});
  EXPECT_EQ(Partilha().sUF, u"SP"_qs);
}

TEST_F(PartilhaICMS, LocalDeEntregaSeparado)
{
  // The contact delivers to customer 410 (a non-taxpayer final consumer) in RS, not in person:
  // the rates are those of RS (F: 17 % / 12 % -> Dv 170, Iv 120, Df 50, dest 20, origin 30).
  Executa({u"insert into FAT_CLIENTE (CLIENTE, FISJUR, ENDERECO_MALA, UF_ENTREGA, CATEGORIA) "
           "values (410, 'F', 1, 'RS', 0)"_qs,
           u"update FAT_DADO_ADICIONAL set COD_LOCAL_ENTREGA = 410, UF_ENTREGA = 'RS'"_qs,
           u"insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
           "ALIQ_ICMS_UF_ENVOLVI, ALIQ_ICMS_COMB_POBRE) values (1, 1, 6108, 'RS', 17, 12, 0)"_qs});
  TPartilha p = Partilha();
  EXPECT_EQ(p.sUF, u"RS"_qs);
  EXPECT_CENTS(p.dAliqDestino, 17);
  EXPECT_CENTS(p.dDestino, 20);
  EXPECT_CENTS(p.dRemetente, 30);
  EXPECT_CENTS(p.dFCP, 0);
  // In person (indicator 1) the delivery state decides the destination itself (step 4), and
  // the delivery flag is off: RS again, by the contact's delivery customer.
  Executa({u"update FAT_DADO_ADICIONAL set INDICADOR_PRESENCA = 1"_qs});
  p = Partilha();
  EXPECT_EQ(p.sUF, u"RS"_qs);
  // A delivery customer with a registration is a taxpayer: no delivery flag, MG rates.
  Executa({u"update FAT_DADO_ADICIONAL set INDICADOR_PRESENCA = 2"_qs,
           u"insert into FAT_PESSOA_JURIDICA (CLIENTE, INSCRICAO_ESTADUAL) values (410, '55')"_qs});
  p = Partilha();
  EXPECT_EQ(p.sUF, u"MG"_qs);
  EXPECT_CENTS(p.dAliqDestino, 18);
}

TEST_F(PartilhaICMS, ClienteDesconhecidoECodigosInvalidos)
{
  const TPartilha p = Partilha(77, u"999"_qs);
  EXPECT_FALSE(p.bCalcula);
  EXPECT_TRUE(p.sUF.isEmpty());
  EXPECT_CENTS(p.dBaseFCP, 77); // kept
  EXPECT_THROW(Partilha(0, u"400 or 1=1"_qs), EDatabaseError);
}

TEST_F(PartilhaICMS, ConfereEnderecoEntrega)
{
  Executa({u"insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, CONSUMIDOR_FINAL) values (3, 'S')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, FISJUR, CATEGORIA) values (420, 'J', 3)"_qs,
           u"insert into FAT_PESSOA_JURIDICA (CLIENTE, INSCRICAO_ESTADUAL) values (420, 'ISENTO')"_qs,
           u"insert into CAC_FORMA_CONTATO (EMPRESA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 4, '9')"_qs,
           u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, FORMA_CONTATO) values (1, 1, 60, 4)"_qs,
           u"update FAT_DADO_ADICIONAL set UF_ENTREGA = 'GO'"_qs});
  QString sUF = u"x"_qs, sConsumidor = u"x"_qs, sIE = u"x"_qs, sPresenca = u"x"_qs;
  // The additional data of the contact and origin.
  Funcoes().ConfereEnderecoEntrega(u"420"_qs, u"B"_qs, 50, sUF, sConsumidor, sIE, sPresenca);
  EXPECT_EQ(QStringList({sUF, sConsumidor, sIE, sPresenca}), QStringList({u"GO"_qs, u"S"_qs, u"ISENTO"_qs, u"2"_qs}));
  // Without them: the category's flag and the indicator of the contact's way of contact.
  Executa({u"update FAT_CATEGORIA_CLIENTE set CONSUMIDOR_FINAL = 'N'"_qs});
  Funcoes().ConfereEnderecoEntrega(u"420"_qs, u"B"_qs, 60, sUF, sConsumidor, sIE, sPresenca);
  EXPECT_EQ(QStringList({sUF, sConsumidor, sIE, sPresenca}), QStringList({QString(), u"N"_qs, u"ISENTO"_qs, u"9"_qs}));
  // An unknown customer keeps them.
  sUF = u"k"_qs;
  Funcoes().ConfereEnderecoEntrega(u"999"_qs, u"B"_qs, 50, sUF, sConsumidor, sIE, sPresenca);
  EXPECT_EQ(sUF, u"k"_qs);
}

// Relieved ICMS of parts, vehicles and free-description lines, and the relief reasons per CST.
#include "TributosTeste.h"

namespace {

// Dealership 1/1 in SP with PIS 1.65 % and COFINS 7.6 %; the switches of the regional benefit
// (U) and of PIS/COFINS in the relief (E) per case.
// Transaction V01 computes PIS/COFINS and exempts a free-trade-zone final consumer.
// Customers: 100 delivers in AM (state without formula: simple), 101 is billed in PR (gross-up
// "D"), 102 has no state (the dealership's SP: "N"), 103 in the free-trade zone (AM), 104 in MT
// (no GER_ESTADO row).
// Part 500 (tax code 10, PIS/COFINS bases 100 %, NCM 87089990); vehicle 77 (tax code 20,
// bases 100 %). Tax codes 10 (CST 40, base 100 %) and 20 (CST 20, base 41.67 %), both exempt
// operations (OPERACAO_FISCAL 2). CFOP 6110 at 12 % for every customer state and code; none for
// code 30.
class ICMSDesonerado : public TTributosTeste
{
protected:
  void SetUp() override
  {
    Executa({
        u"update GER_REVENDA set PCT_PIS = 1.65, PCT_COFINS = 7.6, UTILIZA_SUFRAMA_NORDESTE = 'S', "
        "EXCL_PIS_COFINS_SUFRAMA_NORDT = 'S' where EMPRESA = 1 and REVENDA = 1"_qs,
        u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, CALCULA_PIS_COFINS, ISENTO_CALCULA_PIS_COFINS_ZFM) "
        "values ('V01', 'S', 'S')"_qs,
        u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA, CATEGORIA) "
        "values (100, 1, 'AM', 'SP', 0)"_qs,
        u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA, CATEGORIA) "
        "values (101, 2, 'AM', 'PR', 0)"_qs,
        u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA, CATEGORIA) "
        "values (102, 1, null, 'PR', 0)"_qs,
        u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, CATEGORIA, EH_ZONA_FRANCA_MANAUS) "
        "values (103, 1, 'AM', 0, 'S')"_qs,
        u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, CATEGORIA) values (104, 1, 'MT', 0)"_qs,
        u"insert into GER_ESTADO (UF, ICMSDESONERADO_NOVAFORMULA) values ('AM', null)"_qs,
        u"insert into GER_ESTADO (UF, ICMSDESONERADO_NOVAFORMULA) values ('PR', 'D')"_qs,
        u"insert into GER_ESTADO (UF, ICMSDESONERADO_NOVAFORMULA) values ('SP', 'N')"_qs,
        u"insert into GER_ESTADO (UF, ICMSDESONERADO_NOVAFORMULA) values ('RJ', 'D')"_qs,
        u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS, "
        "POSICAO_FISCAL) values (1, 500, 10, 100, 100, '87089990')"_qs,
        u"insert into VEI_VEICULO (EMPRESA, VEICULO, TRIBUTA_VEICULO, PCT_BASE_PIS, PCT_BASE_COFINS) "
        "values (1, 77, 20, 100, 100)"_qs,
        u"insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM, "
        "PERC_RED_BASE_ICM, SUBSTITUICAO, CODIGO_CST) values (1, 10, '2', 100, 0, 'N', '40')"_qs,
        u"insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM, "
        "PERC_RED_BASE_ICM, SUBSTITUICAO, CODIGO_CST) values (1, 20, '2', 41.67, 0, 'N', '20')"_qs,
        u"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) "
        "values (1, 1, 6110, 12)"_qs,
    });
    for (const char* pUF : {"AM", "PR", "SP", "MT", "RJ"})
      for (int iCodigo : {10, 20})
        Executa({u"insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, "
                 "CODIGO_TRIBUTACAO_ORI, CODFISCAL_OPERACAO) values (1, 1, 'V01', '%1', 0, %2, 6110)"_qs
                     .arg(QLatin1String(pUF))
                     .arg(iCodigo)});
  }

  double Peca(double dValor, int iCliente = 100, bool bConsumidorFinal = false)
  {
    return Funcoes().CalculaICMSItem(500, iCliente, u"V01"_qs, dValor, -1, -1, 0, bConsumidorFinal);
  }
  void Revenda(const char* pUtiliza, const char* pSoma)
  {
    Executa({u"update GER_REVENDA set UTILIZA_SUFRAMA_NORDESTE = '%1', EXCL_PIS_COFINS_SUFRAMA_NORDT = '%2'"_qs.arg(
        QLatin1String(pUtiliza), QLatin1String(pSoma))});
  }
  void Codigo(int iCodigo, const QString& sColunas)
  {
    Executa({u"update GER_CODIGO_TRIBUTACAO set %1 where CODIGO_TRIBUTACAO = %2"_qs.arg(sColunas).arg(iCodigo)});
  }
  void Cfop(const QString& sColunas)
  {
    Executa({u"update FAT_CODFISCAL_OPERACAO set %1 where CODFISCAL_OPERACAO = 6110"_qs.arg(sColunas)});
  }
};

} // namespace

TEST_F(ICMSDesonerado, FormulaDoEstadoDoCliente)
{
  EXPECT_EQ(Funcoes().RetornaICMSDESONERADO_NOVAFORMULA(100), u"S"_qs);   // AM, null read as "S"
  EXPECT_EQ(Funcoes().RetornaICMSDESONERADO_NOVAFORMULA(101), u"D"_qs);   // billing address: PR
  EXPECT_EQ(Funcoes().RetornaICMSDESONERADO_NOVAFORMULA(102), u"N"_qs);   // no state: the dealership's SP
  EXPECT_EQ(Funcoes().RetornaICMSDESONERADO_NOVAFORMULA(104), u"MT"_qs);  // no GER_ESTADO row: the state
  EXPECT_EQ(Funcoes().RetornaICMSDESONERADO_NOVAFORMULA(999), QString()); // unknown customer
}

TEST_F(ICMSDesonerado, FormulaSimplesDaPeca)
{
  // 1000.00 at 12 % over a 100 % base: R2(R2(0.12 x R2(1000 x 100) / 100)) = 120.00;
  // PIS R2(R2(1000 x 100) / 100 x 0.0165) = 16.50, COFINS R2(1000 x 0.076) = 76.00.
  EXPECT_CENTS(Peca(1000), 120.00 + 16.50 + 76.00);
  // Halves go up: 10.25 x 0.18 = 1.845 -> 1.85; PIS 10.25 x 0.0165 = 0.169125 -> 0.17; COFINS
  // 10.25 x 0.076 = 0.779 -> 0.78.
  Cfop(u"ALIQUOTA_ICMS = 18"_qs);
  EXPECT_CENTS(Peca(10.25), 1.85 + 0.17 + 0.78);
  Cfop(u"ALIQUOTA_ICMS = 12"_qs);
  // A zero base gives no ICMS; PIS and COFINS still join: 16.50 + 76.00.
  Codigo(10, u"BASE_ICM = 0"_qs);
  EXPECT_CENTS(Peca(1000), 92.50);
  Codigo(10, u"BASE_ICM = 100"_qs);
  // Without the PIS/COFINS switch only the ICMS: 120.00.
  Revenda("S", "N");
  EXPECT_CENTS(Peca(1000), 120.00);
  EXPECT_CENTS(Peca(0), 0);
  EXPECT_TRUE(Mensagens().isEmpty());
}

TEST_F(ICMSDesonerado, PisCofinsDoConsumidorDaZonaFranca)
{
  // Free-trade-zone final consumer under a transaction that exempts it: 120.00 alone.
  EXPECT_CENTS(Peca(1000, 103, true), 120.00);
  // Not a final consumer: PIS and COFINS join, 212.50.
  EXPECT_CENTS(Peca(1000, 103, false), 212.50);
  // A transaction that does not exempt it: 212.50 for the final consumer too.
  Executa({u"update FAT_TIPO_TRANSACAO set ISENTO_CALCULA_PIS_COFINS_ZFM = 'N'"_qs});
  EXPECT_CENTS(Peca(1000, 103, true), 212.50);
  // A transaction that does not compute PIS/COFINS: 120.00.
  Executa({u"update FAT_TIPO_TRANSACAO set CALCULA_PIS_COFINS = null"_qs});
  EXPECT_CENTS(Peca(1000, 103, true), 120.00);
  // A part without a PIS base: no PIS nor COFINS.
  Executa(
      {u"update FAT_TIPO_TRANSACAO set CALCULA_PIS_COFINS = 'S'"_qs, u"update PEC_ITEM_ESTOQUE set BASE_PIS = 0"_qs});
  EXPECT_CENTS(Peca(1000), 120.00);
}

TEST_F(ICMSDesonerado, SemBeneficioRegional)
{
  Revenda("N", "S");
  // Exempt operation (OPERACAO_FISCAL 2) without the benefit: 0.
  EXPECT_CENTS(Peca(1000), 0);
  // A taxed operation without substitution goes on: 120.00 (PIS/COFINS need the benefit).
  Codigo(10, u"OPERACAO_FISCAL = '1'"_qs);
  EXPECT_CENTS(Peca(1000), 120.00);
  // ... but not with advance payment or withheld substitution on the CFOP.
  Cfop(u"ANTECIPACAO = 'S'"_qs);
  EXPECT_CENTS(Peca(1000), 0);
  Cfop(u"ANTECIPACAO = null, ICMS_RETIDO_SUBST = 'S'"_qs);
  EXPECT_CENTS(Peca(1000), 0);
  // With substitution on the tax code the benefit is required again.
  Cfop(u"ICMS_RETIDO_SUBST = null"_qs);
  Codigo(10, u"SUBSTITUICAO = 'S'"_qs);
  EXPECT_CENTS(Peca(1000), 0);
  // With the benefit the advance payment does not stop it: 120.00 + 16.50 + 76.00.
  Revenda("S", "S");
  Cfop(u"ANTECIPACAO = 'S'"_qs);
  EXPECT_CENTS(Peca(1000), 212.50);
  // A zero rate stops it whatever the switches.
  Cfop(u"ALIQUOTA_ICMS = 0"_qs);
  EXPECT_CENTS(Peca(1000), 0);
}

TEST_F(ICMSDesonerado, EstadoSemDesoneracaoESemCFOP)
{
  // State "N": 0 before the CFOP is looked up, so no warning even for a code without a CFOP.
  Executa({u"update PEC_ITEM_ESTOQUE set CODIGO_TRIBUTACAO_S = 30"_qs,
           u"insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM, "
           "CODIGO_CST) values (1, 30, '2', 100, '40')"_qs});
  EXPECT_CENTS(Peca(1000, 102), 0);
  EXPECT_TRUE(Mensagens().isEmpty());
  // Another state: the warning [Erro 2081] and 0.
  EXPECT_CENTS(Peca(1000, 100), 0);
  EXPECT_EQ(Mensagens(), QStringList{u"[Erro 2081] Não foram encontradas operações fiscais para esta situação. "
                                     "\r\n\r\nA referência deve ser cadastrada em [Faturamento - Cadastros - "
                                     "Referência Código Fiscal Operação] ou [Faturamento - Cadastros - Ref. NCM x "
                                     "Cód. Trib x CFOP].Não irá calcular o valor do ICMS!"_qs});
}

TEST_F(ICMSDesonerado, FormulaPorDentro)
{
  // Customer 101 is in PR (gross-up). CST 40 at 12 %: R2(R2(1000 / 0.88 x 0.12)) =
  // R2(136.3636...) = 136.36; PIS and COFINS never join it.
  EXPECT_CENTS(Peca(1000, 101), 136.36);
  struct TCaso
  {
    QString sCST;
    double dReducao, dBase, dEsperado;
    const char* pConta;
  };
  const TCaso casos[] = {
      {u"041"_qs, 0, 100, 136.36, "exempt families alike"},
      {u"90"_qs, 0, 100, 136.36, "other CST of the list"},
      // R = BASE_ICM 41.67 when there is no reduction: 1000 x (1 - 0.5833 x 0.12) / 0.88 - 1000 =
      // 930.004 / 0.88 - 1000 = 56.8227 -> 56.82.
      {u"20"_qs, 0, 41.67, 56.82, "reduced base, BASE_ICM as R"},
      // R = 60: 1000 x (1 - 0.40 x 0.12) / 0.88 - 1000 = 952 / 0.88 - 1000 = 81.8181 -> 81.82.
      {u"070"_qs, 60, 41.67, 81.82, "reduced base, PERC_RED_BASE_ICM as R"},
      {u"00"_qs, 0, 100, 0, "taxed CST"},
      {u"10"_qs, 0, 100, 0, "CST with ST"},
  };
  for (const TCaso& c : casos) {
    Codigo(10, u"CODIGO_CST = '%1', PERC_RED_BASE_ICM = %2, BASE_ICM = %3"_qs.arg(c.sCST).arg(c.dReducao).arg(c.dBase));
    EXPECT_CENTS(Peca(1000, 101), c.dEsperado) << c.pConta;
  }
  // A rate of 100 % would divide by zero: 0.
  Codigo(10, u"CODIGO_CST = '40'"_qs);
  Cfop(u"ALIQUOTA_ICMS = 100"_qs);
  EXPECT_CENTS(Peca(1000, 101), 0);
  Codigo(10, u"CODIGO_CST = '20'"_qs);
  EXPECT_CENTS(Peca(1000, 101), 0);
}

TEST_F(ICMSDesonerado, FCPDoRioDeJaneiroSoNaFormulaPorDentro)
{
  // A dealership in RJ: FCP 2 % of the CFOP for RJ joins the rate of the gross-up formula:
  // I = 0.14, R2(R2(1000 / 0.86 x 0.14)) = R2(162.7906...) = 162.79.
  con.Apl().SetUFRevenda(u"RJ"_qs);
  Executa({u"update GER_REVENDA set UF = 'RJ'"_qs,
           u"insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_COMB_POBRE) "
           "values (1, 1, 6110, 'RJ', 2)"_qs});
  EXPECT_CENTS(Peca(1000, 101), 162.79);
  // The simple formula ignores it: 120.00 + 16.50 + 76.00.
  EXPECT_CENTS(Peca(1000, 100), 212.50);
}

TEST_F(ICMSDesonerado, OutraRevendaUsaOProprioEstado)
{
  // Dealership 1/2 is in RJ (not the current one): its FCP comes from the current pair's
  // FAT_CFOP_UF row for RJ (3 %): I = 0.15, R2(R2(1000 / 0.85 x 0.15)) = R2(176.4705...) = 176.47.
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, UF, UTILIZA_SUFRAMA_NORDESTE) values (1, 2, 'RJ', 'S')"_qs,
           u"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) "
           "values (1, 2, 6110, 12)"_qs,
           u"insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, "
           "CODIGO_TRIBUTACAO_ORI, CODFISCAL_OPERACAO) values (1, 2, 'V01', 'AM', 0, 10, 6110)"_qs,
           u"insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_COMB_POBRE) "
           "values (1, 1, 6110, 'RJ', 3)"_qs,
           u"insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_COMB_POBRE) "
           "values (1, 2, 6110, 'RJ', 9)"_qs});
  EXPECT_CENTS(Funcoes().CalculaICMSItem(500, 101, u"V01"_qs, 1000, 1, 2, 0, false), 176.47);
  // The current pair given by its numbers is the current one: SP, no FCP: 136.36.
  EXPECT_CENTS(Funcoes().CalculaICMSItem(500, 101, u"V01"_qs, 1000, 1, 1, 0, false), 136.36);
  EXPECT_TRUE(Mensagens().isEmpty());
}

TEST_F(ICMSDesonerado, ClienteZeroDaPecaEOClienteDaAplicacao)
{
  // Customer 0 of a part is the application's customer (101, gross-up): 136.36.
  con.Apl().SetCodigo_do_Cliente(101);
  EXPECT_CENTS(Peca(1000, 0), 136.36);
}

TEST_F(ICMSDesonerado, Veiculo)
{
  // Simple formula with BASE_ICM 41.67: the base used is 100 - 41.67 = 58.33 %:
  // R2(0.12 x R2(50000 x 58.33) / 100) = R2(0.12 x 29165.00) = 3499.80; PIS R2(50000 x 0.0165) =
  // 825.00, COFINS R2(50000 x 0.076) = 3800.00.
  auto Veiculo = [this](int iCodigo, double dValor, int iCliente = 100) {
    return Funcoes().CalculaICMSDesoneradoVeiculo(u"77"_qs, iCliente, u"V01"_qs, iCodigo, dValor, -1, -1, 0, false);
  };
  EXPECT_CENTS(Veiculo(0, 50000), 3499.80 + 825.00 + 3800.00);
  // A code given by the caller replaces the vehicle's: code 10, base 100 %: 6000.00 + 4625.00.
  EXPECT_CENTS(Veiculo(10, 50000), 6000.00 + 825.00 + 3800.00);
  // BASE_ICM 100 and 0 are used as read.
  Codigo(20, u"BASE_ICM = 100"_qs);
  EXPECT_CENTS(Veiculo(0, 50000), 6000.00 + 4625.00);
  Codigo(20, u"BASE_ICM = 0"_qs);
  EXPECT_CENTS(Veiculo(0, 50000), 4625.00);
  // Gross-up, CST 20, R = BASE_ICM 41.67: 50000 x 0.930004 / 0.88 - 50000 = 2841.1363... -> 2841.14.
  Codigo(20, u"BASE_ICM = 41.67"_qs);
  EXPECT_CENTS(Veiculo(0, 50000, 101), 2841.14);
  EXPECT_THROW(Funcoes().CalculaICMSDesoneradoVeiculo(u"7A"_qs, 100, u"V01"_qs, 0, 1, -1, -1, 0, false),
               EDatabaseError);
}

TEST_F(ICMSDesonerado, DescricaoLivre)
{
  auto Livre = [this](int iCFOP, double dPisCofins) {
    return Funcoes().CalculaICMSDesoneradoDescLivre(100, u"V01"_qs, 10, iCFOP, 1000, -1, -1, 0, dPisCofins);
  };
  // The caller's CFOP and PIS + COFINS: 120.00 + 50.00.
  EXPECT_CENTS(Livre(6110, 50), 170.00);
  Revenda("S", "N");
  EXPECT_CENTS(Livre(6110, 50), 120.00);
  // A CFOP of -1: the warning and 0.
  EXPECT_CENTS(Livre(-1, 50), 0);
  EXPECT_EQ(Mensagens().size(), 1);
}

TEST_F(ICMSDesonerado, MotivosAceitosPorCST)
{
  QString sErro = u"x"_qs;
  struct TCaso
  {
    QString sCST, sMotivo;
    bool bAceito;
  };
  const TCaso casos[] = {
      {u"041"_qs, u"5"_qs, true}, // no family: anything goes
      {u"50"_qs, u"2"_qs, true},
      {u"20"_qs, u"9"_qs, true},
      {u"020"_qs, u"12"_qs, true},
      {u"20"_qs, u"1"_qs, false},
      {u"040"_qs, u"11"_qs, true},
      {u"40"_qs, u"12"_qs, false},
      {u"30"_qs, u"7"_qs, true},
      // Two families: only the reasons both accept (9).
      {u"20,30"_qs, u"9"_qs, true},
      {u"20,30"_qs, u"3"_qs, false},
      {u"70"_qs, u"3"_qs, true},
  };
  for (const TCaso& c : casos) {
    EXPECT_EQ(Funcoes().VerificaMotivoDesoneracaoPorCST(c.sCST, c.sMotivo, sErro), c.bAceito)
        << c.sCST.toStdString() << " " << c.sMotivo.toStdString();
    EXPECT_EQ(sErro.isEmpty(), c.bAceito);
  }
  EXPECT_FALSE(Funcoes().VerificaMotivoDesoneracaoPorCST(u"20"_qs, u"5"_qs, sErro));
  EXPECT_EQ(sErro, u"Motivo da Desoneração informada \"5=Diplomático/Consular\" Incorreta.\r\r"
                   "Informe os seguintes motivos aceitos para esta(s) CST(s) \"20\":\r"
                   "3=Produtor Agropecuário\r9=Outros\r12=Órgão de fomento e desenvolvimento agropecuário"_qs);
  // A reason without a text (2) is shown empty.
  EXPECT_FALSE(Funcoes().VerificaMotivoDesoneracaoPorCST(u"30"_qs, u"2"_qs, sErro));
  EXPECT_TRUE(sErro.startsWith(u"Motivo da Desoneração informada \"\" Incorreta."_qs));
  EXPECT_TRUE(sErro.endsWith(u"\"30\":\r6=Utilitários e Motocicletas da Amazônia Ocidental e Áreas de Livre Comércio "
                             "(Resolução 714/88 e 790/94 - CONTRAN e suas alterações)\r7=SUFRAMA\r9=Outros"_qs));
}

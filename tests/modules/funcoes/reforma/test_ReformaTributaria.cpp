// Consumption-tax reform rules on a real database: when the reform applies, the back-office
// modalities, the CST table lookups and choice, the reference rules and the CST consistency.
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/support/RespostaModal.h"

#include "app/Aplicacao.h"
#include "ui/BuscaUmRegistro.h"

#include <QPushButton>

namespace {

// Asks the general functions whether the consumption-tax reform applies to dealership 1/1 and how
// its back-office rules answer, each time on rows the test has just written. SetUp fixes the
// processing date and inserts the dealership with customer 900 as its own record; a test then adds
// or changes parameter rows through the helpers and repeats the question. Answers must follow the
// rows as they stand at each call, so a value kept from an earlier call would break the tests that
// change a row halfway.
class ReformaTributaria : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    // The limits below are set around this day: 10/03/2026 already counts and 11/03/2026 does not
    // yet.
    con.Apl().SetDataProcessamento(QDate(2026, 3, 10));
    Executa({u"insert into FAT_CLIENTE (CLIENTE, CATEGORIA, UF_ENTREGA, ENQUADRADO_NO_SIMPLES) "
             "values (900, 4, 'SP', 'N')"_qs,
             u"insert into GER_REVENDA (EMPRESA, REVENDA, CLIENTE, NFE_AMBIENTE) values (1, 1, 900, 1)"_qs});
  }
  // Level "R" ties the row to company 1 and dealership 1; with another level both columns stay
  // null.
  void Parametro(const QString& sNome, const QString& sNivel, const QString& sValor)
  {
    // The marker %3 stands twice, and one argument fills both, so "R" gives "1, 1" and "B" gives
    // "null, null".
    Executa({u"insert into GER_PARAM_CORINGA (PARAMETRO, NIVEL, EMPRESA, REVENDA, VALOR) values ('%1', '%2', %3, %3, "
             "'%4')"_qs.arg(sNome, sNivel, sNivel == u"R" ? u"1"_qs : u"null"_qs, sValor)});
  }
  // Sets together the three values that decide the regime, one on customer 900 and two on the
  // dealership, since a change to just one of them can leave the answer as it was.
  void Simples(const QString& sEnquadrado, const QString& sLucroPresumido, int iRegime)
  {
    Executa({u"update FAT_CLIENTE set ENQUADRADO_NO_SIMPLES = '%1' where CLIENTE = 900"_qs.arg(sEnquadrado),
             u"update GER_REVENDA set LUCRO_PRESUMIDO = '%1', COD_REGIME_TRIBUTARIO = %2"_qs.arg(sLucroPresumido)
                 .arg(iRegime)});
  }
};

// With no date in the parameters there is nothing to reach, and the answer is no.
TEST_F(ReformaTributaria, SemParametrosNaoSeAplica) { EXPECT_FALSE(Funcoes().ConsiderarReformaTributaria2025()); }

// Takes one database through four states of the two dates, so the order of the steps matters: each
// one starts from the rows the step before it left.
TEST_F(ReformaTributaria, DataFacultativaDecideSozinha)
{
  Parametro(u"REFORMA_PROD_OBRIGATORIO"_qs, u"B"_qs, u"01/01/2026"_qs);
  // The mandatory date, 01/01/2026, lies before 10/03/2026 and is enough by itself.
  EXPECT_TRUE(Funcoes().ConsiderarReformaTributaria2025());
  // The optional date of the dealership, when present, wins over an earlier mandatory one.
  Parametro(u"REFORMA_PROD_FACULTATIVO"_qs, u"R"_qs, u"11/03/2026"_qs);
  // 11/03/2026 is still one day ahead, so the answer turns to no although the mandatory date has
  // passed.
  EXPECT_FALSE(Funcoes().ConsiderarReformaTributaria2025());
  Executa({u"update GER_PARAM_CORINGA set VALOR = '10/03/2026' where PARAMETRO = 'REFORMA_PROD_FACULTATIVO'"_qs});
  // The limit is inclusive: a date equal to the processing date applies.
  EXPECT_TRUE(Funcoes().ConsiderarReformaTributaria2025());
  // A value that is no date lets the mandatory date decide.
  Executa({u"update GER_PARAM_CORINGA set VALOR = 'amanhã' where PARAMETRO = 'REFORMA_PROD_FACULTATIVO'"_qs,
           u"update GER_PARAM_CORINGA set VALOR = '11/03/2026' where PARAMETRO = 'REFORMA_PROD_OBRIGATORIO'"_qs});
  // The mandatory date was moved to the day after the processing date, so the fallback gives no.
  EXPECT_FALSE(Funcoes().ConsiderarReformaTributaria2025());
}

// NFE_AMBIENTE chooses the pair of parameters: 1 reads the REFORMA_PROD names and 2 the
// REFORMA_HOM names.
TEST_F(ReformaTributaria, AmbienteEscolheOsParametros)
{
  Parametro(u"REFORMA_HOM_OBRIGATORIO"_qs, u"B"_qs, u"01/01/2026"_qs);
  // The HOM date has passed, but the dealership is in environment 1, where it is not read.
  EXPECT_FALSE(Funcoes().ConsiderarReformaTributaria2025());
  Executa({u"update GER_REVENDA set NFE_AMBIENTE = 2"_qs});
  EXPECT_TRUE(Funcoes().ConsiderarReformaTributaria2025());
  // Another dealership's optional row does not count.
  Executa({u"insert into GER_PARAM_CORINGA (PARAMETRO, NIVEL, EMPRESA, REVENDA, VALOR) values "
           "('REFORMA_HOM_FACULTATIVO', 'R', 1, 2, '01/01/2030')"_qs});
  // The 2030 row belongs to dealership 2; had it counted for dealership 1, its future date would
  // have turned the answer to no.
  EXPECT_TRUE(Funcoes().ConsiderarReformaTributaria2025());
}

// For a dealership in the simplified regime a date that has passed is not enough; the sending
// parameter must also hold "S".
TEST_F(ReformaTributaria, SimplesNacionalSoComParametroDeEnvio)
{
  Parametro(u"REFORMA_PROD_OBRIGATORIO"_qs, u"B"_qs, u"01/01/2026"_qs);
  // Enrolled, without presumed profit and with regime code 1: this combination is what counts as
  // simplified.
  Simples(u"S"_qs, u"N"_qs, 1);
  EXPECT_FALSE(Funcoes().ConsiderarReformaTributaria2025());
  Parametro(u"ENVIA_CBSIBSIS_SIMPLES_NACIONA"_qs, u"R"_qs, u"N"_qs);
  // A row holding "N" answers like a missing row.
  EXPECT_FALSE(Funcoes().ConsiderarReformaTributaria2025());
  Executa({u"update GER_PARAM_CORINGA set VALOR = 'S' where PARAMETRO = 'ENVIA_CBSIBSIS_SIMPLES_NACIONA'"_qs});
  EXPECT_TRUE(Funcoes().ConsiderarReformaTributaria2025());
  // The parameter goes away so that the cases below can only pass through the regime itself.
  Executa({u"delete from GER_PARAM_CORINGA where PARAMETRO = 'ENVIA_CBSIBSIS_SIMPLES_NACIONA'"_qs});
  // Presumed profit or the normal regime are outside the simplified regime.
  Simples(u"S"_qs, u"S"_qs, 1);
  EXPECT_TRUE(Funcoes().ConsiderarReformaTributaria2025());
  Simples(u"S"_qs, u"N"_qs, 3);
  // Code 3 takes the dealership out of the simplified regime although the enrolment flag is still
  // "S".
  EXPECT_TRUE(Funcoes().ConsiderarReformaTributaria2025());
}

// The answer depends on the pair: "E" counts with 01, 05 and 07 but not 06, "B" with 05 but not
// 01, while "F" and "J" count here with an empty type and with 99.
TEST_F(ReformaTributaria, ValoresDaRetaguardaPorModalidade)
{
  struct TCaso
  {
    const char* sModalidade;
    const char* sTipo;
    bool bRetaguarda;
  };
  const TCaso aCasos[] = {{"F", "", true},    {"J", "99", true},  {"E", "01", true}, {"E", "05", true},
                          {"E", "07", true},  {"E", "06", false}, {"B", "05", true}, {"B", "01", false},
                          {"N", "05", false}, {"", "", false}};
  // The cases share one expectation, so the text after it names the pair that failed.
  for (const TCaso& c : aCasos)
    EXPECT_EQ(
        Funcoes().EntraComValoresRTCNaRetaguarda(QString::fromLatin1(c.sModalidade), QString::fromLatin1(c.sTipo)),
        c.bRetaguarda)
        << c.sModalidade << "/" << c.sTipo;
}

// Adds two CBS/IBS rows and two IS rows to the CST table, one of each pair requiring the base and
// the other refusing it. Classification 000001 and CST 000 exist under both taxes, so a search
// that left out the tax could return the wrong key.
class ReformaCst : public ReformaTributaria
{
protected:
  void SetUp() override
  {
    // This override hides the parent's, so the dealership and customer 900 exist only if it is
    // called here.
    ReformaTributaria::SetUp();
    // The keys 11, 12, 21 and 22 are all different, which lets a test tell the row found.
    // IND_GIBSCBS and IND_G_TRIB_REGULAR hold 1 or 0, while VBC_IS is a word, here in two
    // spellings, "Sim" and "NAO".
    Executa({u"insert into GER_CST (IMPOSTO, CST, ID_CST, COD_CST, DESCRICAO_CST, COD_CLASSIF_TRIB, "
             "DESCRICAO_CLASSIF_TRIB, IND_GIBSCBS, VBC_IS, IND_G_TRIB_REGULAR) values "
             "('CI', '000', 11, '000', 'Tributação integral', '000001', 'Integral', '1', null, 1)"_qs,
             u"insert into GER_CST (IMPOSTO, CST, ID_CST, COD_CST, DESCRICAO_CST, COD_CLASSIF_TRIB, "
             "DESCRICAO_CLASSIF_TRIB, IND_GIBSCBS, VBC_IS, IND_G_TRIB_REGULAR) values "
             "('CI', '410', 12, '410', 'Imunidade', '410003', 'Doação', '0', null, 0)"_qs,
             u"insert into GER_CST (IMPOSTO, CST, ID_CST, COD_CST, DESCRICAO_CST, COD_CLASSIF_TRIB, "
             "DESCRICAO_CLASSIF_TRIB, IND_GIBSCBS, VBC_IS, IND_G_TRIB_REGULAR) values "
             "('IS', '000', 21, '000', 'Seletivo', '000001', 'Seletivo integral', null, 'Sim', 0)"_qs,
             u"insert into GER_CST (IMPOSTO, CST, ID_CST, COD_CST, DESCRICAO_CST, COD_CLASSIF_TRIB, "
             "DESCRICAO_CLASSIF_TRIB, IND_GIBSCBS, VBC_IS, IND_G_TRIB_REGULAR) values "
             "('IS', '100', 22, '100', 'Sem base', '100001', 'Sem base', null, 'NAO', 0)"_qs});
  }
};

// The numbers passed are the base, the IS base, then the regular CBS, municipal IBS and state IBS
// values; the texts are the CBS/IBS, IS and regular CSTs. An empty result means that all is
// consistent, and an empty CST leaves its group untested.
TEST_F(ReformaCst, ConsistenciaDaBaseComOCst)
{
  TdmFuncoesGerais& f = Funcoes();
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(100, 0, 0, 0, 0, u"000"_qs, QString(), QString()), QString());
  // A base of zero counts as not informed, which CST 000 does not accept.
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(0, 0, 0, 0, 0, u"000"_qs, QString(), QString()),
            u"O CST [000] exige o valor da base de CBSIBS"_qs);
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(5, 0, 0, 0, 0, u"410"_qs, QString(), QString()),
            u"O CST [410] não permite informar valor da base de CBSIBS"_qs);
  // A negative base passes both tests; an unknown CST passes.
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(-1, 0, 0, 0, 0, u"000"_qs, QString(), QString()), QString());
  // The requiring test fails on zero and the forbidding one on a value above zero, so -1 escapes
  // both.
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(-1, 0, 0, 0, 0, u"410"_qs, QString(), QString()), QString());
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(0, 0, 0, 0, 0, u"999"_qs, u"999"_qs, u"999"_qs), QString());

  // Regular group: base, CBS value and state IBS value in turn; the municipal value is not tested.
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(0, 0, 1, 0, 1, QString(), QString(), u"000"_qs),
            u"O CST [000] exige o valor da base de CBSIBS regular"_qs);
  // With the base present, the missing CBS value is the next one reported.
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(10, 0, 0, 0, 1, QString(), QString(), u"000"_qs),
            u"O CST [000] exige o valor de tributação regular"_qs);
  // The municipal 5 does not make up for the missing state value.
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(10, 0, 1, 5, 0, QString(), QString(), u"000"_qs),
            u"O CST [000] exige o valor de tributação estadual regular"_qs);
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(10, 0, 1, 0, 1, QString(), QString(), u"000"_qs), QString());
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(0, 0, 1, 0, 0, QString(), QString(), u"410"_qs),
            u"O CST [410] não permite informar valor de tributação regular"_qs);
  // With the CBS value at zero the check goes on to the state value.
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(0, 0, 0, 0, 1, QString(), QString(), u"410"_qs),
            u"O CST [410] não permite informar valor de tributação estadual regular"_qs);
  // The municipal 9 stands alone and raises nothing, even under a CST that forbids regular values.
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(0, 0, 0, 9, 0, QString(), QString(), u"410"_qs), QString());

  // IS: the rows are found under the code "IS"; a CST that requires the base accepts one.
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(0, 0, 0, 0, 0, QString(), u"000"_qs, QString()),
            u"O CST [000] exige o valor da base de IS"_qs);
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(0, 50, 0, 0, 0, QString(), u"000"_qs, QString()), QString());
  // The same base of 50 that CST 000 needs is refused by CST 100, whose VBC_IS is "NAO".
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(0, 50, 0, 0, 0, QString(), u"100"_qs, QString()),
            u"O CST [100] não permite informar valor da base de IS"_qs);
  // The CBS/IBS CST is reported before the others.
  EXPECT_EQ(f.ConsisteBaseECodCSTReforma(0, 0, 0, 0, 0, u"000"_qs, u"000"_qs, u"000"_qs),
            u"O CST [000] exige o valor da base de CBSIBS"_qs);
}

TEST_F(ReformaCst, BuscaColunaDaClassificacao)
{
  TdmFuncoesGerais& f = Funcoes();
  EXPECT_EQ(f.BuscaStringNaGer_CST(u"CI"_qs, u"410003"_qs, u"DESCRICAO_CLASSIF_TRIB"_qs), u"Doação"_qs);
  EXPECT_EQ(f.BuscaStringNaGer_CST(u"IS"_qs, u"000001"_qs, u"COD_CST"_qs), u"000"_qs);
  // An empty classification and an unknown one both give an empty text, so the caller can't tell
  // them apart.
  EXPECT_EQ(f.BuscaStringNaGer_CST(u"CI"_qs, QString(), u"COD_CST"_qs), QString());
  EXPECT_EQ(f.BuscaStringNaGer_CST(u"CI"_qs, u"999999"_qs, u"COD_CST"_qs), QString());
  // Only a plain column name reaches the statement.
  EXPECT_EQ(f.BuscaStringNaGer_CST(u"CI"_qs, u"410003"_qs, u"COD_CST from GER_CST --"_qs), QString());
}

TEST_F(ReformaCst, IdsDaTabelaEReferencia)
{
  // A rule applies when its transaction type, category and state rows all match; REF-SP-4 fits V21
  // and customer 900, who has category 4 and state SP.
  Executa({u"insert into FAT_REF_CST (ID_REFERENCIA_CST) values ('REF-SP-4')"_qs,
           u"insert into FAT_REF_CST_TIPO_TRANSACAO values ('REF-SP-4', 'V21')"_qs,
           u"insert into FAT_REF_CST_CATEGORIA values ('REF-SP-4', 4)"_qs,
           u"insert into FAT_REF_CST_UF values ('REF-SP-4', 'SP')"_qs,
           // A rule missing the state filter does not apply.
           u"insert into FAT_REF_CST (ID_REFERENCIA_CST) values ('REF-ZZ')"_qs,
           u"insert into FAT_REF_CST_TIPO_TRANSACAO values ('REF-ZZ', 'V21')"_qs,
           u"insert into FAT_REF_CST_CATEGORIA values ('REF-ZZ', 4)"_qs});
  // No row has the key -7, so it shows whether a call wrote to a variable or left it alone.
  int iIs = -7, iCbsIbs = -7, iRegular = -7;
  QString sReferencia = u"antiga"_qs;
  TdmFuncoesGerais& f = Funcoes();
  // The last three texts are the IS, CBS/IBS and regular classifications. The regular one is
  // searched among the CBS/IBS rows, so 000001 gives 21 as IS but 11 as regular.
  f.RetornaIdTabelaGerCst(iIs, iCbsIbs, iRegular, sReferencia, u"V21"_qs, u"900"_qs, u"000001"_qs, u"410003"_qs,
                          u"000001"_qs);
  EXPECT_EQ(iIs, 21);
  EXPECT_EQ(iCbsIbs, 12);
  EXPECT_EQ(iRegular, 11);
  EXPECT_EQ(sReferencia, u"REF-SP-4"_qs);

  // A classification that may not be used in the regular group gives no regular key.
  iIs = iCbsIbs = iRegular = -7;
  // No rule covers X99, so the reference found before must be cleared. Classification 410003
  // exists as row 12, but its IND_G_TRIB_REGULAR is 0, and the regular key becomes 0.
  f.RetornaIdTabelaGerCst(iIs, iCbsIbs, iRegular, sReferencia, u"X99"_qs, u"900"_qs, QString(), u"000001"_qs,
                          u"410003"_qs);
  EXPECT_EQ(iIs, 0);
  EXPECT_EQ(iCbsIbs, 11);
  EXPECT_EQ(iRegular, 0);
  EXPECT_EQ(sReferencia, QString());

  // Without a customer, or without any classification, nothing is looked up.
  iIs = iCbsIbs = iRegular = -7;
  sReferencia = u"antiga"_qs;
  f.RetornaIdTabelaGerCst(iIs, iCbsIbs, iRegular, sReferencia, u"V21"_qs, QString(), u"000001"_qs, QString(),
                          QString());
  // The reference is cleared even when the call gives up early.
  EXPECT_EQ(sReferencia, QString());
  f.RetornaIdTabelaGerCst(iIs, iCbsIbs, iRegular, sReferencia, u"V21"_qs, u"900"_qs, QString(), QString(), QString());
  // Checked after both calls: neither wrote a key, not even a 0, so a caller must set its
  // variables beforehand.
  EXPECT_EQ(iIs, -7);
  EXPECT_EQ(iCbsIbs, -7);
  EXPECT_EQ(iRegular, -7);
}

TEST_F(ReformaCst, EscolhaDaClassificacao)
{
  // The user picks the row of the given position (1-based); 0 cancels.
  int iLinha = 0;
  QString sTitulo;
  // Starts with the opposite of the expected value, so the check also proves that the hook ran.
  bool bMultipla = true;
  // The dialog blocks the call that opens it, so its answer is arranged here, before it is shown.
  // The inner function copies dlg, a parameter of the hook, and refers to iLinha, which lives as
  // long as the test.
  Funcoes().AntesDeExibirSelecao = [&](TfrmBuscaUmRegistro* dlg) {
    sTitulo = dlg->windowTitle();
    bMultipla = dlg->SelecaoMultipla;
    RespondeModal([dlg, &iLinha](QWidget*) {
      if (iLinha == 0) {
        dlg->btnCancel->click();
        return;
      }
      // The row must be current before the confirmation, because the current row is the one
      // returned.
      dlg->cdsConsRegistro->SetRecNo(iLinha);
      dlg->btnOk->click();
    });
  };
  TdmFuncoesGerais& f = Funcoes();
  iLinha = 2; // ordered by CST and classification: 000/000001, 410/410003
  // The second argument is the classification in use. The result holds "S" or "N", then the
  // classification, then the CST.
  TResultArray a = f.BuscaCOD_CLASSIF_CBSIBS(u"CI"_qs, u"000001"_qs, QString());
  EXPECT_EQ(sTitulo, u"Seleção de CST e Cód.Classf.Tributária"_qs);
  EXPECT_FALSE(bMultipla);
  EXPECT_EQ(a[0], u"S"_qs);
  EXPECT_EQ(a[1], u"410003"_qs);
  EXPECT_EQ(a[2], u"410"_qs);

  // The classification already in use, or a cancelled choice, answer "N".
  iLinha = 1;
  // Row 1 is 000/000001, the very classification passed as in use, so confirming it changes
  // nothing.
  EXPECT_EQ(f.BuscaCOD_CLASSIF_CBSIBS(u"CI"_qs, u"000001"_qs, QString())[0], u"N"_qs);
  iLinha = 0;
  EXPECT_EQ(f.BuscaCOD_CLASSIF_CBSIBS(u"CI"_qs, QString(), QString())[0], u"N"_qs);
  // The caller's filter continues the condition.
  iLinha = 1;
  // The filter starts with "and" because it is appended to an existing condition. It leaves one
  // row, so position 1 is now 410/410003 instead of 000/000001.
  a = f.BuscaCOD_CLASSIF_CBSIBS(u"CI"_qs, QString(), u"and COD_CST = '410'"_qs);
  EXPECT_EQ(a[1], u"410003"_qs);
}

// Only contacts of the current dealership are found, and 0 stands for no customer.
TEST_F(ReformaTributaria, ClienteTomadorDoContato)
{
  Executa({u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 55, 900)"_qs,
           u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 56, null)"_qs,
           u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 2, 57, 901)"_qs});
  EXPECT_EQ(Funcoes().BuscaClienteTomador(55), 900);
  EXPECT_EQ(Funcoes().BuscaClienteTomador(56), 0);
  // Contact 57 does have customer 901, but it belongs to dealership 2.
  EXPECT_EQ(Funcoes().BuscaClienteTomador(57), 0);
}

} // namespace

/*
 * Runs the vehicle-sale queries of TdmFuncoesGerais on rows that the tests insert themselves:
 * gatehouse release, older vehicles in stock, linked transaction types, payment conditions and
 * advance-payment debit notes. Small helpers build the INSERT statements and pass them to Executa;
 * the tests then call the method through Funcoes() and compare its result and, where there is one,
 * its output argument. Output arguments hold a stale value beforehand, so that one left unwritten
 * shows up. Rows stay in place during a test, so later checks build on earlier inserts, and a loop
 * that reuses the same keys has to clear the tables first.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

namespace {

class VendaVeiculos : public FuncoesGeraisTeste
{
protected:
  // A proposal of dealership 1.1 billed by attendance iContato.
  void Proposta(int iProposta, int iContato, const QString& sEntrega)
  {
    // The attendance number is the link to the invoices: Nota stores the same CONTATO, and the
    // proposal itself holds no invoice number.
    Executa(
        {u"INSERT INTO VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO) VALUES (1, 1, %1, %2)"_qs.arg(iProposta).arg(
            iContato)});
    // Without a date there is no schedule row at all, which is how a proposal without a planned
    // delivery is set up.
    if (!sEntrega.isEmpty())
      Executa({u"INSERT INTO VEI_AGENDA_ENTREGA (EMPRESA, REVENDA, PROPOSTA, DTA_ENTREGA_PREVISTA)"
               " VALUES (1, 1, %1, '%2')"_qs.arg(iProposta)
                   .arg(sEntrega)});
  }
  // An invoice of the attendance with its gatehouse operation and, when given, its gatehouse row.
  void Nota(int iNota, int iContato, int iOperacao, const QString& sSituacao)
  {
    // FATOPERACAO is what ties the invoice to its gatehouse row, which carries the same number in
    // OPERACAO.
    Executa({u"INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, CONTATO, FATOPERACAO) VALUES (1, 1, %1, '1', 'V21', 1, %2, %3)"_qs.arg(iNota)
                 .arg(iContato)
                 .arg(iOperacao)});
    // A null text and an empty one differ here: QString() writes no gatehouse row, u""_qs writes a
    // row whose SITUACAO is NULL. The operation number also serves as PORTARIA, so each invoice
    // with a row needs a number of its own.
    if (!sSituacao.isNull())
      Executa({u"INSERT INTO GER_PORTARIA (EMPRESA, REVENDA, PORTARIA, OPERACAO, SITUACAO) "
               "VALUES (1, 1, %1, %1, %2)"_qs.arg(iOperacao)
                   .arg(sSituacao.isEmpty() ? u"NULL"_qs : u'\'' + sSituacao + u'\'')});
  }
};

// One stock vehicle: follow-up record and stock row. Null texts are written as NULL.
struct TVeiculo
{
  // The first three fields have no default initializer and are filled by position, as in
  // TVeiculo{100, chassis, date}, so their order must not change.
  int iVeiculo;
  QString sChassi;
  QString sCompra; // yyyy-mm-dd
  QString sModelo = u"KA"_qs;
  QString sCor = u"PRETO"_qs;
  // Null unless a case sets it. The text "X" is expected to count as no options too.
  QString sOpcionais;
  int iAnoFabricacao = 2024;
  int iAnoModelo = 2025;
  QString sPacote;
  int iSituacao = 1; // 1: in stock, 2: sold
  // Goes into both rows of the vehicle, the follow-up record and the stock row.
  int iEmpresa = 1;
};

// Adds the quotes itself, so the placeholders it fills must stand without quotes in the statement.
// The text goes in as it is and must not contain a quote; an empty but non-null text becomes ''.
QString Texto(const QString& s) { return s.isNull() ? u"NULL"_qs : u'\'' + s + u'\''; }

class VeiculosMaisAntigos : public FuncoesGeraisTeste
{
protected:
  // Situation 1 is defined for company 2 as well. The candidate moved to that company is therefore
  // still in stock there, and the company alone is what rules it out.
  void SetUp() override
  {
    Executa({u"INSERT INTO VEI_SITUACAO (EMPRESA, SITUACAO, LOCALIZACAO) VALUES (1, 1, 'E')"_qs,
             u"INSERT INTO VEI_SITUACAO (EMPRESA, SITUACAO, LOCALIZACAO) VALUES (1, 2, 'V')"_qs,
             u"INSERT INTO VEI_SITUACAO (EMPRESA, SITUACAO, LOCALIZACAO) VALUES (2, 1, 'E')"_qs});
  }
  // Writes the follow-up record first and then the stock row, both with the same company and
  // chassis. An arg call with several texts fills the lowest free placeholders in one pass, so the
  // order of the chained calls decides which value lands where: company in %1, the four texts in
  // %2 to %5, the years in %6 and %7.
  void Insere(const TVeiculo& v)
  {
    Executa({u"INSERT INTO OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, COR, OPCIONAIS, ANO_FABRICACAO, "
             "ANO_MODELO) VALUES (%1, '%2', %3, %4, %5, %6, %7)"_qs.arg(v.iEmpresa)
                 .arg(v.sChassi, Texto(v.sModelo), Texto(v.sCor), Texto(v.sOpcionais))
                 .arg(v.iAnoFabricacao)
                 .arg(v.iAnoModelo),
             u"INSERT INTO VEI_VEICULO (EMPRESA, VEICULO, CHASSI, SITUACAO, DTA_COMPRA_FABRICA, PACOTE) "
             "VALUES (%1, %2, '%3', %4, '%5', %6)"_qs.arg(v.iEmpresa)
                 .arg(v.iVeiculo)
                 .arg(v.sChassi)
                 .arg(v.iSituacao)
                 .arg(v.sCompra, Texto(v.sPacote))});
  }
  // Removes what a case has written but keeps VEI_SITUACAO, because SetUp fills that table once
  // per test and not once per case.
  void Limpa()
  {
    Executa({u"DELETE FROM VEI_VEICULO"_qs, u"DELETE FROM OFI_FICHA_SEGUIMENTO"_qs, u"DELETE FROM VEI_PROPOSTA"_qs});
  }
};

} // namespace

TEST_F(VendaVeiculos, PortariaLiberada)
{
  // 10: no invoice yet; 11: invoice without gatehouse row; 12: held; 13: released; 14: one of two
  // invoices held; 15: gatehouse row without situation.
  Proposta(10, 100, u"2024-05-10"_qs);
  Proposta(11, 110, u"2024-05-11"_qs);
  Nota(1, 110, 501, QString());
  Proposta(12, 120, u"2024-05-12"_qs);
  Nota(2, 120, 502, u"N"_qs);
  Proposta(13, 130, QString());
  // No delivery date was given for this proposal, so it also covers a released vehicle whose date
  // comes back null.
  Nota(3, 130, 503, u"S"_qs);
  Proposta(14, 140, u"2024-05-14"_qs);
  Nota(4, 140, 504, u"S"_qs);
  // The second invoice of attendance 140 is held while the first is released; one held invoice is
  // enough to block the proposal.
  Nota(5, 140, 505, u"N"_qs);
  Proposta(15, 150, u"2024-05-15"_qs);
  // Must be u""_qs and not QString(), which would write no gatehouse row and repeat the case of
  // proposal 11.
  Nota(6, 150, 506, u""_qs);

  struct TCaso
  {
    int iProposta;
    bool bLiberada;
    QDate dEntrega;
  };
  const TCaso aCasos[] = {
      {10, true, QDate(2024, 5, 10)},  {11, true, QDate(2024, 5, 11)},
      {12, false, QDate(2024, 5, 12)}, {13, true, QDate()},
      {14, false, QDate(2024, 5, 14)}, {15, true, QDate(2024, 5, 15)},
  };
  for (const TCaso& c : aCasos) {
    // A real date as the starting value: for proposal 13 the method has to overwrite it with a
    // null date, which a null start would not prove.
    QDate dEntrega(2000, 1, 1);
    EXPECT_EQ(Funcoes().PortariaLiberada(c.iProposta, 1, 1, dEntrega), c.bLiberada) << c.iProposta;
    EXPECT_EQ(dEntrega, c.dEntrega) << c.iProposta;
    // The form without the date argument has to give the same answer.
    EXPECT_EQ(Funcoes().PortariaLiberada(c.iProposta, 1, 1), c.bLiberada) << c.iProposta;
  }
  // A proposal that does not exist, or of another dealership.
  QDate dEntrega(2000, 1, 1);
  EXPECT_FALSE(Funcoes().PortariaLiberada(99, 1, 1, dEntrega));
  // When the proposal is not found, the caller's date is left alone, unlike a proposal found
  // without a schedule, which sets it to null.
  EXPECT_EQ(dEntrega, QDate(2000, 1, 1));
  // Proposal 11 exists in dealership 1 and is released there, so the refusal comes from the
  // dealership number.
  EXPECT_FALSE(Funcoes().PortariaLiberada(11, 1, 2));
}

TEST_F(VeiculosMaisAntigos, RegrasDoEstoque)
{
  // Vehicle 100, bought on 2024-03-10, is checked for proposal 5 of dealership 1.1; each case
  // sets a candidate 101 (identical, bought the day before, unless the case changes it), maybe
  // an older identical 102, and reservations.
  const TVeiculo Novo{100, u"CHASSI100"_qs, u"2024-03-10"_qs};
  // Reserves vehicle 101, the candidate; the older vehicle 102 is never reserved. Dealership,
  // proposal and situation are the parts that the cases vary.
  auto reserva = [](int iRevenda, int iProposta, const char* pSituacao) {
    return u"INSERT INTO VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, VEICULO, SITUACAO) VALUES (1, %1, %2, 101, '%3')"_qs
        .arg(iRevenda)
        .arg(iProposta)
        .arg(QLatin1String(pSituacao));
  };
  struct TCaso
  {
    const char* pCaso;
    // A nullptr in the table makes an empty function, which tests as false in the loop, so the
    // candidate stays identical to the new vehicle.
    std::function<void(TVeiculo&)> Ajusta;
    bool bOutroMaisAntigo;
    // Complete INSERT statements, already built by the lambda above.
    QStringList lReservas;
    QString sEsperado; // empty: none
  };
  // Each case changes one thing against the first row, so a failure points to one rule. With both
  // older vehicles free the answer is 101, bought on 03-09, and not 102, bought on 03-01. When
  // proposal 7 of the same dealership reserves 101, the answer moves on to 102. A reservation in
  // situation 8, by proposal 5 itself or in another dealership does not take 101 out.
  const TCaso aCasos[] = {
      {"um dia antes", nullptr, false, {}, u"101"_qs},
      {"o mais recente dos antigos", nullptr, true, {}, u"101"_qs},
      {"comprado depois", [](TVeiculo& v) { v.sCompra = u"2024-03-11"_qs; }, false, {}, QString()},
      {"mesmo dia", [](TVeiculo& v) { v.sCompra = u"2024-03-10"_qs; }, false, {}, QString()},
      {"reservado por outra proposta", nullptr, true, {reserva(1, 7, "1")}, u"102"_qs},
      {"reserva em situação 8", nullptr, false, {reserva(1, 7, "8")}, u"101"_qs},
      {"reservado pela própria proposta", nullptr, false, {reserva(1, 5, "1")}, u"101"_qs},
      {"reservado em outra revenda", nullptr, false, {reserva(2, 7, "1")}, u"101"_qs},
      {"outra cor", [](TVeiculo& v) { v.sCor = u"BRANCO"_qs; }, false, {}, QString()},
      {"outro modelo", [](TVeiculo& v) { v.sModelo = u"FIESTA"_qs; }, false, {}, QString()},
      {"outro ano de fabricação", [](TVeiculo& v) { v.iAnoFabricacao = 2023; }, false, {}, QString()},
      {"outro ano modelo", [](TVeiculo& v) { v.iAnoModelo = 2024; }, false, {}, QString()},
      {"opcionais diferentes", [](TVeiculo& v) { v.sOpcionais = u"TETO"_qs; }, false, {}, QString()},
      {"opcionais X contam como nenhum", [](TVeiculo& v) { v.sOpcionais = u"X"_qs; }, false, {}, u"101"_qs},
      {"outro pacote", [](TVeiculo& v) { v.sPacote = u"P1"_qs; }, false, {}, QString()},
      {"vendido (fora do estoque)", [](TVeiculo& v) { v.iSituacao = 2; }, false, {}, QString()},
      {"outra empresa", [](TVeiculo& v) { v.iEmpresa = 2; }, false, {}, QString()},
  };
  for (const TCaso& c : aCasos) {
    // The cases reuse the vehicle numbers 100 to 102 and their chassis, so rows of the case before
    // would clash or be found by mistake.
    Limpa();
    Insere(Novo);
    // Starts as a copy of the new vehicle; number, chassis and purchase date are then set before
    // Ajusta runs, so that a case can still override the date.
    TVeiculo Candidato = Novo;
    Candidato.iVeiculo = 101;
    Candidato.sChassi = u"CHASSI101"_qs;
    Candidato.sCompra = u"2024-03-09"_qs;
    if (c.Ajusta)
      c.Ajusta(Candidato);
    if (c.bOutroMaisAntigo) {
      TVeiculo Outro = Novo;
      Outro.iVeiculo = 102;
      Outro.sChassi = u"CHASSI102"_qs;
      Outro.sCompra = u"2024-03-01"_qs;
      Insere(Outro); // stored first: the order is the purchase date's
    }
    Insere(Candidato);
    if (!c.lReservas.isEmpty())
      Executa(c.lReservas);
    // The junk text has to be gone afterwards, also when no vehicle is found: the method must then
    // leave an empty text.
    QString sMaisAntigo = u"lixo"_qs;
    EXPECT_EQ(Funcoes().ExisteVeiculosMaisAntigos(1, 1, 5, u"100"_qs, sMaisAntigo), !c.sEsperado.isEmpty()) << c.pCaso;
    EXPECT_EQ(sMaisAntigo, c.sEsperado) << c.pCaso;
  }
  QString sMaisAntigo = u"lixo"_qs;
  // A vehicle that is no number gives false and an empty output, the same as finding none.
  EXPECT_FALSE(Funcoes().ExisteVeiculosMaisAntigos(1, 1, 5, u"100 or 1=1"_qs, sMaisAntigo));
  EXPECT_EQ(sMaisAntigo, QString());
}

TEST_F(VendaVeiculos, TransacoesVinculadas)
{
  // V21 gets two linked types, E01 and E02, and T10 gets none. Vehicle 300 is the one that the
  // invoices below move.
  Executa(
      {u"INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) VALUES ('V21', 'Venda de veículo')"_qs,
       u"INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) VALUES ('E01', 'Compra da fábrica')"_qs,
       u"INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) VALUES ('E02', 'Devolução de venda')"_qs,
       u"INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) VALUES ('T10', 'Transferência')"_qs,
       u"INSERT INTO FAT_TIPO_TRANSACAO_VINCULADA (TIPO_TRANSACAO, TIPO_TRANSACAO_VINCULADA) VALUES ('V21', 'E01')"_qs,
       u"INSERT INTO FAT_TIPO_TRANSACAO_VINCULADA (TIPO_TRANSACAO, TIPO_TRANSACAO_VINCULADA) VALUES ('V21', 'E02')"_qs,
       u"INSERT INTO VEI_VEICULO (EMPRESA, VEICULO, CHASSI) VALUES (1, 300, 'CH300')"_qs});
  // Writes an invoice header and its vehicle line under the same key. The date fills both
  // DTA_PROCESSAMENTO and DTA_ENTRADA_SAIDA, so the test does not tell which of the two the method
  // sorts by or prints.
  auto nota = [&](int iNota, const QString& sTipo, const QString& sStatus, const QString& sProcessamento) {
    Executa({u"INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, STATUS, DTA_PROCESSAMENTO, DTA_ENTRADA_SAIDA) "
             "VALUES (1, 1, %1, 'U', '%2', 1, '%3', '%4', '%4')"_qs.arg(iNota)
                 .arg(sTipo, sStatus, sProcessamento),
             u"INSERT INTO FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) VALUES (1, 1, %1, 'U', '%2', 1, 1, 300)"_qs.arg(iNota)
                 .arg(sTipo)});
  };
  QString sMensagem = u"antiga"_qs;
  // A type without linked types is always allowed.
  EXPECT_TRUE(Funcoes().VerificaTransacoesVinculadas(1, u"300"_qs, u"T10"_qs, sMensagem));
  // The old text must be cleared when the answer is yes.
  EXPECT_EQ(sMensagem, QString());
  // A vehicle without finished invoices too.
  nota(1, u"T10"_qs, u"C"_qs, u"2024-02-01"_qs);
  // The vehicle does have a T10 invoice by now, but with status C, which does not count as
  // finished.
  EXPECT_TRUE(Funcoes().VerificaTransacoesVinculadas(1, u"300"_qs, u"V21"_qs, sMensagem));
  // The newest finished invoice is a linked type.
  nota(2, u"E01"_qs, u"F"_qs, u"2024-01-10"_qs);
  // Invoice 1 is newer than this one (2024-02-01 against 2024-01-10) and of a type that is not
  // linked. The answer stays yes because its status keeps it out of the search.
  EXPECT_TRUE(Funcoes().VerificaTransacoesVinculadas(1, u"300"_qs, u"V21"_qs, sMensagem));
  EXPECT_EQ(sMensagem, QString());
  // A newer one is not.
  nota(3, u"T10"_qs, u"F"_qs, u"2024-03-05"_qs);
  // Invoice 3 is finished and newer than invoice 2, and T10 is neither E01 nor E02, so V21 is
  // refused.
  EXPECT_FALSE(Funcoes().VerificaTransacoesVinculadas(1, u"300"_qs, u"V21"_qs, sMensagem));
  // The whole text is compared, including the blank lines and the last line break. Linked types
  // appear with their descriptions, E01 before E02, and the date is written day first.
  EXPECT_EQ(sMensagem, u"Nota do tipo [V21] está vinculada as seguintes transações:\n"
                       "\n"
                       "[E01] Compra da fábrica\n"
                       "[E02] Devolução de venda\n"
                       "\n"
                       "Última nota emitida para o veículo [300]:\n"
                       "-Nota: 3\n"
                       "-Série: U\n"
                       "-Transação: T10\n"
                       "-Data: 05/03/2024\n"
                       "\n"
                       "*VERIFIQUE O CADASTRO DE TIPOS DE TRANSAÇÃO*\n"_qs);
  // Invoices of another company do not count.
  EXPECT_TRUE(Funcoes().VerificaTransacoesVinculadas(2, u"300"_qs, u"V21"_qs, sMensagem));
}

TEST_F(VendaVeiculos, CondicoesDePagamentoPorTipo)
{
  // Proposal 40 exists in dealerships 1 and 2 with different payments, which the last check of the
  // test relies on.
  Executa(
      {u"INSERT INTO FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) VALUES (1, 1, 'D', 'N')"_qs,
       u"INSERT INTO FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) VALUES (1, 2, 'A', 'N')"_qs,
       u"INSERT INTO FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) VALUES (1, 3, 'C', 'S')"_qs,
       u"INSERT INTO FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) VALUES (1, 4, 'R', 'S')"_qs,
       u"INSERT INTO FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO) VALUES (1, 5, 'H', 'N')"_qs,
       // Proposal 40: conditions 1 to 4; workshop contact 80: conditions 1 and 5.
       u"INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, SEQUENCIA, CONDICAO) VALUES (1, 1, 40, 1, 1)"_qs,
       u"INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, SEQUENCIA, CONDICAO) VALUES (1, 1, 40, 2, 2)"_qs,
       u"INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, SEQUENCIA, CONDICAO) VALUES (1, 1, 40, 3, 3)"_qs,
       u"INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, SEQUENCIA, CONDICAO) VALUES (1, 1, 40, 4, 4)"_qs,
       u"INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, SEQUENCIA, CONDICAO) VALUES (1, 2, 40, 1, 2)"_qs,
       u"INSERT INTO OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, SEQUENCIA, CONDICAO) VALUES (1, 1, 80, 1, 1)"_qs,
       u"INSERT INTO OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, SEQUENCIA, CONDICAO) VALUES (1, 1, 80, 2, 5)"_qs});
  struct TCaso
  {
    const char* pTipo;
    const char* pContato;
    const char* pProposta;
    int iEsperado;
  };
  // Type B gives 2 for proposal 40, as many as its conditions with BLOQUEIA_CREDITO 'S', and 0 for
  // contact 80, which has none. X and an empty type count all the rows, 4 and 2. With contact and
  // proposal both given, the result is the proposal's 2, not the contact's 1 or the sum 3. Without
  // either it is 0. A contact or proposal that is no number ("4O" has a letter O) gives -1, which
  // keeps it apart from a count of 0.
  const TCaso aCasos[] = {
      {"D", "", "", 0},   {"D", "", "40", 3},  {"B", "", "40", 2},          {"A", "", "40", 2}, {"X", "", "40", 4},
      {"D", "80", "", 1}, {"B", "80", "", 0},  {"A", "80", "", 1},          {"", "80", "", 2},  {"A", "80", "40", 2},
      {"A", "", "41", 0}, {"A", "", "4O", -1}, {"A", "80; delete", "", -1},
  };
  for (const TCaso& c : aCasos)
    EXPECT_EQ(Funcoes().VerificaCondPagto(QString::fromLatin1(c.pTipo), QString::fromLatin1(c.pContato),
                                          QString::fromLatin1(c.pProposta)),
              c.iEsperado)
        << c.pTipo << " " << c.pContato << " " << c.pProposta;
  // Another dealership's rows.
  con.Apl().SetRevenda(2);
  // Dealership 2 has a single payment for proposal 40, with condition 2 of type 'A', hence 1
  // instead of 2. The dealership comes from the application object and is not an argument.
  EXPECT_EQ(Funcoes().VerificaCondPagto(u"A"_qs, QString(), u"40"_qs), 1);
}

TEST_F(VendaVeiculos, AdiantamentoReferenciado)
{
  // Two keys of equal length for two notes that agree in transaction type and MODALIDADE. Apart
  // from number and key, the notes differ in TIPO_NF_CREDDEB, '06' against '01', and that decides
  // which one is accepted.
  const QString sChaveND = u"43240311222333000181550010000001231000001234"_qs;
  const QString sChaveOutra = u"43240311222333000181550010000001241000001235"_qs;
  Executa(
      {u"INSERT INTO FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) VALUES (1, 2, 'A')"_qs,
       u"INSERT INTO FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) VALUES (1, 3, 'C')"_qs,
       u"INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, SEQUENCIA, CONDICAO) VALUES (1, 1, 40, 1, 2)"_qs,
       u"INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, SEQUENCIA, CONDICAO) VALUES (1, 1, 41, 1, 3)"_qs,
       u"INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
       "CONTADOR, NFE_CHAVE_ACESSO, MODALIDADE, TIPO_NF_CREDDEB) VALUES (1, 1, 123, '1', 'ND1', 1, '%1', 'E', '06')"_qs
           .arg(sChaveND),
       u"INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
       "CONTADOR, NFE_CHAVE_ACESSO, MODALIDADE, TIPO_NF_CREDDEB) VALUES (1, 1, 124, '1', 'ND1', 1, '%1', 'E', '01')"_qs
           .arg(sChaveOutra)});
  TdmFuncoesGerais& f = Funcoes();
  // Proposal 40 is paid with a condition of type 'A', so the referenced key must belong to the
  // '06' note. The other note's key and an empty key are both refused.
  EXPECT_TRUE(f.AdiantamentoReferenciadoOK(sChaveND, QString(), u"40"_qs));
  EXPECT_FALSE(f.AdiantamentoReferenciadoOK(sChaveOutra, QString(), u"40"_qs));
  EXPECT_FALSE(f.AdiantamentoReferenciadoOK(QString(), QString(), u"40"_qs));
  // Without an advance-payment condition any key will do.
  EXPECT_TRUE(f.AdiantamentoReferenciadoOK(QString(), QString(), u"41"_qs));
  // With neither contact nor proposal there is no payment to look at, so even the key refused
  // above passes.
  EXPECT_TRUE(f.AdiantamentoReferenciadoOK(sChaveOutra, QString(), QString()));
  // The debit note must be of the dealership.
  EXPECT_TRUE(f.EhNDAntecipacaoPagto(1, 1, sChaveND));
  // The key exists, but in dealership 1, so asking for dealership 2 gives false.
  EXPECT_FALSE(f.EhNDAntecipacaoPagto(1, 2, sChaveND));
  // The 33 digits kept and the 11 characters added make 44 again, so the text is as long as a real
  // key and still must not match. The next check has digits alone but one too many, 45.
  EXPECT_FALSE(f.EhNDAntecipacaoPagto(1, 1, sChaveND.left(33) + u"' or '1'='1"_qs));
  EXPECT_FALSE(f.EhNDAntecipacaoPagto(1, 1, sChaveND + u"0"_qs));
}

// Post-sale and phone contacts, the call's phone written back, leads, open attendances, the
// rescue user and the service-agenda dates.
#include "tests/modules/geral/crm/CrmTeste.h"
#include "tests/support/FusoDoProcesso.h"

using GeralPosVenda = TCrmTeste;

// The post-sale contact is found through CONTATO_POSVENDA: writing it fills that column on contact
// 40, and closing is then asked for with 40, not with the new number.
TEST_F(GeralPosVenda, ContatoPosVendaGravadoEFechado)
{
  // The counter row for CAC_CONTATO stands at 70, so that is the number the new contact must take.
  Banco().Executa({"insert into GER_DBVERSAO (VERSAO) values ('2025.01')",
                   "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, SITUACAO) values (1, 1, 40, 10, 'A')",
                   "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) values (1, 1, "
                   "'CONTATO', 'CAC_CONTATO', 70)"});
  dm->GravaContatoPosVenda(1, 1, 10, 40, 5, QStringLiteral("REVISAO"), QStringLiteral("INTERBASE"), QStringLiteral("G"),
                           QStringLiteral("N"), QStringLiteral("9BWZZZ"));
  EXPECT_EQ(Valor("select CONTATO_POSVENDA from CAC_CONTATO where CONTATO = 40").toInt(), 70);
  // Origin P and status A in one check: the post-sale contact starts open.
  EXPECT_EQ(Valor("select ORIGEM || SITUACAO from CAC_CONTATO where CONTATO = 70").toString(), "PA");

  // A survey of another kind leaves it open; the same kind (or none asked) closes it with the
  // database's date, inside the caller's transaction.
  Banco().Executa({"insert into CAC_AGENDA_PESQUISA (EMPRESA, REVENDA, AGENDA_PESQUISA, TIPO_PESQUISA) values (1, 1, "
                   "3, 2)",
                   "update CAC_CONTATO set AGENDA_PESQUISA = 3 where CONTATO = 70"});
  // Survey 3 is of kind 2 and kind 1 is asked for, so contact 70 stays open.
  dm->FechaContatoPosVenda(1, 1, 40, QStringLiteral("INTERBASE"), 1);
  EXPECT_EQ(Valor("select SITUACAO from CAC_CONTATO where CONTATO = 70").toString().trimmed(), "A");
  TdmConexao& c = con.Conexao();
  // Without an open transaction the rollback below would prove nothing, so the test stops here if
  // it can't start one.
  ASSERT_TRUE(c.IniciaTransacao());
  // This overload works on the connection it is given. The rollback brings SITUACAO back to A,
  // which shows that the closing did not commit on its own.
  dm->FechaContatoPosVenda(c.SQLConnection(), 1, 1, 40, QStringLiteral("INTERBASE"), 2);
  ASSERT_TRUE(c.RollbackTransacao());
  EXPECT_EQ(Valor("select SITUACAO from CAC_CONTATO where CONTATO = 70").toString().trimmed(), "A");
  dm->FechaContatoPosVenda(1, 1, 40, QStringLiteral("INTERBASE"), 2);
  EXPECT_EQ(Valor("select SITUACAO from CAC_CONTATO where CONTATO = 70").toString().trimmed(), "F");
  // The closing date carries no time and is the real current day, unlike the processing date of
  // March 2025 that other tests here compare with.
  EXPECT_EQ(Valor("select DTA_FECHAMENTO from CAC_CONTATO where CONTATO = 70").toDateTime(),
            QDateTime(QDate::currentDate(), QTime(0, 0)));
  // A contact without a post-sale contact, or an unknown contact: nothing.
  Banco().Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SITUACAO) values (1, 1, 41, 'A')"});
  dm->FechaContatoPosVenda(1, 1, 41, QStringLiteral("INTERBASE"), 0);
  dm->FechaContatoPosVenda(1, 1, 99, QStringLiteral("INTERBASE"), 0);
  // The one closed row is contact 70 from the steps above; 41 has no CONTATO_POSVENDA and 99 has
  // no row.
  EXPECT_EQ(Valor("select count(*) from CAC_CONTATO where SITUACAO = 'F'").toInt(), 1);
}

// Three open contacts of customer 7 share the phone number: 20 and 21 have origin T and differ by
// area code, while 22 has area code 11 but origin V. Only the origin T contacts may be closed by a
// call.
TEST_F(GeralPosVenda, LigacaoTelefonicaFechaOContatoComUmaProvidencia)
{
  // User 9 must come back twice in the new CAC_PROVIDENCIA row, as USUARIO and as
  // USUARIO_ENCAMINHADO.
  Apl().SetUsuario(9);
  Banco().Executa({
      "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, DDD_1, TELEFONE_1, "
      "FORMA_CONTATO) values (1, 1, 20, 7, 'T', 'A', 11, 987654321, 4)",
      "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, DDD_1, TELEFONE_1, "
      "FORMA_CONTATO) values (1, 1, 21, 7, 'T', 'A', 21, 987654321, 5)",
      "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, DDD_1, TELEFONE_1) values (1, "
      "1, 22, 7, 'V', 'A', 11, 987654321)",
      "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values (1, 1, 20, 3)",
  });
  // Switched on first so that the check after the closing can see it go off.
  dm->SetAtendeLigacao(true);
  dm->SetaLigacaoTelefonica(11, 987654321);
  EXPECT_EQ(dm->DDDLigacaoTelefonica(), 11);
  EXPECT_EQ(dm->NroLigacaoTelefonica(), 987654321);
  // Area code 11 picks contact 20 and leaves 21, which has 21. The 55 is the newly opened contact
  // and appears only in the text of the row written.
  dm->FechaContatoLigacaoTel(1, 1, 7, 55, 11, 987654321, QStringLiteral("Oficina"));
  EXPECT_FALSE(dm->AtendeLigacao());
  EXPECT_EQ(Valor("select SITUACAO from CAC_CONTATO where CONTATO = 20").toString().trimmed(), "F");
  EXPECT_EQ(Valor("select SITUACAO from CAC_CONTATO where CONTATO = 21").toString().trimmed(), "A");
  // The row takes number 4 because contact 20 already had 3, and its FORMA_CONTATO 4 is that of
  // the contact. Joining the columns with || also checks for nulls, since one null would make the
  // whole text null.
  EXPECT_EQ(Valor("select PROVIDENCIA || '|' || USUARIO || '|' || FORMA_CONTATO || '|' || TIPO_PROVIDENCIA || "
                  "SUB_TIPO_PROVIDENCIA || ATIVO_PASSIVO || '|' || USUARIO_ENCAMINHADO || '|' || DES_PROVIDENCIA "
                  "from CAC_PROVIDENCIA where CONTATO = 20 and PROVIDENCIA = 4")
                .toString(),
            "4|9|4|FRP|9|Aberto contato nro. 55 na oficina.");
  // The row is dated with the processing date at midnight, not with the clock.
  EXPECT_EQ(Valor("select DTA_PROVIDENCIA from CAC_PROVIDENCIA where CONTATO = 20 and PROVIDENCIA = 4").toDateTime(),
            QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
  // DDD 0: the area code is left out, the latest phone contact (21) closes; origin X gives no text.
  dm->FechaContatoLigacaoTel(1, 1, 7, 56, 0, 987654321, QStringLiteral("X"));
  EXPECT_EQ(Valor("select SITUACAO from CAC_CONTATO where CONTATO = 21").toString().trimmed(), "F");
  // Contact 21 had no earlier row, so numbering starts at 1. The coalesce is needed because the
  // description may be null, and null joined with || would wipe out the number too.
  EXPECT_EQ(Valor("select PROVIDENCIA || '|' || coalesce(DES_PROVIDENCIA, '') from CAC_PROVIDENCIA where CONTATO = "
                  "21")
                .toString(),
            "1|");
  // Another phone: nothing.
  dm->FechaContatoLigacaoTel(1, 1, 7, 57, 0, 123, QStringLiteral("P"));
  // The three rows are the seeded 3 and the new 4 of contact 20, and row 1 of contact 21; phone
  // 123 added none.
  EXPECT_EQ(Valor("select count(*) from CAC_PROVIDENCIA").toInt(), 3);
  // Contact 22 matched customer, area code and phone in the first call, and its origin V alone
  // kept it open.
  EXPECT_EQ(Valor("select SITUACAO from CAC_CONTATO where CONTATO = 22").toString().trimmed(), "A");

  // No CAC_PARAMETRO row counts as switched off. The row inserted next is seen at once, so this
  // first answer must not be remembered.
  EXPECT_FALSE(dm->UtilizaIntegracaoCentralTelefonica());
  Banco().Executa({"insert into CAC_PARAMETRO (EMPRESA, REVENDA, INTEGRACAO_CENTRAL_TELEFONICA) values (1, 1, 'S')"});
  EXPECT_TRUE(dm->UtilizaIntegracaoCentralTelefonica());
}

// Posting the call's dataset has two effects checked separately: the customer's name goes to
// FAT_CLIENTE, and the typed phone goes to the table for a person or a company, according to
// FISJUR.
TEST_F(GeralPosVenda, TelefoneDaChamadaGravadoNoCliente)
{
  // Company 8 starts with a phone and an area code, so that a later null or new number can only
  // come from the write under test.
  Banco().Executa({"insert into FAT_PESSOA_FISICA (CLIENTE) values (7)",
                   "insert into FAT_PESSOA_JURIDICA (CLIENTE, DDD_LOCADOR, TELEFONE_LOCADOR) values (8, 11, 5555)"});
  TClientDataSet* cds = dm->Cds(QStringLiteral("cdsRealizaChamada"));
  // The call's customer as the call window reads it: the phone typed is no column of the table.
  cds->SetCommandText(
      QStringLiteral("select CLIENTE, FISJUR, NOME, cast(null as varchar(4)) DDD_PESSOA, "
                     "cast(null as varchar(12)) FONE_PESSOA from FAT_CLIENTE where CLIENTE = :CLIENTE"));
  // Plays one call from start to end: resets the customer, reads it again, types name and phone,
  // and posts.
  const auto chama = [&](int iCliente, const char* sFisJur, const QString& sDDD, const QString& sFone) {
    // The name is put back to 'Cliente' each time, so the edit to 'Atendido' is a real change in
    // every call.
    Banco().Executa({QStringLiteral("update or insert into FAT_CLIENTE (CLIENTE, FISJUR, NOME) values (%1, '%2', "
                                    "'Cliente') matching (CLIENTE)")
                         .arg(iCliente)
                         .arg(QString::fromLatin1(sFisJur))});
    cds->Close();
    // The helper runs several times on the same dataset, so the old parameter is dropped before
    // CLIENTE is created again.
    cds->Params().Clear();
    cds->Params().CreateParam(ftInteger, QStringLiteral("CLIENTE")).SetValue(iCliente);
    cds->Open();
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Atendido"));
    cds->FieldByName(QStringLiteral("DDD_PESSOA"))->SetAsString(sDDD);
    cds->FieldByName(QStringLiteral("FONE_PESSOA"))->SetAsString(sFone);
    cds->Post();
    // Nothing may stay pending after Post. This is checked in every call, so it also holds when
    // the phone is refused.
    EXPECT_EQ(cds->ChangeCount(), 0);
  };
  // The switch off: nothing written.
  chama(7, "F", QStringLiteral("31"), QStringLiteral("33334444"));
  EXPECT_TRUE(Valor("select TELEFONE_COMERCIAL from FAT_PESSOA_FISICA where CLIENTE = 7").isNull());
  // The name is saved although the phone was not, so the switch governs the phone alone.
  EXPECT_EQ(Valor("select NOME from FAT_CLIENTE where CLIENTE = 7").toString(), "Atendido");
  // The switch stays on for the rest of the test.
  dm->bPbGravaTelefoneChamada = true;
  chama(7, "F", QStringLiteral("31"), QStringLiteral("33334444"));
  EXPECT_EQ(
      Valor("select DDD_COMERCIAL || '-' || TELEFONE_COMERCIAL from FAT_PESSOA_FISICA where CLIENTE = 7").toString(),
      "31-33334444");
  // A company: the contact person's phone; an empty area code becomes null.
  chama(8, "J", QString(), QStringLiteral("98887777"));
  // The seeded area code was 11, so null shows that the empty text was written and not skipped.
  EXPECT_TRUE(Valor("select DDD_LOCADOR from FAT_PESSOA_JURIDICA where CLIENTE = 8").isNull());
  EXPECT_EQ(Valor("select TELEFONE_LOCADOR from FAT_PESSOA_JURIDICA where CLIENTE = 8").toLongLong(), 98887777);
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  // A typed text that is no phone is refused by the database as a bound value: nothing changes,
  // the user is told and the failure goes to the error log.
  QStringList lLog;
  // The callback keeps the message and the SQL for comparison, and checks that an error text came
  // along. It holds lLog by reference, so the list must exist for as long as calls can reach it.
  dm->GravaLogErro = [&lLog](int, const QString&, const QString& sErro, const QString& sSql, const QString& sMensagem,
                             int, int, const QString&) {
    lLog << sMensagem << sSql;
    EXPECT_FALSE(sErro.isEmpty());
    return true;
  };
  // Pasted into the SQL text, this phone would read as a second assignment and set DDD_LOCADOR to
  // 99. Bound as a parameter it stays one value, which is not a number.
  chama(8, "J", QStringLiteral("11"), QStringLiteral("1', DDD_LOCADOR = '99"));
  // Area code 11 was valid by itself but is not stored either: one update writes both columns, or
  // neither.
  EXPECT_TRUE(Valor("select DDD_LOCADOR from FAT_PESSOA_JURIDICA where CLIENTE = 8").isNull());
  EXPECT_EQ(Valor("select TELEFONE_LOCADOR from FAT_PESSOA_JURIDICA where CLIENTE = 8").toLongLong(), 98887777);
  // The entry at index 0 is read next, so the test must stop if the list is empty.
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            QString::fromUtf8("O telefone informado não foi gravado no cadastro do cliente: [1', DDD_LOCADOR = '99] "
                              "não é um número de telefone."));
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
  // The log receives the statement with its parameter names, not the typed values. The exact
  // comparison has to come before the next refused calls, which could add entries.
  EXPECT_EQ(lLog, QStringList({QString::fromUtf8("Telefone da chamada não gravado no cliente."),
                               "update FAT_PESSOA_JURIDICA set DDD_LOCADOR = :DDD, TELEFONE_LOCADOR = :FONE where "
                               "CLIENTE = :CLIENTE"}));
  // Punctuation or an area code too long are no number either.
  chama(8, "J", QStringLiteral("11"), QStringLiteral("9888-7777"));
  // Here the phone equals the stored one, so only the area code, still null below, can show
  // whether the write was refused.
  chama(8, "J", QStringLiteral("123456"), QStringLiteral("98887777"));
  // One message for each refused call: the first and these two.
  EXPECT_EQ(dialogos.Mensagens.size(), 3);
  EXPECT_TRUE(Valor("select DDD_LOCADOR from FAT_PESSOA_JURIDICA where CLIENTE = 8").isNull());
  // A write the database refuses is told the same way.
  Banco().Executa({"CREATE EXCEPTION E_FONE 'cadastro bloqueado'",
                   "CREATE TRIGGER TR_FONE FOR FAT_PESSOA_FISICA BEFORE UPDATE AS BEGIN EXCEPTION E_FONE; END"});
  // The trigger blocks only FAT_PESSOA_FISICA, so this reaches the phone write with valid numbers
  // and fails there.
  chama(7, "F", QStringLiteral("41"), QStringLiteral("30305050"));
  ASSERT_EQ(dialogos.Mensagens.size(), 4);
  EXPECT_TRUE(dialogos.Mensagens[3].sMensagem.contains("cadastro bloqueado"))
      << dialogos.Mensagens[3].sMensagem.toStdString();
  // The number from the earlier successful call remains, not 41-30305050.
  EXPECT_EQ(
      Valor("select DDD_COMERCIAL || '-' || TELEFONE_COMERCIAL from FAT_PESSOA_FISICA where CLIENTE = 7").toString(),
      "31-33334444");
}

// The lead's age in hours is set against the two limits of the parameter row, 8 and 24: below 8
// gives 1, between them 2, above 24 gives 3.
TEST_F(GeralPosVenda, EstadoDosLeads)
{
  // Replaces the March 2025 processing date, so that it agrees with lead dates counted back from
  // the present.
  Apl().SetDataProcessamento(QDate::currentDate());
  Banco().Executa({"insert into CAC_PARAMETRO (EMPRESA, REVENDA, HORA_ALERTA_INI, HORA_ALERTA_FIM) values (1, 1, 8, "
                   "24)"});
  const QDateTime dtAgora = con.Conexao().DataHora(false, true);
  // Status 5 comes back as it is, although 100 hours is far beyond both limits.
  EXPECT_EQ(dm->BuscaStatusLeads(5, dtAgora.addSecs(-100 * 3600)), 5);
  EXPECT_EQ(dm->BuscaStatusLeads(1, dtAgora.addSecs(-2 * 3600)), 1);
  // Ten hours is past 8 but not 24, so status 1 moves up to 2.
  EXPECT_EQ(dm->BuscaStatusLeads(1, dtAgora.addSecs(-10 * 3600)), 2);
  EXPECT_EQ(dm->BuscaStatusLeads(2, dtAgora.addSecs(-30 * 3600)), 3);
  // Yesterday was a holiday: its 24 hours do not count.
  Banco().Executa({QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values "
                                  "(1, 1, '%1', 'F')")
                       .arg(D(dtAgora.date().addDays(-1)))});
  // Thirty hours less the 24 of the holiday leaves 6, under the limit of 8. The result is 1
  // although 2 was passed in, so a status can also go down.
  EXPECT_EQ(dm->BuscaStatusLeads(2, dtAgora.addSecs(-30 * 3600)), 1);
}

TEST_F(GeralPosVenda, AtendimentosAbertosDoVendedor)
{
  // Contacts 12 and 15 should be found; each other row differs in one condition. With the
  // processing date at 10 March, a validity of 9 March has expired and one of 10 March has not.
  // SITUACAO 0 and 1 both count as open, 2 does not.
  const char* const sAtendimentos[] = {
      "(1, 1, 12, 'O', 0, 10, 100, '2025-03-01')", "(1, 1, 15, 'O', 1, 10, 200, '2025-03-09')",
      "(1, 1, 16, 'O', 2, 10, 100, '2025-03-01')", // closed
      "(1, 1, 17, 'O', 0, 10, 100, '2025-03-10')", // still valid
      "(1, 1, 18, 'O', 0, 11, 100, '2025-03-01')", // another salesperson
      "(1, 1, 19, 'P', 0, 10, 100, '2025-03-01')", // the parts counter
      "(1, 1, 20, 'O', 0, 10, 100, '2025-03-01')", // has its order
  };
  for (const char* s : sAtendimentos)
    Banco().Executa({QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, "
                                    "VENDEDOR, CLIENTE_EMISSAO_NF, DTA_VALIDADE) values ") +
                     QString::fromLatin1(s)});
  // Contact 20 has the same data as 12, and only this order keeps it out of the list.
  Banco().Executa({"insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 1, 20)"});
  QString sContatos;
  // Customer 0 means no filter by customer, so 12 (customer 100) and 15 (customer 200) both come
  // back.
  EXPECT_TRUE(dm->PossuiAtendimentoAberto(1, 1, 10, QStringLiteral("O"), sContatos, 0));
  EXPECT_EQ(sContatos, "12, 15");
  // The text is emptied before each new call, so that the next check can't pass on what an earlier
  // one left.
  sContatos.clear();
  EXPECT_TRUE(dm->PossuiAtendimentoAberto(1, 1, 10, QStringLiteral("O"), sContatos, 200));
  EXPECT_EQ(sContatos, "15");
  sContatos.clear();
  EXPECT_FALSE(dm->PossuiAtendimentoAberto(1, 1, 12, QStringLiteral("O"), sContatos, 0));
  EXPECT_EQ(sContatos, "");
}

// The rescue user is the manager of the given user, provided the manager is linked to the
// dealership asked for; otherwise the answer is 0.
TEST_F(GeralPosVenda, UsuarioDeResgate)
{
  EXPECT_EQ(dm->BuscaUsuarioResgate(1, 1, 5), 0);
  // Only manager 6 gets a dealership link. User 5 has none, so the check must be on the manager.
  Banco().Executa({"insert into GER_USUARIO (USUARIO, GERENTE, ATIVO) values (5, 6, 'S')",
                   "insert into GER_USUARIO (USUARIO, GERENTE, ATIVO) values (6, null, 'S')",
                   "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (6, 1, 2)"});
  EXPECT_EQ(dm->BuscaUsuarioResgate(1, 2, 5), 6);
  EXPECT_EQ(dm->BuscaUsuarioResgate(1, 1, 5), 0); // the manager does not work there
}

// One call returns the day counts, the dates worked out from them and the warranty customer, and
// also stores results in the application object. The steps run in order on the same variables,
// each starting from what the last one left.
TEST_F(GeralPosVenda, ParametrosDaAgenda)
{
  Banco().Executa({"insert into OFI_PARAMETRO (EMPRESA, REVENDA, FABRICANTE, OS_GARANTIA_FABRICA, "
                   "AGENDA_DIAS_LEMBRAR, AGENDA_DIAS_PREAGENDA, AGENDA_DIAS_TOLER_PRE, AGENDA_DIAS_TOLER_LEM) values "
                   "(1, 1, 77, 'S', 2, 0, 40, -1)"});
  // Only ten working days after the processing date.
  Calendario(1, 1, QDate(2025, 3, 11), QDate(2025, 3, 24), DiaSemana);
  // An old date with an odd time, easy to recognise when the failed call hands it back unchanged.
  Apl().SetDataLembrar(QDateTime(QDate(2020, 1, 1), QTime(8, 30)));
  int iCliente = 0, iLembrar = 0, iPre = 0, iTolPre = 0, iTolLem = 0;
  bool bBuscar = true;
  QDateTime dLembrar, dPre, dTolPre, dTolLem;
  dm->AtualizaParametros(iCliente, iLembrar, iPre, iTolPre, iTolLem, bBuscar, dLembrar, dPre, dTolPre, dTolLem);
  EXPECT_FALSE(bBuscar);
  EXPECT_EQ(Mensagens(), QStringList{QString::fromUtf8("O calendário para o próximo mês não está cadastrado.\rAcesse o "
                                                       "menu: Configuração > Cadastros > Calendário, e inclua os dados "
                                                       "solicitados.")});
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtInformation);
  EXPECT_EQ(dLembrar, QDateTime(QDate(2020, 1, 1), QTime(8, 30)));
  EXPECT_EQ(iCliente, 77);
  EXPECT_EQ(Apl().ClienteOSGarantiaFabrica(), 77);
  // The counts and the customer are filled in even though the dates could not be worked out.
  EXPECT_EQ((std::vector<int>{iLembrar, iPre, iTolPre, iTolLem}), (std::vector<int>{2, 0, 40, -1}));

  // A full calendar: the 2nd working day; 0 repeats it; 40 is past the list, so its last day.
  Calendario(1, 1, QDate(2025, 3, 25), QDate(2025, 4, 30), DiaSemana);
  // The failed call left this false, so it is set again before the next one.
  bBuscar = true;
  dm->AtualizaParametros(iCliente, iLembrar, iPre, iTolPre, iTolLem, bBuscar, dLembrar, dPre, dTolPre, dTolLem);
  EXPECT_TRUE(bBuscar);
  // After 10 March the working days are 11 and 12, so a count of 2 gives the 12th.
  EXPECT_EQ(dLembrar, QDate(2025, 3, 12).startOfDay());
  EXPECT_EQ(dPre, QDate(2025, 3, 12).startOfDay());
  // Monday to Friday from 11 March to 30 April makes 37 days, fewer than the 40 asked for, so the
  // last one is taken.
  EXPECT_EQ(dTolPre, QDate(2025, 4, 30).startOfDay());
  // A count of -1 ends on the same day as the date before it.
  EXPECT_EQ(dTolLem, QDate(2025, 4, 30).startOfDay());
  EXPECT_EQ(Apl().DataToleranciaPre(), QDate(2025, 4, 30).startOfDay());
  // Without the factory-warranty switch there is no warranty customer.
  Banco().Executa({"update OFI_PARAMETRO set OS_GARANTIA_FABRICA = 'N', AGENDA_DIAS_LEMBRAR = 0"});
  // A count of 0 takes the workstation's date and time, and the dates after it repeat it.
  const QDateTime dAntes = QDateTime::currentDateTime().addMSecs(-1000);
  dm->AtualizaParametros(iCliente, iLembrar, iPre, iTolPre, iTolLem, bBuscar, dLembrar, dPre, dTolPre, dTolLem);
  const QDateTime dDepois = QDateTime::currentDateTime().addMSecs(1000);
  // The variable still held 77 from the calls before, so 0 shows that it is overwritten and not
  // just left alone.
  EXPECT_EQ(iCliente, 0);
  EXPECT_TRUE(dLembrar >= dAntes && dLembrar <= dDepois) << dLembrar.toString().toStdString();
  EXPECT_EQ(dPre, dLembrar);
  EXPECT_EQ(Apl().DataLembrar(), dLembrar);
}

// A reminder date is its working day at midnight, also on the day whose midnight summer time
// skipped in America/Sao_Paulo (4 Nov 2018).
TEST_F(GeralPosVenda, DataDaAgendaAMeiaNoiteNoInicioDoHorarioDeVerao)
{
  // The zone must be in force before any date is built, and the object lives until the test ends.
  const TFusoDoProcesso fuso("America/Sao_Paulo");
  Banco().Executa({"insert into OFI_PARAMETRO (EMPRESA, REVENDA, AGENDA_DIAS_LEMBRAR) values (1, 1, 2)"});
  Apl().SetDataProcessamento(QDate(2018, 11, 2));
  // Every day is marked N, weekends included, so the second day after Friday 2 November is Sunday
  // the 4th, the day under test.
  Calendario(1, 1, QDate(2018, 11, 3), QDate(2018, 11, 30), [](const QDate&) { return QStringLiteral("N"); });
  int iCliente = 0, iLembrar = 0, iPre = 0, iTolPre = 0, iTolLem = 0;
  bool bBuscar = true;
  QDateTime dLembrar, dPre, dTolPre, dTolLem;
  dm->AtualizaParametros(iCliente, iLembrar, iPre, iTolPre, iTolLem, bBuscar, dLembrar, dPre, dTolPre, dTolLem);
  ASSERT_TRUE(bBuscar);
  EXPECT_EQ(dLembrar.date(), QDate(2018, 11, 4));
  // Date and time are compared apart from startOfDay(), which on this day gives 01:00 and would
  // hide a shifted hour.
  EXPECT_EQ(dLembrar.time(), QTime(0, 0));
}

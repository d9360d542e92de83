/*
 * Exercises the customer contact functions against a database: text messages, follow-ups, working
 * days, visits, month closing, service order reopening and lead records. A test inserts its rows
 * with Executa, calls the module through Funcoes(), then checks the answers or reads the tables
 * back with Linhas and Valor. Linhas gives one text per row with the fields joined by "|", so an
 * empty field shows as nothing between two bars. SetUp supplies a message template, the message
 * parameters and customer 10 before every test. Tests that depend on today's date set the
 * processing date before the call under test.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

namespace {

class Crm : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    // The data is chosen for its edges: the customer's name starts with a blank and contains a
    // quote, and the template has tags in the middle of the text. Template 7 is the one named for
    // the opening of a service order, and internal orders are on while external ones are off.
    Executa({u"insert into CAC_TEXTO_CARTA (EMPRESA, TEXTO_CARTA, TEXTO) values (1, 7,"
             " 'Ola <PRIMEIRO NOME CLIENTE>, sua O.S. <NRO OS> foi aberta. <MODELO> & cia')"_qs,
             u"insert into CAC_PARAMETRO (EMPRESA, REVENDA, ENVIAR_MENSAGEM_SMS, SMS_ABERTURA_OS,"
             " SMS_ABERTURA_OS_CARTA, SMS_OS_INTERNA, SMS_OS_EXTERNA, TIPO_CONTATO_SMS, PAIS_CELULAR_PADRAO)"
             " values (1, 1, 'S', 'S', 7, 'S', 'N', 4, 55)"_qs,
             u"insert into FAT_CLIENTE (CLIENTE, NOME, ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR)"
             " values (10, ' Maria O''Hara Silva ', 'S', 55, 41, 999887766)"_qs});
  }
};

} // namespace

TEST_F(Crm, MensagemSmsPreenchidaEGravadaComoContato)
{
  // Starting at -1 makes an output that was not filled visible.
  int iPais = -1, iDDD = -1, iCelular = -1;
  EXPECT_TRUE(Funcoes().SMSCliente(10, iPais, iDDD, iCelular));
  EXPECT_EQ(iCelular, 999887766);
  // I on, E off: E is tested after I, so the order type "IE" is off.
  EXPECT_TRUE(Funcoes().SMSConfigurado(1, 1, u"A"_qs, u"I"_qs));
  EXPECT_FALSE(Funcoes().SMSConfigurado(1, 1, u"A"_qs, u"IE"_qs));
  EXPECT_FALSE(Funcoes().SMSConfigurado(1, 1, u"M"_qs, QString()));

  // The order number text carries a quote and a semicolon and must reach the table as plain text;
  // if it ended the SQL literal early, the insert would break. The country is passed as 0. ASSERT
  // is used because the rest of the test works on the contact created here.
  ASSERT_TRUE(Funcoes().GeraContatoSMS(10, 0, 41, 999887766, u"A"_qs, u"123'; drop table X"_qs, false, u"I"_qs, 123, 0,
                                       0, 0, 0, 0, u"9BW"_qs, QString()))
      << Mensagens().join(u'|').toStdString();
  // The country 0 was replaced by 55, and contact type 4 comes from CAC_PARAMETRO. The name is
  // trimmed and cut to its first word. <MODELO> has no value here, so it leaves two blanks before
  // "& cia". The last field, STATUS_SMS, is still empty, which marks the message as waiting.
  EXPECT_EQ(Linhas(u"select DES_CONTATO, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, TIPO_SMS, ORIGEM, NRO_OS, CHASSI,"
                   " TIPO_CONTATO, STATUS_SMS from CAC_CONTATO"_qs),
            QStringList{u"Ola Maria, sua O.S. 123'; drop table X foi aberta.  & cia|55|41|A|A|123|9BW|4|"_qs});

  // Missing template: the warning, nothing written.
  EXPECT_FALSE(Funcoes().GeraContatoSMS(10, 0, 41, 1, u"P"_qs, QString(), false, QString(), 0, 0, 0, 0, 0, 0, QString(),
                                        QString()));
  EXPECT_EQ(Valor(u"select count(*) from CAC_CONTATO"_qs).toInt(), 1);

  // The waiting message goes to the library's provider, which marks it sent.
  pBiblioteca->ProvedoresSMS[u"TESTE"_qs] = [](const TFuncoesGerais01::TMensagemSMS& m) {
    EXPECT_EQ(m.sDestino, u"5541999887766"_qs);
    return u"id-1"_qs;
  };
  // The module numbered the contact itself, so the number is read back rather than assumed.
  const int iContato = Valor(u"select CONTATO from CAC_CONTATO"_qs).toInt();
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, iContato, u"teste"_qs),
            QStringLiteral("Mensagem SMS enviada (contato %1).").arg(iContato));
  // After sending, the status is E and the SMS column holds a key made of C, company, dealership
  // and contact, followed by the provider's identifier.
  EXPECT_EQ(Linhas(u"select STATUS_SMS, SMS from CAC_CONTATO"_qs),
            QStringList{QStringLiteral("E|C1.1.%1 id-1").arg(iContato)});
  // Repeating the call for the same contact reports it as already sent, which relies on the status
  // saved by the first call.
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, iContato, u"teste"_qs),
            QStringLiteral("Mensagem SMS já enviada (contato %1).").arg(iContato));
}

// Text message and e-mail follow-ups share one numbering within a contact: the message takes 1 and
// the e-mail takes 2. The e-mail leaves TIPO_SMS empty, and the two differ in ATIVO_PASSIVO.
TEST_F(Crm, ProvidenciasNumeradasPorContato)
{
  Executa({u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 5, 10)"_qs});
  const QDateTime dt(QDate(2025, 3, 1), QTime(10, 0));
  EXPECT_TRUE(Funcoes().GravaProvidenciaSMS(1, 1, 5, 10, 55, 41, 9, 2, dt, u"a"_qs, u"A"_qs));
  EXPECT_TRUE(Funcoes().GravaProvidenciaEmail(1, 1, 5, 10, 0, 3, dt, u"b"_qs));
  EXPECT_EQ(Linhas(u"select PROVIDENCIA, ATIVO_PASSIVO, TIPO_SMS from CAC_PROVIDENCIA order by PROVIDENCIA"_qs),
            (QStringList{u"1|P|A"_qs, u"2|A|"_qs}));
}

TEST_F(Crm, ProximoDiaUtilSegueOCalendarioEParaNoFim)
{
  // Mon 03/03/2025 .. Sun 09/03/2025; Wednesday a holiday, Saturday a half day.
  const char* const Dias[] = {"2025-03-03 N", "2025-03-04 N", "2025-03-05 F", "2025-03-06 N",
                              "2025-03-07 N", "2025-03-08 1", "2025-03-09 F", "2025-03-10 N"};
  QStringList l;
  for (const char* s : Dias) {
    // Ten characters of date, a blank, then the day type from position 11: "2025-03-08 1" gives 8
    // March with type 1.
    const QString t = QLatin1String(s);
    l << u"insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '%1', '%2')"_qs
             .arg(t.left(10), t.mid(11));
  }
  Executa(l);
  // Starts from midnight and compares the date alone. The arguments are the quantity, the first
  // day, whether Saturdays count, whether half days count, and whether to walk calendar days
  // instead of working days. The start day itself is not counted.
  const auto Proximo = [&](int iQtd, const QDate& d, bool bSabado, bool bMeio, bool bCorridos) {
    return Funcoes().ProximoDiaUtil(1, 1, iQtd, QDateTime(d, QTime(0, 0)), bSabado, bMeio, bCorridos).date();
  };
  // Working days: three after Monday skip the holiday.
  EXPECT_EQ(Proximo(3, QDate(2025, 3, 3), true, true, false), QDate(2025, 3, 7));
  // Every day of a quantity above 1 is counted: the Saturday half day when half days or
  // Saturdays count.
  EXPECT_EQ(Proximo(2, QDate(2025, 3, 6), false, true, false), QDate(2025, 3, 8));
  // With both flags off the half-day Saturday is passed over as well: Friday the 7th is one,
  // Sunday is a day off, and Monday the 10th is two.
  EXPECT_EQ(Proximo(2, QDate(2025, 3, 6), false, false, false), QDate(2025, 3, 10));
  // One of the two flags is enough for the Saturday to count, so the second day is the 8th.
  EXPECT_EQ(Proximo(2, QDate(2025, 3, 6), true, false, false), QDate(2025, 3, 8));
  // Friday is one, Saturday two, and Monday the 10th three, because Sunday is type F.
  EXPECT_EQ(Proximo(3, QDate(2025, 3, 6), true, true, false), QDate(2025, 3, 10));
  EXPECT_EQ(Proximo(2, QDate(2025, 3, 6), true, true, false), QDate(2025, 3, 8));
  // Calendar days from Friday: Saturday a half day not counted, the next counted day.
  EXPECT_EQ(Proximo(1, QDate(2025, 3, 7), false, false, true), QDate(2025, 3, 10));
  // With the flags on, the half day is accepted and the walk stops on Saturday, one day after the
  // start.
  EXPECT_EQ(Proximo(1, QDate(2025, 3, 7), true, true, true), QDate(2025, 3, 8));
  // The calendar ends: an error, not an endless walk.
  EXPECT_THROW(Proximo(5, QDate(2025, 3, 6), true, true, false), EDatabaseError);
  // The 10th is the last row of the calendar, so even a single calendar day beyond it has no row
  // to land on. In the call above, the 7th, the 8th and the 10th give only three of the five days.
  EXPECT_THROW(Proximo(1, QDate(2025, 3, 10), true, true, true), EDatabaseError);
  // The 8th of March is stored as a half day. The April date has no calendar row, and this
  // function answers False for it instead of raising an error.
  EXPECT_TRUE(Funcoes().DiaMeioExpediente(QDateTime(QDate(2025, 3, 8), QTime())));
  EXPECT_FALSE(Funcoes().DiaMeioExpediente(QDateTime(QDate(2025, 4, 8), QTime())));
  // A region filter that is no plain comparison is refused.
  EXPECT_THROW(Funcoes().ObtemQtdDiasProximaVisita(1, 1, 3, 1, u"= 'SUL' or 1=1"_qs), EDatabaseError);
  // The same comparison without the added condition is accepted.
  EXPECT_EQ(Funcoes().ObtemQtdDiasProximaVisita(1, 1, 3, 1, u"= 'SUL'"_qs), 0);
}

TEST_F(Crm, FrequenciasDosProgramasSaoDaRevendaAtual)
{
  Executa({u"insert into FOR_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_LEADS, FREQUENCIA_SEIS, FREQUENCIA_AGENDA)"
           " values (1, 1, 15, 30, 45)"_qs,
           u"insert into CUM_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_IMP, FREQUENCIA_ENV) values (1, 1, 5, 6)"_qs});
  // The arguments 9, 9 have no row in FOR_PARAMETRO, yet the answer is 15: the row of the current
  // dealership, 1/1, is used.
  EXPECT_EQ(Funcoes().BuscaFrequenciaFordFacil(9, 9), 15);
  EXPECT_EQ(Funcoes().BuscaFrequenciaFordSEIS(1, 1), 30);
  EXPECT_EQ(Funcoes().BuscaFrequenciaAgendaFord(1, 1), 45);
  // The first argument selects the column: 0 reads FREQUENCIA_IMP (5) and 2 reads FREQUENCIA_ENV
  // (6).
  EXPECT_EQ(Funcoes().BuscaFrequenciaPartnet(0, 1, 1), 5);
  EXPECT_EQ(Funcoes().BuscaFrequenciaPartnet(2, 1, 1), 6);
  // No value was stored for this frequency, and the answer is 0 rather than an error.
  EXPECT_EQ(Funcoes().BuscaFrequenciaAgendaRemessa(1, 1), 0);
}

TEST_F(Crm, ReaberturaDaOrdemDeServico)
{
  // Operation 77 is a finished invoice of contact 5, but it has no row in FAT_MOVIMENTO_SERVICO,
  // so it does not count as a service invoice in the first call.
  Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, STATUS, FATOPERACAO, CONTATO, TIPO_OS, TIPO_NF_OS, DTA_PROCESSAMENTO)"
           " values (1, 1, 100, '1', 'S21', 1, 'F', 77, 5, 'E', 'NFS', '2025-01-01 10:00:00')"_qs,
           u"insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SERVICO_EXTERNO)"
           " values (1, 1, 900, 5, 9)"_qs});
  QString sTipoOS, sTipoNF, sSolicitacoes;
  // The call must overwrite this -1: with nothing found the contact comes back as 0, so a caller
  // cannot mistake an old value for a result.
  int iContato = -1;
  // No service invoice of the type: True, nothing filled.
  EXPECT_TRUE(Funcoes().DeveReabrirOS(77, sTipoOS, sTipoNF, iContato, sSolicitacoes));
  EXPECT_EQ(sTipoOS, QString());
  EXPECT_EQ(iContato, 0);
  // The latest service invoice cancelled: True with everything filled; issued: False.
  Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, STATUS, FATOPERACAO, CONTATO, TIPO_OS, TIPO_NF_OS, DTA_PROCESSAMENTO)"
           " values (1, 1, 101, '1', 'S22', 1, 'C', 78, 5, 'E', 'NFS', '2025-01-02 10:00:00')"_qs,
           u"insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, SEQUENCIA) values (1, 1, 101, '1', 'S22', 1, 1)"_qs});
  // The question is still asked for operation 77, while the cancelled invoice 101 belongs to
  // operation 78. What joins them is contact 5 with the same order type E and invoice type NFS,
  // and 101 is the later of the two by DTA_PROCESSAMENTO.
  EXPECT_TRUE(Funcoes().DeveReabrirOS(77, sTipoOS, sTipoNF, iContato, sSolicitacoes));
  EXPECT_EQ(sTipoOS, u"E"_qs);
  EXPECT_EQ(sTipoNF, u"NFS"_qs);
  EXPECT_EQ(iContato, 5);
  // Only the status of invoice 101 changes, from C to F, so this alone turns the answer to False.
  Executa({u"update FAT_MOVIMENTO_CAPA set STATUS = 'F' where NUMERO_NOTA_FISCAL = 101"_qs});
  EXPECT_FALSE(Funcoes().DeveReabrirOS(77, sTipoOS, sTipoNF, iContato, sSolicitacoes));
  // An invoice that is not finished.
  EXPECT_FALSE(Funcoes().DeveReabrirOS(12345, sTipoOS, sTipoNF, iContato, sSolicitacoes));
}

TEST_F(Crm, LembreteDoAgendamentoEEntregaDoVeiculo)
{
  geral.CreateCallback();
  // Both the reminder check and the delivery date below are measured from this day, so it has to
  // be set before the messages are created.
  con.Apl().SetDataProcessamento(QDate(2025, 3, 3));
  Executa(
      {u"insert into CAC_TEXTO_CARTA (EMPRESA, TEXTO_CARTA, TEXTO) values (1, 8, 'Agendado para <DTA AGENDAMENTO>')"_qs,
       u"insert into CAC_TEXTO_CARTA (EMPRESA, TEXTO_CARTA, TEXTO) values (1, 9,"
       " '<NOME CLIENTE>, seu <MODELO> foi entregue por <NOME CONSULTOR>')"_qs,
       u"update CAC_PARAMETRO set SMS_AGENDA_CARTA = 8, SMS_AGENDA_TEMPO = 2, SMS_ENTREGA_VEI_CARTA = 9,"
       " SMS_ENTREGA_HORA = '18:30:00'"_qs,
       u"insert into GER_USUARIO (USUARIO, NOME) values (7, 'Joao Vendedor')"_qs,
       u"insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO) values (1, 'KA', 'KA SE 1.0')"_qs,
       u"insert into VEI_VEICULO (EMPRESA, VEICULO, MODELO) values (1, 33, 'KA')"_qs,
       u"insert into VEI_AGENDA_ENTREGA (EMPRESA, REVENDA, PROPOSTA, USUARIO, VEICULO) values (1, 1, 44, 7, 33)"_qs});
  // An appointment two days ahead at 09:00: the message and its reminder at 07:00.
  ASSERT_TRUE(Funcoes().GeraContatoSMS(10, 0, 41, 9, u"G"_qs, u"05/03/2025 09:00:00"_qs, false, QString(), 0, 0, 0, 0,
                                       0, 0, QString(), QString()))
      << Mensagens().join(u'|').toStdString();
  // Ordering by date puts the message first and the reminder second, because the reminder is dated
  // on the day of the appointment. It repeats the text behind "Lembrete: ".
  EXPECT_EQ(Linhas(u"select DES_CONTATO from CAC_CONTATO order by DTA_CONTATO"_qs),
            (QStringList{u"Agendado para 05/03/2025 09:00:00"_qs, u"Lembrete: Agendado para 05/03/2025 09:00:00"_qs}));
  // SMS_AGENDA_TEMPO is 2, so 09:00 less two hours gives 07:00 on 5 March, the latest date in the
  // table.
  EXPECT_EQ(Valor(u"select max(DTA_CONTATO) from CAC_CONTATO"_qs).toDateTime(),
            QDateTime(QDate(2025, 3, 5), QTime(7, 0)));
  // An appointment whose reminder time has passed: no reminder.
  ASSERT_TRUE(Funcoes().GeraContatoSMS(10, 0, 41, 9, u"G"_qs, u"03/03/2025 00:30:00"_qs, false, QString(), 0, 0, 0, 0,
                                       0, 0, QString(), QString()));
  // Two hours before 00:30 on 3 March is 22:30 on the 2nd, earlier than the processing date. Just
  // the message is added to the two contacts from before, which makes three.
  EXPECT_EQ(Valor(u"select count(*) from CAC_CONTATO"_qs).toInt(), 3);

  // Delivery: the next day at the configured hour, with the first words of the names.
  Executa({u"delete from CAC_CONTATO"_qs});
  // Proposal 44 leads through VEI_AGENDA_ENTREGA to user 7 and vehicle 33, which supply the
  // consultant and the model for template 9.
  ASSERT_TRUE(Funcoes().GeraContatoSMS(10, 0, 41, 9, u"T"_qs, QString(), false, QString(), 0, 0, 1, 1, 44, 0, QString(),
                                       QString()));
  EXPECT_EQ(Linhas(u"select DES_CONTATO, TIPO_SMS from CAC_CONTATO"_qs),
            QStringList{u"Maria, seu KA foi entregue por Joao|T"_qs});
  // The processing date is 3 March, so the next day at SMS_ENTREGA_HORA is 4 March at 18:30.
  EXPECT_EQ(Valor(u"select DTA_CONTATO from CAC_CONTATO"_qs).toDateTime(), QDateTime(QDate(2025, 3, 4), QTime(18, 30)));

  // The waiting messages: the contact and a follow-up with a number; sent ones are left out.
  const int iContato = Valor(u"select CONTATO from CAC_CONTATO"_qs).toInt();
  // The follow-up uses number 8 while its contact uses 9, so the two destinations can be told
  // apart below: 55418 and 55419.
  ASSERT_TRUE(Funcoes().GravaProvidenciaSMS(1, 1, iContato, 10, 55, 41, 8, 2, QDateTime(QDate(2025, 3, 3), QTime(9, 0)),
                                            u"oi"_qs, u"M"_qs));
  // This sets the SQL behind cdsEnviaSMS, so it has to run before the parameters are filled and
  // the data set is opened.
  Funcoes().SetSQLsdsEnviaSMS();
  TClientDataSet* cds = Funcoes().Cds(u"cdsEnviaSMS"_qs);
  // All four parameters take 1, so their order makes no difference here.
  for (int i = 0; i < 4; ++i)
    cds->Params()[i].SetValue(1);
  cds->Open();
  QStringList l;
  for (cds->First(); !cds->Eof(); cds->Next())
    l << cds->FieldByName(u"ORIGEM"_qs)->AsString() + u'|' + cds->FieldByName(u"DES_ORIGEM"_qs)->AsString().trimmed() +
             u'|' + cds->FieldByName(u"DESTINO_SMS"_qs)->AsString() + u'|' +
             cds->FieldByName(u"PROVIDENCIA"_qs)->AsString();
  cds->Close();
  // Sorting makes the comparison independent of the order in which the query returns its rows. The
  // contact's own message carries follow-up number 0.
  l.sort();
  EXPECT_EQ(l, (QStringList{u"C|Contato|55419|0"_qs, u"P|Providência|55418|1"_qs}));
}

TEST_F(Crm, VisitasAlemDoMaximoPassamAoProximoDia)
{
  geral.CreateCallback();
  // User 7 may have three visits a day. User 8 leaves QTD_VISITAS_DIA null, for the last case of
  // the test.
  QStringList l{u"insert into GER_USUARIO (USUARIO, NOME, QTD_VISITAS_DIA) values (7, 'Vendedor', 3)"_qs,
                u"insert into GER_USUARIO (USUARIO, NOME) values (8, 'Sem limite')"_qs};
  for (const char* s : {"2025-03-03 N", "2025-03-04 N", "2025-03-05 N", "2025-03-08 1", "2025-03-10 N"})
    l << u"insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '%1', '%2')"_qs
             .arg(QLatin1String(s).left(10), QLatin1String(s).mid(11));
  // Five visits on Monday; propensities: none, 1, 2, 3, 4.
  for (int c = 1; c <= 5; ++c) {
    // Contact c gets an interest with POSSIBILIDADE_FECHAR c - 1, and contact 1 gets no interest
    // at all, so the order in which visits give way can be read from the contact numbers.
    l << u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SITUACAO, ORIGEM, TIPO_FROTA,"
         " USUARIO_ENCAMINHADO_ORIGINAL, DTA_CONTATO) values (1, 1, %1, 'A', 'V', 1, 7, '2025-03-03 09:00:00')"_qs.arg(
             c);
    if (c > 1)
      l << u"insert into CAC_INTERESSE (EMPRESA, REVENDA, CONTATO, INTERESSE, POSSIBILIDADE_FECHAR)"
           " values (1, 1, %1, 1, %2)"_qs.arg(c)
               .arg(c - 1);
  }
  Executa(l);
  EXPECT_TRUE(Funcoes().AjustaVisitas(QDateTime(QDate(2025, 3, 3), QTime(0, 0)), 7, true, true, false, 0, 0))
      << Mensagens().join(u'|').toStdString();
  // Five visits against a maximum of three leave two to move. Contact 1 without a propensity and
  // contact 2 with propensity 1 go to Tuesday the 4th, while those with 2, 3 and 4 keep Monday.
  EXPECT_EQ(Linhas(u"select CONTATO, cast(DTA_CONTATO as date) from CAC_CONTATO order by CONTATO"_qs),
            (QStringList{u"1|2025-03-04"_qs, u"2|2025-03-04"_qs, u"3|2025-03-03"_qs, u"4|2025-03-03"_qs,
                         u"5|2025-03-03"_qs}));
  // A half day holds half the maximum: one of the two stays on Saturday.
  Executa({u"update CAC_CONTATO set DTA_CONTATO = '2025-03-08 10:00:00' where CONTATO in (1, 2)"_qs});
  EXPECT_TRUE(Funcoes().AjustaVisitas(QDateTime(QDate(2025, 3, 8), QTime(0, 0)), 7, true, true, false, 0, 0));
  // Half of three is cut down to one. Contact 2 has a propensity and stays, and contact 1 moves to
  // Monday the 10th, the next date in the calendar.
  EXPECT_EQ(Linhas(u"select CONTATO, cast(DTA_CONTATO as date) from CAC_CONTATO where CONTATO in (1, 2)"
                   " order by CONTATO"_qs),
            (QStringList{u"1|2025-03-10"_qs, u"2|2025-03-08"_qs}));
  // A salesperson without a daily maximum.
  EXPECT_FALSE(Funcoes().AjustaVisitas(QDateTime(QDate(2025, 3, 3), QTime(0, 0)), 8, true, true, false, 0, 0));
  // value(0) gives an empty text when the list is empty, so a missing message fails the comparison
  // instead of reading past the end.
  EXPECT_EQ(Mensagens().value(0),
            u"[Erro 2441] Não foi possível obter a quantidade de visitas diárias do usuário [8]!"_qs);
}

TEST_F(Crm, ContatosAbertosNoFechamentoDoMes)
{
  // The contact belongs to company 2 and is dated the 10th, before the closing period. That lets
  // the test separate the contact's own date from the date of its follow-up.
  Executa(
      {u"insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, ULTIMO_DIA)"
       " values (1, 1, '2025-03-27', 'N', 'S')"_qs,
       u"insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-28', 'N')"_qs,
       u"insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-29', 'F')"_qs,
       u"insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-31', 'N')"_qs,
       u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SITUACAO, USUARIO_ENCAMINHADO, TIPO_SISTEMATICA,"
       " DTA_CONTATO) values (2, 1, 1, 'A', 7, 'FROTA', '2025-03-10 10:00:00')"_qs,
       u"insert into CAC_INTERESSE (EMPRESA, REVENDA, CONTATO, INTERESSE, POSSIBILIDADE_FECHAR)"
       " values (2, 1, 1, 1, 2)"_qs});
  // The closing period runs from the 27th to the 28th (the day off ends it).
  con.Apl().SetDataProcessamento(QDate(2025, 3, 28));
  // The 28th lies inside the period, so the open contact of user 7 is reported although it is
  // older than the period.
  EXPECT_TRUE(Funcoes().VerificaContatos(3, 2025, 7, u"FROTA"_qs));
  con.Apl().SetDataProcessamento(QDate(2025, 4, 2));
  // On 2 April the period has passed, and the same open contact no longer gives True by itself.
  EXPECT_FALSE(Funcoes().VerificaContatos(3, 2025, 7, u"FROTA"_qs));
  // An open follow-up dated in the period counts for its contact, of any company.
  Executa({u"insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA)"
           " values (2, 1, 1, 1, '2025-03-28 10:00:00')"_qs});
  // The processing date is still 2 April, so True now comes from the follow-up of the 28th. The
  // next call differs in the contact's TIPO_SISTEMATICA alone, and that is enough to exclude it.
  EXPECT_TRUE(Funcoes().VerificaContatos(3, 2025, 7, u"FROTA"_qs));
  EXPECT_FALSE(Funcoes().VerificaContatos(3, 2025, 7, u"OUTRA"_qs));
}

TEST_F(Crm, ExistenciaDeInteresseProvidenciaELeadDoContato)
{
  // The follow-up sits in 1/2 and the lead in 2/1, so exchanging company and dealership in a query
  // would make the checks below fail.
  Executa({u"insert into CAC_INTERESSE (EMPRESA, REVENDA, CONTATO, INTERESSE) values (1, 1, 3, 5)"_qs,
           u"insert into CAC_INTERESSE (EMPRESA, REVENDA, CONTATO, INTERESSE) values (1, 1, 3, 6)"_qs,
           u"insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values (1, 2, 3, 1)"_qs,
           u"insert into CAC_CONTATO_LEAD (EMPRESA, REVENDA, CONTATO) values (2, 1, 3)"_qs});
  TdmFuncoesGerais& f = Funcoes();
  // Two interests answer once; each table is searched by company, dealership and contact.
  EXPECT_TRUE(f.ExisteInteresse(1, 1, 3));
  EXPECT_FALSE(f.ExisteInteresse(1, 1, 4));
  EXPECT_FALSE(f.ExisteInteresse(1, 2, 3));
  EXPECT_TRUE(f.ExisteProvidencia(1, 2, 3));
  EXPECT_FALSE(f.ExisteProvidencia(1, 1, 3));
  EXPECT_TRUE(f.ExisteContatoLead(2, 1, 3));
  EXPECT_FALSE(f.ExisteContatoLead(1, 1, 3));
}

TEST_F(Crm, ContatosDoProgramaDeLeads)
{
  // Makes 9 March "yesterday", so the contacts and follow-ups of the 9th and 10th fall inside the
  // search.
  con.Apl().SetDataProcessamento(QDate(2025, 3, 10));
  Executa(
      {u"insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 3, 'V')"_qs,
       u"insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 4, 'O')"_qs,
       // 1: proposal cancelled without a maker order; 2: the same with one; 3: three follow-ups
       // since yesterday, no proposal, an interest; 4: workshop department; 5: already recorded.
       u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, DTA_CONTATO, ORIGEM)"
       " values (1, 1, 1, 3, '2025-03-09 08:00:00', 'E')"_qs,
       u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, DTA_CONTATO, ORIGEM)"
       " values (1, 1, 2, 3, '2025-03-10 08:00:00', 'E')"_qs,
       u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, DTA_CONTATO, ORIGEM)"
       " values (1, 1, 3, 3, '2025-01-01 08:00:00', 'E')"_qs,
       u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, DTA_CONTATO, ORIGEM)"
       " values (1, 1, 4, 4, '2025-03-10 08:00:00', 'T')"_qs,
       u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, DTA_CONTATO, ORIGEM)"
       " values (1, 1, 5, 3, '2025-03-10 08:00:00', 'T')"_qs,
       u"insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, VEICULO, SITUACAO) values (1, 1, 11, 1, 91, '8')"_qs,
       u"insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, VEICULO, SITUACAO, PEDIDO_FORD)"
       " values (1, 1, 12, 2, 92, '8', 'P-12')"_qs,
       u"insert into CAC_INTERESSE (EMPRESA, REVENDA, CONTATO, INTERESSE) values (1, 1, 3, 5)"_qs,
       u"insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA)"
       " values (1, 1, 3, 1, '2025-03-09 10:00:00')"_qs,
       u"insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA)"
       " values (1, 1, 3, 2, '2025-03-09 11:00:00')"_qs,
       u"insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA)"
       " values (1, 1, 3, 3, '2025-03-10 11:00:00')"_qs,
       u"insert into FOR_FORD_FACIL (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, TIPO_REMESSA, SITUACAO)"
       " values (1, 1, 5, 0, 'XX', 3)"_qs});
  // Gives its result only through FOR_FORD_FACIL, which it also consults for contacts already
  // recorded.
  Funcoes().PesquisaContatosFordFacil();
  // Contact 2 gives one row with its proposal and vehicle. Contact 3 dates from January but enters
  // through its follow-ups, one row each with interest 5. Contacts 1 and 4 are absent, one for
  // lack of PEDIDO_FORD and the other for its department. Contact 5 keeps its single old row, with
  // situation 3 where new rows have 0.
  EXPECT_EQ(Linhas(u"select CONTATO, PROVIDENCIA, TIPO_REMESSA, INTERESSE, PROPOSTA, VEICULO, SITUACAO"
                   " from FOR_FORD_FACIL order by CONTATO, PROVIDENCIA"_qs),
            (QStringList{u"2|0|CA||12|92|0"_qs, u"3|1|FL|5|||0"_qs, u"3|2|FL|5|||0"_qs, u"3|3|FL|5|||0"_qs,
                         u"5|0|XX||||3"_qs}));
}

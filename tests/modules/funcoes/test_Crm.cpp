#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

namespace {

class Crm : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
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
  int iPais = -1, iDDD = -1, iCelular = -1;
  EXPECT_TRUE(Funcoes().SMSCliente(10, iPais, iDDD, iCelular));
  EXPECT_EQ(iCelular, 999887766);
  // I on, E off: E is tested after I, so the order type "IE" is off.
  EXPECT_TRUE(Funcoes().SMSConfigurado(1, 1, u"A"_qs, u"I"_qs));
  EXPECT_FALSE(Funcoes().SMSConfigurado(1, 1, u"A"_qs, u"IE"_qs));
  EXPECT_FALSE(Funcoes().SMSConfigurado(1, 1, u"M"_qs, QString()));

  ASSERT_TRUE(Funcoes().GeraContatoSMS(10, 0, 41, 999887766, u"A"_qs, u"123'; drop table X"_qs, false, u"I"_qs, 123,
                                       0, 0, 0, 0, 0, u"9BW"_qs, QString()))
      << Mensagens().join(u'|').toStdString();
  EXPECT_EQ(Linhas(u"select DES_CONTATO, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, TIPO_SMS, ORIGEM, NRO_OS, CHASSI,"
                   " TIPO_CONTATO, STATUS_SMS from CAC_CONTATO"_qs),
            QStringList{u"Ola Maria, sua O.S. 123'; drop table X foi aberta.  & cia|55|41|A|A|123|9BW|4|"_qs});

  // Missing template: the warning, nothing written.
  EXPECT_FALSE(Funcoes().GeraContatoSMS(10, 0, 41, 1, u"P"_qs, QString(), false, QString(), 0, 0, 0, 0, 0, 0,
                                        QString(), QString()));
  EXPECT_EQ(Valor(u"select count(*) from CAC_CONTATO"_qs).toInt(), 1);

  // The waiting message goes to the library's provider, which marks it sent.
  pBiblioteca->ProvedoresSMS[u"TESTE"_qs] = [](const TFuncoesGerais01::TMensagemSMS& m) {
    EXPECT_EQ(m.sDestino, u"5541999887766"_qs);
    return u"id-1"_qs;
  };
  const int iContato = Valor(u"select CONTATO from CAC_CONTATO"_qs).toInt();
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, iContato, u"teste"_qs), QStringLiteral("Mensagem SMS enviada (contato %1).").arg(iContato));
  EXPECT_EQ(Linhas(u"select STATUS_SMS, SMS from CAC_CONTATO"_qs), QStringList{u"E|id-1"_qs});
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, iContato, u"teste"_qs),
            QStringLiteral("Mensagem SMS já enviada (contato %1).").arg(iContato));
}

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
    const QString t = QLatin1String(s);
    l << u"insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '%1', '%2')"_qs
             .arg(t.left(10), t.mid(11));
  }
  Executa(l);
  const auto Proximo = [&](int iQtd, const QDate& d, bool bSabado, bool bMeio, bool bCorridos) {
    return Funcoes().ProximoDiaUtil(1, 1, iQtd, QDateTime(d, QTime(0, 0)), bSabado, bMeio, bCorridos).date();
  };
  // Working days: three after Monday skip the holiday.
  EXPECT_EQ(Proximo(3, QDate(2025, 3, 3), true, true, false), QDate(2025, 3, 7));
  // Every day of a quantity above 1 is counted, the Saturday only when it counts.
  EXPECT_EQ(Proximo(2, QDate(2025, 3, 6), false, true, false), QDate(2025, 3, 10));
  EXPECT_EQ(Proximo(3, QDate(2025, 3, 6), true, true, false), QDate(2025, 3, 10));
  EXPECT_EQ(Proximo(2, QDate(2025, 3, 6), true, true, false), QDate(2025, 3, 8));
  // Calendar days from Friday: Saturday a half day not counted, the next counted day.
  EXPECT_EQ(Proximo(1, QDate(2025, 3, 7), false, false, true), QDate(2025, 3, 10));
  EXPECT_EQ(Proximo(1, QDate(2025, 3, 7), true, true, true), QDate(2025, 3, 8));
  // The calendar ends: an error, not an endless walk.
  EXPECT_THROW(Proximo(5, QDate(2025, 3, 6), true, true, false), EDatabaseError);
  EXPECT_THROW(Proximo(1, QDate(2025, 3, 10), true, true, true), EDatabaseError);
  EXPECT_TRUE(Funcoes().DiaMeioExpediente(QDateTime(QDate(2025, 3, 8), QTime())));
  EXPECT_FALSE(Funcoes().DiaMeioExpediente(QDateTime(QDate(2025, 4, 8), QTime())));
  // A region filter that is no plain comparison is refused.
  EXPECT_THROW(Funcoes().ObtemQtdDiasProximaVisita(1, 1, 3, 1, u"= 'SUL' or 1=1"_qs), EDatabaseError);
  EXPECT_EQ(Funcoes().ObtemQtdDiasProximaVisita(1, 1, 3, 1, u"= 'SUL'"_qs), 0);
}

TEST_F(Crm, FrequenciasDosProgramasSaoDaRevendaAtual)
{
  Executa({u"insert into FOR_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_LEADS, FREQUENCIA_SEIS, FREQUENCIA_AGENDA)"
           " values (1, 1, 15, 30, 45)"_qs,
           u"insert into CUM_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_IMP, FREQUENCIA_ENV) values (1, 1, 5, 6)"_qs});
  EXPECT_EQ(Funcoes().BuscaFrequenciaFordFacil(9, 9), 15);
  EXPECT_EQ(Funcoes().BuscaFrequenciaFordSEIS(1, 1), 30);
  EXPECT_EQ(Funcoes().BuscaFrequenciaAgendaFord(1, 1), 45);
  EXPECT_EQ(Funcoes().BuscaFrequenciaPartnet(0, 1, 1), 5);
  EXPECT_EQ(Funcoes().BuscaFrequenciaPartnet(2, 1, 1), 6);
  EXPECT_EQ(Funcoes().BuscaFrequenciaAgendaRemessa(1, 1), 0);
}

TEST_F(Crm, ReaberturaDaOrdemDeServico)
{
  Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, STATUS, FATOPERACAO, CONTATO, TIPO_OS, TIPO_NF_OS, DTA_PROCESSAMENTO)"
           " values (1, 1, 100, '1', 'S21', 1, 'F', 77, 5, 'E', 'NFS', '2025-01-01 10:00:00')"_qs,
           u"insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SERVICO_EXTERNO)"
           " values (1, 1, 900, 5, 9)"_qs});
  QString sTipoOS, sTipoNF, sSolicitacoes;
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
  EXPECT_TRUE(Funcoes().DeveReabrirOS(77, sTipoOS, sTipoNF, iContato, sSolicitacoes));
  EXPECT_EQ(sTipoOS, u"E"_qs);
  EXPECT_EQ(sTipoNF, u"NFS"_qs);
  EXPECT_EQ(iContato, 5);
  Executa({u"update FAT_MOVIMENTO_CAPA set STATUS = 'F' where NUMERO_NOTA_FISCAL = 101"_qs});
  EXPECT_FALSE(Funcoes().DeveReabrirOS(77, sTipoOS, sTipoNF, iContato, sSolicitacoes));
  // An invoice that is not finished.
  EXPECT_FALSE(Funcoes().DeveReabrirOS(12345, sTipoOS, sTipoNF, iContato, sSolicitacoes));
}

// Campaign contacts: validity, classification by origin, the salesperson's daily quota, the
// questionnaire guard, optional columns and the campaign settings.
#include "tests/modules/geral/crm/CrmTeste.h"

namespace {

class GeralCampanha : public TCrmTeste
{
protected:
  void SetUp() override
  {
    TCrmTeste::SetUp();
    Vendedor(10, 5, 3);
    Banco().Executa({"insert into GER_USUARIO (USUARIO, LOGIN, NOME) values (5, 'ANA', 'Ana')",
                     "insert into GER_USUARIO (USUARIO, LOGIN, NOME) values (6, 'BETO', 'Beto')"});
  }
  // A contact with the usual arguments; the ones a case changes are given.
  struct TArgs
  {
    int iEmpresa = 1, iRevenda = 1, iCliente = 100, iCampanha = 0, iVendedor = 10;
    QString sDescricao = QStringLiteral("Retorno");
    QString sOrigem = QStringLiteral("V");
    int iRevisao = 0;
    QString sChassi;
    int iTipo = 7, iSubTipo = 8, iAno = 2025, iMes = 4, iForma = 2, iTrafego = 3, iPeriodo = 0;
    QString sQuestionarios;
    QString sData = QStringLiteral("12/03/2025");
    int iContatoRep = -1, iEmpresaRep = -1, iRevendaRep = -1;
  };
  int Grava(const TArgs& a)
  {
    return dm->GravaContatoCampanha(a.iEmpresa, a.iRevenda, a.iCliente, a.iCampanha, a.iVendedor, a.sDescricao,
                                    a.sOrigem, a.iRevisao, a.sChassi, a.iTipo, a.iSubTipo, a.iAno, a.iMes, a.iForma,
                                    a.iTrafego, a.iPeriodo, a.sQuestionarios, a.sData, a.iContatoRep, a.iEmpresaRep,
                                    a.iRevendaRep);
  }
  QVariant Coluna(int iContato, const char* sColuna)
  {
    return Valor(QStringLiteral("select %1 from CAC_CONTATO where EMPRESA = 1 and REVENDA = 1 and CONTATO = %2")
                     .arg(QString::fromLatin1(sColuna))
                     .arg(iContato));
  }
  int Contatos() { return Valor(QStringLiteral("select count(*) from CAC_CONTATO")).toInt(); }
};

} // namespace

TEST_F(GeralCampanha, GravaOContatoComSeusValores)
{
  TArgs a;
  a.sDescricao = QStringLiteral("O'Brien; cliente ') --");
  a.sChassi = QStringLiteral("9BW'ZZZ");
  const int iContato = Grava(a);
  EXPECT_EQ(iContato, 1);
  EXPECT_EQ(Grava(TArgs{}), 2);
  EXPECT_EQ(Coluna(iContato, "DES_CONTATO").toString(), a.sDescricao);
  EXPECT_EQ(Coluna(iContato, "CHASSI").toString(), a.sChassi);
  EXPECT_EQ(Coluna(iContato, "SITUACAO").toString().trimmed(), "A");
  EXPECT_EQ(Coluna(iContato, "ATIVO_PASSIVO").toString().trimmed(), "A");
  EXPECT_EQ(Coluna(iContato, "FORMA_CADASTRO").toString().trimmed(), "A");
  EXPECT_EQ(Coluna(iContato, "ORIGEM").toString(), "V");
  EXPECT_EQ(Coluna(iContato, "DEPARTAMENTO").toInt(), 3);
  for (const char* s : {"USUARIO_ABRIU", "USUARIO_ENCAMINHADO_ORIGINAL", "USUARIO_ENCAMINHADO"})
    EXPECT_EQ(Coluna(iContato, s).toInt(), 5) << s;
  EXPECT_EQ(Coluna(iContato, "CLIENTE").toInt(), 100);
  EXPECT_EQ(Coluna(iContato, "TIPO_CONTATO").toInt(), 7);
  EXPECT_EQ(Coluna(iContato, "SUB_TIPO_CONTATO").toInt(), 8);
  EXPECT_EQ(Coluna(iContato, "FORMA_CONTATO").toInt(), 2);
  EXPECT_EQ(Coluna(iContato, "ORIGEM_TRAFEGO").toInt(), 3);
  EXPECT_EQ(Coluna(iContato, "DTA_CONTATO").toDateTime().date(), QDate(2025, 3, 12));
  // Origin "V" keeps no agenda month; without a campaign, revision or pending repair their
  // columns stay empty.
  EXPECT_EQ(Coluna(iContato, "ANO_AGENDAMENTO").toInt(), 0);
  EXPECT_EQ(Coluna(iContato, "MES_AGENDAMENTO").toInt(), 0);
  for (const char* s :
       {"CAMPANHA", "TIPO_REVISAO_SERVICO", "CONTATO_REPARO_PEND", "EMPRESA_REPARO_PEND", "REVENDA_REPARO_PEND"})
    EXPECT_TRUE(Coluna(iContato, s).isNull()) << s;

  // The workshop keeps the agenda month, and the revision and pending repair are written.
  TArgs o;
  o.sOrigem = QStringLiteral("O");
  o.iRevisao = 4;
  o.iContatoRep = 0;
  o.iEmpresaRep = 1;
  o.iRevendaRep = 2;
  o.sData.clear();
  const int iOficina = Grava(o);
  EXPECT_EQ(Coluna(iOficina, "ANO_AGENDAMENTO").toInt(), 2025);
  EXPECT_EQ(Coluna(iOficina, "MES_AGENDAMENTO").toInt(), 4);
  EXPECT_EQ(Coluna(iOficina, "TIPO_REVISAO_SERVICO").toInt(), 4);
  EXPECT_EQ(Coluna(iOficina, "CONTATO_REPARO_PEND").toInt(), 0);
  EXPECT_EQ(Coluna(iOficina, "REVENDA_REPARO_PEND").toInt(), 2);
  // No date given: the processing date.
  EXPECT_EQ(Coluna(iOficina, "DTA_CONTATO").toDateTime().date(), QDate(2025, 3, 10));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

TEST_F(GeralCampanha, ClassificacaoPelaOrigem)
{
  Banco().Executa({
      "insert into PEC_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO, TIPO_CONTATO, SUB_TIPO_CONTATO, ORIGEM_TRAFEGO) "
      "values (1, 1, 21, 22, 23, 24)",
      "insert into CAC_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO_CON, TIPO_CONTATO_CON, SUB_TIPO_CONTATO_CON, "
      "ORIGEM_TRAFEGO_CON, FORMA_CONTATO_SEG, TIPO_CONTATO_SEG, SUB_TIPO_CONTATO_SEG, ORIGEM_TRAFEGO_SEG) values "
      "(1, 1, 31, 32, 33, 34, 41, 42, 43, 44)",
  });
  const struct
  {
    const char* sOrigem;
    int iTipo, iSubTipo, iForma, iTrafego;
    int iTipoGravado, iSubTipoGravado, iFormaGravada, iTrafegoGravado;
  } Casos[] = {
      {"P", -1, -1, 0, 0, 22, 23, 21, 24}, // every default from the parts parameters
      {"P", 4, -1, 9, 0, 4, 23, 9, 24},    // given values stay
      {"C", -1, -1, 0, 0, 32, 33, 31, 34}, // the CRM's own columns
      {"G", -1, 5, 0, 6, 42, 5, 41, 6},    // the insurance desk's
      {"O", -1, -1, 0, 0, -1, -1, 0, 0},   // no workshop parameters: the arguments as given
      {"X", -1, -1, 0, 0, -1, -1, 0, 0},   // an origin without defaults
  };
  for (const auto& c : Casos) {
    TArgs a;
    a.sOrigem = QString::fromLatin1(c.sOrigem);
    a.iTipo = c.iTipo;
    a.iSubTipo = c.iSubTipo;
    a.iForma = c.iForma;
    a.iTrafego = c.iTrafego;
    const int i = Grava(a);
    EXPECT_EQ(Coluna(i, "TIPO_CONTATO").toInt(), c.iTipoGravado) << c.sOrigem;
    EXPECT_EQ(Coluna(i, "SUB_TIPO_CONTATO").toInt(), c.iSubTipoGravado) << c.sOrigem;
    EXPECT_EQ(Coluna(i, "FORMA_CONTATO").toInt(), c.iFormaGravada) << c.sOrigem;
    EXPECT_EQ(Coluna(i, "ORIGEM_TRAFEGO").toInt(), c.iTrafegoGravado) << c.sOrigem;
  }
}

TEST_F(GeralCampanha, ValidadeDaCampanha)
{
  Banco().Executa({
      "insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, DES_CAMPANHA, DTA_VALIDADE_INI, DTA_VALIDADE_FIM, TIPO, DESTINO) "
      "values (1, 7, 'Revisão de outono', '2025-03-20', '2025-04-30', 'O', 'A')",
      "insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, DES_CAMPANHA, DTA_VALIDADE_INI, DTA_VALIDADE_FIM, TIPO, DESTINO) "
      "values (1, 8, 'Verão', '2025-01-01', '2025-03-01', 'V', 'A')",
  });
  TArgs a;
  a.iCampanha = 7;
  const int i = Grava(a);
  // The campaign gives the origin and the description, and its start moves the date.
  EXPECT_EQ(Coluna(i, "DTA_CONTATO").toDateTime().date(), QDate(2025, 3, 20));
  EXPECT_EQ(Coluna(i, "ORIGEM").toString(), "O");
  EXPECT_EQ(Coluna(i, "DES_CONTATO").toString(), QString::fromUtf8("Revisão de outono"));
  EXPECT_EQ(Coluna(i, "CAMPANHA").toInt(), 7);
  EXPECT_EQ(Coluna(i, "MES_AGENDAMENTO").toInt(), 4);

  // A campaign over before the processing date writes nothing.
  a.iCampanha = 8;
  EXPECT_THROW(Grava(a), EOperacaoCancelada);
  EXPECT_EQ(Mensagens(),
            QStringList{QString::fromUtf8(
                "Data de processamento menor que a data final da campanha. Não é possível gravar o contato.")});
  EXPECT_EQ(Contatos(), 1);
}

TEST_F(GeralCampanha, CotaDiariaLevaAoProximoDiaUtil)
{
  Calendario(1, 1, QDate(2025, 3, 1), QDate(2025, 3, 31),
             [](const QDate& d) { return d == QDate(2025, 3, 13) ? QStringLiteral("F") : DiaSemana(d); });
  Banco().Executa({"update FAT_VENDEDOR set NRO_CONTATOS = 3 where VENDEDOR = 10"});
  // On the 12th the salesperson's user has three open contacts of origins V, R and the contact's
  // own; a closed one, another user's and one moved to another day do not count.
  const char* const sContatos[] = {
      "(1, 1, 901, 5, 'V', 'A', '2025-03-12 09:00', null)",
      "(1, 1, 902, 5, 'R', 'A', '2025-03-12 10:00', null)",
      "(1, 1, 903, 5, 'P', 'A', '2025-03-12 11:00', null)",
      "(1, 1, 904, 5, 'V', 'F', '2025-03-12 11:00', null)",
      "(1, 1, 905, 6, 'V', 'A', '2025-03-12 11:00', null)",
      "(1, 1, 906, 5, 'V', 'A', '2025-03-12 12:00', '2025-03-20')",
      "(1, 1, 907, 5, 'V', 'A', '2025-03-14 08:00', null)",
      "(1, 1, 908, 5, 'K', 'A', '2025-03-14 09:00', null)",
  };
  for (const char* s : sContatos)
    Banco().Executa({QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, USUARIO_ENCAMINHADO, "
                                    "ORIGEM, SITUACAO, DTA_CONTATO, DTA_NOVO_CONTATO) values ") +
                     QString::fromLatin1(s)});
  TArgs a;
  a.sOrigem = QStringLiteral("P");
  // The 12th is full, the 13th a holiday, the 14th has room for one more.
  const int i = Grava(a);
  EXPECT_EQ(Coluna(i, "DTA_CONTATO").toDateTime().date(), QDate(2025, 3, 14));
  // Now the 14th is full too, and the 15th and 16th are the weekend.
  EXPECT_EQ(Coluna(Grava(a), "DTA_CONTATO").toDateTime().date(), QDate(2025, 3, 17));
  // A contact of origin "O" does not see the 12th's origin-"P" contact: the 12th has room.
  a.sOrigem = QStringLiteral("O");
  EXPECT_EQ(Coluna(Grava(a), "DTA_CONTATO").toDateTime().date(), QDate(2025, 3, 12));
}

TEST_F(GeralCampanha, QuestionarioRespondidoNaoGeraContato)
{
  const QDateTime dtAgora = con.Conexao().DataHora(false, true);
  Banco().Executa({QStringLiteral("insert into CAC_RESPOSTA (CLIENTE, QUESTIONARIO, DTA_RESPOSTA) values (100, 12, "
                                  "'%1')")
                       .arg(dtAgora.addDays(-5).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                   QStringLiteral("insert into CAC_RESPOSTA (CLIENTE, QUESTIONARIO, DTA_RESPOSTA, MOTIVO) values (200, "
                                  "12, '%1', 3)")
                       .arg(dtAgora.addDays(-5).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))});
  TArgs a;
  a.iPeriodo = 30;
  a.sQuestionarios = QStringLiteral("11, 12");
  EXPECT_THROW(Grava(a), EOperacaoCancelada);
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  EXPECT_EQ(Contatos(), 0);
  // Outside the period, for another questionnaire, or a refused survey (MOTIVO): a contact.
  a.iPeriodo = 3;
  EXPECT_EQ(Grava(a), 1);
  a.iPeriodo = 30;
  a.sQuestionarios = QStringLiteral("11");
  EXPECT_EQ(Grava(a), 2);
  a.iCliente = 200;
  a.sQuestionarios = QStringLiteral("12");
  EXPECT_EQ(Grava(a), 3);
  // The list holds numbers only: anything else never reaches the statement.
  a.sQuestionarios = QStringLiteral("12) or (1=1");
  EXPECT_THROW(Grava(a), std::invalid_argument);
  EXPECT_EQ(Contatos(), 3);
}

TEST_F(GeralCampanha, RevisaoSemVendedorNaRevenda)
{
  // The salesperson of the current dealership is user 6, who has no salesperson in dealership 2.
  Vendedor(11, 6, 4);
  Vendedor(12, 5, 9, 0, "V", "S", 1, 2);
  TArgs a;
  a.iRevenda = 2;
  a.iVendedor = 11;
  a.iRevisao = 3;
  EXPECT_THROW(Grava(a), EOperacaoCancelada);
  EXPECT_EQ(Mensagens(), QStringList{QString::fromUtf8("O vendedor vinculado ao usuário BETO não está cadastrado na "
                                                       "revenda 1.2!\rInclua o cadastro de um vendedor para este "
                                                       "usuário para continuar o encaminhamento.")});
  EXPECT_EQ(Contatos(), 0);
  // User 5 is a salesperson there: the contact takes that department.
  a.iVendedor = 10;
  const int i = Grava(a);
  EXPECT_EQ(
      Valor(QStringLiteral("select DEPARTAMENTO from CAC_CONTATO where REVENDA = 2 and CONTATO = %1").arg(i)).toInt(),
      9);
}

TEST_F(GeralCampanha, ConfiguracoesDeCampanha)
{
  EXPECT_FALSE(dm->MostrarCampanhas());
  Banco().Executa({"insert into CAC_PARAMETRO (EMPRESA, REVENDA, MOSTRAR_CAMPANHAS) values (1, 1, 'S')"});
  EXPECT_TRUE(dm->MostrarCampanhas());
  Banco().Executa({"update CAC_PARAMETRO set MOSTRAR_CAMPANHAS = 's'"});
  EXPECT_FALSE(dm->MostrarCampanhas());

  // Each half keeps its own campaign.
  dm->SetaNroCampanha(7, QStringLiteral("O"));
  dm->Servidor()->SetaNroCampanha(9, QStringLiteral("V"));
  QString sTipo;
  EXPECT_EQ(dm->BuscaNroCampanha(sTipo), 7);
  EXPECT_EQ(sTipo, "O");
  EXPECT_EQ(dm->Servidor()->BuscaNroCampanha(sTipo), 9);
  EXPECT_EQ(sTipo, "V");
}

TEST_F(GeralCampanha, ContatosDeCampanhaDoClienteGravamSoOContato)
{
  Banco().Executa({
      "insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, DES_CAMPANHA, DTA_VALIDADE_INI, DTA_VALIDADE_FIM, TIPO, DESTINO) "
      "values (1, 7, 'Outono', '2025-03-01', '2025-04-30', 'O', 'M')",
      "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, CAMPANHA, SITUACAO) values (1, 1, 50, 100, 7, 'A')",
  });
  TClientDataSet* cds = dm->Cds(QStringLiteral("cdsConCampanha"));
  cds->Params().CreateParam(ftInteger, QStringLiteral("Empresa")).SetValue(1);
  cds->Params().CreateParam(ftInteger, QStringLiteral("Revenda")).SetValue(1);
  cds->Params().CreateParam(ftInteger, QStringLiteral("Cliente")).SetValue(100);
  cds->Params().CreateParam(ftDate, QStringLiteral("DataValidade")).SetValue(QDate(2025, 3, 10));
  cds->Open();
  ASSERT_EQ(cds->RecordCount(), 1);
  EXPECT_EQ(cds->FieldByName(QStringLiteral("DES_CAMPANHA"))->AsString(), "Outono");
  // The answer goes to the contact, located by its key; the campaign's columns are left alone.
  cds->Edit();
  cds->FieldByName(QStringLiteral("RETORNO_CAMPANHA"))->SetAsString(QStringLiteral("OK"));
  cds->FieldByName(QStringLiteral("DES_CAMPANHA"))->SetAsString(QStringLiteral("Mudou"));
  cds->Post();
  EXPECT_EQ(cds->ChangeCount(), 0);
  EXPECT_EQ(Valor("select RETORNO_CAMPANHA from CAC_CONTATO where CONTATO = 50").toString(), "OK");
  EXPECT_EQ(Valor("select DES_CAMPANHA from CAC_CAMPANHA where CAMPANHA = 7").toString(), "Outono");
}

// Contact distribution: the round robin over several runs and two workstations, linked and
// last-contact salespeople, campaign destinations, the open-contact check, the quota mode and
// the revision contacts.
#include "tests/modules/geral/crm/CrmTeste.h"
#include "tests/support/DemoAtualizada.h"
#include "tests/support/LinhaPresa.h"

#include <QSqlQuery>


namespace {

TPacoteDados Pacote(const QStringList& lCampos, const QList<QVariantList>& lLinhas)
{
  TPacoteDados p;
  for (const QString& s : lCampos)
    p.lCampos.push_back(TFieldDef{s, s == u"CHASSI" ? ftString : ftInteger, s == u"CHASSI" ? 30 : 0});
  for (const QVariantList& l : lLinhas)
    for (const QVariant& v : l)
      p.vValores.push_back(v);
  return p;
}

class GeralDistribuicao : public TCrmTeste
{
protected:
  using TCrmTeste::TCrmTeste;
  void SetUp() override
  {
    TCrmTeste::SetUp();
    // Salespeople 10, 20 and 30 are users 110, 120 and 130; user 1 (signed in) is salesperson 40.
    Vendedor(10, 110);
    Vendedor(20, 120);
    Vendedor(30, 130);
    Vendedor(40, 1);
    Apl().SetVendedorUsuario(40);
  }

  struct TDistribuicao
  {
    TPacoteDados clientes = Pacote({QStringLiteral("CLIENTE")}, {{101}, {102}, {103}});
    TPacoteDados vinculos = Pacote(
        {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("VENDEDOR"), QStringLiteral("CLIENTE")},
        {});
    TPacoteDados veiculos = Pacote({QStringLiteral("CLIENTE"), QStringLiteral("CHASSI")}, {});
    QString sOrigem = QStringLiteral("V");
    QString sCampanha;
    QString sRodizio = QStringLiteral("10\r\n20\r\n");
    QString sDestino;
    QString sSelecionados;
    QString sDescricao = QStringLiteral("Contato gerado");
    int iRevisao = 0, iTipo = 1, iSubTipo = 2, iForma = 3, iTrafego = 4, iCampanha = 0;
    bool bVerificaAberto = false, bUltimoUsuario = false;
    QDate dInicio = QDate(2025, 3, 12);
    TTipoEncaminhamento tipo = TTipoEncaminhamento::Ambos;
    TPrioridadeEncaminhamento prioridade = TPrioridadeEncaminhamento::VendedorCadastroCliente;
    QString sDepartamentos;
  };
  void Distribui(const TDistribuicao& d)
  {
    dm->DistribuiContatos(d.clientes, d.vinculos, d.veiculos, d.sOrigem, QString(), d.sCampanha, d.sRodizio, QString(),
                          d.sDestino, d.sSelecionados, d.sDescricao, d.iRevisao, d.iTipo, d.iSubTipo, d.iForma,
                          d.iTrafego, 2025, 5, d.iCampanha, d.bVerificaAberto, d.bUltimoUsuario, d.dInicio, d.tipo,
                          d.prioridade, d.sDepartamentos);
  }
  // A salesperson listed twice takes two turns of every three, in this run and the next.
  void ConfereRodizioComVendedorRepetido()
  {
    TDistribuicao d;
    d.sRodizio = QStringLiteral("10\n20\n10");
    d.clientes = Pacote({QStringLiteral("CLIENTE")}, {{101}, {102}, {103}, {104}});
    Distribui(d);
    EXPECT_EQ(Encaminhados(), (QStringList{"101:110", "102:120", "103:110", "104:110"}));
    d.clientes = Pacote({QStringLiteral("CLIENTE")}, {{105}, {106}});
    Distribui(d);
    EXPECT_EQ(Encaminhados(5), (QStringList{"105:120", "106:110"}));
  }
  // "customer:user" of the contacts from number iDesde on (those the tests write themselves are
  // numbered from 900), in number order.
  QStringList Encaminhados(int iDesde = 1)
  {
    QSqlQuery q(Banco().Conexao());
    q.exec(QStringLiteral("select CLIENTE, USUARIO_ENCAMINHADO from CAC_CONTATO where CONTATO >= %1 and CONTATO < "
                          "900 order by CONTATO")
               .arg(iDesde));
    QStringList l;
    while (q.next())
      l << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
    return l;
  }
};

} // namespace

TEST_F(GeralDistribuicao, RodizioSegueEntreExecucoes)
{
  TDistribuicao d;
  Distribui(d);
  EXPECT_EQ(Encaminhados(), (QStringList{"101:110", "102:120", "103:110"}));
  // The next run goes on where the last one stopped.
  Distribui(d);
  EXPECT_EQ(Encaminhados(4), (QStringList{"101:120", "102:110", "103:120"}));
  // A list without the last salesperson starts from its first line.
  d.sRodizio = QStringLiteral("30\n10");
  d.clientes = Pacote({QStringLiteral("CLIENTE")}, {{104}, {105}});
  Distribui(d);
  EXPECT_EQ(Encaminhados(7), (QStringList{"104:130", "105:110"}));
  EXPECT_EQ(Valor("select VENDEDOR from CAC_VEZ_DISTRIBUICAO where EMPRESA = 1 and REVENDA = 1").toInt(), 10);
  EXPECT_EQ(Valor("select count(*) from CAC_CONTATO where DES_CONTATO = 'Contato gerado' and ORIGEM = 'V'").toInt(), 8);
}

TEST_F(GeralDistribuicao, RodizioGuardaAPosicaoNaLista) { ConfereRodizioComVendedorRepetido(); }

TEST_F(GeralDistribuicao, OutraEstacaoComAVezEsperaEContinuaDepois)
{
  // Another workstation is handing out a turn: it holds the row, gives it to 10, and commits once
  // this distribution waits on the row.
  Banco().Executa({"insert into CAC_VEZ_DISTRIBUICAO (EMPRESA, REVENDA, VENDEDOR) values (1, 1, 20)"});
  TLinhaPresa outra(Banco().Arquivo(), "update CAC_VEZ_DISTRIBUICAO set VENDEDOR = 10 where EMPRESA = 1 and REVENDA = 1",
                    "set VENDEDOR = VENDEDOR");
  ASSERT_TRUE(outra.Presa());
  TDistribuicao d;
  d.clientes = Pacote({QStringLiteral("CLIENTE")}, {{101}});
  Distribui(d);
  EXPECT_TRUE(outra.Esperada());
  // The turn the other workstation gave to 10 is not given again.
  EXPECT_EQ(Encaminhados(), QStringList{"101:120"});
  EXPECT_EQ(Valor("select VENDEDOR from CAC_VEZ_DISTRIBUICAO").toInt(), 20);
}

TEST_F(GeralDistribuicao, VendedorVinculadoEUltimoContato)
{
  // Customer 102 is linked to salesperson 30 (selected); 103 is linked to 20, who is not selected.
  TDistribuicao d;
  d.vinculos = Pacote(
      {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("VENDEDOR"), QStringLiteral("CLIENTE")},
      {{1, 1, 30, 102}, {1, 1, 20, 103}});
  d.sSelecionados = QStringLiteral("'1.1.30', '1.1.10'");
  Distribui(d);
  // The round robin still moves on at 102.
  EXPECT_EQ(Encaminhados(), (QStringList{"101:110", "102:130", "103:110"}));

  // Last contacts: customer 101's went to user 120 (salesperson 20, active), customer 102's to
  // user 110 whose salesperson 10 is now inactive.
  Banco().Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, USUARIO_ENCAMINHADO_ORIGINAL) "
                   "values (1, 1, 500, 101, 120)",
                   "update CAC_CONTATO set USUARIO_ENCAMINHADO_ORIGINAL = 110 where CLIENTE = 102 and CONTATO < 500",
                   "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, USUARIO_ENCAMINHADO_ORIGINAL) "
                   "values (1, 1, 501, 102, 110)",
                   "update FAT_VENDEDOR set ATIVO = 'N' where VENDEDOR = 10",
                   "update GER_NUMERADOR set PROXIMO_NUMERO = 600"});
  d.bUltimoUsuario = true;
  d.prioridade = TPrioridadeEncaminhamento::UltimoUsuario;
  d.clientes = Pacote({QStringLiteral("CLIENTE")}, {{101}, {102}});
  Distribui(d);
  // 101: the active last salesperson wins; 102: the inactive one does not, the link (30) stays.
  EXPECT_EQ(Encaminhados(600), (QStringList{"101:120", "102:130"}));

  // Salesperson 30 becomes an operator and 20 moves to department 5; the turn is always 30's.
  Banco().Executa({"update FAT_VENDEDOR set FUNCAO = 'O' where VENDEDOR = 30",
                   "update FAT_VENDEDOR set DEPARTAMENTO = 5 where VENDEDOR = 20"});
  d.sRodizio = QStringLiteral("30");
  d.clientes = Pacote({QStringLiteral("CLIENTE")}, {{101}});
  // Only operators: none of 101's contacts went to one, so the turn decides.
  d.tipo = TTipoEncaminhamento::Operador;
  Distribui(d);
  // Salespeople of department 1.1.5: 20, of the last contact but one; of department 1.1.7: none.
  d.tipo = TTipoEncaminhamento::Vendedor;
  d.sDepartamentos = QStringLiteral("'1.1.5'");
  Distribui(d);
  d.sDepartamentos = QStringLiteral("1.1.7");
  Distribui(d);
  EXPECT_EQ(Encaminhados(602), (QStringList{"101:130", "101:120", "101:130"}));
  // Now 101's last contact went to the operator 30.
  d.tipo = TTipoEncaminhamento::Operador;
  d.sDepartamentos.clear();
  d.sRodizio = QStringLiteral("10");
  Distribui(d);
  EXPECT_EQ(Encaminhados(605), QStringList{"101:130"});
  // A department list is numbers only.
  d.tipo = TTipoEncaminhamento::Vendedor;
  d.sDepartamentos = QStringLiteral("1.1.1) or (1=1");
  EXPECT_THROW(Distribui(d), std::invalid_argument);
}

TEST_F(GeralDistribuicao, CampanhaParaDistribuidosEParaOProprioVendedor)
{
  Banco().Executa({"insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, DES_CAMPANHA, DTA_VALIDADE_INI, DTA_VALIDADE_FIM, "
                   "TIPO, DESTINO) values (1, 7, 'Outono', '2025-03-01', '2025-04-30', 'O', 'T')"});
  TDistribuicao d;
  d.sCampanha = QStringLiteral("7 - Outono");
  d.iCampanha = 7;
  d.sDestino = QStringLiteral("T");
  d.clientes = Pacote({QStringLiteral("CLIENTE")}, {{101}, {102}});
  Distribui(d);
  EXPECT_EQ(Encaminhados(), (QStringList{"101:110", "101:1", "102:120", "102:1"}));
  EXPECT_EQ(Valor("select count(*) from CAC_CONTATO where CAMPANHA = 7 and ORIGEM = 'O' and DES_CONTATO = "
                  "'Outono' and MES_AGENDAMENTO = 5")
                .toInt(),
            4);
  // "M" goes to the user's own salesperson only and leaves the turn where it was.
  d.sDestino = QStringLiteral("M");
  Distribui(d);
  d.sDestino = QStringLiteral("A");
  Distribui(d);
  EXPECT_EQ(Encaminhados(5), (QStringList{"101:1", "102:1", "101:110", "102:120"}));
}

TEST_F(GeralDistribuicao, ContatoAbertoEquivalentePulaOCliente)
{
  Banco().Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, TIPO_CONTATO, "
                   "SUB_TIPO_CONTATO, FORMA_CONTATO, ORIGEM_TRAFEGO) values (1, 1, 900, 102, 'V', 'A', 1, 2, 3, 4)",
                   "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, TIPO_CONTATO, "
                   "SUB_TIPO_CONTATO, FORMA_CONTATO, ORIGEM_TRAFEGO) values (1, 1, 901, 103, 'V', 'A', 1, 2, 9, 4)"});
  TDistribuicao d;
  d.bVerificaAberto = true;
  Distribui(d);
  // 102 has the same open contact; 103's differs in its form. The turn is not spent on 102.
  EXPECT_EQ(Encaminhados(), (QStringList{"101:110", "103:120"}));
}

TEST_F(GeralDistribuicao, CotaDiariaEscolheODia)
{
  Calendario(1, 1, QDate(2025, 3, 1), QDate(2025, 7, 31), DiaSemana);
  Banco().Executa({"insert into CAC_PARAMETRO (EMPRESA, REVENDA, UTILIZAR_NRO_CONTATOS) values (1, 1, 'S')",
                   "update FAT_VENDEDOR set NRO_CONTATOS = 2 where VENDEDOR in (10, 20)",
                   // Salesperson 10 has one contact on the 14th: that day still has room.
                   "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, USUARIO_ENCAMINHADO, DTA_CONTATO) values "
                   "(2, 1, 900, 110, '2025-03-14 10:00')",
                   // Salesperson 20 is full on the 12th and the 13th.
                   "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, USUARIO_ENCAMINHADO, DTA_CONTATO) values "
                   "(1, 1, 901, 120, '2025-03-12 10:00')",
                   "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, USUARIO_ENCAMINHADO, DTA_CONTATO) values "
                   "(1, 1, 902, 120, '2025-03-12 11:00')",
                   "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, USUARIO_ENCAMINHADO, DTA_CONTATO) values "
                   "(1, 1, 903, 120, '2025-03-13 11:00')",
                   "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, USUARIO_ENCAMINHADO, DTA_CONTATO) values "
                   "(1, 1, 904, 120, '2025-03-13 12:00')"});
  TDistribuicao d;
  d.clientes = Pacote({QStringLiteral("CLIENTE")}, {{101}, {102}});
  Distribui(d);
  EXPECT_EQ(Valor("select cast(DTA_CONTATO as date) from CAC_CONTATO where CLIENTE = 101").toDate(),
            QDate(2025, 3, 14));
  EXPECT_EQ(Valor("select cast(DTA_CONTATO as date) from CAC_CONTATO where CLIENTE = 102").toDate(),
            QDate(2025, 3, 14));

  // Salesperson 30 has a quota of 1 and every working day of the window is taken: the start date.
  Banco().Executa({"update FAT_VENDEDOR set NRO_CONTATOS = 1 where VENDEDOR = 30"});
  QStringList lCheios;
  for (QDate dia = QDate(2025, 3, 12); dia <= QDate(2025, 7, 10); dia = dia.addDays(1))
    lCheios << QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, USUARIO_ENCAMINHADO, DTA_CONTATO) "
                              "values (3, 1, %1, 130, '%2 09:00')")
                   .arg(dia.toJulianDay() - QDate(2025, 3, 12).toJulianDay() + 1)
                   .arg(D(dia));
  Banco().Executa(lCheios);
  d.sRodizio = QStringLiteral("30");
  d.clientes = Pacote({QStringLiteral("CLIENTE")}, {{103}});
  Distribui(d);
  EXPECT_EQ(Valor("select cast(DTA_CONTATO as date) from CAC_CONTATO where CLIENTE = 103").toDate(),
            QDate(2025, 3, 12));

  // The quota needs a start date.
  d.dInicio = QDate();
  EXPECT_THROW(Distribui(d), std::invalid_argument);
}

TEST_F(GeralDistribuicao, ContatosDeRevisao)
{
  Banco().Executa({"insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, DES_REVISAO_SERVICO) values (3, '30.000 "
                   "km')"});
  Vendedor(10, 110, 1, 0, "V", "S", 2, 5);
  TDistribuicao d;
  d.sOrigem = QStringLiteral("R");
  d.sDescricao = QStringLiteral("Revisão");
  // Customer 101 comes with the pending repair of dealership 2.5; 102 only with its vehicle.
  d.clientes = Pacote({QStringLiteral("CLIENTE"), QStringLiteral("TIPO_REVISAO_SERVICO"), QStringLiteral("CONTATO"),
                       QStringLiteral("CHASSI"), QStringLiteral("EMPRESA_ORIGEM"), QStringLiteral("REVENDA_ORIGEM")},
                      {{101, 3, 77, QStringLiteral("CH101"), 2, 5}, {102, 4, QVariant(), QVariant(), 0, 0}});
  Distribui(d);
  const QString sContato = QStringLiteral("select %1 from CAC_CONTATO where CLIENTE = %2");
  // 101: no salesperson of its own, so the contact stays in the dealership the repair came from.
  EXPECT_EQ(Valor(sContato.arg("EMPRESA||'.'||REVENDA", "101")).toString(), "2.5");
  EXPECT_EQ(Valor(sContato.arg("DES_CONTATO", "101")).toString(), QString::fromUtf8("Revisão - 30.000 km"));
  EXPECT_EQ(Valor(sContato.arg("CHASSI", "101")).toString(), "CH101");
  EXPECT_EQ(Valor(sContato.arg("CONTATO_REPARO_PEND", "101")).toInt(), 77);
  EXPECT_EQ(Valor(sContato.arg("TIPO_REVISAO_SERVICO", "101")).toInt(), 3);
  EXPECT_EQ(Valor(sContato.arg("DES_CONTATO", "102")).toString(), QString::fromUtf8("Revisão"));
  EXPECT_EQ(Valor(sContato.arg("EMPRESA||'.'||REVENDA", "102")).toString(), "1.1");
  EXPECT_TRUE(Valor(sContato.arg("CONTATO_REPARO_PEND", "102")).isNull());

  // Without a CONTATO column the vehicles give the chassis and the pending repair.
  d.clientes = Pacote({QStringLiteral("CLIENTE"), QStringLiteral("TIPO_REVISAO_SERVICO")}, {{103, 3}});
  d.veiculos = Pacote({QStringLiteral("CLIENTE"), QStringLiteral("CHASSI"), QStringLiteral("CONTATO_REPARO_PEND"),
                       QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")},
                      {{104, QStringLiteral("CH104"), 1, 1, 1}, {103, QStringLiteral("CH103"), 88, 1, 1}});
  Distribui(d);
  EXPECT_EQ(Valor(sContato.arg("CHASSI", "103")).toString(), "CH103");
  EXPECT_EQ(Valor(sContato.arg("CONTATO_REPARO_PEND", "103")).toInt(), 88);
  // The open-contact check of revisions looks at the revision and the chassis.
  d.bVerificaAberto = true;
  Distribui(d);
  EXPECT_EQ(Valor("select count(*) from CAC_CONTATO where CLIENTE = 103").toInt(), 1);
}

namespace {

class GeralDistribuicaoNaDemoAtualizada : public GeralDistribuicao
{
protected:
  GeralDistribuicaoNaDemoAtualizada() : GeralDistribuicao(DemoAtualizada().sArquivo) {}
};

} // namespace

// On a dealer database made before the round robin's table, brought up to date by atualizabanco.
TEST_F(GeralDistribuicaoNaDemoAtualizada, RodizioGuardaAPosicaoNaLista) { ConfereRodizioComVendedorRepetido(); }

TEST_F(GeralDistribuicao, SemATabelaDoRodizioRecusaComAMensagem)
{
  Banco().Executa({QStringLiteral("ALTER TABLE CAC_VEZ_DISTRIBUICAO DROP POSICAO")});
  try {
    Distribui(TDistribuicao());
    ADD_FAILURE() << "distributed without the round robin's column";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(), "O banco de dados não tem o que esta versão do programa usa: coluna "
                            "CAC_VEZ_DISTRIBUICAO.POSICAO.\nO comando atualizabanco, com o banco de dados do "
                            "conexao.dat, cria o que falta.");
  }
  EXPECT_EQ(Encaminhados(), QStringList());
}

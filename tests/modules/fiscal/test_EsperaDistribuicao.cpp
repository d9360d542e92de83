// The pacing of the national distribution service on the loopback fiscal service: after "nothing
// more" (137, or a batch that reaches maxNSU) or "improper use" (656) the service must not be
// asked again for an hour, or it blocks the dealership; the NSU those answers give is kept. The
// download's clock is the fixture's, moved by hand.

#include "tests/modules/fiscal/DistribuicaoTeste.h"

#include "app/DialetoBanco.h"
#include "db/ObjetosPrograma.h"
#include "tests/support/BancoTeste.h"

#include <QCoreApplication>


namespace {

using EsperaDistribuicao = DistribuicaoTeste;

// A moment of the fixture's day given in UTC, as the user's clock shows it.
QString Local(int iHora, int iMinuto)
{
  return QDateTime(QDate(2024, 6, 10), QTime(iHora, iMinuto), Qt::UTC)
      .toLocalTime()
      .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString Espera(const char* sDocumentos, const char* sStatus, const QString& sResposta, const QString& sProxima)
{
  return QStringLiteral("Consulta à distribuição de %1 adiada: a SEFAZ respondeu %2 em %3 e só aceita nova consulta "
                        "depois de 1 hora (rejeição 656, Consumo Indevido). Próxima consulta a partir de %4.")
      .arg(QLatin1String(sDocumentos), QLatin1String(sStatus), sResposta, sProxima);
}

} // namespace

TEST_F(EsperaDistribuicao, NadaMaisGuardaONSUEEsperaUmaHora)
{
  Responde(u"137"_qs, 15, {});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  EXPECT_EQ(sStatus, "137");
  EXPECT_EQ(NSUGravado(), 15) << "nothing lies before the ultNSU of the answer";
  EXPECT_EQ(Valor(u"select cast(DTA_RESPOSTA_UTC as varchar(24)) || '|' || STATUS_RESPOSTA from"
                  " FAT_NFE_DOWNLOAD_ESPERA where CNPJ = '27373722000148' and AMBIENTE = 2 and"
                  " TABELA = 'FAT_NFE_DOWNLOAD'"_qs)
                .toString(),
            "2024-06-10 13:00:00.0000|137")
      << "the moment of the answer, in UTC whatever the zone";
  ASSERT_EQ(servidor.Pedidos.size(), 1);

  // At once, and a second before the hour: nothing is sent, the user is told when.
  for (qint64 iSegundos : {0, 3599}) {
    SCOPED_TRACE(iSegundos);
    dtAgora = QDateTime(QDate(2024, 6, 10), QTime(13, 0), Qt::UTC).addSecs(iSegundos);
    sStatus = u"x"_qs;
    EXPECT_FALSE(BaixaNFe()) << "a refusal, not a success";
    EXPECT_EQ(servidor.Pedidos.size(), 1) << "no request during the wait";
    EXPECT_EQ(sStatus, "") << "no answer of the service";
    EXPECT_EQ(sMotivo.toStdString(), Espera("NF-e", "137", Local(13, 0), Local(14, 0)).toStdString());
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogo.Mensagens.isEmpty()) << "the refusal is the call's answer, not a dialog of its own";

  // The wait is the CNPJ's in this environment and service: the CT-e service and the other
  // environment are asked.
  Responde(u"137"_qs, 0, {}, true);
  EXPECT_TRUE(BaixaCTe()) << sMotivo.toStdString();
  EXPECT_EQ(servidor.Pedidos.size(), 2);
  Apl().SetNfeAmbiente(1);
  Responde(u"137"_qs, 15, {});
  EXPECT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  EXPECT_EQ(servidor.Pedidos.size(), 3);
  Apl().SetNfeAmbiente(2);

  // After the hour the service is asked again, from the ultNSU it gave.
  dtAgora = QDateTime(QDate(2024, 6, 10), QTime(14, 0), Qt::UTC);
  Responde(u"138"_qs, 16, {{16, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe())}});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  ASSERT_EQ(servidor.Pedidos.size(), 4);
  EXPECT_TRUE(servidor.Pedidos.last().baCorpo.contains("<ultNSU>000000000000015</ultNSU>"));
  EXPECT_EQ(NSUGravado(), 16);
  EXPECT_TRUE(BaixaNFe()) << "a batch with more documents behind it asks for no wait";
  EXPECT_EQ(servidor.Pedidos.size(), 5);
}

TEST_F(EsperaDistribuicao, UltimoLoteEsperaUmaHoraComoNadaMais)
{
  // A batch whose ultNSU is the service's maxNSU leaves nothing to fetch: the service counts
  // another request within the hour as improper use, as after a 137.
  struct TCaso
  {
    const char* sDocumentos;
    bool bCTe;
    const char* sTabela;
    TItemLote item;
  };
  const TCaso casos[] = {
      {"NF-e", false, "FAT_NFE_DOWNLOAD", {20, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe())}},
      {"CT-e", true, "FAT_CTE_DOWNLOAD", {20, u"procCTe_v3.00.xsd"_qs, Zip(CTeToma3())}},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.sDocumentos);
    dtAgora = QDateTime(QDate(2024, 6, 10), QTime(13, 0), Qt::UTC);
    auto Baixa = [&] { return c.bCTe ? BaixaCTe() : BaixaNFe(); };
    Responde(u"138"_qs, 20, {c.item}, c.bCTe, 20);
    ASSERT_TRUE(Baixa()) << sMotivo.toStdString();
    EXPECT_EQ(sStatus, "138");
    EXPECT_EQ(NSUGravado(c.sTabela), 20);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from FAT_NFE_DOWNLOAD where CHAVE_NFE = '%1'")
                        .arg(c.bCTe ? CHAVE_CTE3 : CHAVE_RESUMO))
                  .toInt(),
              1)
        << "the batch is stored";
    EXPECT_EQ(Valor(QStringLiteral("select cast(DTA_RESPOSTA_UTC as varchar(24)) || '|' || STATUS_RESPOSTA from"
                                   " FAT_NFE_DOWNLOAD_ESPERA where CNPJ = '27373722000148' and AMBIENTE = 2 and"
                                   " TABELA = '%1'")
                        .arg(QLatin1String(c.sTabela)))
                  .toString(),
              "2024-06-10 13:00:00.0000|138");
    const int iPedidos = servidor.Pedidos.size();

    Avanca(3599);
    sStatus = u"x"_qs;
    EXPECT_FALSE(Baixa()) << "a refusal, not a success";
    EXPECT_EQ(servidor.Pedidos.size(), iPedidos) << "no request during the wait";
    EXPECT_EQ(sStatus, "");
    EXPECT_EQ(sMotivo.toStdString(), Espera(c.sDocumentos, "138", Local(13, 0), Local(14, 0)).toStdString());

    Avanca(1);
    Responde(u"137"_qs, 20, {}, c.bCTe);
    EXPECT_TRUE(Baixa()) << sMotivo.toStdString();
    ASSERT_EQ(servidor.Pedidos.size(), iPedidos + 1) << "asked again after the hour";
    EXPECT_TRUE(servidor.Pedidos.last().baCorpo.contains("<ultNSU>000000000000020</ultNSU>"))
        << servidor.Pedidos.last().baCorpo.toStdString();
  }
}

// A last batch that stops part-way (a document the database refuses, and its log as well) was
// not stored: no wait, and the next call asks again from the NSU stored.
TEST_F(EsperaDistribuicao, UltimoLoteInterrompidoPedeDeNovoSemEsperar)
{
  const QString sOutraChave = u"31201010588201000105550010038421181838422178"_qs;
  Executa({QStringLiteral("alter table FAT_NFE_DOWNLOAD add constraint CK_TESTE_CHAVE check (CHAVE_NFE <> '%1')")
               .arg(CHAVE_RESUMO)});
  const QList<TItemLote> lLote{{21, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe(sOutraChave))},
                               {22, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe())}};
  Responde(u"138"_qs, 22, lLote, false, 22);
  EXPECT_FALSE(BaixaNFe()) << "a batch not stored is no success";
  EXPECT_EQ(sStatus, "138");
  EXPECT_TRUE(sMotivo.contains(u"Distribuição interrompida no NSU "_qs)) << sMotivo.toStdString();
  EXPECT_TRUE(sMotivo.contains(u"CK_TESTE_CHAVE"_qs)) << sMotivo.toStdString();
  EXPECT_EQ(NSUGravado(), 21) << "the document stored before it";
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD_ESPERA"), 0);

  // At once, no wait: the same batch from NSU 21, stored whole this time; then the hour's wait.
  Executa({u"alter table FAT_NFE_DOWNLOAD drop constraint CK_TESTE_CHAVE"_qs});
  Responde(u"138"_qs, 22, {lLote[1]}, false, 22);
  const int iPedidos = servidor.Pedidos.size();
  EXPECT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  ASSERT_EQ(servidor.Pedidos.size(), iPedidos + 1);
  EXPECT_TRUE(servidor.Pedidos.last().baCorpo.contains("<ultNSU>000000000000021</ultNSU>"))
      << servidor.Pedidos.last().baCorpo.toStdString();
  EXPECT_EQ(NSUGravado(), 22);
  EXPECT_EQ(
      Valor(QStringLiteral("select count(*) from FAT_NFE_DOWNLOAD where CHAVE_NFE = '%1'").arg(CHAVE_RESUMO)).toInt(),
      1);
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD_ESPERA"), 1);
}

TEST_F(EsperaDistribuicao, ConsumoIndevidoGuardaOUltNSUEContinuaDepoisDaHora)
{
  // The loop the service's rule breaks: a consumer that keeps its NSU after a 656 is refused again.
  Responde(u"656"_qs, 1022, {});
  EXPECT_FALSE(BaixaNFe()) << "the service refused the request";
  EXPECT_EQ(sStatus, "656");
  EXPECT_EQ(sMotivo.toStdString(), MotivoDoServico(u"656"_qs).toStdString());
  EXPECT_EQ(NSUGravado(), 1022) << "the service asks for its ultNSU from now on";

  Avanca(20 * 60);
  EXPECT_FALSE(BaixaNFe());
  EXPECT_EQ(servidor.Pedidos.size(), 1) << "no request during the wait";
  EXPECT_EQ(sMotivo.toStdString(), Espera("NF-e", "656", Local(13, 0), Local(14, 0)).toStdString());

  Avanca(40 * 60);
  Responde(u"138"_qs, 1024,
           {{1023, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe())},
            {1024, u"procNFe_v4.00.xsd"_qs, Zip(NFeAcentuada())}});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  ASSERT_EQ(servidor.Pedidos.size(), 2);
  EXPECT_TRUE(servidor.Pedidos.last().baCorpo.contains("<ultNSU>000000000001022</ultNSU>"))
      << servidor.Pedidos.last().baCorpo.toStdString();
  EXPECT_EQ(NSUGravado(), 1024) << "a 138 moves the NSU to the last document stored";
  EXPECT_EQ(Valor(QStringLiteral("select NSU from FAT_NFE_DOWNLOAD where CHAVE_NFE = '%1'").arg(CHAVE_NFE))
                .toLongLong(),
            1024);
}

TEST_F(EsperaDistribuicao, NSUEEsperaPorStatus)
{
  struct TCaso
  {
    const char* sStatus;
    qint64 iUltNSU;
    qint64 iNSUDepois; // the stored NSU was 10
    bool bResultado;
    bool bEspera;
  };
  const TCaso casos[] = {
      {"137", 15, 15, true, true},
      {"137", 4, 10, true, true},   // the stored NSU never goes back
      {"656", 1022, 1022, false, true},
      {"656", 4, 10, false, true},
      {"589", 20, 10, false, false}, // any other refusal moves nothing and asks for no wait
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.sStatus + std::string(" ") + std::to_string(c.iUltNSU));
    Executa({u"delete from GER_NUMERADOR where NUMERADOR = 'ULTIMO_NSU'"_qs,
             u"insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
             " values (1, 1, 'ULTIMO_NSU', 'FAT_NFE_DOWNLOAD', 10)"_qs,
             u"delete from FAT_NFE_DOWNLOAD_ESPERA"_qs});
    Responde(QString::fromLatin1(c.sStatus), c.iUltNSU, {});
    EXPECT_EQ(BaixaNFe(), c.bResultado) << sMotivo.toStdString();
    EXPECT_EQ(sStatus, c.sStatus);
    EXPECT_EQ(NSUGravado(), c.iNSUDepois);
    const int iPedidos = servidor.Pedidos.size();
    BaixaNFe();
    EXPECT_EQ(servidor.Pedidos.size(), c.bEspera ? iPedidos : iPedidos + 1);
  }
}

TEST_F(EsperaDistribuicao, NSURecusadoPeloBancoNaoGuardaAEspera)
{
  // The database takes no NSU from 1000 on: the NSU and the moment stand or fall together.
  Executa({u"alter table GER_NUMERADOR add constraint CK_TESTE_NSU check (PROXIMO_NUMERO < 1000)"_qs});
  Responde(u"137"_qs, 5000, {});
  bool bOk = true;
  EXPECT_NO_THROW(bOk = BaixaNFe());
  EXPECT_FALSE(bOk) << "nothing kept is no success";
  EXPECT_EQ(sStatus, "137");
  EXPECT_TRUE(sMotivo.startsWith(u"Nenhum documento localizado\nNSU 000000000005000 e hora da resposta não gravados: "_qs))
      << sMotivo.toStdString();
  EXPECT_TRUE(sMotivo.contains(u"CK_TESTE_NSU"_qs)) << sMotivo.toStdString();
  EXPECT_EQ(NSUGravado(), 0);
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD_ESPERA"), 0);
}

TEST_F(EsperaDistribuicao, EsperaDoUltimoLoteRecusadaPeloBancoNaoEhSucesso)
{
  // The batch is stored; the wait the database refuses makes the call a failure that says so.
  Executa({u"alter table FAT_NFE_DOWNLOAD_ESPERA add constraint CK_TESTE_ESPERA check (STATUS_RESPOSTA <> '138')"_qs});
  Responde(u"138"_qs, 20, {{20, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe())}}, false, 20);
  bool bOk = true;
  EXPECT_NO_THROW(bOk = BaixaNFe());
  EXPECT_FALSE(bOk);
  EXPECT_EQ(sStatus, "138");
  EXPECT_TRUE(sMotivo.startsWith(u"Hora da resposta não gravada: "_qs)) << sMotivo.toStdString();
  EXPECT_TRUE(sMotivo.contains(u"CK_TESTE_ESPERA"_qs)) << sMotivo.toStdString();
  EXPECT_EQ(NSUGravado(), 20) << "the documents and their NSU are stored";
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), 1);
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD_ESPERA"), 0);
}

TEST(EsperaDistribuicaoEsquema, AtualizacaoTrazBancoExistente)
{
  TBancoTeste banco;
  banco.Executa({u"drop table FAT_NFE_DOWNLOAD_ESPERA"_qs}); // a database made before the table
  const TDialetoBanco& fb = TDialetoBanco::DoTipo(u"INTERBASE"_qs);
  QStringList lPrimeira, lSegunda;
  QString sErro;
  ASSERT_TRUE(AtualizaBanco(banco.Conexao(), fb, lPrimeira, &sErro)) << sErro.toStdString();
  ASSERT_TRUE(AtualizaBanco(banco.Conexao(), fb, lSegunda, &sErro)) << sErro.toStdString();
  EXPECT_EQ(lPrimeira, QStringList{u"tabela FAT_NFE_DOWNLOAD_ESPERA"_qs}) << "made when missing";
  EXPECT_TRUE(lSegunda.isEmpty()) << "left alone when there";
  banco.Executa({u"insert into FAT_NFE_DOWNLOAD_ESPERA (CNPJ, AMBIENTE, TABELA, STATUS_RESPOSTA, DTA_RESPOSTA_UTC)"
                 " values ('27373722000148', 2, 'FAT_NFE_DOWNLOAD', '137', '2024-06-10 13:00:00')"_qs});
}

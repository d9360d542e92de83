// Payment of attendances: POS-connected conditions, their completion, the zero-value block and
// the minimum margins on a test database; the online payment page against a web API and front
// end on 127.0.0.1 (paid, cancelled, time limit).
#include "tests/app/ServidorHTTPTeste.h"
#include "tests/modules/geral/GeralTeste.h"

#include "tests/modules/geral/credito/DadosCredito.h"
#include "tests/support/Espera.h"
#include "tests/support/LacoDeConsulta.h"
#include "tests/support/RespostaModal.h"

#include "app/RequisicaoREST.h"
#include "modules/geral/credito/EsperaPagamento.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

class GeralPagamento : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    d.Executa({
        // Dealership 1 uses its terminals (credit 11, debit 12); dealership 2 does not. Condition
        // 13 is a card payment in both.
        "insert into GER_REVENDA (EMPRESA, REVENDA, USA_POSCONECT, CONDICAO_PAGCRE_POSCONECT,"
        " CONDICAO_PAGDEB_POSCONECT) values (1, 1, 'S', 11, 12)",
        "insert into GER_REVENDA (EMPRESA, REVENDA, USA_POSCONECT, CONDICAO_PAGCRE_POSCONECT,"
        " CONDICAO_PAGDEB_POSCONECT) values (1, 2, 'N', 11, 12)",
        "insert into FIN_REF_PAGTO_CARTAO (EMPRESA, REVENDA, CONDICAO) values (1, 1, 13)",
        "insert into FIN_REF_PAGTO_CARTAO (EMPRESA, REVENDA, CONDICAO) values (1, 2, 13)",
        "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 700, 610)",
        "insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, SEQUENCIA, ORIGEM, CONDICAO,"
        " NRO_DIAS, VALOR) values (1, 1, 700, 'E', 1, 'G', 11, 0, 200)",
        "insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, SEQUENCIA, ORIGEM, CONDICAO,"
        " NRO_DIAS, VALOR) values (1, 1, 700, 'E', 2, 'G', 20, 0, 30)",
        "insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, SEQUENCIA, ORIGEM, CONDICAO,"
        " NRO_DIAS, VALOR) values (1, 1, 700, 'R', 1, 'G', 12, 0, 70)",
    });
    // Counter attendance 600: terminal conditions 100 + 50, card 25, cash 40, an entry of
    // another origin.
    for (const auto& [iCondicao, dValor] : {std::pair{11, 100.0}, {12, 50.0}, {13, 25.0}, {20, 40.0}})
      d.Entrada(600, iCondicao, dValor);
    d.Entrada(600, 11, 1000, "X");
    for (const auto& [iCondicao, dValor] : {std::pair{11, 100.0}, {13, 25.0}, {20, 40.0}})
      d.Entrada(600, iCondicao, dValor, "P", 2);
  }

  // The payment item iSequencia of contact 600 with its status, matched to the counter entry of
  // the condition (or, with iNroOS, to the work-order entry of kind E).
  void ItemPago(int iSequencia, int iStatus, int iCondicao, int iNroOS = 0)
  {
    const int iContato = iNroOS > 0 ? 610 : 600;
    d.Executa({QStringLiteral("insert into FAT_PAGTO_QRTROV_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA, STATUS)"
                              " values (1, 1, %1, %2, %3)")
                   .arg(iContato)
                   .arg(iSequencia)
                   .arg(iStatus),
               iNroOS > 0 ? QStringLiteral("insert into FAT_MEIOSPAGAMENTO_TITULO (EMP_FORMPAG_OS, REV_FORMPAG_OS,"
                                           " NRO_OS, TIPO_SERVICO_OS, CONDICAO_FORMPAG_OS, ORIGEM_OS,"
                                           " NRO_DIAS_FORMPAG_OS, EMP_QRTROV, REV_QRTROV, CONTATO_QRTROV,"
                                           " SEQUENCIA_QRTROV) values (1, 1, %1, 'E', %2, 'G', 0, 1, 1, 610, %3)")
                                .arg(iNroOS)
                                .arg(iCondicao)
                                .arg(iSequencia)
                          : QStringLiteral("insert into FAT_MEIOSPAGAMENTO_TITULO (EMP_FORMPAG, REV_FORMPAG,"
                                           " CONTATO_FORMPAG, CONTADOR_FORMPAG, CONDICAO_FORMPAG, NRO_DIAS_FORMPAG,"
                                           " EMP_QRTROV, REV_QRTROV, CONTATO_QRTROV, SEQUENCIA_QRTROV)"
                                           " values (1, 1, 600, 1, %1, 0, 1, 1, 600, %2)")
                                .arg(iCondicao)
                                .arg(iSequencia)});
  }

  TDadosCredito d{Banco()};
};

TEST_F(GeralPagamento, CondicoesDasMaquininhas)
{
  const struct
  {
    const char* sCaso;
    int iRevenda, iContato;
    const char* sTipo;
    int iNroOS;
    const char* sTipoOS;
    double dPos, dOutras;
  } Casos[] = {
      {"counter: terminal and card conditions", 1, 600, "B", 0, "", 175, 40},
      {"terminals off: the card condition only, terminal ones still out", 2, 600, "Balcao", 0, "", 25, 40},
      {"work order of kind E; every kind for the others", 1, 610, "O", 700, "E", 200, 30},
      {"another kind", 1, 600, "X", 0, "", 999, 0},
      {"no kind", 1, 600, "", 0, "", 999, 0},
  };
  for (const auto& c : Casos) {
    const QString sTipo = QString::fromLatin1(c.sTipo), sTipoOS = QString::fromLatin1(c.sTipoOS);
    EXPECT_DOUBLE_EQ(dm->ValorCondicoesPosConnect(1, c.iRevenda, c.iContato, 999, sTipo, c.iNroOS, sTipoOS), c.dPos)
        << c.sCaso;
    EXPECT_DOUBLE_EQ(dm->ValorCondicoesNaoSaoCondicoesConnect(1, c.iRevenda, c.iContato, sTipo, sTipoOS), c.dOutras)
        << c.sCaso;
  }
  EXPECT_TRUE(dm->CondicaoReferenciaPagtoCartao(1, 1, 13));
  EXPECT_FALSE(dm->CondicaoReferenciaPagtoCartao(1, 1, 11));
}

TEST_F(GeralPagamento, PagamentoCompletoDasMaquininhas)
{
  auto completo = [this](const char* sTipo, int iContato, const char* sTipoOS) {
    return dm->CondicoesPosConnectPagamentoCompleto(1, 1, iContato, QString::fromLatin1(sTipo),
                                                    QString::fromLatin1(sTipoOS));
  };
  EXPECT_FALSE(completo("B", 600, "")) << "no payment item";
  ItemPago(1, 3, 11);
  ItemPago(2, 5, 12);
  ItemPago(3, 1, 13);
  EXPECT_FALSE(completo("B", 600, "")) << "the card entry waits";
  d.Executa({"update FAT_PAGTO_QRTROV_ITEM set STATUS = 5 where SEQUENCIA = 3"});
  EXPECT_TRUE(completo("B", 600, ""));
  EXPECT_FALSE(completo("O", 610, "E"));
  ItemPago(4, 3, 11, 700);
  EXPECT_TRUE(completo("O", 610, "E"));
  EXPECT_FALSE(completo("O", 610, "R")) << "the debit entry of kind R has no payment item";
  EXPECT_FALSE(completo("X", 600, ""));
}

TEST_F(GeralPagamento, CondicaoZeradaEMargens)
{
  d.Executa({
      "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('D01', 'E', 'D')",
      "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V01', 'S', 'V')",
      "insert into OFI_PARAMETRO (EMPRESA, REVENDA, BLOQUEAR_OS_ZERADA) values (1, 1, 'N')",
      // Returns of contacts 620 (original operation 55 totals 100 − 100), 621 (operation 56: 100)
      // and 622 (operation 77 has no invoice).
      "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
      " CONTADOR, FATOPERACAO, TOT_NOTA_FISCAL, VALDESCONTO) values (1, 1, 1, '1', 'V01', 1, 55, 100, 100)",
      "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
      " CONTADOR, FATOPERACAO, TOT_NOTA_FISCAL) values (1, 1, 2, '1', 'V01', 1, 56, 100)",
      "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
      " CONTADOR, CONTATO, FATOPERACAO_ORIGINAL) values (1, 1, 3, '1', 'D01', 1, 620, 55)",
      "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
      " CONTADOR, CONTATO, FATOPERACAO_ORIGINAL) values (1, 1, 4, '1', 'D01', 1, 621, 56)",
      "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
      " CONTADOR, CONTATO, FATOPERACAO_ORIGINAL) values (1, 1, 5, '1', 'D01', 1, 622, 77)",
      "insert into GER_USUARIO (USUARIO, PER_MARGEM_MIN_RENT_VAREJO) values (7, 12.5)",
      "insert into GER_USUARIO (USUARIO, PER_MARGEM_MIN_RENT_ATACADO, PER_MARGEM_MIN_RENT_VAREJO) values (8, 5, -1)",
      "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 1, 30, 'V')",
      "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 1, 31, 'A')",
  });
  EXPECT_FALSE(dm->BloqueiaCondicaoZerada(620));
  EXPECT_TRUE(dm->BloqueiaCondicaoZerada(621));
  EXPECT_FALSE(dm->BloqueiaCondicaoZerada(622));
  EXPECT_TRUE(dm->BloqueiaCondicaoZerada(623));
  d.Executa({"update OFI_PARAMETRO set BLOQUEAR_OS_ZERADA = 'S'"});
  EXPECT_TRUE(dm->BloqueiaCondicaoZerada(620));

  EXPECT_DOUBLE_EQ(dm->RentabilidadeMinUsuarioDepartamento(7, 30), 12.5);
  EXPECT_DOUBLE_EQ(dm->RentabilidadeMinUsuarioDepartamento(7, 31), 0);
  EXPECT_DOUBLE_EQ(dm->RentabilidadeMinUsuarioDepartamento(7, 99), 12.5);
  double dAtacado = -1, dVarejo = -1;
  dm->RentabilidadeMinAtacVarejPorUsuario(8, dAtacado, dVarejo);
  EXPECT_DOUBLE_EQ(dAtacado, 5);
  EXPECT_DOUBLE_EQ(dVarejo, 0);
}

// The web API (token) and the front end's payment call on 127.0.0.1; the browser is simulated:
// it reads the token of the address it is given and, when told to, pays through the front end
// with that token.
class PagamentoOnline : public GeralPagamento
{
protected:
  void SetUp() override
  {
    GeralPagamento::SetUp();
    Apl().SetLoginUsuario(u"ANA"_qs);
    Apl().SetsPbSenhaUsuario(u"s3gredo"_qs);
    Apl().SetUsuario(4);
    Apl().SetAPITrovDMS(servidor.Url());
    Apl().SetURLTrovDMS(servidor.Url(u"/front"_qs));
    d.Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO) values (1, 1, 630, 40)"});
    servidor.Responde = [this](const TPedidoRecebido& p) {
      TRespostaTeste r;
      if (p.sCaminho == "/token") {
        if (!p.baCorpo.contains("s3gredo"))
          return TRespostaTeste{401, "{}"};
        r.baCorpo = R"({"access_token":"tk-curto","expires_in":300,"token_type":"bearer"})";
      } else if (p.sCaminho == "/pagar" && p.baCorpo == R"({"token":"bearer tk-curto"})") {
        d.Executa({"insert into FAT_PAGTO_QRTROV_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA, STATUS)"
                   " values (1, 1, 630, 1, 3)"});
      } else {
        r.iStatus = 404;
      }
      return r;
    };
    dm->iPbIntervaloPagamentoOnline = 20;
    dm->IniciaNavegador = [this](const QString&, const QStringList& lArgumentos) {
      lChamadas << lArgumentos;
      const QString sArgumento = lArgumentos.value(0);
      sToken = QString::fromUtf8(QByteArray::fromBase64(
          QUrl::fromPercentEncoding(sArgumento.mid(sArgumento.indexOf(u"token="_qs) + 6).toLatin1()).toLatin1()));
      // The page pays once the wait has looked at the payment: the wait finds it by its checks.
      if (bPaga)
        QuandoEsperando([this](TfrmEsperaPagamento&) {
          const QJsonObject oUsuario = QJsonDocument::fromJson(sToken.toUtf8()).object().value(u"user"_qs).toObject();
          RequisicaoREST(
              servidor.Url(u"/pagar"_qs), u"POST"_qs,
              QJsonDocument(QJsonObject{{u"token"_qs, oUsuario.value(u"token"_qs)}}).toJson(QJsonDocument::Compact),
              true, u"application/json"_qs);
        });
      if (bCancela)
        QuandoEsperando([](TfrmEsperaPagamento& frm) { frm.btnCancelar->click(); });
    };
  }

  // Once the wait's window shows and has made its first check, fFaz runs on it (once); the window
  // then ends, by fFaz or by itself on a later check.
  static void QuandoEsperando(std::function<void(TfrmEsperaPagamento&)> fFaz)
  {
    RespondeModal([fFaz](QWidget* w) {
      auto* frm = qobject_cast<TfrmEsperaPagamento*>(w);
      ASSERT_TRUE(frm) << w->metaObject()->className();
      ASSERT_TRUE(QTest::qWaitFor([frm] { return frm->Verificacoes() > 0; }, iEsperaTeste));
      fFaz(*frm);
    });
  }

  bool Paga(bool pFrenteCaixa = false, double dValor = 10)
  {
    return dm->PagamentOnline(1, 1, 630, 77, u"B"_qs, QString(), 100, dValor, u"1,2"_qs, pFrenteCaixa);
  }

  TServidorHTTPTeste servidor;
  QList<QStringList> lChamadas;
  QString sToken;
  bool bPaga = false;
  bool bCancela = false;
};

TEST_F(PagamentoOnline, PagoNaPagina)
{
  bPaga = true;
  dm->iPbTempoLimitePagamentoOnline = 20000;
  EXPECT_TRUE(Paga());
  ASSERT_EQ(lChamadas.size(), 1);
  EXPECT_TRUE(lChamadas[0].value(0).startsWith(u"--app="_qs + servidor.Url(u"/front/#/externallogin?token="_qs)));
  // The page gets a token of the web API, never the password.
  EXPECT_FALSE(sToken.contains(u"s3gredo"_qs));
  const QJsonObject o = QJsonDocument::fromJson(sToken.toUtf8()).object();
  EXPECT_EQ(o.value(u"user"_qs).toObject().value(u"token"_qs).toString(), u"bearer tk-curto"_qs);
  EXPECT_EQ(o.value(u"pathFrontend"_qs).toString(), u"meios-de-pagamento"_qs);
  const QJsonObject oDados = o.value(u"data"_qs).toObject();
  EXPECT_EQ(oDados.value(u"Contato"_qs).toInt(), 630);
  EXPECT_EQ(oDados.value(u"TipoAtendimento"_qs).toString(), u"B"_qs);
  EXPECT_EQ(oDados.value(u"Tipo"_qs).toString(), u"Q"_qs);
  EXPECT_EQ(oDados.value(u"Departamento"_qs).toInt(), 40);
  EXPECT_EQ(oDados.value(u"Usuario"_qs).toInt(), 4);
  EXPECT_DOUBLE_EQ(oDados.value(u"Valor"_qs).toDouble(), 10);
  EXPECT_DOUBLE_EQ(oDados.value(u"ValorTotal"_qs).toDouble(), 100);
  EXPECT_EQ(oDados.value(u"SolicitacoesOs"_qs).toString(), u"1,2"_qs);
}

TEST_F(PagamentoOnline, CanceladoOuSemResposta)
{
  bCancela = true;
  dm->iPbTempoLimitePagamentoOnline = 20000;
  EXPECT_FALSE(Paga()) << "cancelled by the user";
  // The user's own Cancelar needs no word; a time limit reached is told.
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  bCancela = false;
  dm->iPbTempoLimitePagamentoOnline = 200;
  EXPECT_FALSE(Paga()) << "time limit";
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem,
            u"O tempo de espera do pagamento online terminou e o pagamento não foi concluído."_qs);
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtWarning);
  EXPECT_EQ(lChamadas.size(), 2);
  // A payment completed before the wait ends it at once.
  d.Executa({"insert into FAT_PAGTO_QRTROV_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA, STATUS)"
             " values (1, 1, 630, 9, 5)"});
  dm->iPbTempoLimitePagamentoOnline = 20000;
  EXPECT_TRUE(Paga());
}

// The wait's window, nobody paying, is one wait of its thread up to its time limit: a pause an
// event of it begins keeps that limit, and one longer ends by it; begun by an event of a pause of
// 300 ms, the window ends with that pause, the payment read as it stands and no time-out told.
TEST_F(PagamentoOnline, EsperaComoUmaSoEspera)
{
  const int iLimite = 1500;
  dm->iPbTempoLimitePagamentoOnline = iLimite;
  ConferePausaDentroDoLaco(
      [&] {
        dialogos.Mensagens.clear();
        EXPECT_FALSE(Paga());
        ASSERT_EQ(dialogos.Mensagens.size(), 1);
        EXPECT_EQ(dialogos.Mensagens.last().sMensagem,
                  u"O tempo de espera do pagamento online terminou e o pagamento não foi concluído."_qs);
      },
      iLimite,
      // The window's wait, not one of the web calls that open the payment before it.
      [] { return qobject_cast<TfrmEsperaPagamento*>(QApplication::activeModalWidget()) != nullptr; });
  dialogos.Mensagens.clear();
  ConfereLacoDentroDeUmaPausa(
      [&] {
        EXPECT_FALSE(Paga());
        EXPECT_TRUE(dialogos.Mensagens.isEmpty()) << "a wait cut short told as the time limit";
      },
      300, iLimite);
}

// A /token answer without an access token opens no page and answers False; the user sees the
// server's answer.
TEST_F(PagamentoOnline, SemTokenDeAcessoNadaAbre)
{
  bPaga = true;
  dm->iPbTempoLimitePagamentoOnline = 20000;
  servidor.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{200, R"({"token_type":"bearer"})"}; };
  EXPECT_FALSE(Paga());
  EXPECT_TRUE(lChamadas.isEmpty());
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            u"O servidor não devolveu o token de acesso. Resposta: {\"token_type\":\"bearer\"}"_qs);
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
}

// The browser started for the page (here a program that stands for it): once it ends after the
// page was up, the wait ends and the user learns the payment was not completed. One that ends
// before the first check handed the page to a browser already open: the wait goes on.
TEST_F(PagamentoOnline, NavegadorFechadoEncerraAEspera)
{
  QTemporaryDir pasta;
  const auto Navegador = [&pasta](const char* sNome, const char* sCorpo) {
    const QString sArquivo = pasta.filePath(QString::fromLatin1(sNome));
    QFile f(sArquivo);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("#!/bin/sh\n") + sCorpo + "\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return sArquivo;
  };
  dm->IniciaNavegador = nullptr;
  // The browser stands until the wait has seen it running; then it is closed. It looks for the
  // closing every 20 ms (a poll), iEsperaTeste at most.
  const QString sFechado = pasta.filePath(u"fechado"_qs);
  const QByteArray baFecha = QStringLiteral("for i in $(seq %1); do [ -e '%2' ] && exit 0; sleep 0.02; done")
                                 .arg(iEsperaTeste / 20)
                                 .arg(sFechado)
                                 .toUtf8();
  Apl().SetNavegadorPadrao(Navegador("fecha", baFecha.constData()));
  dm->iPbTempoLimitePagamentoOnline = 20000;
  QuandoEsperando([&sFechado](TfrmEsperaPagamento&) {
    QFile f(sFechado);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  });
  EXPECT_FALSE(Paga());
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem,
            u"A página de pagamento foi fechada e o pagamento não foi concluído."_qs);
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtWarning);

  Apl().SetNavegadorPadrao(Navegador("delega", "exit 0"));
  dm->iPbIntervaloPagamentoOnline = 300;
  dm->iPbTempoLimitePagamentoOnline = 1000;
  EXPECT_FALSE(Paga());
  ASSERT_EQ(dialogos.Mensagens.size(), 2);
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem,
            u"O tempo de espera do pagamento online terminou e o pagamento não foi concluído."_qs);
}

// A page that cannot be opened is told at once and nothing is waited for; the payment is read as
// it stands.
TEST_F(PagamentoOnline, PaginaQueNaoAbreEAvisadaNaHora)
{
  dm->IniciaNavegador = nullptr;
  dm->iPbTempoLimitePagamentoOnline = 60000;
  Apl().SetNavegadorPadrao(QString());
  Apl().SetURLTrovDMS(u"front-local"_qs);
  const TVigiaModal vigia;
  EXPECT_FALSE(Paga());
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem,
            u"Não foi possível abrir a página de pagamento online. Nenhum navegador está configurado e o endereço "
            "[front-local] não é http nem https."_qs);
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);

  Apl().SetNavegadorPadrao(u"/nao/existe/navegador"_qs);
  d.Executa(
      {"insert into FAT_PAGTO_QRTROV_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA, STATUS) values (1, 1, 630, 9, 5)"});
  EXPECT_TRUE(Paga()) << "paid before: the payment as it stands";
  ASSERT_EQ(dialogos.Mensagens.size(), 2);
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem,
            u"Não foi possível abrir a página de pagamento online. O navegador [/nao/existe/navegador] não pôde ser "
            "iniciado."_qs);
  EXPECT_TRUE(vigia.lJanelas.isEmpty()) << "no wait window: " << vigia.lJanelas.join(", ").toStdString();
}

TEST_F(PagamentoOnline, FrenteDeCaixaEValorInvalido)
{
  dm->iPbTempoLimitePagamentoOnline = 200;
  // The counter's terminal entries of contact 600 are all paid.
  ItemPago(1, 3, 11);
  ItemPago(2, 3, 12);
  ItemPago(3, 5, 13);
  EXPECT_TRUE(dm->PagamentOnline(1, 1, 600, 77, u"B"_qs, QString(), 175, 175, QString(), true));

  EXPECT_FALSE(Paga(false, -0.01));
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            QString::fromUtf8("Valor inválido! Verifique os valores da condição do tipo Q."));
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtWarning);
  EXPECT_EQ(lChamadas.size(), 1) << "no browser for an invalid value";

  // A user the web API does not accept gets no page.
  Apl().SetsPbSenhaUsuario(u"errada"_qs);
  EXPECT_FALSE(Paga());
  EXPECT_EQ(dialogos.Mensagens.size(), 2);
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
  EXPECT_EQ(lChamadas.size(), 1);
}

} // namespace

// The general-functions library's SMS sending, SMS job frequency, data-lake customer lookup and
// vehicle-evaluation answers, on a test database and a web server on 127.0.0.1.

#include "modules/geral/GeralBibliotecas.h"
#include "tests/network/EsperaDeOutraChamada.h"
#include "tests/network/ServidorEmFluxo.h"
#include "tests/app/ServidorHTTPTeste.h"
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/support/ImpressaoQt.h"

#include <QUrlQuery>

namespace {

class Biblioteca01 : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    geral.CreateCallback();
    Funcoes(); // opens the library session
    Executa({u"insert into CAC_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_SMS) values (1, 1, 15)"_qs,
             u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 5, 10)"_qs});
  }
  // What the library is handed before a call made directly.
  void Atualiza() { pBiblioteca->DLL_AtualizaTAplicacaoFuncoesGerais01(aplicacao, conexao, 0); }

  TAplicacaoGeral01Adaptador aplicacao{con.Apl(), [](bool, bool) { return QDateTime(QDate(2025, 3, 3), QTime(8, 0)); }};
  TConexaoGeral01Adaptador conexao{*con.Conexao().SQLConnection()};
};

} // namespace

TEST_F(Biblioteca01, SmsDaProvidenciaPeloProvedorNomeado)
{
  ASSERT_TRUE(Funcoes().GravaProvidenciaSMS(1, 1, 5, 10, 55, 41, 988776655, 2,
                                            QDateTime(QDate(2025, 3, 3), QTime(9, 0)), u"Seu carro & cia"_qs, u"M"_qs));
  QList<TFuncoesGerais01::TMensagemSMS> lEnviadas;
  pBiblioteca->ProvedoresSMS[u"ZENVIA"_qs] = [&](const TFuncoesGerais01::TMensagemSMS& m) {
    lEnviadas << m;
    return u"msg-77"_qs;
  };
  // An unknown provider: reported, and the message keeps waiting.
  EXPECT_EQ(Funcoes().EnviaSMSProvidencia(1, 1, 5, 1, u"outro"_qs), u"Provedor de SMS [outro] não configurado."_qs);
  EXPECT_EQ(Mensagens(), QStringList{u"Provedor de SMS [outro] não configurado."_qs});
  EXPECT_EQ(Linhas(u"select STATUS_SMS from CAC_PROVIDENCIA"_qs), QStringList{QString()});

  EXPECT_EQ(Funcoes().EnviaSMSProvidencia(1, 1, 5, 1, u"zenvia"_qs), u"Mensagem SMS enviada (providência 5/1)."_qs);
  ASSERT_EQ(lEnviadas.size(), 1);
  EXPECT_EQ(lEnviadas[0].sDestino, u"5541988776655"_qs);
  EXPECT_EQ(lEnviadas[0].sTexto, u"Seu carro & cia"_qs);
  EXPECT_EQ(Linhas(u"select STATUS_SMS, SMS from CAC_PROVIDENCIA"_qs), QStringList{u"E|P1.1.5.1 msg-77"_qs});
  // A follow-up that does not exist.
  EXPECT_EQ(Funcoes().EnviaSMSProvidencia(1, 1, 5, 9, u"zenvia"_qs),
            u"Mensagem SMS não encontrada (providência 5/9)."_qs);

  EXPECT_EQ(Funcoes().BuscaFrequenciaSMS(1, 1), 15);
  EXPECT_EQ(Funcoes().BuscaFrequenciaSMS(1, 2), 0);
}

TEST_F(Biblioteca01, AceitaSemSituacaoGravadaNaoSaiDeNovo)
{
  Executa({u"update CAC_CONTATO set ORIGEM = 'A', DES_CONTATO = 'Oi', PAIS_CELULAR_SMS = 55, DDD_CELULAR_SMS = 41,"
           " CELULAR_SMS = 999887766 where CONTATO = 5"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, NOME) values (10, 'Maria')"_qs,
           u"CREATE EXCEPTION E_SITUACAO_SMS 'situação recusada'"_qs,
           u"CREATE TRIGGER TR_SITUACAO_SMS FOR CAC_CONTATO BEFORE UPDATE AS BEGIN "
           "IF (NEW.STATUS_SMS = 'E') THEN EXCEPTION E_SITUACAO_SMS; END"_qs});
  // The messages the SMS job finds waiting.
  const auto Esperando = [&] {
    Funcoes().SetSQLsdsEnviaSMS();
    TClientDataSet* cds = Funcoes().Cds(u"cdsEnviaSMS"_qs);
    for (int i = 0; i < 4; ++i)
      cds->Params()[i].SetValue(1);
    cds->Open();
    int iLinhas = 0;
    for (cds->First(); !cds->Eof(); cds->Next())
      ++iLinhas;
    cds->Close();
    return iLinhas;
  };
  EXPECT_EQ(Esperando(), 1);
  int iEnvios = 0;
  pBiblioteca->ProvedoresSMS[u"ZENVIA"_qs] = [&](const TFuncoesGerais01::TMensagemSMS&) {
    ++iEnvios;
    return u"aceita"_qs;
  };
  // The provider accepted it, but its status cannot be written: reported as sent without it.
  QString sRetorno;
  EXPECT_NO_THROW(sRetorno = Funcoes().EnviaSMS(1, 1, 5, u"zenvia"_qs));
  EXPECT_TRUE(sRetorno.startsWith(u"Mensagem SMS enviada (contato 5), mas a situação não foi gravada: "_qs))
      << sRetorno.toStdString();
  EXPECT_TRUE(sRetorno.contains(u"situação recusada"_qs)) << sRetorno.toStdString();
  EXPECT_TRUE(sRetorno.endsWith(u"Ela continua marcada como em envio e não é enviada de novo."_qs))
      << sRetorno.toStdString();
  EXPECT_EQ(Mensagens(), QStringList{sRetorno});
  EXPECT_EQ(Linhas(u"select STATUS_SMS, SMS from CAC_CONTATO"_qs), QStringList{u"P|C1.1.5"_qs});

  // It never leaves again, and the SMS job does not see it waiting.
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 5, u"zenvia"_qs),
            u"Mensagem SMS com envio não confirmado (contato 5), identificação [C1.1.5] no provedor: ela não é enviada"
            " de novo."_qs);
  EXPECT_EQ(iEnvios, 1);
  EXPECT_EQ(Esperando(), 0);
}

// A provider that took the request without answering: the message is left "N" and not sent
// again. At the start of the SMS job, a message a stopped send left "P" becomes "N" as well, and
// the job reports every message of the dealership whose sending is not confirmed.
TEST_F(Biblioteca01, EnvioNaoConfirmadoEReportadoPeloServicoDeSms)
{
  Executa({u"update CAC_CONTATO set ORIGEM = 'A', DES_CONTATO = 'Oi', PAIS_CELULAR_SMS = 55, DDD_CELULAR_SMS = 41,"
           " CELULAR_SMS = 999887766 where CONTATO = 5"_qs,
           // Left "P" by a send that stopped on its way, and a message of another dealership.
           u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, STATUS_SMS, SMS) values"
           " (1, 1, 6, 10, 'P', 'C1.1.6')"_qs,
           u"insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, STATUS_SMS, SMS) values"
           " (1, 1, 5, 1, 'P', 'P1.1.5.1')"_qs,
           u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, STATUS_SMS, SMS) values"
           " (1, 2, 6, 10, 'P', 'C1.2.6')"_qs});
  int iEnvios = 0;
  pBiblioteca->ProvedoresSMS[u"ZENVIA"_qs] = [&](const TFuncoesGerais01::TMensagemSMS&) -> QString {
    ++iEnvios;
    throw ESemConfirmacaoGeral01(u"sem resposta."_qs);
  };
  const QString sNaoConfirmado = u"Envio da mensagem SMS não confirmado (contato 5): sem resposta. Ela fica com envio"
                                 " não confirmado e não é enviada de novo; confira no provedor a identificação"
                                 " [C1.1.5]."_qs;
  const QString sNaoSai = u"Mensagem SMS com envio não confirmado (contato 5), identificação [C1.1.5] no provedor:"
                          " ela não é enviada de novo."_qs;
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 5, u"zenvia"_qs), sNaoConfirmado);
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 5, u"zenvia"_qs), sNaoSai);
  EXPECT_EQ(iEnvios, 1);

  EXPECT_EQ(Funcoes().ConfereSMSNaoConfirmados(1, 1), 3);
  EXPECT_EQ(Linhas(u"select REVENDA, CONTATO, STATUS_SMS from CAC_CONTATO order by REVENDA, CONTATO"_qs),
            (QStringList{u"1|5|N"_qs, u"1|6|N"_qs, u"2|6|P"_qs}));
  EXPECT_EQ(Linhas(u"select STATUS_SMS from CAC_PROVIDENCIA"_qs), QStringList{u"N"_qs});
  EXPECT_EQ(Mensagens(), (QStringList{sNaoConfirmado, sNaoSai,
                                      u"3 mensagens SMS com envio não confirmado (contato 5,"
                                      " providência 5/1, contato 6): o provedor pode tê-las recebido. Confira"
                                      " no provedor antes de enviar de novo."_qs}));
  EXPECT_EQ(Funcoes().ConfereSMSNaoConfirmados(3, 3), 0);
}

// The caller holds a transaction while the message leaves: its marks are written apart from it,
// so the caller's rollback neither undoes them nor lets the message leave again. A message the
// caller's open transaction wrote or changed does not leave until that transaction ends.
TEST_F(Biblioteca01, MarcasDoEnvioNaoSeDesfazemComATransacaoDoChamador)
{
  const QString sContato = u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, DES_CONTATO,"
                           " PAIS_CELULAR_SMS, DDD_CELULAR_SMS, CELULAR_SMS) values (1, 1, %1, 10, 'A', 'Oi', 55, 41,"
                           " 999887766)"_qs;
  Executa({u"update CAC_CONTATO set ORIGEM = 'A', DES_CONTATO = 'Oi', PAIS_CELULAR_SMS = 55, DDD_CELULAR_SMS = 41,"
           " CELULAR_SMS = 999887766 where CONTATO = 5"_qs,
           sContato.arg(7)});
  QStringList lVistoAoSair;
  pBiblioteca->ProvedoresSMS[u"ZENVIA"_qs] = [&](const TFuncoesGerais01::TMensagemSMS& m) {
    // What another workstation sees while the message is with the provider.
    lVistoAoSair << Linhas(u"select STATUS_SMS, SMS from CAC_CONTATO where CONTATO = "_qs + m.sId.section(u'.', 2));
    return u"aceita"_qs;
  };
  TdmConexao& chamador = con.Conexao();

  ASSERT_TRUE(chamador.IniciaTransacao());
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 5, u"zenvia"_qs), u"Mensagem SMS enviada (contato 5)."_qs);
  ASSERT_TRUE(chamador.RollbackTransacao());
  EXPECT_EQ(lVistoAoSair, QStringList{u"P|C1.1.5"_qs});
  EXPECT_EQ(Linhas(u"select STATUS_SMS, SMS from CAC_CONTATO where CONTATO = 5"_qs),
            QStringList{u"E|C1.1.5 aceita"_qs});
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 5, u"zenvia"_qs), u"Mensagem SMS já enviada (contato 5)."_qs);

  // Written in the caller's open transaction: not there for anyone else yet.
  ASSERT_TRUE(chamador.IniciaTransacao());
  ASSERT_TRUE(chamador.ExecutaDML(sContato.arg(6))) << chamador.GetMensagemErro().toStdString();
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 6, u"zenvia"_qs),
            u"Mensagem SMS não enviada (contato 6): ela ainda não está confirmada no banco de dados e é enviada"
            " depois que a transação que a gravou terminar."_qs);
  // Changed in the caller's open transaction: not waited for, which would never end.
  ASSERT_TRUE(chamador.ExecutaDML(u"update CAC_CONTATO set DES_CONTATO = 'Olá' where CONTATO = 7"_qs));
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 7, u"zenvia"_qs),
            u"Mensagem SMS não enviada (contato 7): ela está sendo alterada por uma transação aberta e é enviada"
            " depois que essa transação terminar."_qs);
  ASSERT_TRUE(chamador.ComitaTransacao());
  EXPECT_EQ(lVistoAoSair.size(), 1);
  EXPECT_EQ(Linhas(u"select CONTATO, coalesce(STATUS_SMS, '-') from CAC_CONTATO where CONTATO in (6, 7)"
                   " order by CONTATO"_qs),
            (QStringList{u"6|-"_qs, u"7|-"_qs}));

  // Once it ended, they leave.
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 6, u"zenvia"_qs), u"Mensagem SMS enviada (contato 6)."_qs);
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 7, u"zenvia"_qs), u"Mensagem SMS enviada (contato 7)."_qs);
  EXPECT_EQ(lVistoAoSair, (QStringList{u"P|C1.1.5"_qs, u"P|C1.1.6"_qs, u"P|C1.1.7"_qs}));
}

TEST_F(Biblioteca01, ClienteDoDataLakeEAvaliacaoDoVeiculo)
{
  TServidorHTTPTeste servidor;
  servidor.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{200, R"({"nome":"Maria"})", {}}; };
  Atualiza();
  QString sRetorno = u"antigo"_qs;
  pBiblioteca->DLL_BuscaClienteDataLake(sRetorno, u"123.456.789-00"_qs, u"ana&bia"_qs, u"00111222000133"_qs,
                                        servidor.Url(u"/clientes"_qs), 0);
  EXPECT_EQ(sRetorno, uR"({"nome":"Maria"})"_qs);
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  const QUrlQuery consulta(QUrl(QString::fromLatin1(servidor.Pedidos[0].sCaminho)).query());
  EXPECT_EQ(consulta.queryItemValue(u"cpf"_qs), u"123.456.789-00"_qs);
  EXPECT_EQ(consulta.queryItemValue(u"usuario"_qs, QUrl::FullyDecoded), u"ana&bia"_qs);
  EXPECT_EQ(consulta.queryItemValue(u"cnpj"_qs), u"00111222000133"_qs);
  // Without an address nothing is asked; a refused request raises.
  pBiblioteca->DLL_BuscaClienteDataLake(sRetorno, u"1"_qs, u"u"_qs, u"c"_qs, QString(), 0);
  EXPECT_EQ(sRetorno, QString());
  servidor.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{500, "falha", {}}; };
  EXPECT_THROW(pBiblioteca->DLL_BuscaClienteDataLake(sRetorno, u"1"_qs, u"u"_qs, u"c"_qs, servidor.Url(), 0), EGeral01);
  EXPECT_THROW(pBiblioteca->DLL_BuscaClienteDataLake(sRetorno, u"1"_qs, u"u"_qs, u"c"_qs, u"file:///etc/passwd"_qs, 0),
               EGeral01);
  // An answer larger than the limit is refused, with or without its size announced.
  pBiblioteca->iPbTamanhoMaximoRespostaDataLake = 1000;
  for (const bool bSemTamanho : {false, true}) {
    servidor.Responde = [bSemTamanho](const TPedidoRecebido&) {
      return TRespostaTeste{200, QByteArray(5000, 'x'), {}, false, bSemTamanho};
    };
    sRetorno = u"antigo"_qs;
    try {
      pBiblioteca->DLL_BuscaClienteDataLake(sRetorno, u"1"_qs, u"u"_qs, u"c"_qs, servidor.Url(), 0);
      ADD_FAILURE() << "accepted " << sRetorno.size() << " bytes";
    } catch (const EGeral01& e) {
      EXPECT_EQ(e.Mensagem(), u"Erro na consulta do cliente no data lake ["_qs + servidor.Url() +
                                  u"]: a resposta passa do tamanho máximo de 1000 bytes."_qs);
    }
  }

  // A server that sends one byte every half second is abandoned at the whole-call limit (it would
  // end its answer after 20 bytes, 10 s).
  servidor.Responde = [](const TPedidoRecebido&) {
    TRespostaTeste r;
    r.iIntervalo = 500;
    r.Pedacos = [iEnviados = 0]() mutable { return ++iEnviados <= 20 ? QByteArray("x") : QByteArray(); };
    return r;
  };
  pBiblioteca->iPbTempoLimiteTotalDataLake = 2000;
  try {
    pBiblioteca->DLL_BuscaClienteDataLake(sRetorno, u"1"_qs, u"u"_qs, u"c"_qs, servidor.Url(u"/gotejando"_qs), 0);
    ADD_FAILURE() << "the trickle was waited for to its end";
  } catch (const EGeral01& e) {
    EXPECT_EQ(e.Mensagem(), u"Erro na consulta do cliente no data lake ["_qs + servidor.Url(u"/gotejando"_qs) +
                                u"]: a resposta não terminou em 2 s."_qs);
  }

  // An error status whose compressed body cannot be unpacked ends the lookup at once, with the
  // status and the reason (the server keeps sending, within the whole-call limit).
  servidor.Responde = [](const TPedidoRecebido&) {
    TRespostaTeste r{500, QByteArray(), {{"Content-Encoding", "gzip"}}};
    r.iIntervalo = 100;
    r.Pedacos = [iEnviados = 0]() mutable { return ++iEnviados <= 100 ? QByteArray("isto nao e gzip") : QByteArray(); };
    return r;
  };
  try {
    pBiblioteca->DLL_BuscaClienteDataLake(sRetorno, u"1"_qs, u"u"_qs, u"c"_qs, servidor.Url(u"/falha"_qs), 0);
    ADD_FAILURE() << "an answer that never came whole was taken";
  } catch (const EGeral01& e) {
    EXPECT_EQ(e.Mensagem(), u"Erro na consulta do cliente no data lake ["_qs + servidor.Url(u"/falha"_qs) +
                                u"]: HTTP 500: o corpo compactado da resposta não pôde ser descompactado."_qs);
  }

  // The evaluation service's answer: one row per evaluation, the newer one kept.
  Atualiza();
  pBiblioteca->DLL_AtualizaQuellmot(31, 900, uR"({"valor":1})"_qs, 0);
  Atualiza();
  pBiblioteca->DLL_AtualizaQuellmot(31, 901, uR"({"valor":2})"_qs, 0);
  EXPECT_EQ(Linhas(u"select AVALIACAO, ID_QUELLMOT, RETORNO, DTA_ATUALIZACAO from VEI_AVALIACAO_QUELLMOT"_qs),
            QStringList{uR"(31|901|{"valor":2}|2025-03-03T08:00:00.000)"_qs});
}

// A lookup that brings no whole answer of status 200-299 throws what ended it, with the address,
// one row per way (the lookup waits 30 s for a connection and for a silent server: those ends are
// the transfer's own, told by it in the same words); a status outside 200-299 is named.
TEST_F(Biblioteca01, ClienteDoDataLakeCadaFimTemSuaMensagem)
{
  Atualiza();
  pBiblioteca->iPbTamanhoMaximoRespostaDataLake = 1 << 20;
  pBiblioteca->iPbTempoLimiteTotalDataLake = 1500;
  const struct
  {
    const char* sCaso;
    std::function<QByteArray(qint64)> fResposta;
    bool bMantemAberta; // the server holds the connection open
    QString sResultado; // after "Erro na consulta do cliente no data lake [<address>]: "
    bool bDentroDeOutraEspera = false; // made by a timer inside the wait of another call (400 ms)
  } Casos[] = {
      {"head cut by a close", RespostaInteira("HTTP/1.1 200 OK\r\nContent-Ty"), false,
       u"o servidor encerrou a conexão antes do fim do cabeçalho da resposta."_qs},
      {"401 with a large body",
       InicioEEnchimento(
           "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"dl\"\r\nConnection: close\r\n\r\n", 32 << 20,
           'x'),
       true, u"a resposta passa do tamanho máximo de 1048576 bytes."_qs},
      {"head trickling", Gotejando("HTTP/1.1 200 OK\r\nX-Devagar: "), true, u"a resposta não terminou em 1500 ms."_qs},
      {"header line without end", InicioEEnchimento("HTTP/1.1 200 OK\r\nX-Longo: ", 32 << 20, 'a'), true,
       u"o cabeçalho da resposta passa do tamanho máximo de 65536 bytes."_qs},
      {"redirects without end",
       RespostaInteira("HTTP/1.1 302 Found\r\nLocation: /clientes\r\nContent-Length: 0\r\n\r\n"), false,
       u"redirecionamentos demais (mais de 10)."_qs},
      {"redirect to another scheme",
       RespostaInteira("HTTP/1.1 301 Moved Permanently\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n"),
       false,
       u"redirecionamento recusado para ftp://127.0.0.1/x: só se segue um redirecionamento para https, ou de http "
       "para http."_qs},
      {"made inside another call's wait", RespostaInteira(QByteArray()), true,
       u"a espera pela resposta foi interrompida: a espera em que esta começou chegou ao seu limite de tempo."_qs,
       true},
      {"body that cannot be unpacked",
       RespostaInteira("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 15\r\n\r\nisto nao e gzip"), false,
       u"o corpo compactado da resposta não pôde ser descompactado."_qs},
      {"300", RespostaInteira("HTTP/1.1 300 Multiple Choices\r\nContent-Length: 2\r\n\r\n{}"), false,
       u"HTTP 300 Multiple Choices."_qs},
      {"302 without Location", RespostaInteira("HTTP/1.1 302 Found\r\nContent-Length: 2\r\n\r\n{}"), false,
       u"HTTP 302 Found."_qs},
      {"304", RespostaInteira("HTTP/1.1 304 Not Modified\r\n\r\n"), false, u"HTTP 304 Not Modified."_qs},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorEmFluxo servidor(c.fResposta, c.bMantemAberta);
    const QString sUrl = servidor.Url(u"/clientes"_qs);
    QString sRetorno = u"antigo"_qs;
    const auto Consulta = [&] {
      try {
        pBiblioteca->DLL_BuscaClienteDataLake(sRetorno, u"1"_qs, u"u"_qs, u"c"_qs, sUrl, 0);
      } catch (const EGeral01& e) {
        sRetorno = e.Mensagem();
      }
    };
    if (c.bDentroDeOutraEspera)
      DentroDaEsperaDeOutraChamada(400, Consulta);
    else
      Consulta();
    EXPECT_EQ(sRetorno, u"Erro na consulta do cliente no data lake ["_qs + sUrl + u"]: "_qs + c.sResultado);
  }

  // Followed, a redirect reaches the customer.
  TServidorHTTPTeste servidor;
  servidor.Responde = [](const TPedidoRecebido& p) {
    return p.sCaminho.startsWith("/antigo") ? TRespostaTeste{301, {}, {{"Location", "/clientes"}}}
                                            : TRespostaTeste{200, R"({"nome":"Bia"})", {}};
  };
  QString sRetorno;
  pBiblioteca->DLL_BuscaClienteDataLake(sRetorno, u"1"_qs, u"u"_qs, u"c"_qs, servidor.Url(u"/antigo"_qs), 0);
  EXPECT_EQ(sRetorno, uR"({"nome":"Bia"})"_qs);
  ASSERT_EQ(servidor.Pedidos.size(), 2);
  EXPECT_EQ(servidor.Pedidos[1].sCaminho, "/clientes");
}

// The mail sender's limits against SMTP servers on 127.0.0.1 that misbehave: each way a sending
// ends, by the limit its text names, and the server's silence, counted from what the server's
// system acknowledged.
#include "tests/modules/geral/GeralEmailTeste.h"
#include "tests/network/ServidorEmFluxo.h"
#include "tests/support/RelogioDaJanela.h"
#include "tests/support/TempoMedido.h"

#include "network/CorreioRede.h"

#include <QDateTime>
#include <QTcpServer>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <optional>

namespace {

// A message of about iTamanho bytes (lines of 76 characters) sent by the mail sender's own
// machinery to 127.0.0.1 (STARTTLS), with limits in ms.
TFimTransferencia EnviaMensagem(int iPorta, qint64 iTamanho, const TLimitesTransferencia& Limites,
                                TRespostaRede& Resposta)
{
  struct TTexto
  {
    QByteArray baTexto;
    qsizetype iLido = 0;
    static size_t Le(char* pDestino, size_t iTamanho, size_t iItens, void* pTexto)
    {
      auto& t = *static_cast<TTexto*>(pTexto);
      const qsizetype n = std::min(qsizetype(iTamanho * iItens), t.baTexto.size() - t.iLido);
      std::memcpy(pDestino, t.baTexto.constData() + t.iLido, size_t(n));
      t.iLido += n;
      return size_t(n);
    }
  };
  const auto pTexto = std::make_shared<TTexto>();
  pTexto->baTexto = "Subject: grande\r\n\r\n";
  while (pTexto->baTexto.size() < iTamanho)
    pTexto->baTexto += QByteArray(76, 'a') + "\r\n";
  TPedidoCorreio Pedido;
  Pedido.sServidor = QStringLiteral("127.0.0.1");
  Pedido.iPorta = iPorta;
  Pedido.baRemetente = "<agenda@revenda.exemplo>";
  Pedido.lDestinatarios = {"<cliente@exemplo.com>"};
  Pedido.fMensagem = [pTexto](CURL* pCurl) {
    return curl_easy_setopt(pCurl, CURLOPT_READFUNCTION, &TTexto::Le) == CURLE_OK &&
           curl_easy_setopt(pCurl, CURLOPT_READDATA, pTexto.get()) == CURLE_OK &&
           curl_easy_setopt(pCurl, CURLOPT_UPLOAD, 1L) == CURLE_OK;
  };
  return EnviaCorreio(Pedido, Limites, Resposta);
}

TEST_F(GeralEmail, ServidorMudoEsgotaOTempo)
{
  // Accepts the connection (in the listen queue) and never greets.
  QTcpServer mudo;
  ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
  TEmailTrovObject email;
  email.iPbEsperaConexao = 0;
  EXPECT_FALSE(email.Enviar("127.0.0.1", "", "", mudo.serverPort(), true, Mensagem(), 1, true));
  EXPECT_TRUE(email.MensagemErro.startsWith("Erro ao enviar e-mail: "));
}

// One row per way a sending ends, each against a server of its own (servidor_smtp_teste.py's modes,
// STARTTLS where a server gets that far): whether it was sent, what MensagemErro tells, whether the
// server took the message, the time from the call to the sender's end (its connection closed by
// then: no socket of it stays open), the window's loop meanwhile (a timer's events on the calling
// thread, never held up half a silence) and the process's processor time, all recorded. iLcTimeOut is 2 s
// (the connection, and each silence of the server), the whole sending 6 s; a row ends by the limit
// its text names, the answer to the message's end and QUIT's included, anything else at once. A
// limit's end is measured from that limit: past it come the second within which libcurl, waiting
// for the answer to the message's end, asks whether to go on, and a loaded 2-core machine's
// scheduling; the 3 s allowed stay below the next limit a row could meet (6 s).
TEST_F(GeralEmail, CadaFimDoEnvioNoSeuLimite)
{
  const QString sFalha =
      u"Erro ao enviar e-mail: Falha na comunicação com o servidor de e-mail [smtp://127.0.0.1:%1]: "_qs;
  const int iMargem = 3000;
  const struct
  {
    const char* sCaso;
    const char* sModo;
    bool bEnviado;
    QString sMotivo; // after sFalha
    int iRecebidas;
    int iLimite; // ms of the limit that ends it; 0: it ends at once
  } Casos[] = {
      {"sound", "starttls", true, QString(), 1, 0},
      {"the answer to the message's end never ends (a 250- line every 0.2 s)", "dados-sem-fim", false,
       u"a resposta não terminou em 6 s."_qs, 1, 6000},
      {"the message's end never answered", "dados-mudo", false, u"o servidor ficou 2 s sem responder."_qs, 1, 2000},
      {"MAIL FROM never answered", "mail-mudo", false, u"o servidor ficou 2 s sem responder."_qs, 0, 2000},
      {"greets a byte at a time (every 0.2 s)", "gotejando", false,
       u"a conexão com o servidor não foi feita em 2 s."_qs, 0, 2000},
      {"recipient refused, QUIT never answered", "recusa-e-cala", false,
       u"o servidor recusou o envio: 550 5.1.1 Destinatario desconhecido."_qs, 0, 0},
      {"the message refused at its end, QUIT never answered", "dados-recusados", false,
       u"o servidor recusou o envio: 554 5.7.1 Mensagem recusada."_qs, 0, 0},
      {"message taken, QUIT never answered", "quit-mudo", true, QString(), 1, 2000},
      {"message taken, QUIT answered by a 221- line every 0.2 s", "quit-gotejando", true, QString(), 1, 2000},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorSmtpTeste smtp(QString::fromLatin1(c.sModo));
    bool bEnviado = !c.bEnviado;
    QString sMensagem;
    const int iSoquetes = SoquetesDoProcesso();
    // The window's loop is watched during the call alone, not while its memory is measured. Its
    // end comes by this thread's deadline, or by the sentinel at a silence's end.
    TEsperaMedida Espera;
    const TMedida Medida = Mede(
        [&] {
          Espera = TRelogioDaJanela::Durante([&] {
            TEmailTrovObject email;
            email.iPbEsperaConexao = 0;
            email.iPbTempoLimiteTotal = 6000;
            bEnviado = email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), 2, true);
            sMensagem = email.MensagemErro;
          });
        },
        TCaminhoDoFim().Threads(baSentinela));
    RecordProperty(std::string("ms_ate_o_fim, ") + c.sModo, int(Medida.iMs));
    RecordProperty(std::string("maior_intervalo_da_janela_ms, ") + c.sModo, int(Espera.iMaiorIntervalo));
    RecordProperty(std::string("processador_ms, ") + c.sModo, int(Medida.dProcessadorDoProcesso * 1000));
    EXPECT_EQ(bEnviado, c.bEnviado);
    EXPECT_EQ(sMensagem.toStdString(),
              (c.sMotivo.isEmpty() ? QString() : sFalha.arg(smtp.Porta()) + c.sMotivo).toStdString());
    EXPECT_EQ(smtp.Recebidas().size(), c.iRecebidas);
    EXPECT_GE(Medida.iMs, c.iLimite - 20);
    EXPECT_LT(Medida.iSemFila, c.iLimite + iMargem);
    EXPECT_TRUE(Espera.LacoRodando(2000)) << "while the sending waited";
    // The process sleeps through the waits: a third of the longest (6 s), with the window's watch and
    // a sanitizer build's slower work on a loaded machine, where a wait that spins takes it all.
    EXPECT_LT(Medida.dProcessadorDoProcesso, 2.0);
    EXPECT_EQ(SoquetesDoProcesso(), iSoquetes) << "a socket outlived the sender";
  }
}

// A server that takes the message and never answers its end: the sending ends at the silence
// allowed (iLcTimeOut), counted from the message's last byte, never a second later. Both ends are
// the server's system's, each between what its thread saw and that less its own wait for a
// processor in the read that met it (its clock read at each, never a file's time: a loaded
// machine's disk stays out): the message's end, whose ACK starts the silence, and the client's
// leaving. The silence at its longest is not shorter than allowed; at its shortest, between its
// ends come only the silence allowed, the ACK's delay (some 40 ms), the sentinel's
// wake-up at the silence's end and what the machine kept the sentinel waiting for a processor
// (TTempoMedido; the end's path on the client's side is the sentinel's shutdown of the connection).
TEST_F(GeralEmail, SilencioAposOFimDaMensagemContadoDoUltimoByte)
{
  for (const int iLimite : {2, 3}) {
    SCOPED_TRACE(iLimite);
    TServidorSmtpTeste smtp("calado-no-fim");
    TEmailTrovObject email;
    email.iPbEsperaConexao = 0;
    const TTempoMedido Tempo(TCaminhoDoFim().SemAThreadQueMede().Threads(baSentinela));
    EXPECT_FALSE(email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), iLimite, true));
    const qint64 iAtraso = Tempo.FilaMs();
    EXPECT_EQ(email.MensagemErro.toStdString(),
              QStringLiteral("Erro ao enviar e-mail: Falha na comunicação com o servidor de e-mail "
                             "[smtp://127.0.0.1:%1]: o servidor ficou %2 s sem responder.")
                  .arg(smtp.Porta())
                  .arg(iLimite)
                  .toStdString());
    ASSERT_EQ(smtp.Recebidas().size(), 1);
    const std::optional<TServidorSmtpTeste::TIntervaloDoServidor> Silencio = smtp.DoFimDaMensagemASaida(1);
    ASSERT_TRUE(Silencio) << "the client never left";
    RecordProperty("ms_alem_do_silencio_" + std::to_string(iLimite), int(Silencio->dMenor - iLimite * 1000));
    RecordProperty("espera_por_processador_ms_" + std::to_string(iLimite), int(iAtraso));
    EXPECT_GE(Silencio->dMaior - iLimite * 1000, -10) << "ended before the silence allowed";
    EXPECT_LT(Silencio->dMenor - iLimite * 1000, 100 + iAtraso)
        << "the silence began again past the message's last byte";
  }
}

// The peer's kernel acknowledging the message is the server's sign of life, not libcurl's writing
// it into the system's buffers. A message of 3 MB (more than the client's send buffer, some 2.5 MB
// here, and the server's receive buffer of 512 KiB hold) to a server that reads 256 KiB of it at a
// time, one read every quarter of the silence allowed (1.2 s; a server kept from a processor that
// much longer is silent indeed): sent, whole, though its last 2.5 MB lay in the buffers some 3 s,
// longer than the silence allowed. The same message to a server that reads
// nothing of it: told silent, by the silence allowed counted from the last byte the server's
// system received (its clock less that system's count of the time since), that long but for the
// ACK's delay, the client's wake-up and what the machine kept the end's path waiting for a
// processor (TTempoMedido: the sentinel, which shuts the connection down, and this thread, which
// the sending's end wakes).
TEST_F(GeralEmail, SilencioContaOQueOServidorConfirma)
{
  TLimitesTransferencia Limites;
  Limites.iConexao = iEsperaTeste;
  Limites.iSilencio = 1200;
  Limites.iTotal = iEsperaTeste;
  const qint64 iTamanho = 3 * 1024 * 1024;
  {
    SCOPED_TRACE("reads slowly");
    TServidorSmtpTeste smtp(QStringLiteral("lento-%1").arg(Limites.iSilencio / 4));
    TRespostaRede Resposta;
    TTempoMedido Relogio;
    EXPECT_EQ(EnviaMensagem(smtp.Porta(), iTamanho, Limites, Resposta), TFimTransferencia::Terminou)
        << Resposta.sFalha.toStdString();
    RecordProperty("ms_do_envio_lento", int(Relogio.Ms()));
    EXPECT_GE(smtp.Arquivo(QStringLiteral("1.eml")).toLongLong(), iTamanho);
  }
  {
    SCOPED_TRACE("reads nothing");
    TServidorSmtpTeste smtp(QStringLiteral("surdo"));
    TRespostaRede Resposta;
    const TTempoMedido Tempo(TCaminhoDoFim().Threads(baSentinela));
    EXPECT_EQ(EnviaMensagem(smtp.Porta(), iTamanho, Limites, Resposta), TFimTransferencia::Silencio);
    const qint64 iFim = QDateTime::currentMSecsSinceEpoch();
    const qint64 iAtraso = Tempo.FilaMs();
    const qint64 iAlem = iFim - smtp.Arquivo(QStringLiteral("1.ultimo")).toLongLong() - Limites.iSilencio;
    RecordProperty("ms_alem_do_silencio_surdo", int(iAlem));
    RecordProperty("espera_por_processador_ms_surdo", int(iAtraso));
    EXPECT_GE(iAlem, -10) << "ended before the silence allowed";
    EXPECT_LT(iAlem, 100 + iAtraso);
  }
}

// The silence's end wakes libcurl's wait for the answer to the message's end on time, not at its
// next look of once a second: a server that reads the message whole and never answers, the
// silence allowed 1.5 s and 2.5 s (halfway between two of libcurl's looks). Both ends are the
// server's system's, each between what its thread saw and that less its own wait for a processor
// in the read that met it: the message's end (the ACK of it starts the silence) and the client's
// leaving. The silence at its longest is not shorter than allowed; at its shortest it passes the
// silence allowed by less than half the way to libcurl's next look (woken there, it would pass it
// by 500 ms), less what the machine kept the sentinel waiting for a processor (TTempoMedido): room
// for the ACK's delay and the wake-ups of the sentinel and of the server, which a loaded machine
// makes late past what the kernel counts (106 ms seen beside 40 busy loops).
TEST_F(GeralEmail, SilencioAposOFimDaMensagemAcordaNoSeuFim)
{
  for (const int iSilencio : {1500, 2500}) {
    SCOPED_TRACE(iSilencio);
    TLimitesTransferencia Limites;
    Limites.iConexao = iEsperaTeste;
    Limites.iSilencio = iSilencio;
    Limites.iTotal = iEsperaTeste;
    TServidorSmtpTeste smtp(QStringLiteral("calado-no-fim"));
    TRespostaRede Resposta;
    const TTempoMedido Tempo(TCaminhoDoFim().SemAThreadQueMede().Threads(baSentinela));
    EXPECT_EQ(EnviaMensagem(smtp.Porta(), 64 * 1024, Limites, Resposta), TFimTransferencia::Silencio);
    const qint64 iAtraso = Tempo.FilaMs();
    const std::optional<TServidorSmtpTeste::TIntervaloDoServidor> Silencio = smtp.DoFimDaMensagemASaida(1);
    ASSERT_TRUE(Silencio) << "the client never left";
    RecordProperty("ms_alem_do_silencio_" + std::to_string(iSilencio), int(Silencio->dMenor - iSilencio));
    RecordProperty("espera_por_processador_ms_" + std::to_string(iSilencio), int(iAtraso));
    EXPECT_GE(Silencio->dMaior - iSilencio, -10) << "ended before the silence allowed";
    EXPECT_LT(Silencio->dMenor - iSilencio, 1000 / 4 + iAtraso) << "woken past the silence's end";
  }
}

} // namespace

// The masking of a web answer at the size a server may send: the whole masking (the payment hub's
// log) holds a small multiple of the answer, and the trace (the SQL monitor, the tax API's log)
// masks only the part it keeps, read on past it as far as a secret there depends on.
#include "modules/geral/GeralWeb.h"

#include "tests/support/MemoriaPico.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An answer of about n characters from the payment hub, cut (not one JSON text): quotes escaped
// inside its strings, an entity, an address with a percent-encoded item; and the same answer masked,
// worked out by hand: the name, the CPF, the password and the token of each item shown as "***".
struct TResposta
{
  QString sTexto;
  QString sMascarada;
};

TResposta RespostaDoHub(qsizetype n)
{
  const QString sItem = QStringLiteral(R"({"id":%1,"obs":"caixa \"grande\" &amp; cia","cliente":{"nome":"Ana %1",)"
                                       R"("cpf":"123.456.789-01"},"senha":"S3nh@%1","token":"Bearer eyJ%1",)"
                                       R"("url":"http://h/a?x=1&y=%22b%22"},)");
  const QString sMascarado = QStringLiteral(R"({"id":%1,"obs":"caixa \"grande\" &amp; cia","cliente":{"nome":"***",)"
                                            R"("cpf":"***"},"senha":"***","token":"***",)"
                                            R"("url":"http://h/a?x=1&y=%22b%22"},)");
  TResposta r{QStringLiteral(R"({"pedido":{"itens":[)"), QStringLiteral(R"({"pedido":{"itens":[)")};
  r.sTexto.reserve(n + sItem.size() + 16);
  r.sMascarada.reserve(n);
  for (int i = 0; r.sTexto.size() < n; ++i) {
    r.sTexto += sItem.arg(i);
    r.sMascarada += sMascarado.arg(i);
  }
  return r;
}

// Where two long texts first differ, for a failure's message.
std::string PrimeiraDiferenca(const QString& a, const QString& b)
{
  qsizetype i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i])
    ++i;
  return QStringLiteral("%1 and %2 characters, differing at %3: \"%4\" / \"%5\"")
      .arg(a.size())
      .arg(b.size())
      .arg(i)
      .arg(a.mid(i, 60), b.mid(i, 60))
      .toStdString();
}

// What fTrabalho holds at its peak over what the process held before, in bytes (recorded with the
// test); below 0 when it cannot be read here.
double PicoEmBytes(const std::function<void()>& fTrabalho)
{
  const double dPicoMiB = PicoDeAlocacaoMiB(fTrabalho);
  ::testing::Test::RecordProperty("pico_mib", QString::number(dPicoMiB, 'f', 1).toStdString());
  return dPicoMiB * 1024 * 1024;
}

constexpr qsizetype i16MiB = qsizetype(16) * 1024 * 1024;

// A 16 MiB answer masked whole: its peak memory stays under 8 bytes a character over the answer
// itself, the masked text included (the reading of its escapes keeps where each character was
// written in 32-bit runs, and each pass's text is given up once the next is made).
TEST(MascaraDeResposta, RespostaDe16MiBComPoucosBytesPorCaractere)
{
  const TResposta resposta = RespostaDoHub(i16MiB);
  QString sMascarada;
  const double dPico = PicoEmBytes([&] { sMascarada = MascaraSegredos(resposta.sTexto); });
  ASSERT_GE(dPico, 0) << "the peak of the process's memory cannot be read here";
  EXPECT_TRUE(sMascarada == resposta.sMascarada) << PrimeiraDiferenca(sMascarada, resposta.sMascarada);
  EXPECT_LT(dPico, 8.0 * double(resposta.sTexto.size()));
}

// The trace of that answer masks only its beginning: its memory does not grow with the answer (less
// than a byte for each 16 characters of it), and it keeps what the whole masking would show.
TEST(MascaraDeResposta, TraceDaRespostaDe16MiBMascaraSoOQueGuarda)
{
  const TResposta resposta = RespostaDoHub(i16MiB);
  QString sTrace;
  const double dPico = PicoEmBytes([&] { sTrace = MascaraTraceWeb(resposta.sTexto); });
  ASSERT_GE(dPico, 0) << "the peak of the process's memory cannot be read here";
  EXPECT_EQ(sTrace, resposta.sMascarada.left(2000) + QStringLiteral("... [%1 caracteres]").arg(resposta.sTexto.size()));
  EXPECT_LT(dPico, double(resposta.sTexto.size()) / 16);
}

// What the trace keeps is what the whole masking would show, whatever crosses its 2,000th
// character: a secret across it is masked; a secret, a tag or an element that goes on thousands of
// characters past it is read to its end, so that what follows is shown as it is; an e-mail whose
// "@" comes thousands of characters on is masked whole; a text that is one JSON object is known
// as one from all of it (written compact, its keys in order).
TEST(MascaraDeResposta, TraceMascaraOQueAtravessaOCorte)
{
  const QString sAntes = QStringLiteral("texto comum ").repeated(160); // 1920 characters
  const QString sDepois = QStringLiteral(" depois").repeated(1000);
  const QString sAtributos = QStringLiteral(" a=1").repeated(750);
  const QString sLongo = QString(6000, u'x');
  const struct
  {
    QString sMeio;
    QString sMascarado;
  } Casos[] = {
      {QStringLiteral("senha=S3nh@") + QString(200, u'9'), QStringLiteral("senha=***")},
      {QStringLiteral("senha=\"") + sLongo + u'"', QStringLiteral("senha=\"***\"")},
      {QStringLiteral("<senha><n>1</n>") + sLongo + QStringLiteral("</senha>"), QStringLiteral("<senha>***</senha>")},
      {QStringLiteral("<param value=\"S1\"") + sAtributos + QStringLiteral(" name=\"senha\"/>"),
       QStringLiteral("<param value=\"***\"") + sAtributos + QStringLiteral(" name=\"senha\"/>")},
      {QString(3000, u'a') + QStringLiteral("@exemplo.com"), QStringLiteral("***")},
      {QStringLiteral("&lt;token&gt;") + sLongo + QStringLiteral("&lt;/token&gt;"),
       QStringLiteral("&lt;token&gt;***&lt;/token&gt;")},
  };
  for (const auto& c : Casos) {
    const QString sTexto = sAntes + c.sMeio + sDepois;
    const QString sEsperado =
        (sAntes + c.sMascarado + sDepois).left(2000) + QStringLiteral("... [%1 caracteres]").arg(sTexto.size());
    EXPECT_EQ(MascaraTraceWeb(sTexto), sEsperado) << c.sMeio.left(40).toStdString();
  }
  QString sLista;
  for (int i = 0; i < 1000; ++i)
    sLista += (i ? QStringLiteral(", ") : QString()) + QString::number(i);
  const QString sJson = QStringLiteral("{ \"z\": 1, \"lista\": [") + sLista + QStringLiteral("], \"senha\": \"S\" }");
  sLista.replace(QStringLiteral(", "), QStringLiteral(","));
  EXPECT_EQ(MascaraTraceWeb(sJson),
            (QStringLiteral("{\"lista\":[") + sLista + QStringLiteral("],\"senha\":\"***\",\"z\":1}")).left(2000) +
                QStringLiteral("... [%1 caracteres]").arg(sJson.size()));
}

} // namespace

// The masking of a web answer at the size a server may send: the whole masking (the payment hub's
// log) holds a small multiple of the answer, and the trace (the SQL monitor, the tax API's log)
// masks only the part it keeps, read on past it as far as a secret there depends on.
#include "modules/geral/GeralWeb.h"

#include "tests/support/MemoriaPico.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <utility>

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

// The same answer whole: one JSON text, and that text masked as it comes back, worked out by hand:
// compact, the keys of each object in order.
TResposta RespostaJsonDoHub(qsizetype n)
{
  const QString sItem =
      QStringLiteral(R"({"id": %1, "obs": "caixa \"grande\" &amp; cia", "cliente": {"nome": "Ana %1", )"
                     R"("cpf": "123.456.789-01"}, "senha": "S3nh@%1", "token": "Bearer eyJ%1", )"
                     R"("url": "http://h/a?x=1&y=%22b%22"})");
  const QString sMascarado = QStringLiteral(R"({"cliente":{"cpf":"***","nome":"***"},"id":%1,)"
                                            R"("obs":"caixa \"grande\" &amp; cia","senha":"***","token":"***",)"
                                            R"("url":"http://h/a?x=1&y=%22b%22"})");
  TResposta r{QStringLiteral(R"({"pedido": {"itens": [)"), QStringLiteral(R"({"pedido":{"itens":[)")};
  r.sTexto.reserve(n + sItem.size() + 16);
  r.sMascarada.reserve(n);
  for (int i = 0; r.sTexto.size() < n; ++i) {
    r.sTexto += (i ? QStringLiteral(", ") : QString()) + sItem.arg(i);
    r.sMascarada += (i ? QStringLiteral(",") : QString()) + sMascarado.arg(i);
  }
  r.sTexto += QStringLiteral("]}}");
  r.sMascarada += QStringLiteral("]}}");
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

// The answer masked by fMascara, and what the masking held at its peak over what the process held
// before, in bytes a character of the answer (recorded with the test as sPropriedade, in MiB); below
// 0 when it cannot be read here. The memory earlier work freed is given back to the system first,
// so that the masking does not take it again unseen.
std::pair<QString, double>
MascaraMedindo(const QString& sTexto, QString (*fMascara)(const QString&, const QStringList&), const char* sPropriedade)
{
  QString sMascarada;
  malloc_trim(0);
  const double dPicoMiB = PicoDeAlocacaoMiB([&] { sMascarada = fMascara(sTexto, {}); });
  ::testing::Test::RecordProperty(sPropriedade, QString::number(dPicoMiB, 'f', 1).toStdString());
  return {sMascarada, dPicoMiB * 1024 * 1024 / double(sTexto.size())};
}

constexpr qsizetype i16MiB = qsizetype(16) * 1024 * 1024;

// The answers of 16 MiB: cut (not one JSON text) and whole (one JSON text).
const struct
{
  TResposta (*fResposta)(qsizetype);
  const char* sPropriedade;
} Respostas[] = {{RespostaDoHub, "pico_mib"}, {RespostaJsonDoHub, "pico_json_mib"}};

// A 16 MiB answer masked whole, cut or one JSON text (read where it stands: no document is made),
// holds less than 6 bytes a character over the answer itself at its peak, the masked text included
// (the reading of its escapes keeps its runs and its quotes as marks on its characters, and each
// rule's text is given up once the next is made).
TEST(MascaraDeResposta, RespostaDe16MiBComPoucosBytesPorCaractere)
{
  for (const auto& r : Respostas) {
    const TResposta resposta = r.fResposta(i16MiB);
    const auto [sMascarada, dPico] = MascaraMedindo(resposta.sTexto, MascaraSegredos, r.sPropriedade);
    ASSERT_GE(dPico, 0) << "the peak of the process's memory cannot be read here";
    EXPECT_TRUE(sMascarada == resposta.sMascarada) << PrimeiraDiferenca(sMascarada, resposta.sMascarada);
    EXPECT_LT(dPico, 6.0) << r.sPropriedade;
  }
}

// The trace of those answers keeps what the whole masking would show. Of the cut one it masks only
// the beginning: its memory does not grow with the answer (less than a byte for each 16 characters
// of it). The JSON one is known as one from all of it, read where it stands: less than 6 bytes a
// character.
TEST(MascaraDeResposta, TraceDaRespostaDe16MiBMascaraSoOQueGuarda)
{
  for (const auto& r : Respostas) {
    const TResposta resposta = r.fResposta(i16MiB);
    const auto [sTrace, dPico] = MascaraMedindo(resposta.sTexto, MascaraTraceWeb, r.sPropriedade);
    ASSERT_GE(dPico, 0) << "the peak of the process's memory cannot be read here";
    EXPECT_EQ(sTrace,
              resposta.sMascarada.left(2000) + QStringLiteral("... [%1 caracteres]").arg(resposta.sTexto.size()));
    EXPECT_LT(dPico, r.fResposta == RespostaDoHub ? 1.0 / 16 : 6.0) << r.sPropriedade;
  }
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

// The secrets the program itself put in a request, given to the masking, are masked by their exact
// value wherever they come back and however they are written: as they are (a password in a
// sentence), JSON-escaped (also as another writer escapes: "\/", "\u00e9"), percent-encoded with
// either case of digits, once or twice, with "+" for a blank in a form, as HTML entities, inside JSON
// carried in a string, the Base64 of a credential, part of a longer word. The texts around them, with
// no name that tells a secret, stay as they are. Worked out by hand; the password holds a quote, a
// backslash, a slash and an accent.
TEST(MascaraDeResposta, SegredosDoPedidoPeloValor)
{
  const QString sSenha = QString::fromUtf8(R"(S3nh@#"x\y/é)");
  const QString sToken = QStringLiteral("eyJ0.c2Vn.R3d");
  const QString sBasic = QStringLiteral("QU5BOlMzbmhAIyJ4XHkvw6k="); // "ANA:" and the password
  const QStringList lSegredos = {sSenha, sToken, sBasic, QStringLiteral("minha chave 1"), QString()};
  const struct
  {
    const char* sTexto;
    const char* sEsperado;
  } Casos[] = {
      {R"(falha: ANA/S3nh@#"x\y/é recusada)", "falha: ANA/*** recusada"},
      {R"({"mensagem": "a senha S3nh@#\"x\\y/é expirou", "n": 1})", R"({"mensagem":"a senha *** expirou","n":1})"},
      {R"({"eco": "S3nh@#\"x\\y\/\u00e9", "token": null, "outro": "eyJ0.c2Vn.R3d"})",
       R"({"eco":"***","outro":"***","token":null})"},
      {"GET - http://h/a?u=ANA&p=S3nh%40%23%22x%5Cy%2F%C3%A9&n=1", "GET - http://h/a?u=ANA&p=***&n=1"},
      {"erro em http://h/a#S3nh%40%23%22x%5cy%2f%c3%a9 fim", "erro em http://h/a#*** fim"},
      {"erro: S3nh%2540%2523%2522x%255Cy%252F%25C3%25A9 fim", "erro: *** fim"},
      {"obs=minha+chave+1&n=2", "obs=***&n=2"},
      {R"(&lt;p&gt;S3nh@#&quot;x\y/é&lt;/p&gt;)", "&lt;p&gt;***&lt;/p&gt;"},
      {R"({"dados": "{\"eco\": \"eyJ0.c2Vn.R3d\"}"})", R"({"dados":"{\"eco\":\"***\"}"})"},
      {"credencial devolvida: QU5BOlMzbmhAIyJ4XHkvw6k= fim", "credencial devolvida: *** fim"},
      {"tokens eyJ0.c2Vn.R3deyJ0.c2Vn.R3d e eyJ0.c2Vn.R3dX", "tokens *** e ***X"},
      {"nada a mascarar: S3nh@ eyJ0 minha", "nada a mascarar: S3nh@ eyJ0 minha"},
  };
  for (const auto& c : Casos)
    EXPECT_EQ(MascaraSegredos(QString::fromUtf8(c.sTexto), lSegredos).toStdString(), c.sEsperado) << c.sTexto;
  // The trace: a secret across the 2,000th character is masked whole, what follows shown as it is.
  const QString sDepois = QStringLiteral(" depois").repeated(1000);
  const QString sAntes = QStringLiteral("texto comum ").repeated(200).left(1995);
  const QString sTexto = sAntes + sSenha + sDepois;
  EXPECT_EQ(MascaraTraceWeb(sTexto, lSegredos), (sAntes + QStringLiteral("***") + sDepois).left(2000) +
                                                    QStringLiteral("... [%1 caracteres]").arg(sTexto.size()));
  // And a long one (a credential of 400 characters) that the first beginning the trace masks (4,000
  // characters) cuts after its first 300, where that beginning masked is a hundred characters short
  // of the trace: the secret is read whole before any of it is shown.
  const QString sLonga = QStringLiteral("Ab9/").repeated(100);
  const QString sNome = QStringLiteral("senha=") + QString(1803, u'x') + u' ';
  const QString sMeio = QStringLiteral("texto comum ").repeated(200).left(1890);
  const QString sCortado = sNome + sMeio + sLonga + sDepois;
  EXPECT_EQ(MascaraTraceWeb(sCortado, {sLonga}),
            (QStringLiteral("senha=*** ") + sMeio + QStringLiteral("***") + sDepois).left(2000) +
                QStringLiteral("... [%1 caracteres]").arg(sCortado.size()));
}

// A surrogate without its pair anywhere in the text (a text decoded from UTF-16 that a peer wrote
// wrong) leaves every rule working: the regular expressions, which match nothing in such a text,
// read it in its place as U+FFFD, and the text around keeps it.
TEST(MascaraDeResposta, SubstitutoSemParNaoDesligaAsRegras)
{
  const QString sSubstituto(QChar(0xD800));
  const QString sTexto = QStringLiteral("erro ") + sSubstituto +
                         QStringLiteral(" em http://ana:S3@h/x\r\nAuthorization: Bearer abc123\r\n"
                                        "de ana@x.com, CPF 123.456.789-01, <senha>x</senha>");
  EXPECT_EQ(MascaraSegredos(sTexto), QStringLiteral("erro ") + sSubstituto +
                                         QStringLiteral(" em http://ana:***@h/x\r\nAuthorization: ***\r\n"
                                                        "de ***, CPF ***, <senha>***</senha>"));
}

} // namespace

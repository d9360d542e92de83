// Model values that the simple type of their element refuses (a sign, integer digits or a zero
// that a decimal type has not, a text longer or shorter than its bounds, a year outside a date
// type, a code outside its pattern or enumeration): the writer of every layout refuses them with
// an error text naming the element, and hands out no document. Each case is shown to be a schema
// violation by the published schema itself: the document written from a valid value of the same
// element, with that element's text replaced by the text the refused value is written as, is
// refused by libxml2.
#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/fiscal/writer/ItensLayouts.h"

#include "tests/support/BancoTeste.h"

#include <pugixml.hpp>

#include <functional>

#include <gtest/gtest.h>

namespace valores_fora_do_tipo {

using TNota = TNotaFiscalEletronica;

struct TForaDoTipo
{
  const char* sNome;
  TVersao Versao;
  // Puts in the model the value out of its type (bFora) or a valid value of the same element.
  std::function<void(TNota&, bool bFora)> Ajusta;
  // The element as the error text names it, below infNFe; "@name" last for an attribute.
  const char* sCaminho;
  // The text of the refused value as the layout's format writes it.
  QString sEscrito;
  // The reason the error text gives for a length; for a pattern or enumeration it quotes sEscrito.
  const char* sMotivo = nullptr;
  // A document with the groups of the consumption-tax reform (4.00): only the reform's edition of
  // the schemas has them.
  bool bReforma = false;
};

TProduto& Item(TNota& N) { return *N.Produtos()->First(); }

QString Repetido(char c, int n) { return QString(n, QLatin1Char(c)); }

void Vencimento(TNota& N, const QDate& Data) { DuplicataComPagamento(N)->SetdVenc(QDateTime(Data, QTime())); }

void ObservacaoDoFisco(TNota& N, const QString& sCampo)
{
  TObsFisco* Obs = N.ObsFisco()->Novo();
  Obs->SetxCampo(sCampo);
  Obs->SetxTexto(QStringLiteral("TEXTO"));
}

// An item of the reform with the competence adjustment of month sMes.
void Competencia(TNota& N, const QString& sMes)
{
  N.SetGeraTagsReforma(true);
  TImposto* I = Item(N).Imposto();
  I->TribNFe()->SetCST(QStringLiteral("000"));
  I->TribNFe()->SetcClassTrib(QStringLiteral("000001"));
  I->SetIND_GAJUSTECOMPET(1);
  I->SetcompetApur(sMes);
}

// The facet each value breaks is quoted from the layout's schema beside the case.
const TForaDoTipo Casos[] = {
    // TDec_1302: 0|0\.[0-9]{2}|[1-9]{1}[0-9]{0,12}(\.[0-9]{2})?
    {"valor negativo", tv400, [](TNota& N, bool b) { Item(N).SetvProd(b ? -100 : 100); }, "det/prod/vProd", "-100.00"},
    {"total com 14 digitos inteiros", tv400,
     [](TNota& N, bool b) { N.TotalICMS()->SetvNF(b ? 1e13 : 9999999999999.99); }, "total/ICMSTot/vNF",
     "10000000000000.00"},
    {"retencao negativa", tv400, [](TNota& N, bool b) { N.TotalRetencaoTributos()->SetvRetPrev(b ? -2 : 2); },
     "total/retTrib/vRetPrev", "-2.00"},
    // TDec_1104v: 0|0\.[0-9]{1,4}|[1-9]{1}[0-9]{0,10}(\.[0-9]{1,4})?
    {"quantidade com 12 digitos inteiros", tv400, [](TNota& N, bool b) { Item(N).SetqCom(b ? 1e11 : 99999999999.0); },
     "det/prod/qCom", "100000000000.0000"},
    // TDec_1302Opc: 0\.[0-9]{1}[1-9]{1}|0\.[1-9]{1}[0-9]{1}|[1-9]{1}[0-9]{0,12}(\.[0-9]{2})?
    {"frete positivo que se escreve zero", tv400, [](TNota& N, bool b) { Item(N).SetvFrete(b ? 0.004 : 0.5); },
     "det/prod/vFrete", "0.00"},
    {"base do PIS ST que se escreve zero", tv400,
     [](TNota& N, bool b) {
       Item(N).Imposto()->PisST()->SetvBC(b ? 0.002 : 1);
       Item(N).Imposto()->PisST()->SetpPIS(1);
     },
     "det/imposto/PISST/vBC", "0.00"},
    // emit/xNome: TString, maxLength 60
    {"nome do emitente longo", tv400, [](TNota& N, bool b) { N.Emitente()->SetxNome(Repetido('N', b ? 61 : 60)); },
     "emit/xNome", Repetido('N', 61), "61 caracteres, no máximo 60"},
    // dest/xNome: TString, minLength 2
    {"nome do destinatario curto", tv400,
     [](TNota& N, bool b) { N.Destinatario()->SetxNome(b ? QStringLiteral("A") : QStringLiteral("AB")); }, "dest/xNome",
     "A", "1 caractere, no mínimo 2"},
    // TString: [!-ÿ]{1}[ -ÿ]*[!-ÿ]{1}|[!-ÿ]{1} (no character beyond U+00FF)
    {"texto com caractere alem do Latin-1", tv400,
     [](TNota& N, bool b) {
       N.Identificacao()->SetverProc(b ? QStringLiteral("1.0\u2013A") : QStringLiteral("1.0-A"));
     },
     "ide/verProc", QStringLiteral("1.0\u2013A")},
    // TDateTimeUTC: the years 2000 to 2099
    {"emissao antes de 2000", tv400,
     [](TNota& N, bool b) {
       N.Identificacao()->SetdhEmi(QDateTime(QDate(b ? 1999 : 2024, 12, 31), QTime(10, 20, 30)));
     },
     "ide/dhEmi", "1999-12-31T10:20:30-03:00"},
    // TData: the years 2000 to 2099
    {"vencimento depois de 2099", tv400, [](TNota& N, bool b) { Vencimento(N, QDate(b ? 2100 : 2099, 1, 1)); },
     "cobr/dup/dVenc", "2100-01-01"},
    // NCM: [0-9]{2}|[0-9]{8}
    {"NCM de quatro digitos", tv400,
     [](TNota& N, bool b) { Item(N).SetNCM(b ? QStringLiteral("8708") : QStringLiteral("87089990")); }, "det/prod/NCM",
     "8708"},
    // TCfop: [1,2,3,5,6,7]{1}[0-9]{3}
    {"CFOP que comeca por 9", tv400,
     [](TNota& N, bool b) { Item(N).SetCFOP(b ? QStringLiteral("9102") : QStringLiteral("5102")); }, "det/prod/CFOP",
     "9102"},
    // hashCSRT: base64Binary, length 20 (octets)
    {"hash do CSRT de quatro octetos", tv400,
     [](TNota& N, bool b) {
       N.RespTecnico()->SetIdCSRT(QStringLiteral("01"));
       N.RespTecnico()->SetCSRT(b ? QStringLiteral("aGFzaA==") : QStringLiteral("2jmj7l5rSw0yVb/vlWAYkK/YBwk="));
     },
     "infRespTec/hashCSRT", "aGFzaA=="},
    // TCompetApur: gYearMonth, minInclusive 2025-01
    {"competencia antes de 2025", tv400,
     [](TNota& N, bool b) { Competencia(N, b ? QStringLiteral("2024-12") : QStringLiteral("2025-01")); },
     "det/imposto/IBSCBS/gAjusteCompet/competApur", "2024-12", nullptr, true},
    // The same type with a zone: the bound's month in any zone but the latest may fall before it.
    {"competencia com fuso", tv400,
     [](TNota& N, bool b) {
       Competencia(N, b ? QStringLiteral("2025-01-03:00") : QStringLiteral("2025-01"));
     },
     "det/imposto/IBSCBS/gAjusteCompet/competApur", "2025-01-03:00", nullptr, true},
    // obsFisco/@xCampo: TString, maxLength 20
    {"campo de observacao longo", tv400, [](TNota& N, bool b) { ObservacaoDoFisco(N, Repetido('C', b ? 21 : 20)); },
     "infAdic/obsFisco/@xCampo", Repetido('C', 21), "21 caracteres, no máximo 20"},

    // The document holds "&", "<", ">" and '"' as entities, a tab of an attribute value as a
    // character reference: each is one character of the value, checked as itself.
    // verProc: TString, maxLength 20
    {"versao com &, < e > no texto", tv400,
     [](TNota& N, bool b) { N.Identificacao()->SetverProc(Repetido('V', b ? 18 : 17) + QStringLiteral("&<>")); },
     "ide/verProc", Repetido('V', 18) + QStringLiteral("&<>"), "21 caracteres, no máximo 20"},
    // obsFisco/@xCampo: TString, maxLength 20
    {"campo de observacao com &, < e aspas", tv400,
     [](TNota& N, bool b) { ObservacaoDoFisco(N, Repetido('C', b ? 18 : 17) + QStringLiteral("&<\"")); },
     "infAdic/obsFisco/@xCampo", Repetido('C', 18) + QStringLiteral("&<\""), "21 caracteres, no máximo 20"},
    // TString: [!-ÿ]{1}[ -ÿ]*[!-ÿ]{1}|[!-ÿ]{1} (no tab)
    {"campo de observacao com tabulacao", tv400,
     [](TNota& N, bool b) { ObservacaoDoFisco(N, b ? QStringLiteral("A\tB") : QStringLiteral("A B")); },
     "infAdic/obsFisco/@xCampo", QStringLiteral("A\tB")},

    {"valor negativo 3.10", tv310, [](TNota& N, bool b) { Item(N).SetvProd(b ? -100 : 100); }, "det/prod/vProd",
     "-100.00"},
    {"nome do emitente longo 3.10", tv310, [](TNota& N, bool b) { N.Emitente()->SetxNome(Repetido('N', b ? 61 : 60)); },
     "emit/xNome", Repetido('N', 61), "61 caracteres, no máximo 60"},
    {"emissao antes de 2000 3.10", tv310,
     [](TNota& N, bool b) {
       N.Identificacao()->SetdhEmi(QDateTime(QDate(b ? 1999 : 2024, 12, 31), QTime(10, 20, 30)));
     },
     "ide/dhEmi", "1999-12-31T10:20:30-03:00"},
    {"NCM de quatro digitos 3.10", tv310,
     [](TNota& N, bool b) { Item(N).SetNCM(b ? QStringLiteral("8708") : QStringLiteral("87089990")); }, "det/prod/NCM",
     "8708"},
    {"vencimento depois de 2099 3.10", tv310, [](TNota& N, bool b) { Vencimento(N, QDate(b ? 2100 : 2099, 1, 1)); },
     "cobr/dup/dVenc", "2100-01-01"},

    {"valor negativo 2.00", tv200, [](TNota& N, bool b) { Item(N).SetvProd(b ? -100 : 100); }, "det/prod/vProd",
     "-100.00"},
    {"nome do emitente longo 2.00", tv200, [](TNota& N, bool b) { N.Emitente()->SetxNome(Repetido('N', b ? 61 : 60)); },
     "emit/xNome", Repetido('N', 61), "61 caracteres, no máximo 60"},
    // TData of layout 2.00: the years 2000 to 2099
    {"emissao antes de 2000 2.00", tv200,
     [](TNota& N, bool b) { N.Identificacao()->SetdhEmi(QDateTime(QDate(b ? 1999 : 2024, 12, 31), QTime())); },
     "ide/dEmi", "1999-12-31"},
    // CFOP of layout 2.00: an enumeration, without 5000
    {"CFOP fora da tabela 2.00", tv200,
     [](TNota& N, bool b) { Item(N).SetCFOP(b ? QStringLiteral("5000") : QStringLiteral("5102")); }, "det/prod/CFOP",
     "5000"},
    {"nome do destinatario curto 2.00", tv200,
     [](TNota& N, bool b) { N.Destinatario()->SetxNome(b ? QStringLiteral("A") : QStringLiteral("AB")); }, "dest/xNome",
     "A", "1 caractere, no mínimo 2"},
};

// The schemas of the case's layout: for 4.00 the edition of the consumption-tax reform, whose
// types the writer's check uses, and the earlier one (for a document without the reform's groups).
QStringList Esquemas(const TForaDoTipo& Caso)
{
  if (Caso.Versao == tv400 && Caso.bReforma)
    return {QStringLiteral("schemas/nfe-4.00-reform/nfe_v4.00.xsd")};
  if (Caso.Versao == tv400)
    return {QStringLiteral("schemas/nfe-4.00-reform/nfe_v4.00.xsd"), QStringLiteral("schemas/nfe-4.00/nfe_v4.00.xsd")};
  return {Caso.Versao == tv310 ? QStringLiteral("schemas/nfe-3.10/nfe_v3.10.xsd")
                               : QStringLiteral("schemas/nfe-2.00/nfe_v2.00.xsd")};
}

TEscrita EscreveCaso(const TForaDoTipo& Caso, bool bFora)
{
  TNota Nota;
  PreencheNotaMinima(Nota, Caso.Versao);
  Caso.Ajusta(Nota, bFora);
  return Escreve(Nota);
}

// The written document with the text of the element (or attribute) at sCaminho replaced.
QString ComTextoTrocado(const QString& sXml, const QString& sCaminho, const QString& sTexto)
{
  pugi::xml_document Doc;
  EXPECT_TRUE(Doc.load_string(sXml.toUtf8().constData()));
  pugi::xml_node No = Doc.document_element().child("infNFe");
  const QStringList Partes = sCaminho.split(u'/');
  for (const QString& sParte : Partes) {
    if (sParte.startsWith(u'@')) {
      No.attribute(sParte.mid(1).toUtf8().constData()).set_value(sTexto.toUtf8().constData());
      return DocumentoParaEsquema(TextoDoNo(Doc.document_element()));
    }
    No = No.child(sParte.toUtf8().constData());
    EXPECT_TRUE(No) << sParte.toStdString();
  }
  No.text().set(sTexto.toUtf8().constData());
  return DocumentoParaEsquema(TextoDoNo(Doc.document_element()));
}

TEST(ValoresForaDoTipo, RecusadosComONomeDoElemento)
{
  for (const TForaDoTipo& Caso : Casos) {
    SCOPED_TRACE(std::string(Caso.sNome) + " / " + NomeLayout(Caso.Versao));
    const QString sCaminho = QString::fromLatin1(Caso.sCaminho);
    const QString sMotivo =
        Caso.sMotivo ? QString::fromUtf8(Caso.sMotivo) : QStringLiteral("\"%1\"").arg(Caso.sEscrito);
    const qsizetype nArroba = sCaminho.indexOf(u'@');
    const QString sEsperado =
        nArroba < 0 ? QStringLiteral("O elemento %1 tem um valor que o leiaute não admite (%2)").arg(sCaminho, sMotivo)
                    : QStringLiteral("O atributo %1 de %2 tem um valor que o leiaute não admite (%3)")
                          .arg(sCaminho.mid(nArroba + 1), sCaminho.left(nArroba - 1), sMotivo);

    const TEscrita Recusada = EscreveCaso(Caso, true);
    EXPECT_FALSE(Recusada.bOk);
    EXPECT_TRUE(Recusada.sXml.isEmpty());
    EXPECT_EQ(Recusada.sErro.toStdString(), sEsperado.toStdString());

    // The same element with a valid value: written, and valid.
    const TEscrita Valida = EscreveCaso(Caso, false);
    ASSERT_TRUE(Valida.bOk) << Valida.sErro.toStdString();
    const QString sTrocado = ComTextoTrocado(Valida.sXml, sCaminho, Caso.sEscrito);
    const QString sNomeNoEsquema =
        QString::fromLatin1(nArroba < 0 ? "}%1'" : "attribute '%1'").arg(sCaminho.section(u'/', -1).remove(u'@'));
    for (const QString& sEsquema : Esquemas(Caso)) {
      SCOPED_TRACE(sEsquema.toStdString());
      const QString sErrosValido = ErrosDeEsquema(DocumentoParaEsquema(Valida.sXml), ArquivoFixture(sEsquema));
      EXPECT_TRUE(sErrosValido.isEmpty()) << sErrosValido.toStdString();
      // The refused text in its place: the schema refuses that element.
      const QString sErros = ErrosDeEsquema(sTrocado, ArquivoFixture(sEsquema));
      EXPECT_TRUE(sErros.contains(sNomeNoEsquema)) << sErros.toStdString();
    }
  }
}

// The competence month is written AAAA-MM, as its type's documentation gives it: a month in a zone
// is refused also where a validator would order it after the bound.
TEST(ValoresForaDoTipo, CompetenciaComFusoRecusada)
{
  for (const char* sMes : {"2026-06-03:00", "2026-06Z", "2026-06+00:00"}) {
    SCOPED_TRACE(sMes);
    TNota Nota;
    PreencheNotaMinima(Nota);
    Competencia(Nota, QString::fromLatin1(sMes));
    const TEscrita Escrita = Escreve(Nota);
    EXPECT_FALSE(Escrita.bOk);
    EXPECT_EQ(Escrita.sErro.toStdString(),
              std::string("O elemento det/imposto/IBSCBS/gAjusteCompet/competApur tem um valor que o leiaute não "
                          "admite (\"") + sMes + "\")");
  }
  TNota Nota;
  PreencheNotaMinima(Nota);
  Competencia(Nota, QStringLiteral("2026-06"));
  EXPECT_TRUE(Escreve(Nota).bOk);
}

} // namespace valores_fora_do_tipo

// What the writers of every layout do with a model that lacks a value: a value the layout requires
// is refused with an error text naming its element (no document is handed out), a value that
// cannot be written (not a finite number, an empty date, a code the layout does not have) too;
// an optional value or group the model does not have is left out, and the document stays valid
// against the published schema.
#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/fiscal/writer/ItensLayouts.h"

#include "tests/support/BancoTeste.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace valores_obrigatorios {

using TNota = TNotaFiscalEletronica;

// Any version other than tv400 and tv310 falls through to the 2.00 schema, so a layout added later
// needs its own branch here or its documents get checked against the wrong rules.
QString EsquemaDoLayout(TVersao Versao)
{
  return ArquivoFixture(Versao == tv400   ? QStringLiteral("schemas/nfe-4.00/nfe_v4.00.xsd")
                        : Versao == tv310 ? QStringLiteral("schemas/nfe-3.10/nfe_v3.10.xsd")
                                          : QStringLiteral("schemas/nfe-2.00/nfe_v2.00.xsd"));
}

const std::vector<TVersao> Todos = {tv400, tv310, tv200};
// For the cases about elements that the 2.00 layout is not asked for. The empty issue date shows
// the difference: the same SetdhEmi call is reported as ide/dhEmi in these two layouts and as
// ide/dEmi in 2.00.
const std::vector<TVersao> Com310 = {tv400, tv310};

// Shortcut to the ICMS of the first item. It dereferences the whole chain unchecked, so the note
// passed in must already hold a product.
TIcms& ICMS(TNota& N) { return *N.Produtos()->First()->Imposto()->ICMS(); }

// Fills in the import declaration of the first item but never sets the transport route, so that
// tpViaTransp is the one element the expected text names. Dropping another required value here
// would change that text.
void DeclaracaoSemVia(TNota& N)
{
  TDI* DI = N.Produtos()->First()->DI();
  DI->SetnDI(QStringLiteral("2412345678"));
  DI->SetdDI(QDateTime(QDate(2024, 3, 1), QTime()));
  DI->SetxLocDesemb(QStringLiteral("SANTOS"));
  DI->SetUFDesemb(QStringLiteral("SP"));
  DI->SetdDesemb(QDateTime(QDate(2024, 3, 2), QTime()));
  DI->SetcExportador(QStringLiteral("EXP1"));
  DI->SetnAdicao(1);
  DI->SetnSeqAdic(1);
  DI->SetcFabricante(QStringLiteral("FAB1"));
}

// Each row gives a case name, the layouts it runs in, the change that spoils the note and the
// complete error text. The path in the text starts below infNFe and includes the group chosen by
// the writer, as in det/imposto/ICMS/ICMS00/orig, so a change to the base note's tax group would
// alter the expected text too.
const TRecusa Recusas[] = {
    {"natureza da operacao", Todos, [](TNota& N) { N.Identificacao()->SetnatOp(QString()); },
     "O elemento ide/natOp é obrigatório e está sem valor"},
    {"nome do emitente", Todos, [](TNota& N) { N.Emitente()->SetxNome(QString()); },
     "O elemento emit/xNome é obrigatório e está sem valor"},
    {"inscricao do emitente", Todos, [](TNota& N) { N.Emitente()->SetIE(QString()); },
     "O elemento emit/IE é obrigatório e está sem valor"},
    {"rua do destinatario", Todos, [](TNota& N) { N.Destinatario()->enderDest()->SetxLgr(QString()); },
     "O elemento dest/enderDest/xLgr é obrigatório e está sem valor"},
    {"NCM do item", Todos, [](TNota& N) { N.Produtos()->First()->SetNCM(QString()); },
     "O elemento det/prod/NCM é obrigatório e está sem valor"},
    {"origem do ICMS", Todos, [](TNota& N) { ICMS(N).Setorig(QString()); },
     "O elemento det/imposto/ICMS/ICMS00/orig é obrigatório e está sem valor"},
    {"consumidor final", Com310, [](TNota& N) { N.Identificacao()->SetindFinal(QString()); },
     "O elemento ide/indFinal é obrigatório e está sem valor"},
    {"presenca do comprador", Com310, [](TNota& N) { N.Identificacao()->SetindPres(QString()); },
     "O elemento ide/indPres é obrigatório e está sem valor"},
    {"data de emissao", Com310, [](TNota& N) { N.Identificacao()->SetdhEmi(QDateTime()); },
     "O elemento ide/dhEmi tem um valor que não pode ser escrito (data vazia)"},
    {"data de emissao 2.00",
     {tv200},
     [](TNota& N) { N.Identificacao()->SetdhEmi(QDateTime()); },
     "O elemento ide/dEmi tem um valor que não pode ser escrito (data vazia)"},
    {"valor que nao e numero", Todos,
     [](TNota& N) { N.Produtos()->First()->SetvProd(std::numeric_limits<double>::quiet_NaN()); },
     "O elemento det/prod/vProd tem um valor que não pode ser escrito (NAN)"},
    {"total infinito", Todos, [](TNota& N) { N.TotalICMS()->SetvNF(-std::numeric_limits<double>::infinity()); },
     "O elemento total/ICMSTot/vNF tem um valor que não pode ser escrito (-INF)"},
    {"via de transporte da importacao", Com310, DeclaracaoSemVia,
     "O elemento det/prod/DI/tpViaTransp é obrigatório e está sem valor"},
    {"referencia sem documento", Todos, [](TNota& N) { N.Identificacao()->NFref()->Novo(); },
     "O elemento ide/NFref é obrigatório e está sem valor"},
    // A key of blanks is no key: the reference holds no document either.
    {"referencia a um CT-e em branco", Todos,
     [](TNota& N) { N.Identificacao()->NFref()->Novo()->SetrefCTe(QStringLiteral("  ")); },
     "O elemento ide/NFref é obrigatório e está sem valor"},
    {"responsavel tecnico pela metade",
     {tv400},
     [](TNota& N) {
       // Two values are removed at once to show that writing does not stop at the first problem:
       // both elements are named, xContato before email, with "\n\r" between the messages.
       N.RespTecnico()->SetXContato(QString());
       N.RespTecnico()->SetEmail(QString());
     },
     "O elemento infRespTec/xContato é obrigatório e está sem valor\n\r"
     "O elemento infRespTec/email é obrigatório e está sem valor"},
    {"servico sem codigo da lista",
     {tv400},
     [](TNota& N) { N.Produtos()->First()->Imposto()->ISSQN()->SetvBC(10); },
     "O elemento det/imposto/ISSQN/cListServ é obrigatório e está sem valor"},
    // A character that XML cannot carry would make the text no XML document at all.
    {"caractere de controle", Todos, [](TNota& N) { N.Identificacao()->SetverProc(QStringLiteral("1.0") + QChar(1)); },
     "O elemento ide/verProc tem um valor que não pode ser escrito (caractere que o XML não admite)"},
    // The same when the layout's type refuses the text before that character, and for the
    // noncharacters U+FFFE and U+FFFF.
    {"caractere de controle apos um que o tipo recusa", Todos,
     [](TNota& N) { N.Identificacao()->SetverProc(QStringLiteral("\u20AC1.0") + QChar(1)); },
     "O elemento ide/verProc tem um valor que não pode ser escrito (caractere que o XML não admite)"},
    {"U+FFFE", Todos, [](TNota& N) { N.Identificacao()->SetverProc(QStringLiteral("1.0") + QChar(0xFFFE)); },
     "O elemento ide/verProc tem um valor que não pode ser escrito (caractere que o XML não admite)"},
    {"caractere de controle num atributo",
     {tv400},
     [](TNota& N) {
       // An attribute is reported in other words than an element: its own name first, then the
       // path of the element that carries it. The text of the observation is valid, so the
       // attribute is the sole cause of the refusal.
       TObsFisco* Obs = N.ObsFisco()->Novo();
       Obs->SetxCampo(QStringLiteral("CAMPO") + QChar(2));
       Obs->SetxTexto(QStringLiteral("TEXTO"));
     },
     "O atributo xCampo de infAdic/obsFisco tem um valor que não pode ser escrito (caractere que o XML não admite)"},
    {"contingencia de NFC-e no 2.00",
     {tv200},
     [](TNota& N) { N.Identificacao()->SettpEmis(feContingenciaNFCE); },
     "O elemento ide/tpEmis não tem, no leiaute 2.00, código para o valor do modelo"},
    {"devolucao no 2.00",
     {tv200},
     [](TNota& N) { N.Identificacao()->SetfinNFe(fnDevolucaoRetorno); },
     "O elemento ide/finNFe não tem, no leiaute 2.00, código para o valor do modelo"},
    {"nota de credito no 3.10",
     {tv310},
     [](TNota& N) { N.Identificacao()->SetfinNFe(fnCredito); },
     "O elemento ide/finNFe não tem, no leiaute 3.10, código para o valor do modelo"},
};

TEST(ValoresObrigatorios, ValorQueFaltaEErroQueONomeia)
{ VerificaRecusas(Recusas); }

// One case of optional data: the change that takes it out of the note, the layouts to write it in
// and the elements that must then be missing.
struct TOpcional
{
  const char* sNome;
  std::vector<TVersao> Layouts;
  std::function<void(TNota&)> Ajusta;
  // Each path is a list of tags followed one by one. A path ends as absent as soon as a step is
  // missing, so {"dest", "xNome"} would also pass with no dest at all, while {"dest"} demands that
  // the whole group is gone.
  std::vector<std::vector<const char*>> Ausentes; // paths below infNFe
};

const TOpcional Opcionais[] = {
    {"fantasia, telefone e pais",
     Todos,
     [](TNota& N) {
       N.Emitente()->SetxFant(QString());
       // Both addresses lose the same optional fields. The country code is a number, so zero
       // stands for "no value" where the texts use an empty string.
       for (TEndereco* E : {N.Emitente()->enderEmit(), N.Destinatario()->enderDest()}) {
         E->Setfone(QString());
         E->SetcPais(0);
         E->SetxPais(QString());
       }
     },
     {{"emit", "xFant"},
      {"emit", "enderEmit", "fone"},
      {"emit", "enderEmit", "cPais"},
      {"emit", "enderEmit", "xPais"},
      {"dest", "enderDest", "fone"},
      {"dest", "enderDest", "cPais"}}},
    {"NFC-e sem destinatario",
     Com310,
     [](TNota& N) {
       N.Identificacao()->SetmodNF(QStringLiteral("65"));
       N.Identificacao()->SetindFinal(QStringLiteral("1"));
       // With document, name, IE and IE indicator all empty, nothing identifies the recipient. The
       // address is not cleared here, and still the whole dest group has to disappear.
       N.Destinatario()->SetTipoPessoa(tpPessoaFisica);
       N.Destinatario()->SetCNPJCPF(QString());
       N.Destinatario()->SetxNome(QString());
       N.Destinatario()->SetIE(QString());
       N.Destinatario()->SetindIEDest(QString());
     },
     {{"dest"}}},
    {"NFC-e com CPF e sem nome",
     Com310,
     [](TNota& N) {
       N.Identificacao()->SetmodNF(QStringLiteral("65"));
       N.Identificacao()->SetindFinal(QStringLiteral("1"));
       N.Destinatario()->SetTipoPessoa(tpPessoaFisica);
       // Unlike the case above, the CPF gives the recipient an identity, so the row asks just for
       // the name to be missing.
       N.Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
       N.Destinatario()->SetxNome(QString());
     },
     {{"dest", "xNome"}}},
    {"sem responsavel tecnico",
     {tv400},
     [](TNota& N) { N.SetRespTecnico(std::make_unique<TRespTec>()); },
     {{"infRespTec"}}},
    {"indicadores de soma vazios",
     {tv400},
     [](TNota& N) {
       // The flag asks for the sum indicator, but this case gives the indicator itself no value.
       // The amounts are there so that the PISST group has content, and they agree with each
       // other: 1% of a base of 100 is 1. The indicator must be left out, not written empty.
       N.SetGeraIndSomaPISCOFINSST(true);
       N.Produtos()->First()->Imposto()->PisST()->SetvPIS(1);
       N.Produtos()->First()->Imposto()->PisST()->SetvBC(100);
       N.Produtos()->First()->Imposto()->PisST()->SetpPIS(1);
     },
     {{"det", "imposto", "PISST", "indSomaPISST"}}},
    {"vencimento sem data", Todos, [](TNota& N) { DuplicataComPagamento(N); }, {{"cobr", "dup", "dVenc"}}},
};

// Writes each case in each of its layouts, then checks two separate things: the schema accepts the
// result, and the listed elements are really absent. The second check is needed because an
// optional element that was written with some value could also satisfy the schema.
TEST(ValoresObrigatorios, OpcionalSemValorFicaDeForaEODocumentoValida)
{
  for (const TOpcional& Caso : Opcionais)
    for (const TVersao Versao : Caso.Layouts) {
      // The assertions below run for many combinations, so a failure needs the case and the layout
      // in its message.
      SCOPED_TRACE(std::string(Caso.sNome) + " / " + NomeLayout(Versao));
      const TEscrita Escrita = EscreveAjustada(Versao, Caso.Ajusta);
      // Stops the test here, since without a written document the schema errors and the absence
      // checks would mean nothing.
      ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
      const QString sErros = ErrosDeEsquema(DocumentoParaEsquema(Escrita.sXml), EsquemaDoLayout(Versao));
      EXPECT_TRUE(sErros.isEmpty()) << sErros.toStdString();
      TXMLDocument Doc;
      Doc.LoadFromXML(Escrita.sXml);
      for (const std::vector<const char*>& Caminho : Caso.Ausentes) {
        // Each path starts again from infNFe. FindChild does not create what it misses, so looking
        // for an element cannot make it appear.
        TXMLNode No = Doc.DocumentElement().FindChild("infNFe");
        // Once a step is null it stays null to the end of the path, so no lookup is made on a null
        // node.
        for (const char* sTag : Caminho)
          No = No.IsNull() ? No : No.FindChild(sTag);
        EXPECT_TRUE(No.IsNull()) << Caminho.back();
      }
    }
}

} // namespace valores_obrigatorios

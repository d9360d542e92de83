// Write rules, defaults and ownership of the document model.
#include "fiscal/model/NotaFiscalEletronica.h"
#include "tests/support/ImpressaoQt.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Checks what the setters of the invoice model do to a value before it is read back, and what a
// newly built document holds. Each row of the table joins a setter and a getter through Via, and
// the parameterized test writes sEntrada to a new object and compares the value read back with
// sEsperado. The tests after the table cover what a single write cannot show: padding that depends
// on the person type, blank writes that keep the old value, one object reached by two names, and
// who owns parts and list entries.
struct TCasoEscrita
{
  const char* sNome;
  std::function<QString(const QString&)> Escreve;
  QString sEntrada;
  QString sEsperado;
};

// Writes the value through the property's write accessor (which takes a QString or a reference
// to one) and reads it back.
template <typename TObjeto, typename TParametro>
std::function<QString(const QString&)> Via(void (TObjeto::*Set)(TParametro), QString (*Get)(const TObjeto&))
{
  // Both pointers are captured by value, so the returned function can be stored in the table after
  // Via has ended.
  return [Set, Get](const QString& sValor) {
    // A new object for each call: the result rests on the defaults and this one write. That is why
    // the CNPJCPF row gets 14 digits with no person type set.
    TObjeto Objeto;
    (Objeto.*Set)(sValor);
    return Get(Objeto);
  };
}

class EscritaTratada : public testing::TestWithParam<TCasoEscrita>
{};

TEST_P(EscritaTratada, GuardaOValorTratado)
{
  const TCasoEscrita& Caso = GetParam();
  // The generated test name is only the row's index, so sNome in the message is what tells which
  // rule failed.
  EXPECT_EQ(Caso.Escreve(Caso.sEntrada), Caso.sEsperado) << Caso.sNome;
}

// Free functions bring the getters to the single shape that Via takes, a const object in and a
// QString out.
QString CSTIcms(const TIcms& o) { return o.CST(); }
QString CSTIpi(const TIPI& o) { return o.CST(); }
QString NCM(const TProduto& o) { return o.NCM(); }
QString CProd(const TProduto& o) { return o.cProd(); }
QString InfAdProd(const TProduto& o) { return o.infAdProd(); }
QString CNPJEmit(const TEmitente& o) { return o.CNPJ(); }
QString CPFEmit(const TEmitente& o) { return o.CPF(); }
QString NomeEmit(const TEmitente& o) { return o.xNome(); }
QString NomeDest(const TDestinatario& o) { return o.xNome(); }
QString IEDest(const TDestinatario& o) { return o.IE(); }
QString CNPJCPFDest(const TDestinatario& o) { return o.CNPJCPF(); }
QString IEFrete(const TFrete& o) { return o.IE(); }
QString FiscoNota(const TNotaFiscalEletronica& o) { return o.infAdFisco(); }
QString CplNota(const TNotaFiscalEletronica& o) { return o.infCpl(); }
QString XCor(const TVeiculos& o) { return o.xCor(); }
QString Logradouro(const TLocal& o) { return o.Logradouro(); }
QString UFLocal(const TLocal& o) { return o.UF(); }
QString XLgr(const TEndereco& o) { return o.xLgr(); }
QString Fone(const TEndereco& o) { return o.fone(); }

// The rows fix widths as well as clean-up. A short CST gains a leading zero and a long one keeps
// its first digits (1234 gives 12), but ICMS leaves 101 whole while IPI cuts 503 to 50. NCM is cut
// at 8 characters with the dots counted, so 8708.99.90 ends as 8708.99. with its last dot. The
// ampersand becomes "e" in some setters and stays in others, so one shared clean-up for all of
// them would break rows.
INSTANTIATE_TEST_SUITE_P(
    Modelo, EscritaTratada,
    testing::Values(
        TCasoEscrita{"CSOSN inteiro", Via(&TIcms::SetCST, CSTIcms), "101", "101"},
        TCasoEscrita{"CST de um digito", Via(&TIcms::SetCST, CSTIcms), "0", "00"},
        TCasoEscrita{"CST vazio", Via(&TIcms::SetCST, CSTIcms), "", "00"},
        TCasoEscrita{"CST de 4 digitos", Via(&TIcms::SetCST, CSTIcms), "1234", "12"},
        TCasoEscrita{"CST normal", Via(&TIcms::SetCST, CSTIcms), "60", "60"},
        TCasoEscrita{"IPI de um digito", Via(&TIPI::SetCST, CSTIpi), "5", "05"},
        TCasoEscrita{"IPI de 3 digitos", Via(&TIPI::SetCST, CSTIpi), "503", "50"},
        TCasoEscrita{"NCM com pontos", Via(&TProduto::SetNCM, NCM), "8708.99.90", "8708.99."},
        TCasoEscrita{"NCM de 8", Via(&TProduto::SetNCM, NCM), "87089990", "87089990"},
        TCasoEscrita{"codigo acentuado", Via(&TProduto::SetcProd, CProd), " Peça-1 ", "Peca-1"},
        TCasoEscrita{"infAdProd mantem %", Via(&TProduto::SetinfAdProd, InfAdProd), "Red. 10% & IPI", "Red. 10% e IPI"},
        TCasoEscrita{"CNPJ vazio", Via(&TEmitente::SetCNPJ, CNPJEmit), "", "00000000000000"},
        TCasoEscrita{"CNPJ curto", Via(&TEmitente::SetCNPJ, CNPJEmit), "123", "00000000000123"},
        TCasoEscrita{"CNPJ de 15", Via(&TEmitente::SetCNPJ, CNPJEmit), "123456789012345", "12345678901234"},
        TCasoEscrita{"CPF vazio", Via(&TEmitente::SetCPF, CPFEmit), "", "00000000000"},
        TCasoEscrita{"emitente sem &", Via(&TEmitente::SetxNome, NomeEmit), "Silva & Filhos", "Silva e Filhos"},
        TCasoEscrita{"destinatario com &", Via(&TDestinatario::SetxNome, NomeDest), "Silva & Filhos", "Silva & Filhos"},
        TCasoEscrita{"IE sem brancos", Via(&TDestinatario::SetIE, IEDest), "12 345 678", "12345678"},
        TCasoEscrita{"CNPJCPF por pessoa juridica (inicial)", Via(&TDestinatario::SetCNPJCPF, CNPJCPFDest), "123",
                     "00000000000123"},
        TCasoEscrita{"IE da transportadora", Via(&TFrete::SetIE, IEFrete), " 1 2 ", "12"},
        TCasoEscrita{"infAdFisco mantem &", Via(&TNotaFiscalEletronica::SetinfAdFisco, FiscoNota), "A & B", "A & B"},
        TCasoEscrita{"infCpl troca &", Via(&TNotaFiscalEletronica::SetinfCpl, CplNota), "A & B\r\nC", "A e B  C"},
        TCasoEscrita{"cor do veiculo", Via(&TVeiculos::SetxCor, XCor), "Azul Pérola", "Azul Perola"},
        TCasoEscrita{"logradouro do local", Via(&TLocal::SetLogradouro, Logradouro), "Rua São João", "Rua Sao Joao"},
        TCasoEscrita{"UF do local sem tratamento", Via(&TLocal::SetUF, UFLocal), "S&P", "S&P"},
        TCasoEscrita{"logradouro do endereco", Via(&TEndereco::SetxLgr, XLgr), "Praça", "Praca"},
        TCasoEscrita{"telefone sem tratamento", Via(&TEndereco::Setfone, Fone), "(11) 5555-0000", "(11) 5555-0000"}),
    [](const testing::TestParamInfo<TCasoEscrita>& Info) { return std::to_string(Info.index); });

TEST(Modelo, CNPJCPFDoDestinatarioSegueOTipoDePessoa)
{
  TDestinatario Dest;
  // The type comes before the number because it decides the width: 123 is filled to 11 digits
  // here, against 14 for a new recipient.
  Dest.SetTipoPessoa(tpPessoaFisica);
  Dest.SetCNPJCPF("123");
  EXPECT_EQ(Dest.CNPJCPF(), "00000000123");
  // An empty value is still a write here and replaces the earlier number with zeros; TFrete and
  // TautXML keep the old one when given blanks.
  Dest.SetCNPJCPF("");
  EXPECT_EQ(Dest.CNPJCPF(), "00000000000");
}

TEST(Modelo, CNPJCPFDaTransportadoraIgnoraBrancos)
{
  TFrete Frete;
  Frete.SetTipoPessoa(tpPessoaFisica);
  Frete.SetCNPFCPF("12345678901");
  // Blanks alone count as no value, so the number stored just before must survive.
  Frete.SetCNPFCPF("   ");
  EXPECT_EQ(Frete.CNPFCPF(), "12345678901");
  Frete.SetTipoPessoa(tpPessoaJuridica);
  // The blank in front is kept and counted: " 12" has 3 characters, so 11 zeros fill it up to 14.
  Frete.SetCNPFCPF(" 12");
  EXPECT_EQ(Frete.CNPFCPF(), "00000000000 12");
}

TEST(Modelo, CNPJCPFDoAutXMLPeloTamanho)
{
  // There is no person type in this part, so the length of the text chooses between the two
  // widths.
  TautXML Aut;
  Aut.SetCNPJCPF("12345678901");
  EXPECT_EQ(Aut.CNPJCPF(), "12345678901");
  Aut.SetCNPJCPF("  ");
  EXPECT_EQ(Aut.CNPJCPF(), "12345678901");
  // 12 characters are more than a CPF holds, so the width becomes 14 and two zeros are added.
  Aut.SetCNPJCPF("123456789012");
  EXPECT_EQ(Aut.CNPJCPF(), "00123456789012");
  // Back to a short value: the width follows the new text and not the 14 digits stored before.
  Aut.SetCNPJCPF("123");
  EXPECT_EQ(Aut.CNPJCPF(), "00000000123");
}

TEST(Modelo, CEPInteiroPerdeOZeroETextoNao)
{
  TEndereco Endereco;
  // toInt works in base 10 by default, so the leading zero is dropped and not taken as an octal
  // mark. The loss happens before the setter is reached.
  Endereco.SetCEP(QStringLiteral("01310100").toInt());
  EXPECT_EQ(Endereco.CEP(), 1310100);
  TLocal Local;
  Local.SetCEP("01310100");
  EXPECT_EQ(Local.CEP(), "01310100");
}

TEST(Modelo, DocumentoNovo)
{
  TNotaFiscalEletronica Nota;
  EXPECT_EQ(Nota.ImpCRT(), "N");
  EXPECT_TRUE(Nota.PreencherXPag());
  EXPECT_FALSE(Nota.GeraTagsReforma());
  EXPECT_FALSE(Nota.ImpTotDesc());
  EXPECT_EQ(Nota.Versao(), tv110);
  EXPECT_TRUE(Nota.ChaveArmazenada().isEmpty());
  // The lists are used without a null check, so a new document has to hold them already, just
  // empty.
  EXPECT_TRUE(Nota.Produtos()->isEmpty());
  EXPECT_TRUE(Nota.Titulos()->isEmpty());
  EXPECT_TRUE(Nota.ObsCont()->isEmpty());
  EXPECT_TRUE(Nota.ObsFisco()->isEmpty());
  EXPECT_TRUE(Nota.AutXML()->isEmpty());
  EXPECT_TRUE(Nota.Pag()->isEmpty());
  EXPECT_TRUE(Nota.InfIntermed()->isEmpty());
  EXPECT_TRUE(Nota.Identificacao()->NFref()->isEmpty());
  EXPECT_TRUE(Nota.Protocolo()->DtHrAutorizacao().isNull());
  EXPECT_TRUE(Nota.Identificacao()->dhEmi().isNull());
  ASSERT_NE(Nota.RespTecnico(), nullptr);
  ASSERT_NE(Nota.LocalEntrega(), nullptr);
  ASSERT_NE(Nota.LocalRetirada(), nullptr);
  ASSERT_NE(Nota.Compra(), nullptr);
  // With one object for both places, an address written for delivery would also show up as the
  // place of pick-up.
  EXPECT_NE(Nota.LocalEntrega(), Nota.LocalRetirada());
}

TEST(Modelo, ItemNovo)
{
  TProduto Item;
  EXPECT_TRUE(Item.IndicadorEscala());
  EXPECT_EQ(Item.indTot(), 0);
  EXPECT_TRUE(Item.NVE().isEmpty());
  // Red is the part that starts as null: it has to be given with SetRed before anything is written
  // to it.
  EXPECT_EQ(Item.Imposto()->Red(), nullptr);
  // These starting values matter to the readers: a code they do not know can leave the property as
  // created.
  EXPECT_EQ(Item.veicProd()->tpOp(), toVendaConcessionaria);
  EXPECT_EQ(Item.Imposto()->ICMS()->modBC(), miMargemValorAgregado);
  EXPECT_EQ(Item.Imposto()->ICMS()->modBCST(), msPrecoTabelado);
  // Never written is different from written empty: SetCST with an empty text would store "00".
  EXPECT_TRUE(Item.Imposto()->ICMS()->CST().isEmpty());
}

// The gIBSCBS values of an item are one object: what is set through one name is read through
// the other.
TEST(Modelo, OsValoresDoGIBSCBSSaoUmSoObjeto)
{
  TProduto Item;
  TImposto* Imposto = Item.Imposto();
  // One value is written through each name and read through the other, so a copy made in either
  // direction would fail.
  Imposto->IBSCBS()->SetvBC(150);
  Imposto->TribNFe()->GIBSCBS()->CBS()->SetvCBS(3);
  EXPECT_EQ(Imposto->TribNFe()->GIBSCBS()->vBC(), 150);
  EXPECT_EQ(Imposto->IBSCBS()->CBS()->vCBS(), 3);
  // The exception: the TribRegular of the tax and that of the group are two objects.
  EXPECT_NE(Imposto->TribRegular(), Imposto->IBSCBS()->TribRegular());
}

TEST(Modelo, RetencaoDoTransporteTemValoresProprios)
{
  TFrete Frete;
  // Three different numbers, so that a setter storing into another one's field is noticed.
  Frete.SetvBCRet(100);
  Frete.SetpICMSRet(12);
  Frete.SetvICMSRet(12.5);
  EXPECT_EQ(Frete.vBCRet(), 100);
  EXPECT_EQ(Frete.pICMSRet(), 12);
  EXPECT_EQ(Frete.vICMSRet(), 12.5);
}

TEST(Modelo, ParteAtribuidaSubstituiADoDocumento)
{
  TNotaFiscalEletronica Nota;
  auto Local = std::make_unique<TLocal>();
  Local->SetNome("Deposito");
  // Taken before the move, which leaves Local empty. The equal address shows that the document
  // keeps this very object and owns it from then on.
  TLocal* pLocal = Local.get();
  Nota.SetLocalEntrega(std::move(Local));
  EXPECT_EQ(Nota.LocalEntrega(), pLocal);
  EXPECT_EQ(Nota.LocalEntrega()->Nome(), "Deposito");
}

TEST(Modelo, ListasLiberamSuasEntradas)
{
  // Run under AddressSanitizer: every entry and its parts are freed with the document.
  auto Nota = std::make_unique<TNotaFiscalEletronica>();
  for (int i = 0; i < 3; ++i) {
    // The list owns what Novo returns; the test only borrows the pointer and must not delete it.
    TProduto* Item = Nota->Produtos()->Novo();
    Item->SetcProd(QString::number(i));
    Item->Imposto()->SetRed(std::make_unique<TRed>());
    Nota->Identificacao()->NFref()->Novo()->RefNF()->SetnNF(i);
    Nota->Pag()->Novo()->card()->SetcAut("x");
    Nota->Titulos()->Novo();
    Nota->ObsCont()->Novo();
  }
  EXPECT_EQ(Nota->Produtos()->Count(), 3);
  EXPECT_EQ(Nota->Produtos()->Items(2)->cProd(), "2");
  // Deleting moves the others down one place, so the item with code "1" becomes the first.
  Nota->Produtos()->Delete(0);
  EXPECT_EQ(Nota->Produtos()->First()->cProd(), "1");
  Nota.reset();
}
} // namespace

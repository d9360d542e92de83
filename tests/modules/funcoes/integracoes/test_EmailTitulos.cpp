// The storage-return reminders and the receivable-title mails against an SMTP server on
// 127.0.0.1: grouping, recipients, the HTML tables and their escaping, the bank links, the
// boletos attached under their base names, and the marking of the titles of a mail that left.

#include "tests/modules/funcoes/integracoes/EmailTeste.h"

namespace {

// Builds a packet by hand in the layout the mail methods read: the field list once, then the
// values flat, row after row. With seven fields, 28 values make four rows, so one value too few
// shifts all that follow.
TPacoteDados Pacote(const QStringList& lCampos, std::initializer_list<QVariant> lValores)
{
  TPacoteDados p;
  // Every field is declared as a string, even numbers and the PDF; the values keep the type of
  // their own QVariant.
  for (const QString& s : lCampos)
    p.lCampos.push_back(TFieldDef{s, ftString});
  p.vValores = lValores;
  return p;
}

// The order of the names is the order of the values in each row the tests write; the same holds
// for the list below.
const QStringList lCamposArmazenagem = {u"CODVENDEDOR"_qs,       u"VENDEDOR"_qs,     u"NUMERO_NOTA_FISCAL"_qs,
                                        u"SERIE_NOTA_FISCAL"_qs, u"NOME_CLIENTE"_qs, u"DTA_DEVOLUCAO"_qs,
                                        u"TOT_NOTA_FISCAL"_qs};
const QStringList lCamposTitulos = {u"CLIENTE"_qs,   u"NOME"_qs,      u"EMPRESA"_qs,        u"REVENDA"_qs,
                                    u"TITULO"_qs,    u"DUPLICATA"_qs, u"DTA_VENCIMENTO"_qs, u"VAL_TITULO"_qs,
                                    u"SALDO"_qs,     u"BANCO"_qs,     u"NOSSONUMERO"_qs,    u"DV_NOSSO_NUMERO"_qs,
                                    u"PDF_BOLETO"_qs};

// Provides salespeople, customers, banks and titles chosen so that each address rule and each
// optional table has a case for and against it.
class EmailTitulos : public EmailTeste
{
protected:
  void SetUp() override
  {
    EmailTeste::SetUp();
    Executa({u"insert into GER_USUARIO (USUARIO, LOGIN, EMAIL) values (1, 'ANA', 'ana@revenda.exemplo')"_qs,
             u"insert into GER_USUARIO (USUARIO, LOGIN, EMAIL) values (2, 'BIA', 'bia@revenda.exemplo')"_qs,
             u"insert into GER_USUARIO (USUARIO, LOGIN, EMAIL) values (3, 'CAIO', '')"_qs,
             u"insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, NOME) values (1, 1, 10, 1, 'Ana')"_qs,
             u"insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, NOME) values (1, 1, 20, 2, 'Bia')"_qs,
             u"insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, NOME) values (1, 1, 30, 3, 'Caio')"_qs,
             u"insert into FIN_PARAMETRO (EMPRESA, REVENDA, EMAIL_TITULOS_ASSUNTO, EMAIL_TITULOS_CONTEUDO) values"
             " (1, 1, 'Títulos em aberto', 'Olá <nome_cliente>,\r\nseus títulos:\r\n<RELACAO_TITULOS>')"_qs,
             u"insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, LINKBOLETO_NOMEBANCO, LINKBOLETO_URLBANCO,"
             " LINKBOLETO_INSTRUCAO) values (1, 1, 341, 'Banco <A>', 'https://banco.a/2via', 'Use o código')"_qs,
             u"insert into FIN_BANCO (EMPRESA, REVENDA, BANCO) values (1, 1, 999)"_qs,
             u"insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO, E_MAIL_CASA) values (50, 'A', '', "
             "'casa@cliente.com')"_qs,
             u"insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO) values (60, 'B', 'trabalho@b.com')"_qs,
             u"insert into FAT_CLIENTE (CLIENTE, NOME) values (70, 'C')"_qs,
             u"insert into FAT_CLIENTE_EMAIL (CLIENTE, SEQUENCIA, E_MAIL, RECEBE_EMAIL_TITULOS_RECEBER) values"
             " (60, 1, ' fin@b.com ', 'S')"_qs});
    // Each text fills three columns through the single %1: "100, '1', 50" gives title 100,
    // duplicate 1, customer 50.
    for (const char* sTitulo : {"100, '1', 50", "101, '2', 50", "200, '1', 60", "300, '1', 70"})
      Executa({u"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO) values (1, 1, %1, 'CR')"_qs
                   .arg(QLatin1String(sTitulo))});
  }
  // Returns the titles marked as mailed, as "customer|title|duplicate". The mark and the date are
  // both required, so a title with just one of them does not count.
  QStringList Marcados()
  {
    return Linhas(u"select CLIENTE, TITULO, DUPLICATA from FIN_TITULO where ENVIADO_EMAIL_AUTOMATICO = 'S'"
                  "   and DTA_ENVIO_EMAIL_AUTOMATICO is not null order by TITULO"_qs);
  }
};

} // namespace

// Four rows for three salespeople, with salesperson 10 in two separate places, show how groups are
// formed and what each mail lists.
TEST_F(EmailTitulos, ArmazenagemUmEmailPorGrupoDeVendedor)
{
  TServidorSmtpTeste smtp(u"starttls"_qs, u"conta"_qs, u"segredo"_qs);
  Contas(smtp.Porta());
  // Not sorted: A, B, A gives three mails, each of A's listing all of A's invoices; C has no e-mail.
  Funcoes().PreparaEmailArmazenagem(Pacote(lCamposArmazenagem, {10,
                                                                u"Ana <Vendas>"_qs,
                                                                1001,
                                                                u"1"_qs,
                                                                u"Cliente & Cia"_qs,
                                                                u"05/03/2024"_qs,
                                                                1500.5, //
                                                                20,
                                                                u"Bia"_qs,
                                                                2001,
                                                                u"1"_qs,
                                                                u"X"_qs,
                                                                u"06/03/2024"_qs,
                                                                10, //
                                                                10,
                                                                u"Ana <Vendas>"_qs,
                                                                1002,
                                                                u"2"_qs,
                                                                u"Y"_qs,
                                                                u"07/03/2024"_qs,
                                                                20, //
                                                                30,
                                                                u"Caio"_qs,
                                                                3001,
                                                                u"1"_qs,
                                                                u"Z"_qs,
                                                                u"08/03/2024"_qs,
                                                                30}));
  const auto l = smtp.Recebidas();
  ASSERT_EQ(l.size(), 3);
  // The first entry is the sender and the second the recipient; for this mail they are the same
  // address.
  EXPECT_EQ(l[0].lEnvelope, QStringList({u"ana@revenda.exemplo"_qs, u"ana@revenda.exemplo"_qs}));
  EXPECT_EQ(l[1].lEnvelope.last(), u"bia@revenda.exemplo"_qs);
  EXPECT_EQ(l[2].lEnvelope.last(), u"ana@revenda.exemplo"_qs);
  EXPECT_EQ(Cabecalho(l[0].baMensagem, "Subject"), u" Verificar prazo de retornos de armazenagem"_qs.trimmed());
  QByteArray baTipo;
  const QString sCorpo = Corpo(l[0].baMensagem, &baTipo);
  EXPECT_TRUE(baTipo.startsWith("text/html"));
  EXPECT_TRUE(sCorpo.startsWith(u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"_qs));
  // The name comes from the data, so its angle brackets must arrive as entities; left raw,
  // "<Vendas>" would be taken for a tag and vanish from the page.
  EXPECT_TRUE(sCorpo.contains(u"<span class=rvts1><b>Ana &lt;Vendas&gt;</span></b>"_qs));
  EXPECT_TRUE(sCorpo.contains(u">1001<"_qs));
  EXPECT_TRUE(sCorpo.contains(u">1002<"_qs));
  // Invoice 2001 belongs to salesperson 20, whose row lies between the two of salesperson 10.
  EXPECT_FALSE(sCorpo.contains(u">2001<"_qs));
  EXPECT_TRUE(sCorpo.contains(u"Cliente &amp; Cia"_qs));
  // The heading is part of the fixed page and already holds an entity. Escaping the whole page
  // instead of just the values would turn it into &amp;#237;.
  EXPECT_TRUE(sCorpo.contains(u"<span class=rvts1>T&#237;nota</span>"_qs));
  // The second group of salesperson 10 gives the same page again, since both mails list invoices
  // 1001 and 1002.
  EXPECT_EQ(Corpo(l[2].baMensagem), sCorpo);
}

TEST_F(EmailTitulos, TitulosAReceberComBoletosELinks)
{
  TServidorSmtpTeste smtp(u"starttls"_qs, u"conta"_qs, u"segredo"_qs);
  Contas(smtp.Porta());
  // Serves as the content of the first title's boleto; the second title of the same customer has a
  // null one.
  const QByteArray baPdf("%PDF-1.4 boleto");
  Funcoes().PreparaEmailTitulosReceber(
      Pacote(lCamposTitulos,
             {// customer 50: two titles of the same bank, one with a balance; a bank without links
              50, u"Ana <b>"_qs, 1, 1, 100, u"1"_qs, u"10/03/2024"_qs, 100.0, 60.0, 341, u"123"_qs, u"4"_qs, baPdf, //
              50, u"Ana <b>"_qs, 1, 1, 101, u"2"_qs, u"10/04/2024"_qs, 100.0, 100.0, 341, u""_qs, u""_qs, QVariant(),
              // customer 60: no balance, no bank links
              60, u"B"_qs, 1, 1, 200, u"1"_qs, u"10/03/2024"_qs, 50.0, 50.0, 999, u"9"_qs, u"1"_qs, QVariant(),
              // customer 70: no address at all
              70, u"C"_qs, 1, 1, 300, u"1"_qs, u"10/03/2024"_qs, 50.0, 50.0, 0, u""_qs, u""_qs, QVariant()}),
      true, true);
  const auto l = smtp.Recebidas();
  // Four titles give two mails: 100 and 101 share the one of customer 50, 200 has its own, and
  // customer 70 cannot be reached.
  ASSERT_EQ(l.size(), 2);
  // No accepting address and an empty work address: the home address; a copy to the user.
  EXPECT_EQ(l[0].lEnvelope,
            QStringList({u"agenda@revenda.exemplo"_qs, u"casa@cliente.com"_qs, u"ana@revenda.exemplo"_qs}));
  EXPECT_EQ(Cabecalho(l[0].baMensagem, "Cc"), u"<ana@revenda.exemplo>"_qs);
  EXPECT_EQ(Cabecalho(l[0].baMensagem, "Subject"), u"Títulos em aberto"_qs);
  // The name is built from the title and its duplicate, 100 and 1. Title 101 has no PDF and so
  // adds no attachment.
  EXPECT_EQ(Anexos(l[0].baMensagem), QStringList{u"CR-100-1.pdf"_qs});
  const QString sCorpo = Corpo(l[0].baMensagem);
  // The placeholder is replaced by markup around the escaped name, and the line breaks of the
  // configured text become <br>.
  EXPECT_TRUE(sCorpo.contains(u"<p>Olá <span class=rvts1><b>Ana &lt;b&gt;</span></b>,<br>seus títulos:<br>"_qs))
      << sCorpo.toStdString();
  // The balance column appears because title 100 has 60 left of 100; in the other mail the balance
  // equals the value, 50 of 50, and the column is absent.
  EXPECT_TRUE(sCorpo.contains(u"Saldo"_qs));
  EXPECT_TRUE(sCorpo.contains(u"Nome do Banco"_qs));
  EXPECT_TRUE(sCorpo.contains(u">Banco &lt;A&gt;<"_qs));
  // The bank's number and its check digit, "123" and "4", are shown joined by a slash.
  EXPECT_TRUE(sCorpo.contains(u">123/4<"_qs));
  // The bank's link appears once for its two titles.
  EXPECT_EQ(sCorpo.count(u"https://banco.a/2via"_qs), 1);
  EXPECT_TRUE(sCorpo.contains(u"4 últimos dígitos"_qs));

  EXPECT_EQ(l[1].lEnvelope.at(1), u"fin@b.com"_qs);
  const QString sCorpoB = Corpo(l[1].baMensagem);
  EXPECT_FALSE(sCorpoB.contains(u"Saldo"_qs));
  // Bank 999 exists but has no link data, so the table of banks is left out altogether.
  EXPECT_FALSE(sCorpoB.contains(u"Nome do Banco"_qs));
  EXPECT_TRUE(Anexos(l[1].baMensagem).isEmpty());

  // Both titles of the shared mail are marked; title 300 stays unmarked because no mail was sent
  // for it.
  EXPECT_EQ(Marcados(), QStringList({u"50|100|1"_qs, u"50|101|2"_qs, u"60|200|1"_qs}));
}

// Marking depends on the mail having left, not on having tried: with a closed port no title may be
// marked, whether or not there is a return user.
TEST_F(EmailTitulos, EmailQueNaoSaiuNaoMarcaTitulos)
{
  for (const QString& sRetorno : {u"5"_qs, u"null"_qs}) {
    // Contas writes the dealership again on each pass, so the row of the previous one is removed
    // first.
    Executa({u"delete from GER_REVENDA"_qs});
    Contas(PortaFechada(), sRetorno);
    Funcoes().PreparaEmailTitulosReceber(Pacote(lCamposTitulos, {60, u"B"_qs, 1, 1, 200, u"1"_qs, u"10/03/2024"_qs,
                                                                 50.0, 50.0, 0, u""_qs, u""_qs, QVariant()}),
                                         false, false);
    EXPECT_TRUE(Marcados().isEmpty()) << sRetorno.toStdString();
  }
  // Only the dealership with a return user got the note.
  ASSERT_EQ(NotasDeFalha().size(), 1);
  EXPECT_TRUE(NotasDeFalha()[0].startsWith(u"0|5|Erro ao enviar e-mail de geração autom.|Ocorreu um erro ao enviar o "
                                           "relatório agendado \n"_qs));
}

// The attachment's name comes with the data and may hold a path; just its last part may be used.
TEST_F(EmailTitulos, NomeDoBoletoNaoSaiDaPastaTemporaria)
{
  TServidorSmtpTeste smtp(u"starttls"_qs, u"conta"_qs, u"segredo"_qs);
  Contas(smtp.Porta());
  TPacoteDados arquivos;
  arquivos.lCampos = {TFieldDef{u"PDF_BOLETO"_qs, ftBlob}, TFieldDef{u"PDF_NOME"_qs, ftString}};
  // Two rows of content and name. The first name climbs two folders, the second is an ordinary one
  // that must pass unchanged.
  arquivos.vValores = {QByteArray("a"), u"../../fora.pdf"_qs, QByteArray("b"), u"CR-1-1.pdf"_qs};
  EXPECT_TRUE(Funcoes().EnviaEmailsTitulosReceber(u"Assunto"_qs, u"linha"_qs, u"ana@revenda.exemplo"_qs, u"x@c.com"_qs,
                                                  arquivos, false));
  const auto l = smtp.Recebidas();
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(Anexos(l[0].baMensagem), QStringList({u"fora.pdf"_qs, u"CR-1-1.pdf"_qs}));
  // The user's address is shown as the name, while the address itself is that of the sending
  // account; the Reply-To below leads answers back to the user.
  EXPECT_EQ(Cabecalho(l[0].baMensagem, "From"), u"\"ana@revenda.exemplo\" <agenda@revenda.exemplo>"_qs);
  EXPECT_EQ(Cabecalho(l[0].baMensagem, "Reply-To"), u"<ana@revenda.exemplo>"_qs);
  // The last argument of the call was false, so the user gets no copy.
  EXPECT_TRUE(Cabecalho(l[0].baMensagem, "Cc").isEmpty());
  // Resolves the same relative name from the program's folder, to show that no file was written
  // where the path would lead from there.
  EXPECT_FALSE(QFile::exists(QDir(con.Apl().PastaExecutavel()).filePath(u"../../fora.pdf"_qs)));
}

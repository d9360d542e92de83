// Database clock, numbering, internal messages, the unread-message check and the one-value
// query helpers of the general module on a real database.
#include "tests/modules/geral/GeralTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using GeralConsultas = TGeralTeste;

// The processing date replaces only the day. DataHoraBD(false, false) joins it to the current time
// of day, while true as the first argument ignores it and gives today's date.
TEST_F(GeralConsultas, RelogioDoBanco)
{
  EXPECT_EQ(dm->DataBD(), QDate::currentDate());
  Apl().SetDataProcessamento(QDate(2024, 3, 5));
  const QDateTime dt = dm->DataHoraBD(false, false);
  EXPECT_EQ(dt.date(), QDate(2024, 3, 5));
  // The five seconds absorb the delay between the two clock readings, in either direction.
  EXPECT_LE(qAbs(dt.time().secsTo(QTime::currentTime())), 5);
  EXPECT_EQ(dm->DataHoraBD(true, false).date(), QDate::currentDate());
}

// A number counts as used once its increment is committed. The sequence here is 1, 2, then 3
// inside a transaction that is rolled back, then 3 again.
TEST_F(GeralConsultas, NumeracaoPeloCliente)
{
  dm->CreateCallback();
  EXPECT_EQ(dm->BuscaProximoNumero(1, 1, "FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_3", 1), 1);
  EXPECT_EQ(dm->BuscaProximoNumero(1, 1, "FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_3", 1), 2);
  // Inside the caller's transaction, on the caller's connection.
  TSQLConnection* pConexao = con.Conexao().SQLConnection();
  pConexao->BeginTransaction();
  // This call sees the committed 2 and returns 3. The increment belongs to the caller's
  // transaction, so the rollback gives the number back and the next call returns 3, not 4.
  EXPECT_EQ(dm->BuscaProximoNumeroTran(pConexao, 1, 1, "FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_3", 1), 3);
  pConexao->Rollback(0);
  EXPECT_EQ(dm->BuscaProximoNumero(1, 1, "FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_3", 1), 3);
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

TEST_F(GeralConsultas, MensagemInternaENaoLidas)
{
  Apl().SetUsuario(5);
  dm->GravaMensagem(0, 5, "Aviso", "Texto da nota");
  // The three flags come back by reference. Only a message was recorded, so the approval flags
  // must stay down.
  bool bMensagem = false, bAutoriza = false, bSolicita = false;
  dm->IntervaloMsgTimer(99, bMensagem, bAutoriza, bSolicita);
  EXPECT_TRUE(bMensagem);
  EXPECT_FALSE(bAutoriza);
  EXPECT_FALSE(bSolicita);
}

// Row 1 waits for a decision of user 5 and raises bAutoriza. Row 2 was requested by user 5 and
// already answered ('B') by user 8, which raises bSolicita.
TEST_F(GeralConsultas, AprovacoesPendentesERespondidas)
{
  Apl().SetUsuario(5);
  Banco().Executa({
      "insert into GER_USUARIO (USUARIO, TIPO_TELA_AUTORIZACAO) values (5, 'A')",
      "insert into GER_FUNCAO (FUNCAO, TRATAMENTO) values (30, 'A')",
      "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, USUARIO_APROV, USUARIO_SOLIC) values (1, 1, 1, 5, 8)",
      "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, USUARIO_APROV, USUARIO_SOLIC, APROVADO, FUNCAO) "
      "values (1, 1, 2, 8, 5, 'B', 30)",
  });
  struct TCaso
  {
    const char* sCaso;
    const char* sAutomatico;
    const char* sTela;
    bool bAutoriza;
    bool bSolicita;
  } casos[] = {
      {"approvals and answers", "", "A", true, true},
      {"unattended run: no approvals, answers still", "PROC", "A", false, true},
      {"manual handling clears both", "", "M", false, false},
      {"unattended and manual", "PROC", "M", false, false},
  };
  for (const TCaso& c : casos) {
    Apl().SetProcessoLoginAutomatico(c.sAutomatico);
    Banco().Executa({QStringLiteral("update GER_USUARIO set TIPO_TELA_AUTORIZACAO = '%1'").arg(c.sTela)});
    // bAutoriza starts true and bSolicita false, so a call that left them untouched would fail:
    // the unattended case expects exactly the opposite of both.
    bool bMensagem = false, bAutoriza = true, bSolicita = false;
    dm->IntervaloMsgTimer(5, bMensagem, bAutoriza, bSolicita);
    EXPECT_EQ(bAutoriza, c.bAutoriza) << c.sCaso;
    EXPECT_EQ(bSolicita, c.bSolicita) << c.sCaso;
    EXPECT_FALSE(bMensagem) << c.sCaso;
  }
}

TEST_F(GeralConsultas, SelQueryRodaSoUmSelect)
{
  Banco().Executa({"insert into GER_MARCA (MARCA, DES_MARCA) values ('FIAT', 'Fiat')"});
  EXPECT_EQ(dm->SelQueryStr("select DES_MARCA from GER_MARCA"), QStringLiteral("Fiat"));
  // Leading blanks and mixed case still count as a SELECT. A query without rows gives an empty
  // string.
  EXPECT_EQ(dm->SelQueryStr("  SeLeCt DES_MARCA from GER_MARCA where MARCA = 'X'"), QString());
  EXPECT_EQ(dm->SelQueryInt("select count(*) from GER_MARCA"), 1);
  // max() over no rows still returns one row, holding NULL, which the integer form turns into -1.
  EXPECT_EQ(dm->SelQueryInt("select max(GRUPO) from GER_GRUPO"), -1);
  // Anything but a single SELECT runs nothing.
  for (const char* sComando : {
           "update GER_MARCA set DES_MARCA = 'X'",
           "update GER_MARCA set DES_MARCA = (select max(DES_MARCA) from GER_MARCA)",
           "select 1 from RDB$DATABASE; delete from GER_MARCA",
           "delete from GER_MARCA where MARCA in (select MARCA from GER_MARCA)",
       }) {
    // Two of these commands contain a SELECT inside a write, and one begins with a SELECT but
    // carries a second statement, so neither finding the word nor checking the start is enough. A
    // refusal gives the same -1 or empty string as a query without a value.
    EXPECT_EQ(dm->SelQueryInt(sComando), -1) << sComando;
    EXPECT_EQ(dm->SelQueryStr(sComando), QString()) << sComando;
  }
  EXPECT_EQ(Valor("select DES_MARCA from GER_MARCA").toString(), QStringLiteral("Fiat"));
  // A quoted ";" is no second statement; a database error reaches the caller.
  EXPECT_EQ(dm->SelQueryStr("select 'a;b' from RDB$DATABASE"), QStringLiteral("a;b"));
  // The error is thrown rather than turned into -1 or an empty string, and the next check shows
  // that no transaction stays open after it.
  EXPECT_THROW(dm->SelQueryStr("select X from TABELA_QUE_NAO_EXISTE"), EDatabaseError);
  EXPECT_FALSE(con.Conexao().EmTransacao());
}

// A selectable procedure may write: what it wrote is undone, with or without the caller's
// transaction, and the caller's own work in its transaction stays.
TEST_F(GeralConsultas, SelQueryDesfazOQueAConsultaGravou)
{
  // The procedure inserts a row before SUSPEND hands back N = 7, so merely selecting from it
  // writes to the table.
  Banco().Executa({"create procedure GRAVA_E_DEVOLVE returns (N integer) as begin "
                   "insert into GER_MARCA (MARCA, DES_MARCA) values ('PROC', 'Gravada'); N = 7; suspend; end"});
  EXPECT_EQ(dm->SelQueryInt("select N from GRAVA_E_DEVOLVE"), 7);
  EXPECT_EQ(Valor("select count(*) from GER_MARCA").toInt(), 0);
  EXPECT_FALSE(con.Conexao().EmTransacao());

  TSQLConnection* pConexao = con.Conexao().SQLConnection();
  pConexao->BeginTransaction();
  // This uncommitted row stands for the caller's own work, which undoing the procedure's insert
  // must leave alone.
  dm->Servidor()->ExecutaComando("insert into GER_MARCA (MARCA, DES_MARCA) values (:P1, :P2)", {"CHAM", "Chamador"});
  EXPECT_EQ(dm->SelQueryStr("select N from GRAVA_E_DEVOLVE"), QStringLiteral("7"));
  EXPECT_TRUE(pConexao->InTransaction());
  EXPECT_EQ(dm->SelQueryInt("select count(*) from GER_MARCA where MARCA = 'PROC'"), 0);
  // Finding the uncommitted CHAM row shows that the query runs inside the caller's transaction,
  // not in a separate one.
  EXPECT_EQ(dm->SelQueryInt("select count(*) from GER_MARCA where MARCA = 'CHAM'"), 1);
  // A failing query inside the transaction leaves the transaction usable.
  EXPECT_THROW(dm->SelQueryStr("select X from TABELA_QUE_NAO_EXISTE"), EDatabaseError);
  pConexao->Commit(0);
  EXPECT_EQ(Valor("select list(MARCA) from GER_MARCA").toString(), QStringLiteral("CHAM"));
}

TEST_F(GeralConsultas, ListaDasBibliotecasDaPasta)
{
  QTemporaryDir dir;
  // The folder is still empty, so the first listing is just the header line with the folder's path
  // and a closing slash.
  dm->Servidor()->sPbPastaExecutavel = dir.path();
  const QString sPrimeira = QStringLiteral("DLL pasta Client ") + dir.path() + QStringLiteral("/\n");
  EXPECT_EQ(dm->ListaDLL(), sPrimeira);
  // Only two of the four names qualify: the extension matches in either case, while the text file
  // and the hidden library are left out. With the header that makes three lines.
  for (const char* sNome : {"VQGeral01.dll", "pacote.BPL", "leia.txt", ".oculta.dll"}) {
    QFile f(dir.filePath(sNome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QStringList lLinhas = dm->ListaDLL().split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lLinhas.size(), 3);
  EXPECT_EQ(lLinhas[0] + u'\n', sPrimeira);
  // The name is the part before "|". Sorting makes the check independent of the listing's order,
  // and upper case sorts before lower case.
  QStringList lNomes{lLinhas[1].section(u'|', 0, 0), lLinhas[2].section(u'|', 0, 0)};
  lNomes.sort();
  EXPECT_EQ(lNomes, (QStringList{"VQGeral01.dll", "pacote.BPL"}));
  // The listing shows the modification time in UTC, so the file's local time is converted before
  // it is compared.
  const QDateTime dtArquivo = QFileInfo(dir.filePath("VQGeral01.dll")).lastModified().toUTC();
  EXPECT_TRUE(dm->ListaDLL().contains("VQGeral01.dll|" + dtArquivo.toString("dd/MM/yyyy HH:mm:ss")));
}

} // namespace

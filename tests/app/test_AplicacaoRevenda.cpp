// Company, dealership and user data after sign-in, on a Firebird test database.

#include "app/Aplicacao.h"
#include "platform/Utilitarios.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/FusoDoProcesso.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Checks what happens after sign-in: a dealership is chosen for the user, its data are loaded and
// checked, and price policies, password age and federated sign-in are read. The fixture prepares
// company 1 with two dealerships and company 2 with none, and closes the stock last month, so that
// a plain load succeeds and each test spoils just what it wants refused. Carrega sets company and
// dealership first and then loads; a refused load must put the previous pair back. Messages end up
// in Dialogos, where the tests read them.
class RevendaAplicacao : public ::testing::Test
{
protected:
  RevendaAplicacao() : Banco(Con.Banco()), A(Con.Apl())
  {
    A.DefinePastaExecutavel(Banco.Pasta());
    A.SetUsuario(0); // no check of function 247
    // Processing date and server day agree here, so neither the permission nor the month check
    // gets in the way of tests about something else.
    A.SetDataProcessamento(QDate::currentDate());
    Banco.Executa({"insert into GER_EMPRESA (EMPRESA) values (1)", "insert into GER_EMPRESA (EMPRESA) values (2)",
                   "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, MARCA, TIPO_MARCA) "
                   "values (1, 1, 'MATRIZ LTDA', 'MATRIZ', '11222333000181', 'FIAT', 'A')",
                   "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA, MARCA) "
                   "values (1, 2, 'FILIAL LTDA', 'FILIAL', 'GM')"});
    // The stock closed last month: the current month is the one allowed.
    FechaEstoque(1, 1, QDate::currentDate().addMonths(-1));
    FechaEstoque(1, 2, QDate::currentDate().addMonths(-1));
  }

  void FechaEstoque(int iEmpresa, int iRevenda, const QDate& dEncerramento)
  {
    // Deleting first lets a test replace the closing date set by the constructor. It also drops
    // the other columns of the row, so parameters have to be written after this call.
    Banco.Executa(
        {QStringLiteral("delete from PEC_PARAMETRO where EMPRESA = %1 and REVENDA = %2").arg(iEmpresa).arg(iRevenda),
         QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (%1, %2, '%3')")
             .arg(iEmpresa)
             .arg(iRevenda)
             .arg(dEncerramento.toString(Qt::ISODate))});
  }

  // Hours that move the database clock to noon of the given day.
  static int HorasAte(const QDate& dServidor)
  {
    // The division cuts off the part of an hour, which moves the clock less than an hour away from
    // noon. Aiming at noon keeps that error inside the wanted day: for a past day the shifted
    // clock reads between 12:00 and 13:00.
    return int(QDateTime::currentDateTime().secsTo(QDateTime(dServidor, QTime(12, 0))) / 3600);
  }

  bool Carrega(int iEmpresa, int iRevenda)
  {
    // These two setters change the object before anything is checked, which is why the tests of
    // failed loads look at the pair afterwards.
    A.SetEmpresa(iEmpresa);
    A.SetRevenda(iRevenda);
    return A.BuscaDadosRevenda(true);
  }

  QString UltimaMensagem() const
  {
    return Dialogos.Mensagens.isEmpty() ? QString() : Dialogos.Mensagens.last().sMensagem;
  }

  // Con comes first because Banco and A are references taken from it during construction.
  TConexaoTeste Con;
  TBancoTeste& Banco;
  TAplicacao& A;
  TDialogoRoteirizado Dialogos;
};

} // namespace

TEST_F(RevendaAplicacao, RevendaPadraoDoUsuario)
{
  // Without a default the first row wins; a null is no default and a lower-case 's' is one; with
  // two defaults the first is taken.
  const struct
  {
    const char* sPadraoPrimeira;
    const char* sPadraoSegunda;
    int iRevenda;
  } Casos[] = {{"N", "N", 1}, {nullptr, "s", 2}, {"S", "S", 1}};
  int iUsuario = 10;
  for (const auto& Caso : Casos) {
    // One user per case, each with the rows written in dealership order.
    A.SetUsuario(++iUsuario);
    QSqlQuery q(Banco.Conexao());
    q.prepare("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) values (?, 1, ?, "
              "?, ?, ?)");
    for (int iRevenda : {1, 2}) {
      // Running the query starts the positions over, so the second pass fills the same five
      // placeholders again.
      q.addBindValue(iUsuario);
      q.addBindValue(iRevenda);
      // Cash desk and printer are derived from the dealership, for example 20 and 200 for
      // dealership 2, which shows that all three values came from the same row.
      q.addBindValue(10 * iRevenda);
      q.addBindValue(100 * iRevenda);
      const char* sPadrao = iRevenda == 1 ? Caso.sPadraoPrimeira : Caso.sPadraoSegunda;
      q.addBindValue(sPadrao ? QVariant(QString(sPadrao)) : QVariant());
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    ASSERT_TRUE(A.BuscaRevendaPadraoUsuario({}, {}, true));
    EXPECT_EQ(A.Empresa(), 1);
    EXPECT_EQ(A.Revenda(), Caso.iRevenda);
    EXPECT_EQ(A.CaixaUsuarioRevenda(), 10 * Caso.iRevenda);
    EXPECT_EQ(A.ImpressoraUsuarioRomaneio(), 100 * Caso.iRevenda);
  }
}

TEST_F(RevendaAplicacao, RevendaDaLinhaDeComando)
{
  A.SetUsuario(7);
  // The user's default is dealership 1, so any other result below must come from the codes passed
  // in.
  Banco.Executa({"insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) values (7, 1, "
                 "1, 10, 100, 'S')",
                 "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO) values (7, 1, "
                 "2, 20, 200, 'N')"});
  // Not linked: the pair is taken, cash desk and printer keep their values.
  ASSERT_TRUE(A.BuscaRevendaPadraoUsuario(" 3", "4", true));
  EXPECT_EQ(A.Empresa(), 3);
  EXPECT_EQ(A.Revenda(), 4);
  // -1 is the value held before any row was read.
  EXPECT_EQ(A.CaixaUsuarioRevenda(), -1);
  EXPECT_EQ(A.ImpressoraUsuarioRomaneio(), -1);

  // This pair is linked, so its own cash desk and printer are used although it is not the default.
  ASSERT_TRUE(A.BuscaRevendaPadraoUsuario("1", "2", true));
  EXPECT_EQ(A.CaixaUsuarioRevenda(), 20);
  EXPECT_EQ(A.ImpressoraUsuarioRomaneio(), 200);

  // A code that is no integer is refused before anything changes.
  EXPECT_THROW(A.BuscaRevendaPadraoUsuario("1", "x", true), std::invalid_argument);
  // Still the dealership of the previous call, and the error was thrown without showing a message.
  EXPECT_EQ(A.Revenda(), 2);
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty());
}

TEST_F(RevendaAplicacao, UsuarioSemRevendaERegraDeAviso)
{
  // User 99 has no row in GER_USUARIO_REVENDA.
  A.SetUsuario(99);
  const QString sErro2009 =
      QString::fromUtf8("[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema.");

  // The third argument decides whether the failure is shown: with False the caller learns of it
  // from the result alone.
  EXPECT_FALSE(A.BuscaRevendaPadraoUsuario({}, {}, false));
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty());

  EXPECT_FALSE(A.BuscaRevendaPadraoUsuario({}, {}, true));
  ASSERT_EQ(Dialogos.Mensagens.size(), 1);
  EXPECT_EQ(Dialogos.Mensagens[0].sMensagem, sErro2009);
  EXPECT_EQ(Dialogos.Mensagens[0].Tipo, mtError);
  EXPECT_EQ(Dialogos.Mensagens[0].Botoes, TMsgDlgButtons(mbOK));

  QString sMensagem;
  // The web variant hands the text back through its last parameter. The count below stays at 1
  // because no dialog opens.
  EXPECT_FALSE(A.BuscaRevendaPadraoUsuarioWeb({}, {}, true, true, sMensagem));
  EXPECT_EQ(sMensagem, sErro2009);
  EXPECT_EQ(Dialogos.Mensagens.size(), 1);

  // Hidden mode writes the message to logeis.txt.
  A.SetOcultoZIR(true);
  EXPECT_FALSE(A.BuscaRevendaPadraoUsuario({}, {}, true));
  QFile arq(A.ArquivoLogEis());
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(arq.readAll()).contains(sErro2009));
  EXPECT_EQ(Dialogos.Mensagens.size(), 1);
}

TEST_F(RevendaAplicacao, MensagensNumeradasDaCarga)
{
  const QString s2006 = QString::fromUtf8("[Erro 2006] Empresa não encontrada. Código [5]");
  const QString s2007 = QString::fromUtf8("[Erro 2007] Nenhuma revenda cadastrada.");
  const QString s2008 = QString::fromUtf8("[Erro 2008] Revenda não encontrada. Código [9]");

  // Each load stops one step later than the one before. Company 5 is unknown while others exist,
  // company 2 exists without dealerships, and company 1 has dealerships but no number 9.
  EXPECT_FALSE(Carrega(5, 1));
  EXPECT_EQ(UltimaMensagem(), s2006);
  // The text shown in the dialog is also kept in the object for callers that have no window.
  EXPECT_EQ(A.sPbMsgOrvaneWeb(), s2006);
  EXPECT_FALSE(Carrega(2, 1));
  EXPECT_EQ(UltimaMensagem(), s2007);
  EXPECT_FALSE(Carrega(1, 9));
  EXPECT_EQ(UltimaMensagem(), s2008);

  // With the table empty, company 1 is no longer reported as not found but as no company at all,
  // which has its own number.
  Banco.Executa({"delete from GER_EMPRESA"});
  EXPECT_FALSE(Carrega(1, 1));
  EXPECT_EQ(UltimaMensagem(), QString::fromUtf8("[Erro 2005] Nenhuma empresa cadastrada."));

  for (const TPedidoDialogo& Pedido : Dialogos.Mensagens)
    EXPECT_EQ(Pedido.Tipo, mtError);
}

TEST_F(RevendaAplicacao, ErroDoBancoNaCargaEhInformadoComoTal)
{
  // A dealership query the database refuses is reported with the database's text, not as
  // "no dealership".
  Banco.Executa({"alter table GER_REVENDA drop DOWNLOAD_DOC_CNPJ_REVENDA"});
  EXPECT_FALSE(Carrega(1, 1));
  EXPECT_TRUE(UltimaMensagem().contains("DOWNLOAD_DOC_CNPJ_REVENDA")) << UltimaMensagem().toStdString();
  EXPECT_FALSE(UltimaMensagem().contains("2007"));
  EXPECT_EQ(A.sPbMsgOrvaneWeb(), UltimaMensagem());

  // The same for the companies.
  Banco.Executa({"drop table GER_EMPRESA"});
  EXPECT_FALSE(Carrega(1, 1));
  EXPECT_TRUE(UltimaMensagem().contains("GER_EMPRESA")) << UltimaMensagem().toStdString();
  EXPECT_FALSE(UltimaMensagem().contains("2005"));
  for (const TPedidoDialogo& Pedido : Dialogos.Mensagens)
    EXPECT_EQ(Pedido.Tipo, mtError);
}

TEST_F(RevendaAplicacao, PermissaoParaMudarADataDeProcessamento)
{
  const QString s2454 =
      QString::fromUtf8("[Erro 2454] Usuário não possui permissão para alterar a Data de Processamento. (Função 247)");
  A.SetUsuario(7);
  // The date has to differ from today but stay in the same month, or the month check could refuse
  // it instead of the permission. On the 17th it is the 16th; on the 1st the day before would be
  // last month, so the 2nd is taken.
  A.SetDataProcessamento(QDate::currentDate().addDays(QDate::currentDate().day() == 1 ? 1 : -1));
  EXPECT_FALSE(Carrega(1, 1));
  EXPECT_EQ(UltimaMensagem(), s2454);

  Banco.Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 247)"});
  // The same date passes now, so the permission is read again at each load.
  EXPECT_TRUE(Carrega(1, 1)) << UltimaMensagem().toStdString();

  // The processing date of the server day needs no permission.
  Banco.Executa({"delete from GER_FUNCAO_USUARIO"});
  A.SetDataProcessamento(QDate::currentDate());
  EXPECT_TRUE(Carrega(1, 1)) << UltimaMensagem().toStdString();
  EXPECT_EQ(A.DataDB().date(), QDate::currentDate());
}

TEST_F(RevendaAplicacao, MesDaDataDeProcessamento)
{
  const QDate dMarco(2024, 3, 15);
  // With the closing at 15/03/2024, April is accepted, and March itself only while the server is
  // in March too. May is two months on and February comes before the closing. April with the
  // server still in March is ahead of the clock. System NFE skips the check, so the May date
  // refused above passes there.
  const struct
  {
    QDate dProcessamento;
    QDate dServidor;
    QString sSistema;
    bool bValida;
  } Casos[] = {
      {QDate(2024, 4, 10), QDate(2024, 4, 20), "", true},
      {QDate(2024, 3, 10), QDate(2024, 5, 20), "", false}, // P = E and S > P
      {QDate(2024, 3, 10), QDate(2024, 3, 20), "", true},
      {QDate(2024, 5, 10), QDate(2024, 5, 20), "", false}, // two months past the closing
      {QDate(2024, 2, 10), QDate(2024, 2, 20), "", false}, // before the closing month
      {QDate(2024, 4, 10), QDate(2024, 3, 20), "", false}, // ahead of the server
      {QDate(2024, 5, 10), QDate(2024, 5, 20), "NFE", true},
  };
  FechaEstoque(1, 1, dMarco);
  for (const auto& Caso : Casos) {
    // The dealership's hour difference is what moves the server clock, so no test has to change
    // the machine's time.
    Banco.Executa({QStringLiteral("update GER_REVENDA set QDT_HORAS_DIF_SERVIDOR = %1").arg(HorasAte(Caso.dServidor))});
    A.SetDataProcessamento(Caso.dProcessamento);
    // Set in every round, as the system is part of what decides the case.
    A.SetSistema(Caso.sSistema);
    Dialogos.Mensagens.clear();
    EXPECT_EQ(Carrega(1, 1), Caso.bValida)
        << Caso.dProcessamento.toString().toStdString() << " servidor " << Caso.dServidor.toString().toStdString();
    if (!Caso.bValida) {
      // The fixture's user 0 needs no permission for another date, so the month warning must be
      // the only message.
      ASSERT_EQ(Dialogos.Mensagens.size(), 1);
      EXPECT_EQ(Dialogos.Mensagens[0].Tipo, mtWarning);
      // All refusals carry the same text. The month it names, 04/2024, is the one after the
      // closing in 03/2024, whatever date was tried.
      EXPECT_EQ(
          Dialogos.Mensagens[0].sMensagem,
          QString::fromUtf8("Mês/Ano da Data de processamento não pode ser superior a dois meses que a data de "
                            "encerramento. \r\n\r\nAltere o login para Mês/Ano [04/2024] e execute a classificação "
                            "em: [Peças - Gerenciamento do Estoque - Planejamento - Classificação por frequência e "
                            "valor] selecione as empresas e clique em [Executar]."));
    }
  }
}

TEST_F(RevendaAplicacao, DadosDaRevenda)
{
  Banco.Executa(
      {"update GER_REVENDA set MARCA = 'LX', TIPO_MARCA = 'C', USA_NOME_FANTASIA_RODAPE = 'S', CLIENTE = 55, "
       "REVENDA_MONTADORA = 'S', QDT_HORAS_DIF_SERVIDOR = 0, DIR_ARQUIVOS = '/arq', DIR_ARQUIVOS_WEB = '/web', "
       "DIR_ARQUIVOS_EXPORTACAO = '/exp', EXTENSAO_RELATORIO = 1, UF = 'RS', ESTPECAS_ST = 'S', IPI_VENDA = 'N', "
       "USA_PAF_ECF = 'S', HOMOLOGACAO = 'S', ID_NO_ICARROS = 'X1', USA_NFCE = 'S', NFCE_ENDERECO = 'http://nfce', "
       "SISTEMA_SAT = 3, URL_TROV_DMS = 'https://h/TrovDMSPrincipal/api', DOWNLOAD_DOC_CNPJ_REVENDA = 'S' "
       "where REVENDA = 2",
       "insert into VEI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_PRECO_PACOTE, UTILIZA_PRECO_EDICAO) values (1, 2, 'S', "
       "'N')",
       "insert into GER_PARAMETRO_PPS (EMPRESA, REVENDA, USA_PPSO_JSON) values (1, 2, 'S')",
       "update PEC_PARAMETRO set PECA_MAIS_DE_UMA_TRIBUTACAO = 'S' where REVENDA = 2"});
  ASSERT_TRUE(Carrega(1, 2)) << UltimaMensagem().toStdString();
  EXPECT_EQ(A.NomeEmpresa(), "MATRIZ LTDA");
  EXPECT_EQ(A.RazaoSocial(), "FILIAL LTDA");
  // The trade name is used because USA_NOME_FANTASIA_RODAPE is 'S'. Dealership 1 leaves it null
  // and gets its company name further down.
  EXPECT_EQ(A.RevendaRodape(), "FILIAL");
  EXPECT_EQ(A.ClienteRevenda(), 55);
  EXPECT_EQ(A.RevendaMontadora(), "S");
  // The stored brand LX, with type C, comes out of the load as VRCK.
  EXPECT_EQ(A.Marca(), "VRCK");
  EXPECT_EQ(A.TipoMarca(), "C");
  EXPECT_FALSE(A.MostrarAGCO());
  EXPECT_EQ(A.DirArquivosExportacao(), "/exp");
  // EXTENSAO_RELATORIO 1 gives .pdf; with the column null, as in dealership 1, it is .rpf.
  EXPECT_EQ(A.Extensao_agendaProc(), ".pdf");
  EXPECT_EQ(A.UFRevenda(), "RS");
  EXPECT_TRUE(A.Regime_Pecas_ST());
  EXPECT_FALSE(A.Tributa_IPI_Pecas());
  EXPECT_TRUE(A.UsaPAFECF() && A.Homologacao() && A.IntegraICarros() && A.UsaNFCe() && A.DownloadDocCnpjRevenda());
  EXPECT_EQ(A.UrlVexaClient(), "http://nfce");
  EXPECT_EQ(A.SistemaSAT(), 3);
  EXPECT_EQ(A.URLTrovDMS(), "https://h/TrovDMSPrincipal/api");
  // Derived from the address above by replacing TrovDMSPrincipal with TrovDMS; the rest of the
  // path stays.
  EXPECT_EQ(A.APITrovDMS(), "https://h/TrovDMS/api");
  EXPECT_TRUE(A.Bitributacao());
  EXPECT_EQ(A.DataEncerramento(), QDate::currentDate().addMonths(-1));
  EXPECT_TRUE(A.Usa_Preco_Pacote());
  EXPECT_FALSE(A.Usa_Preco_Edicao());
  EXPECT_TRUE(A.UsaPPSoJSON());

  // The first dealership: trade name only when asked, report extension, AGCO brands, Azure address.
  Banco.Executa({"update GER_REVENDA set MARCA = 'FEND', TIPO_MARCA = 'A' where REVENDA = 1"});
  // Set before the load, since dealership 1 has no URL_TROV_DMS. The address comes back with its
  // spaces, just as it was given.
  A.SetURLAzure(" https://azure/app ");
  ASSERT_TRUE(Carrega(1, 1));
  EXPECT_EQ(A.RevendaRodape(), "MATRIZ LTDA");
  EXPECT_EQ(A.Extensao_agendaProc(), ".rpf");
  EXPECT_TRUE(A.MostrarAGCO());
  // Dealership 2 was loaded just before with this on. A load must replace such values even where
  // the new row has null or no parameter row exists, or they would leak from one dealership to the
  // next.
  EXPECT_FALSE(A.IntegraICarros());
  EXPECT_EQ(A.URLTrovDMS(), " https://azure/app ");
  EXPECT_FALSE(A.Usa_Preco_Pacote());
  EXPECT_FALSE(A.UsaPPSoJSON());
}

TEST_F(RevendaAplicacao, MarcaQVEFord)
{
  Banco.Executa({"update GER_REVENDA set MARCA = 'QV', TIPO_MARCA = 'A' where REVENDA = 1",
                 "update GER_REVENDA set MARCA = 'FORD' where REVENDA = 2",
                 "insert into FOR_PARAMETRO (EMPRESA, REVENDA, UTILIZA_FORDSEIS) values (1, 2, 'S')"});
  ASSERT_TRUE(Carrega(1, 1));
  EXPECT_TRUE(A.OrvaneQV());
  EXPECT_FALSE(A.Usa_FordSEIS());
  ASSERT_TRUE(Carrega(1, 2));
  EXPECT_FALSE(A.OrvaneQV());
  EXPECT_TRUE(A.Usa_FordSEIS());
  // A null counts as no. VerificaFordSEIS asks the database itself, so the change is seen without
  // another load.
  Banco.Executa({"update FOR_PARAMETRO set UTILIZA_FORDSEIS = null"});
  EXPECT_FALSE(A.VerificaFordSEIS());
}

TEST_F(RevendaAplicacao, CargaFalhaDeixaOObjetoComoEstava)
{
  // The good load sets the state that each failure below has to leave in place.
  ASSERT_TRUE(Carrega(1, 1));
  // The row of dealership 1 is changed after its load, so values kept in memory (FIAT) can be told
  // from values read again (GM).
  Banco.Executa({"update GER_REVENDA set NOME_FANTASIA = 'OUTRA', MARCA = 'GM' where REVENDA = 1"});
  FechaEstoque(1, 2, QDate(2020, 1, 10)); // the filial's closing refuses today's month

  EXPECT_FALSE(Carrega(1, 2));
  EXPECT_EQ(A.Empresa(), 1);
  EXPECT_EQ(A.Revenda(), 1);
  EXPECT_EQ(A.RazaoSocial(), "MATRIZ LTDA");
  EXPECT_EQ(A.Marca(), "FIAT");
  // The filial's closing of 2020 had to be read to refuse the load, yet it must not stay in the
  // object.
  EXPECT_EQ(A.DataEncerramento(), QDate::currentDate().addMonths(-1));

  EXPECT_FALSE(Carrega(2, 1)); // no dealership in company 2
  EXPECT_EQ(A.Empresa(), 1);
  EXPECT_EQ(A.Revenda(), 1);

  // A load that throws leaves it as well (a single price policy that is no number).
  Banco.Executa({"insert into GER_USUARIO (USUARIO, POLITICA_VENDAPC) values (0, 'A')",
                 "update PEC_PARAMETRO set PCT_POLITICA_1 = 5"});
  EXPECT_THROW(Carrega(1, 1), std::invalid_argument);
  // The database says OUTRA by now, so MATRIZ proves that nothing of the interrupted load was
  // kept.
  EXPECT_EQ(A.NomeFantasia(), "MATRIZ");
  EXPECT_EQ(A.Revenda(), 1);
}

TEST_F(RevendaAplicacao, PoliticasDePreco)
{
  A.SetUsuario(7);
  Banco.Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 247)",
                 "insert into GER_USUARIO (USUARIO, POLITICA_VENDAPC) values (7, '')",
                 "update PEC_PARAMETRO set PCT_POLITICA_1 = 10, PCT_POLITICA_3 = 2.5, DES_POLITICA_1 = 'VAREJO', "
                 "DES_POLITICA_4 = 'ATACADO' where REVENDA = 1"});
  // The user's single policy is empty at first, so the 3 chosen here must survive the load.
  A.SetPolitica_Atual(3);
  ASSERT_TRUE(Carrega(1, 1));
  EXPECT_TRUE(A.Usa_Politica_Preco());
  // Percentages are kept as fractions: 10 becomes 0.10 and 2.5 becomes 0.025. A null column, as
  // for policy 2, gives 0.
  EXPECT_DOUBLE_EQ(A.Politica_1(), 0.10);
  EXPECT_DOUBLE_EQ(A.Politica_2(), 0.0);
  EXPECT_DOUBLE_EQ(A.Politica_3(), 0.025);
  EXPECT_EQ(A.Des_Politica_1(), "VAREJO");
  EXPECT_EQ(A.Des_Politica_4(), "ATACADO");
  EXPECT_EQ(A.Politica_Atual(), 3);

  // The user's single policy is taken.
  Banco.Executa({"update GER_USUARIO set POLITICA_VENDAPC = '2'"});
  // Reads policies and user again without loading the whole dealership. The '2' also replaces the
  // current policy 3.
  A.VerificaPolitica();
  EXPECT_EQ(A.Politica_Unica(), "2");
  EXPECT_EQ(A.Politica_Atual(), 2);

  // Only warranty percentages: the policies are used, the current one is dropped.
  Banco.Executa({"update GER_USUARIO set POLITICA_VENDAPC = null",
                 "update PEC_PARAMETRO set PCT_POLITICA_1 = 0, PCT_POLITICA_3 = 0, PCT_POLITICA2_GAR = 1"});
  A.SetPolitica_Atual(7);
  A.VerificaPolitica();
  EXPECT_TRUE(A.Usa_Politica_Preco());
  EXPECT_EQ(A.Politica_Atual(), 0);

  // Without a parameter row the policies are off, and the descriptions read earlier must be
  // cleared too.
  Banco.Executa({"delete from PEC_PARAMETRO"});
  A.VerificaPolitica();
  EXPECT_FALSE(A.Usa_Politica_Preco());
  EXPECT_TRUE(A.Des_Politica_1().isEmpty());

  Banco.Executa({"update GER_USUARIO set POLITICA_VENDAPC = 'A'",
                 "insert into PEC_PARAMETRO (EMPRESA, REVENDA, PCT_POLITICA_2) values (1, 1, 5)"});
  EXPECT_THROW(A.VerificaPolitica(), std::invalid_argument);
}

TEST_F(RevendaAplicacao, TrocaPeriodicaDaSenha)
{
  // Passwords last 30 days and the warning starts when 5 or fewer are left.
  Banco.Executa({"update GER_REVENDA set TROCA_SENHA_PERIODICA = 'S', QTDE_DIAS_TROCA_SENHA = 30, "
                 "QTDE_DIAS_AVISA_TROCA = 5 where EMPRESA = 1 and REVENDA = 1"});
  const QDate dHoje = QDate::currentDate();

  // Without a known last change there is nothing to count from, so nobody is asked.
  A.SetDtaUltTrocaSenha(QDate());
  EXPECT_FALSE(A.VerificaTrocaSenha());

  // 30 - 20 = 10 days left, more than 5, so there is no message.
  A.SetDtaUltTrocaSenha(dHoje.addDays(-20));
  EXPECT_FALSE(A.VerificaTrocaSenha());
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty());

  // The answer has to be queued first, because the dialog opens inside VerificaTrocaSenha.
  Dialogos.RespondeMensagem(mrYes);
  // 30 - 26 = 4 days left, the number shown in the question.
  A.SetDtaUltTrocaSenha(dHoje.addDays(-26));
  EXPECT_TRUE(A.VerificaTrocaSenha());
  ASSERT_EQ(Dialogos.Mensagens.size(), 1);
  EXPECT_EQ(Dialogos.Mensagens[0].sMensagem,
            QString::fromUtf8("Sua Senha expira em [4] dias.\r\nDeseja alterá-la agora?"));
  EXPECT_EQ(Dialogos.Mensagens[0].Tipo, mtConfirmation);
  EXPECT_EQ(Dialogos.Mensagens[0].BotaoPadrao, mbNo);
  EXPECT_TRUE(A.UsuarioTrocaSenha());
  EXPECT_FALSE(A.UsuarioSenhaExpirada());

  Dialogos.RespondeMensagem(mrNo);
  // 30 - 30 = 0 days left already counts as expired, and the message changes from a question to a
  // warning.
  A.SetDtaUltTrocaSenha(dHoje.addDays(-30));
  // True tells that the user was asked, not what was answered: the No is found in
  // UsuarioTrocaSenha.
  EXPECT_TRUE(A.VerificaTrocaSenha());
  EXPECT_EQ(Dialogos.Mensagens.last().sMensagem, QString::fromUtf8("Sua Senha expirou.\r\nDeseja alterá-la agora?"));
  EXPECT_EQ(Dialogos.Mensagens.last().Tipo, mtWarning);
  EXPECT_EQ(Dialogos.Mensagens.last().Botoes, mbYes | mbNo);
  EXPECT_TRUE(A.UsuarioSenhaExpirada());
  EXPECT_FALSE(A.UsuarioTrocaSenha());

  Banco.Executa({"update GER_REVENDA set TROCA_SENHA_PERIODICA = 'N'"});
  EXPECT_FALSE(A.VerificaTrocaSenha());
  // Switching the rule off also clears the expired mark left by the check before.
  EXPECT_FALSE(A.UsuarioSenhaExpirada());
}

// The server clock answered as text (Oracle's query, answered here by a Firebird table and
// function of those names) is the day it names, also in the hour summer time skipped:
// 15/10/2017 00:30 in America/Sao_Paulo.
TEST_F(RevendaAplicacao, RelogioEmTextoNaHoraQueOHorarioDeVeraoPulou)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  // The function returns its first argument unchanged, so the clock text reaches the program
  // exactly as the table holds it.
  Banco.Executa({"create table DUAL (SYSDATE varchar(19))", "insert into DUAL values ('15/10/2017 00:30:00')",
                 "create function TO_CHAR (D varchar(19), F varchar(30)) returns varchar(19) as begin return D; end",
                 "update GER_REVENDA set TROCA_SENHA_PERIODICA = 'S', QTDE_DIAS_TROCA_SENHA = 30, "
                 "QTDE_DIAS_AVISA_TROCA = 5 where EMPRESA = 1 and REVENDA = 1"});
  A.SetBancoDados("ORACLE");
  // 20/09 plus 30 days is 20/10, which is 5 days after 15/10 and just inside the warning range.
  // Reading the clock one day early would leave 6 days and show no message.
  A.SetDtaUltTrocaSenha(QDate(2017, 9, 20));
  Dialogos.RespondeMensagem(mrNo);
  EXPECT_TRUE(A.VerificaTrocaSenha());
  EXPECT_EQ(UltimaMensagem(), QString::fromUtf8("Sua Senha expira em [5] dias.\r\nDeseja alterá-la agora?"));
}

TEST_F(RevendaAplicacao, UsuarioDaAutenticacaoFederada)
{
  QSqlQuery q(Banco.Conexao());
  q.prepare("insert into GER_USUARIO (USUARIO, LOGIN, SENHA, EMAIL) values (8, 'JOANA', ?, ?)");
  // The password is stored through Cript and has to come back in Passwd as it was before.
  q.addBindValue(Utilitarios::Cript("segredo"));
  q.addBindValue("Joana.O'Neil@Revenda.com.br");
  ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();

  // The address is stored with capitals and asked for in lower case, and its quote must not
  // disturb the query.
  EXPECT_TRUE(A.BuscaUsuarioAutenticacaoFederada("joana.o'neil@revenda.com.br"));
  EXPECT_EQ(A.UsuarioAutenticacaoFederada().Usuario, 8);
  EXPECT_EQ(A.UsuarioAutenticacaoFederada().Login, "JOANA");
  EXPECT_EQ(A.UsuarioAutenticacaoFederada().Passwd, "segredo");

  EXPECT_FALSE(A.BuscaUsuarioAutenticacaoFederada("x' or '1'='1"));
  // A search without a match resets the record, so the user found before cannot be taken for the
  // result.
  EXPECT_EQ(A.UsuarioAutenticacaoFederada().Usuario, -1);
  EXPECT_TRUE(A.UsuarioAutenticacaoFederada().Login.isEmpty());
}

TEST_F(RevendaAplicacao, ParametrosDaAutenticacaoFederada)
{
  Banco.Executa({"update GER_EMPRESA set AUTENTICACAO_FEDERADA = 'S', TENANT_ID = 't1', APPLICATION_ID = 'a1', "
                 "URL_CALLBACK_WEB = 'https://w', URL_CALLBACK_DESKTOP = 'http://localhost:8080', "
                 "ESCOPO_AUTH_FEDERADA = 'openid' where EMPRESA = 1"});
  EXPECT_TRUE(A.VersaoBDValida());
  EXPECT_TRUE(A.UtilizaAutenticacaoFederada());
  EXPECT_EQ(A.Tenand_id(), "t1");
  EXPECT_EQ(A.Application_id(), "a1");
  EXPECT_EQ(A.Url_Callback_Web(), "https://w");
  EXPECT_EQ(A.Url_Callback_Desktop(), "http://localhost:8080");
  EXPECT_EQ(A.scopo(), "openid");
}

TEST_F(RevendaAplicacao, BancoAntigoSemAutenticacaoFederada)
{
  // One missing column is enough to treat the database as older: the version is still accepted,
  // but federated sign-in goes off and the values set below are cleared.
  Banco.Executa({"alter table GER_EMPRESA drop ESCOPO_AUTH_FEDERADA"});
  A.SetTenand_id("velho");
  A.SetUtilizaAutenticacaoFederada(true);
  EXPECT_TRUE(A.VersaoBDValida());
  EXPECT_FALSE(A.UtilizaAutenticacaoFederada());
  EXPECT_TRUE(A.Tenand_id().isEmpty() && A.scopo().isEmpty() && A.Url_Callback_Web().isEmpty());
}

TEST_F(RevendaAplicacao, RaizDoCnpjEPastaWeb)
{
  // Spaces are trimmed and the last six digits cut off: 14 digits leave 8, seven leave one, and
  // six leave an empty text.
  EXPECT_EQ(A.BuscaCnpjBase(" 11222333000181 "), "11222333");
  EXPECT_EQ(A.BuscaCnpjBase("123456"), "");
  EXPECT_EQ(A.BuscaCnpjBase("1234567"), "1");

  A.SetDirArquivosWeb(Banco.Pasta() + "/web/");
  A.SetEmpresa(2);
  A.SetRevenda(3);
  // The result is relative to the web folder and built as company.dealership, while the folders
  // themselves are created under it, parents included.
  EXPECT_EQ(A.VerificaDiretorioWeb(), "DocumentosWeb/2.3/");
  EXPECT_TRUE(QDir(Banco.Pasta() + "/web/DocumentosWeb/2.3").exists());
  // A second call finds the folder already there and must give the same answer.
  EXPECT_EQ(A.VerificaDiretorioWeb(), "DocumentosWeb/2.3/");
}

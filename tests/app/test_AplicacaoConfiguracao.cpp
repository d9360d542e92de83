// Start-up configuration: orvane.ini, conexao.dat, senhabd.dat and memoria.txt.

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"
#include "app/SenhaBD.h"
#include "network/Esperas.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/Espera.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/TempoMedido.h"
#include "tests/support/TravaDeOutroUsuario.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the user reads of a file the disk refused (TLimiteDeArquivo: EFBIG where a full disk gives
// ENOSPC).
QString RecusaDoDisco(const QString& sArquivo)
{
  // Both values go in one arg call, which substitutes them in a single pass; a path that itself
  // held "%2" would not be filled in a second time.
  return QString("Não foi possível gravar o arquivo [%1]: %2.").arg(sArquivo, MotivoLimiteDeArquivo());
}

// Keeps the program's folder (orvane.ini, logeis.txt) apart from the server's (conexao.dat), both
// temporary and new for each test. Dialogos gives the scripted answers and holds the messages
// shown. It is declared before the application object, so it is built first and destroyed after
// it.
class ConfiguracaoLocal : public ::testing::Test
{
protected:
  QTemporaryDir dirExecutavel;
  QTemporaryDir dirServidor;
  TDialogoRoteirizado Dialogos;
  TAplicacao A;

  // Must come before any reading, so that orvane.ini and logeis.txt are looked for and written in
  // the temporary folder.
  void SetUp() override { A.DefinePastaExecutavel(dirExecutavel.path()); }

  // Opening for writing empties an existing file, so a second call replaces the contents. The file
  // is closed on return, before the application reads it. A failed ASSERT leaves this function
  // alone: the test is marked failed, but its caller goes on.
  static void Grava(const QString& sArquivo, const QByteArray& baConteudo)
  {
    QFile arq(sArquivo);
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
    arq.write(baConteudo);
  }

  // A file that cannot be opened gives an empty array, the same as an empty file, so the tests
  // that need to know whether a file is there ask QFile::exists.
  static QByteArray Le(const QString& sArquivo)
  {
    QFile arq(sArquivo);
    return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
  }

  QString ArquivoIni() const { return dirExecutavel.filePath("orvane.ini"); }

  // Reads conexao.dat made of the given lines from the server folder.
  bool LeConexao(const QByteArray& baConteudo)
  {
    // Written anew at each call but read into the same application object, so a test that calls
    // this twice also sees what the second reading does to values left by the first.
    Grava(dirServidor.filePath("conexao.dat"), baConteudo);
    A.SetLocalServidor(dirServidor.path());
    return A.AbriArqDat();
  }
};

TEST_F(ConfiguracaoLocal, OrvaneIniValeSoAPrimeiraLinhaSemCortarBrancos)
{
  Grava(ArquivoIni(), "  /srv/orvane  \r\n/outra/pasta\r\n");
  EXPECT_TRUE(A.AbriArqIni());
  // The blanks at both ends belong to the folder name and stay; the CRLF goes, and the second line
  // is not used.
  EXPECT_EQ(A.LocalServidor(), "  /srv/orvane  ");
  EXPECT_EQ(Dialogos.iPerguntasLocalServidor, 0);
}

// An orvane.ini or a conexao.dat that holds nothing (emptied, as by another program's rewrite that
// stopped half-way) is told by its own name, not taken for a folder or a connection of nothing.
TEST_F(ConfiguracaoLocal, ConfiguracaoVaziaDitaPeloProprioNome)
{
  Grava(ArquivoIni(), "");
  // The order of these two calls decides which message is at index 0 and which at index 1 below.
  EXPECT_FALSE(A.AbriArqIni());
  EXPECT_FALSE(LeConexao(""));
  ASSERT_EQ(Dialogos.Mensagens.size(), 2);
  EXPECT_EQ(Dialogos.Mensagens[0].sMensagem,
            "[Erro 2001] Não foi possível abrir o arquivo [" + ArquivoIni() + "]: o arquivo está vazio.");
  EXPECT_EQ(Dialogos.Mensagens[1].sMensagem, "[Erro 2001] Não foi possível abrir o arquivo [" +
                                                 dirServidor.filePath("conexao.dat") + "]: o arquivo está vazio.");
  for (const auto& m : Dialogos.Mensagens) {
    EXPECT_EQ(m.Tipo, mtError);
    EXPECT_EQ(m.Botoes, TMsgDlgButtons(mbOK));
  }
  // An empty orvane.ini does not lead to the question for the folder; that is kept for an absent
  // one, as OrvaneIniAusentePerguntaEGravaAPasta shows.
  EXPECT_EQ(Dialogos.iPerguntasLocalServidor, 0);
}

TEST_F(ConfiguracaoLocal, OrvaneIniAusentePerguntaEGravaAPasta)
{
  // The blank at the end of the answer is deliberate: it must be used, stored and read back
  // without being trimmed.
  Dialogos.RespondeLocalServidor(dirServidor.path() + " ");
  EXPECT_TRUE(A.AbriArqIni());
  EXPECT_EQ(Dialogos.iPerguntasLocalServidor, 1);
  EXPECT_EQ(A.LocalServidor(), dirServidor.path() + " ");
  EXPECT_EQ(Le(ArquivoIni()), (dirServidor.path() + " \n").toUtf8());
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty());

  // A second object on the same program folder stands for the next start: it must find the answer
  // in the file instead of asking again.
  TAplicacao Outra;
  Outra.DefinePastaExecutavel(dirExecutavel.path());
  EXPECT_TRUE(Outra.AbriArqIni());
  EXPECT_EQ(Outra.LocalServidor(), A.LocalServidor());
}

// The folder answered cannot be stored (a disk that refuses the bytes): the user is told why, the
// answer serves this run, and no file cut short is left to be read as the folder next time.
TEST_F(ConfiguracaoLocal, OrvaneIniRecusadoPeloDiscoAvisa)
{
  Dialogos.RespondeLocalServidor(dirServidor.path());
  bool bAbriu = false;
  {
    // Four bytes are fewer than the folder's path, so the write cannot complete. The inner block
    // ends the limit before the checks run, and the result is carried out of it in bAbriu.
    const TLimiteDeArquivo limite(4);
    ASSERT_TRUE(limite.Posto());
    bAbriu = A.AbriArqIni();
  }
  EXPECT_TRUE(bAbriu);
  EXPECT_EQ(A.LocalServidor(), dirServidor.path());
  ASSERT_EQ(Dialogos.Mensagens.size(), 1);
  EXPECT_EQ(Dialogos.Mensagens[0].sMensagem, RecusaDoDisco(ArquivoIni()));
  EXPECT_EQ(Dialogos.Mensagens[0].Tipo, mtWarning);
  // A shortened path left behind would look like a valid first line at the next start, so the file
  // must be gone.
  EXPECT_FALSE(QFile::exists(ArquivoIni()));
}

// A folder answered whose name holds a line break is not stored (the file's one line would come
// back cut at the next start): the user is told why, and the answer serves this run.
TEST_F(ConfiguracaoLocal, OrvaneIniRespostaComQuebraDeLinhaNaoGravada)
{
  // Either character alone ends a line, so both are tried. Nothing is stored in the first pass,
  // which is why the second one is asked for the folder again.
  for (const QString& sQuebra : {QString("\n"), QString("\r")}) {
    SCOPED_TRACE(sQuebra == "\n" ? "LF" : "CR");
    Dialogos.Mensagens.clear();
    const QString sPasta = dirServidor.path() + sQuebra + "cortada";
    Dialogos.RespondeLocalServidor(sPasta);
    EXPECT_TRUE(A.AbriArqIni());
    EXPECT_EQ(A.LocalServidor(), sPasta);
    ASSERT_EQ(Dialogos.Mensagens.size(), 1);
    EXPECT_EQ(Dialogos.Mensagens[0].sMensagem,
              QString("Não foi possível gravar o arquivo [%1]: o nome da pasta contém uma quebra de linha.")
                  .arg(ArquivoIni()));
    EXPECT_EQ(Dialogos.Mensagens[0].Tipo, mtWarning);
    EXPECT_FALSE(QFile::exists(ArquivoIni()));
  }
}

// A configuration file that is no regular file (a link to /dev/zero, which never ends) is refused
// as one that cannot be opened, with its reason, instead of being read without end
// (std::bad_alloc at start-up).
TEST_F(ConfiguracaoLocal, ArquivoQueNaoERegularRecusado)
{
  QTemporaryDir dirAtualizacao;
  const QString sConexao = dirServidor.filePath("conexao.dat");
  // conexao.dat, or one that names the update folder, read from the server folder.
  const auto LeConexaoDat = [this](TAplicacao& B) {
    B.SetLocalServidor(dirServidor.path());
    return B.AbriArqDat();
  };
  const struct
  {
    // The first two rows are files whose refusal makes the reading itself answer false. The last
    // two are read on the way through conexao.dat, so their refusal gives a warning text but the
    // reading still answers true.
    QString sArquivo;
    std::function<bool(TAplicacao&)> fLe;
    bool bLido; // what the reading answers: conexao.dat read, and the file refused only warned
  } Casos[] = {
      {ArquivoIni(), [](TAplicacao& B) { return B.AbriArqIni(); }, false},
      {sConexao, LeConexaoDat, false},
      {dirAtualizacao.filePath("senhabd.dat"), LeConexaoDat, true},
      {dirAtualizacao.filePath("memoria.txt"), LeConexaoDat, true},
  };
  for (const auto& Caso : Casos) {
    SCOPED_TRACE(Caso.sArquivo.toStdString());
    Dialogos.Mensagens.clear();
    // These rows need a regular conexao.dat that leads to the update folder. The link the second
    // row put under that name was removed at the end of its pass, so this writes a real file and
    // not into the device.
    if (Caso.bLido)
      Grava(sConexao, "[DIRATUALIZACAO]=" + dirAtualizacao.path().toUtf8() + "\n");
    ASSERT_TRUE(QFile::link("/dev/zero", Caso.sArquivo));
    // A new object for each row, so that no update folder remembered from an earlier row adds a
    // message of its own.
    TAplicacao B;
    B.DefinePastaExecutavel(dirExecutavel.path());
    EXPECT_EQ(Caso.fLe(B), Caso.bLido);
    ASSERT_EQ(Dialogos.Mensagens.size(), 1);
    EXPECT_EQ(Dialogos.Mensagens[0].sMensagem,
              QString("[Erro 2001] Não foi possível abrir o arquivo [%1]: é um dispositivo, não um arquivo comum.")
                  .arg(Caso.sArquivo));
    EXPECT_EQ(Dialogos.iPerguntasLocalServidor, 0);
    // Removing the link takes away the name alone, and has to succeed: a link left in place would
    // make the next row report two files instead of one.
    ASSERT_TRUE(QFile::remove(Caso.sArquivo));
  }
}

TEST_F(ConfiguracaoLocal, OrvaneIniAusenteEPerguntaCancelada)
{
  Dialogos.CancelaLocalServidor();
  // A cancelled question counts as a failed opening: the answer is false, no file is created, and
  // the message carries no reason after the file name.
  EXPECT_FALSE(A.AbriArqIni());
  EXPECT_FALSE(QFile::exists(ArquivoIni()));
  ASSERT_EQ(Dialogos.Mensagens.size(), 1);
  EXPECT_EQ(Dialogos.Mensagens[0].sMensagem,
            QString("[Erro 2001] Não foi possível abrir o arquivo [%1].").arg(ArquivoIni()));
  EXPECT_EQ(Dialogos.Mensagens[0].sTitulo, "Erro");
}

TEST_F(ConfiguracaoLocal, ModoOcultoGravaOErroNoLogeis)
{
  // In this mode the errors go to logeis.txt in the program's folder and no dialog is shown. Two
  // failures are caused, one for each configuration file, so two lines are expected in that order.
  A.SetOcultoZIR(true);
  Dialogos.CancelaLocalServidor();
  EXPECT_FALSE(A.AbriArqIni());
  A.SetLocalServidor(dirServidor.filePath("nada"));
  EXPECT_FALSE(A.AbriArqDat());
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty());
  const QStringList lstLinhas =
      QString::fromUtf8(Le(dirExecutavel.filePath("logeis.txt"))).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lstLinhas.size(), 2);
  // Just the end of each line is compared, since the text before "] : " is not fixed by this test.
  EXPECT_TRUE(
      lstLinhas[0].endsWith(QString("] : [Erro 2001] Não foi possível abrir o arquivo [%1].").arg(ArquivoIni())));
  EXPECT_TRUE(lstLinhas[1].endsWith(QString("[%1/conexao.dat].").arg(dirServidor.filePath("nada"))));
}

TEST_F(ConfiguracaoLocal, ConexaoDatCadaChave)
{
  // Each value differs from the one held at creation, so a key that was not read would show.
  // Blanks around the value are put in on purpose for IDIOMA, MONITORSQL, ABRIR_MENUSWEB_NODESKTOP
  // and URL_LOGIN_FEDERADO, which must still be understood.
  ASSERT_TRUE(LeConexao("[BANCODADOS]=INTERBASE\n"
                        "[DATABASE]=/dados/dealer.fdb\n"
                        "[ESPELHADO]=espelho\n"
                        "[DESENVOLVIMENTO]=S\n"
                        "[AutenticaTrovDMS]=True\n"
                        "[URL_API_TROV]=https://api\n"
                        "[URL_AZURE]=https://azure\n"
                        "[REDIRECIONADOR]=S\n"
                        "[USUARIO_ORACLE]=DEALER\n"
                        "[TEMPO_LOCK]=30\n"
                        "[LOGINPADRAO]=ADMIN\n"
                        "[SENHAPADRAO]=segredo\n"
                        "[DIRATUALIZACAO]=/srv/atualiza\n"
                        "[DIRATUALIZACAOSCRIPT]=/srv/scripts\n"
                        "[EDITOR]=kate\n"
                        "[USUARIOPADRAOFIREBIRD]=NAO\n"
                        "[MODULO_DANFE]=danfe\n"
                        "[MEMORIA]=90\n"
                        "[IDIOMA]= 2 \n"
                        "[NAVEGADOR]=firefox\n"
                        "[MONITORSQL]= S\n"
                        "[ABRIR_MENUSWEB_NODESKTOP]=S \n"
                        "[URL_LOGIN_FEDERADO]= https://login.exemplo \n"
                        "[EMISSOR_LOGIN_FEDERADO]=https://sts.exemplo/inquilino/\n"));
  EXPECT_EQ(A.BancoDados(), "INTERBASE");
  EXPECT_EQ(A.DataBase(), "/dados/dealer.fdb");
  // The one DATABASE line feeds two places: the current database and the list of servers to choose
  // from.
  EXPECT_EQ(A.lstServers, QStringList({"/dados/dealer.fdb"}));
  EXPECT_EQ(A.Espelhado(), "espelho");
  EXPECT_EQ(A.Desenvolvimento(), "S");
  EXPECT_TRUE(A.AutenticaTrovDMS());
  EXPECT_EQ(A.URL_API_TROV(), "https://api");
  EXPECT_EQ(A.URLAzure(), "https://azure");
  EXPECT_EQ(A.Redirecionador(), "S");
  EXPECT_EQ(A.UsuarioOracle(), "DEALER");
  EXPECT_EQ(A.TempoLock(), 30);
  EXPECT_EQ(A.LoginPadrao(), "ADMIN");
  EXPECT_EQ(A.SenhaPadrao(), "segredo");
  EXPECT_EQ(A.DirAtualizacao(), "/srv/atualiza");
  EXPECT_EQ(A.DirAtualizacaoScript(), "/srv/scripts");
  EXPECT_EQ(A.EditorPadrao(), "kate");
  EXPECT_FALSE(A.UsuarioPadraoFirebird());
  EXPECT_EQ(A.ModuloDanfe(), "danfe");
  EXPECT_EQ(A.PctMaxMemoriaUsada(), 90);
  EXPECT_EQ(A.Idioma(), 2);
  EXPECT_EQ(A.NavegadorPadrao(), "firefox");
  EXPECT_TRUE(A.MonitorSQLNaAbertura());
  EXPECT_TRUE(A.AbrirMenusWebNoDesktop());
  EXPECT_EQ(A.URLLoginFederado(), "https://login.exemplo");
  EXPECT_EQ(A.EmissorLoginFederado(), "https://sts.exemplo/inquilino/");
  // No key in the file gives the port; the reading itself sets it.
  EXPECT_EQ(A.Porta(), "211");
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty());
}

TEST_F(ConfiguracaoLocal, ConexaoDatComentariosEChavesDesconhecidas)
{
  // A line is a comment when "//" is at its very start. With a blank before it, as in the EDITOR
  // line, the key is still found and its value used. Keys are matched with their case, so the
  // lower-case one is ignored like an unknown key or loose text.
  ASSERT_TRUE(LeConexao("//[BANCODADOS]=ORACLE\n"
                        "[CHAVE_NOVA]=1\n"
                        "texto solto\n"
                        "\n"
                        " //[EDITOR]=vi\n"
                        "[bancodados]=DB2\n"));
  EXPECT_TRUE(A.BancoDados().isEmpty());
  EXPECT_EQ(A.EditorPadrao(), "vi");
  EXPECT_TRUE(A.DataBase().isEmpty());
  EXPECT_TRUE(A.lstServers.isEmpty());
  // The flag is false at creation and becomes true through a reading that does not mention its
  // key.
  EXPECT_TRUE(A.UsuarioPadraoFirebird());
  EXPECT_EQ(A.Porta(), "211");
}

TEST_F(ConfiguracaoLocal, ConexaoDatRegrasDeValor)
{
  // Each group of lines shows what happens when a key is repeated, misplaced or given a bad value.
  // The last line has no line end, so it also checks that the end of the file closes a line.
  ASSERT_TRUE(LeConexao("[DATABASE]=servidor1:/dados/a.fdb\r\n"
                        "[DATABASE]=servidor2:/dados/b.fdb\r\n"
                        "[DATABASE] =sem-lista\r\n"
                        "[BANCODADOS]=ORACLE\r\n"
                        "[BANCODADOS]=SQLSERVER   \r\n"
                        "[ESPELHADO]=primeiro\r\n"
                        "[ESPELHADO]=segundo\r\n"
                        "xx [EDITOR]=vi [NAVEGADOR]=chrome\r\n"
                        "[MODULO_DANFE]sem-igual\r\n"
                        "[TEMPO_LOCK]=abc\r\n"
                        "[MEMORIA]=5\r\n"
                        "[LOGINPADRAO]=" +
                        QByteArray(120, 'x') +
                        "\r\n"
                        "[BANCODADOS]=" +
                        QByteArray(30, 'B') +
                        "\r\n"
                        "[BANCODADOS]=INTERBASE   "));
  // With DATABASE repeated, the first value stays the current one while both join the list in file
  // order. The key followed by a blank before the equals sign adds nothing.
  EXPECT_EQ(A.DataBase(), "servidor1:/dados/a.fdb");
  EXPECT_EQ(A.lstServers, QStringList({"servidor1:/dados/a.fdb", "servidor2:/dados/b.fdb"}));
  // BANCODADOS works the other way: the last line wins, and its blanks at the end are kept.
  // ESPELHADO, next, keeps its first value.
  EXPECT_EQ(A.BancoDados(), "INTERBASE   ");
  EXPECT_EQ(A.Espelhado(), "primeiro");
  // A key is found anywhere in the line, but the value is all that follows the first equals sign.
  // Both keys on this line therefore get the same text, "vi [NAVEGADOR]=chrome".
  EXPECT_EQ(A.EditorPadrao(), "vi [NAVEGADOR]=chrome");
  EXPECT_EQ(A.NavegadorPadrao(), "vi [NAVEGADOR]=chrome");
  // Without an equals sign there is nothing to cut at, and the whole line becomes the value.
  EXPECT_EQ(A.ModuloDanfe(), "[MODULO_DANFE]sem-igual");
  // Text that is no number gives -1 for the lock time, and a memory percentage of 5 is too low and
  // gives 85.
  EXPECT_EQ(A.TempoLock(), -1);
  EXPECT_EQ(A.PctMaxMemoriaUsada(), 85);
  // The 120 characters written are cut to 100.
  EXPECT_EQ(A.LoginPadrao(), QString(100, 'x'));
}

TEST_F(ConfiguracaoLocal, ConexaoDatLarguraDoBancoDados)
{
  ASSERT_TRUE(LeConexao("[BANCODADOS]=" + QByteArray(30, 'B') + "\n"));
  // Thirty characters are cut to 20. This has a test of its own because in the one above a later
  // BANCODADOS line replaces the long value.
  EXPECT_EQ(A.BancoDados(), QString(20, 'B'));
}

TEST_F(ConfiguracaoLocal, ConexaoDatUrlAzureBloqueiaAsChavesSeguintes)
{
  // The order of the lines is the point: the address before URL_AZURE counts, while the three
  // lines after it, a second URL_AZURE among them, change nothing.
  ASSERT_TRUE(LeConexao("[URL_API_TROV]=https://antes\n"
                        "[URL_AZURE]=https://azure\n"
                        "[AutenticaTrovDMS]=True\n"
                        "[URL_API_TROV]=https://depois\n"
                        "[URL_AZURE]=https://outra\n"));
  EXPECT_EQ(A.URL_API_TROV(), "https://antes");
  EXPECT_FALSE(A.AutenticaTrovDMS());
  EXPECT_EQ(A.URLAzure(), "https://azure");
}

TEST_F(ConfiguracaoLocal, ConexaoDatUsuarioPadraoFirebird)
{
  // The value is compared by its beginning and without regard to case, so "nao" and "NAOX" both
  // switch the flag off. A blank before NAO breaks the match and leaves it on, as does a file
  // without the key.
  const struct
  {
    QByteArray baLinha;
    bool bEsperado;
  } Casos[] = {
      {"[USUARIOPADRAOFIREBIRD]=nao\n", false},
      {"[USUARIOPADRAOFIREBIRD]=NAOX\n", false},
      {"[USUARIOPADRAOFIREBIRD]= NAO\n", true},
      {"[USUARIOPADRAOFIREBIRD]=SIM\n", true},
      {"[EDITOR]=vi\n", true},
  };
  for (const auto& Caso : Casos) {
    // Set to the opposite of what is expected, so that a reading that left the flag alone would
    // fail in every row.
    A.SetUsuarioPadraoFirebird(!Caso.bEsperado);
    ASSERT_TRUE(LeConexao(Caso.baLinha));
    EXPECT_EQ(A.UsuarioPadraoFirebird(), Caso.bEsperado) << Caso.baLinha.constData();
  }
}

TEST_F(ConfiguracaoLocal, ConexaoDatNumeros)
{
  // For MEMORIA, 10 is accepted and 5 falls back to 85. TEMPO_LOCK takes a blank before the number
  // but not after it, a negative number, and hexadecimal with a dollar sign: $1F is 1 * 16 + 15 =
  // 31. The number 99999999999 is above 2147483647, the largest 32-bit int, and gives -1. IDIOMA
  // accepts blanks on both sides.
  const struct
  {
    QByteArray baLinha;
    int iTempoLock;
    int iMemoria;
    int iIdioma;
  } Casos[] = {
      {"[MEMORIA]=95\n", -1, 95, 1},     {"[MEMORIA]=5\n", -1, 85, 1},      {"[MEMORIA]=abc\n", -1, 85, 1},
      {"[MEMORIA]=10\n", -1, 10, 1},     {"[TEMPO_LOCK]= 15\n", 15, 85, 1}, {"[TEMPO_LOCK]=15 \n", -1, 85, 1},
      {"[TEMPO_LOCK]=$1F\n", 31, 85, 1}, {"[TEMPO_LOCK]=-3\n", -3, 85, 1},  {"[IDIOMA]= 3 \n", -1, 85, 3},
      {"[IDIOMA]=ingles\n", -1, 85, 1},  {"[IDIOMA]=\n", -1, 85, 1},        {"[TEMPO_LOCK]=99999999999\n", -1, 85, 1},
  };
  for (const auto& Caso : Casos) {
    // A new object for each row, so that -1, 85 and 1 are what a refused value leaves and not
    // something an earlier row stored.
    TAplicacao B;
    B.DefinePastaExecutavel(dirExecutavel.path());
    Grava(dirServidor.filePath("conexao.dat"), Caso.baLinha);
    B.SetLocalServidor(dirServidor.path());
    ASSERT_TRUE(B.AbriArqDat());
    EXPECT_EQ(B.TempoLock(), Caso.iTempoLock) << Caso.baLinha.constData();
    EXPECT_EQ(B.PctMaxMemoriaUsada(), Caso.iMemoria) << Caso.baLinha.constData();
    EXPECT_EQ(B.Idioma(), Caso.iIdioma) << Caso.baLinha.constData();
  }
}

TEST_F(ConfiguracaoLocal, IdiomaInvalidoNaoInterrompeALeitura)
{
  // The bad language comes first, so the two keys after it can have their values only if the
  // reading went on.
  ASSERT_TRUE(LeConexao("[IDIOMA]=pt-BR\n[BANCODADOS]=INTERBASE\n[DATABASE]=/dados/a.fdb\n"));
  EXPECT_EQ(A.Idioma(), 1);
  EXPECT_EQ(A.BancoDados(), "INTERBASE");
  EXPECT_EQ(A.DataBase(), "/dados/a.fdb");
}

TEST_F(ConfiguracaoLocal, ConexaoDatRecomecaBancoEspelhoEPorta)
{
  // Old values are put in first. Within one file a repeated DATABASE or ESPELHADO keeps its first
  // value, so the reading has to start these afresh, or "antigo" would count as the first. The
  // port also goes back to 211.
  A.SetDataBase("antigo");
  A.SetEspelhado("antigo");
  A.SetPorta("3050");
  ASSERT_TRUE(LeConexao("[DATABASE]=novo\n[ESPELHADO]=novo\n"));
  EXPECT_EQ(A.DataBase(), "novo");
  EXPECT_EQ(A.Espelhado(), "novo");
  EXPECT_EQ(A.Porta(), "211");
}

TEST_F(ConfiguracaoLocal, ConexaoDatEmLatin1)
{
  // The bytes e7 and e3 are two accented letters in Latin-1 but are not valid UTF-8 in this
  // sequence, so the text must be taken as Latin-1. The second file is valid UTF-8 and must be
  // read as such, not as Latin-1, which would turn its one accented letter into two characters.
  ASSERT_TRUE(LeConexao(QByteArray("[DIRATUALIZACAO]=/srv/Atualiza\xe7\xe3o\n")));
  EXPECT_EQ(A.DirAtualizacao(), QString::fromUtf8("/srv/Atualização"));
  ASSERT_TRUE(LeConexao(QString::fromUtf8("[EDITOR]=Código\n").toUtf8()));
  EXPECT_EQ(A.EditorPadrao(), QString::fromUtf8("Código"));
}

TEST_F(ConfiguracaoLocal, ArquivoConexaoAusente)
{
  A.SetLocalServidor(dirServidor.path());
  EXPECT_FALSE(A.AbriArqDat());
  ASSERT_EQ(Dialogos.Mensagens.size(), 1);
  EXPECT_EQ(Dialogos.Mensagens[0].sMensagem,
            QString("[Erro 2001] Não foi possível abrir o arquivo [%1/conexao.dat].").arg(dirServidor.path()));
  // The port is still empty: its default is not given when conexao.dat cannot be opened.
  EXPECT_TRUE(A.Porta().isEmpty());
}

TEST(NomeArquivoAtualizacao, SeparadorFinal)
{
  // A separator is added only when the folder does not already end in one, and a backslash counts
  // as one. The separator added is a slash, even after a path written with backslashes.
  EXPECT_EQ(NomeArquivoAtualizacao("/srv/atu", "senhabd.dat"), "/srv/atu/senhabd.dat");
  EXPECT_EQ(NomeArquivoAtualizacao("/srv/atu/", "senhabd.dat"), "/srv/atu/senhabd.dat");
  EXPECT_EQ(NomeArquivoAtualizacao("C:\\atu\\", "memoria.txt"), "C:\\atu\\memoria.txt");
  EXPECT_EQ(NomeArquivoAtualizacao("C:\\atu", "memoria.txt"), "C:\\atu/memoria.txt");
}

class ArquivosAtualizacao : public ConfiguracaoLocal
{
protected:
  QTemporaryDir dirAtualizacao;

  bool LeComAtualizacao(const QByteArray& baConexao = {})
  {
    // Ends the folder with a slash, the form that PastaSemSeparadorFinal leaves out. The caller's
    // lines follow it in the same file, so a MEMORIA given there can be compared with the one in
    // memoria.txt.
    return LeConexao("[DIRATUALIZACAO]=" + dirAtualizacao.path().toUtf8() + "/\n" + baConexao);
  }
};

TEST_F(ArquivosAtualizacao, SenhaBDPresente)
{
  const std::optional<QString> sLinha = CodificaSenhaBD("Segr3d0!~");
  ASSERT_TRUE(sLinha);
  // The CRLF and the second line must not disturb the decoding, which takes the first line.
  Grava(dirAtualizacao.filePath("senhabd.dat"), sLinha->toLatin1() + "\r\nlixo\r\n");
  ASSERT_TRUE(LeComAtualizacao());
  EXPECT_EQ(A.SenhadoBanco(), "Segr3d0!~");
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty());
}

TEST_F(ArquivosAtualizacao, SenhaBDGravadaPeloGravador)
{
  QString sErro;
  ASSERT_TRUE(GravaSenhaBD(dirAtualizacao.path(), "masterkey", sErro)) << qPrintable(sErro);
  ASSERT_TRUE(LeConexao("[DIRATUALIZACAO]=" + dirAtualizacao.path().toUtf8() + "\n"));
  EXPECT_EQ(A.SenhadoBanco(), "masterkey");
  // The file must not show the password as plain text.
  EXPECT_FALSE(Le(dirAtualizacao.filePath("senhabd.dat")).contains("masterkey"));

  // A password with a blank is refused, and the reason given must not repeat it, since error texts
  // are shown to people. The next case fails for another reason, a missing folder, and there the
  // text has to name the file.
  EXPECT_FALSE(GravaSenhaBD(dirAtualizacao.path(), "com branco", sErro));
  EXPECT_FALSE(sErro.contains("com branco"));
  EXPECT_FALSE(GravaSenhaBD(dirAtualizacao.filePath("nao-existe"), "abc", sErro));
  EXPECT_TRUE(sErro.contains("nao-existe/senhabd.dat"));
}

// A password the disk refuses is not told written: the writer says why, and the file written before
// stays whole and gives the password it held.
TEST_F(ArquivosAtualizacao, SenhaBDRecusadaPeloDiscoNaoEGravada)
{
  QString sErro;
  ASSERT_TRUE(GravaSenhaBD(dirAtualizacao.path(), "masterkey", sErro)) << qPrintable(sErro);
  const QString sArquivo = NomeArquivoAtualizacao(dirAtualizacao.path(), "senhabd.dat");
  // The bytes are kept to prove that the refused write left the earlier file exactly as it was,
  // not merely readable.
  const QByteArray baAnterior = Le(sArquivo);
  bool bGravou = true;
  {
    // An encoded line has 255 characters whatever the password, so four bytes can never hold it.
    const TLimiteDeArquivo limite(4);
    ASSERT_TRUE(limite.Posto());
    bGravou = GravaSenhaBD(dirAtualizacao.path(), "outrasenha", sErro);
  }
  EXPECT_FALSE(bGravou);
  EXPECT_EQ(sErro, RecusaDoDisco(sArquivo));
  EXPECT_EQ(Le(sArquivo), baAnterior);
  ASSERT_TRUE(LeComAtualizacao());
  EXPECT_EQ(A.SenhadoBanco(), "masterkey");
}

// senhabd.dat holds the database password under a scramble anyone can undo: written new, it is
// readable by its owner alone (whatever the umask lets); rewritten, it keeps its owner, group and
// mode, less what others could do with it, so that the service's user (nobody:nogroup, 0640) still
// reads the one the superuser rewrites (the tests run as the superuser, here and in CI). The mode,
// owner and group compared are the system's record of the file (stat(2)).
TEST_F(ArquivosAtualizacao, SenhaBDSoParaODonoEDoDonoQueTinha)
{
  const QString sArquivo = NomeArquivoAtualizacao(dirAtualizacao.path(), "senhabd.dat");
  // Asks the system again at each call, because the mode and owner are compared after several
  // writes. EXPECT is used since ASSERT cannot leave a function that returns a value.
  const auto Estado = [&] {
    struct stat st
    {};
    EXPECT_EQ(stat(QFile::encodeName(sArquivo).constData(), &st), 0);
    return st;
  };
  QString sErro;
  // The mask belongs to the whole process, so it is put back right after the write and before the
  // ASSERT, which could leave the test with it changed. A mask of 022 would let an ordinary new
  // file be 0644, so finding 0600 shows that the writer chose the narrower mode.
  const mode_t iMascaraAnterior = umask(022);
  const bool bGravou = GravaSenhaBD(dirAtualizacao.path(), "masterkey", sErro);
  umask(iMascaraAnterior);
  ASSERT_TRUE(bGravou) << qPrintable(sErro);
  EXPECT_EQ(Estado().st_mode & 07777, 0600u);

  // From 0644 the rewrite takes the last digit to 0, since others lose their read, and keeps the
  // group's, which gives 0640.
  ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), 0644), 0);
  ASSERT_TRUE(GravaSenhaBD(dirAtualizacao.path(), "outra", sErro)) << qPrintable(sErro);
  EXPECT_EQ(Estado().st_mode & 07777, 0640u);

  // Giving a file to another user needs the superuser. The checks above have already run by then,
  // so skipping here leaves out just the part about the owner.
  if (geteuid() != 0)
    GTEST_SKIP() << "needs the superuser, to give the file to another owner";
  const passwd* pNinguem = getpwnam("nobody");
  const group* pNenhum = getgrnam("nogroup");
  ASSERT_TRUE(pNinguem && pNenhum);
  ASSERT_EQ(chown(QFile::encodeName(sArquivo).constData(), pNinguem->pw_uid, pNenhum->gr_gid), 0);
  ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), 0640), 0);
  // Writing through a new file put in the old one's place would make it belong to the superuser
  // unless owner and group were carried over; the checks below tell.
  ASSERT_TRUE(GravaSenhaBD(dirAtualizacao.path(), "terceira", sErro)) << qPrintable(sErro);
  const struct stat st = Estado();
  EXPECT_EQ(st.st_uid, pNinguem->pw_uid);
  EXPECT_EQ(st.st_gid, pNenhum->gr_gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_TRUE(LeComAtualizacao());
  EXPECT_EQ(A.SenhadoBanco(), "terceira");
}

// gravasenhabd run under a limit on the size of the files it writes (ulimit -f, SIGXFSZ left as a
// shell leaves it) tells the refusal in the system's words and ends with 1, where it was killed
// without a word (exit 153 in a shell); the file written before stays.
TEST_F(ArquivosAtualizacao, GravadorSobLimiteDeArquivoDizOMotivo)
{
  QString sErro;
  ASSERT_TRUE(GravaSenhaBD(dirAtualizacao.path(), "masterkey", sErro)) << qPrintable(sErro);
  const QString sArquivo = NomeArquivoAtualizacao(dirAtualizacao.path(), "senhabd.dat");
  const QByteArray baAnterior = Le(sArquivo);
  QProcess gravador;
  // Runs in the child process before the program starts, so the signal setting and the limit do
  // not reach the test process.
  gravador.setChildProcessModifier([] {
    // The default action of this signal ends the process, so the program has to deal with it by
    // itself to be able to report the error.
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limite{};
    // Read first so that the hard limit is kept and the soft one alone changes. A limit of 100
    // bytes is below the 255 characters of an encoded line.
    getrlimit(RLIMIT_FSIZE, &limite);
    limite.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &limite);
  });
  gravador.start(EIS_GRAVASENHABD, {dirAtualizacao.path()});
  ASSERT_TRUE(gravador.waitForStarted(iEsperaTeste));
  gravador.write("outrasenha\n");
  // Gives the program the end of its input, so that it does not wait for more.
  gravador.closeWriteChannel();
  ASSERT_TRUE(gravador.waitForFinished(iEsperaTeste));
  // Tells an ordinary end from death by a signal; the exit code below has a meaning only in the
  // first case.
  EXPECT_EQ(gravador.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(gravador.exitCode(), 1);
  // Compares the end of the error output, leaving room for anything the program prints before the
  // message.
  EXPECT_TRUE(
      QString::fromUtf8(gravador.readAllStandardError())
          .endsWith(QString("Não foi possível gravar o arquivo [%1]: %2.\n").arg(sArquivo, MotivoLimiteDeArquivo())));
  EXPECT_EQ(Le(sArquivo), baAnterior);
  // Hidden files are listed too, so a temporary file left behind by the failed write would show.
  EXPECT_EQ(QDir(dirAtualizacao.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"senhabd.dat"});
}

TEST_F(ArquivosAtualizacao, SenhaBDAusenteMantemAPadrao)
{
  ASSERT_TRUE(LeComAtualizacao());
  EXPECT_EQ(A.SenhadoBanco(), SenhaBancoPadrao());
  // An absent file is an ordinary case and passes in silence, unlike a file that is there but
  // cannot be decoded, which gives a warning.
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty());
}

TEST_F(ArquivosAtualizacao, SenhaBDInvalidaAvisaEMantemAPadrao)
{
  // Three ways to be invalid: empty, too short, and of the right length (254 + 1 = 255) but with
  // contents that do not decode.
  for (const QByteArray& baConteudo : {QByteArray(), QByteArray("curta7"), QByteArray(254, ' ') + "g"}) {
    Dialogos.Mensagens.clear();
    Grava(dirAtualizacao.filePath("senhabd.dat"), baConteudo);
    ASSERT_TRUE(LeComAtualizacao());
    EXPECT_EQ(A.SenhadoBanco(), SenhaBancoPadrao()) << baConteudo.constData();
    ASSERT_EQ(Dialogos.Mensagens.size(), 1);
    EXPECT_EQ(Dialogos.Mensagens[0].Tipo, mtWarning);
    EXPECT_TRUE(Dialogos.Mensagens[0].sMensagem.startsWith("Arquivo ["));
    // The warning must not give away the password that stays in use.
    EXPECT_FALSE(Dialogos.Mensagens[0].sMensagem.contains(SenhaBancoPadrao()));
  }
}

TEST_F(ArquivosAtualizacao, SenhaBDSemMarcadorDaSenhaVazia)
{
  // This line also has the full 255 characters, but it decodes, to an empty password. That is a
  // valid result and must not be replaced by the default.
  Grava(dirAtualizacao.filePath("senhabd.dat"), QByteArray(254, 'a') + "#");
  ASSERT_TRUE(LeComAtualizacao());
  EXPECT_EQ(A.SenhadoBanco(), "");
}

TEST_F(ArquivosAtualizacao, PastaSemSeparadorFinal)
{
  // Neither file ends in a line break, so the last line has to be read without one.
  Grava(dirAtualizacao.filePath("senhabd.dat"), CodificaSenhaBD("abc")->toLatin1());
  Grava(dirAtualizacao.filePath("memoria.txt"), "[MEMORIA]=70");
  ASSERT_TRUE(LeConexao("[DIRATUALIZACAO]=" + dirAtualizacao.path().toUtf8() + "\n"));
  EXPECT_EQ(A.SenhadoBanco(), "abc");
  EXPECT_EQ(A.PctMaxMemoriaUsada(), 70);
}

TEST_F(ArquivosAtualizacao, MemoriaTxt)
{
  // conexao.dat gives 95 beforehand, which shows who decided. The first line of memoria.txt counts
  // if it holds the key in brackets: "MEMORIA=70" or a blank first line leaves 95. Once the key is
  // found, a bad value gives 85, not the earlier 95, and "x [MEMORIA] y=60" gives 60, the text
  // after the equals sign.
  const struct
  {
    QByteArray baMemoria;
    int iEsperado;
  } Casos[] = {
      {"[MEMORIA]=70\n", 70},   {"[MEMORIA]=5\n", 85},    {"[MEMORIA]=muito\n", 85}, {"MEMORIA=70\n", 95},
      {"\n[MEMORIA]=70\n", 95}, {"x [MEMORIA] y=60", 60}, {"[MEMORIA]", 85},         {"", 95},
  };
  for (const auto& Caso : Casos) {
    Grava(dirAtualizacao.filePath("memoria.txt"), Caso.baMemoria);
    ASSERT_TRUE(LeComAtualizacao("[MEMORIA]=95\n"));
    EXPECT_EQ(A.PctMaxMemoriaUsada(), Caso.iEsperado) << Caso.baMemoria.constData();
  }
  QFile::remove(dirAtualizacao.filePath("memoria.txt"));
  ASSERT_TRUE(LeComAtualizacao("[MEMORIA]=95\n"));
  EXPECT_EQ(A.PctMaxMemoriaUsada(), 95);
}

TEST_F(ArquivosAtualizacao, LidosMesmoSemConexaoDat)
{
  Grava(dirAtualizacao.filePath("memoria.txt"), "[MEMORIA]=60");
  // Set by hand because there is no conexao.dat to name the folder. The false below speaks of
  // conexao.dat alone; memoria.txt is read all the same.
  A.SetDirAtualizacao(dirAtualizacao.path());
  A.SetLocalServidor(dirServidor.filePath("sem-conexao"));
  EXPECT_FALSE(A.AbriArqDat());
  EXPECT_EQ(A.PctMaxMemoriaUsada(), 60);
}

// Another user's program holds orvane.ini, conexao.dat and senhabd.dat locked every way a program
// that may only read them can (flock -x, and a record lock for reading) as the program starts:
// the three are read at once, nothing is told, and the password is the file's (not the built-in
// one after a wait). Only a writer of a file can hold its read off: a wait for one that is cut
// short says why in the refusal.
TEST_F(ArquivosAtualizacao, TravasDeQuemSoLeNaoParamOInicio)
{
  if (!OutroUsuario())
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  const std::optional<QString> sLinha = CodificaSenhaBD("Segr3d0!~");
  ASSERT_TRUE(sLinha);
  Grava(ArquivoIni(), dirServidor.path().toUtf8() + "\n");
  Grava(dirServidor.filePath("conexao.dat"), "[DIRATUALIZACAO]=" + dirAtualizacao.path().toUtf8() + "/\n");
  Grava(dirAtualizacao.filePath("senhabd.dat"), sLinha->toLatin1() + "\r\n");
  const QStringList lArquivos{ArquivoIni(), dirServidor.filePath("conexao.dat"),
                              dirAtualizacao.filePath("senhabd.dat")};
  // QTemporaryDir makes its folders for their owner alone, so the other user could not reach the
  // files without this. The files then get 0644, which lets that user read but not write them.
  for (const QString& sPasta : {dirExecutavel.path(), dirServidor.path(), dirAtualizacao.path()})
    ASSERT_EQ(chmod(QFile::encodeName(sPasta).constData(), 0755), 0);
  for (const QString& sArquivo : lArquivos)
    ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), 0644), 0);
  {
    const TTravaDeOutroUsuario Trava(lArquivos, LOCK_EX, true);
    ASSERT_TRUE(Trava.Posta());
    // Started once the locks are in place, so the time taken to set them up is not counted.
    const TTempoMedido Tempo;
    EXPECT_TRUE(A.AbriArqIni());
    EXPECT_TRUE(A.AbriArqDat());
    // Not one wait for a lock.
    EXPECT_LT(Tempo.ParadoMs(), iEsperaTravaArquivo);
    EXPECT_EQ(A.SenhadoBanco(), "Segr3d0!~");
    EXPECT_TRUE(Dialogos.Mensagens.isEmpty());
  }

  // A writer's lock (this process's, as a writer in place of the program holds one) on conexao.dat,
  // met in a wait that ends first.
  const int fd = open(QFile::encodeName(lArquivos[1]).constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Zeroed, so that start and length are 0, which covers the whole file however long, and the
  // process field is 0, as this kind of lock requires.
  struct flock Escrita
  {};
  Escrita.l_type = F_WRLCK;
  Escrita.l_whence = SEEK_SET;
  // The lock belongs to this open file description and not to the process, so it also stands
  // against another opening of the file by the same program. It must stay open until the reading
  // has ended.
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &Escrita), 0);
  const std::optional<QStringList> l =
      TextosDoFilho([] { return true; },
                    [&] {
                      TAplicacao B;
                      B.SetLocalServidor(dirServidor.path());
                      // An outer limit of 300 ms that is in force while it lives, so it has to be
                      // made before the reading starts. The wait for the lock ends with it, and
                      // the message expected below says so.
                      const TPrazoDaEspera Externa(QDeadlineTimer(300, Qt::PreciseTimer));
                      B.AbriArqDat();
                      QStringList lMensagens;
                      for (const auto& m : Dialogos.Mensagens)
                        lMensagens << m.sMensagem;
                      // The texts are handed back and compared outside, where an empty optional is
                      // also told as a failure.
                      return lMensagens;
                    });
  close(fd);
  ASSERT_TRUE(l);
  EXPECT_EQ(*l, QStringList{QString("[Erro 2001] Não foi possível abrir o arquivo [%1]: a espera pela liberação do "
                                    "arquivo foi interrompida: a espera em que esta começou chegou ao seu limite de "
                                    "tempo.")
                                .arg(lArquivos[1])});
}

TEST(SenhaBD, IdaEVolta)
{
  // Covers the shortest password, the printable signs and digits, and the longest length, 40. The
  // string of signs has 42 characters, so left(40) drops its last two to stay within the limit.
  for (const QString& sSenha : {QString("a"), QString("fortalhuvid"),
                                QString("!\"#$%&'()*+,-./0123456789:;<=>?@[\\]^_`{|}~"), QString(40, 'Z')}) {
    const std::optional<QString> sLinha = CodificaSenhaBD(sSenha.left(40));
    ASSERT_TRUE(sLinha) << qPrintable(sSenha);
    // The length is the same for 1 character as for 40, so it does not tell how long the password
    // is.
    EXPECT_EQ(sLinha->size(), 255);
    // The check is left out for passwords of up to three characters, because so short a text can
    // turn up by chance among 255.
    EXPECT_FALSE(sLinha->contains(sSenha.left(40)) && sSenha.size() > 3);
    EXPECT_EQ(DecodificaSenhaBD(*sLinha), sSenha.left(40));
  }
}

TEST(SenhaBD, RecusaSenhasForaDoEsquema)
{
  // Refused are the empty password, one with a blank, one of 41 characters (one over the limit the
  // test above accepts) and one with accented letters.
  for (const QString& sSenha : {QString(), QString("com branco"), QString(41, 'a'), QString::fromUtf8("açúcar")})
    EXPECT_FALSE(CodificaSenhaBD(sSenha)) << qPrintable(sSenha);
}

TEST(SenhaBD, PadraoVemDaConfiguracao)
{
  QTemporaryDir dir;
  QSettings Vazia(dir.filePath("vazia.ini"), QSettings::IniFormat);
  // The file was never written, so there is no key to read and the built-in value is the answer.
  EXPECT_EQ(SenhaBancoPadrao(Vazia), "fortalhuvid");
  QSettings Configurada(dir.filePath("configurada.ini"), QSettings::IniFormat);
  // The value is read back through the same QSettings object, so it does not have to reach the
  // disk first.
  Configurada.setValue("BancoDados/SenhaPadrao", "outra");
  EXPECT_EQ(SenhaBancoPadrao(Configurada), "outra");
}

} // namespace

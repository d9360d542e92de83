// The check of the dealerships' certificates: started in the background with a connection of
// its own, it leaves one internal message per certificate that needs attention.

#include "tests/modules/fiscal/DistribuicaoTeste.h"
#include "tests/support/FilaCheia.h"
#include "tests/support/OuvinteCalado.h"
#include "tests/support/TempoMedido.h"

#include "db/Conexao.h"
#include "db/SQLConnection.h"
#include "platform/Utilitarios.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

// A path that names a pipe (nobody writes to it) is refused as not a file, instead of holding the
// check, and the module's end that waits for it, until someone writes there.
TEST_F(DistribuicaoTeste, VerificacaoDosCertificadosEmSegundoPlano)
{
  Apl().SetUsuario(5);
  const QTemporaryDir Pasta;
  const QString sPipe = Pasta.filePath(u"certificado.pfx"_qs);
  ASSERT_EQ(mkfifo(QFile::encodeName(sPipe).constData(), 0600), 0);
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, PATH_CERTIFICADO, PASSWORD_CERTIFICADO)"
           " values (1, 2, 'SEM ARQUIVO', '/nao/existe.pfx', 'x')"_qs,
           u"insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL) values (1, 3, 'SEM CERTIFICADO')"_qs,
           u"insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, PATH_CERTIFICADO, PASSWORD_CERTIFICADO)"
           " values (1, 4, 'PIPE', '"_qs +
               sPipe + u"', 'x')"_qs});
  // The user's own transaction stays open on the shared connection while the check writes:
  // the check's messages are committed on its own connection and survive its rollback.
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  Funcoes().VerificaCertificados();
  Funcoes().Servidor()->AguardaVerificacoesCertificados();
  con.Conexao().RollbackTransacao();

  EXPECT_EQ(Valor(u"select count(*) from GER_MENSAGEM where USUARIO_DESTINO = 5 and USUARIO_ORIGEM = 5"
                  " and ASSUNTO = 'Certificado digital'"_qs)
                .toInt(),
            3);
  const QString sVence = Valor(u"select MENSAGEM from GER_MENSAGEM where MENSAGEM like '%revenda 1 %'"_qs).toString();
  EXPECT_TRUE(sVence.startsWith(u"O certificado digital da empresa 1, revenda 1 ["_qs +
                                CertificadosTeste().sArquivoRevenda + u"] vence em "_qs))
      << sVence.toStdString() << " (the test certificate expires within days)";
  EXPECT_EQ(Valor(u"select MENSAGEM from GER_MENSAGEM where MENSAGEM like '%revenda 2 %'"_qs).toString(),
            "O certificado digital da empresa 1, revenda 2 [/nao/existe.pfx] não pôde ser lido: o arquivo ou a pasta "
            "não existe.");
  EXPECT_EQ(Valor(u"select MENSAGEM from GER_MENSAGEM where MENSAGEM like '%revenda 4 %'"_qs).toString(),
            u"O certificado digital da empresa 1, revenda 4 ["_qs + sPipe +
                u"] não pôde ser lido: é um pipe, não um arquivo comum."_qs);

  // The user's session with the library is untouched by the check's thread.
  EXPECT_NO_THROW(Funcoes().VerificaVersao(u"1.0"_qs, u"PROGRAMA.EXE"_qs));
}

// The check's connection is the session's, made in its thread: a server that takes no connection
// (its queue full), or takes it and never answers (Firebird's client would wait for its handshake
// 180 s), ends the check at the connection's limit, so the module's end, which waits for the
// check, does not wait on that server any longer.
TEST_F(DistribuicaoTeste, VerificacaoDosCertificadosComServidorInalcancavel)
{
  const TFilaCheia Cheia;
  TOuvinteCalado Calado;
  TSQLConnection& Sessao = *con.Conexao().SQLConnection();
  const QStringList lParametros = Sessao.Params;
  const int iLimite = Sessao.iTempoLimiteConexao;
  for (const quint16 iPorta : {Cheia.Porta(), Calado.Porta()}) {
    SCOPED_TRACE(iPorta == Cheia.Porta() ? "fila cheia" : "calado");
    for (QString& sParametro : Sessao.Params)
      if (sParametro.startsWith(u"DataBase="_qs, Qt::CaseInsensitive))
        sParametro = QStringLiteral("DataBase=127.0.0.1/%1:/dados/banco.fdb").arg(iPorta);
    Sessao.iTempoLimiteConexao = 1000;
    TTempoMedido Relogio;
    Funcoes().VerificaCertificados();
    Funcoes().Servidor()->AguardaVerificacoesCertificados();
    const qint64 iMs = Relogio.Ms();
    const qint64 iMsSemFila = Relogio.SemFila();
    Sessao.Params = lParametros;
    Sessao.iTempoLimiteConexao = iLimite;
    // The limit, and room for a loaded machine; Firebird's client alone waits 130 s to 180 s there.
    EXPECT_LT(iMsSemFila, 30000);
    EXPECT_EQ(Valor(u"select count(*) from GER_MENSAGEM where ASSUNTO = 'Certificado digital'"_qs).toInt(), 0);
  }
  // The opening the check left at its limit ends once the server resets its connection.
  EXPECT_TRUE(Calado.FechaEAguardaAsSoltas());
}

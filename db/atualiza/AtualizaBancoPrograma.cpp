// atualizabanco [--usuario-padrao] <banco>: brings a dealership's Firebird database up to what
// this program needs (ObjetosPrograma.h). The database is written as conexao.dat writes it: a
// file path opens it embedded, "host:path" or "host/port:path" reaches a server, with the login
// of the program's settings (BancoDados/UsuarioFirebird, and BancoDados/SenhaFirebird, or
// BancoDados/SenhaFirebirdPadrao with --usuario-padrao, as [USUARIOPADRAOFIREBIRD] chooses).
// One line per object created; exit 0 when the database holds them all, 1 when it could not be
// opened or brought up to date (it is then as it was; the message says how to take a backup
// first and restore it, and when the engine reports the catalogue damaged, says so), 2 for a
// wrong command line. A stop (SIGTERM, SIGINT, SIGHUP, SIGQUIT) cuts the statement running (the
// commit too, which may wait for another workstation's rows): its one transaction is rolled back,
// and it ends with 128 plus the signal's number.

#include "app/DialetoBanco.h"
#include "app/Processo.h"
#include "db/Conexao.h"
#include "db/ObjetosPrograma.h"
#include "db/SQLConnection.h"
#include "db/SinalFirebird.h"
#include "network/EncerramentoPorSinal.h"
#include "network/EsperaApartada.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

// The command, run with the application object standing.
int Atualiza()
{
  QStringList lArgs = QCoreApplication::arguments().mid(1);
  const bool bUsuarioPadrao = lArgs.removeAll(QStringLiteral("--usuario-padrao")) > 0;
  if (lArgs.size() != 1 || lArgs.at(0).startsWith(u'-')) {
    std::fprintf(stderr, "Uso: atualizabanco [--usuario-padrao] <banco de dados do conexao.dat>\n");
    return 2;
  }
  const QString sBanco = lArgs.at(0);
  const TCredenciaisFirebird cred = CredenciaisFirebird();
  TSQLConnection conexao;
  conexao.DriverName = QStringLiteral("Firebird");
  conexao.Params << QStringLiteral("DataBase=") + sBanco << QStringLiteral("User_Name=") + cred.sUsuario
                 << QStringLiteral("Password=") + (bUsuarioPadrao ? cred.sSenhaPadrao : cred.sSenha);
  try {
    conexao.Open();
  } catch (const EDatabaseError& e) {
    // A database the engine finds damaged at the attachment already: the same way out.
    std::fprintf(stderr, "%s\n",
                 qPrintable(CatalogoDanificado(e.Mensagem())
                                ? MensagemFalhaAtualizaBanco(sBanco, MensagemErroConexao(e.Mensagem()), cred.sUsuario)
                                : MensagemErroConexao(e.Mensagem())));
    return 1;
  }
  QStringList lCriados;
  QString sErro;
  if (!AtualizaBanco(conexao.Banco(), TDialetoBanco::DoTipo(QStringLiteral("INTERBASE")), lCriados, &sErro)) {
    if (const int iSinal = SinalRecebido()) {
      std::fprintf(stderr,
                   "Sinal SIG%s recebido: a atualização do banco de dados %s foi interrompida e nada foi criado.\n",
                   sigabbrev_np(iSinal), qPrintable(sBanco));
      return 1;
    }
    std::fprintf(stderr, "%s\n", qPrintable(MensagemFalhaAtualizaBanco(sBanco, sErro, cred.sUsuario)));
    return 1;
  }
  for (const QString& s : lCriados)
    std::printf("Criado: %s\n", qPrintable(s));
  if (lCriados.isEmpty())
    std::printf("O banco de dados %s já tem tudo o que o programa usa: nada foi criado.\n", qPrintable(sBanco));
  else
    std::printf("O banco de dados %s foi atualizado: %lld objeto(s) criado(s).\n", qPrintable(sBanco),
                static_cast<long long>(lCriados.size()));
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  TrataLimiteDeArquivo();
  QCoreApplication app(argc, argv);
  InstalaEncerramentoDoPrograma();
  // The program's end waits for no opening of a database left running at its limit (FimDoPrograma),
  // once the connection is gone.
  const int iCodigo = Atualiza();
  return FimDoPrograma(CodigoDoFim(iCodigo));
}

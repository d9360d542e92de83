// gravasenhabd <pasta de atualização>
// Asks for the database password (without echo on a terminal) and writes senhabd.dat in the
// update folder named by [DIRATUALIZACAO] of conexao.dat. The password is never printed. A stop
// (SIGTERM, SIGINT, SIGHUP, SIGQUIT) while it asks gives the terminal its echo back and ends it
// with 128 plus the signal's number.

#include "app/Aplicacao.h"
#include "app/Processo.h"
#include "app/SenhaBD.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// The terminal as it was before the question.
termios Anterior{};

void AoSinal(int iSinal)
{
  tcsetattr(STDIN_FILENO, TCSANOW, &Anterior);
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, "\n", 1);
  _exit(128 + iSinal);
}

std::string LeSenha(const char* sPergunta, bool bTerminal)
{
  std::cerr << sPergunta << std::flush;
  if (bTerminal) {
    tcgetattr(STDIN_FILENO, &Anterior);
    struct sigaction Acao = {};
    Acao.sa_handler = &AoSinal;
    sigfillset(&Acao.sa_mask);
    for (const int iSinal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
      sigaction(iSinal, &Acao, nullptr);
    termios SemEco = Anterior;
    SemEco.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &SemEco);
  }
  std::string sSenha;
  std::getline(std::cin, sSenha);
  if (bTerminal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &Anterior);
    std::cerr << '\n';
  }
  if (!sSenha.empty() && sSenha.back() == '\r')
    sSenha.pop_back();
  return sSenha;
}

} // namespace

int main(int argc, char** argv)
{
  TrataLimiteDeArquivo();
  if (argc != 2) {
    std::cerr << "Uso: gravasenhabd <pasta de atualização>\n";
    return 2;
  }
  const bool bTerminal = isatty(STDIN_FILENO);
  const std::string sSenha = LeSenha("Senha do banco de dados: ", bTerminal);
  if (bTerminal && LeSenha("Confirme a senha: ", bTerminal) != sSenha) {
    std::cerr << "As senhas não conferem.\n";
    return 1;
  }
  const QString sPasta = QString::fromLocal8Bit(argv[1]);
  QString sErro;
  if (!GravaSenhaBD(sPasta, QString::fromUtf8(sSenha), sErro)) {
    std::cerr << sErro.toStdString() << '\n';
    return 1;
  }
  std::cout << QStringLiteral("Arquivo [%1] gravado.\n")
                   .arg(NomeArquivoAtualizacao(sPasta, QStringLiteral("senhabd.dat")))
                   .toStdString();
  if (!sErro.isEmpty())
    std::cerr << sErro.toStdString() << '\n';
  return 0;
}

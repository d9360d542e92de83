// criademo <folder>: builds the updater's demo in a new folder (see BancoDemo.h). A stop (SIGTERM,
// SIGINT, SIGHUP, SIGQUIT) cuts the statement running: what was made is removed, and it ends with
// 128 plus the signal's number (one that ends it before that leaves the folder for the next run
// to make again).

#include "app/Processo.h"
#include "db/SinalFirebird.h"
#include "db/demo/BancoDemo.h"
#include "network/EncerramentoPorSinal.h"
#include "network/EsperaApartada.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

// The demo made in sPasta: 0, or 1 with the reason on the standard error output; a stop's cut told
// as the stop, what was made removed.
int CriaDemo(const QString& sPasta)
{
  QString sErro;
  const bool bCriada = CriaPastaDemo(sPasta, &sErro);
  if (const int iSinal = SinalRecebido()) {
    if (!bCriada)
      DescartaDemoIncompleta(sPasta);
    std::fprintf(stderr, "Sinal SIG%s recebido: %s\n", sigabbrev_np(iSinal),
                 bCriada ? "a demonstração foi criada antes do fim do programa."
                         : "a criação da demonstração foi interrompida e o que fora criado, removido.");
    return bCriada ? 0 : 1;
  }
  if (!bCriada) {
    std::fprintf(stderr, "%s\n", qPrintable(sErro));
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  TrataLimiteDeArquivo();
  QCoreApplication app(argc, argv);
  const QStringList lArgs = QCoreApplication::arguments();
  if (lArgs.size() != 2) {
    std::fprintf(stderr, "Uso: criademo <pasta nova da demonstração>\n");
    return 2;
  }
  InstalaEncerramentoDoPrograma();
  return FimDoPrograma(CodigoDoFim(CriaDemo(lArgs.at(1))));
}

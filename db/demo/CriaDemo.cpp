// criademo <folder>: builds the updater's demo in a new folder (see BancoDemo.h).

#include "app/Processo.h"
#include "db/demo/BancoDemo.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
  TrataLimiteDeArquivo();
  QCoreApplication app(argc, argv);
  const QStringList lArgs = QCoreApplication::arguments();
  if (lArgs.size() != 2) {
    std::fprintf(stderr, "Uso: criademo <pasta nova da demonstração>\n");
    return 2;
  }
  QString sErro;
  if (!CriaPastaDemo(lArgs.at(1), &sErro)) {
    std::fprintf(stderr, "%s\n", qPrintable(sErro));
    return 1;
  }
  return 0;
}

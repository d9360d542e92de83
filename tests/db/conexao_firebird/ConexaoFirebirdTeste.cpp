// What the tests of Firebird's connections run in a process of its own, where Firebird's client
// reads a configuration the test made (FIREBIRD) under the locale of the environment, or where the
// process's end is what is tested:
//
//   conexao_firebird_teste nomes NOME...   prints, for each database name, the server it reaches as
//                                          ServidorFirebird reads it ("host port"), or "-" for a
//                                          database of the embedded engine;
//   conexao_firebird_teste abre NOME MS    opens the database with a connection limit of MS ms,
//                                          prints why it did not open and ends with 3 (0 when it
//                                          opened).

#include "db/SQLConnection.h"
#include "db/ServidorFirebird.h"
#include "db/TiposDataSet.h"
#include "network/EsperaApartada.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

// Opens the database with a connection limit of iMs ms: 0 when it opened, else 3, why printed.
int Abre(const QString& sBanco, int iMs)
{
  TSQLConnection Conexao;
  Conexao.DriverName = QStringLiteral("Firebird");
  Conexao.Params = {QStringLiteral("DataBase=") + sBanco, QStringLiteral("User_Name=sysdba"),
                    QStringLiteral("Password=x")};
  Conexao.iTempoLimiteConexao = iMs;
  try {
    Conexao.Open();
    return 0;
  } catch (const EDatabaseError& e) {
    std::printf("%s\n", e.Mensagem().toLocal8Bit().constData());
    return 3;
  }
}

} // namespace

int main(int argc, char** argv)
{
  // The locale of the environment, as the program takes it.
  QCoreApplication Aplicacao(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "nomes") == 0) {
    for (int i = 2; i < argc; ++i) {
      const std::optional<TServidorFirebird> Servidor = ServidorFirebird(QString::fromLocal8Bit(argv[i]));
      if (Servidor)
        std::printf("%s %d\n", Servidor->sServidor.toLocal8Bit().constData(), Servidor->iPorta);
      else
        std::printf("-\n");
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "abre") == 0) {
    // The program's end waits for no opening left running at its limit (FimDoPrograma), once the
    // connection is gone.
    return FimDoPrograma(Abre(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3])));
  }
  std::fprintf(stderr, "uso: conexao_firebird_teste nomes NOME... | abre NOME MS\n");
  return 2;
}

// Every road by which the database layer sends a statement reports it to the process-wide
// observer (the statement capture of the dialect check): Qt's queries, statements kept prepared,
// direct statements and the Firebird client's own calls of the writes kept apart.

#include "app/DialetoBanco.h"
#include "db/ComandoPreparado.h"
#include "db/EscritaApartada.h"
#include "db/MonitorSQL.h"
#include "db/SQLConnection.h"
#include "tests/support/BancoTeste.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Records what the observer is handed while it lives, passing it on to the observer it replaced.
class TObservadorTeste
{
public:
  TObservadorTeste()
      : fAnterior(TMonitorSQL::DefineObservador([this](const QString& sTipo, const QString& sComando) {
          lVistos << (sTipo.isEmpty() ? sComando : sTipo + u": "_qs + sComando);
          if (fAnterior)
            fAnterior(sTipo, sComando);
        }))
  {}
  ~TObservadorTeste() { TMonitorSQL::DefineObservador(fAnterior); }
  QStringList lVistos;

private:
  std::function<void(const QString&, const QString&)> fAnterior;
};

} // namespace

TEST(MonitorSQL, CadaCaminhoRegistraOComandoQueEnvia)
{
  TBancoTeste banco;
  banco.Executa({u"create table ITEM (ID integer not null primary key, VALOR integer)"_qs,
                 u"insert into ITEM values (1, 10)"_qs});
  TSQLConnection con;
  con.DriverName = u"Firebird"_qs;
  con.Params = {u"DataBase="_qs + banco.Arquivo(), u"User_Name=SYSDBA"_qs};
  con.Open();

  TObservadorTeste observador;
  QSqlQuery q(con.Banco());
  ExecutaComandoQt(q, u"select VALOR from ITEM where ID = ?"_qs, {1});
  q.finish();
  con.ExecuteDirect(u"update ITEM set VALOR = 11 where ID = 1"_qs);
  TComandoPreparado cmd(u"select VALOR from ITEM where ID = ? and VALOR > 0"_qs);
  cmd.Executa(con, {1});
  cmd.Libera();
  {
    TEscritaApartada escrita(con, TDialetoBanco::DoTipo(u"INTERBASE"_qs));
    escrita.Executa(u"update ITEM set VALOR = ? where ID = ?"_qs, {12, 1});
    ASSERT_TRUE(escrita.PrimeiraLinha(u"select VALOR from ITEM where ID = ?"_qs, {1}).has_value());
    escrita.Comita();
  }
  EXPECT_EQ(observador.lVistos,
            (QStringList{u"select VALOR from ITEM where ID = ?"_qs, u"update ITEM set VALOR = 11 where ID = 1"_qs,
                         u"select VALOR from ITEM where ID = ? and VALOR > 0"_qs,
                         u"update ITEM set VALOR = ? where ID = ?"_qs, u"select VALOR from ITEM where ID = ?"_qs}));
}

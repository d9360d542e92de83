// The ZIR link of a dealership on a real database: moving, clearing and taking over a link, and
// the ZIR company row created when missing.

#include "modules/geral/RevendaZIR.h"

#include "tests/modules/geral/GeralTeste.h"

#include <QSqlQuery>

namespace {

class RevendaZIR : public TGeralTeste
{
protected:
  // ZIR_REVENDA rows as "EMPRESA.REVENDA>EMPRESA_ORVANE.REVENDA_ORVANE", in key order.
  QStringList Links()
  {
    QSqlQuery q(Banco().Conexao());
    q.exec("select EMPRESA, REVENDA, EMPRESA_ORVANE, REVENDA_ORVANE from ZIR_REVENDA order by EMPRESA, REVENDA");
    QStringList l;
    while (q.next())
      l << QStringLiteral("%1.%2>%3.%4")
               .arg(q.value(0).toInt())
               .arg(q.value(1).toInt())
               .arg(q.value(2).toInt())
               .arg(q.value(3).toInt());
    return l;
  }
  QStringList EmpresasZIR()
  {
    QSqlQuery q(Banco().Conexao());
    q.exec("select EMPRESA from ZIR_EMPRESA order by EMPRESA");
    QStringList l;
    while (q.next())
      l << q.value(0).toString();
    return l;
  }
};

TEST_F(RevendaZIR, TrocaDeCodigosLiberaOAntigoELigaONovo)
{
  AtualizaRevendaZIR(*dm, {1, 1, 10, 20});
  EXPECT_EQ(Links(), QStringList{"10.20>1.1"});
  EXPECT_EQ(EmpresasZIR(), QStringList{"10"});
  // Another pair: the old row is released, the new one linked with its ZIR company.
  AtualizaRevendaZIR(*dm, {1, 1, 11, 21});
  EXPECT_EQ(Links(), (QStringList{"10.20>0.0", "11.21>1.1"}));
  EXPECT_EQ(EmpresasZIR(), (QStringList{"10", "11"}));
  // The first pair again: its row is reused, the ZIR company is not doubled.
  AtualizaRevendaZIR(*dm, {1, 1, 10, 20});
  EXPECT_EQ(Links(), (QStringList{"10.20>1.1", "11.21>0.0"}));
  EXPECT_EQ(EmpresasZIR(), (QStringList{"10", "11"}));
}

TEST_F(RevendaZIR, CodigosApagadosSoLiberam)
{
  AtualizaRevendaZIR(*dm, {1, 1, 10, 20});
  for (const TRevendaZIR& Sem : {TRevendaZIR{1, 1, 0, 0}, TRevendaZIR{1, 1, 10, 0}, TRevendaZIR{1, 1, -1, 20}}) {
    AtualizaRevendaZIR(*dm, Sem);
    EXPECT_EQ(Links(), QStringList{"10.20>0.0"});
  }
  // Without a link to release, nothing is written.
  GravaRevendaZIR(*dm, {1, 2, 0, 5});
  EXPECT_EQ(Links(), QStringList{"10.20>0.0"});
}

TEST_F(RevendaZIR, ParJaLigadoPassaParaEstaRevenda)
{
  AtualizaRevendaZIR(*dm, {1, 1, 10, 20});
  AtualizaRevendaZIR(*dm, {1, 2, 10, 20});
  EXPECT_EQ(Links(), QStringList{"10.20>1.2"});
}

TEST_F(RevendaZIR, EmpresaZIRRecusadaAindaGravaOLink)
{
  // An insert refused by the database is logged by the connection; the link is still written.
  Banco().Executa({"CREATE EXCEPTION E_ZIR 'empresa ZIR bloqueada'",
                   "CREATE TRIGGER TR_ZIR FOR ZIR_EMPRESA BEFORE INSERT AS BEGIN EXCEPTION E_ZIR; END"});
  AtualizaRevendaZIR(*dm, {1, 1, 30, 40});
  EXPECT_EQ(Links(), QStringList{"30.40>1.1"});
  EXPECT_TRUE(EmpresasZIR().isEmpty());
  EXPECT_GE(Valor("select count(*) from GER_LOG_ERRO").toInt(), 1);
}

} // namespace

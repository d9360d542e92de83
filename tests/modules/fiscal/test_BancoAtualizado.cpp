// The DF-e download on a dealer database made before the program's objects: refused with the
// message that names them while they are missing, working once atualizabanco brought it up to
// date.

#include "tests/modules/fiscal/DistribuicaoTeste.h"

#include "tests/support/DemoAtualizada.h"

#include <QSqlQuery>

namespace {

class DistribuicaoNaDemoAtualizada : public DistribuicaoTeste
{
protected:
  DistribuicaoNaDemoAtualizada() : DistribuicaoTeste(DemoAtualizada().sArquivo) {}
};

} // namespace

TEST_F(DistribuicaoTeste, SemATabelaDeFalhasRecusaAntesDePedir)
{
  Executa({u"drop table FAT_NFE_DOWNLOAD_FALHA"_qs});
  Responde(u"138"_qs, 11, {{11, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe())}});
  EXPECT_FALSE(BaixaNFe());
  EXPECT_EQ(sMotivo, u"O banco de dados não tem o que esta versão do programa usa: tabela FAT_NFE_DOWNLOAD_FALHA.\n"
                     "O comando atualizabanco, com o banco de dados do conexao.dat, cria o que falta."_qs);
  EXPECT_TRUE(servidor.Pedidos.isEmpty()) << "the service is not asked";
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), 0);
  EXPECT_EQ(NSUGravado(), 0);
}

TEST_F(DistribuicaoNaDemoAtualizada, DocumentoIlegivelRegistradoEPulado)
{
  Responde(u"138"_qs, 12,
           {{11, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe())}, {12, u"resNFe_v1.00.xsd"_qs, u"bm9v*YmFzZTY0"_qs}});
  EXPECT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  EXPECT_EQ(NSUGravado(), 12);
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), 1);
  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.exec(u"select NSU, SCHEMA_DOC from FAT_NFE_DOWNLOAD_FALHA where EMPRESA = 1 and REVENDA = 1"
                     " and TABELA = 'FAT_NFE_DOWNLOAD'"_qs));
  ASSERT_TRUE(q.next()) << "the document is logged";
  EXPECT_EQ(q.value(0).toLongLong(), 12);
  EXPECT_EQ(q.value(1).toString(), u"resNFe_v1.00.xsd"_qs);
}

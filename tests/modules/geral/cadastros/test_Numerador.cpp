// Numbering maintenance on a real database: a next number must be above the highest number the
// numbered table holds for the signed-in company and dealership.
#include "tests/modules/geral/cadastros/CadastrosTeste.h"

namespace {

class Numerador : public CadastrosTeste
{
protected:
  void SetUp() override
  {
    Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('V01', 'S')",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('E01', 'E')",
             // Invoices of the signed-in company and dealership up to 57; other dealerships higher.
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (1, 1, 57, '1', 'V01', 1)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (1, 1, 12, '1', 'V01', 2)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (1, 2, 90, '1', 'V01', 3)",
             // Coupons: sales up to 40, an entry 50, another dealership 80.
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (1, 1, 40, 'ECF', 'V01', 4)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (1, 1, 50, 'ECF', 'E01', 5)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (1, 2, 80, 'ECF', 'V01', 6)",
             "create table CUPOM_TESTE (EMPRESA integer, NUMERO_CUPOM integer)",
             "insert into CUPOM_TESTE (EMPRESA, NUMERO_CUPOM) values (1, 99)",
             "insert into PEC_KIT (EMPRESA, KIT) values (1, 9)", "insert into PEC_KIT (EMPRESA, KIT) values (2, 30)",
             "insert into GER_NFE_SERVIDOR (COD_SERVIDOR) values (5)",
             "insert into GER_USUARIO (USUARIO, LOGIN) values (14, 'X')"});
    cds = Cds("cdsMntNumerador");
    cds->Params().CreateParam(ftInteger, QStringLiteral("Empresa")).SetValue(1);
    cds->Params().CreateParam(ftInteger, QStringLiteral("Revenda")).SetValue(1);
    cds->Open();
  }

  // Posts a new counter; the refusal message, empty when the number was accepted.
  QString Grava(const QString& sTabela, const QString& sNumerador, qint64 iProximo)
  {
    dialogo.Mensagens.clear();
    cds->Append();
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(1);
    cds->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(1);
    cds->FieldByName(QStringLiteral("TABELA"))->SetAsString(sTabela);
    cds->FieldByName(QStringLiteral("NUMERADOR"))->SetAsString(sNumerador);
    cds->FieldByName(QStringLiteral("PROXIMO_NUMERO"))->SetAsLargeInt(iProximo);
    try {
      cds->Post();
    } catch (const EOperacaoCancelada&) {
      EXPECT_EQ(cds->State(), dsInsert);
      cds->Cancel();
      EXPECT_EQ(dialogo.Mensagens.size(), 1);
      return dialogo.Mensagens.isEmpty() ? QStringLiteral("?") : dialogo.Mensagens.first().sMensagem;
    }
    EXPECT_TRUE(dialogo.Mensagens.isEmpty());
    // Accepted counters are removed again so that every case starts alike (the change log keeps
    // its own counter).
    Executa({"delete from GER_NUMERADOR where TABELA <> 'GER_LOG_CADASTROS'"});
    cds->Close();
    cds->Open();
    return QString();
  }

  TClientDataSet* cds = nullptr;
};

QString Recusa(int iMaior)
{
  return QStringLiteral("Número menor que o mínimo [%1] aceitável para esta tabela").arg(iMaior);
}

TEST_F(Numerador, ProximoNumeroAcimaDoMaiorUsado)
{
  constexpr int Aceito = -1;
  struct TCaso
  {
    const char* sTabela;
    const char* sNumerador;
    qint64 iProximo;
    int iMaior; // highest number named by the refusal, or Aceito
  } casos[] = {
      // Company and dealership columns: the signed-in ones only.
      {"FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_FISCAL", 57, 57},
      {"FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_FISCAL", 58, Aceito},
      {" fat_movimento_capa ", "numero_nota_fiscal", 12, 57},
      // Company column only.
      {"PEC_KIT", "KIT", 9, 9},
      {"PEC_KIT", "KIT", 10, Aceito},
      // Neither: the whole table.
      {"GER_NFE_SERVIDOR", "COD_SERVIDOR", 5, 5},
      {"GER_USUARIO", "USUARIO", 14, 14},
      {"GER_USUARIO", "USUARIO", 15, Aceito},
      // A table without rows reads 0: from 1 up.
      {"GER_IMPRESSORA", "IMPRESSORA", 1, Aceito},
      {"GER_IMPRESSORA", "IMPRESSORA", 0, 0},
      // A column the table lacks, or no such table: no check.
      {"FAT_MOVIMENTO_CAPA", "NAO_EXISTE", 1, Aceito},
      {"TABELA_INEXISTENTE", "NUMERO", 1, Aceito},
      {"GER_USUARIO where 1 = 1; delete from GER_USUARIO", "USUARIO", 1, Aceito},
      // Coupons: the highest ECF number of sale transactions.
      {"CUPOM_TESTE", "NUMERO_CUPOM", 40, 40},
      {"CUPOM_TESTE", "NUMERO_CUPOM", 41, Aceito},
  };
  for (const TCaso& c : casos)
    EXPECT_EQ(Grava(QString::fromLatin1(c.sTabela), QString::fromLatin1(c.sNumerador), c.iProximo),
              c.iMaior == Aceito ? QString() : Recusa(c.iMaior))
        << c.sTabela << " " << c.iProximo;
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO").toInt(), 1);
}

TEST_F(Numerador, AlteracaoRegistraAChaveDoContador)
{
  EXPECT_TRUE(Grava(QStringLiteral("FAT_MOVIMENTO_CAPA"), QStringLiteral("NUMERO_NOTA_FISCAL"), 60).isEmpty());
  Executa({"insert into GER_NUMERADOR (EMPRESA, REVENDA, TABELA, NUMERADOR, PROXIMO_NUMERO) values (1, 1, "
           "'FAT_MOVIMENTO_CAPA', 'NUMERO_NOTA_FISCAL', 60)"});
  cds->Close();
  cds->Open();
  ASSERT_TRUE(cds->Locate(QStringLiteral("TABELA"), QStringLiteral("FAT_MOVIMENTO_CAPA")));
  cds->Edit();
  cds->FieldByName(QStringLiteral("PROXIMO_NUMERO"))->SetAsLargeInt(70);
  cds->Post();
  EXPECT_EQ(Valor("select PROXIMO_NUMERO from GER_NUMERADOR where TABELA = 'FAT_MOVIMENTO_CAPA'").toInt(), 70);
  EXPECT_EQ(Logs(), QStringList({QStringLiteral("I|GER_NUMERADOR"), QStringLiteral("A|GER_NUMERADOR")}));
  EXPECT_EQ(ItensUltimoLog(),
            QStringList{QStringLiteral("PROXIMO_NUMERO|60|70|1-1-NUMERO_NOTA_FISCAL-FAT_MOVIMENTO_CAPA")});
  // A refused number changes nothing and logs nothing.
  cds->Edit();
  cds->FieldByName(QStringLiteral("PROXIMO_NUMERO"))->SetAsLargeInt(50);
  EXPECT_THROW(cds->Post(), EOperacaoCancelada);
  cds->Cancel();
  EXPECT_EQ(Valor("select PROXIMO_NUMERO from GER_NUMERADOR where TABELA = 'FAT_MOVIMENTO_CAPA'").toInt(), 70);
  EXPECT_EQ(Logs().size(), 2);
  // The counter is deleted with its log.
  cds->Delete();
  EXPECT_EQ(Valor("select count(*) from GER_NUMERADOR where TABELA = 'FAT_MOVIMENTO_CAPA'").toInt(), 0);
  EXPECT_EQ(Logs().last(), QStringLiteral("E|GER_NUMERADOR"));
}

} // namespace

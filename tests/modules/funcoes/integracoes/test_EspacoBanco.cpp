#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/support/CapturaComandos.h"

namespace {

using TEspaco = TdmFuncoesGeraisServer::TEspacoBanco;

const QString sFim = u" Em caso de dúvidas contate seu administrador do banco de dados."_qs;
const QString sServico = u"O serviço [Trov - Serviço atualizador da base de dados] deve ser instalado e precisa"
                         " estar em execução no Windows da máquina servidora de aplicação!"_qs;

class EspacoBanco : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    Executa({u"insert into GER_EMPRESA (EMPRESA) values (1)"_qs,
             u"insert into GER_REVENDA (EMPRESA, REVENDA, PCT_LIVRE_BD, TAMANHO_MAXIMO_BD) values (1, 1, 0, 0)"_qs});
    geral.CreateCallback();
  }
  // The last fetch of scripts iSegundos seconds before the database clock.
  void UltimaBusca(int iSegundos)
  {
    Executa(
        {u"update GER_EMPRESA set ULTIMA_BUSCA_SCRIPT = dateadd(%1 second to current_timestamp)"_qs.arg(-iSegundos)});
  }
  QVariant LogsServico()
  {
    return Valor(u"select count(*) from GER_LOG_ERRO where TROV_DMS = 'B' and USUARIO = 1"
                 " and cast(MENSAGEM as varchar(300)) = '%1'"_qs.arg(sServico));
  }
};

} // namespace

TEST(EspacoBancoAvisos, LinhasDoEspaco)
{
  // 9.6 percent free is compared as 10 with 10 percent set: it warns; a row that is not
  // auto-extensible gives only that message, never the maximum-size one.
  EXPECT_EQ(TdmFuncoesGeraisServer::AvisosEspacoBanco({{u"USERS"_qs, u"NO"_qs, 100, 100, 90.4, 9.6}}, 10, 0),
            QStringList{u"O tamanho da tablespace <USERS> precisará ser aumentado em breve e a mesma não está definida"
                        " como autoexpansível. Percentual de espaço livre [9,60]."_qs +
                        sFim});
  // An auto-extensible one near its maximum: the percentage of the maximum still free.
  EXPECT_EQ(TdmFuncoesGeraisServer::AvisosEspacoBanco({{u"DADOS"_qs, u"YES"_qs, 1000, 500, 950, 5}}, 10, 0),
            QStringList{u"O tamanho da tablespace <DADOS> precisará ser aumentado em breve e a mesma já está com o seu"
                        " tamanho máximo. Percentual de espaço livre [5,00]."_qs +
                        sFim});
  // Room enough, no maximum, or more free than the setting: nothing.
  EXPECT_TRUE(TdmFuncoesGeraisServer::AvisosEspacoBanco({{u"A"_qs, u"YES"_qs, 1000, 500, 800, 5},
                                                         {u"B"_qs, u"YES"_qs, 0, 500, 495, 1},
                                                         {u"C"_qs, u"NO"_qs, 0, 500, 300, 10.6}},
                                                        10, 0)
                  .isEmpty());
  // The whole database against its maximum size: 1600 of 1700 megabytes used.
  EXPECT_EQ(
      TdmFuncoesGeraisServer::AvisosEspacoBanco(
          {{u"A"_qs, u"YES"_qs, 0, 1000, 900, 10}, {u"B"_qs, u"YES"_qs, 0, 1000, 700, 30}}, 10, 1700),
      QStringList{u"O tamanho máximo da base de dados definido em Empresas e Revendas, aba [Parâmetros], subaba"
                  " [Troca de Senha/Banco de Dados] está para ser atingido. Percentual de espaço livre [5,88]."_qs +
                  sFim});
  EXPECT_TRUE(TdmFuncoesGeraisServer::AvisosEspacoBanco({{u"A"_qs, u"YES"_qs, 0, 1000, 900, 10}}, 5, 1000).isEmpty());
}

TEST(EspacoBancoAvisos, ConsultaPorTipoDeBanco)
{
  for (const char* sBanco : {"ORACLE", "SQLSERVER", "INTERBASE"}) {
    const QString s = TdmFuncoesGeraisServer::SQLEspacoBanco(QString::fromLatin1(sBanco));
    for (const char* sColuna :
         {"TABLESPACE_NAME", "AUTOEXTENSIBLE", "TAMANHO_MAXIMO", "TAMANHO_REAL", "ESPACO_OCUPADO", "PERCENTUAL_LIVRE"})
      EXPECT_TRUE(s.contains(QLatin1String(sColuna))) << sBanco << " " << sColuna;
    // Oracle's and SQL Server's go to their dialect check (Firebird runs its own).
    if (sBanco != std::string_view("INTERBASE"))
      CapturaTextoDoTipo(QString::fromLatin1(sBanco), s);
  }
  EXPECT_TRUE(TdmFuncoesGeraisServer::SQLEspacoBanco(u"DB2"_qs).isEmpty());
}

TEST_F(EspacoBanco, SemPercentualSoOServicoEVerificado)
{
  // No free percentage: no space check; the service is one day and one minute late.
  Executa({u"update GER_REVENDA set TAMANHO_MAXIMO_BD = 1"_qs});
  UltimaBusca(86460);
  Funcoes().VerificaTablespaces();
  EXPECT_EQ(Mensagens(), QStringList{sServico});
  EXPECT_EQ(LogsServico().toInt(), 1);
}

TEST_F(EspacoBanco, ServicoEmDiaOuSemData)
{
  Funcoes().VerificaTablespaces(); // never fetched: null
  UltimaBusca(86440);              // one day and 40 seconds: within the tolerance
  Funcoes().VerificaTablespaces();
  EXPECT_TRUE(Mensagens().isEmpty());
  EXPECT_EQ(LogsServico().toInt(), 0);
}

TEST_F(EspacoBanco, ArquivoFirebirdContraOTamanhoMaximo)
{
  // The database file holds more than one megabyte: 1 megabyte set as the maximum is reached;
  // a million megabytes is far.
  Executa({u"update GER_REVENDA set PCT_LIVRE_BD = 10, TAMANHO_MAXIMO_BD = 1000000"_qs});
  Funcoes().VerificaTablespaces();
  EXPECT_TRUE(Mensagens().isEmpty());
  Executa({u"update GER_REVENDA set TAMANHO_MAXIMO_BD = 1"_qs});
  Funcoes().VerificaTablespaces();
  ASSERT_EQ(Mensagens().size(), 1);
  EXPECT_TRUE(Mensagens().at(0).startsWith(u"O tamanho máximo da base de dados definido em Empresas e Revendas"_qs))
      << Mensagens().at(0).toStdString();
}

TEST_F(EspacoBanco, TipoSemConsultaDeEspaco)
{
  Executa({u"update GER_REVENDA set PCT_LIVRE_BD = 10"_qs});
  UltimaBusca(2 * 86400);
  Funcoes();
  con.Apl().SetBancoDados(u"DB2"_qs);
  Funcoes().VerificaTablespaces();
  con.Apl().SetBancoDados(u"INTERBASE"_qs);
  // Said plainly, and the service check still runs.
  EXPECT_EQ(
      Mensagens(),
      (QStringList{u"A verificação do espaço livre não está disponível para o banco de dados [DB2]."_qs, sServico}));
}

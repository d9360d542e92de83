// The ERP credit query (the integration service played by a trigger of the test database), the
// inactive cost centre, the rental consistency report and its note, the CMC-7 line, the
// vehicle's ownership code, the maintenance contracts and the invoice origin, on a real
// Firebird database.

#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/support/DemoAtualizada.h"
#include "tests/support/LacoDeConsulta.h"
#include "tests/support/RelogioDaJanela.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace {

class Verificacoes : public FuncoesGeraisTeste
{
protected:
  using FuncoesGeraisTeste::FuncoesGeraisTeste;

  void SetUp() override
  {
    geral.CreateCallback();
    Funcoes().Servidor()->iPbIntervaloSAP = 1;
  }
  // The integration service answers every credit command at once with the stored answer of
  // the customer (made the answer of that command when bResponde).
  void ServicoResponde(bool bResponde)
  {
    Executa({u"CREATE TRIGGER TR_IWS_TESTE FOR IWS_COMANDO ACTIVE BEFORE INSERT AS BEGIN"
             "  NEW.STATUS = 'OK';"_qs +
             (bResponde ? u"  UPDATE IWS_SAP_RETORNO SET ID_COMANDO = NEW.ID"
                          "   WHERE ID_REGISTRO = 'LC' || NEW.COMPLEMENTO_SQL;"_qs
                        : QString()) +
             u" END"_qs});
  }
  void Resposta(int iCliente, const QString& sV1, const QString& sV4, const QString& sIdComando = u"null"_qs)
  {
    Executa({u"delete from IWS_SAP_RETORNO"_qs,
             u"insert into IWS_SAP_RETORNO (ID_REGISTRO, ID_COMANDO, MESSAGE_V1, MESSAGE_V2, MESSAGE_V3, MESSAGE_V4)"
             " values ('LC%1', %2, '%3', '500.25', ' 1000.50 ', '%4')"_qs.arg(iCliente)
                 .arg(sIdComando, sV1, sV4)});
  }
  struct TCredito
  {
    bool bOk = false;
    double dLimite = 0, dUtilizado = 0, dDisponivel = 0;
    int iFaturamento = 0;
  };
  TCredito Credito(int iCliente)
  {
    TCredito c;
    c.bOk = Funcoes().VerificaClienteSAP(iCliente, c.dLimite, c.dUtilizado, c.dDisponivel, c.iFaturamento);
    return c;
  }
};

// A dealer database made before the answers named their command, brought up to date by
// atualizabanco.
class VerificacoesNaDemoAtualizada : public Verificacoes
{
protected:
  VerificacoesNaDemoAtualizada() : Verificacoes(DemoAtualizada().sArquivo) {}
};

// Brazilian format settings while it lives.
struct TLocalBrasil
{
  TLocalBrasil() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
  ~TLocalBrasil() { QLocale::setDefault(anterior); }
  QLocale anterior;
};

} // namespace

TEST_F(Verificacoes, CreditoNoERP)
{
  TLocalBrasil local;
  ServicoResponde(true);
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, TEMPOESPERA_SAP) values (1, 1, 3)"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, NOME, COD_CLIENTE_SAP) values (88, 'Faturamento', 'ERP77')"_qs});
  Resposta(7, u"1500.75"_qs, u"ERP77@ "_qs);
  TCredito c = Credito(7);
  EXPECT_TRUE(c.bOk);
  EXPECT_DOUBLE_EQ(c.dLimite, 1500.75);
  EXPECT_DOUBLE_EQ(c.dUtilizado, 500.25);
  EXPECT_DOUBLE_EQ(c.dDisponivel, 1000.5);
  EXPECT_EQ(c.iFaturamento, 88);
  EXPECT_EQ(Linhas(u"select PROCESSO, COMPLEMENTO_SQL from IWS_COMANDO"_qs), QStringList{u"LIM CRED|7"_qs});

  struct TCaso
  {
    const char *sV1, *sV4;
    bool bOk;
    int iFaturamento;
  };
  const TCaso casos[] = {
      {"1500.75", "ERP77@X", false, 88}, // blocked: the billing customer is still found
      {"1500.75", "X", false, 7},        // no "@": the first character is the flag
      {"abc", "ERP77@", false, 88},      // a value that does not convert
      {"10", "OUTRO@N", true, 7},        // an ERP code of no customer
  };
  for (const TCaso& k : casos) {
    Resposta(7, QString::fromLatin1(k.sV1), QString::fromLatin1(k.sV4));
    c = Credito(7);
    EXPECT_EQ(c.bOk, k.bOk) << k.sV1 << " " << k.sV4;
    EXPECT_EQ(c.iFaturamento, k.iFaturamento) << k.sV4;
    EXPECT_DOUBLE_EQ(c.dUtilizado, 500.25);
  }
}

TEST_F(Verificacoes, CreditoSemRespostaATempoOuComRespostaDeOutroComando)
{
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, TEMPOESPERA_SAP) values (1, 1, 1)"_qs});
  Resposta(7, u"1500.75"_qs, u"ERP77@ "_qs, u"0"_qs);
  // Nobody answers: three polls, then the time-out.
  TCredito c = Credito(7);
  EXPECT_FALSE(c.bOk);
  EXPECT_DOUBLE_EQ(c.dLimite, -1);
  EXPECT_EQ(c.iFaturamento, 7);
  // The command is handled, but the stored answer is an older command's.
  ServicoResponde(false);
  c = Credito(7);
  EXPECT_FALSE(c.bOk);
  EXPECT_DOUBLE_EQ(c.dLimite, 0);
}

// Nobody answers five polls 300 ms apart: between them the window's loop runs (its notice on screen
// painting, a timer of the window handled), never standing still longer than a poll's interval.
TEST_F(Verificacoes, CreditoEsperaComAJanelaPintando)
{
  Funcoes().Servidor()->iPbIntervaloSAP = 300;
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, TEMPOESPERA_SAP) values (1, 1, 2)"_qs});
  bool bAvisoVisto = false;
  QTimer Vigia;
  QObject::connect(&Vigia, &QTimer::timeout, [&] {
    for (const QWidget* pJanela : QApplication::topLevelWidgets())
      for (const QLabel* pAviso : pJanela->findChildren<QLabel*>())
        bAvisoVisto =
            bAvisoVisto || (pAviso->isVisible() && pAviso->text() == u"Aguardando Verificação de crédito no SAP..."_qs);
  });
  Vigia.start(50);
  TCredito c;
  const TEsperaMedida Espera = TRelogioDaJanela::Durante([&] { c = Credito(7); });
  Vigia.stop();
  RecordProperty("ms_ate_o_fim", int(Espera.iMs));
  RecordProperty("maior_intervalo_da_janela_ms", int(Espera.iMaiorIntervalo));
  RecordProperty("maior_parada_da_janela_ms", int(Espera.iMaiorParada));
  EXPECT_FALSE(c.bOk);
  EXPECT_DOUBLE_EQ(c.dLimite, -1);
  EXPECT_GE(Espera.iMs, 4 * 300);
  EXPECT_TRUE(bAvisoVisto) << "the notice never showed while the check waited";
  EXPECT_TRUE(Espera.LacoRodandoACada(300)) << "between polls";
}

// Nobody answers: the polls, 100 ms apart, are one wait up to the check's waiting time, a pause an
// event of it begins keeping that time; begun by an event of a pause of 300 ms, the check ends with
// that pause, failed, not told as its own time-out.
TEST_F(Verificacoes, CreditoEsperaComoUmaSoEspera)
{
  Funcoes().Servidor()->iPbIntervaloSAP = 100;
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, TEMPOESPERA_SAP) values (1, 1, 8)"_qs});
  const int iLimite = 2 * 8 * 100;
  ConferePausaDentroDoLaco(
      [&] {
        const TCredito c = Credito(7);
        EXPECT_FALSE(c.bOk);
        EXPECT_DOUBLE_EQ(c.dLimite, -1);
      },
      iLimite);
  ConfereLacoDentroDeUmaPausa(
      [&] {
        const TCredito c = Credito(7);
        EXPECT_FALSE(c.bOk);
        EXPECT_DOUBLE_EQ(c.dLimite, 0) << "a check cut short told as its own time-out";
      },
      300, iLimite);
}

// Without the column of the answer's command the check is refused with the upgrade message
// before it places a command for the integration program.
TEST_F(Verificacoes, SemAColunaDoComandoRecusaAntesDeConsultar)
{
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, TEMPOESPERA_SAP) values (1, 1, 1)"_qs,
           u"alter table IWS_SAP_RETORNO drop ID_COMANDO"_qs});
  ServicoResponde(false);
  try {
    Credito(7);
    ADD_FAILURE() << "asked the ERP without the answer's command column";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(), u"O banco de dados não tem o que esta versão do programa usa: coluna "
                            "IWS_SAP_RETORNO.ID_COMANDO.\nO comando atualizabanco, com o banco de dados do "
                            "conexao.dat, cria o que falta."_qs);
  }
  EXPECT_EQ(Valor(u"select count(*) from IWS_COMANDO"_qs).toInt(), 0);
}

// A poll that fails every time (the command table's STATUS column gone once the command is
// placed) is told as the error, with the database's own message, never as the check's time-out.
TEST_F(Verificacoes, ConsultaQueSempreFalhaNaoEEsgotamento)
{
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, TEMPOESPERA_SAP) values (1, 1, 1)"_qs,
           u"alter table IWS_COMANDO drop STATUS"_qs});
  const TCredito c = Credito(7);
  EXPECT_FALSE(c.bOk);
  EXPECT_DOUBLE_EQ(c.dLimite, 0) << "a failing poll told as the check's time-out";
  EXPECT_EQ(Valor(u"select count(*) from IWS_COMANDO"_qs).toInt(), 1) << "the command was placed";
  const QString sErro = Funcoes().Servidor()->MensagemErro();
  EXPECT_TRUE(sErro.contains(u"STATUS"_qs, Qt::CaseInsensitive)) << sErro.toStdString();
}

TEST_F(VerificacoesNaDemoAtualizada, CreditoRespondidoDepoisDaAtualizacao)
{
  EXPECT_TRUE(DemoAtualizada().primeira.sSaida.contains(u"Criado: coluna IWS_SAP_RETORNO.ID_COMANDO"_qs))
      << DemoAtualizada().primeira.sSaida.toStdString();
  TLocalBrasil local;
  ServicoResponde(true);
  Executa({u"update GER_REVENDA set TEMPOESPERA_SAP = 1 where EMPRESA = 1 and REVENDA = 1"_qs});
  Resposta(7, u"1500.75"_qs, u"@ "_qs, u"0"_qs); // an older command's, made this one's by the service
  const TCredito c = Credito(7);
  EXPECT_TRUE(c.bOk);
  EXPECT_DOUBLE_EQ(c.dLimite, 1500.75);
  EXPECT_DOUBLE_EQ(c.dDisponivel, 1000.5);
  EXPECT_EQ(Linhas(u"select count(*) from IWS_SAP_RETORNO where ID_COMANDO = (select max(ID) from IWS_COMANDO)"_qs),
            QStringList{u"1"_qs});
}

TEST_F(Verificacoes, RespostaDaUltimaConsultaNaoEEsgotamento)
{
  TLocalBrasil local;
  ServicoResponde(true);
  // No wait at all: the single poll finds the answer.
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, TEMPOESPERA_SAP) values (1, 1, 0)"_qs});
  Resposta(7, u"20.5"_qs, u"@ "_qs);
  const TCredito c = Credito(7);
  EXPECT_TRUE(c.bOk);
  EXPECT_DOUBLE_EQ(c.dLimite, 20.5);
}

TEST_F(Verificacoes, ServicoQueNaoGravaOComandoNaResposta)
{
  TLocalBrasil local;
  // An integration program that writes only the answer's own columns: ID_COMANDO stays empty
  // and the answer is found by the customer alone.
  ServicoResponde(false);
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, TEMPOESPERA_SAP) values (1, 1, 1)"_qs});
  Resposta(7, u"1500.75"_qs, u"@ "_qs);
  const TCredito c = Credito(7);
  EXPECT_TRUE(c.bOk);
  EXPECT_DOUBLE_EQ(c.dLimite, 1500.75);
  EXPECT_DOUBLE_EQ(c.dDisponivel, 1000.5);
}

// A table that keeps an answer per command (no key on the customer alone): the customer has an
// answer that names no command, written first, and the answer of this very command; this one counts.
TEST_F(Verificacoes, RespostaDoComandoAntesDaQueNaoNomeiaComando)
{
  TLocalBrasil local;
  Executa({u"ALTER TABLE IWS_SAP_RETORNO DROP CONSTRAINT PK_IWS_SAP_RETORNO"_qs,
           u"CREATE TRIGGER TR_IWS_TESTE FOR IWS_COMANDO ACTIVE BEFORE INSERT AS BEGIN"
           "  NEW.STATUS = 'OK';"
           "  INSERT INTO IWS_SAP_RETORNO (ID_REGISTRO, ID_COMANDO, MESSAGE_V1, MESSAGE_V2, MESSAGE_V3, MESSAGE_V4)"
           "   VALUES ('LC' || NEW.COMPLEMENTO_SQL, NEW.ID, '2000.00', '700.00', '1300.00', '@ ');"
           " END"_qs,
           u"insert into GER_REVENDA (EMPRESA, REVENDA, TEMPOESPERA_SAP) values (1, 1, 1)"_qs});
  Resposta(7, u"1500.75"_qs, u"@X"_qs);
  const TCredito c = Credito(7);
  EXPECT_TRUE(c.bOk);
  EXPECT_DOUBLE_EQ(c.dLimite, 2000);
  EXPECT_DOUBLE_EQ(c.dUtilizado, 700);
  EXPECT_DOUBLE_EQ(c.dDisponivel, 1300);
}

TEST_F(Verificacoes, CentroDeCustoInativo)
{
  Executa(
      {u"insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, NOME, DEPARTAMENTO) values (1, 1, 4, 'Carlos', 2)"_qs,
       u"insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) values (1, 1, 2, 'Peças')"_qs,
       u"insert into CTB_REL_CCUSTO_DEPTO (EMPRESA, REVENDA, DEPARTAMENTO, CENTRO_CUSTO) values (1, 1, 2, 30)"_qs,
       u"insert into CTB_CENTRO_CUSTO (EMPRESA, REVENDA, CENTRO_CUSTO, DES_CENTRO_CUSTO, INATIVO_CONSULTAS)"
       " values (1, 1, 30, 'Balcão', 'N')"_qs});
  QString sMensagem = u"antes"_qs;
  EXPECT_FALSE(Funcoes().VerificaCentroCustoInativo(1, 1, 9, sMensagem));
  EXPECT_EQ(sMensagem, u"antes"_qs);
  // Active: false, but the warning is filled.
  EXPECT_FALSE(Funcoes().VerificaCentroCustoInativo(1, 1, 4, sMensagem));
  EXPECT_EQ(sMensagem,
            u"ATENÇÃO: Centro de Custo [30 - Balcão] do Departamento [2 - Peças] do Vendedor [Carlos] está "
            "inativo.\r\nVerifique o cadastro do Centro de Custo no Menu: Contabilidade > Cadastros > Centro "
            "Custo"_qs);
  Executa({u"update CTB_CENTRO_CUSTO set INATIVO_CONSULTAS = 'S'"_qs});
  EXPECT_TRUE(Funcoes().VerificaCentroCustoInativo(1, 1, 4, sMensagem));
}

namespace {

class Locacoes : public Verificacoes
{
protected:
  void SetUp() override
  {
    Verificacoes::SetUp();
    con.Apl().SetUsuario(7);
    Executa({u"insert into LOC_TIPO_LANCAMENTO (EMPRESA, REVENDA, TIPO_LANCAMENTO, FATURAR, NATUREZA) values"
             " (1, 1, 1, 'S', 'C')"_qs,
             u"insert into LOC_TIPO_LANCAMENTO (EMPRESA, REVENDA, TIPO_LANCAMENTO, FATURAR, NATUREZA) values"
             " (1, 1, 2, 'S', 'D')"_qs,
             u"insert into LOC_TIPO_LANCAMENTO (EMPRESA, REVENDA, TIPO_LANCAMENTO, FATURAR, NATUREZA) values"
             " (1, 1, 3, 'N', 'C')"_qs});
  }
  // A rental invoice of that total; movements of kinds 1 (+), 2 (-) and 3 (not billed).
  void Nota(int iNota, double dTotal, std::initializer_list<std::pair<int, double>> lMovimentos)
  {
    Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, MODALIDADE, TOT_NOTA_FISCAL) values (1, 1, %1, '1', 'S21', 1, 'O', %2)"_qs.arg(iNota)
                 .arg(dTotal)});
    int iMovimento = 0;
    for (const auto& [iTipo, dValor] : lMovimentos)
      Executa({u"insert into LOC_CONTRATO_MOVIMENTO (EMPRESA, REVENDA, CONTRATO, MOVIMENTO, TIPO_LANCAMENTO,"
               " VAL_LANCAMENTO, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR) values"
               " (1, 1, %1, %2, %3, %4, %1, '1', 'S21', 1)"_qs.arg(iNota)
                   .arg(++iMovimento)
                   .arg(iTipo)
                   .arg(dValor)});
  }
  void Metodo(const char* sMetodo)
  {
    Executa({u"delete from LOC_PARAMETRO"_qs,
             u"insert into LOC_PARAMETRO (EMPRESA, REVENDA, METODO_CONSISTE_MOV) values (1, 1, '%1')"_qs.arg(
                 QLatin1String(sMetodo))});
  }
  QStringList Notas()
  {
    return Linhas(
        u"select USUARIO_ORIGEM, USUARIO_DESTINO, SITUACAO, ASSUNTO from GER_MENSAGEM order by DTA_MENSAGEM"_qs);
  }
};

} // namespace

TEST_F(Locacoes, RelatorioDeNotasQueNaoBatemComOsContratos)
{
  Nota(101, 100, {{1, 150}, {2, 50}, {3, 999}}); // agrees: 150 - 50
  Nota(102, 100, {{1, 90}});                     // differs
  Nota(103, 0, {});                              // no movements: compared with -1
  Nota(1234567890, 5, {{3, 5}});                 // only unbilled movements
  Metodo("A");
  Funcoes().ConsisteMovimentosLocacoes();
  EXPECT_EQ(Notas(), QStringList{u"7|0|L|[INCONSISTÊNCIAS MOVIMENTAÇÕES LOCAÇÕES]"_qs});
  const QString sRelatorio = Valor(u"select MENSAGEM from GER_MENSAGEM"_qs).toString();
  EXPECT_EQ(sRelatorio, u"+-----------------------------------------------------+\r\n"
                        "|Inconsistências de movimentações de locações         |\r\n"
                        "+------+------+--------------+-------+--------+-------+\r\n"
                        "| Emp. | Rev. | Nota         | Série | Trans. | Cont. |\r\n"
                        "+------+------+--------------+-------+--------+-------+\r\n"
                        "| 1    | 1    | 102          | 1     | S21    | 1     |\r\n"
                        "| 1    | 1    | 103          | 1     | S21    | 1     |\r\n"
                        "| 1    | 1    | 1234567890   | 1     | S21    | 1     |\r\n"
                        "+------+------+--------------+-------+--------+-------+"_qs);
  EXPECT_TRUE(Mensagens().contains(u"Encontrada inconsistências nas referências das Notas Fisicais de locações com as "
                                   "movimentações dos contratos."_qs));
  // A second run replaces the only earlier note.
  Funcoes().ConsisteMovimentosLocacoes();
  EXPECT_EQ(Notas().size(), 1);
}

TEST_F(Locacoes, MetodosEDuasNotasAnterioresFicam)
{
  Nota(102, 100, {{1, 90}});
  struct TCaso
  {
    const char* sMetodo;
    const char* sSituacao; // empty: no note
    bool bAviso;
  };
  const TCaso casos[] = {{"E", "L", false}, {"L", "N", true}, {"N", "N", false}, {"D", "", false}, {"X", "", false}};
  for (const TCaso& c : casos) {
    Executa({u"delete from GER_MENSAGEM"_qs});
    Metodo(c.sMetodo);
    const qsizetype nMensagens = Mensagens().size();
    Funcoes().ConsisteMovimentosLocacoes();
    const QStringList lNotas = Notas();
    EXPECT_EQ(lNotas.size(), *c.sSituacao ? 1 : 0) << c.sMetodo;
    if (!lNotas.isEmpty())
      EXPECT_EQ(lNotas[0].section(u'|', 2, 2), QLatin1String(c.sSituacao)) << c.sMetodo;
    EXPECT_EQ(Mensagens().size() > nMensagens, c.bAviso) << c.sMetodo;
  }
  // With two earlier notes both stay and a third is added.
  Executa({u"delete from GER_MENSAGEM"_qs,
           u"insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) values"
           " ('2024-01-01 10:00:00', 7, 0, '[INCONSISTÊNCIAS MOVIMENTAÇÕES LOCAÇÕES]', 'L')"_qs,
           u"insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) values"
           " ('2024-01-02 10:00:00', 7, 0, '[INCONSISTÊNCIAS MOVIMENTAÇÕES LOCAÇÕES]', 'N')"_qs});
  Metodo("A");
  Funcoes().ConsisteMovimentosLocacoes();
  EXPECT_EQ(Notas().size(), 3);
}

TEST_F(Locacoes, RelatorioLongoECortado)
{
  for (int i = 1; i <= 60; ++i)
    Nota(i, 10, {});
  Metodo("N");
  Funcoes().ConsisteMovimentosLocacoes();
  const QString sRelatorio = Valor(u"select MENSAGEM from GER_MENSAGEM"_qs).toString();
  EXPECT_EQ(sRelatorio.size(), 1956 + 2 + 42);
  EXPECT_TRUE(sRelatorio.endsWith(u"\r\nResultado maior que o tamanho permitido..."_qs));
  EXPECT_TRUE(Mensagens().isEmpty());
}

TEST_F(Verificacoes, LinhaCMC7)
{
  Executa({u"insert into GER_CONFIGURACAO_CMC7 (NRO_BANCO, NRO_DIGITOS_CONTA) values (341, 6)"_qs});
  // Bank 2-4, agency 5-8, cheque 14-19, account field 23-32.
  const auto linha = [](const char* sBanco, const char* sAgencia) {
    return u"<"_qs + QLatin1String(sBanco) + QLatin1String(sAgencia) + u"<0010"_qs + u"000456"_qs + u">87"_qs +
           u"0012345678"_qs + u":9"_qs;
  };
  int iBanco = -1, iAgencia = -1, iCheque = -1;
  QString sConta = u"x"_qs;
  EXPECT_TRUE(Funcoes().RetornaCMC7Dividido(linha("341", "0123"), iBanco, iAgencia, iCheque, sConta));
  EXPECT_EQ(iBanco, 341);
  EXPECT_EQ(iAgencia, 123);
  EXPECT_EQ(iCheque, 456);
  EXPECT_EQ(sConta, u"345678"_qs);
  // A bank without configuration: no account.
  EXPECT_TRUE(Funcoes().RetornaCMC7Dividido(linha("237", "0123"), iBanco, iAgencia, iCheque, sConta));
  EXPECT_EQ(iBanco, 237);
  EXPECT_EQ(sConta, QString());
  // Letters in the agency: nothing is taken.
  EXPECT_FALSE(Funcoes().RetornaCMC7Dividido(linha("341", "01A3"), iBanco, iAgencia, iCheque, sConta));
  EXPECT_EQ(iBanco, 0);
  EXPECT_EQ(iAgencia, 0);
  EXPECT_EQ(iCheque, 0);
  EXPECT_EQ(sConta, QString());
}

TEST_F(Verificacoes, PropriedadeDoVeiculoNoInventario)
{
  Executa({u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E1', 'E', 'S')"_qs,
           u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S1', 'S', 'S')"_qs,
           u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E2', 'E', 'N')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (5, 'Dono', 'J')"_qs});
  int iNota = 0;
  const auto movimento = [&](const char* sTransacao, int iContato, const char* sData) {
    ++iNota;
    Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, CLIENTE, STATUS, CONTATO, DTA_ENTRADA_SAIDA) values (1, 1, %1, '1', '%2', 1, 5, 'F', %3,"
             " '%4')"_qs.arg(iNota)
                 .arg(QLatin1String(sTransacao))
                 .arg(iContato)
                 .arg(QLatin1String(sData)),
             u"insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
             " TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 1, %1, '1', '%2', 1, 1, 900)"_qs.arg(iNota)
                 .arg(QLatin1String(sTransacao))});
  };
  movimento("E2", 1, "2024-01-10");
  movimento("E1", 2, "2024-02-10"); // a third party's vehicle entered
  movimento("S1", 3, "2024-06-10"); // after the limit below
  int iCliente = -1;
  QString sFisJur;
  EXPECT_EQ(Funcoes().RetornaCodPropriedadeVeiculoInventario(1, 1, u"900"_qs, QDateTime(QDate(2024, 3, 31), QTime()),
                                                             iCliente, sFisJur),
            u"2"_qs);
  EXPECT_EQ(iCliente, 5);
  EXPECT_EQ(sFisJur, u"J"_qs);
  EXPECT_EQ(Funcoes().RetornaCodPropriedadeVeiculoInventario(1, 1, u"900"_qs, QDateTime(QDate(2024, 12, 31), QTime()),
                                                             iCliente, sFisJur),
            u"1"_qs);
  EXPECT_EQ(Funcoes().RetornaCodPropriedadeVeiculoInventario(1, 1, u"901"_qs, QDateTime(QDate(2024, 12, 31), QTime()),
                                                             iCliente, sFisJur),
            u"0"_qs);
  EXPECT_EQ(iCliente, 0);
  EXPECT_EQ(sFisJur, QString());
}

TEST_F(Verificacoes, ContratosDeManutencaoDoChassi)
{
  const QDate hoje = con.Apl().DataProcessamento();
  const auto contrato = [&](int iContrato, int iInicio, std::optional<int> iFim) {
    Executa({u"insert into OFI_CONTRATO_MANUTENCAO (EMPRESA, REVENDA, CONTRATO, DTA_INICIAL, DTA_FINAL) values"
             " (1, 1, %1, '%2', %3)"_qs.arg(iContrato)
                 .arg(hoje.addDays(iInicio).toString(Qt::ISODate),
                      iFim ? u"'"_qs + hoje.addDays(*iFim).toString(Qt::ISODate) + u"'"_qs : u"null"_qs),
             u"insert into OFI_CONTRATO_CHASSI (EMPRESA, REVENDA, CONTRATO, CHASSI) values (1, 1, %1, '9BW')"_qs.arg(
                 iContrato)});
  };
  contrato(12, -30, std::nullopt);
  contrato(13, -30, -1); // ended
  contrato(14, 1, 30);   // not started
  contrato(15, 0, 0);
  EXPECT_EQ(Funcoes().RetornaContratosManutencao(u"9BW"_qs), u"12, 15"_qs);
  EXPECT_EQ(Funcoes().RetornaContratosManutencao(u"OUTRO"_qs), QString());
}

TEST_F(Verificacoes, OrigemDaNota)
{
  Executa({u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 1, 'E')"_qs,
           u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 2, 'O')"_qs,
           u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 3, 'VX')"_qs,
           u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 4, 'Z')"_qs,
           u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 5, null)"_qs});
  const auto nota = [&](int iNota, const QString& sContato, const QStringList& lTabelas) {
    Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, CONTATO) values (1, 1, %1, '1', 'S1', 1, %2)"_qs.arg(iNota)
                 .arg(sContato)});
    for (const QString& sTabela : lTabelas)
      Executa({u"insert into %1 (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,"
               " %2) values (1, 1, %3, '1', 'S1', 1, 1)"_qs.arg(sTabela)
                   .arg(sTabela == u"FAT_MOVIMENTO_SERVICO" ? u"SEQUENCIA"_qs : u"ORDEM"_qs)
                   .arg(iNota)});
  };
  nota(1, u"null"_qs, {});
  nota(2, u"1"_qs, {u"FAT_MOVIMENTO_DESC_LIVRE"_qs, u"FAT_MOVIMENTO_ITEM"_qs});
  nota(3, u"1"_qs, {u"FAT_MOVIMENTO_ITEM"_qs});
  nota(4, u"1"_qs, {u"FAT_MOVIMENTO_VEICULO"_qs});
  nota(5, u"1"_qs, {});
  nota(6, u"2"_qs, {u"FAT_MOVIMENTO_SERVICO"_qs});
  nota(7, u"2"_qs, {});
  nota(8, u"3"_qs, {});
  nota(9, u"4"_qs, {});
  nota(10, u"5"_qs, {});
  const char* esperados[] = {"P", "L", "P", "V", "E", "S", "O", "VX", "P", "P"};
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(Funcoes().BuscaOrigem(1, 1, i, 1, u"1"_qs, u"S1"_qs), QLatin1String(esperados[i - 1])) << i;

  // Parts sold back to the brand: the repurchase table of the brand.
  const auto recompra = [&](const char* sTabela, int iNota) {
    // The maker's order tables also name their order.
    const bool bPedido = QLatin1String(sTabela).startsWith(QLatin1String("CUM_"));
    const QString sNota = QString::number(iNota);
    Executa(
        {u"insert into "_qs + QLatin1String(sTabela) + u" (EMPRESA, REVENDA, "_qs +
         (bPedido ? u"PEDIDO, "_qs : QString()) +
         u"SEQUENCIA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA) values (1, 1, "_qs +
         (bPedido ? u"1, "_qs : QString()) + sNota + u", "_qs + sNota + u", '1', 'S1', 1)"_qs});
  };
  recompra("MBB_RECOMPRA", 3);
  recompra("CUM_CUMPAS_PEDIDO_ITENS", 3);
  EXPECT_EQ(Funcoes().BuscaOrigem(1, 1, 3, 1, u"1"_qs, u"S1"_qs), u"P"_qs); // no brand
  con.Apl().SetMarca(u"MBB"_qs);
  EXPECT_EQ(Funcoes().BuscaOrigem(1, 1, 3, 1, u"1"_qs, u"S1"_qs), u"A"_qs);
  con.Apl().SetMarca(u"CUMI"_qs);
  EXPECT_EQ(Funcoes().BuscaOrigem(1, 1, 3, 1, u"1"_qs, u"S1"_qs), u"P"_qs); // looks in CUM_PARTNET
  Executa({u"update FAT_MOVIMENTO_CAPA set PROCESSO_CUMMINS = 'C' where NUMERO_NOTA_FISCAL = 3"_qs});
  EXPECT_TRUE(Funcoes().Servidor()->VerificaSeNotaCumpas(u"1"_qs, u"1"_qs, u"3"_qs));
  EXPECT_EQ(Funcoes().BuscaOrigem(1, 1, 3, 1, u"1"_qs, u"S1"_qs), u"A"_qs);
}

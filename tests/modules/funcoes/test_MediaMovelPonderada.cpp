// Moving weighted averages of the item taxes, worked by hand over entries and exits of a test
// database: opening from the table or recomputed from older entries, returns, a balance that
// reaches zero, a purchase returned whole on the same day, and the CSV logs read back.
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

#include "modules/funcoes/integracoes/MediaMovelPonderada.h"

#include "db/MonitorSQL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <functional>
#include <stdexcept>

#include <unistd.h>

namespace {

TEST(MediaMovelPonderada, CalculaMediaPonderada)
{
  struct
  {
    double Qs, Vs, Qe, Ve, dMedia;
  } casos[] = {{10, 1, 10, 2, 1.5}, {0, 5, 0, 7, 0}, {0, 9, 4, 3, 3}, {10, 1.2, 5, 0.8, 1.07}, {3, 1, -3, 2, 0}};
  for (const auto& c : casos)
    EXPECT_DOUBLE_EQ(CalculaMediaPonderada(c.Qs, c.Vs, c.Qe, c.Ve), c.dMedia) << c.Qs << " " << c.Qe;
}

// Invoice of company 1, dealership 1 with one line of the item.
QStringList Nota(int iNumero, const QString& sTransacao, const QString& sData, int iItem, double dQtd, double dIcms = 0,
                 double dIcmsSt = 0, double dBaseSt = 0, double dFcp = 0, int iFatOperacao = 0, int iOriginal = 0)
{
  return {QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                         " TIPO_TRANSACAO, CONTADOR, STATUS, DTA_ENTRADA_SAIDA, FATOPERACAO, FATOPERACAO_ORIGINAL)"
                         " VALUES (1, 1, %1, '1', '%2', 1, 'F', '%3', %4, %5)")
              .arg(iNumero)
              .arg(sTransacao, sData)
              .arg(iFatOperacao ? iFatOperacao : iNumero)
              .arg(iOriginal ? QString::number(iOriginal) : u"NULL"_qs),
          QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                         " TIPO_TRANSACAO, CONTADOR, ORDEM, ORDEM_TRANSACAO, ITEM_ESTOQUE, QUANTIDADE, VAL_ICMS,"
                         " VAL_ICMS_RETIDO, VAL_BASE_ICM_RETIDO, VAL_FCP_ST) VALUES (1, 1, %1, '1', '%2', 1, 1, 1, %3,"
                         " %4, %5, %6, %7, %8)")
              .arg(iNumero)
              .arg(sTransacao)
              .arg(iItem)
              .arg(dQtd)
              .arg(dIcms)
              .arg(dIcmsSt)
              .arg(dBaseSt)
              .arg(dFcp)};
}

class MediaMovel : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    con.Apl().SetUFRevenda(u"SP"_qs);
    QStringList l = {
        "INSERT INTO GER_ESTADO (UF, USA_MEDIA_MOVEL_PONDERADA) VALUES ('SP', 'S')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('EN', "
        "'Compra', 'E', 'N')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('ED', "
        "'Devolução de venda', 'E', 'D')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('SV', "
        "'Venda', 'S', 'N')",
        "INSERT INTO PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) VALUES (1, 10, 'P-10')",
        "INSERT INTO PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) VALUES (1, 11, 'P-11')",
        "INSERT INTO PEC_ESTOQUEINICIAL VALUES (1, 1, 10, 2024, 3, 10)",
        // Averages kept at the end of February; a row of March that the run replaces.
        "INSERT INTO EFD_MEDIA_MOVEL_PONDERADA VALUES (1, 1, 10, '2024-02-29', 1, 2, 10, 0.2, 'FEV')",
        "INSERT INTO EFD_MEDIA_MOVEL_PONDERADA VALUES (1, 1, 10, '2024-03-31', 9, 9, 9, 9, 'ANTIGA')",
    };
    // Item 10: 10 in stock, an entry of 10, an exit of 5 the same day, a return of 2, an exit
    // of everything, and a new entry of 4. Item 11: no stock, an entry of 5, and a purchase
    // returned whole on the same day.
    l << Nota(1, "EN", "2024-03-05", 10, 10, 20, 40, 200, 6) << Nota(2, "SV", "2024-03-05", 10, 5)
      << Nota(3, "ED", "2024-03-10", 10, 2, 99, 99, 99, 99) << Nota(4, "SV", "2024-03-12", 10, 17)
      << Nota(5, "EN", "2024-03-15", 10, 4, 12) << Nota(6, "EN", "2024-03-20", 11, 5, 5)
      << Nota(7, "EN", "2024-03-25", 11, 3, 30, 0, 0, 0, 700)
      << Nota(8, "SV", "2024-03-25", 11, 3, 0, 0, 0, 0, 800, 700)
      // Older entries of item 10, for a recomputed opening.
      << Nota(90, "EN", "2024-02-10", 10, 10, 12) << Nota(91, "EN", "2024-01-10", 10, 10, 8);
    Executa(l);
  }
  QStringList Medias()
  {
    return Linhas(u"SELECT ITEM_ESTOQUE, DTA_OPERACAO, VL_UNIT_ICMS_OP_ESTOQUE, VL_UNIT_ICMS_ST_ESTOQUE,"
                  u" VL_BASE_ICMS_ST_ESTOQUE, VL_UNIT_FCP_ICMS_ST_ESTOQUE, HISTORICO FROM EFD_MEDIA_MOVEL_PONDERADA"
                  u" ORDER BY ITEM_ESTOQUE, DTA_OPERACAO"_qs);
  }
  void Executa(const QStringList& l) { FuncoesGeraisTeste::Executa(l); }
  void Roda(const QString& sPasta = QString())
  {
    Funcoes().BuscaMediaImpostos(1, 1, 0, QDateTime(QDate(2024, 3, 15), QTime()), QDateTime(QDate(2024, 3, 3), QTime()),
                                 sPasta);
  }
};

TEST_F(MediaMovel, MesInteiroComMediasDaTabela)
{
  Roda();
  // Values as the database gives them back; the history's leading blank is trimmed by the reading.
  EXPECT_EQ(Medias(), QStringList({
                          "10|2024-02-29|1|2|10|0.2|FEV",
                          "10|2024-03-05|1.5|3|15|0.4|1(EN +10 Sld:20) 2(SV -5 Sld:15)",
                          "10|2024-03-10|1.5|3|15|0.4|3(ED +2 Sld:17)",
                          "10|2024-03-12|1.5|3|15|0.4|4(SV -17 Sld:0)",
                          "10|2024-03-15|3|0|0|0|5(EN +4 Sld:4)",
                          "11|2024-03-20|1|0|0|0|6(EN +5 Sld:5)",
                      }));
}

TEST_F(MediaMovel, AberturaRecalculadaELogs)
{
  QTemporaryDir pasta;
  Executa({"UPDATE PEC_ESTOQUEINICIAL SET QTD_CONTABIL = 15"});
  Roda(u"/* Recalculo */"_qs + pasta.path());
  const QStringList l = Medias();
  ASSERT_EQ(l.size(), 6);
  // 15 in stock covered by the newest entry of 10 at 1.20 and 5 of the older one at 0.80.
  EXPECT_EQ(l.at(0), "10|2024-02-29|1.07|0|0|0|Recalculo (15 NF:90=10 NF:91=5)");
  // 15 at 1.07 and 10 at 2.00; the older entries had no ST, so 15 at 0 and 10 at 4.00.
  EXPECT_TRUE(l.at(1).startsWith("10|2024-03-05|1.44|1.6|8|0.24|")) << l.at(1).toStdString();

  const auto linhas = [&](const QString& sNome) {
    QFile f(pasta.filePath(sNome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << sNome.toStdString();
    return QString::fromLatin1(f.readAll()).split(u"\r\n"_qs, Qt::SkipEmptyParts);
  };
  const QStringList lPorNota = linhas(u"Log_MediaMovelPonderada_PorNota11.csv"_qs);
  ASSERT_EQ(lPorNota.size(), 1 + 1 + 6); // header, the opening "I" line, six movements
  EXPECT_TRUE(lPorNota.at(0).startsWith(u"Empresa;Revenda;Data NF;Item;Item Interno;Quantidade Nota;Entrada/Saída"_qs));
  EXPECT_EQ(lPorNota.at(1).section(u';', 6, 6), "I");
  const QStringList lEntrada = lPorNota.at(2).split(u';');
  ASSERT_EQ(lEntrada.size(), 17);
  EXPECT_EQ(lEntrada.mid(0, 8), QStringList({"1", "1", "05/03/2024", "P-10", "10", "10.00", "E", "25.00"}));
  EXPECT_EQ(lEntrada.mid(12, 4), QStringList({"2.00", "4.00", "20.00", "0.60"}));
  EXPECT_EQ(lPorNota.at(3).split(u';').mid(12, 4), QStringList({"", "", "", ""})); // the exit

  const QStringList lSaldo = linhas(u"Log_MediaMovelPonderada_SaldoInic11.csv"_qs);
  ASSERT_EQ(lSaldo.size(), 3);
  EXPECT_EQ(lSaldo.at(2).section(u';', 7, 7), "5.00");
  EXPECT_EQ(lSaldo.at(2).section(u';', 12), "' NF:90=10 NF:91=5'");

  const QStringList lMedia = linhas(u"Log_MediaMovelPonderada11.csv"_qs);
  EXPECT_EQ(lMedia.at(1), "1;1;01/03/2024;P-10;10 SALDO INICIAL = ;15.00");
  EXPECT_EQ(lMedia.size(), 1 + 2 + 6); // header, two opening lines, six stored rows
}

// While the run works on the database no file of the log folder is open, so none is held locked
// against another program (another user's log, written in place, would be): at each statement the
// run sends, none of the process's descriptors leads into the folder (the kernel's own record,
// /proc/self/fd); the logs are there once it ends.
TEST_F(MediaMovel, LogsFechadosDuranteOTrabalhoNoBanco)
{
  QTemporaryDir pasta;
  const QByteArray baPasta = QFileInfo(pasta.path()).canonicalFilePath().toLocal8Bit() + '/';
  int iComandos = 0;
  QStringList lAbertos;
  std::function<void(const QString&, const QString&)> fAnterior;
  fAnterior = TMonitorSQL::DefineObservador([&](const QString& sTipo, const QString& sComando) {
    if (fAnterior)
      fAnterior(sTipo, sComando);
    ++iComandos;
    for (const QString& sDescritor : QDir(u"/proc/self/fd"_qs).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
      char aAlvo[PATH_MAX];
      const ssize_t n = readlink(("/proc/self/fd/" + sDescritor).toLocal8Bit().constData(), aAlvo, sizeof aAlvo);
      if (n > 0 && QByteArray(aAlvo, n).startsWith(baPasta))
        lAbertos << sComando.left(30) + u" | "_qs + QString::fromLocal8Bit(aAlvo, n);
    }
  });
  Roda(pasta.path());
  TMonitorSQL::DefineObservador(fAnterior);
  EXPECT_GT(iComandos, 0);
  EXPECT_EQ(lAbertos, QStringList());
  for (const char* sLog : {"Log_MediaMovelPonderada11.csv", "Log_MediaMovelPonderada_PorNota11.csv",
                           "Log_MediaMovelPonderada_SaldoInic11.csv"})
    EXPECT_TRUE(QFile::exists(pasta.filePath(QString::fromLatin1(sLog)))) << sLog;
}

TEST_F(MediaMovel, EstadoSemMediaOuPastaInvalidaNaoMudaNada)
{
  const QStringList lAntes = Medias();
  Executa({"UPDATE GER_ESTADO SET USA_MEDIA_MOVEL_PONDERADA = 'N'"});
  QTemporaryDir pasta;
  Roda(pasta.path());
  EXPECT_EQ(Medias(), lAntes);
  EXPECT_FALSE(QFile::exists(pasta.filePath(u"Log_MediaMovelPonderada11.csv"_qs)));

  Executa({"UPDATE GER_ESTADO SET USA_MEDIA_MOVEL_PONDERADA = 'S'"});
  EXPECT_THROW(Roda(pasta.filePath(u"nao/existe"_qs)), std::runtime_error);
  EXPECT_EQ(Medias(), lAntes);
}

} // namespace

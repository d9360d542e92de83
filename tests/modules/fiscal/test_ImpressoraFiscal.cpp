// The fiscal printer's control file in a temporary folder, checked against the printer rows of a
// real database and rebuilt when the counters allow it.

#include "tests/modules/fiscal/DistribuicaoTeste.h"

#include "platform/Utilitarios.h"
#include "tests/support/LimiteDeArquivo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test writes a small control file for a fiscal printer, calls the functions that check or
// rebuild it, and reads back both the file and the messages shown. The fixture first sets the
// company, MD5, fiscal-printer rules and processing date, then inserts desk 3, its printer 7 and
// two Z reductions. File and rows agree at the start, so a test breaks one thing at a time to
// reach one refusal or rebuild. The file has an encrypted serial, an encrypted grand total and the
// MD5, with further lines kept as they are.
const QString SERIE = QStringLiteral("BE0912345678");
const QString MD5 = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

class ImpressoraFiscal : public DistribuicaoTeste
{
protected:
  ImpressoraFiscal()
  {
    // The trailing slash belongs to the stored folder: the file name is appended to it directly,
    // here and in Arquivo().
    sPasta = pasta.path() + u'/';
    Apl().SetEmpresa(1);
    Apl().SetRevenda(1);
    Apl().SetsPbCodigoMD5(MD5);
    Apl().SetUsaPAFECF(true);
    // One day after the newest reduction inserted below, so the check for a reduction already
    // issued today stays out of the way unless a test moves the date.
    Apl().SetDataProcessamento(QDate(2024, 6, 10));
    // Printer 7 and its newest reduction hold the same counters: 10 reductions, CRO 2 and gross
    // sales 500. That equality is what permits a rebuild. Reduction 9 is there so that picking the
    // latest one is really put to the test.
    Executa(
        {QStringLiteral("insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, IMPRESSORA, PASTA_ARQ_CRIPTOGRF_ECF)"
                        " values (1, 1, 3, 7, '%1')")
             .arg(sPasta),
         QStringLiteral("insert into FAT_IMPRESSORA_FISCAL (EMPRESA, REVENDA, IMPRESSORA, NUMERO_SERIE,"
                        " VAL_GRANDE_TOTAL_ECF, CREDUCOES_Z, NUM_CRO, VENDA_BRUTA) values (1, 1, 7, '%1', 1234.5, 10,"
                        " 2, 500)")
             .arg(SERIE),
         u"insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, IMPRESSORA, CREDUCOES_Z, DTA_REDUCAO, NUM_COO,"
         " NUM_CRO, VENDA_BRUTA) values (1, 1, 7, 9, '2024-06-08', 100, 2, 400)"_qs,
         u"insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, IMPRESSORA, CREDUCOES_Z, DTA_REDUCAO, NUM_COO,"
         " NUM_CRO, VENDA_BRUTA) values (1, 1, 7, 10, '2024-06-09', 150, 2, 500)"_qs});
  }
  // The name ends in the last four characters of the serial: BE0912345678 gives Imp_5678.txt.
  QString Arquivo() const { return sPasta + u"Imp_5678.txt"_qs; }
  // Replaces the whole file, ending each line with CR LF. Latin-1 maps one character to one byte,
  // so encrypted text comes back the same through Linhas(). A failed ASSERT leaves only this
  // helper, not the calling test.
  void Escreve(const QStringList& lLinhas)
  {
    QFile f(Arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& s : lLinhas)
      f.write(s.toLatin1() + "\r\n");
  }
  QStringList Linhas() const
  {
    QFile f(Arquivo());
    f.open(QIODevice::ReadOnly);
    QString s = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(s.endsWith(u"\r\n"_qs));
    // Drops the final line end, which would otherwise add an empty last element to the split and
    // upset the comparisons of whole lists.
    s.chop(2);
    return s.split(u"\r\n"_qs);
  }
  // The grand total is encrypted as 18 digits in cents: 1234.5 in the database becomes
  // 000000000000123450.
  static QString Total(const char* s) { return Utilitarios::Cript(QLatin1String(s)); }
  // Gives an empty string when nothing was shown, so a comparison fails normally instead of
  // calling last() on an empty list.
  QString UltimoAviso() const { return dialogo.Mensagens.isEmpty() ? QString() : dialogo.Mensagens.last().sMensagem; }

  // Removed with its contents when the fixture is destroyed. GoogleTest builds a new fixture for
  // each test, so no control file passes from one test to the next.
  QTemporaryDir pasta;
  QString sPasta;
};

} // namespace

TEST_F(ImpressoraFiscal, ArquivoCorretoPassa)
{
  Escreve({Utilitarios::Cript(SERIE), Total("000000000000123450"), MD5});
  EXPECT_TRUE(Funcoes().ImpressoraFiscalOK(u"3"_qs));
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
  // A desk without a printer row is refused silently; a desk number that is text reaches the
  // database as a value, never as SQL.
  EXPECT_FALSE(Funcoes().ImpressoraFiscalOK(u"4"_qs));
  bool bAceito = false;
  try {
    // Either a False or an exception passes here, since bAceito stays false when the call raises.
    // Only an accepted desk fails the test.
    bAceito = Funcoes().ImpressoraFiscalOK(u"3 or 1=1"_qs);
  } catch (const std::exception&) {
  }
  EXPECT_FALSE(bAceito);
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
}

TEST_F(ImpressoraFiscal, CadastroIncompletoEArquivoAusente)
{
  // The file is correct, so the refusal below can come only from the null grand total in the
  // printer's row.
  Escreve({Utilitarios::Cript(SERIE), Total("000000000000123450"), MD5});
  Executa({u"update FAT_IMPRESSORA_FISCAL set VAL_GRANDE_TOTAL_ECF = null"_qs});
  EXPECT_FALSE(Funcoes().ImpressoraFiscalOK(u"3"_qs));
  EXPECT_EQ(UltimoAviso(), "Verifique se os seguintes campos estão preenchidos no cadastro da sua impressora fiscal:"
                           "\r<Número de Série>, <Valor do grande total>, ou <Pasta do arq.criptografado  da "
                           "impr.fiscal-com \"\\\" no final.> \r do cadastro do seu caixa! ");
  EXPECT_EQ(dialogo.Mensagens.last().Tipo, mtWarning);
  // The row is made complete again before the file is deleted; otherwise the
  // incomplete-registration warning could stand in for error 2417.
  Executa({u"update FAT_IMPRESSORA_FISCAL set VAL_GRANDE_TOTAL_ECF = 1234.5"_qs});
  QFile::remove(Arquivo());
  EXPECT_FALSE(Funcoes().ImpressoraFiscalOK(u"3"_qs));
  EXPECT_TRUE(UltimoAviso().startsWith(u"[Erro 2417] Arquivo de controle com o nro. de série da impressora "
                                       "criptografado: ["_qs +
                                       Arquivo() + u"] \r"_qs));
}

TEST_F(ImpressoraFiscal, PrimeiraLinhaVaziaRecompoeOArquivo)
{
  // Counters and gross sales equal to the last Z reduction: rebuilt, and the next check passes.
  Escreve({QString(), Total("000000000000000001"), u"velho"_qs, u"linha 4"_qs});
  EXPECT_TRUE(Funcoes().ImpressoraFiscalOK(u"3"_qs));
  // Serial, grand total and MD5 are written anew from the database and the settings, while the
  // fourth line survives.
  EXPECT_EQ(Linhas(), QStringList({Utilitarios::Cript(SERIE), Total("000000000000123450"), MD5, u"linha 4"_qs}));
  EXPECT_TRUE(Funcoes().ImpressoraFiscalOK(u"3"_qs));
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
  EXPECT_FALSE(QDir(pasta.path()).entryList(QDir::Files).join(u',').contains(u"~"_qs));
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{u"Imp_5678.txt"_qs}) << "no file left beside it";

  // Another serial in line 1: refused.
  Escreve({Utilitarios::Cript(u"OUTRA5678"_qs), Total("000000000000123450"), MD5});
  // OUTRA5678 ends in the same four characters as the real serial, so both would use this file
  // name. Only the decrypted first line tells the printers apart.
  EXPECT_FALSE(Funcoes().ImpressoraFiscalOK(u"3"_qs));
  EXPECT_TRUE(UltimoAviso().startsWith(u"[Erro 2526] Série criptografada, lida do arquivo ["_qs + Arquivo() +
                                       u"] Série = [OUTRA5678] \r\nnão é igual à série da impressora fiscal que está "
                                       "sendo usada: [BE0912345678]"_qs));
}

TEST_F(ImpressoraFiscal, GrandeTotalDiferente)
{
  // The file says 999.99 where the database says 1234.50; serial and MD5 are right, so the grand
  // total alone decides.
  Escreve({Utilitarios::Cript(SERIE), Total("000000000000099999"), MD5});
  // The printer's CRO equals the last reduction's: refused.
  EXPECT_FALSE(Funcoes().ImpressoraFiscalOK(u"3"_qs));
  EXPECT_TRUE(UltimoAviso().startsWith(u"[Erro 2420] Valor da Grande Total (GT) criptografado, lido do arquivo ["_qs +
                                       Arquivo() +
                                       u"]  Valor = [000000000000099999] \rnão é igual ao valor da venda "
                                       "bruta da impressora fiscal que está sendo usada: [000000000000123450]"_qs));
  // The printer was restarted (CRO above the last reduction's): rebuilt.
  Executa({u"update FAT_IMPRESSORA_FISCAL set NUM_CRO = 3"_qs});
  // CRO 3 in the printer's row is now above the 2 of the last reduction, and the same wrong file
  // is rebuilt instead of refused.
  EXPECT_TRUE(Funcoes().ImpressoraFiscalOK(u"3"_qs));
  // value(1) yields an empty string when the line is missing, so a short file fails the comparison
  // without an index out of range.
  EXPECT_EQ(Linhas().value(1), Total("000000000000123450"));
}

TEST_F(ImpressoraFiscal, ReducaoZDoDiaEMD5)
{
  Escreve({Utilitarios::Cript(SERIE), Total("000000000000123450"), MD5});
  // This is the date of reduction 10, so even a fully correct file is refused.
  Apl().SetDataProcessamento(QDate(2024, 6, 9));
  EXPECT_FALSE(Funcoes().ImpressoraFiscalOK(u"3"_qs));
  EXPECT_EQ(UltimoAviso(), "Redução Z já foi emitida para o dia de hoje! Não será mais possível gerar novos DAV´s ou "
                           "Pré-vendas!");
  Apl().SetDataProcessamento(QDate(2024, 6, 10));

  // Another MD5: refused under the fiscal-printer rules, accepted without them.
  Escreve({Utilitarios::Cript(SERIE), Total("000000000000123450"), u"FFFF456789ABCDEF0123456789ABCDEF"_qs});
  EXPECT_FALSE(Funcoes().ImpressoraFiscalOK(u"3"_qs));
  EXPECT_TRUE(UltimoAviso().startsWith(u"[Erro 2625] Número do MD5 \r\n [FFFF456789ABCDEF0123456789ABCDEF], \r\n    "
                                       "        lido do arquivo \r\n ["_qs +
                                       Arquivo()));
  EXPECT_TRUE(UltimoAviso().contains(u"ArqDadosDesenv_AnexoX.txt"_qs));
  // The file still holds the other MD5; only the setting changes between the two calls.
  Apl().SetUsaPAFECF(false);
  EXPECT_TRUE(Funcoes().ImpressoraFiscalOK(u"3"_qs));
}

TEST_F(ImpressoraFiscal, UltimaReducaoERecomposicao)
{
  QDateTime dt;
  QString sZ, sCOO, sCRO, sVenda;
  Funcoes().RetornaDadosUltimaRedZOrvane(u"7"_qs, dt, sZ, sCOO, sCRO, sVenda);
  EXPECT_EQ(dt, QDateTime(QDate(2024, 6, 9), QTime(0, 0)));
  EXPECT_EQ(sZ, "10");
  EXPECT_EQ(sCOO, "150");
  EXPECT_EQ(sCRO, "2");
  // Compared as a number, so the decimals the database puts in the text do not matter.
  EXPECT_EQ(sVenda.toDouble(), 500);
  // A printer without reductions: zeros and the date 0.
  Funcoes().RetornaDadosUltimaRedZOrvane(u"8"_qs, dt, sZ, sCOO, sCRO, sVenda);
  // Day zero of the Delphi date type. The variables still held printer 7's values, so this also
  // shows that they are overwritten.
  EXPECT_EQ(dt.date(), QDate(1899, 12, 30));
  EXPECT_EQ(sZ + sCOO + sCRO + sVenda, "0000");
  // Printer 8 has no reductions, so the counters are compared with zeros. With "S" an empty fourth
  // argument allows the rebuild and "x" forbids it; with "V" the "x" is accepted because CRO 1 is
  // above 0. For printer 7, sales of 499 against 500 are enough to refuse.
  EXPECT_TRUE(Funcoes().PodeRecomporArquivoEcfSC(0, 0, 0, QString(), u"S"_qs, u"8"_qs));
  EXPECT_FALSE(Funcoes().PodeRecomporArquivoEcfSC(0, 0, 0, u"x"_qs, u"S"_qs, u"8"_qs));
  EXPECT_TRUE(Funcoes().PodeRecomporArquivoEcfSC(0, 1, 0, u"x"_qs, u"V"_qs, u"8"_qs));
  EXPECT_FALSE(Funcoes().PodeRecomporArquivoEcfSC(10, 2, 499, QString(), u"S"_qs, u"7"_qs));

  // The rebuild of a missing file raises; one of four lines keeps the fourth.
  EXPECT_ANY_THROW(Funcoes().AtualizaVendaBrutaEcf(sPasta, SERIE, 1));
  Escreve({u"um"_qs, u"dois"_qs, u"tres"_qs, u"quatro"_qs});
  Funcoes().AtualizaVendaBrutaEcf(sPasta, SERIE, 77.1);
  EXPECT_EQ(Linhas(), QStringList({u"um"_qs, Total("000000000000007710"), MD5, u"quatro"_qs}));
}

// The grand total the disk refuses (TLimiteDeArquivo, in a child process apart from the embedded
// database's threads) is not left cut short as if written: the update raises, and the control file
// stays as it was.
TEST_F(ImpressoraFiscal, TotalRecusadoPeloDiscoDeixaOArquivo)
{
  const QStringList lAnteriores{Utilitarios::Cript(SERIE), Total("000000000000123450"), MD5};
  Escreve(lAnteriores);
  // The child reports through its return value: 1 when the update raised, 0 when it returned as if
  // written. Its memory is not the parent's, so the file is examined from the parent afterwards.
  const int iResultado = EmFilhoComLimite(8, [this] {
    try {
      Funcoes().AtualizaVendaBrutaEcf(sPasta, SERIE, 77.1);
    } catch (const std::exception&) {
      return 1;
    }
    return 0;
  });
  EXPECT_EQ(iResultado, 1);
  EXPECT_EQ(Linhas(), lAnteriores);
  // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
  // found.
  EXPECT_EQ(QDir(sPasta).entryList(QDir::Files | QDir::Hidden), QStringList{u"Imp_5678.txt"_qs});
}

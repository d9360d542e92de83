// The download against the loopback distribution service with the documents a dealership
// meets: large and line-wrapped docZips, amounts the layout does not allow, NSU values of the
// layout's 15 digits, a value too long for its column, the CT-e taker given as the dispatcher,
// and the first download on the demo database.

#include "tests/modules/fiscal/DistribuicaoTeste.h"
#include "tests/support/BancoTeste.h"

#include "db/demo/BancoDemo.h"
#include "platform/Utilitarios.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using Distribuicao = DistribuicaoTeste;

// A summary of key sChave (another number of CHAVE_RESUMO's issuer) with its value vNF.
QByteArray Resumo(const QString& sChave, const QByteArray& baValor = "897.93")
{
  return DistribuicaoTeste::TrocaElemento(DistribuicaoTeste::ResumoNFe(sChave), "vNF", baValor);
}

// The document without that element.
QByteArray SemElemento(QByteArray ba, const char* sElemento)
{
  // Matches the start tag only when it has no attributes, then removes up to the end of the
  // closing tag. For "<vNF>1</vNF>" at the start of the text, i is 0, f is 6 and the closing tag
  // has 6 characters, so 12 are removed.
  const qsizetype i = ba.indexOf(QByteArray("<") + sElemento + ">");
  const QByteArray baFim = QByteArray("</") + sElemento + ">";
  const qsizetype f = ba.indexOf(baFim, i);
  // A sample without the element would make the "absent" cases pass for the wrong reason. EXPECT
  // is used because the fatal ASSERT macros need a function that returns void.
  EXPECT_TRUE(i >= 0 && f > i) << sElemento;
  return ba.remove(i, f + baFim.size() - i);
}

// The keys differ from CHAVE_RESUMO in the number, 003842118 and 003842119 against 003842117, so
// each gets a row of its own.
const QString CHAVE_RESUMO2 = QStringLiteral("31201010588201000105550010038421181838422178");
const QString CHAVE_RESUMO3 = QStringLiteral("31201010588201000105550010038421191838422178");

} // namespace

// Covers two forms of docZip that a reader can trip on: a very long text, and Base64 broken into
// lines. Both must be stored without an entry in the failure log.
TEST_F(Distribuicao, DocZipGrandeEEmLinhasGravados)
{
  // A document whose docZip is longer than 400 KB: the NF-e with a long comment before its root.
  QByteArray baGrande = NFeAcentuada();
  // The comment adds 317,440 characters, which Base64 turns into about 423,000, above the 409,600
  // checked below. A run of one letter would shrink to almost nothing if it were compressed, hence
  // ZipArmazenado instead of Zip.
  baGrande.insert(baGrande.indexOf("<nfeProc"), "<!-- " + QByteArray(310 * 1024, 'x') + " -->");
  const QString sGrande = ZipArmazenado(baGrande);
  ASSERT_GT(sGrande.size(), 400 * 1024);
  const QString sEmLinhas = ZipEmLinhas(ResumoNFe());
  ASSERT_TRUE(sEmLinhas.contains(u"\r\n"_qs));
  Responde(u"138"_qs, 2, {{1, u"resNFe_v1.01.xsd"_qs, sEmLinhas}, {2, u"procNFe_v4.00.xsd"_qs, sGrande}});

  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  EXPECT_EQ(NSUGravado(), 2);
  EXPECT_DOUBLE_EQ(
      Valor(QStringLiteral("select VAL_DOCUMENTO from FAT_NFE_DOWNLOAD where CHAVE_NFE = '%1'").arg(CHAVE_RESUMO))
          .toDouble(),
      897.93)
      << "the line-wrapped summary is read";
  EXPECT_EQ(Valor(QStringLiteral("select XML_NOTA from FAT_XMLNFE_RECEBIDO where CHAVE_NFE = '%1'").arg(CHAVE_NFE))
                .toString(),
            QString::fromUtf8(baGrande))
      << "the large document stored as received";
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD_FALHA"), 0);
}

// An amount outside the layout must not reach the column, whether as a rounded, cut or zero value.
// The document is refused, its key and the failure are kept, and the document after it is stored
// as usual.
TEST_F(Distribuicao, ValoresForaDoLayoutNaoSaoGravados)
{
  // vNF and vTPrest are decimals of 13 integer digits and 2 decimals, as the columns are, and
  // the layouts require them.
  const std::pair<const char*, QByteArray> casos[] = {
      {"exponent", "1e20"},    {"too many integer digits", "99999999999999999.99"},
      {"not a number", "nan"}, {"letters", "abc"},
      {"a sign", "-1.00"},     {"a decimal comma", "1,50"},
      {"infinity", "inf"},     {"fourteen integer digits", "12345678901234.00"},
      {"empty", ""},           {"absent", {}},
  };
  qint64 iNSU = 0;
  for (const auto& [sNome, baValor] : casos) {
    SCOPED_TRACE(sNome);
    Executa({u"delete from FAT_NFE_DOWNLOAD"_qs, u"delete from FAT_NFE_DOWNLOAD_FALHA"_qs});
    // The "absent" case holds a null byte array, which isNull() tells from the merely empty one:
    // the first drops the whole vNF element, the second keeps it with no text.
    const QByteArray baResumo =
        baValor.isNull() ? SemElemento(ResumoNFe(CHAVE_RESUMO), "vNF") : Resumo(CHAVE_RESUMO, baValor);
    Responde(u"138"_qs, iNSU + 2,
             {{iNSU + 1, u"resNFe_v1.01.xsd"_qs, Zip(baResumo)},
              {iNSU + 2, u"resNFe_v1.01.xsd"_qs, Zip(Resumo(CHAVE_RESUMO2))}});
    ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
    EXPECT_EQ(NSUGravado(), iNSU + 2) << "the document after it is stored";
    QSqlQuery q(con.Banco().Conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select VAL_DOCUMENTO, NRO_DOCUMENTO, NSU, NFE_DOWNLOAD from FAT_NFE_DOWNLOAD"
                                      " where CHAVE_NFE = '%1'")
                           .arg(CHAVE_RESUMO)));
    ASSERT_TRUE(q.next()) << "the key is kept, to ask for the document again";
    EXPECT_TRUE(q.value(0).isNull()) << "no value written: " << q.value(0).toString().toStdString();
    EXPECT_EQ(q.value(1).toInt(), 3842117);
    // The key's row takes the NSU of the refused item, not that of the good summary that follows
    // it.
    EXPECT_EQ(q.value(2).toLongLong(), iNSU + 1);
    EXPECT_TRUE(q.value(3).isNull());
    ASSERT_TRUE(q.exec(QStringLiteral("select NSU, CHAVE_NFE, MOTIVO from FAT_NFE_DOWNLOAD_FALHA")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), iNSU + 1);
    EXPECT_EQ(q.value(1).toString(), CHAVE_RESUMO);
    // The logged reason has to name the element at fault, also when that element is missing from
    // the document.
    EXPECT_TRUE(q.value(2).toString().contains(u"vNF"_qs)) << q.value(2).toString().toStdString();
    EXPECT_DOUBLE_EQ(
        Valor(QStringLiteral("select VAL_DOCUMENTO from FAT_NFE_DOWNLOAD where CHAVE_NFE = '%1'").arg(CHAVE_RESUMO2))
            .toDouble(),
        897.93);
    iNSU += 2;
  }

  // The largest value of the layout is stored exactly.
  Responde(u"138"_qs, iNSU + 1, {{iNSU + 1, u"resNFe_v1.01.xsd"_qs, Zip(Resumo(CHAVE_RESUMO3, "9999999999999.99"))}});
  ASSERT_TRUE(BaixaNFe());
  // The database converts the amount to text, so the comparison is made on the exact decimal
  // digits and not on a double.
  EXPECT_EQ(Valor(QStringLiteral("select cast(VAL_DOCUMENTO as varchar(20)) from FAT_NFE_DOWNLOAD"
                                 " where CHAVE_NFE = '%1'")
                      .arg(CHAVE_RESUMO3))
                .toString(),
            "9999999999999.99");

  // A CT-e whose service value does not fit, or that has none: its key kept, no document stored.
  const std::pair<const char*, QByteArray> conhecimentos[] = {
      {"exponent", TrocaElemento(CTeToma3(), "vTPrest", "1e20")},
      {"absent", SemElemento(CTeToma3(), "vTPrest")},
  };
  qint64 iNSUCTe = 40;
  for (const auto& [sNome, baCTe] : conhecimentos) {
    SCOPED_TRACE(sNome);
    ++iNSUCTe;
    Executa({u"delete from FAT_NFE_DOWNLOAD"_qs, u"delete from FAT_NFE_DOWNLOAD_FALHA"_qs});
    Responde(u"138"_qs, iNSUCTe, {{iNSUCTe, u"procCTe_v3.00.xsd"_qs, Zip(baCTe)}}, true);
    ASSERT_TRUE(BaixaCTe()) << sMotivo.toStdString();
    EXPECT_EQ(NSUGravado("FAT_CTE_DOWNLOAD"), iNSUCTe);
    EXPECT_EQ(Linhas("FAT_XMLNFE_RECEBIDO"), 0);
    EXPECT_TRUE(Valor(QStringLiteral("select VAL_DOCUMENTO from FAT_NFE_DOWNLOAD where CHAVE_NFE = '%1'").arg(CHAVE_CTE3))
                    .isNull());
    // One comparison covers the service, the NSU and the key of the failure, for example
    // "FAT_CTE_DOWNLOAD 41 " followed by the key in the first case. It also shows that CT-e
    // failures are logged under their own table name.
    EXPECT_EQ(Valor(u"select TABELA || ' ' || NSU || ' ' || CHAVE_NFE from FAT_NFE_DOWNLOAD_FALHA"_qs).toString(),
              QStringLiteral("FAT_CTE_DOWNLOAD %1 ").arg(iNSUCTe) + CHAVE_CTE3);
  }
}

// The value is far above 2,147,483,647, so a 32-bit step anywhere between the answer, the database
// and the next request would change it and fail a check.
TEST_F(Distribuicao, NSUDeQuinzeDigitos)
{
  const qint64 iNSU = 987654321012345;
  Responde(u"138"_qs, iNSU, {{iNSU, u"resNFe_v1.01.xsd"_qs, Zip(ResumoNFe())}});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  EXPECT_EQ(NSUGravado(), iNSU);
  EXPECT_EQ(Valor(u"select NSU from FAT_NFE_DOWNLOAD"_qs).toLongLong(), iNSU);

  Responde(u"137"_qs, iNSU, {});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  EXPECT_EQ(sStatus, "137");
  EXPECT_TRUE(servidor.Pedidos.last().baCorpo.contains("<ultNSU>987654321012345</ultNSU>"))
      << "the next request starts after it";

  // A download again from an earlier point of 15 digits, through the client module.
  PassaUmaHora();
  // Five below the stored value gives 987654321012340. The last digits show that the argument
  // reaches the request without rounding.
  ASSERT_TRUE(BaixaNFe(iNSU - 5)) << sMotivo.toStdString();
  EXPECT_TRUE(servidor.Pedidos.last().baCorpo.contains("<ultNSU>987654321012340</ultNSU>"))
      << servidor.Pedidos.last().baCorpo.toStdString();
  EXPECT_EQ(NSUGravado(), iNSU);
}

// The summary is readable, but the database cannot hold its name of 150 letters. The call has to
// report this through its result and its reason, without letting an exception out and without
// giving up the rest of the batch.
TEST_F(Distribuicao, ValorMaiorQueAColunaFalhaComORegistro)
{
  // RAZAO_SOCIAL holds 100 characters.
  Responde(u"138"_qs, 2,
           {{1, u"resNFe_v1.01.xsd"_qs, Zip(TrocaElemento(ResumoNFe(), "xNome", QByteArray(150, 'A')))},
            {2, u"resNFe_v1.01.xsd"_qs, Zip(Resumo(CHAVE_RESUMO2))}});
  // Starting from true means that the EXPECT_FALSE below passes only if the call really returned
  // false; after an exception the variable would still be true.
  bool bOk = true;
  EXPECT_NO_THROW(bOk = BaixaNFe());
  EXPECT_FALSE(bOk);
  // The status stays that of the service, which did answer with documents. Only the result and the
  // reason tell that storing one of them failed.
  EXPECT_EQ(sStatus, "138");
  EXPECT_TRUE(sMotivo.contains(u"NSU 000000000000001"_qs)) << sMotivo.toStdString();
  EXPECT_EQ(Valor(u"select NSU from FAT_NFE_DOWNLOAD_FALHA"_qs).toLongLong(), 1) << "the document is logged";
  // The condition on the name leaves out a row that was kept for the refused document with its key
  // alone.
  EXPECT_EQ(Valor(u"select count(*) from FAT_NFE_DOWNLOAD where RAZAO_SOCIAL is not null"_qs).toInt(), 1)
      << "the next document is stored";
  EXPECT_EQ(NSUGravado(), 2);
  QCoreApplication::processEvents();
  ASSERT_EQ(dialogo.Mensagens.size(), 1) << "the user is told once";
  EXPECT_TRUE(dialogo.Mensagens[0].sMensagem.contains(u"NSU 000000000000001"_qs));
}

TEST_F(Distribuicao, DocumentoRecusadoNaoDeixaMetadeDasLinhas)
{
  // The database refuses the received document's row, after its FAT_NFE_DOWNLOAD row was
  // written: none of the document's rows stays, in a transaction of the call's own or in the
  // caller's.
  Executa({QStringLiteral("alter table FAT_XMLNFE_RECEBIDO add constraint CK_TESTE_CHAVE check (CHAVE_NFE <> '%1')")
               .arg(CHAVE_NFE)});
  Responde(u"138"_qs, 2,
           {{1, u"procNFe_v4.00.xsd"_qs, Zip(NFeAcentuada())}, {2, u"resNFe_v1.01.xsd"_qs, Zip(ResumoNFe())}});
  for (const bool bTransacaoDoChamador : {false, true}) {
    SCOPED_TRACE(bTransacaoDoChamador ? "the caller's transaction" : "the call's own transactions");
    // Clearing GER_NUMERADOR also clears the stored NSU, so the second round starts from the
    // beginning. It removes the counter of received documents too, which the check for an unused
    // number depends on.
    Executa({u"delete from FAT_NFE_DOWNLOAD"_qs, u"delete from FAT_NFE_DOWNLOAD_FALHA"_qs,
             u"delete from GER_NUMERADOR"_qs});
    if (bTransacaoDoChamador)
      ASSERT_TRUE(con.Conexao().IniciaTransacao());
    EXPECT_FALSE(BaixaNFe());
    EXPECT_TRUE(sMotivo.contains(u"CK_TESTE_CHAVE"_qs)) << sMotivo.toStdString();
    if (bTransacaoDoChamador) {
      // The failed document has to be undone alone: rolling back or committing the whole
      // transaction would also decide over work of the caller.
      EXPECT_TRUE(con.Conexao().EmTransacao()) << "the caller's transaction stays the caller's";
      ASSERT_TRUE(con.Conexao().ComitaTransacao());
    }
    QSqlQuery q(con.Banco().Conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select NFE_DOWNLOAD, VAL_DOCUMENTO, RAZAO_SOCIAL, NSU from FAT_NFE_DOWNLOAD"
                                      " where CHAVE_NFE = '%1'")
                           .arg(CHAVE_NFE)));
    ASSERT_TRUE(q.next()) << "the row of the key, to ask for the document again";
    EXPECT_TRUE(q.value(0).isNull()) << "not marked as downloaded";
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_TRUE(q.value(2).isNull());
    // This row was written after the undo. It holds the key and the NSU of the refused item, 1,
    // with none of the document's values.
    EXPECT_EQ(q.value(3).toLongLong(), 1);
    EXPECT_EQ(Linhas("FAT_XMLNFE_RECEBIDO"), 0);
    EXPECT_EQ(Valor(u"select count(*) from GER_NUMERADOR where TABELA = 'FAT_XMLNFE_RECEBIDO'"_qs).toInt(), 0)
        << "no number drawn for it";
    EXPECT_EQ(Valor(u"select NSU from FAT_NFE_DOWNLOAD_FALHA"_qs).toLongLong(), 1);
    EXPECT_DOUBLE_EQ(
        Valor(QStringLiteral("select VAL_DOCUMENTO from FAT_NFE_DOWNLOAD where CHAVE_NFE = '%1'").arg(CHAVE_RESUMO))
            .toDouble(),
        897.93)
        << "the next document is stored";
    EXPECT_EQ(NSUGravado(), 2);
  }
}

// The stored NSU is a row of GER_NUMERADOR, so this constraint blocks the step after the
// documents. A batch without rows to write must still report that its NSU could not be stored.
TEST_F(Distribuicao, NSUQueOBancoRecusaFalhaComOMotivo)
{
  // The database takes no NSU from 1000 on.
  Executa({u"alter table GER_NUMERADOR add constraint CK_TESTE_NSU check (PROXIMO_NUMERO < 1000)"_qs});
  const std::pair<const char*, QList<TItemLote>> casos[] = {
      {"a batch of no document", {}},
      {"a batch of events", {{5000, u"resEvento_v1.01.xsd"_qs, Zip(ResumoEvento())}}},
  };
  for (const auto& [sNome, lItens] : casos) {
    SCOPED_TRACE(sNome);
    Responde(u"138"_qs, 5000, lItens, false, 5001);
    bool bOk = true;
    EXPECT_NO_THROW(bOk = BaixaNFe());
    EXPECT_FALSE(bOk);
    EXPECT_EQ(sStatus, "138");
    EXPECT_TRUE(sMotivo.contains(u"CK_TESTE_NSU"_qs)) << sMotivo.toStdString();
    // The stored NSU stays at 0, so the next call asks for the same batch again instead of losing
    // it.
    EXPECT_EQ(NSUGravado(), 0);
  }
}

// The taker can also be given by its role in the transport. The CNPJ to compare is then the
// dispatcher's, and the filter keeps or skips the CT-e by it.
TEST_F(Distribuicao, ConhecimentoPeloExpedidor)
{
  // The number in this key is 791, so the two CT-e have different keys and the single row expected
  // below cannot be the result of one replacing the other.
  const QString sChaveAlheia = u"24210231626841000132570010000007911746401259"_qs;
  Responde(u"138"_qs, 52,
           {{51, u"procCTe_v3.00.xsd"_qs, Zip(CTeExpedidor(CNPJ_REVENDA, CHAVE_CTE3))},
            {52, u"procCTe_v3.00.xsd"_qs, Zip(CTeExpedidor(u"11222333000181"_qs, sChaveAlheia))}},
           true);
  ASSERT_TRUE(BaixaCTe()) << sMotivo.toStdString();
  EXPECT_EQ(NSUGravado("FAT_CTE_DOWNLOAD"), 52);
  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.exec(u"select CHAVE_NFE, CNPJ_DESTINATARIO from FAT_XMLNFE_RECEBIDO"_qs));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), CHAVE_CTE3);
  EXPECT_EQ(q.value(1).toLongLong(), 27373722000148LL) << "the dispatcher is the taker";
  EXPECT_FALSE(q.next()) << "a CT-e whose dispatcher is another company is not the dealership's";
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), 1);
}

// The counter stands at 2, a sequence already in use. Drawing again must not merely try the next
// number: the expected 41 is one above the highest row, 40, although 3 is free.
TEST_F(Distribuicao, NumeroOcupadoSorteadoDeNovo)
{
  // The counter of the received documents is behind the rows already there.
  Executa({u"insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE) values (1, 'A')"_qs,
           u"insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE) values (2, 'B')"_qs,
           u"insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE) values (40, 'C')"_qs,
           u"insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
           " values (1, 1, 'SEQUENCIA', 'FAT_XMLNFE_RECEBIDO', 2)"_qs});
  Responde(u"138"_qs, 2, {{2, u"procNFe_v4.00.xsd"_qs, Zip(NFeAcentuada())}});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  EXPECT_EQ(
      Valor(QStringLiteral("select SEQUENCIA from FAT_XMLNFE_RECEBIDO where CHAVE_NFE = '%1'").arg(CHAVE_NFE)).toInt(),
      41);
}

// The first download on the demo database as the main command builds it.
TEST(DistribuicaoDemonstracao, PrimeiroDownloadGrava)
{
  QTemporaryDir dir;
  // The folder lies inside the temporary directory, which removes itself with its contents when
  // the test ends.
  const QString sPasta = dir.filePath(u"demo"_qs);
  QString sErro;
  ASSERT_TRUE(CriaPastaDemo(sPasta, &sErro, CopiaModeloBanco)) << sErro.toStdString();
  const QString sRet = DistribuicaoTeste::Retorno(
      u"138"_qs, 1, {{1, u"procNFe_v4.00.xsd"_qs, DistribuicaoTeste::Zip(DistribuicaoTeste::NFeAcentuada())}});
  QString sMotivo;
  EXPECT_TRUE(BaixaNaDemonstracao(sPasta, sRet, sMotivo)) << sMotivo.toStdString();
  EXPECT_EQ(
      LinhaDemonstracao(
          sPasta, QStringLiteral("select SEQUENCIA from FAT_XMLNFE_RECEBIDO where CHAVE_NFE = '%1'").arg(CHAVE_NFE)),
      QStringList{u"8"_qs})
      << "stored after the demo's seven documents";
}

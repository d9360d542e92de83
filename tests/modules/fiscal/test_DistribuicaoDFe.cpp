// The download of NF-e and CT-e documents on a real database against the loopback fiscal
// service: the rows, the NSU, re-delivery, the filters, the failures, and the updater's search
// finding what was stored.

#include "tests/modules/fiscal/DistribuicaoTeste.h"

#include "db/ClientDataSet.h"
#include "modules/fiscal/LeituraNota.h"
#include "updater/BuscaNotas.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace {

using Distribuicao = DistribuicaoTeste;

// QVariant turns a byte array into text as UTF-8, so the comparison with the sample holds whether
// the driver returns the blob as text or as bytes.
QString TextoBlob(const QVariant& v) { return v.toString(); }

} // namespace

// One batch holds three kinds of item so that their effects can be told apart: the summary leaves
// a row, the whole NF-e leaves a row and a received document, and the event leaves neither.
TEST_F(Distribuicao, LoteGravadoComNSUEDocumentoOriginal)
{
  // The second argument is the ultNSU of the answer; each item then carries its own NSU, its
  // schema name and its packed text. The schema name matters as much as the text: a summary sent
  // under the procNFe schema is refused, as DocumentoIlegivelRegistradoEPulado shows.
  Responde(u"138"_qs, 3,
           {{1, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe())},
            {2, u"procNFe_v4.00.xsd"_qs, Zip(NFeAcentuada())},
            {3, u"resEvento_v1.01.xsd"_qs, Zip(ResumoEvento())}});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  EXPECT_EQ(sStatus, "138");
  EXPECT_EQ(sMotivo, "Documento(s) localizado(s)");
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_TRUE(servidor.Pedidos[0].baCorpo.contains("<ultNSU>000000000000000</ultNSU>")) << "first call: NSU 0";
  EXPECT_EQ(NSUGravado(), 3) << "the last item's NSU";

  // The summary: no NFE_DOWNLOAD, values of the summary.
  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.exec(QStringLiteral("select NRO_DOCUMENTO, SERIE_DOCUMENTO, VAL_DOCUMENTO, DT_EMISSAO, STATUS_DOCTO,"
                                    " CNPJ_EMITENTE, IE_EMITENTE, RAZAO_SOCIAL, NSU, NFE_DOWNLOAD,"
                                    " COD_MODELO_NF_USOFISCAL from FAT_NFE_DOWNLOAD where EMPRESA = 1 and REVENDA = 1"
                                    " and CHAVE_NFE = '%1'")
                         .arg(CHAVE_RESUMO)));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 3842117);
  EXPECT_EQ(q.value(1).toInt(), 1);
  EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 897.93);
  EXPECT_EQ(q.value(3).toDateTime(), QDateTime(QDate(2020, 10, 6), QTime(0, 0)));
  EXPECT_EQ(q.value(4).toString(), "1");
  EXPECT_EQ(q.value(5).toString(), "10588201000105");
  // The state registration is compared as text because its leading zeros are part of it; a numeric
  // column or conversion would give 11182040063.
  EXPECT_EQ(q.value(6).toString(), "0011182040063");
  EXPECT_EQ(q.value(7).toString(), "ZAP GRAFICA E EDITORA EIRELI");
  EXPECT_EQ(q.value(8).toLongLong(), 1);
  // A null here means that only the key and the summary are known. The mark becomes S when the
  // whole document of that key has been stored.
  EXPECT_TRUE(q.value(9).isNull());
  // The model stays null for an NF-e, while the CT-e test expects 57 in the same column.
  EXPECT_TRUE(q.value(10).isNull());

  // The whole NF-e: marked downloaded, and its document stored as received.
  ASSERT_TRUE(q.exec(QStringLiteral("select NRO_DOCUMENTO, SERIE_DOCUMENTO, VAL_DOCUMENTO, RAZAO_SOCIAL, NSU,"
                                    " NFE_DOWNLOAD, CNPJ_EMITENTE from FAT_NFE_DOWNLOAD where CHAVE_NFE = '%1'")
                         .arg(CHAVE_NFE)));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 46320);
  EXPECT_EQ(q.value(1).toInt(), 1);
  EXPECT_GT(q.value(2).toDouble(), 0);
  // Either spelling of the name passes in this column. The accents are checked strictly on the
  // stored document further down.
  EXPECT_TRUE(q.value(3).toString().contains(QStringLiteral("SOLUÇÕES")) ||
              q.value(3).toString().contains(QStringLiteral("SOLUCOES")));
  // The row keeps the NSU of its own item, 2, and not the 3 that the batch ends with.
  EXPECT_EQ(q.value(4).toLongLong(), 2);
  EXPECT_EQ(q.value(5).toString().trimmed(), "S");
  EXPECT_EQ(q.value(6).toString(), "06117473000150");
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), 2) << "the event summary only moves the NSU";

  // The query has no condition on purpose: together with the last check of this test it proves
  // that the summary and the event left no received document.
  ASSERT_TRUE(q.exec(QStringLiteral("select SEQUENCIA, CNPJ_EMISSOR, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                                    " DTA_EMISSAO, CNPJ_DESTINATARIO, CONHECIMENTO_FRETE, XML_NOTA"
                                    " from FAT_XMLNFE_RECEBIDO")));
  ASSERT_TRUE(q.next());
  EXPECT_GT(q.value(0).toInt(), 0);
  // The CNPJ columns of this table are compared as numbers, so 06117473000150 loses its leading
  // zero, whereas FAT_NFE_DOWNLOAD gives the same CNPJ as text with the zero.
  EXPECT_EQ(q.value(1).toLongLong(), 6117473000150LL);
  EXPECT_EQ(q.value(2).toInt(), 46320);
  EXPECT_EQ(q.value(3).toInt(), 1);
  EXPECT_TRUE(q.value(4).toDate().isValid());
  EXPECT_EQ(q.value(5).toLongLong(), 27373722000148LL);
  // N marks an NF-e and S a freight document. The updater's search relies on this flag to leave
  // CT-e documents out.
  EXPECT_EQ(q.value(6).toString().trimmed(), "N");
  EXPECT_EQ(TextoBlob(q.value(7)), QString::fromUtf8(NFeAcentuada())) << "the document exactly as received";
  EXPECT_FALSE(q.next());
}

// Follows one document from the download to the updater: the search has to find it through an
// invoice with the same access key, and the text read back has to parse into the same note.
TEST_F(Distribuicao, BuscaDoAtualizadorEncontraODocumento)
{
  Responde(u"138"_qs, 2, {{2, u"procNFe_v4.00.xsd"_qs, Zip(NFeAcentuada())}});
  ASSERT_TRUE(BaixaNFe());
  // The download does not create invoices, so the test adds the one the search is to match. The
  // link is NFE_CHAVE_ACESSO, which holds the key of the document just stored.
  Executa({u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO) values ('E01')"_qs,
           QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                          " TIPO_TRANSACAO, CONTADOR, STATUS, NFE_CHAVE_ACESSO) values (1, 1, 46320, '1', 'E01', 1,"
                          " 'F', '%1')")
               .arg(CHAVE_NFE)});
  TFiltroBusca filtro;
  filtro.Empresa = 1;
  filtro.Revenda = 1;
  QString sErro;
  auto cds = AbreConsulta(con.Conexao(), SQLBuscaNotas(filtro, u"INTERBASE"_qs), &sErro);
  ASSERT_TRUE(cds) << sErro.toStdString();
  ASSERT_EQ(cds->RecordCount(), 1);
  // The run reads the document of the row found by its sequence.
  const qint64 iSequencia = cds->FieldByName(u"SEQUENCIA"_qs)->AsInteger();
  // The reader takes a list of sequences and its result is looked up by sequence. A sequence that
  // was not read would give an empty text here and fail the comparison below.
  const QString sXml = TLeitorDocumentos(con.Conexao()).Le({iSequencia}).value(iSequencia);
  EXPECT_EQ(sXml, QString::fromUtf8(NFeAcentuada()));
  TDadosNotaRecebida nota;
  QString sErroNota;
  ASSERT_TRUE(LeNotaRecebida(sXml, nota, sErroNota)) << sErroNota.toStdString();
  EXPECT_EQ(nota.iNumero, 46320);
  EXPECT_EQ(nota.sCnpjEmitente, "06117473000150");
}

// The key identifies a document, however often and in whatever form it is delivered. A second
// delivery updates the existing rows instead of adding others, and asking from an earlier point
// does not move the stored NSU back.
TEST_F(Distribuicao, NovaEntregaSemDuplicar)
{
  // The summary and the whole document share one key within the same batch, so the second item
  // meets the row that the first has just written.
  const QList<TItemLote> lote{{5, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe(CHAVE_NFE, u"06117473000150"_qs))},
                              {6, u"procNFe_v4.00.xsd"_qs, Zip(NFeAcentuada())}};
  Responde(u"138"_qs, 6, lote);
  ASSERT_TRUE(BaixaNFe());
  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.exec(QStringLiteral("select NFE_DOWNLOAD, STATUS_DOCTO, VAL_DOCUMENTO, NSU from FAT_NFE_DOWNLOAD"
                                    " where CHAVE_NFE = '%1'")
                         .arg(CHAVE_NFE)));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString().trimmed(), "S") << "the whole document marks the summary's row";
  // The sample NF-e's own vNF is 84.90, so 897.93 can only come from the summary. A row that
  // already has its values is marked and given the new NSU, but not filled again.
  EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 897.93) << "the other columns keep the summary's values";
  EXPECT_EQ(q.value(3).toLongLong(), 6);
  EXPECT_EQ(NSUGravado(), 6);

  // A re-download from an earlier NSU: the same rows, the NSU of the rows updated, the stored NSU kept.
  Responde(u"138"_qs, 6, {{4, u"procNFe_v4.00.xsd"_qs, Zip(NFeAcentuada())}});
  // The argument replaces the stored NSU, 6, as the starting point of this call. The item
  // delivered has NSU 4, so the row goes from 6 back to 4 while the stored NSU stays at 6.
  ASSERT_TRUE(BaixaNFe(3));
  EXPECT_TRUE(servidor.Pedidos.last().baCorpo.contains("<ultNSU>000000000000003</ultNSU>"));
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), 1);
  EXPECT_EQ(Linhas("FAT_XMLNFE_RECEBIDO"), 1);
  EXPECT_EQ(Valor(u"select NSU from FAT_NFE_DOWNLOAD"_qs).toLongLong(), 4);
  EXPECT_EQ(NSUGravado(), 6) << "the stored NSU never goes back";
}

// The stored NSU is the point from which the next call resumes. It advances on an answer of the
// service, even one without documents, and stays put when the request fails or is not sent.
TEST_F(Distribuicao, SemDocumentosOuFalhaNadaGravado)
{
  Responde(u"138"_qs, 7, {{7, u"resEvento_v1.01.xsd"_qs, Zip(ResumoEvento())}});
  ASSERT_TRUE(BaixaNFe());
  EXPECT_EQ(NSUGravado(), 7) << "a batch of events only moves the NSU";

  // Status 137 counts as success: the call returns true, and the stored NSU goes from 7 to the 9
  // of the answer although no item has that NSU.
  Responde(u"137"_qs, 9, {});
  EXPECT_TRUE(BaixaNFe());
  EXPECT_EQ(sStatus, "137");
  EXPECT_EQ(sMotivo, "Nenhum documento localizado");
  EXPECT_EQ(NSUGravado(), 9) << "nothing more: no document lies before the answer's ultNSU";

  // After an answer 137 the service expects a client to wait an hour before asking again, so the
  // tests move the time on before the next call.
  PassaUmaHora();
  resposta = TRespostaFiscal{500, "erro interno", "text/plain"};
  EXPECT_FALSE(BaixaNFe()) << "a failed request";
  // 9000 is the status reported when there is no answer of the service to take one from. The HTTP
  // failure here and the missing certificate below both end with it.
  EXPECT_EQ(sStatus, "9000");
  EXPECT_TRUE(sMotivo.startsWith(QStringLiteral("Erro ao executar módulo [TrovDmsNfeCon]]: ")));

  // The count is taken before the call so that the comparison afterwards proves that the
  // certificate is checked before a request goes out.
  const int iPedidos = servidor.Pedidos.size();
  Apl().SetPathCertificado(QString());
  EXPECT_FALSE(BaixaNFe());
  EXPECT_EQ(sStatus, "9000");
  EXPECT_TRUE(sMotivo.contains(QStringLiteral("Certificado digital não configurado")));
  EXPECT_EQ(servidor.Pedidos.size(), iPedidos) << "nothing is sent without the client certificate";
  // Both failures leave the 9 of the last good answer, so the next download resumes there and
  // skips nothing.
  EXPECT_EQ(NSUGravado(), 9);
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD") + Linhas("FAT_XMLNFE_RECEBIDO"), 0);
}

// Each unreadable item is placed between two good summaries. The download must store both
// neighbours, log the bad item, tell the user once and move the NSU past it; otherwise one bad
// document would stop every later download at the same point.
TEST_F(Distribuicao, DocumentoIlegivelRegistradoEPulado)
{
  // These 17,825,792 blanks pack into a small docZip, so the size of the packed text gives no
  // warning. The document has to be refused for what it unpacks to.
  const QByteArray baBomba(17 * 1024 * 1024, ' ');
  // An access key holds the series in digits 23 to 25 and the number in digits 26 to 34. Here they
  // are 001 and 003842118; in the next key the number is 003842119, which is the iNumero expected
  // in the last case.
  const QString sOutraChave = u"31201010588201000105550010038421181838422178"_qs;
  const QString sTerceiraChave = u"31201010588201000105550010038421191838422178"_qs;
  struct TCaso
  {
    const char* sNome;
    TItemLote item;
    QString sChave; // the key the download could read from it, if any
    int iNumero = 0; // the number that key gives
  };
  // The NSU of each item is a placeholder that the loop fills in. The first five cases give no
  // usable key, so only a log entry can remain of them; in the last two the key can be read
  // although the document is refused.
  const TCaso casos[] = {
      {"a gzip bomb", {0, u"procNFe_v4.00.xsd"_qs, Zip(baBomba)}, {}},
      {"Base64 that is not", {0, u"resNFe_v1.00.xsd"_qs, u"bm9v*YmFzZTY0"_qs}, {}},
      {"a summary whose key is not 44 digits", {0, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe(u"3120101058"_qs))}, {}},
      {"a whole NF-e that is a summary", {0, u"procNFe_v4.00.xsd"_qs, Zip(ResumoNFe())}, {}},
      {"a DOCTYPE", {0, u"resNFe_v1.00.xsd"_qs, Zip("<!DOCTYPE r [<!ENTITY e \"x\">]><resNFe>&e;</resNFe>")}, {}},
      {"a whole NF-e the reader refuses",
       {0, u"procNFe_v4.00.xsd"_qs, Zip(TrocaElemento(NFeAcentuada(), "vNF", "84,90"))},
       CHAVE_NFE,
       46320},
      {"a summary with an element where a text goes",
       {0, u"resNFe_v1.00.xsd"_qs, Zip(TrocaElemento(ResumoNFe(sTerceiraChave), "xNome", "<b>ZAP</b>"))},
       sTerceiraChave,
       3842119},
  };
  // Each round uses three NSU values: the first has 11, 12 and 13, with the bad item at 12, and
  // the second starts from 13. The values have to rise because the stored NSU is carried from one
  // round to the next.
  qint64 iNSU = 10;
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.sNome);
    // The rows are counted per case, so both tables start empty. FAT_XMLNFE_RECEBIDO is not
    // cleared, which lets the check after the loop cover all the cases at once.
    Executa({u"delete from FAT_NFE_DOWNLOAD"_qs, u"delete from FAT_NFE_DOWNLOAD_FALHA"_qs});
    dialogo.Mensagens.clear();
    TItemLote ruim = c.item;
    ruim.iNSU = iNSU + 2;
    Responde(u"138"_qs, iNSU + 3,
             {{iNSU + 1, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe())},
              ruim,
              {iNSU + 3, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe(sOutraChave))}});
    // A document that cannot be read does not make the call fail. This differs from a document the
    // database refuses, for which the call returns false.
    EXPECT_TRUE(BaixaNFe()) << sMotivo.toStdString();
    EXPECT_EQ(sStatus, "138");
    EXPECT_EQ(NSUGravado(), iNSU + 3) << "the download goes past it";
    // The two neighbours give two rows. A bad item with a readable key adds a third that holds the
    // key for a later request.
    EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), c.sChave.isEmpty() ? 2 : 3) << "the documents around it are stored";
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from FAT_NFE_DOWNLOAD where CHAVE_NFE = '%1'").arg(sOutraChave))
                  .toInt(),
              1);
    QSqlQuery q(con.Banco().Conexao());
    ASSERT_TRUE(q.exec(u"select NSU, SCHEMA_DOC, CHAVE_NFE, MOTIVO, DTA_REGISTRO from FAT_NFE_DOWNLOAD_FALHA"
                       " where EMPRESA = 1 and REVENDA = 1 and TABELA = 'FAT_NFE_DOWNLOAD'"_qs));
    ASSERT_TRUE(q.next()) << "the document is logged";
    EXPECT_EQ(q.value(0).toLongLong(), iNSU + 2);
    EXPECT_EQ(q.value(1).toString(), ruim.sSchema);
    // A null key in the log reads as an empty string, which equals the empty sChave of the cases
    // without a key.
    EXPECT_EQ(q.value(2).toString(), c.sChave);
    EXPECT_FALSE(q.value(3).toString().isEmpty());
    EXPECT_TRUE(q.value(4).toDateTime().isValid());
    EXPECT_FALSE(q.next());
    if (!c.sChave.isEmpty()) {
      ASSERT_TRUE(q.exec(QStringLiteral("select NSU, NFE_DOWNLOAD, VAL_DOCUMENTO, NRO_DOCUMENTO from FAT_NFE_DOWNLOAD"
                                        " where CHAVE_NFE = '%1'")
                             .arg(c.sChave)));
      ASSERT_TRUE(q.next()) << "the key is kept, to ask for the document again";
      EXPECT_EQ(q.value(0).toLongLong(), iNSU + 2);
      EXPECT_TRUE(q.value(1).isNull()) << "not marked as downloaded";
      EXPECT_TRUE(q.value(2).isNull());
      // The number is known even though the document was refused, because it is taken from the
      // key: 46320 for the NF-e and 3842119 for the summary.
      EXPECT_EQ(q.value(3).toInt(), c.iNumero);
    }
    // Pending events run first, so that a message queued during the download has reached the
    // dialog before it is counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogo.Mensagens.size(), 1) << "the user is told once what was left out";
    // The message gives the NSU padded to 15 digits, such as NSU 000000000000012 in the first
    // round.
    EXPECT_TRUE(dialogo.Mensagens[0].sMensagem.contains(QStringLiteral("NSU %1").arg(iNSU + 2, 15, 10, QChar(u'0'))));

    // The next call does not meet it again.
    Responde(u"137"_qs, iNSU + 3, {});
    EXPECT_TRUE(BaixaNFe());
    EXPECT_TRUE(servidor.Pedidos.last().baCorpo.contains(
        QStringLiteral("<ultNSU>%1</ultNSU>").arg(iNSU + 3, 15, 10, QChar(u'0')).toLatin1()));
    PassaUmaHora();
    iNSU += 3;
  }
  EXPECT_EQ(Linhas("FAT_XMLNFE_RECEBIDO"), 0);
}

// A logged failure stays open until a document at least as complete as the refused one arrives. A
// refused summary is resolved by the whole document, but a refused whole document is not resolved
// by a summary.
TEST_F(Distribuicao, DocumentoPedidoDeNovoCompletaALinhaEResolveAFalha)
{
  // Joins both resolution columns into one text, so a single comparison shows that they change
  // together: "aberta|sem data" while the failure is open, "9|com data" once NSU 9 has resolved
  // it.
  const auto Falha = [this] {
    return Valor(QStringLiteral("select coalesce(cast(NSU_RESOLUCAO as varchar(20)), 'aberta') || '|' ||"
                                " iif(DTA_RESOLUCAO is null, 'sem data', 'com data') from FAT_NFE_DOWNLOAD_FALHA"
                                " where CHAVE_NFE = '%1'")
                     .arg(CHAVE_NFE))
        .toString();
  };
  QSqlQuery q(con.Banco().Conexao());
  const QString sLinha = QStringLiteral("select VAL_DOCUMENTO, DT_EMISSAO, STATUS_DOCTO, CNPJ_EMITENTE, IE_EMITENTE,"
                                        " RAZAO_SOCIAL, NSU, NFE_DOWNLOAD from FAT_NFE_DOWNLOAD where CHAVE_NFE = '%1'")
                             .arg(CHAVE_NFE);

  // A summary of the key the reader refuses: the key's row and the failure.
  Responde(u"138"_qs, 5,
           {{5, u"resNFe_v1.00.xsd"_qs,
             Zip(TrocaElemento(ResumoNFe(CHAVE_NFE, u"06117473000150"_qs), "xNome", "<b>UNIMAKE</b>"))}});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  ASSERT_TRUE(q.exec(sLinha) && q.next());
  // Only xNome was spoiled and the summary's vNF is readable, yet the amount is null: values are
  // not taken from a document that was refused in part.
  EXPECT_TRUE(q.value(0).isNull());
  EXPECT_EQ(Falha(), "aberta|sem data");

  // The whole document of that key, asked for again: its row filled from the document (the
  // sample's vNF, dhEmi, emit), marked downloaded, and the failure resolved by its NSU.
  Responde(u"138"_qs, 9, {{9, u"procNFe_v4.00.xsd"_qs, Zip(NFeAcentuada())}});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  ASSERT_TRUE(q.exec(sLinha) && q.next());
  // The row had only its key, so here the whole document does fill the columns. In
  // NovaEntregaSemDuplicar the summary had filled them already and its values stay.
  EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 84.90);
  EXPECT_EQ(q.value(1).toDateTime().date(), QDate(2017, 7, 12));
  EXPECT_EQ(q.value(2).toString(), "1");
  EXPECT_EQ(q.value(3).toString(), "06117473000150");
  EXPECT_EQ(q.value(4).toString(), "9032000301");
  EXPECT_TRUE(q.value(5).toString() == QStringLiteral("UNIMAKE SOLUÇÕES CORPORATIVAS LTDA") ||
              q.value(5).toString() == u"UNIMAKE SOLUCOES CORPORATIVAS LTDA"_qs)
      << q.value(5).toString().toStdString();
  EXPECT_EQ(q.value(6).toLongLong(), 9);
  EXPECT_EQ(q.value(7).toString().trimmed(), "S");
  EXPECT_EQ(Linhas("FAT_XMLNFE_RECEBIDO"), 1);
  EXPECT_EQ(Falha(), "9|com data");

  // The other way round: a whole document refused is not resolved by a summary of its key,
  // which only fills the row; the whole document delivered again resolves it.
  Executa({u"delete from FAT_NFE_DOWNLOAD"_qs, u"delete from FAT_NFE_DOWNLOAD_FALHA"_qs,
           u"delete from FAT_XMLNFE_RECEBIDO"_qs});
  // The stored NSU was not cleared with the tables, so this half goes on with 12, 13 and 14. The
  // comma in vNF makes the reader refuse the whole document.
  Responde(u"138"_qs, 12, {{12, u"procNFe_v4.00.xsd"_qs, Zip(TrocaElemento(NFeAcentuada(), "vNF", "84,90"))}});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  Responde(u"138"_qs, 13, {{13, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe(CHAVE_NFE, u"06117473000150"_qs))}});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  ASSERT_TRUE(q.exec(sLinha) && q.next());
  EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 897.93) << "the summary's vNF";
  // The row now has the summary's values but is still not marked, because the document itself has
  // yet to arrive. That is why the failure stays open as well.
  EXPECT_TRUE(q.value(7).isNull());
  EXPECT_EQ(Falha(), "aberta|sem data");
  Responde(u"138"_qs, 14, {{14, u"procNFe_v4.00.xsd"_qs, Zip(NFeAcentuada())}});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  EXPECT_EQ(Falha(), "14|com data");
  EXPECT_EQ(Linhas("FAT_XMLNFE_RECEBIDO"), 1);
}

// Two settings decide which NF-e are kept: one drops those addressed to another recipient, the
// other admits those whose issuer has the same CNPJ root as the dealership. A document left out by
// a filter is neither stored nor logged as a failure.
TEST_F(Distribuicao, FiltrosDeDestinatarioERaiz)
{
  // Recipient filter: with DownloadDocCnpjRevenda on, an NF-e of another recipient is skipped.
  Apl().SetDownloadDocCnpjRevenda(true);
  Responde(u"138"_qs, 21, {{21, u"procNFe_v4.00.xsd"_qs, Zip(NFeOutroDestino())}});
  ASSERT_TRUE(BaixaNFe());
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), 0);
  EXPECT_EQ(NSUGravado(), 21) << "a skipped document still moves the NSU";
  // The setting belongs to the application object, so it is switched off again before the root
  // filter is tried on its own.
  Apl().SetDownloadDocCnpjRevenda(false);

  // Root filter: the issuer shares the root of the CNPJ compared.
  const QString sMesmaRaiz = u"59594315000999"_qs;
  Responde(u"138"_qs, 22,
           {{22, u"procNFe_v4.00.xsd"_qs, Zip(NFeOutroDestino())},
            {23, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe(QString(), u"59594315000157"_qs))}});
  ASSERT_TRUE(BaixaNFe(0, sMesmaRaiz));
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), 0);
  Executa({u"update GER_REVENDA set DOWNLOAD_RAIZ_CNPJ = 'S'"_qs});
  // The previous call passed over these documents, so the test asks explicitly from 21, before
  // both of them. The prepared answer of the loopback service is still the same.
  ASSERT_TRUE(BaixaNFe(21, sMesmaRaiz)) << sMotivo.toStdString();
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), 2) << "stored with the root flag on";
  // Of the two rows, only the procNFe item brought a whole document; the summary has none to
  // store.
  EXPECT_EQ(Linhas("FAT_XMLNFE_RECEBIDO"), 1);
  EXPECT_EQ(Valor(u"select CNPJ_DESTINATARIO from FAT_XMLNFE_RECEBIDO"_qs).toLongLong(), 27373722000148LL)
      << "the recipient written is the dealership";
}

// A CT-e belongs to the dealership when the dealership is its taker, in whichever of the two
// sample forms the taker is given. CT-e rows share the NF-e tables but keep an NSU and a freight
// flag of their own.
TEST_F(Distribuicao, ConhecimentosPeloTomador)
{
  // The last argument sends the answer through the CT-e service. The replace in the third item
  // changes the number in its key from 781 to 783; with the key of the first item, the row count
  // below could not show that the item was skipped.
  Responde(
      u"138"_qs, 33,
      {{31, u"procCTe_v3.00.xsd"_qs, Zip(CTeToma3())},
       {32, u"procCTe_v3.00.xsd"_qs, Zip(CTeToma4())},
       {33, u"procCTe_v3.00.xsd"_qs, Zip(CTeToma3(u"01318353000105"_qs).replace("7811746401259", "7831746401259"))}},
      true);
  ASSERT_TRUE(BaixaCTe()) << sMotivo.toStdString();
  EXPECT_TRUE(servidor.Pedidos.last().sCaminho == "/cte");
  EXPECT_EQ(NSUGravado("FAT_CTE_DOWNLOAD"), 33);
  EXPECT_EQ(NSUGravado("FAT_NFE_DOWNLOAD"), 0) << "each service its own NSU";
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), 2) << "the CT-e of another taker is skipped";

  QSqlQuery q(con.Banco().Conexao());
  // The inner join also checks that each row has its received document, since a row without one
  // would be missing. The order by NSU gives the CTeToma3 document before the CTeToma4 one, as the
  // loop expects.
  ASSERT_TRUE(q.exec(u"select D.CHAVE_NFE, D.NRO_DOCUMENTO, D.SERIE_DOCUMENTO, D.VAL_DOCUMENTO, D.DT_EMISSAO,"
                     " D.COD_MODELO_NF_USOFISCAL, D.CNPJ_EMITENTE, D.NFE_DOWNLOAD, X.CNPJ_DESTINATARIO,"
                     " X.CONHECIMENTO_FRETE, X.DTA_EMISSAO, X.VAL_NOTA, X.XML_NOTA from FAT_NFE_DOWNLOAD D"
                     " join FAT_XMLNFE_RECEBIDO X on X.CHAVE_NFE = D.CHAVE_NFE order by D.NSU"_qs));
  for (const auto& [sChave, baDoc] : {std::pair{CHAVE_CTE3, CTeToma3()}, {CHAVE_CTE4, CTeToma4()}}) {
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), sChave);
    EXPECT_EQ(q.value(1).toInt(), 781);
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 4840.42);
    EXPECT_EQ(q.value(4).toDateTime(), QDateTime(QDate(2021, 2, 8), QTime(3, 0)));
    // 57 is the fiscal model of a CT-e, which tells these rows from the NF-e rows of the same
    // table.
    EXPECT_EQ(q.value(5).toString(), "57");
    EXPECT_EQ(q.value(6).toString(), "31626841000132");
    EXPECT_EQ(q.value(7).toString().trimmed(), "S");
    EXPECT_EQ(q.value(8).toLongLong(), 27373722000148LL) << "the taker";
    EXPECT_EQ(q.value(9).toString().trimmed(), "S") << "a freight document, which the updater's search skips";
    EXPECT_EQ(q.value(10).toDate(), QDate(2021, 2, 8));
    EXPECT_DOUBLE_EQ(q.value(11).toDouble(), 4840.42);
    EXPECT_EQ(q.value(12).toString(), QString::fromUtf8(baDoc));
  }

  // The updater's search skips freight documents even with an invoice of that key.
  Executa({u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO) values ('E01')"_qs,
           QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                          " TIPO_TRANSACAO, CONTADOR, STATUS, NFE_CHAVE_ACESSO) values (1, 1, 781, '1', 'E01', 1, 'F',"
                          " '%1')")
               .arg(CHAVE_CTE3)});
  TFiltroBusca filtro;
  filtro.Empresa = 1;
  filtro.Revenda = 1;
  auto cds = AbreConsulta(con.Conexao(), SQLBuscaNotas(filtro, u"INTERBASE"_qs));
  ASSERT_TRUE(cds);
  // BuscaDoAtualizadorEncontraODocumento finds its document through an invoice inserted in the
  // same way, so the zero here comes from the freight flag and not from a lack of an invoice.
  EXPECT_EQ(cds->RecordCount(), 0);

  // With the root flag, a taker of the same root is kept.
  Executa({u"update GER_REVENDA set DOWNLOAD_RAIZ_CNPJ = 'S'"_qs});
  // The CNPJ passed shares the root 01318353 with the taker of the third CT-e. The same three
  // items come again from NSU 30 on: the first two already have their rows, and the third adds
  // one, making 3.
  ASSERT_TRUE(BaixaCTe(30, u"01318353999999"_qs));
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD"), 3);
}

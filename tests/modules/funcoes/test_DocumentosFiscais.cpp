// Fiscal document helpers: time zone of the dealership, authorised invoices of an operation,
// number shown, EFD block and document model, DANFE and invoice image files.
#include "TributosTeste.h"

#include "modules/fiscal/ServicosFiscais.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Works in a temporary folder that is deleted with the fixture, so every test starts without
// files. Tests configure the folder with Imagens, create files with Escreve, and use Abertos where
// the module would open a document.
class DocumentosFiscais : public TTributosTeste
{
protected:
  // The invoice-image settings of the dealership: folder (with its separator), "_", extensions.
  void Imagens(const QString& sPasta, const QString& sTerminacao = u"pdf, jpg"_qs)
  {
    // Both folder columns get the same path. The expected paths are this folder followed directly
    // by the file name, which is why sPasta has to end with a separator. The update has no filter
    // and reaches every dealership row.
    Executa({u"update GER_REVENDA set DIR_IMAGEM_CLIENTE = '%1', DIR_IMAGEM_NOTA_FISCAL = '%1', "
             "SEPARADOR_IMAGEM = '_', TERMINACAO_IMAGEM = '%2'"_qs.arg(sPasta, sTerminacao)});
  }
  // ASSERT_TRUE needs a void function and leaves only this helper when it fails; the calling test
  // continues. The file is closed when f goes out of scope, so its content is complete for the
  // next reader.
  static void Escreve(const QString& sArquivo, const QByteArray& conteudo)
  {
    QFile f(sArquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
  }
  // A file that cannot be opened reads as empty, so comparing with "nova" also fails when the file
  // is missing.
  static QByteArray Le(const QString& sArquivo)
  {
    QFile f(sArquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // What the module would open, instead of opening it.
  QStringList& Abertos()
  {
    // Answers true as if the document had been opened. The lambda writes to the fixture's list,
    // and the returned reference shows later entries too, so a test calls Abertos() once before
    // the functions under test.
    Funcoes().AbreNoSistema = [this](const QString& s) {
      lAbertos.append(s);
      return true;
    };
    return lAbertos;
  }

  QTemporaryDir dir;
  QStringList lAbertos;
};

} // namespace

TEST_F(DocumentosFiscais, FusoHorarioDaRevenda)
{
  // The workstation's bias is fixed at 180, different from the 240 stored for the dealership, so
  // each answer shows where it came from.
  Servidor().ServicosFiscais().ObtemActiveTimeBias = [] { return 180; };
  Executa({u"update GER_REVENDA set FUSO_HORARIO = 240"_qs});
  EXPECT_EQ(Funcoes().ObtemFusoHorario(), 240);
  // Null or 0: the workstation's bias.
  Executa({u"update GER_REVENDA set FUSO_HORARIO = null"_qs});
  EXPECT_EQ(Funcoes().ObtemFusoHorario(), 180);
  Executa({u"update GER_REVENDA set FUSO_HORARIO = 0"_qs});
  EXPECT_EQ(Funcoes().ObtemFusoHorario(), 180);
  // A dealership without its row: -1, as the statement API answers.
  con.Apl().SetRevenda(2);
  EXPECT_EQ(Funcoes().ObtemFusoHorario(), -1);
}

TEST_F(DocumentosFiscais, NotasDaOperacaoAutorizadas)
{
  // The number comes first in the parameters, but the dealership fills %1 and the number %2. The
  // situation brings its own quotes because a null pointer must become an unquoted SQL null.
  auto Nota = [](int iNumero, int iRevenda, int iOperacao, const char* pStatus, const char* pTipo,
                 const char* pSituacao) {
    return u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
           "CONTADOR, OPERACAO, STATUS, TIPO_NF, NFE_SITUACAO) values (1, %1, %2, '1', 'E01', 0, %3, '%4', '%5', %6)"_qs
               .arg(iRevenda)
               .arg(iNumero)
               .arg(iOperacao)
               .arg(QLatin1String(pStatus), QLatin1String(pTipo),
                    pSituacao ? u"'"_qs + QLatin1String(pSituacao) + u"'"_qs : u"null"_qs);
  };
  // Operation 10: one authorised electronic invoice, a cancelled one pending, one not electronic,
  // and a pending one of another dealership.
  Executa({Nota(1, 1, 10, "F", "E", "A"), Nota(2, 1, 10, "C", "E", "N"), Nota(3, 1, 10, "F", "P", "N"),
           Nota(4, 2, 10, "F", "E", "N")});
  // The N of invoices 2 and 3 does not block the operation, because one is cancelled and the other
  // is not electronic. Invoice 4 counts only in the call for dealership 2, which is therefore
  // False.
  EXPECT_TRUE(Funcoes().NotasOrigemValidadasSefaz(1, 1, 10));
  EXPECT_TRUE(Funcoes().NotasOrigemValidadasSefaz(1, 1, 11)); // no invoice
  EXPECT_FALSE(Funcoes().NotasOrigemValidadasSefaz(1, 2, 10));
  // A pending one, and one not yet sent (no situation).
  Executa({Nota(5, 1, 10, "F", "E", "D")});
  EXPECT_FALSE(Funcoes().NotasOrigemValidadasSefaz(1, 1, 10));
  Executa({u"update FAT_MOVIMENTO_CAPA set NFE_SITUACAO = null where NUMERO_NOTA_FISCAL = 5"_qs});
  EXPECT_FALSE(Funcoes().NotasOrigemValidadasSefaz(1, 1, 10));
}

// A check that cannot run authorises nothing: its error is kept and logged, the answer is False.
TEST_F(DocumentosFiscais, NotasDaOperacaoSemConsultaNaoAutorizam)
{
  // Operation 11 has no invoices and answers True while the query works. The False after the
  // column is dropped can then come only from the failed query.
  ASSERT_TRUE(Funcoes().NotasOrigemValidadasSefaz(1, 1, 11));
  Executa({u"alter table FAT_MOVIMENTO_CAPA drop NFE_SITUACAO"_qs});
  EXPECT_FALSE(Funcoes().NotasOrigemValidadasSefaz(1, 1, 11));
  EXPECT_TRUE(con.Conexao().GetMensagemErro().contains(u"NFE_SITUACAO"_qs))
      << con.Conexao().GetMensagemErro().toStdString();
  // The failure is logged exactly once.
  EXPECT_EQ(Valor(u"select count(*) from GER_LOG_ERRO where MENSAGEM = 'Erro ao executar a rotina [ExecutaSQLString]'"_qs)
                .toInt(),
            1);
}

TEST_F(DocumentosFiscais, NumeroBlocoEModelo)
{
  // The last nine characters are kept: ten digits lose the first, nine stay as they are, and an
  // empty number stays empty.
  EXPECT_EQ(Funcoes().DefineNumeroNota(u"0000012345"_qs), u"000012345"_qs);
  EXPECT_EQ(Funcoes().DefineNumeroNota(u"000012345"_qs), u"000012345"_qs);
  EXPECT_EQ(Funcoes().DefineNumeroNota(QString()), QString());

  // Each row is document model, CFOP and expected block. A model without a block of its own can
  // still get one from the CFOP: "99" gives C500 with 1252 and D500 with 1302. Models match as
  // whole codes, so "5" is not taken for "55" and ends in F.
  const std::tuple<const char*, const char*, const char*> blocos[] = {
      {"SERVICO", "5933", "A100"}, {"55", "5102", "C100"}, {"1B", "", "C100"}, {"06", "5102", "C500"},
      {"99", "1252", "C500"},      {"57", "5102", "D100"}, {"8B", "", "D100"}, {"99", "1302", "D500"},
      {"99", "5102", "F"},         {"", "", "F"},          {"5", "5102", "F"},
  };
  for (const auto& [pModelo, pCFOP, pBloco] : blocos)
    EXPECT_EQ(Funcoes().RetornaBlocoPisCofins(QLatin1String(pModelo), QLatin1String(pCFOP)), QLatin1String(pBloco))
        << pModelo << " " << pCFOP;
  // Either condition is enough: model 66 without a CFOP, or CFOP 2254 with model 01.
  EXPECT_TRUE(Funcoes().VaiParaC500(u"66"_qs, QString()));
  EXPECT_TRUE(Funcoes().VaiParaC500(u"01"_qs, u"2254"_qs));
  EXPECT_FALSE(Funcoes().VaiParaC500(u"01"_qs, u"5102"_qs));

  struct TCaso
  {
    const char *pSerie, *pModelo, *pChaveNFe, *pChaveNFSe, *pCFOP;
    double dServicos;
    const char *pChamadoDe, *pVersao, *pEsperado;
  } modelos[] = {
      {"1", "", "", "", "5102", 0, "", "", "01"},
      {"1", "", "3524...", "", "5102", 0, "", "", "55"},
      {"ECF", "65", "3524...", "", "5102", 0, "SpedFiscal", "", "2D"},
      {"1", "65", "", "", "5102", 0, "", "", "65"},
      {"1", "59", "", "", "5102", 0, "SpedFiscal", "", "59"},
      {"1", "57", "", "", "5102", 0, "", "", "57"}, // D100 list
      {"1", "99", "", "", "1302", 0, "", "", "99"}, // D500 CFOP
      {"1", "06", "", "", "5102", 0, "", "", "06"}, // C500
      {"1", "04", "", "", "5102", 0, "", "", "04"}, // none of them, no keys, no caller
      {"1", "04", "", "N1", "5102", 0, "", "", "SERVICO"},
      {"1", "", "", "", "5933", 10, "", "", "SERVICO"},
      {"1", "", "", "", "5933", 10, "Livros", "", "01"}, // a caller: the model or 01
      {"1", "22", "", "", "5102", 0, "SpedFiscal", "", "22"},
      {"1", "62", "", "", "5102", 0, "SpedFiscal", "17", "62"},
      {"1", "62", "", "", "5102", 0, "SpedFiscal", "16", "62"}, // caller given: the model
      {"1", "62", "3524...", "", "5102", 0, "SpedFiscal", "16", "55"},
      {"1", "57", "3524...", "", "5102", 0, "SpedFiscal", "", "55"}, // D100 is not kept for SPED
  };
  // The rows show which rule wins. Series ECF gives 2D even with model 65 and an NF-e key. Model
  // 57 stays 57 without a caller, but becomes 55 for SpedFiscal when there is a key. An empty
  // model with CFOP 5933 and services of 10 gives SERVICO, or 01 once a caller is named.
  for (const TCaso& c : modelos)
    EXPECT_EQ(Funcoes().fRetornaModeloNF(QLatin1String(c.pSerie), QLatin1String(c.pModelo), QLatin1String(c.pChaveNFe),
                                         QLatin1String(c.pChaveNFSe), QLatin1String(c.pCFOP), c.dServicos,
                                         QLatin1String(c.pChamadoDe), QLatin1String(c.pVersao)),
              QLatin1String(c.pEsperado))
        << c.pModelo << " " << c.pChamadoDe;
}

TEST_F(DocumentosFiscais, GravaArquivoDanfe)
{
  // The configured folder lies one level below the temporary one, so a file that escaped from it
  // would land in dir, where the test can look for it.
  const QString sPasta = dir.path() + u"/notas/"_qs;
  ASSERT_TRUE(QDir().mkpath(sPasta));
  Imagens(sPasta);
  Executa({u"insert into FAT_CLIENTE (CLIENTE) values (700)"_qs,
           u"insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (700, '12345678000195')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE) values (701)"_qs});
  const QString sOrigem = dir.filePath(u"danfe.pdf"_qs);
  Escreve(sOrigem, "nova");
  // The name is built from CNPJ, number and series. A file with this name already exists, so the
  // copy has to replace it: "antiga" becomes "nova". sPbNomeArquivo receives the name without the
  // folder.
  const QString sDestino = sPasta + u"12345678000195_123_1_Danfe.pdf"_qs;
  Escreve(sDestino, "antiga");
  EXPECT_TRUE(Funcoes().GravaArquivoDanfe(sOrigem, 700, u"123"_qs, u"1"_qs));
  EXPECT_EQ(Funcoes().sPbNomeArquivo, u"12345678000195_123_1_Danfe.pdf"_qs);
  EXPECT_EQ(Le(sDestino), "nova");
  // A customer without CPF nor CNPJ: zeros.
  EXPECT_TRUE(Funcoes().GravaArquivoDanfe(sOrigem, 701, u"9"_qs, u"2"_qs));
  EXPECT_TRUE(QFileInfo::exists(sPasta + u"00000000000000_9_2_Danfe.pdf"_qs));
  // A missing source: false, the stored file kept.
  EXPECT_FALSE(Funcoes().GravaArquivoDanfe(dir.filePath(u"nao.pdf"_qs), 700, u"123"_qs, u"1"_qs));
  EXPECT_EQ(Le(sDestino), "nova");
  // A number that would leave the folder: nothing written outside it.
  EXPECT_FALSE(Funcoes().GravaArquivoDanfe(sOrigem, 700, u"1/../../x"_qs, u"1"_qs));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"x_1_Danfe.pdf"_qs)));
  // No folder configured: the information and false.
  Executa({u"update GER_REVENDA set DIR_IMAGEM_NOTA_FISCAL = null"_qs});
  EXPECT_FALSE(Funcoes().GravaArquivoDanfe(sOrigem, 700, u"123"_qs, u"1"_qs));
  EXPECT_EQ(Mensagens(), QStringList{u"Parâmetros de visualização de imagens incorretos."_qs});
}

TEST_F(DocumentosFiscais, VisualizaArquivoDanfe)
{
  const QString sPasta = dir.path() + u"/notas/"_qs;
  ASSERT_TRUE(QDir().mkpath(sPasta));
  Imagens(sPasta);
  Escreve(sPasta + u"a_Danfe.pdf"_qs, "x");
  // This file really exists one level above the configured folder, so refusing "../segredo.txt"
  // below cannot be explained by a missing file.
  Escreve(dir.filePath(u"segredo.txt"_qs), "x");
  QStringList& abertos = Abertos();
  // An empty name answers true but opens nothing; the list holds just the entry of the next call.
  EXPECT_TRUE(Funcoes().VisualizaArquivoDanfe(QString()));
  EXPECT_TRUE(Funcoes().VisualizaArquivoDanfe(u"a_Danfe.pdf"_qs));
  EXPECT_EQ(abertos, QStringList{sPasta + u"a_Danfe.pdf"_qs});
  EXPECT_FALSE(Funcoes().VisualizaArquivoDanfe(u"b_Danfe.pdf"_qs));
  EXPECT_FALSE(Funcoes().VisualizaArquivoDanfe(u"../segredo.txt"_qs));
  // Neither the missing file nor the path outside the folder reached the opener.
  EXPECT_EQ(abertos.size(), 1);
  Executa({u"update GER_REVENDA set DIR_IMAGEM_NOTA_FISCAL = ''"_qs});
  EXPECT_FALSE(Funcoes().VisualizaArquivoDanfe(u"a_Danfe.pdf"_qs));
  EXPECT_EQ(Mensagens().size(), 1);
}

TEST_F(DocumentosFiscais, VisualizaNota)
{
  const QString sPasta = dir.path() + u"/notas/"_qs;
  ASSERT_TRUE(QDir().mkpath(sPasta));
  Imagens(sPasta);
  // The CPF has 11 digits and is padded with zeros to 14 in file names: "12345678909" becomes
  // "00012345678909".
  Executa({u"insert into FAT_CLIENTE (CLIENTE) values (700)"_qs,
           u"insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (700, '12345678909')"_qs});
  QStringList& abertos = Abertos();
  EXPECT_FALSE(Funcoes().VisualizaNota(700, u"55"_qs, u"1"_qs)); // no file
  Escreve(sPasta + u"00012345678909_55_1.pdf"_qs, "x");
  Escreve(sPasta + u"00012345678909_55_1.jpg"_qs, "x");
  EXPECT_TRUE(Funcoes().VisualizaNota(700, u"55"_qs, u"1"_qs));
  // The setting "pdf, jpg" is split at the comma and the blank is dropped. Each extension with a
  // file is opened, in the order of the setting.
  EXPECT_EQ(abertos, QStringList({sPasta + u"00012345678909_55_1.pdf"_qs, sPasta + u"00012345678909_55_1.jpg"_qs}));
  // Settings missing: the information was shown, so true.
  Executa({u"update GER_REVENDA set TERMINACAO_IMAGEM = null"_qs});
  // Callers must not treat the result like that of VisualizaArquivoDanfe, which answers false when
  // its folder setting is empty.
  EXPECT_TRUE(Funcoes().VisualizaNota(700, u"55"_qs, u"1"_qs));
  EXPECT_EQ(Mensagens().size(), 1);
}

// An issuer with an alphanumeric CNPJ (letters in its first twelve characters, and so in the
// access key): its NF-e, summary and CT-e downloaded from the loopback service and stored, and
// its purchase invoice updated by the unattended run on the demo database.

#include "tests/modules/fiscal/DistribuicaoTeste.h"
#include "tests/support/BancoTeste.h"

#include "db/demo/BancoDemo.h"
#include "fiscal/model/NFeSerializer.h"
#include "modules/fiscal/LeituraNota.h"
#include "updater/Menu.h"
#include "updater/MenuDesassistido.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using Distribuicao = DistribuicaoTeste;

TEST_F(Distribuicao, EmitenteComCnpjAlfanumericoGravado)
{
  const QByteArray baNFe = NFeCnpjAlfanumerico();
  Responde(u"138"_qs, 2,
           {{1, u"resNFe_v1.00.xsd"_qs, Zip(ResumoNFe(CHAVE_ALFANUMERICA, CNPJ_ALFANUMERICO))},
            {2, u"procNFe_v4.00.xsd"_qs, Zip(baNFe)}});
  ASSERT_TRUE(BaixaNFe()) << sMotivo.toStdString();
  EXPECT_EQ(NSUGravado(), 2);
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD_FALHA"), 0);

  // The text columns keep the CNPJ and the key as they are.
  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.exec(u"select CHAVE_NFE, CNPJ_EMITENTE, NRO_DOCUMENTO, SERIE_DOCUMENTO, VAL_DOCUMENTO, NFE_DOWNLOAD,"
                     " NSU from FAT_NFE_DOWNLOAD"_qs));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), CHAVE_ALFANUMERICA);
  EXPECT_EQ(q.value(1).toString(), CNPJ_ALFANUMERICO);
  EXPECT_EQ(q.value(2).toInt(), 46320);
  EXPECT_EQ(q.value(3).toInt(), 1);
  EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 897.93) << "the summary's vNF, kept";
  EXPECT_EQ(q.value(5).toString().trimmed(), "S");
  EXPECT_EQ(q.value(6).toLongLong(), 2);
  EXPECT_FALSE(q.next());

  // The numeric issuer column cannot hold it: null there, the document and its key kept.
  ASSERT_TRUE(q.exec(u"select CHAVE_NFE, CNPJ_EMISSOR, NUMERO_NOTA_FISCAL, VAL_NOTA, CNPJ_DESTINATARIO, XML_NOTA"
                     " from FAT_XMLNFE_RECEBIDO"_qs));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), CHAVE_ALFANUMERICA);
  EXPECT_TRUE(q.value(1).isNull());
  EXPECT_EQ(q.value(2).toInt(), 46320);
  EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 84.90);
  EXPECT_EQ(q.value(4).toLongLong(), 27373722000148LL);
  EXPECT_EQ(q.value(5).toString().toUtf8(), baNFe) << "byte for byte as received";
  EXPECT_FALSE(q.next());

  // The readers take the issuer and the key as the document gives them.
  TDadosNotaRecebida dados;
  QString sErro;
  ASSERT_TRUE(LeNotaRecebida(QString::fromUtf8(baNFe), dados, sErro)) << sErro.toStdString();
  EXPECT_EQ(dados.sCnpjEmitente, CNPJ_ALFANUMERICO);
  TNotaFiscalEletronica nota;
  XMLParaNota(QString::fromUtf8(baNFe), nota, sErro);
  EXPECT_EQ(nota.ChaveDeAcesso(), CHAVE_ALFANUMERICA);
}

TEST_F(Distribuicao, ConhecimentoDeEmitenteComCnpjAlfanumericoGravado)
{
  // The CT-e sample issued by that CNPJ (its emit and rem), with its key (check digit worked by
  // hand: weighted sum 862, remainder 4, digit 7).
  const QByteArray baChave = "24210212ABC34501DE35570010000007811746401257";
  QByteArray ba = CTeToma3();
  ba.replace(CHAVE_CTE3.toLatin1(), baChave);
  ba.replace("<CNPJ>31626841000132</CNPJ>", "<CNPJ>" + CNPJ_ALFANUMERICO.toLatin1() + "</CNPJ>");
  ba = TrocaElemento(ba, "cDV", "7");
  Responde(u"138"_qs, 40, {{40, u"procCTe_v3.00.xsd"_qs, Zip(ba)}}, true);
  ASSERT_TRUE(BaixaCTe()) << sMotivo.toStdString();
  EXPECT_EQ(Linhas("FAT_NFE_DOWNLOAD_FALHA"), 0);
  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.exec(u"select D.CHAVE_NFE, D.CNPJ_EMITENTE, D.COD_MODELO_NF_USOFISCAL, X.CNPJ_EMISSOR,"
                     " X.CNPJ_DESTINATARIO, X.XML_NOTA from FAT_NFE_DOWNLOAD D"
                     " join FAT_XMLNFE_RECEBIDO X on X.CHAVE_NFE = D.CHAVE_NFE"_qs));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString().toLatin1(), baChave);
  EXPECT_EQ(q.value(1).toString(), CNPJ_ALFANUMERICO);
  EXPECT_EQ(q.value(2).toString(), "57");
  EXPECT_TRUE(q.value(3).isNull());
  EXPECT_EQ(q.value(4).toLongLong(), 27373722000148LL) << "the taker";
  EXPECT_EQ(q.value(5).toString().toUtf8(), ba);
}

// The road of the main command for such a supplier: the download on the demo database, the
// purchase invoice entered with the document's key, and the stored schedule of the stored
// documents run unattended.
TEST(DistribuicaoDemonstracao, NotaDeCnpjAlfanumericoAtualizadaPelaExecucaoDesassistida)
{
  QTemporaryDir dir;
  const QString sPasta = dir.filePath(u"demo"_qs);
  QString sErro;
  ASSERT_TRUE(CriaPastaDemo(sPasta, &sErro, CopiaModeloBanco)) << sErro.toStdString();
  QString sMotivo;
  ASSERT_TRUE(BaixaNaDemonstracao(
      sPasta,
      DistribuicaoTeste::Retorno(
          u"138"_qs, 1,
          {{1, u"procNFe_v4.00.xsd"_qs, DistribuicaoTeste::Zip(DistribuicaoTeste::NFeCnpjAlfanumerico())}}),
      sMotivo))
      << sMotivo.toStdString();
  ExecutaNaDemonstracao(
      sPasta,
      {QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                      " TIPO_TRANSACAO, CONTADOR, CLIENTE, STATUS, DTA_ENTRADA_SAIDA, UF_CLIENTE, NFE_CHAVE_ACESSO)"
                      " values (1, 1, 46320, '1', 'E01', 1, 10, 'F', '2026-11-14', 'SP', '%1')")
           .arg(CHAVE_ALFANUMERICA),
       QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, CONFIGURACAO,"
                      " FREQUENCIA, DIRETORIO, PERIODO) values (42900, 6, 'frmAtualizaDados', 'pnlGeral',"
                      " 'btnExecutar', 'rbtTipoItens||0;;chkLerDiretorio||False;;edtNumeroNota||46320;;"
                      "ckbRemoverZeros||True;;ckbRemoverBarras||True;;ckbRemovertraco||True;;', 'D', '%1', 'AU')")
           .arg(QString(sPasta).replace(u'\'', u"''"_qs))});

  const QString sExecutavel = QDir(sPasta).filePath(u"AtualizaDadosXMLEntradaNota"_qs);
  {
    QFile exe(sExecutavel);
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("#!/bin/sh\n");
  }
  const QString sAnterior = QDir::currentPath();
  QDir::setCurrent(sPasta);
  {
    TServicoDialogoDesassistido servico(dir.filePath(u"logorvane.txt"_qs));
    TInicioPrograma inicio;
    inicio.lParametros = QStringList{u"/USU=DEMO"_qs, u"/SEN=DEMO"_qs, u"/MEN=42900"_qs, u"/PRO=6"_qs};
    inicio.sExecutavel = sExecutavel;
    TfrmMenu janela(inicio);
    EXPECT_TRUE(janela.FormCreate());
    EXPECT_FALSE(janela.FormShow());
    EXPECT_EQ(janela.CodigoSaida(), csSucesso);
  }
  QDir::setCurrent(sAnterior);

  QFile log(QDir(sPasta).filePath(u"AtualizaDadosXMLEntradaNota.log"_qs));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(log.readAll(), "46320/E01 - " + CHAVE_ALFANUMERICA.toLatin1() + " OK.\r\n");
  EXPECT_EQ(LinhaDemonstracao(sPasta,
                              u"select VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO, BASE_ICMS_AUX_OUTROS,"
                              " VALOR_ICMS_AUX_OUTROS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 46320"_qs),
            QStringList({u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs}))
      << "the header written from the document's totals (all zero in the sample)";
}

} // namespace

#include "app/Aplicacao.h"
#include "updater/ListagemLog.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LogListagem : public ::testing::Test
{
protected:
  LogListagem() : listagem(apl)
  {
    apl.SetUsuario(7);
    apl.SetNomeEmpresa(u"EMPRESA DEMONSTRACAO"_qs);
    apl.SetRazaoSocial(u"REVENDA DEMONSTRACAO LTDA"_qs);
    apl.SetNomeUsuario(u"JOSÉ DA SILVA"_qs);
    listagem.sPastaDados = pasta.path();
    listagem.labTitulo1 = u"LOG DE EXECUÇÃO"_qs;
    listagem.labTitulo2 = u"ATUALIZAÇÃO DAS NOTAS DE ENTRADA"_qs;
    listagem.labCabecalho = u"Nota/Transação       Chave NFe                                  Mensagem"_qs;
  }

  QByteArray Arquivo(const QString& s)
  {
    QFile f(s);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir pasta;
  TAplicacao apl;
  TfrmImpErros listagem;
};

TEST_F(LogListagem, LinhasCortadasEArquivoDeDadosRecomecaACadaImpressao)
{
  listagem.CriaArqErros();
  EXPECT_EQ(listagem.VNomeArqErros, pasta.filePath(u"TMP7.XML"_qs));
  const QString sLonga = QString(140, u'x');
  listagem.AdicionaErro(sLonga);
  listagem.AdicionaErro(u"47649/E01 - 3518 OK."_qs);
  EXPECT_EQ(listagem.Erros()[0], QString(132, u'x'));
  int iPreviews = 0;
  listagem.ExibePreview = [&](TfrmImpErros&) { ++iPreviews; };
  listagem.Executa();
  EXPECT_EQ(iPreviews, 1);
  QByteArray baDados = Arquivo(listagem.VNomeArqErros);
  EXPECT_TRUE(baDados.contains("DES_ERRO=\"" + QByteArray(132, 'x') + "\""));
  EXPECT_FALSE(baDados.contains(QByteArray(133, 'x')));
  EXPECT_TRUE(baDados.contains("47649/E01 - 3518 OK."));

  // The second listing of the run starts from an empty data file.
  listagem.CriaArqErros();
  EXPECT_FALSE(QFile::exists(listagem.VNomeArqErros));
  listagem.AdicionaErro(u"segunda"_qs);
  listagem.Executa();
  baDados = Arquivo(listagem.VNomeArqErros);
  EXPECT_FALSE(baDados.contains("47649"));
  EXPECT_EQ(baDados.count("<ROW "), 1);
  EXPECT_EQ(listagem.labNumeroDN(), u"Número DN: "_qs);
}

TEST_F(LogListagem, PDFComPaginasParaVer)
{
  listagem.CriaArqErros();
  for (int i = 1; i <= 70; ++i)
    listagem.AdicionaErro(
        u"%1/E01 - 35180834128745000152550010000476491552806942 Item não Encontrado na Nota (%2)."_qs.arg(47600 + i)
            .arg(1000 + i));
  listagem.AdicionaErro(QString(131, u'-') + u"|"_qs + u"cortado"_qs);
  const QString sPDF = pasta.filePath(u"listagem.pdf"_qs);
  ASSERT_TRUE(listagem.GeraPDF(sPDF));
  const QByteArray baPDF = Arquivo(sPDF);
  ASSERT_TRUE(baPDF.startsWith("%PDF"));

  const QString sPdfinfo = QStandardPaths::findExecutable(u"pdfinfo"_qs);
  if (sPdfinfo.isEmpty())
    GTEST_SKIP() << "pdfinfo (poppler-utils) not installed";
  QProcess info;
  info.start(sPdfinfo, {sPDF});
  ASSERT_TRUE(info.waitForFinished());
  const QString sInfo = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(sInfo.contains(QRegularExpression(u"Pages:\\s+2"_qs))) << sInfo.toStdString();
  EXPECT_TRUE(sInfo.contains(u"landscape"_qs) || sInfo.contains(u"842 x 595"_qs) ||
              sInfo.contains(QRegularExpression(u"841\\.\\d+ x 595"_qs)))
      << sInfo.toStdString();

  // Text of the pages, for the header, the cut line and the footer.
  QProcess texto;
  texto.start(QStandardPaths::findExecutable(u"pdftotext"_qs), {u"-layout"_qs, sPDF, u"-"_qs});
  ASSERT_TRUE(texto.waitForFinished());
  const QString sTexto = QString::fromUtf8(texto.readAllStandardOutput());
  for (const QString& s : {u"EMPRESA DEMONSTRACAO"_qs, u"REVENDA DEMONSTRACAO LTDA"_qs, u"LOG DE EXECUÇÃO"_qs,
                           u"ATUALIZAÇÃO DAS NOTAS DE ENTRADA"_qs, u"Número DN:"_qs, u"Página: 2"_qs,
                           u"JOSÉ DA SILVA"_qs, u"Chave NFe"_qs, u"47670/E01"_qs})
    EXPECT_TRUE(sTexto.contains(s)) << s.toStdString();
  EXPECT_FALSE(sTexto.contains(u"cortado"_qs));

  // Pages as images for a look (kept when EIS_LISTAGEM_PNG names a folder).
  const QString sDestino = qEnvironmentVariable("EIS_LISTAGEM_PNG");
  if (!sDestino.isEmpty()) {
    QProcess png;
    png.start(QStandardPaths::findExecutable(u"pdftoppm"_qs),
              {u"-png"_qs, u"-r"_qs, u"80"_qs, sPDF, sDestino + u"/listagem"_qs});
    ASSERT_TRUE(png.waitForFinished());
    EXPECT_EQ(png.exitCode(), 0);
  }
}

} // namespace

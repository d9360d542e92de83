// The ";" text exports of the general-functions module: the field choice and the files read
// back line by line; the module's own SMTP client against a mail server on 127.0.0.1.
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/modules/geral/ApiTeste.h"
#include "tests/modules/geral/SmtpTeste.h"

#include "db/DataSource.h"
#include "ui/BuscaDiretorioExportacao.h"
#include "ui/BuscaUmRegistro.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// Exports data sets to text files and reads them back line by line, with callbacks answering the
// two dialogs in place of a user. SetUp hooks the file dialog and fills a two-row master; Escolhe
// answers the field dialog and leaves the choice in the module, where the later export finds it,
// so it has to run first. The target comes from the dialog, from CaminhoeNomeArquivo or from the
// export folder, depending on the call and on what is set. The last case is apart: it sends a
// message through the module's SMTP client.
class ExportacaoTexto : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    pasta = QDir(dir.path()).filePath(u"exp/"_qs);
    QDir().mkpath(pasta);
    con.Apl().SetDataProcessamento(QDate(2025, 5, 12));
    con.Apl().SetUsuario(7);
    // The answers are read from the fixture each time the dialog opens, so a case may change them
    // between two exports.
    Funcoes().ExibeArquivoExportacao = [this](TfrmBuscaDiretorioExportacao& dlg) {
      ++iDialogos;
      dlg.edtArquivo->setText(sRespostaDialogo);
      return int(bCancelaDialogo ? QDialog::Rejected : QDialog::Accepted);
    };
    master.FieldDefs() = {{u"CODIGO"_qs, ftInteger, 0},
                          {u"NOME"_qs, ftString, 100},
                          {u"QUEBRA_EMPRESA"_qs, ftString, 10},
                          {u"OCULTO"_qs, ftString, 10},
                          {u"OBS"_qs, ftString, 100}};
    master.CreateDataSet();
    // This text keeps OCULTO out of the fields offered. QUEBRA_EMPRESA carries no such text and is
    // left out as well.
    master.FieldByName(u"OCULTO"_qs)->SetConstraintErrorMessage(u"NAO MOSTRA"_qs);
    // The first row brings a separator and a line break inside its values, the second a null, so
    // each of them passes through the export.
    master.AppendRecord({1, u"a;b"_qs, u"q"_qs, u"x"_qs, u"linha1\r\nlinha2"_qs});
    master.AppendRecord({2, u"Ção"_qs, u"q"_qs, u"x"_qs, QVariant()});
    detalhe.FieldDefs() = {{u"CODIGO"_qs, ftInteger, 0}, {u"ITEM"_qs, ftString, 20}, {u"VALOR"_qs, ftFloat, 0}};
    detalhe.CreateDataSet();
  }

  // Ticks the fields named (all others unticked) and records what was offered.
  void Escolhe(TClientDataSet* cds, bool bMaster, const QStringList& lCampos)
  {
    // Needed before each choice, because SelecionaCamposArquivo leaves the field list closed when
    // it ends.
    Funcoes().CriaDatasetCamposArquivo();
    // Captures the arguments of this call by reference. That holds because the dialog is answered
    // inside SelecionaCamposArquivo below; a selection made later without going through Escolhe
    // would use references that no longer exist.
    Funcoes().ExibeSelecaoCampos = [&](TfrmBuscaUmRegistro& dlg) {
      lOferecidos.clear();
      TClientDataSet* c = dlg.cdsConsRegistro;
      for (c->First(); !c->Eof(); c->Next()) {
        const QString sCampo = c->FieldByName(u"Campo"_qs)->AsString();
        // Reads the tick before it is overwritten: the star marks fields that came already
        // selected.
        lOferecidos << sCampo + (c->FieldByName(u"Sel"_qs)->AsBoolean() ? u"*"_qs : QString());
        c->Edit();
        c->FieldByName(u"Sel"_qs)->SetAsBoolean(lCampos.contains(sCampo));
        c->Post();
      }
      sTitulo = dlg.windowTitle();
      // An empty list stands for a user who cancels the dialog.
      return int(lCampos.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
    };
    Funcoes().SelecionaCamposArquivo(cds, bMaster, u"Tabela"_qs);
  }

  // The file's lines (Windows-1252, CR LF).
  static QStringList Linhas(const QString& sArquivo)
  {
    QFile f(sArquivo);
    if (!f.open(QIODevice::ReadOnly))
      return {u"<sem arquivo>"_qs};
    // Reading as Latin-1 is enough for these texts: it differs from Windows-1252 only in the bytes
    // 80 to 9F, and the accented letters used here lie outside them.
    const QByteArray b = f.readAll();
    EXPECT_TRUE(b.endsWith("\r\n"));
    QStringList l = QString::fromLatin1(b).split(u"\r\n"_qs);
    // The final CR LF leaves an empty piece after the split, which is not a line of the file.
    l.removeLast();
    return l;
  }

  // The name is the processing date followed by the user: 12/05/2025 and 7 give 120520257.txt.
  // Changing either in SetUp changes it.
  QString PelaPasta() const { return pasta + u"120520257.txt"_qs; }

  QTemporaryDir dir;
  QString pasta;
  QString sRespostaDialogo;
  bool bCancelaDialogo = false;
  int iDialogos = 0;
  QStringList lOferecidos;
  QString sTitulo;
  TClientDataSet master, detalhe;
};

} // namespace

TEST_F(ExportacaoTexto, ConjuntoDosCamposEEscolha)
{
  TdmFuncoesGerais& f = Funcoes();
  ASSERT_NE(f.DtsCamposArquivo, nullptr);
  EXPECT_EQ(f.DtsCamposArquivo->Name(), u"DtsCamposArquivo");
  EXPECT_EQ(f.DtsCamposArquivo->DataSet(), f.Cds(u"cdsCamposArquivo"_qs));
  EXPECT_EQ(f.Cds(u"cdsCamposArquivo"_qs)->Provider(), nullptr);
  f.CriaDatasetCamposArquivo();
  TClientDataSet* cds = f.Cds(u"cdsCamposArquivo"_qs);
  EXPECT_TRUE(cds->Active());
  EXPECT_EQ(cds->FieldCount(), 2);
  EXPECT_EQ(cds->FieldByName(u"CAMPO"_qs)->Size(), 40);

  // A choice already stored comes back ticked when the dialog opens, hence the star on OBS alone
  // in the list below.
  f.CamposTabelaMaster = u"'OBS'"_qs;
  Escolhe(&master, true, {u"CODIGO"_qs, u"NOME"_qs});
  EXPECT_EQ(sTitulo, u"Selecione os Campos Tabela");
  EXPECT_EQ(lOferecidos, (QStringList{u"CODIGO"_qs, u"NOME"_qs, u"OBS*"_qs}));
  EXPECT_EQ(f.CamposTabelaMaster, u"'CODIGO','NOME'");
  EXPECT_FALSE(cds->Active());
  Escolhe(&detalhe, false, {});
  // Cancelling stores this word in place of a field list, and only for the table being chosen; the
  // master's choice stays.
  EXPECT_EQ(f.CamposTabelaDetalhe, u"Cancelou");
  EXPECT_EQ(f.CamposTabelaMaster, u"'CODIGO','NOME'");
}

TEST_F(ExportacaoTexto, MestreEDetalheNaPastaDeExportacao)
{
  con.Apl().SetDirArquivosExportacao(pasta);
  // The order of the names here has no effect: the file follows the fields of the data set, so the
  // header starts with CODIGO.
  Escolhe(&master, true, {u"NOME"_qs, u"CODIGO"_qs, u"OBS"_qs});
  Escolhe(&detalhe, false, {u"ITEM"_qs, u"VALOR"_qs});
  int iCargas = 0;
  // The callback loads the detail rows for the master's current row. It also runs once for the
  // header, before the first master row is written.
  Funcoes().GeraTextoRelatorios(&master, true, &detalhe, [&] {
    ++iCargas;
    // Drops the rows of the previous master; otherwise Pneu and Roda would appear again under
    // master 2.
    detalhe.EmptyDataSet();
    if (master.FieldByName(u"CODIGO"_qs)->AsInteger() == 1) {
      detalhe.AppendRecord({1, u"Pneu;aro"_qs, 10.5});
      detalhe.AppendRecord({1, u"Roda"_qs, 20});
    }
    // Appending leaves the cursor on the last row, so it is moved back to the first one for the
    // export.
    detalhe.First();
  });
  EXPECT_EQ(iDialogos, 0);
  EXPECT_EQ(iCargas, 3); // the header's, then one per master row
  // Header in field order; ";" removed from values; the line break of a value stays.
  EXPECT_EQ(Linhas(PelaPasta()),
            (QStringList{u"CODIGO;NOME;OBS;"_qs, u";ITEM;VALOR"_qs, u"1;ab;linha1"_qs, u"linha2;"_qs,
                         u"Pneuaro;10.5;"_qs, u"Roda;20;"_qs, u"2;\u00c7\u00e3o;;"_qs}));
  EXPECT_EQ(Mensagens().value(0), u"Arquivo Texto [%1] gerado."_qs.arg(PelaPasta()));
}

TEST_F(ExportacaoTexto, EscolhaCanceladaGeraLinhasVazias)
{
  con.Apl().SetDirArquivosExportacao(pasta);
  Escolhe(&master, true, {});
  Funcoes().GeraTextoRelatorios(&master, false, true);
  EXPECT_EQ(iDialogos, 1); // PedeNomeArquivo asks even with a folder
  sRespostaDialogo = QDir(pasta).filePath(u"cancelou.txt"_qs);
  Funcoes().GeraTextoRelatorios(&master, false, true);
  // The word stored by the cancelled choice matches no field, so the header and the two rows are
  // written as three empty lines.
  EXPECT_EQ(Linhas(sRespostaDialogo), (QStringList{QString(), QString(), QString()}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportacaoTexto, NomeDoArquivo)
{
  Escolhe(&master, true, {u"CODIGO"_qs});
  // Without export folder and without a name the dialog is shown anyway.
  bCancelaDialogo = true;
  Funcoes().GeraTextoRelatorios(&master, false, false);
  EXPECT_EQ(iDialogos, 1);
  EXPECT_EQ(Mensagens().value(0), u"Campo requerido não informado. [Diretorio/Nome do arquivo de exportação]"_qs);
  // Cancelling the dialog leaves nothing behind, not even an empty file.
  EXPECT_TRUE(QDir(pasta).isEmpty());

  // A folder where a file name is expected is refused.
  bCancelaDialogo = false;
  sRespostaDialogo = pasta;
  Funcoes().GeraTextoRelatorios(&master, false, false);
  EXPECT_TRUE(Mensagens().value(1).startsWith(u"Arquivo inválido!"_qs)) << Mensagens().value(1).toStdString();

  // Two arguments: a blank name takes the export folder's file, a set one is used as it is.
  con.Apl().SetDirArquivosExportacao(pasta);
  Funcoes().CaminhoeNomeArquivo = u"   "_qs;
  // A name made only of blanks counts as none. The file holds the header and two rows, three
  // lines.
  Funcoes().GeraTextoRelatorios(&master, false);
  EXPECT_EQ(Linhas(PelaPasta()), (QStringList{u"CODIGO;"_qs, u"1;"_qs, u"2;"_qs}));
  // A folder written without its closing separator holds the file all the same.
  QFile::remove(PelaPasta());
  con.Apl().SetDirArquivosExportacao(pasta.chopped(1));
  Funcoes().GeraTextoRelatorios(&master, false);
  // The earlier file was removed first, so these lines can only come from this call.
  EXPECT_EQ(Linhas(PelaPasta()).size(), 3);
  Funcoes().CaminhoeNomeArquivo = QDir(pasta).filePath(u"fixo.txt"_qs);
  Funcoes().GeraTextoRelatorios(&master, true);
  EXPECT_EQ(Linhas(Funcoes().CaminhoeNomeArquivo).size(), 3);
  // Still the two openings from the start of the case: none of the two-argument calls asked for a
  // name.
  EXPECT_EQ(iDialogos, 2);
}

TEST_F(ExportacaoTexto, ArquivoQueNaoPodeSerCriado)
{
  Escolhe(&master, true, {u"CODIGO"_qs});
  // The folders nao and existe are not there and the export does not create them, so the file
  // cannot be opened.
  const QString sArquivo = QDir(pasta).filePath(u"nao/existe/arq.txt"_qs);
  Funcoes().CaminhoeNomeArquivo = sArquivo;
  EXPECT_THROW(Funcoes().GeraTextoRelatorios(&master, false), EOperacaoCancelada);
  ASSERT_EQ(Mensagens().size(), 1);
  EXPECT_EQ(Mensagens()[0], u"[Erro 2633] Erro na verificação de Permissão de Leitura e Escrita. O usuário logado não "
                            "tem permissão para efetuar gravações em : [%1]. \r\n Verifique a permissão e tente "
                            "novamente."_qs.arg(sArquivo));
  // The other exports raise the input/output error.
  sRespostaDialogo = sArquivo;
  EXPECT_THROW(Funcoes().GeraTextoRelatorios(&master, false, true), std::runtime_error);
  // The wait cursor must be taken off on the error path as well, or it would stay over the whole
  // application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A file that opens but does not take the lines (a full disk: /dev/full) raises before any
// "gerado": each of the three exports.
TEST_F(ExportacaoTexto, ArquivoQueNaoRecebeAsLinhasNaoEGerado)
{
  Escolhe(&master, true, {u"CODIGO"_qs});
  const QString sCheio = QDir(pasta).filePath(u"cheio.txt"_qs);
  // The link gives the device an ordinary .txt name. Opening it succeeds and writing fails for
  // lack of space; with buffered output that may show only at the flush, so checking the opening
  // alone is not enough.
  ASSERT_TRUE(QFile::link(u"/dev/full"_qs, sCheio));
  Funcoes().CaminhoeNomeArquivo = sCheio;
  EXPECT_THROW(Funcoes().GeraTextoRelatorios(&master, false), std::runtime_error);
  sRespostaDialogo = sCheio;
  EXPECT_THROW(Funcoes().GeraTextoRelatorios(&master, false, true), std::runtime_error);
  EXPECT_THROW(Funcoes().GeraTextoRelatorios(&master, false, &detalhe, [] {}), std::runtime_error);
  for (const QString& s : Mensagens())
    EXPECT_FALSE(s.contains(u"gerado"_qs)) << s.toStdString();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportacaoTexto, ClienteSmtpDoModulo)
{
  TConfiaCertificado confia{TServidorSmtpTeste::Certificado()};
  TServidorSmtpTeste smtp(u"starttls"_qs);
  TdmFuncoesGerais& f = Funcoes();
  f.SMTP.iPbEsperaConexao = 0;
  f.IdMsg.FromAddress = u"agenda@revenda.exemplo"_qs;
  f.IdMsg.Recipients = {u"destino@exemplo.com"_qs};
  f.IdMsg.Subject = u"E-mail Automático"_qs;
  f.IdMsg.Body = u"corpo"_qs;
  // User and password are empty, so the message goes without a login, over the port that the test
  // server chose.
  ASSERT_TRUE(f.SMTP.Enviar(u"127.0.0.1"_qs, QString(), QString(), smtp.Porta(), true, f.IdMsg, 5, true))
      << f.SMTP.MensagemErro.toStdString();
  f.IdMsg.Clear();
  EXPECT_TRUE(f.IdMsg.Recipients.isEmpty());
  ASSERT_EQ(smtp.Recebidas().size(), 1);
  // Clearing the message does not touch the copy the server received. Entry 1 of the envelope is
  // the recipient, and value() gives an empty text instead of failing if the envelope is shorter.
  EXPECT_EQ(smtp.Recebidas()[0].lEnvelope.value(1), u"destino@exemplo.com");
}

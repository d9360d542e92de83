// Field choice and ";"-separated text export of report datasets: the files are read back.
#include "tests/modules/relatorios/RelatoriosTeste.h"

#include "ui/BuscaDiretorioExportacao.h"
#include "ui/BuscaUmRegistro.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

class RelatoriosExportacao : public TRelatoriosTeste
{
protected:
  void SetUp() override
  {
    TRelatoriosTeste::SetUp();
    sArquivo = QDir(Banco().Pasta()).filePath("export.txt");
    // The export-file dialog answers with the test's file.
    dm->ExibeArquivoExportacao = [this](TfrmBuscaDiretorioExportacao& dlg) {
      ++iDialogosArquivo;
      dlg.edtArquivo->setText(sArquivo);
      return int(QDialog::Accepted);
    };
    master.FieldDefs() = {{"CODIGO", ftInteger, 0},
                          {"DES_VEICULO", ftString, 100},
                          {"OBS", ftString, 100},
                          {"QUEBRA1", ftString, 10},
                          {"OCULTO", ftString, 10}};
    master.CreateDataSet();
    master.FieldByName("OCULTO")->SetConstraintErrorMessage("NAO MOSTRA");
    master.AppendRecord({1, "Gol\r\n1.0; flex", "a;b", "q", "x"});
    master.AppendRecord({2, "Uno", "aspas \"x\"\nlinha", "q", "x"});
    detalhe.FieldDefs() = {{"CODIGO", ftInteger, 0}, {"ITEM", ftString, 20}, {"VALOR", ftFloat, 0}};
    detalhe.CreateDataSet();
  }

  // The detail rows of the current master row: master 1 has two, master 2 one blank row.
  void CarregaDetalhe()
  {
    detalhe.EmptyDataSet();
    if (master.FieldByName("CODIGO")->AsInteger() == 1) {
      detalhe.AppendRecord({1, "Pneu", 10.5});
      detalhe.AppendRecord({1, "Roda", 20});
    } else {
      detalhe.AppendRecord({2, " ", QVariant()});
    }
    detalhe.First();
  }

  QByteArray Conteudo() const
  {
    QFile f(sArquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The file's lines split into fields the way a ";" reader with double quotes reads them.
  QList<QStringList> LeDeVolta() const
  {
    const QString s = QString::fromLatin1(Conteudo()); // Windows-1252 for these characters
    QList<QStringList> l;
    QStringList campos;
    QString campo;
    bool bAspas = false;
    for (int i = 0; i < s.size(); ++i) {
      const QChar c = s.at(i);
      if (bAspas) {
        if (c == u'"' && i + 1 < s.size() && s.at(i + 1) == u'"') {
          campo += u'"';
          ++i;
        } else if (c == u'"') {
          bAspas = false;
        } else {
          campo += c;
        }
      } else if (c == u'"') {
        bAspas = true;
      } else if (c == u';') {
        campos << campo;
        campo.clear();
      } else if (c == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n') {
        campos << campo;
        l << campos;
        campos.clear();
        campo.clear();
        ++i;
      } else {
        campo += c;
      }
    }
    return l;
  }

  QString sArquivo;
  int iDialogosArquivo = 0;
  TClientDataSet master, detalhe;
};

} // namespace

TEST_F(RelatoriosExportacao, ListaDeCampos)
{
  const QString sLista = "'A','B'";
  const struct
  {
    const char* sCampo;
    bool bAchou;
  } Casos[] = {{"A", true}, {"B", true}, {"AB", false}, {"", false}, {"'A'", false}};
  for (const auto& c : Casos)
    EXPECT_EQ(TdmRelatoriosOrvane::EncontrouCampo(sLista, c.sCampo), c.bAchou) << c.sCampo;
  EXPECT_FALSE(TdmRelatoriosOrvane::EncontrouCampo("", "A"));
  EXPECT_TRUE(TdmRelatoriosOrvane::EncontrouCampo("'UNICO'", "UNICO"));
  EXPECT_EQ(TdmRelatoriosOrvane::RemoveCRLF("a\r\nb\nc\rd"), u"a b cd");
}

TEST_F(RelatoriosExportacao, EscolhaDosCamposNoDialogo)
{
  QStringList lOferecidos;
  dm->ExibeSelecaoCampos = [&](TfrmBuscaUmRegistro& dlg) {
    EXPECT_EQ(dlg.windowTitle(), u"Selecione os Campos Veículos");
    TClientDataSet* cds = dlg.cdsConsRegistro;
    for (cds->First(); !cds->Eof(); cds->Next()) {
      lOferecidos << cds->FieldByName("Campo")->AsString() + u'=' + cds->FieldByName("Ordem")->AsString() + u'/' +
                         (cds->FieldByName("Sel")->AsBoolean() ? "S" : "N");
      cds->Edit();
      cds->FieldByName("Sel")->SetAsBoolean(cds->FieldByName("Campo")->AsString() != u"OBS");
      cds->Post();
    }
    return int(QDialog::Accepted);
  };
  dm->CriaDatasetCamposArquivo();
  dm->CamposTabelaMaster = "'OBS'";
  dm->SelecionaCamposArquivo(&master, true, "Veículos");
  // The marked field and the hidden ones: "NAO MOSTRA" and the report breaks are never offered.
  EXPECT_EQ(lOferecidos, QStringList({"CODIGO=0/N", "DES_VEICULO=1/N", "OBS=2/S"}));
  EXPECT_EQ(dm->CamposTabelaMaster, u"'CODIGO','DES_VEICULO'");
  EXPECT_TRUE(dm->CamposTabelaDetalhe.isEmpty());
  EXPECT_FALSE(dm->Cds("cdsCamposArquivo")->Active());

  dm->ExibeSelecaoCampos = [](TfrmBuscaUmRegistro&) { return int(QDialog::Rejected); };
  dm->SelecionaCamposArquivo(&detalhe, false, "Itens");
  EXPECT_EQ(dm->CamposTabelaDetalhe, u"Cancelou");
}

TEST_F(RelatoriosExportacao, MestreDetalheLidoDeVolta)
{
  dm->CamposTabelaMaster = "'CODIGO','DES_VEICULO','OBS'";
  dm->CamposTabelaDetalhe = "'ITEM','VALOR'";
  dm->GeraTextoRelatorios(
      &master, true, &detalhe, [this] { CarregaDetalhe(); }, true, nullptr);
  const QList<QStringList> l = LeDeVolta();
  ASSERT_EQ(l.size(), 6);
  EXPECT_EQ(l[0], QStringList({"CODIGO", "DES_VEICULO", "OBS", ""}));
  EXPECT_EQ(l[1], QStringList({"", "ITEM", "VALOR"}));
  // The vehicle description loses its line break and separator; another value with a ";" is
  // quoted and reads back as one field.
  EXPECT_EQ(l[2], QStringList({"1", "Gol 1.0  flex", "a;b", ""}));
  EXPECT_EQ(l[3], QStringList({"", "Pneu", "10.5"}));
  EXPECT_EQ(l[4], QStringList({"", "Roda", "20"}));
  EXPECT_EQ(l[5], QStringList({"2", "Uno", "aspas \"x\"\nlinha", ""}));
  EXPECT_TRUE(Conteudo().endsWith("\r\n"));
  EXPECT_EQ(Mensagens().last(), QStringLiteral("Arquivo Texto [%1] gerado.").arg(sArquivo));
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtInformation);
  EXPECT_EQ(dm->NomeArquivoExportacao(), sArquivo);

  // Without empty details a master row without detail rows is left out; the name remembered is
  // used again without asking.
  detalhe.EmptyDataSet();
  dm->GeraTextoRelatorios(
      &master, true, &detalhe,
      [this] {
        CarregaDetalhe();
        if (master.FieldByName("CODIGO")->AsInteger() == 2)
          detalhe.EmptyDataSet();
      },
      false, [](TClientDataSet* ds) { return QStringLiteral("extra") + ds->FieldByName("CODIGO")->AsString(); });
  EXPECT_EQ(iDialogosArquivo, 1);
  const QList<QStringList> l2 = LeDeVolta();
  ASSERT_EQ(l2.size(), 5);
  EXPECT_EQ(l2[2].last(), u"extra1");
}

TEST_F(RelatoriosExportacao, DatasetUnicoComAcrescimo)
{
  dm->CamposTabelaMaster = "'CODIGO','OBS'";
  dm->GeraTextoRelatorios(&master, false, nullptr, true, false);
  EXPECT_TRUE(Mensagens().isEmpty());
  // Appending to a new file writes no header line; only line breaks are removed.
  QList<QStringList> l = LeDeVolta();
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0], QStringList({"1", "a;b", ""}));
  EXPECT_EQ(l[1], QStringList({"2", "aspas \"x\" linha", ""}));

  dm->GeraTextoRelatorios(&master, false, nullptr, true, true);
  EXPECT_EQ(LeDeVolta().size(), 4);
  EXPECT_EQ(Mensagens().size(), 1);

  dm->GeraTextoRelatorios(&master, false, nullptr, false, false);
  l = LeDeVolta();
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0], QStringList({"CODIGO", "OBS", ""}));

  // The field choice was cancelled: lines hold only the extra text.
  dm->CamposTabelaMaster = "Cancelou";
  dm->GeraTextoRelatorios(
      &master, false, [](TClientDataSet*) { return QStringLiteral("so"); }, false, false);
  l = LeDeVolta();
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[1], QStringList({"so"}));
}

TEST_F(RelatoriosExportacao, UmaLinhaPorMestre)
{
  dm->CamposTabelaMaster = "'CODIGO'";
  dm->CamposTabelaDetalhe = "'ITEM'";
  dm->GeraTextoRelatoriosUmaLinha(
      &master, true, &detalhe, [this] { CarregaDetalhe(); }, 2, false);
  QList<QStringList> l = LeDeVolta();
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0], QStringList({"CODIGO", "", "ITEM", "", "ITEM", "", ""}));
  EXPECT_EQ(l[1], QStringList({"1", "", "Pneu", "", "Roda", ""}));
  EXPECT_EQ(l[2], QStringList({"2", "", " ", ""}));

  dm->GeraTextoRelatoriosUmaLinha(
      &master, true, &detalhe, [this] { CarregaDetalhe(); }, 0, true);
  l = LeDeVolta();
  ASSERT_EQ(l.size(), 4);
  EXPECT_EQ(l[0], QStringList({"CODIGO", "", "ITEM", "", ""}));
  EXPECT_EQ(l[1], QStringList({"1", "", "Pneu", ""}));
  EXPECT_EQ(l[2], QStringList({"1", "", "Roda", ""}));

  // Without a detail no header line, and with the master repeated nothing at all.
  dm->GeraTextoRelatoriosUmaLinha(&master, false, nullptr, nullptr, 0, false);
  EXPECT_EQ(LeDeVolta().size(), 2);
  dm->GeraTextoRelatoriosUmaLinha(&master, false, nullptr, nullptr, 0, true);
  EXPECT_TRUE(LeDeVolta().isEmpty());
}

// A file that opens but does not take the lines (a full disk: /dev/full) raises before any
// "gerado": each of the three exports.
TEST_F(RelatoriosExportacao, ArquivoQueNaoRecebeAsLinhasNaoEGerado)
{
  dm->CamposTabelaMaster = "'CODIGO'";
  dm->CamposTabelaDetalhe = "'ITEM'";
  sArquivo = QDir(Banco().Pasta()).filePath("cheio.txt");
  ASSERT_TRUE(QFile::link("/dev/full", sArquivo));
  EXPECT_THROW(dm->GeraTextoRelatorios(&master, false, nullptr, false, true), std::runtime_error);
  EXPECT_THROW(dm->GeraTextoRelatorios(
                   &master, true, &detalhe, [this] { CarregaDetalhe(); }, true, nullptr),
               std::runtime_error);
  EXPECT_THROW(dm->GeraTextoRelatoriosUmaLinha(
                   &master, true, &detalhe, [this] { CarregaDetalhe(); }, 2, false),
               std::runtime_error);
  for (const QString& s : Mensagens())
    EXPECT_FALSE(s.contains("gerado")) << s.toStdString();
}

TEST_F(RelatoriosExportacao, NomeDoArquivo)
{
  dm->CamposTabelaMaster = "'CODIGO'";
  // The export folder of the dealership: folder, date without "/", user code.
  const QString sPasta = Banco().Pasta() + "/exp/";
  QDir().mkpath(sPasta);
  Apl().SetDirArquivosExportacao(sPasta);
  Apl().SetUsuario(7);
  dm->GeraTextoRelatorios(&master, false, nullptr, false, true);
  EXPECT_EQ(dm->NomeArquivoExportacao(), sPasta + "100320257.txt");
  EXPECT_TRUE(QFile::exists(sPasta + "100320257.txt"));
  EXPECT_EQ(iDialogosArquivo, 0);

  // A folder that does not exist: the warning names it and nothing is written.
  dm->limpasPvNomeDiretorio();
  Apl().SetDirArquivosExportacao(Banco().Pasta() + "/nao_existe/");
  dm->GeraTextoRelatorios(&master, false, nullptr, false, true);
  EXPECT_EQ(Mensagens().last(), QStringLiteral("Diretório [%1] não existe.").arg(Banco().Pasta() + "/nao_existe/"));
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtWarning);
  EXPECT_FALSE(QDir(Banco().Pasta() + "/nao_existe").exists());

  // An extra-text function sends the name to the dialog; an empty name warns and writes nothing.
  Apl().SetDirArquivosExportacao(QString());
  dm->ExibeArquivoExportacao = [](TfrmBuscaDiretorioExportacao& dlg) {
    dlg.edtArquivo->clear();
    return int(QDialog::Accepted);
  };
  dm->GeraTextoRelatorios(
      &master, false, [](TClientDataSet*) { return QString(); }, false, true);
  EXPECT_EQ(Mensagens().last(), u"Campo requerido não informado. [Diretorio/Nome do arquivo de exportação]");
  EXPECT_TRUE(dm->NomeArquivoExportacao().isEmpty());
}

// The working window acts on what its fields show, however the command starts (its mnemonic or a
// click): the company and dealership typed, the services invoices listed, the issuer's CNPJ and
// the folder. A field that is refused is told, keeps the keyboard, and nothing is searched or run.
// The database holds a second dealership, 1.2, with its own entry of invoice 47605, and services
// invoices that share a number.

#include "tests/updater/FormAtualizaDados.h"

#include "tests/support/ComandoJanela.h"
#include "ui/DBGridZEP.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

enum class TRota
{
  Atalho,
  Clique
};

const char* NomeRota(TRota r) { return r == TRota::Atalho ? "atalho" : "clique"; }

class AtualizaDadosCampos : public AtualizaDadosForm
{
protected:
  AtualizaDadosCampos()
  {
    // Dealership 1.2 entered invoice 47605 too (one part, 1123, as 1.1's entry).
    Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 1, 'MATRIZ')"_qs,
             u"insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 2, 'FILIAL NORTE')"_qs,
             u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, CLIENTE, STATUS, UF_CLIENTE, NFE_CHAVE_ACESSO) values (1, 2, 47605, '1', 'E01', 1, 10, 'F',"
             " 'SP', '"_qs + sChave4 + u"')"_qs,
             u"insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE) values (1, 2, 47605, '1', 'E01', 1, 1, 1123, 4)"_qs});
  }
  void SetUp() override { MostraAtivo(*form); }

  // The command started by its mnemonic, where the keyboard is, or by a click on its button.
  void Comando(QPushButton* pBotao, Qt::Key Tecla, TRota Rota)
  {
    if (Rota == TRota::Atalho)
      EXPECT_TRUE(ComandoPorAtalho(pBotao, Tecla, form.get()));
    else
      ComandoPorClique(pBotao);
  }
  void Buscar(TRota Rota) { Comando(form->btnBuscar, Qt::Key_B, Rota); }
  void Executar(TRota Rota) { Comando(form->btnExecutar, Qt::Key_E, Rota); }
  // Types into an edit, its text replaced; the keyboard stays there.
  static void Digita(QLineEdit* e, const QString& sTexto)
  {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, sTexto);
  }
  static QWidget* Foco() { return QApplication::focusWidget(); }
  // The number of the document's item (N_ITEM_NF_ENTRADA) the update wrote into the item of part
  // 1123 of a dealership's invoice 47605: "4" (the document's 4th product) once updated.
  QString ItemAtualizado(int iRevenda)
  {
    return TextoColuna(con.Valor(u"select N_ITEM_NF_ENTRADA from FAT_MOVIMENTO_ITEM where EMPRESA = 1 and"
                                 " REVENDA = %1 and NUMERO_NOTA_FISCAL = 47605 and ITEM_ESTOQUE = 1123"_qs.arg(iRevenda)));
  }
};

// "Empresa/Revenda" typed, then Buscar: the pair typed is the one searched; one that is no
// dealership, or no pair, is told with the keyboard in the field and nothing is listed; emptied,
// it means the signed-in dealership (1.1, whose two invoices are listed).
TEST_F(AtualizaDadosCampos, BuscaNaEmpresaRevendaDigitada)
{
  const struct
  {
    const char* sTexto;
    TRota Rota;
    int iEncontradas;
    const char* sMensagem;
  } Casos[] = {
      {"1.2", TRota::Atalho, 1, nullptr},
      {"1.2", TRota::Clique, 1, nullptr},
      {"", TRota::Atalho, 2, nullptr},
      {" 1 . 1 ", TRota::Clique, 2, nullptr},
      {"1.5", TRota::Atalho, 0, "Empresa/Revenda 1.5 não cadastrada."},
      {"1.5", TRota::Clique, 0, "Empresa/Revenda 1.5 não cadastrada."},
      {"2.1", TRota::Atalho, 0, "Empresa/Revenda 2.1 não cadastrada."},
      {"1.2.1", TRota::Atalho, 0,
       "Empresa/Revenda inválida: 1.2.1. Informe a empresa e a revenda separadas por ponto (por exemplo, 1.1)."},
      {"FILIAL", TRota::Clique, 0,
       "Empresa/Revenda inválida: FILIAL. Informe a empresa e a revenda separadas por ponto (por exemplo, 1.1)."},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(std::string(c.sTexto) + " " + NomeRota(c.Rota));
    dialogos.Mensagens.clear();
    form->PageControl1->setCurrentWidget(form->tabBusca);
    Digita(form->edtEmpresaRevenda, QString::fromUtf8(c.sTexto));
    Buscar(c.Rota);
    EXPECT_EQ(Encontradas(), c.iEncontradas);
    if (c.sMensagem) {
      EXPECT_EQ(Mensagens(), QStringList{QString::fromUtf8(c.sMensagem)});
      EXPECT_EQ(Foco(), form->edtEmpresaRevenda);
      EXPECT_EQ(form->edtEmpresaRevenda->text(), QString::fromUtf8(c.sTexto));
      EXPECT_FALSE(form->UltimaExecucaoSucesso());
    } else {
      EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(u'\n').toStdString();
    }
  }
}

// Executar over the invoices found: they run for the dealership the field shows, which must be
// theirs; a pair that is no dealership, or another dealership's, is told with the keyboard in the
// field, and nothing is written. From the folder, the pair typed is the one updated.
TEST_F(AtualizaDadosCampos, ExecutaNaEmpresaRevendaDigitada)
{
  // Found for 1.2 (typed), run by the mnemonic: only 1.2's entry is written.
  Digita(form->edtEmpresaRevenda, u"1.2"_qs);
  Buscar(TRota::Atalho);
  ASSERT_EQ(Encontradas(), 1);
  Executar(TRota::Atalho);
  EXPECT_EQ(LinhasMemo(), QStringList{sOk4});
  EXPECT_EQ(ItemAtualizado(2), u"4"_qs);
  EXPECT_EQ(ItemAtualizado(1), QString());

  // Found for 1.1 (emptied field), then another pair typed before Executar.
  const struct
  {
    const char* sTexto;
    TRota Rota;
    const char* sMensagem;
  } Casos[] = {
      {"1.5", TRota::Atalho, "Empresa/Revenda 1.5 não cadastrada."},
      {"1.5", TRota::Clique, "Empresa/Revenda 1.5 não cadastrada."},
      {"1.2", TRota::Atalho,
       "As notas listadas foram buscadas com Empresa/Revenda 1.1, não 1.2: busque as notas novamente."},
      {"1.2", TRota::Clique,
       "As notas listadas foram buscadas com Empresa/Revenda 1.1, não 1.2: busque as notas novamente."},
  };
  form->Log().Limpa();
  Digita(form->edtEmpresaRevenda, QString());
  Buscar(TRota::Atalho);
  ASSERT_EQ(Encontradas(), 2);
  for (const auto& c : Casos) {
    SCOPED_TRACE(std::string(c.sTexto) + " " + NomeRota(c.Rota));
    dialogos.Mensagens.clear();
    Digita(form->edtEmpresaRevenda, QString::fromUtf8(c.sTexto));
    Executar(c.Rota);
    EXPECT_EQ(Mensagens(), QStringList{QString::fromUtf8(c.sMensagem)});
    EXPECT_EQ(Foco(), form->edtEmpresaRevenda);
    EXPECT_TRUE(LinhasMemo().isEmpty()) << LinhasMemo().join(u'\n').toStdString();
    EXPECT_EQ(Encontradas(), 2);
    EXPECT_FALSE(form->UltimaExecucaoSucesso());
  }
  EXPECT_EQ(ItemAtualizado(1), QString());
  EXPECT_EQ(con.Valor(u"select count(*) from FAT_MOVIMENTO_ITEM where N_ITEM_NF_ENTRADA is not null"_qs).toInt(), 1);

  // From the folder, typed 1.2 again after 1.2's entry was put back: 1.2's entry is written.
  Executa({u"update FAT_MOVIMENTO_ITEM set N_ITEM_NF_ENTRADA = null"_qs});
  QTemporaryDir pasta;
  ASSERT_TRUE(QFile::copy(ArquivoFixture(sDoc4), pasta.filePath(u"nota.xml"_qs)));
  dialogos.Mensagens.clear();
  QTest::keyClick(form->chkLerDiretorio, Qt::Key_Space);
  Digita(form->edtDirEntradaXML, pasta.path());
  Digita(form->edtEmpresaRevenda, u"1.2"_qs);
  Executar(TRota::Clique);
  EXPECT_EQ(Mensagens(), QStringList{u"Processo Concluído com Sucesso."_qs});
  EXPECT_EQ(ItemAtualizado(2), u"4"_qs);
  EXPECT_EQ(ItemAtualizado(1), QString());
}

// Services: three invoices numbered 9001 with ICMS (1.1 series 1 and 2, 1.2 series 1), each with
// one item of total 1000.00 and rates ICMS 18, PIS 1.65, COFINS 7.6. A run after a search runs the
// invoices listed, each by its whole key: the one listed gets ICMS 180.00 on 1000.00, PIS 13.53 and
// COFINS 62.32 on 820.00; the others keep their ICMS of 18.
TEST_F(AtualizaDadosCampos, ServicosExecutaAsNotasListadas)
{
  for (const auto& [iRevenda, sSerie] : {std::pair{1, "1"}, {1, "2"}, {2, "1"}}) {
    const QString sChave = u"1, %1, 9001, '%2', 'S01', 1"_qs.arg(iRevenda).arg(QString::fromLatin1(sSerie));
    Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
             " TIPO_TRANSACAO, CONTADOR, STATUS, DTA_ENTRADA_SAIDA, VAL_ICMS) values ("_qs +
                 sChave + u", 'F', '2024-03-10', 18)"_qs,
             u"insert into FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
             " TIPO_TRANSACAO, CONTADOR, ORDEM, VAL_TOTAL_NOTA_ITEM, ALIQUOTA_ICMS, PCT_PIS, PCT_COFINS) values ("_qs +
                 sChave + u", 1, 1000, 18, 1.65, 7.6)"_qs});
  }
  // VAL_ICMS, VAL_BASE_PIS, VAL_PIS, VAL_COFINS of each header, 1.1/1, 1.1/2, 1.2/1.
  const auto capas = [this] {
    QStringList l;
    for (const char* sNota : {"1 and SERIE_NOTA_FISCAL = '1'", "1 and SERIE_NOTA_FISCAL = '2'",
                              "2 and SERIE_NOTA_FISCAL = '1'"})
      l << Linha(u"select VAL_ICMS, VAL_BASE_PIS, VAL_PIS, VAL_COFINS from FAT_MOVIMENTO_CAPA where"
                 " NUMERO_NOTA_FISCAL = 9001 and REVENDA = "_qs + QString::fromLatin1(sNota))
               .join(u' ');
    return l;
  };
  const QString sAtualizada = u"180 820 13.53 62.32"_qs;
  const QString sIntocada = u"18   "_qs;
  const struct
  {
    const char* sRevendas;
    int iSerie;
    TRota Rota;
    QStringList lCapas;
    QStringList lLog;
  } Casos[] = {
      {"1", 1, TRota::Atalho, {sAtualizada, sIntocada, sIntocada}, {u"1.1/9001/S01 - OK"_qs}},
      {"1", 1, TRota::Clique, {sAtualizada, sIntocada, sIntocada}, {u"1.1/9001/S01 - OK"_qs}},
      {"", 2, TRota::Atalho, {sIntocada, sAtualizada, sIntocada}, {u"1.1/9001/S01 - OK"_qs}},
      {"2", 0, TRota::Clique, {sIntocada, sIntocada, sAtualizada}, {u"1.2/9001/S01 - OK"_qs}},
      {"1,2", 1, TRota::Atalho, {sAtualizada, sIntocada, sAtualizada},
       {u"1.1/9001/S01 - OK"_qs, u"1.2/9001/S01 - OK"_qs}},
  };
  form->rbtTipoItensServicos->setChecked(true);
  for (const auto& c : Casos) {
    SCOPED_TRACE(std::string(c.sRevendas) + " " + std::to_string(c.iSerie) + " " + NomeRota(c.Rota));
    Executa({u"update FAT_MOVIMENTO_CAPA set VAL_ICMS = 18, VAL_BASE_PIS = null, VAL_PIS = null, VAL_COFINS = null"
             " where NUMERO_NOTA_FISCAL = 9001"_qs});
    ASSERT_EQ(capas(), (QStringList{sIntocada, sIntocada, sIntocada}));
    form->Log().Limpa();
    form->PageControl1->setCurrentWidget(form->tabBusca);
    Digita(form->edtRevendas, QString::fromLatin1(c.sRevendas));
    form->edtNumeroNota->setValue(9001);
    form->edtSerie->setValue(c.iSerie);
    Buscar(c.Rota);
    ASSERT_EQ(Encontradas(), c.lLog.size());
    Executar(c.Rota);
    EXPECT_EQ(LinhasMemo(), c.lLog);
    EXPECT_EQ(capas(), c.lCapas);
  }
}

// A CNPJ of the issuer typed in part ("34.128.745/0001-") is told, with the keyboard in the field,
// and nothing is listed or run; read as a whole CNPJ it would be 00.341.287/4500-01, which a
// stored document of invoice 47605 names here.
TEST_F(AtualizaDadosCampos, CNPJIncompletoNaoBuscaNemExecuta)
{
  Executa({u"update FAT_XMLNFE_RECEBIDO set CNPJ_EMISSOR = 341287450001 where NUMERO_NOTA_FISCAL = 47605"_qs});
  const QString sInvalido = u"CNPJ do emitente inválido."_qs;
  for (const TRota Rota : {TRota::Atalho, TRota::Clique}) {
    SCOPED_TRACE(NomeRota(Rota));
    dialogos.Mensagens.clear();
    form->PageControl1->setCurrentWidget(form->tabBusca);
    Digita(form->edtCNPJ, u"341287450001"_qs);
    ASSERT_EQ(form->edtCNPJ->displayText(), u"34.128.745/0001-__"_qs);
    Buscar(Rota);
    EXPECT_EQ(Mensagens(), QStringList{sInvalido});
    EXPECT_EQ(Encontradas(), 0);
    EXPECT_EQ(Foco(), form->edtCNPJ);
  }

  // Invoice 47649 found by its issuer's whole CNPJ, then the CNPJ typed in part before Executar.
  for (const TRota Rota : {TRota::Atalho, TRota::Clique}) {
    SCOPED_TRACE(NomeRota(Rota));
    form->PageControl1->setCurrentWidget(form->tabBusca);
    Digita(form->edtCNPJ, u"34128745000152"_qs);
    Buscar(TRota::Atalho);
    ASSERT_EQ(Encontradas(), 1);
    dialogos.Mensagens.clear();
    Digita(form->edtCNPJ, u"341287450001"_qs);
    Executar(Rota);
    EXPECT_EQ(Mensagens(), QStringList{sInvalido});
    EXPECT_EQ(Foco(), form->edtCNPJ);
    EXPECT_TRUE(LinhasMemo().isEmpty()) << LinhasMemo().join(u'\n').toStdString();
    EXPECT_EQ(Encontradas(), 1);
  }
  EXPECT_EQ(con.Valor(u"select count(*) from FAT_MOVIMENTO_ITEM where N_ITEM_NF_ENTRADA is not null"_qs).toInt(), 0);
}

// "Ler XMLs do diretório de backup": a folder typed and Executar at once runs on it; one that does
// not exist, or none, is told with the keyboard in the folder's edit and nothing runs (an empty
// folder names no folder, not the root one).
TEST_F(AtualizaDadosCampos, PastaDigitadaExecutaNaHora)
{
  QTemporaryDir pasta;
  ASSERT_TRUE(QFile::copy(ArquivoFixture(sDoc4), pasta.filePath(u"nota.xml"_qs)));
  QTest::keyClick(form->chkLerDiretorio, Qt::Key_Space);
  ASSERT_TRUE(form->chkLerDiretorio->isChecked());
  const struct
  {
    QString sPasta;
    bool bSaiDoCampo; // Tab before the command
    TRota Rota;
    QStringList lMensagens;
    QStringList lLog;
  } Casos[] = {
      {pasta.path(), false, TRota::Atalho, {u"Processo Concluído com Sucesso."_qs}, {sOk4}},
      {pasta.path(), false, TRota::Clique, {u"Processo Concluído com Sucesso."_qs}, {sOk4}},
      {pasta.filePath(u"nenhuma"_qs), false, TRota::Atalho, {u"Informe um diretório de entrada válido."_qs}, {}},
      {QString(), false, TRota::Atalho, {u"Informe o diretório de leitura dos XMLs."_qs}, {}},
      {QString(), true, TRota::Atalho, {u"Informe o diretório de leitura dos XMLs."_qs}, {}},
      {QString(), true, TRota::Clique, {u"Informe o diretório de leitura dos XMLs."_qs}, {}},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sPasta.toStdString() + (c.bSaiDoCampo ? " Tab " : " ") + NomeRota(c.Rota));
    Executa({u"update FAT_MOVIMENTO_ITEM set N_ITEM_NF_ENTRADA = null"_qs});
    form->Log().Limpa();
    dialogos.Mensagens.clear();
    Digita(form->edtDirEntradaXML, c.sPasta);
    if (c.bSaiDoCampo)
      QTest::keyClick(form->edtDirEntradaXML, Qt::Key_Tab);
    Executar(c.Rota);
    EXPECT_EQ(Mensagens(), c.lMensagens);
    EXPECT_EQ(LinhasMemo(), c.lLog);
    EXPECT_EQ(ItemAtualizado(1), c.lLog.isEmpty() ? QString() : u"4"_qs);
    if (c.lLog.isEmpty()) {
      EXPECT_EQ(Foco(), form->edtDirEntradaXML);
      EXPECT_FALSE(form->UltimaExecucaoSucesso());
    }
  }
  EXPECT_TRUE(TExecucaoAtualizacao::ArquivosXML(QString()).isEmpty());

  // Run once, then the kind changed to Serviços and back with the folder still the source: the
  // folder the edit shows runs again by the mnemonic.
  Digita(form->edtDirEntradaXML, pasta.path());
  Executar(TRota::Atalho);
  ASSERT_EQ(LinhasMemo(), QStringList{sOk4});
  form->Log().Limpa();
  dialogos.Mensagens.clear();
  form->rbtTipoItensServicos->setChecked(true);
  form->rbtTipoItensPecas->setChecked(true);
  form->edtDirEntradaXML->setFocus();
  Executar(TRota::Atalho);
  EXPECT_EQ(Mensagens(), QStringList{u"Processo Concluído com Sucesso."_qs});
  EXPECT_EQ(LinhasMemo(), QStringList{sOk4});
}

} // namespace

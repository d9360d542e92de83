#include "tests/updater/FormAtualizaDados.h"

#include "tests/support/ComandoJanela.h"
#include "tests/support/RespostaModal.h"

#include "db/ClientDataSet.h"
#include "modules/funcoes/Agenda.h"
#include "ui/DBGridZEP.h"
#include "ui/DatePicker.h"
#include "ui/FindRegistro.h"
#include "updater/AtualizaDados.h"
#include "updater/ListagemLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace {

TEST_F(AtualizaDadosForm, EstadoInicialETipos)
{
  EXPECT_EQ(form->objectName(), u"frmAtualizaDados"_qs);
  EXPECT_EQ(form->windowTitle(), u"Atualiza os dados do XML de Entrada na Nota fiscal"_qs);
  EXPECT_EQ(form->edtPrefixos->text(), u"VO; LGE; VP; DV"_qs);
  EXPECT_FALSE(form->btnExecutar->isEnabled());
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tabBusca);
  EXPECT_EQ(form->pcOptions->currentWidget(), form->tsPecasVeic);
  EXPECT_EQ(form->pnlCabecalho->text(), u"Nota/Transação       Chave NFe                                  Mensagem"_qs);
  // Every control the scheduled runs name is found by its name.
  for (const char* s : {"pnlGeral", "btnExecutar", "rbtTipoItensServicos", "edtTransacoes", "chkLerDiretorio",
                        "edtDirEntradaXML", "edtPrefixos", "edtDataIniServ", "edtDataFimServ", "edtRevendas",
                        "ckbRemoverZeros", "EdtRetirar", "edtNumeroNota", "edtCNPJ", "edtDataIni", "mmoLog"})
    EXPECT_TRUE(form->findChild<QWidget*>(QString::fromLatin1(s))) << s;

  form->rbtTipoItensServicos->setChecked(true);
  EXPECT_EQ(form->pcOptions->currentWidget(), form->tsServicos);
  EXPECT_TRUE(form->btnExecutar->isEnabled());
  EXPECT_EQ(form->pnlCabecalho->text(), u"Revenda/Nota/Transação      Mensagem"_qs);
  // Services: no access key; the dealership and the transaction tell their invoices apart.
  QStringList lCampos;
  for (int i = 0; i < form->gridResultado->ColumnCount(); ++i)
    lCampos << form->gridResultado->CampoColuna(i);
  EXPECT_EQ(lCampos,
            (QStringList{u"REVENDA"_qs, u"NUMERO_NOTA_FISCAL"_qs, u"SERIE_NOTA_FISCAL"_qs, u"TIPO_TRANSACAO"_qs,
                         u"DTA_ENTRADA_SAIDA"_qs, u"CNPJ_CLIENTE"_qs, u"RAZAO_SOCIAL"_qs}));
  EXPECT_EQ(form->gridResultado->TituloColuna(4), u"Data Ent./Saída"_qs);
  // Each title shown whole, not in the widths the parts columns left.
  const QHeaderView* cabecalho = form->gridResultado->horizontalHeader();
  for (int i = 0; i < form->gridResultado->ColumnCount(); ++i)
    EXPECT_GE(cabecalho->sectionSize(i), cabecalho->sectionSizeHint(i)) << lCampos[i].toStdString();

  form->rbtTipoItensVeiculos->setChecked(true);
  EXPECT_FALSE(form->btnExecutar->isEnabled());
  EXPECT_EQ(form->gridResultado->CampoColuna(2), u"DTA_EMISSAO"_qs);
  EXPECT_FALSE(form->gridResultado->isColumnHidden(3));
}

TEST_F(AtualizaDadosForm, BuscaEExecucaoDasNotasArmazenadas)
{
  form->btnBuscar->click();
  ASSERT_EQ(Encontradas(), 2) << Mensagens().join(u'\n').toStdString();
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tabResultado);
  EXPECT_TRUE(form->btnExecutar->isEnabled());
  EXPECT_EQ(form->Empresa, 1);
  EXPECT_EQ(form->Revenda, 1);

  // Filters: number, CNPJ typed with its mask, period, series.
  form->edtNumeroNota->setValue(47605);
  form->edtCNPJ->setText(u"34.128.745/0001-52"_qs);
  form->edtSerie->setValue(1);
  form->edtDataIni->SetDate(QDate(2018, 8, 15));
  form->edtDataFin->SetDate(QDate(2018, 8, 31));
  form->btnBuscar->click();
  ASSERT_EQ(Encontradas(), 1);
  EXPECT_EQ(form->NotasEncontradas()->FieldByName(u"CHAVE_NFE"_qs)->AsString(), sChave4);

  form->edtDataIni->SetDate(QDate(2018, 8, 21));
  form->btnBuscar->click();
  EXPECT_EQ(Encontradas(), 0);
  EXPECT_EQ(Mensagens(), QStringList{u"Nenhum registro encontrado para os parâmetros informados!"_qs});
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtWarning);

  // "Executar" runs from the current row to the last, then the rows are gone.
  form->btnLimparClick();
  EXPECT_EQ(form->edtNumeroNota->value(), 0);
  EXPECT_FALSE(form->edtDataIni->Date().isValid());
  EXPECT_EQ(form->edtPrefixos->text(), u"VO; LGE; VP; DV"_qs); // the option pages keep their text
  form->btnBuscar->click();
  ASSERT_EQ(Encontradas(), 2);
  // Sorted by number on screen: from the first row shown, in the grid's order.
  form->gridResultado->OrdenaPorColuna(0);
  form->gridResultado->Modelo()->PosicionaDataSet(0);
  form->btnExecutar->click();
  EXPECT_EQ(LinhasMemo(), (QStringList{sOk4, sOk16}));
  EXPECT_EQ(Mensagens().last(), u"Processo Concluído com Sucesso."_qs);
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtInformation);
  EXPECT_TRUE(form->UltimaExecucaoSucesso());
  EXPECT_EQ(form->NotasEncontradas(), nullptr);
  EXPECT_FALSE(form->btnExecutar->isEnabled());
  EXPECT_EQ(form->cxProgressBar->format(), u"Processamento concluído"_qs);
  EXPECT_EQ(ItemGravado(47605, 1).at(6), u"4"_qs);
}

TEST_F(AtualizaDadosForm, MenuDaGradeAtualizaSoANotaSelecionada)
{
  form->btnBuscar->click();
  ASSERT_TRUE(form->NotasEncontradas()->Locate(u"SEQUENCIA"_qs, 2));
  form->AtualizaNota->trigger();
  EXPECT_EQ(LinhasMemo(), QStringList{sOk4});
  // Told as Executar tells it.
  EXPECT_EQ(Mensagens().last(), u"Processo Concluído com Sucesso."_qs);
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtInformation);
  EXPECT_EQ(Encontradas(), 2); // the rows stay
  EXPECT_EQ(ItemGravado(47649, 1).at(6), QString());
}

TEST_F(AtualizaDadosForm, NotaComFalhaMostraOResumoEOLog)
{
  Executa({u"delete from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 47605"_qs});
  form->btnBuscar->click();
  form->btnExecutar->click();
  EXPECT_EQ(Mensagens().last(), u"Problemas na atualização das notas. Verificar Log de Execução."_qs);
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
  EXPECT_FALSE(form->UltimaExecucaoSucesso());
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tabLog);
  EXPECT_TRUE(form->btnImprimir->isEnabled());
  EXPECT_EQ(LinhasMemo(),
            (QStringList{sOk16, u"47605/E01 - "_qs + sChave4 + u" Item não Encontrado na Nota (1123)."_qs}));
}

TEST_F(AtualizaDadosForm, OrigemDiretorio)
{
  form->chkLerDiretorio->click();
  EXPECT_FALSE(form->btnBuscar->isEnabled());
  EXPECT_FALSE(form->edtNumeroNota->isEnabled());
  EXPECT_TRUE(form->gbxDiretorio->isEnabled());

  QTemporaryDir pasta;
  form->edtDirEntradaXML->setText(pasta.filePath(u"nao-existe"_qs));
  form->edtDirEntradaXMLExit();
  EXPECT_EQ(Mensagens(), QStringList{u"Informe um diretório de entrada válido."_qs});
  EXPECT_FALSE(form->btnExecutar->isEnabled());
  form->btnExecutarClick();
  EXPECT_EQ(Mensagens().last(), u"Informe um diretório de entrada válido."_qs);
  EXPECT_TRUE(form->mmoLog->toPlainText().isEmpty());

  ASSERT_TRUE(QFile::copy(ArquivoFixture(sDoc16), pasta.filePath(u"nota.final.xml"_qs)));
  form->edtDirEntradaXML->setText(pasta.path());
  form->edtDirEntradaXMLExit();
  EXPECT_TRUE(form->btnExecutar->isEnabled());
  form->btnExecutar->click();
  EXPECT_EQ(LinhasMemo(), QStringList{sOk16});
  EXPECT_EQ(Mensagens().last(), u"Processo Concluído com Sucesso."_qs);

  form->chkLerDiretorio->click();
  EXPECT_TRUE(form->edtDirEntradaXML->text().isEmpty());
  EXPECT_TRUE(form->btnBuscar->isEnabled());
}

// A folder run after a search, by the mouse: the rows the search listed are not the folder's and
// do not stay under the run's "Processamento concluído".
TEST_F(AtualizaDadosForm, ExecucaoDaPastaNaoDeixaAsLinhasDaBusca)
{
  MostraAtivo(*form);
  QTest::mouseClick(form->btnBuscar, Qt::LeftButton);
  ASSERT_EQ(form->gridResultado->Modelo()->rowCount(), 2);
  QTemporaryDir pasta;
  ASSERT_TRUE(QFile::copy(ArquivoFixture(sDoc16), pasta.filePath(u"nota.xml"_qs)));
  ComandoPorCliqueNaMarca(form->chkLerDiretorio);
  ASSERT_TRUE(form->chkLerDiretorio->isChecked());
  form->edtDirEntradaXML->setFocus();
  QTest::keyClicks(form->edtDirEntradaXML, pasta.path());
  QTest::mouseClick(form->btnExecutar, Qt::LeftButton);
  EXPECT_EQ(LinhasMemo(), QStringList{sOk16});
  EXPECT_EQ(form->cxProgressBar->text(), u"Processamento concluído"_qs);
  EXPECT_EQ(form->gridResultado->Modelo()->rowCount(), 0);
  EXPECT_EQ(form->NotasEncontradas(), nullptr);
}

// The transactions' picker opened on codes typed in the field: those the list holds come ticked,
// and one it does not hold leaves the field at OK with a word that names it; Cancelar leaves the
// field as typed.
TEST_F(AtualizaDadosForm, SeletorDeTransacoesDizOCodigoQueNaoEncontra)
{
  QStringList lMarcadas;
  bool bConfirma = true;
  form->AntesDeExibirSelecao = [&](TfrmFindRegistro* dlg) {
    RespondeModal([&, dlg](QWidget*) {
      lMarcadas.clear();
      TClientDataSet* cds = dlg->cdsConsRegistro;
      for (cds->First(); !cds->Eof(); cds->Next())
        if (cds->FieldByName(u"Sel"_qs)->AsBoolean())
          lMarcadas << cds->Fields(1)->AsString();
      QTest::mouseClick(bConfirma ? dlg->btnOk : dlg->btnCancel, Qt::LeftButton);
    });
  };
  form->edtTransacoes->setText(u"'E01','999'"_qs);
  bConfirma = false;
  form->bselTransacao->click();
  EXPECT_EQ(lMarcadas, QStringList{u"E01"_qs});
  EXPECT_EQ(form->edtTransacoes->text(), u"'E01','999'"_qs);
  EXPECT_TRUE(Mensagens().isEmpty());
  bConfirma = true;
  form->bselTransacao->click();
  EXPECT_EQ(form->edtTransacoes->text(), u"'E01'"_qs);
  EXPECT_EQ(Mensagens(),
            QStringList{u"Código(s) não encontrado(s) na lista e retirado(s) de \"Transações de Entrada\": '999'."_qs});
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtWarning);
}

TEST_F(AtualizaDadosForm, ServicosPedemDatasSemNotaEscolhida)
{
  form->rbtTipoItensServicos->setChecked(true);
  form->btnExecutar->click();
  EXPECT_EQ(Mensagens(), QStringList{u"Datas devem ser preenchidas"_qs});
  EXPECT_FALSE(form->UltimaExecucaoSucesso());

  Executa({u"update FAT_MOVIMENTO_CAPA set VAL_ICMS = 1, DTA_ENTRADA_SAIDA = '2024-03-10'"_qs,
           u"insert into FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, ORDEM, VAL_TOTAL_NOTA_ITEM, ALIQUOTA_ICMS, PCT_PIS, PCT_COFINS)"
           " values (1, 1, 47605, '1', 'E01', 1, 1, 1000, 18, 1.65, 7.6)"_qs});
  form->edtDataIniServ->SetDate(QDate(2024, 3, 1));
  form->edtDataFimServ->SetDate(QDate(2024, 3, 31));
  form->btnExecutar->click();
  EXPECT_EQ(LinhasMemo(), (QStringList{u"1.1/47605/E01 - OK"_qs, u"1.1/47649/E01 - OK"_qs}));
  EXPECT_EQ(Mensagens(), (QStringList{u"Datas devem ser preenchidas"_qs, u"Processo Concluído com Sucesso."_qs}));
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtInformation);
  EXPECT_EQ(Linha(u"select VAL_ICMS, VAL_PIS, VAL_COFINS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 47605"_qs),
            (QStringList{u"180"_qs, u"13.53"_qs, u"62.32"_qs}));

  // Only invoices with ICMS are found (47649 has none now); a search that found invoices runs
  // the rows it listed, without the dates of the services page.
  form->edtDataIniServ->Clear();
  form->edtDataFimServ->Clear();
  form->btnBuscar->click();
  ASSERT_EQ(Encontradas(), 1);
  EXPECT_EQ(form->NotasEncontradas()->FieldByName(u"CNPJ_CLIENTE"_qs)->AsString(), QString());
  form->btnExecutar->click();
  EXPECT_EQ(LinhasMemo(), QStringList{u"1.1/47605/E01 - OK"_qs});
}

TEST_F(AtualizaDadosForm, SeletorDeEmpresaRevenda)
{
  Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 123, 'FILIAL')"_qs});
  form->AntesDeExibirSelecao = [](TfrmFindRegistro* dlg) {
    RespondeModal([dlg](QWidget*) {
      dlg->cdsConsRegistro->First();
      while (!dlg->cdsConsRegistro->Eof() && dlg->cdsConsRegistro->FieldByName(u"Revenda"_qs)->AsInteger() != 123)
        dlg->cdsConsRegistro->Next();
      dlg->btnOk->click();
    });
  };
  form->btnSelEmpresaRevenda->click();
  EXPECT_EQ(form->edtEmpresaRevenda->text(), u"1.123"_qs);
  EXPECT_EQ(form->Empresa, 1);
  EXPECT_EQ(form->Revenda, 123);
  // The invoices belong to dealership 1: none for 1.123.
  form->btnBuscar->click();
  EXPECT_EQ(Encontradas(), 0);
}

// "Imprimir Erros" is enabled only when the log holds an error, and the listing holds only the
// errors: neither the lines that only inform nor those of invoices updated.
TEST_F(AtualizaDadosForm, ImprimirErrosSoComErroESoOsErros)
{
  QTemporaryDir pasta;
  std::optional<QStringList> lImpressas;
  form->AntesDeImprimir = [&](TfrmImpErros& imp) {
    imp.VNomeArqErros = pasta.filePath(u"TMP1.XML"_qs);
    imp.ExibePreview = [&](TfrmImpErros& frm) { lImpressas = frm.Erros(); };
  };
  // A run that found nothing: a line that informs.
  form->edtDataIni->SetDate(QDate(2018, 8, 21));
  form->edtDataFin->SetDate(QDate(2018, 8, 21));
  emit form->btnExecutar->clicked(false);
  ASSERT_EQ(LinhasMemo(), QStringList{u"Nenhum registro encontrado para os parâmetros informados!"_qs});
  form->tabLogShow();
  EXPECT_FALSE(form->btnImprimir->isEnabled());
  form->btnImprimirClick();
  ASSERT_TRUE(lImpressas);
  EXPECT_TRUE(lImpressas->isEmpty()) << lImpressas->join(u'\n').toStdString();

  // A run without errors.
  form->btnLimparClick();
  form->btnBuscar->click();
  form->btnExecutar->click();
  ASSERT_EQ(LinhasMemo().size(), 2);
  form->tabLogShow();
  EXPECT_FALSE(form->btnImprimir->isEnabled());
}

TEST_F(AtualizaDadosForm, LogSalvoEImpresso)
{
  form->btnSalvarLogClick(); // empty log: no dialog
  EXPECT_TRUE(dialogos.Arquivos.isEmpty());

  form->btnBuscar->click();
  form->btnExecutar->click();
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath(u"log.log"_qs);
  dialogos.RespondeArquivo(sArquivo);
  form->btnSalvarLogClick();
  ASSERT_EQ(dialogos.Arquivos.size(), 1);
  EXPECT_EQ(dialogos.Arquivos[0].sTitulo, u"Salvar Log"_qs);
  EXPECT_EQ(dialogos.Arquivos[0].sFiltro, u"Log|*.log"_qs);
  EXPECT_EQ(dialogos.Arquivos[0].sExtensaoPadrao, u"log"_qs);
  EXPECT_EQ(dialogos.Arquivos[0].sArquivo, u"AtualizaDadosXMLEntradaNota.log"_qs);
  QFile arq(sArquivo);
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  EXPECT_EQ(arq.readAll(), (sOk16 + u"\r\n"_qs + sOk4 + u"\r\n"_qs).toLatin1());

  QStringList lImpressas;
  QString sCabecalho;
  form->AntesDeImprimir = [&](TfrmImpErros& imp) {
    EXPECT_EQ(QFileInfo(imp.VNomeArqErros).fileName(), u"TMP1.XML"_qs);
    imp.VNomeArqErros = pasta.filePath(u"TMP1.XML"_qs);
    imp.ExibePreview = [&](TfrmImpErros& frm) {
      lImpressas = frm.Erros();
      sCabecalho = frm.labCabecalho;
    };
  };
  form->btnImprimirClick();
  // Both invoices were updated: the error listing has no line.
  EXPECT_TRUE(lImpressas.isEmpty()) << lImpressas.join(u'\n').toStdString();
  EXPECT_EQ(sCabecalho, form->pnlCabecalho->text());
  EXPECT_TRUE(QFile::exists(pasta.filePath(u"TMP1.XML"_qs)));
}

// The scheduled run stores the form's controls, restores them into a fresh form and clicks
// the stored button; the run's outcome and messages come back without a window.
TEST_F(AtualizaDadosForm, AgendaGuardaERestauraOsControles)
{
  QTemporaryDir pasta;
  ASSERT_TRUE(QFile::copy(ArquivoFixture(sDoc4), pasta.filePath(u"a.xml"_qs)));
  form->chkLerDiretorio->click();
  form->edtDirEntradaXML->setText(pasta.path());
  form->ckbRemoverZeros->setChecked(true);
  form->edtPrefixos->setText(u"XX"_qs);
  TAgenda agenda(con.Apl(), con.Conexao());
  agenda.GravaAgenda(form.get(), form->pnlGeral, true, 3, 42900, u"btnExecutar"_qs);

  TfrmAtualizaDados outro(con.Apl(), con.Conexao(), geral, funcoes);
  agenda.RestauraAgenda(&outro, outro.pnlGeral, 3, 42900);
  EXPECT_TRUE(outro.chkLerDiretorio->isChecked());
  EXPECT_EQ(outro.edtDirEntradaXML->text(), pasta.path());
  EXPECT_TRUE(outro.ckbRemoverZeros->isChecked());
  EXPECT_EQ(outro.edtPrefixos->text(), u"XX"_qs);
  emit outro.btnExecutar->clicked(false);
  EXPECT_TRUE(outro.UltimaExecucaoSucesso());
  EXPECT_EQ(outro.mmoLog->toPlainText(), sOk4);
}

// A monthly schedule restored a month after its last run searches the new month: the search
// tab's end date ("edtDataFin") is found as the partner of its start date as well as the
// services page's "edtDataFimServ".
TEST_F(AtualizaDadosForm, AgendaMensalRestauradaBuscaOMesNovo)
{
  Executa({u"insert into GER_AGENDAMENTO (MENU, CONTADOR, FREQUENCIA, PERIODO, ULTIMA_GERACAO, CONFIGURACAO) values "
           "(42900, 6, 'M', 'ME', '2024-03-20 06:00:00', 'edtDataIni||01/03/2024;;edtDataFin||31/03/2024;;"
           "edtDataIniServ||01/03/2024;;edtDataFimServ||31/03/2024;;')"_qs});
  TAgenda agenda(con.Apl(), con.Conexao());
  agenda.RestauraAgenda(form.get(), form->pnlGeral, 6, 42900);
  ASSERT_EQ(form->edtDataFin->Date(), QDate(2024, 3, 31));
  agenda.AtualizaDatas(form.get(), form->pnlGeral, u"ME"_qs, QDate(2024, 3, 20), QDate(2024, 4, 10));
  EXPECT_EQ(form->edtDataIni->Date(), QDate(2024, 4, 1));
  EXPECT_EQ(form->edtDataFin->Date(), QDate(2024, 4, 30));
  EXPECT_EQ(form->edtDataIniServ->Date(), QDate(2024, 4, 1));
  EXPECT_EQ(form->edtDataFimServ->Date(), QDate(2024, 4, 30));
}

// A schedule as the suite's schedule maintenance stores it: radio groups by their item index.
// The kind and the cut option reach the run, and the schedule is stored back in that form.
TEST_F(AtualizaDadosForm, AgendaNoFormatoDaSuite)
{
  // Document product 1123 is the stock part 11 once the suffix "23" is cut away; under the
  // prefix rule it would stay 1123, which is not in stock, and be skipped.
  Executa({u"delete from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 47605"_qs,
           u"delete from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE = 1123"_qs});
  Peca(11, u"11"_qs);
  Item(47605, 2, 11, u"4"_qs);
  QTemporaryDir pasta;
  ASSERT_TRUE(QFile::copy(ArquivoFixture(sDoc4), pasta.filePath(u"a.xml"_qs)));
  Executa({u"insert into GER_AGENDAMENTO (MENU, CONTADOR, FREQUENCIA, CONFIGURACAO) values (42900, 5, 'D', "
           "'rbtTipoItens||0;;chkLerDiretorio||True;;edtDirEntradaXML||%1;;rgpRetirar||1;;EdtRetirar||23;;')"_qs.arg(
               pasta.path())});
  TAgenda agenda(con.Apl(), con.Conexao());
  form->rbtTipoItensVeiculos->setChecked(true);
  agenda.RestauraAgenda(form.get(), form->pnlGeral, 5, 42900);
  EXPECT_EQ(form->TipoItens(), tiPecas);
  EXPECT_TRUE(form->rgpRetirarSufixo->isChecked());
  emit form->btnExecutar->clicked(false);
  EXPECT_EQ(form->mmoLog->toPlainText(), sOk4);
  EXPECT_EQ(ItemGravado(47605, 2).at(6), u"4"_qs);

  agenda.GravaAgenda(form.get(), form->pnlGeral, true, 5, 42900, u"btnExecutar"_qs);
  const QString sConfig = Linha(u"select CONFIGURACAO from GER_AGENDAMENTO where CONTADOR = 5"_qs).value(0);
  EXPECT_TRUE(sConfig.startsWith(u"rbtTipoItens||0;;"_qs)) << sConfig.toStdString();
  EXPECT_TRUE(sConfig.contains(u";;rgpRetirar||1;;EdtRetirar||23;;"_qs)) << sConfig.toStdString();
  EXPECT_FALSE(sConfig.contains(u"rgpRetirarSufixo"_qs));

  // Vehicles by index, and a row written by the older per-button form.
  Executa({u"update GER_AGENDAMENTO set CONFIGURACAO = 'rbtTipoItens||1;;' where CONTADOR = 5"_qs});
  agenda.RestauraAgenda(form.get(), form->pnlGeral, 5, 42900);
  EXPECT_EQ(form->TipoItens(), tiVeiculos);
  Executa({u"update GER_AGENDAMENTO set CONFIGURACAO = 'rbtTipoItensPecas||False;;rbtTipoItensVeiculos||False;;"
           "rbtTipoItensServicos||True;;rgpRetirarPrefixo||False;;rgpRetirarSufixo||False;;rgpRetirarNenhum||True;;'"
           " where CONTADOR = 5"_qs});
  agenda.RestauraAgenda(form.get(), form->pnlGeral, 5, 42900);
  EXPECT_EQ(form->TipoItens(), tiServicos);
  EXPECT_TRUE(form->rgpRetirarNenhum->isChecked());
}

// Every action from the keyboard: mnemonics on the buttons, and Tab leaves the result grid
// instead of walking its cells.
TEST_F(AtualizaDadosForm, TecladoAlcancaCadaAcaoESaiDaGrade)
{
  MostraAtivo(*form);
  for (QPushButton* b : {form->btnBuscar, form->btnExecutar, form->btnFechar})
    EXPECT_TRUE(b->text().startsWith(u'&')) << b->text().toStdString();

  // A mnemonic clicks its button the way a click by the user looks (after a short while).
  const auto atalho = [this](Qt::Key tecla, const std::function<bool()>& fFeito) {
    return AtalhoAte(tecla, form.get(), fFeito);
  };
  ASSERT_TRUE(atalho(Qt::Key_B, [this] { return Encontradas() == 2; }));
  form->gridResultado->setFocus();
  form->gridResultado->setCurrentIndex(form->gridResultado->model()->index(0, 0));
  ASSERT_EQ(QApplication::focusWidget(), form->gridResultado);
  QTest::keyClick(form->gridResultado, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), form->gridResultado);

  EXPECT_TRUE(atalho(Qt::Key_E, [this] { return LinhasMemo().size() == 2; }));
  EXPECT_TRUE(atalho(Qt::Key_F, [this] { return !form->isVisible(); }));
}

// A folder that does not exist is told once when the edit is left; clicking back into the
// edit to correct it does not repeat the message.
TEST_F(AtualizaDadosForm, DiretorioInvalidoAvisadoUmaVez)
{
  MostraAtivo(*form);
  form->chkLerDiretorio->click();
  QTemporaryDir pasta;
  form->edtDirEntradaXML->setFocus();
  QTest::keyClicks(form->edtDirEntradaXML, pasta.filePath(u"nao-existe"_qs));
  form->edtPrefixos->setFocus();
  EXPECT_EQ(Mensagens(), QStringList{u"Informe um diretório de entrada válido."_qs});
  EXPECT_EQ(QApplication::focusWidget(), form->edtDirEntradaXML);
  QTest::mouseClick(form->edtDirEntradaXML, Qt::LeftButton);
  QTest::mouseClick(form->edtDirEntradaXML, Qt::LeftButton);
  form->edtDirEntradaXMLExit();
  EXPECT_EQ(Mensagens().size(), 1);
  EXPECT_FALSE(form->btnExecutar->isEnabled());

  // Corrected: accepted at once.
  form->edtDirEntradaXML->selectAll();
  QTest::keyClicks(form->edtDirEntradaXML, pasta.path());
  form->edtPrefixos->setFocus();
  EXPECT_EQ(Mensagens().size(), 1);
  EXPECT_TRUE(form->btnExecutar->isEnabled());
}

// An end date before the start date, and a run that finds nothing, are said so.
TEST_F(AtualizaDadosForm, PeriodoInvertidoENadaEncontrado)
{
  const QString sInvertido = u"A data final não pode ser anterior à data inicial."_qs;
  form->edtDataIni->SetDate(QDate(2018, 8, 31));
  form->edtDataFin->SetDate(QDate(2018, 8, 1));
  form->btnBuscar->click();
  EXPECT_EQ(Mensagens(), QStringList{sInvertido});
  EXPECT_EQ(Encontradas(), 0);

  form->rbtTipoItensServicos->setChecked(true);
  form->edtDataIni->Clear();
  form->edtDataFin->Clear();
  form->edtDataIniServ->SetDate(QDate(2024, 3, 31));
  form->edtDataFimServ->SetDate(QDate(2024, 3, 1));
  form->btnExecutar->click();
  // The services page's period, named for its place (the search tab has one too).
  EXPECT_EQ(Mensagens().last(),
            u"A data final não pode ser anterior à data inicial no Período de Emissão dos Serviços."_qs);
  EXPECT_FALSE(form->UltimaExecucaoSucesso());

  // No invoice with ICMS in the period: the services run says so and is no success.
  form->edtDataIniServ->SetDate(QDate(2024, 3, 1));
  form->edtDataFimServ->SetDate(QDate(2024, 3, 31));
  form->btnExecutar->click();
  EXPECT_EQ(Mensagens().last(), u"Nenhum registro encontrado para os parâmetros informados!"_qs);
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtWarning);
  EXPECT_FALSE(form->UltimaExecucaoSucesso());
  EXPECT_EQ(LinhasMemo(), QStringList{u"Nenhum registro encontrado para os parâmetros informados!"_qs});

  // A folder without documents updates nothing: no "Processo Concluído com Sucesso.".
  form->rbtTipoItensPecas->setChecked(true);
  QTemporaryDir pasta;
  form->chkLerDiretorio->click();
  form->edtDirEntradaXML->setText(pasta.path());
  form->btnExecutar->click();
  EXPECT_EQ(Mensagens().last(), u"Nenhum registro encontrado para os parâmetros informados!"_qs);
  EXPECT_FALSE(form->UltimaExecucaoSucesso());
}

// "Executar" with nothing found yet (as a scheduled run presses it) searches with the filters
// first; a search that finds nothing is no success.
TEST_F(AtualizaDadosForm, ExecutarSemBuscaBuscaAntes)
{
  form->edtNumeroNota->setValue(47605);
  emit form->btnExecutar->clicked(false);
  EXPECT_EQ(LinhasMemo(), QStringList{sOk4});
  EXPECT_TRUE(form->UltimaExecucaoSucesso());
  EXPECT_EQ(Mensagens().last(), u"Processo Concluído com Sucesso."_qs);

  form->edtNumeroNota->setValue(1);
  emit form->btnExecutar->clicked(false);
  EXPECT_FALSE(form->UltimaExecucaoSucesso());
  EXPECT_EQ(Mensagens().last(), u"Nenhum registro encontrado para os parâmetros informados!"_qs);
  EXPECT_EQ(LinhasMemo(), QStringList{u"Nenhum registro encontrado para os parâmetros informados!"_qs});
}

// The result grid shows the key, the CNPJ and the name whole.
TEST_F(AtualizaDadosForm, ColunasDaGradeMostramOConteudo)
{
  Executa(
      {u"insert into FAT_CLIENTE (CLIENTE, NOME) values (20, 'DISTRIBUIDORA DE AUTOPECAS DO INTERIOR PAULISTA LTDA')"_qs,
       u"insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (20, '34128745000152')"_qs});
  MostraAtivo(*form);
  form->btnBuscar->click();
  ASSERT_EQ(Encontradas(), 2);
  TDBGridZEP* g = form->gridResultado;
  const QFontMetrics fm = g->fontMetrics();
  for (int iColuna : {3, 4, 5}) {
    const QString sTexto = g->model()->index(0, iColuna).data().toString();
    ASSERT_FALSE(sTexto.isEmpty()) << iColuna;
    EXPECT_GE(g->columnWidth(iColuna), fm.horizontalAdvance(sTexto)) << sTexto.toStdString();
  }
}

} // namespace

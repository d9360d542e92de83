// The working form used from the keyboard, as a back-office user works it: dates typed and the
// action started at once by its mnemonic, the Tab order, a run started from a row other than
// the first, refused searches and runs, the count of a run and its interruption with Esc.

#include "tests/updater/FormAtualizaDados.h"

#include "tests/support/ComandoJanela.h"
#include "tests/updater/TextoMostrado.h"

#include "ui/DBGridZEP.h"
#include "ui/DatePicker.h"
#include "ui/ModeloDataSet.h"
#include "updater/ExecucaoAtualizacao.h"
#include "updater/ListagemLog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class AtualizaDadosTeclado : public AtualizaDadosForm
{
protected:
  void SetUp() override { MostraAtivo(*form); }

  // A mnemonic clicks its button the way a click by the user looks (after a short while): the
  // command is done once fFeito holds.
  bool Atalho(Qt::Key Tecla, const std::function<bool()>& fFeito) { return AtalhoAte(Tecla, form.get(), fFeito); }
  // Types a date into a picker's edit from its first position; the focus stays there.
  static void DigitaData(TDatePicker* d, const QString& sDigitos)
  {
    d->Edit()->setFocus();
    QTest::keyClick(d->Edit(), Qt::Key_Home);
    QTest::keyClicks(d->Edit(), sDigitos);
  }
  static QWidget* Foco() { return QApplication::focusWidget(); }
};

// Buscar by its mnemonic while the date is still being typed: the typed dates count, so a
// reversed period is refused and a right one filters.
TEST_F(AtualizaDadosTeclado, DataDigitadaValeAoBuscarPeloAtalho)
{
  DigitaData(form->edtDataIni, u"31082018"_qs);
  DigitaData(form->edtDataFin, u"01082018"_qs);
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return !dialogos.Mensagens.isEmpty() || Encontradas() > 0; }));
  EXPECT_EQ(Mensagens(), QStringList{u"A data final não pode ser anterior à data inicial."_qs});
  EXPECT_EQ(Encontradas(), 0);

  // Invoice 47649 was issued on 10/08/2018, 47605 on 20/08/2018.
  DigitaData(form->edtDataFin, u"31082018"_qs);
  DigitaData(form->edtDataIni, u"15082018"_qs);
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() > 0; }));
  EXPECT_EQ(Encontradas(), 1);
  EXPECT_EQ(form->NotasEncontradas()->FieldByName(u"NUMERO_NOTA_FISCAL"_qs)->AsInteger(), 47605);
  EXPECT_EQ(form->edtDataIni->Date(), QDate(2018, 8, 15));
}

// Buscar by its mnemonic while a filter is still being typed: a date that is no date is told and
// nothing is searched (the text stays, with the keyboard, for the user to correct); a number
// emptied in its box filters nothing, as the box shows.
TEST_F(AtualizaDadosTeclado, FiltroDigitadoComoOCampoMostra)
{
  DigitaData(form->edtDataIni, u"31132018"_qs);
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return !dialogos.Mensagens.isEmpty() || Encontradas() > 0; }));
  EXPECT_EQ(Mensagens(), QStringList{u"'31/13/2018' não é uma data válida"_qs});
  EXPECT_EQ(Encontradas(), 0);
  EXPECT_EQ(Foco(), form->edtDataIni->Edit());
  EXPECT_EQ(form->edtDataIni->Edit()->text(), u"31/13/2018"_qs);

  dialogos.Mensagens.clear();
  form->edtDataIni->Clear();
  form->edtNumeroNota->setFocus();
  form->edtNumeroNota->selectAll();
  QTest::keyClicks(form->edtNumeroNota, u"47605"_qs);
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() > 0; }));
  EXPECT_EQ(Encontradas(), 1);
  form->PageControl1->setCurrentWidget(form->tabBusca);
  form->edtNumeroNota->setFocus();
  form->edtNumeroNota->selectAll();
  QTest::keyClick(form->edtNumeroNota, Qt::Key_Delete);
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() == 2; }));
  EXPECT_EQ(form->edtNumeroNota->text(), u"0"_qs);
  EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(u'\n').toStdString();
}

// The services run started by its mnemonic with its last date still being typed.
TEST_F(AtualizaDadosTeclado, DataDigitadaValeAoExecutarServicos)
{
  Executa({u"update FAT_MOVIMENTO_CAPA set VAL_ICMS = 1, DTA_ENTRADA_SAIDA = '2024-03-10'"_qs});
  form->rbtTipoItensServicos->setChecked(true);
  DigitaData(form->edtDataIniServ, u"01032024"_qs);
  DigitaData(form->edtDataFimServ, u"31032024"_qs);
  ASSERT_TRUE(Atalho(Qt::Key_E, [this] { return !LinhasMemo().isEmpty() || !dialogos.Mensagens.isEmpty(); }));
  EXPECT_EQ(Mensagens(), QStringList{u"Processo Concluído com Sucesso."_qs});
  EXPECT_EQ(LinhasMemo(), (QStringList{u"1.1/47605/E01 - OK"_qs, u"1.1/47649/E01 - OK"_qs}));
}

// The form opens with the focus on its first field, and Tab walks every field and button
// forward and comes back to the first; Shift+Tab walks the same way back.
TEST_F(AtualizaDadosTeclado, PrimeiroFocoEOrdemDoTab)
{
  const QList<QWidget*> lOrdem{form->rbtTipoItensPecas,
                               form->btnLimpar,
                               form->btnFechar,
                               form->edtEmpresaRevenda,
                               form->btnSelEmpresaRevenda,
                               form->edtTransacoes,
                               form->bselTransacao,
                               form->chkLerDiretorio,
                               form->edtPrefixos,
                               form->ckbRemoverZeros,
                               form->ckbRemoverEspacos,
                               form->ckbRemoverBarras,
                               form->ckbRemoveponto,
                               form->ckbRemovertraco,
                               form->rgpRetirarPrefixo,
                               form->EdtRetirar,
                               form->PageControl1->tabBar(),
                               form->edtNumeroNota,
                               form->edtSerie,
                               form->edtCNPJ,
                               form->edtDataIni->Edit(),
                               form->edtDataFin->Edit(),
                               form->btnBuscar};
  ASSERT_EQ(Foco(), lOrdem.first());
  QList<QWidget*> lVisitados{Foco()};
  for (qsizetype i = 0; i < lOrdem.size(); ++i) {
    QTest::keyClick(Foco(), Qt::Key_Tab);
    lVisitados.append(Foco());
  }
  EXPECT_EQ(lVisitados, lOrdem + QList<QWidget*>{lOrdem.first()});

  QList<QWidget*> lVolta{Foco()};
  for (qsizetype i = 0; i < lOrdem.size(); ++i) {
    QTest::keyClick(Foco(), Qt::Key_Backtab, Qt::ShiftModifier);
    lVolta.prepend(Foco());
  }
  EXPECT_EQ(lVolta, lOrdem + QList<QWidget*>{lOrdem.first()});

  // Services: their own page takes the place of the parts page, Executar is a stop, and the
  // cleaning of the parts' codes, which they do not read, is passed over.
  form->rbtTipoItensServicos->setChecked(true);
  form->rbtTipoItensServicos->setFocus();
  const QList<QWidget*> lServicos{form->rbtTipoItensServicos,
                                  form->btnLimpar,
                                  form->btnExecutar,
                                  form->btnFechar,
                                  form->edtDataIniServ->Edit(),
                                  form->edtDataFimServ->Edit(),
                                  form->edtTransacServ,
                                  form->bselTransacaoServ,
                                  form->edtRevendas,
                                  form->btnSelRevendas,
                                  form->PageControl1->tabBar()};
  QList<QWidget*> lVisitadosServicos{Foco()};
  for (qsizetype i = 1; i < lServicos.size(); ++i) {
    QTest::keyClick(Foco(), Qt::Key_Tab);
    lVisitadosServicos.append(Foco());
  }
  EXPECT_EQ(lVisitadosServicos, lServicos);
}

// A folder that went away after it was accepted: one message, the previous log kept, Executar
// disabled and no "Processamento concluído" left on the bar.
TEST_F(AtualizaDadosTeclado, DiretorioQueSumiuAvisadoUmaVezELogMantido)
{
  auto pasta = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(QFile::copy(ArquivoFixture(sDoc16), pasta->filePath(u"a.xml"_qs)));
  QTest::keyClick(form->chkLerDiretorio, Qt::Key_Space);
  ASSERT_TRUE(form->chkLerDiretorio->isChecked());
  form->edtDirEntradaXML->setFocus();
  QTest::keyClicks(form->edtDirEntradaXML, pasta->path());
  QTest::keyClick(form->edtDirEntradaXML, Qt::Key_Tab);
  ASSERT_TRUE(form->btnExecutar->isEnabled());
  ASSERT_TRUE(Atalho(Qt::Key_E, [this] { return !LinhasMemo().isEmpty(); }));
  ASSERT_EQ(LinhasMemo(), QStringList{sOk16});
  dialogos.Mensagens.clear();

  // Typed again and accepted, then gone before the run is started from the folder edit.
  form->edtDirEntradaXML->setFocus();
  QTest::keyClick(form->edtDirEntradaXML, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(form->edtDirEntradaXML, pasta->path());
  QTest::keyClick(form->edtDirEntradaXML, Qt::Key_Tab);
  ASSERT_TRUE(form->btnExecutar->isEnabled());
  form->edtDirEntradaXML->setFocus();
  const QString sPasta = pasta->path();
  pasta.reset();
  ASSERT_FALSE(QDir(sPasta).exists());
  ASSERT_TRUE(ComandoPorAtalho(form->btnExecutar, Qt::Key_E, form.get()));
  EXPECT_EQ(Mensagens(), QStringList{u"Informe um diretório de entrada válido."_qs});
  EXPECT_EQ(LinhasMemo(), QStringList{sOk16});
  EXPECT_FALSE(form->btnExecutar->isEnabled());
  EXPECT_FALSE(form->cxProgressBar->isVisible());
  EXPECT_FALSE(form->UltimaExecucaoSucesso());

  // Clicked from the folder edit: leaving the edit tells it, and nothing more is said.
  dialogos.Mensagens.clear();
  form->btnExecutar->setEnabled(true);
  form->edtDirEntradaXML->setFocus();
  ComandoPorClique(form->btnExecutar);
  EXPECT_EQ(Mensagens().size(), 1) << Mensagens().join(u'\n').toStdString();
  EXPECT_EQ(LinhasMemo(), QStringList{sOk16});
  EXPECT_FALSE(form->btnExecutar->isEnabled());
}

// The folder box of the parts kind does not disable the search of the services kind, which
// has no folder.
TEST_F(AtualizaDadosTeclado, BuscaDeServicosComPastaMarcadaNasPecas)
{
  Executa({u"update FAT_MOVIMENTO_CAPA set VAL_ICMS = 1"_qs});
  QTest::keyClick(form->chkLerDiretorio, Qt::Key_Space);
  ASSERT_FALSE(form->btnBuscar->isEnabled());
  // "Serviços" chosen with the arrows in "Tipo".
  form->rbtTipoItensPecas->setFocus();
  QTest::keyClick(form->rbtTipoItensPecas, Qt::Key_Right);
  QTest::keyClick(Foco(), Qt::Key_Right);
  ASSERT_EQ(form->TipoItens(), tiServicos);
  for (QWidget* w : std::initializer_list<QWidget*>{form->btnBuscar, form->edtNumeroNota, form->edtSerie, form->edtCNPJ,
                                                    form->grpPeriodoDatas})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() > 0; }));
  EXPECT_EQ(Encontradas(), 2);

  // Back to parts: the folder is still the source.
  form->rbtTipoItensServicos->setChecked(false);
  form->rbtTipoItensPecas->setChecked(true);
  EXPECT_FALSE(form->btnBuscar->isEnabled());
  EXPECT_FALSE(form->edtNumeroNota->isEnabled());
}

// Executar from a row below the first: the rows above are skipped, which the confirmation and
// the log say; No runs nothing.
TEST_F(AtualizaDadosTeclado, ExecutarAPartirDaNotaSelecionada)
{
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() == 2; }));
  form->gridResultado->setFocus();
  QTest::keyClick(form->gridResultado, Qt::Key_Down);
  ASSERT_EQ(form->gridResultado->Modelo()->LinhaAtual(), 1);
  const int iNumero = form->gridResultado->model()->index(1, 0).data().toInt();
  const QString sOkSegunda = iNumero == 47605 ? sOk4 : sOk16;

  dialogos.RespondeMensagem(mrNo);
  ASSERT_TRUE(Atalho(Qt::Key_E, [this] { return !dialogos.Mensagens.isEmpty(); }));
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  const TPedidoDialogo pergunta = dialogos.Mensagens.first();
  EXPECT_EQ(pergunta.Tipo, mtConfirmation);
  EXPECT_EQ(pergunta.Botoes, TMsgDlgButtons(mbYes | mbNo));
  EXPECT_EQ(pergunta.sMensagem, u"A atualização começa a partir da nota selecionada (nota %1, linha 2 de 2).\n"
                                "Notas acima dela que não serão atualizadas: 1.\nDeseja continuar?"_qs.arg(iNumero));
  EXPECT_TRUE(LinhasMemo().isEmpty());
  EXPECT_EQ(Encontradas(), 2);
  EXPECT_TRUE(form->btnExecutar->isEnabled());

  dialogos.RespondeMensagem(mrYes);
  ASSERT_TRUE(Atalho(Qt::Key_E, [this] { return LinhasMemo().size() == 2; }));
  EXPECT_EQ(LinhasMemo(),
            (QStringList{u"Atualização a partir da nota selecionada (nota %1, linha 2 de 2); notas acima dela não "
                         "processadas: 1."_qs.arg(iNumero),
                         sOkSegunda}));
  EXPECT_EQ(Mensagens().last(), u"Processo Concluído com Sucesso."_qs);

  // From the first row nothing is asked about the rows and nothing is added; only the log of the
  // previous run, not saved, is asked about before it goes.
  dialogos.Mensagens.clear();
  ASSERT_TRUE(Atalho(Qt::Key_N, [this] { return form->PageControl1->currentWidget() == form->tabBusca; }));
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() == 2; }));
  ASSERT_TRUE(Atalho(Qt::Key_E, [this] { return LinhasMemo().size() == 2 && !LinhasMemo().first().startsWith(u'A'); }));
  EXPECT_EQ(Mensagens(), QStringList({u"O log de execução não foi salvo. Apagá-lo assim mesmo?"_qs,
                                      u"Processo Concluído com Sucesso."_qs}));
}

// A refused search leaves no result behind that Executar could run.
TEST_F(AtualizaDadosTeclado, BuscaRecusadaDescartaOResultado)
{
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() == 2; }));
  ASSERT_TRUE(form->btnExecutar->isEnabled());
  // Back to the search tab by its mnemonic.
  ASSERT_TRUE(Atalho(Qt::Key_N, [this] { return form->PageControl1->currentWidget() == form->tabBusca; }));
  DigitaData(form->edtDataIni, u"31082018"_qs);
  DigitaData(form->edtDataFin, u"01082018"_qs);
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return !dialogos.Mensagens.isEmpty(); }));
  EXPECT_EQ(form->NotasEncontradas(), nullptr);
  EXPECT_FALSE(form->btnExecutar->isEnabled());
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tabBusca);

  // A search that finds nothing leaves nothing either.
  dialogos.Mensagens.clear();
  DigitaData(form->edtDataFin, u"31082018"_qs);
  DigitaData(form->edtDataIni, u"01082018"_qs);
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() == 2; }));
  ASSERT_TRUE(Atalho(Qt::Key_N, [this] { return form->PageControl1->currentWidget() == form->tabBusca; }));
  form->edtNumeroNota->setFocus();
  QTest::keyClicks(form->edtNumeroNota, u"1"_qs);
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return !dialogos.Mensagens.isEmpty(); }));
  EXPECT_EQ(Mensagens(), QStringList{u"Nenhum registro encontrado para os parâmetros informados!"_qs});
  EXPECT_EQ(form->NotasEncontradas(), nullptr);
  EXPECT_FALSE(form->btnExecutar->isEnabled());
}

// The bar counts the invoices of a run; Esc asks, and Yes stops the run before the next
// invoice: the invoice done stays done, the rest is told in the log and the run is no success.
TEST_F(AtualizaDadosTeclado, ContagemEEscInterrompeEntreNotas)
{
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() == 2; }));
  QStringList lTextos;
  bool bEsc = false;
  QObject::connect(form->cxProgressBar, &QProgressBar::valueChanged, form.get(), [&, this](int iValor) {
    lTextos.append(form->cxProgressBar->text());
    if (iValor == 1 && form->cxProgressBar->maximum() == 2 && !bEsc) {
      bEsc = true;
      QTest::keyClick(Foco() ? Foco() : form.get(), Qt::Key_Escape);
    }
  });
  dialogos.RespondeMensagem(mrYes);
  ASSERT_TRUE(Atalho(Qt::Key_E, [this] { return dialogos.Mensagens.size() >= 2; }));
  EXPECT_TRUE(lTextos.contains(u"Atualizando Notas Fiscais: 1 de 2 (Esc interrompe)"_qs))
      << lTextos.join(u" | ").toStdString();
  ASSERT_EQ(dialogos.Mensagens.size(), 2) << Mensagens().join(u" | ").toStdString();
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, u"Interromper a atualização após a nota em andamento?"_qs);
  EXPECT_EQ(dialogos.Mensagens[0].Botoes, TMsgDlgButtons(mbYes | mbNo));
  EXPECT_EQ(dialogos.Mensagens[1].sMensagem, u"Atualização interrompida pelo usuário: 1 de 2 notas processadas."_qs);
  EXPECT_EQ(dialogos.Mensagens[1].Tipo, mtWarning);
  EXPECT_EQ(LinhasMemo(), (QStringList{sOk16, u"Atualização interrompida pelo usuário: 1 de 2 notas processadas."_qs}));
  EXPECT_FALSE(form->UltimaExecucaoSucesso());
  EXPECT_EQ(ItemGravado(47605, 1).at(6), QString()); // the second invoice was not touched
  // The bar tells where the run stopped, not that it was done.
  EXPECT_TRUE(form->cxProgressBar->isVisible());
  EXPECT_EQ(form->cxProgressBar->text(), u"Processamento interrompido: 1 de 2"_qs);

  // Esc outside a run asks nothing.
  dialogos.Mensagens.clear();
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

// During a run only Esc is heard: the keys and clicks that would clear the form, change the
// kind, search or close the window under the run do nothing, and the run ends whole.
TEST_F(AtualizaDadosTeclado, DuranteAExecucaoSoEscAge)
{
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() == 2; }));
  form->rbtTipoItensPecas->setFocus();
  bool bTentou = false;
  QObject::connect(form->cxProgressBar, &QProgressBar::valueChanged, form.get(), [&](int iValor) {
    if (iValor != 1 || form->cxProgressBar->maximum() != 2 || bTentou)
      return;
    bTentou = true;
    QTest::keyClick(form->rbtTipoItensPecas, Qt::Key_Right);
    for (const Qt::Key Tecla : {Qt::Key_L, Qt::Key_N, Qt::Key_B, Qt::Key_F})
      QTest::keyClick(Foco() ? Foco() : form.get(), Tecla, Qt::AltModifier);
    QTest::mouseClick(form->btnLimpar, Qt::LeftButton);
    form->close();
  });
  ASSERT_TRUE(Atalho(Qt::Key_E, [this] { return !dialogos.Mensagens.isEmpty(); }));
  EXPECT_TRUE(bTentou);
  EXPECT_EQ(Mensagens(), QStringList{u"Processo Concluído com Sucesso."_qs});
  EXPECT_EQ(LinhasMemo(), (QStringList{sOk16, sOk4}));
  EXPECT_EQ(form->TipoItens(), tiPecas);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ItemGravado(47605, 1).at(6), u"4"_qs); // the second invoice was updated (its 4th product)

  // After the run the keys act again.
  ASSERT_TRUE(Atalho(Qt::Key_L, [this] { return LinhasMemo().isEmpty(); }));
}

// A mnemonic whose button is disabled types nothing into the field that has the keyboard.
TEST_F(AtualizaDadosTeclado, AtalhoDeBotaoDesabilitadoNaoEscreveNoCampo)
{
  ASSERT_FALSE(form->btnExecutar->isEnabled());
  form->edtPrefixos->setFocus();
  form->edtPrefixos->selectAll();
  QTest::keyClick(form->edtPrefixos, Qt::Key_E, Qt::AltModifier);
  EXPECT_EQ(form->edtPrefixos->text(), u"VO; LGE; VP; DV"_qs);
  form->edtNumeroNota->setFocus();
  form->edtNumeroNota->selectAll();
  QTest::keyClick(form->edtNumeroNota, Qt::Key_5, Qt::AltModifier);
  EXPECT_EQ(form->edtNumeroNota->value(), 0);
  // Typed without Alt, the same key writes.
  QTest::keyClick(form->edtNumeroNota, Qt::Key_5);
  EXPECT_EQ(form->edtNumeroNota->value(), 5);
}

// After a run from the folder, leaving the folder's box again, unchanged, makes the folder
// runnable again.
TEST_F(AtualizaDadosTeclado, SairDaPastaSemMudarPermiteExecutarDeNovo)
{
  QTemporaryDir pasta;
  ASSERT_TRUE(QFile::copy(ArquivoFixture(sDoc16), pasta.filePath(u"a.xml"_qs)));
  QTest::keyClick(form->chkLerDiretorio, Qt::Key_Space);
  form->edtDirEntradaXML->setFocus();
  QTest::keyClicks(form->edtDirEntradaXML, pasta.path());
  QTest::keyClick(form->edtDirEntradaXML, Qt::Key_Tab);
  ASSERT_TRUE(Atalho(Qt::Key_E, [this] { return !dialogos.Mensagens.isEmpty(); }));
  ASSERT_EQ(LinhasMemo(), QStringList{sOk16});
  ASSERT_FALSE(form->btnExecutar->isEnabled());

  dialogos.Mensagens.clear();
  form->Log().Limpa();
  ASSERT_EQ(Foco(), form->edtPrefixos);
  QTest::keyClick(Foco(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(Foco(), form->edtDirEntradaXML);
  QTest::keyClick(Foco(), Qt::Key_Tab);
  EXPECT_TRUE(form->btnExecutar->isEnabled());
  EXPECT_TRUE(Atalho(Qt::Key_E, [this] { return !LinhasMemo().isEmpty(); }));
  EXPECT_EQ(LinhasMemo(), QStringList{sOk16});
}

// "Imprimir Erros", reached by its mnemonic on the log tab, prints the errors only; the log
// itself keeps every line and shows them from their first column, under its header.
TEST_F(AtualizaDadosTeclado, ImprimirErrosImprimeSoOsErros)
{
  Executa({u"delete from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 47605"_qs});
  const QString sErro4 = u"47605/E01 - "_qs + sChave4 + u" Item não Encontrado na Nota (1123)."_qs;
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() == 2; }));
  ASSERT_TRUE(Atalho(Qt::Key_E, [this] { return LinhasMemo().size() == 2; }));
  ASSERT_EQ(LinhasMemo(), (QStringList{sOk16, sErro4}));
  ASSERT_EQ(form->PageControl1->currentWidget(), form->tabLog);
  EXPECT_EQ(form->mmoLog->horizontalScrollBar()->value(), 0);

  QStringList lImpressas;
  form->AntesDeImprimir = [&](TfrmImpErros& imp) {
    imp.ExibePreview = [&](TfrmImpErros& frm) { lImpressas = frm.Erros(); };
  };
  ASSERT_TRUE(Atalho(Qt::Key_I, [&] { return !lImpressas.isEmpty(); }));
  EXPECT_EQ(lImpressas, QStringList{sErro4});
  EXPECT_EQ(LinhasMemo(), (QStringList{sOk16, sErro4}));

  // From another tab: the log tab by its mnemonic, then "Salvar Log" by its own.
  ASSERT_TRUE(Atalho(Qt::Key_N, [this] { return form->PageControl1->currentWidget() == form->tabBusca; }));
  ASSERT_TRUE(Atalho(Qt::Key_O, [this] { return form->PageControl1->currentWidget() == form->tabLog; }));
  ASSERT_TRUE(Atalho(Qt::Key_S, [this] { return !dialogos.Arquivos.isEmpty(); }));
  EXPECT_EQ(dialogos.Arquivos.first().sTitulo, u"Salvar Log"_qs);
}

// A long log made while another tab was shown opens on its last lines, from their first column.
TEST_F(AtualizaDadosTeclado, LogAbreNasUltimasLinhas)
{
  // The log tab seen once in a tall window, then the window made shorter on another tab.
  form->resize(900, 1000);
  form->PageControl1->setCurrentWidget(form->tabLog);
  ProcessaPostados();
  form->PageControl1->setCurrentWidget(form->tabBusca);
  form->resize(900, 600);
  ProcessaPostados();
  for (int i = 1; i <= 200; ++i)
    form->Log().Adiciona(u"%1/E01 - "_qs.arg(i) + sChave4 +
                         u" NOK. Uma mensagem longa o bastante para rolar a tela."_qs);
  ASSERT_NE(form->PageControl1->currentWidget(), form->tabLog);
  ASSERT_TRUE(Atalho(Qt::Key_O, [this] { return form->PageControl1->currentWidget() == form->tabLog; }));
  QScrollBar* vertical = form->mmoLog->verticalScrollBar();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return vertical->maximum() > 0 && vertical->value() == vertical->maximum(); }, iEsperaTeste))
      << vertical->value() << " de " << vertical->maximum();
  EXPECT_EQ(form->mmoLog->horizontalScrollBar()->value(), 0);
}

} // namespace

namespace {

// Buscar's mnemonic from the Resultado and Log tabs brings the search back and searches. The bar
// keeps no stale state: none after a search, the count while a run goes (Limpar, Executar and
// Fechar disabled then), and none once the kind is Serviços, whose filter names the client's CNPJ.
TEST_F(AtualizaDadosTeclado, BuscaDeQualquerAbaEBarraSemEstadoVelho)
{
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() == 2; }));
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tabResultado);
  EXPECT_FALSE(form->cxProgressBar->isVisible());
  // The issuer's CNPJ (stored as a number) shown as it is written.
  EXPECT_EQ(TextoMostrado(form->gridResultado, form->gridResultado->model()->index(0, 4)), u"34.128.745/0001-52"_qs);
  form->edtNumeroNota->setValue(47605);
  form->gridResultado->setFocus();
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() == 1; }));
  form->edtNumeroNota->setValue(0);
  form->PageControl1->setCurrentWidget(form->tabLog);
  form->mmoLog->setFocus();
  ASSERT_TRUE(Atalho(Qt::Key_B, [this] { return Encontradas() == 2; }));
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tabResultado);

  QList<bool> lHabilitados;
  QObject::connect(form->cxProgressBar, &QProgressBar::valueChanged, form.get(), [&, this] {
    for (QPushButton* b : {form->btnLimpar, form->btnExecutar, form->btnFechar})
      lHabilitados << b->isEnabled();
  });
  ASSERT_TRUE(Atalho(Qt::Key_E, [this] { return !dialogos.Mensagens.isEmpty(); }));
  EXPECT_EQ(Mensagens(), QStringList{u"Processo Concluído com Sucesso."_qs});
  ASSERT_FALSE(lHabilitados.isEmpty());
  EXPECT_EQ(lHabilitados.count(true), 0);
  EXPECT_TRUE(form->btnLimpar->isEnabled());
  EXPECT_TRUE(form->btnFechar->isEnabled());
  EXPECT_EQ(form->cxProgressBar->text(), u"Processamento concluído"_qs);

  EXPECT_EQ(form->lblCNPJ->text(), u"CNPJ do emitente"_qs);
  form->rbtTipoItensPecas->setFocus();
  QTest::keyClick(form->rbtTipoItensPecas, Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  ASSERT_EQ(form->TipoItens(), tiServicos);
  EXPECT_FALSE(form->cxProgressBar->isVisible());
  EXPECT_EQ(form->lblCNPJ->text(), u"CNPJ do cliente"_qs);
}

} // namespace

// The working window runs what it listed, under the filter its fields show, and calls nothing a
// success: each filter field of both pages typed after a search, then each command on the listed
// rows (Executar, Atualiza Nota Selecionada, the services run) started from the keyboard and by
// the mouse; a period with one date; each command on an empty grid. What ran is read back from the
// database, what was told from the scripted dialogs.
// The database holds dealerships 1.1 and 1.2, 1.2's own entry of invoice 47605, and services
// invoice 9001 of both dealerships (one item of 1000.00 with ICMS 18, PIS 1.65 and COFINS 7.6).

#include "tests/updater/FormAtualizaDados.h"

#include "app/widgets/DialogoQt.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/RespostaModal.h"
#include "ui/DBGridZEP.h"
#include "ui/DatePicker.h"
#include "updater/ListagemLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>

namespace {

enum class TMeio { Teclado, Mouse };
enum class TComando {
  Buscar,
  Executar,
  AtualizaNota,
  // Executar pressed by the program, as a scheduled run does (whether the button is enabled or not).
  ExecutarAgendado
};

std::string NomeCaso(TComando Comando, TMeio Meio)
{
  const char* sComando[] = {"Buscar", "Executar", "Atualiza Nota Selecionada", "Executar agendado"};
  return std::string(sComando[int(Comando)]) + (Meio == TMeio::Teclado ? " pelo teclado" : " pelo mouse");
}

const QString sProcessoConcluido = u"Processo Concluído com Sucesso."_qs;
const QString sNenhumaNota = u"Nenhuma nota selecionada."_qs;

class AtualizaDadosFiltro : public AtualizaDadosForm
{
protected:
  AtualizaDadosFiltro()
  {
    Executa(
        {u"insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 1, 'MATRIZ')"_qs,
         u"insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 2, 'FILIAL NORTE')"_qs,
         u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
         " CONTADOR, CLIENTE, STATUS, UF_CLIENTE, NFE_CHAVE_ACESSO) values (1, 2, 47605, '1', 'E01', 1, 10, 'F',"
         " 'SP', '"_qs +
             sChave4 + u"')"_qs,
         u"insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
         " CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE) values (1, 2, 47605, '1', 'E01', 1, 1, 1123, 4)"_qs,
         u"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, CGCCPF) values (30, 'BANCO DO BRASIL SA', 'J', 191)"_qs});
    for (const int iRevenda : {1, 2}) {
      const QString sChave = u"1, %1, 9001, '1', 'S01', 1"_qs.arg(iRevenda);
      Executa(
          {u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, CLIENTE, STATUS, DTA_ENTRADA_SAIDA, VAL_ICMS) values ("_qs +
               sChave + u", 30, 'F', '2024-03-10', 18)"_qs,
           u"insert into FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, ORDEM, VAL_TOTAL_NOTA_ITEM, ALIQUOTA_ICMS, PCT_PIS, PCT_COFINS) values ("_qs +
               sChave + u", 1, 1000, 18, 1.65, 7.6)"_qs});
    }
  }
  void SetUp() override { MostraAtivo(*form); }

  static QWidget* Foco() { return QApplication::focusWidget(); }

  // ---- what the user does

  // Types into an edit, its text replaced.
  static void Digita(QLineEdit* e, const QString& sTexto)
  {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, sTexto);
  }
  static void Digita(QSpinBox* e, int iValor)
  {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::number(iValor));
  }
  // A date typed from the edit's first position ("ddmmyyyy").
  static void Digita(TDatePicker* d, const QString& sDigitos)
  {
    d->Edit()->setFocus();
    QTest::keyClick(d->Edit(), Qt::Key_Home);
    QTest::keyClicks(d->Edit(), sDigitos);
  }
  // A button's command by its mnemonic (where the keyboard is) or by a click.
  void Botao(QPushButton* pBotao, Qt::Key Tecla, TMeio Meio)
  {
    if (Meio == TMeio::Mouse)
      ComandoPorClique(pBotao);
    else
      EXPECT_TRUE(ComandoPorAtalho(pBotao, Tecla, form.get()));
  }
  void Buscar(TMeio Meio)
  {
    form->PageControl1->setCurrentWidget(form->tabBusca);
    Botao(form->btnBuscar, Qt::Key_B, Meio);
  }
  // "Atualiza Nota Selecionada" of the grid's popup menu: from the keyboard, the menu key on the
  // grid (the context menu request the platform makes of it), the arrow and Enter; with the mouse,
  // a right click on the grid's current row (or its empty area) and a click on the entry.
  void AtualizaNota(TMeio Meio)
  {
    form->PageControl1->setCurrentWidget(form->tabResultado);
    TDBGridZEP* g = form->gridResultado;
    const QModelIndex atual = g->currentIndex();
    const QPoint ponto = atual.isValid() ? g->visualRect(atual).center() : QPoint(20, 20);
    if (Meio == TMeio::Teclado) {
      g->setFocus();
      QContextMenuEvent pedido(QContextMenuEvent::Keyboard, ponto, g->viewport()->mapToGlobal(ponto));
      QApplication::sendEvent(g->viewport(), &pedido);
    } else {
      QTest::mouseClick(g->viewport(), Qt::RightButton, {}, ponto);
      QContextMenuEvent pedido(QContextMenuEvent::Mouse, ponto, g->viewport()->mapToGlobal(ponto));
      QApplication::sendEvent(g->viewport(), &pedido);
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->popResultado->isVisible(); }, iEsperaTeste));
    if (Meio == TMeio::Teclado) {
      QTest::keyClick(form->popResultado, Qt::Key_Down);
      ASSERT_EQ(form->popResultado->activeAction(), form->AtualizaNota);
      QTest::keyClick(form->popResultado, Qt::Key_Return);
    } else {
      QTest::mouseClick(form->popResultado, Qt::LeftButton, {},
                        form->popResultado->actionGeometry(form->AtualizaNota).center());
    }
    // The menu gone, its window is active again, as the platform makes it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->popResultado->isVisible(); }, iEsperaTeste));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }, iEsperaTeste));
  }
  void Aciona(TComando Comando, TMeio Meio)
  {
    switch (Comando) {
    case TComando::Buscar: Buscar(Meio); break;
    case TComando::Executar: Botao(form->btnExecutar, Qt::Key_E, Meio); break;
    case TComando::AtualizaNota: AtualizaNota(Meio); break;
    case TComando::ExecutarAgendado: emit form->btnExecutar->clicked(false); break;
    }
  }
  // The kind chosen, the folder box clear and every filter field emptied; no log, nothing told,
  // nothing written.
  void Recomeca(TTipoItens Tipo)
  {
    if (form->chkLerDiretorio->isChecked())
      form->chkLerDiretorio->click();
    Executa({u"update FAT_MOVIMENTO_ITEM set N_ITEM_NF_ENTRADA = null"_qs,
             u"update FAT_MOVIMENTO_CAPA set VAL_BASE_PIS = null, VAL_PIS = null, VAL_COFINS = null"_qs});
    (Tipo == tiServicos   ? form->rbtTipoItensServicos
     : Tipo == tiVeiculos ? form->rbtTipoItensVeiculos
                          : form->rbtTipoItensPecas)
        ->setChecked(true);
    for (QLineEdit* e : {form->edtEmpresaRevenda, form->edtTransacoes, form->edtTransacServ, form->edtRevendas})
      e->clear();
    for (QSpinBox* e : {form->edtNumeroNota, form->edtSerie})
      e->setValue(0);
    form->edtCNPJ->clear();
    for (TDatePicker* d : {form->edtDataIni, form->edtDataFin, form->edtDataIniServ, form->edtDataFimServ})
      d->Clear();
    form->Log().Limpa();
    dialogos.Mensagens.clear();
  }

  // ---- what the database holds

  // Invoice items updated (parts and vehicles) and services invoices recomputed.
  int ItensAtualizados()
  {
    return con.Valor(u"select count(*) from FAT_MOVIMENTO_ITEM where N_ITEM_NF_ENTRADA is not null"_qs).toInt();
  }
  int ServicosRecalculados()
  {
    return con.Valor(u"select count(*) from FAT_MOVIMENTO_CAPA where VAL_PIS is not null"_qs).toInt();
  }
  int Gravadas() { return ItensAtualizados() + ServicosRecalculados(); }
};

// The table: each row types its fields (before a search, when it searches, and after it), then
// gives each of its commands from the keyboard and with the mouse, and checks what was told, where
// the keyboard is, what is listed and what the database holds.
// - A filter field of either page typed after the search (the services page's own period among
//   them, which bounds the search too): each command on the listed rows says the rows are of another
//   search, puts the keyboard in that field and runs nothing. The same value typed again (the same
//   transactions or dealerships in another order), or nothing typed, runs, and its end is told as
//   information whichever command ran it.
// - A period with one date, on either page: told with the keyboard in the date that is missing;
//   nothing is listed, and a run that searches first (as a schedule's does) runs nothing and is no
//   success. The services page's own period (a services run without a search) needs both dates.
// - A command on an empty grid: no invoice is selected, and nothing is a success.
TEST_F(AtualizaDadosFiltro, ComandosRodamSoOQueOsCamposMostram)
{
  using TCampo = std::function<QWidget*()>;
  const auto nada = [] {};
  const QString sFaltaFinal = u"Período de Emissão incompleto: informe a data final."_qs;
  const QString sFaltaInicial = u"Período de Emissão incompleto: informe a data inicial."_qs;
  // On services both periods are titled "Período de Emissão": each is named for its place.
  const QString sFaltaFinalBusca = u"Período de Emissão da Busca Notas incompleto: informe a data final."_qs;
  const QString sFaltaInicialBusca = u"Período de Emissão da Busca Notas incompleto: informe a data inicial."_qs;
  const QString sDatasServicos = u"Datas devem ser preenchidas"_qs;
  const auto outraBusca = [](const char* sCampo) {
    return QStringList{u"As notas listadas foram buscadas com "_qs + QString::fromUtf8(sCampo) +
                       u": busque as notas novamente."_qs};
  };
  const std::vector<TComando> lNasListadas{TComando::Executar, TComando::AtualizaNota};
  // Both dates of a period typed ("ddmmyyyy").
  const auto periodo = [this](TDatePicker* dInicial, TDatePicker* dFinal, const QString& sInicial,
                              const QString& sFinal) {
    return [=, this] {
      Digita(dInicial, sInicial);
      Digita(dFinal, sFinal);
    };
  };
  const struct
  {
    const char* sCaso;
    TTipoItens Tipo;
    std::function<void()> Antes; // typed before the search
    bool bBusca;                 // the rows listed by Buscar first
    std::function<void()> Depois;
    std::vector<TComando> lComandos;
    TCampo Campo;           // where the keyboard is then; null: not checked
    QStringList lMensagens; // what was told
    int iListadas;          // rows listed at the end
    int iGravadas;          // invoices written
  } Casos[] = {
      // ---- a field typed after the search
      {"Empresa/Revenda", tiPecas, nada, true, [this] { Digita(form->edtEmpresaRevenda, u"1.2"_qs); }, lNasListadas,
       [this] { return form->edtEmpresaRevenda; }, outraBusca("Empresa/Revenda 1.1, não 1.2"), 2, 0},
      {"Transações de Entrada", tiPecas, nada, true, [this] { Digita(form->edtTransacoes, u"E02"_qs); }, lNasListadas,
       [this] { return form->edtTransacoes; }, outraBusca("Transações de Entrada em branco, não E02"), 2, 0},
      {"Número", tiVeiculos, nada, true, [this] { Digita(form->edtNumeroNota, 47605); }, lNasListadas,
       [this] { return form->edtNumeroNota; }, outraBusca("Número 0, não 47605"), 2, 0},
      {"Série", tiPecas, [this] { Digita(form->edtSerie, 1); }, true, [this] { Digita(form->edtSerie, 2); },
       lNasListadas, [this] { return form->edtSerie; }, outraBusca("Série 1, não 2"), 2, 0},
      {"CNPJ do emitente", tiPecas, nada, true, [this] { Digita(form->edtCNPJ, u"34128745000152"_qs); }, lNasListadas,
       [this] { return form->edtCNPJ; }, outraBusca("CNPJ do emitente em branco, não 34.128.745/0001-52"), 2, 0},
      {"Data Inicial", tiPecas, periodo(form->edtDataIni, form->edtDataFin, u"01082018"_qs, u"31082018"_qs), true,
       [this] { Digita(form->edtDataIni, u"15082018"_qs); }, lNasListadas, [this] { return form->edtDataIni->Edit(); },
       outraBusca("Data Inicial 01/08/2018, não 15/08/2018"), 2, 0},
      {"Data Final", tiPecas, periodo(form->edtDataIni, form->edtDataFin, u"01082018"_qs, u"31082018"_qs), true,
       [this] { Digita(form->edtDataFin, u"19082018"_qs); }, lNasListadas, [this] { return form->edtDataFin->Edit(); },
       outraBusca("Data Final 31/08/2018, não 19/08/2018"), 2, 0},
      {"Revendas", tiServicos, [this] { Digita(form->edtRevendas, u"1"_qs); }, true,
       [this] { Digita(form->edtRevendas, u"2"_qs); }, lNasListadas, [this] { return form->edtRevendas; },
       outraBusca("Revendas 1, não 2"), 1, 0},
      {"Transações de Entrada dos serviços", tiServicos, nada, true,
       [this] { Digita(form->edtTransacServ, u"S02"_qs); }, lNasListadas, [this] { return form->edtTransacServ; },
       outraBusca("Transações de Entrada em branco, não S02"), 2, 0},
      {"Número dos serviços", tiServicos, nada, true, [this] { Digita(form->edtNumeroNota, 9001); }, lNasListadas,
       [this] { return form->edtNumeroNota; }, outraBusca("Número 0, não 9001"), 2, 0},
      {"Série dos serviços", tiServicos, nada, true, [this] { Digita(form->edtSerie, 1); }, lNasListadas,
       [this] { return form->edtSerie; }, outraBusca("Série 0, não 1"), 2, 0},
      {"CNPJ do cliente", tiServicos, nada, true, [this] { Digita(form->edtCNPJ, u"00000000000191"_qs); }, lNasListadas,
       [this] { return form->edtCNPJ; }, outraBusca("CNPJ do cliente em branco, não 00.000.000/0001-91"), 2, 0},
      {"Data Inicial dos serviços", tiServicos,
       periodo(form->edtDataIni, form->edtDataFin, u"01032024"_qs, u"31032024"_qs), true,
       [this] { Digita(form->edtDataIni, u"11032024"_qs); }, lNasListadas, [this] { return form->edtDataIni->Edit(); },
       outraBusca("Data Inicial da Busca Notas 01/03/2024, não 11/03/2024"), 2, 0},
      {"Data Final dos serviços", tiServicos,
       periodo(form->edtDataIni, form->edtDataFin, u"01032024"_qs, u"31032024"_qs), true,
       [this] { Digita(form->edtDataFin, u"09032024"_qs); }, lNasListadas, [this] { return form->edtDataFin->Edit(); },
       outraBusca("Data Final da Busca Notas 31/03/2024, não 09/03/2024"), 2, 0},
      // The services page's own period: the search is bounded by it, and it is compared as the others.
      {"Data Inicial da página de serviços", tiServicos, nada, true,
       periodo(form->edtDataIniServ, form->edtDataFimServ, u"10032024"_qs, u"10032024"_qs), lNasListadas,
       [this] { return form->edtDataIniServ->Edit(); },
       outraBusca("Data Inicial dos Serviços em branco, não 10/03/2024"), 2, 0},
      {"Data Final da página de serviços", tiServicos,
       periodo(form->edtDataIniServ, form->edtDataFimServ, u"01032024"_qs, u"31032024"_qs), true,
       [this] { Digita(form->edtDataFimServ, u"09032024"_qs); }, lNasListadas,
       [this] { return form->edtDataFimServ->Edit(); },
       outraBusca("Data Final dos Serviços 31/03/2024, não 09/03/2024"), 2, 0},
      {"período da página de serviços sem notas",
       tiServicos,
       periodo(form->edtDataIniServ, form->edtDataFimServ, u"11032024"_qs, u"31032024"_qs),
       true,
       nada,
       {TComando::AtualizaNota},
       nullptr,
       {u"Nenhum registro encontrado para os parâmetros informados!"_qs, sNenhumaNota},
       0,
       0},
      // The folder box, ticked after the search, empties the period and shuts the search's fields:
      // the keyboard goes to the box.
      {"a pasta marcada depois da busca",
       tiPecas,
       periodo(form->edtDataIni, form->edtDataFin, u"01082018"_qs, u"31082018"_qs),
       true,
       [this] { ComandoPorCliqueNaMarca(form->chkLerDiretorio); },
       {TComando::AtualizaNota},
       [this] { return form->chkLerDiretorio; },
       outraBusca("Data Inicial 01/08/2018, não em branco"),
       2,
       0},
      // The same filter: nothing typed, the signed-in dealership typed, the same dealership again.
      // Executar runs every row listed from the first, the menu the row selected.
      {"nada digitado", tiPecas, nada, true, nada, {TComando::Executar}, nullptr, {sProcessoConcluido}, 0, 2},
      {"a Empresa/Revenda conectada",
       tiPecas,
       nada,
       true,
       [this] { Digita(form->edtEmpresaRevenda, u" 1.1"_qs); },
       {TComando::AtualizaNota},
       nullptr,
       {sProcessoConcluido},
       2,
       1},
      // Every run's end is told the same way, on both kinds.
      {"a mesma revenda",
       tiServicos,
       [this] { Digita(form->edtRevendas, u"2"_qs); },
       true,
       [this] { Digita(form->edtRevendas, u" 2 "_qs); },
       lNasListadas,
       nullptr,
       {sProcessoConcluido},
       1,
       1},
      // Transactions and dealerships are sets: the same ones in another order are the same filter.
      {"as mesmas transações em outra ordem",
       tiPecas,
       [this] { Digita(form->edtTransacoes, u"E01,E02"_qs); },
       true,
       [this] { Digita(form->edtTransacoes, u"E02, E01"_qs); },
       {TComando::Executar},
       nullptr,
       {sProcessoConcluido},
       0,
       2},
      {"as mesmas revendas em outra ordem",
       tiServicos,
       [this] { Digita(form->edtRevendas, u"1,2"_qs); },
       true,
       [this] { Digita(form->edtRevendas, u"2,1"_qs); },
       {TComando::Executar},
       nullptr,
       {sProcessoConcluido},
       2,
       2},

      // ---- a period with one date
      {"só a Data Inicial",
       tiPecas,
       [this] { Digita(form->edtDataIni, u"15082018"_qs); },
       false,
       nada,
       {TComando::Buscar, TComando::ExecutarAgendado},
       [this] { return form->edtDataFin->Edit(); },
       {sFaltaFinal},
       0,
       0},
      {"só a Data Final",
       tiVeiculos,
       [this] { Digita(form->edtDataFin, u"15082018"_qs); },
       false,
       nada,
       {TComando::Buscar, TComando::ExecutarAgendado},
       [this] { return form->edtDataIni->Edit(); },
       {sFaltaInicial},
       0,
       0},
      {"só a Data Inicial dos serviços",
       tiServicos,
       [this] { Digita(form->edtDataIni, u"11032024"_qs); },
       false,
       nada,
       {TComando::Buscar},
       [this] { return form->edtDataFin->Edit(); },
       {sFaltaFinalBusca},
       0,
       0},
      {"só a Data Final dos serviços",
       tiServicos,
       [this] { Digita(form->edtDataFin, u"09032024"_qs); },
       false,
       nada,
       {TComando::Buscar},
       [this] { return form->edtDataIni->Edit(); },
       {sFaltaInicialBusca},
       0,
       0},
      {"só a Data Inicial da página de serviços",
       tiServicos,
       [this] { Digita(form->edtDataIniServ, u"01032024"_qs); },
       false,
       nada,
       {TComando::Executar},
       [this] { return form->edtDataFimServ->Edit(); },
       {sDatasServicos},
       0,
       0},
      {"só a Data Final da página de serviços",
       tiServicos,
       [this] { Digita(form->edtDataFimServ, u"31032024"_qs); },
       false,
       nada,
       {TComando::Executar},
       [this] { return form->edtDataIniServ->Edit(); },
       {sDatasServicos},
       0,
       0},

      // ---- an empty grid: nothing searched, nothing found, or the rows gone with their run
      {"grade vazia", tiPecas, nada, false, nada, {TComando::AtualizaNota}, nullptr, {sNenhumaNota}, 0, 0},
      {"grade vazia dos serviços",
       tiServicos,
       nada,
       false,
       nada,
       {TComando::AtualizaNota},
       nullptr,
       {sNenhumaNota},
       0,
       0},
      {"nada encontrado",
       tiPecas,
       [this] { Digita(form->edtNumeroNota, 1); },
       true,
       nada,
       {TComando::AtualizaNota},
       nullptr,
       {u"Nenhum registro encontrado para os parâmetros informados!"_qs, sNenhumaNota},
       0,
       0},
      {"notas já executadas",
       tiPecas,
       nada,
       true,
       [this] {
         Botao(form->btnExecutar, Qt::Key_E, TMeio::Mouse);
         ASSERT_EQ(Mensagens(), QStringList{sProcessoConcluido});
         Recomeca(tiPecas);
       },
       {TComando::AtualizaNota},
       nullptr,
       {sNenhumaNota},
       0,
       0},
      // Executar is disabled with nothing listed: neither its mnemonic nor a click runs anything.
      {"Executar na grade vazia", tiPecas, nada, false, nada, {TComando::Executar}, nullptr, {}, 0, 0},
      // Services without a search run their page's period, which must be given.
      {"Executar na grade vazia dos serviços",
       tiServicos,
       nada,
       false,
       nada,
       {TComando::Executar},
       [this] { return form->edtDataIniServ->Edit(); },
       {sDatasServicos},
       0,
       0},
  };
  for (const auto& c : Casos) {
    for (const TComando Comando : c.lComandos) {
      for (const TMeio Meio : {TMeio::Teclado, TMeio::Mouse}) {
        SCOPED_TRACE(std::string(c.sCaso) + ", " + NomeCaso(Comando, Meio));
        Recomeca(c.Tipo);
        c.Antes();
        if (c.bBusca)
          Buscar(Meio);
        c.Depois();
        // A command that runs nothing moves no bar (none says "Processamento concluído").
        QSignalSpy progresso(form->cxProgressBar, &QProgressBar::valueChanged);
        Aciona(Comando, Meio);
        EXPECT_EQ(Mensagens(), c.lMensagens) << Mensagens().join(u'\n').toStdString();
        // A run's success is told as information, whichever command ran it.
        for (const TPedidoDialogo& p : dialogos.Mensagens)
          if (p.sMensagem == sProcessoConcluido)
            EXPECT_EQ(p.Tipo, mtInformation);
        if (c.Campo)
          EXPECT_EQ(Foco(), c.Campo());
        EXPECT_EQ(Gravadas(), c.iGravadas);
        EXPECT_EQ(LinhasMemo().size(), c.iGravadas) << LinhasMemo().join(u'\n').toStdString();
        EXPECT_EQ(Encontradas(), c.iListadas);
        // Whatever was told, a success only where invoices were written.
        if (c.iGravadas > 0 || !c.lMensagens.isEmpty())
          EXPECT_EQ(form->UltimaExecucaoSucesso(), c.iGravadas > 0);
        if (c.iGravadas == 0)
          EXPECT_TRUE(progresso.isEmpty());
      }
    }
  }
}

// The services grid tells apart two dealerships' "9001 / 1": it shows each one's dealership and
// transaction.
TEST_F(AtualizaDadosFiltro, ServicosMostramRevendaETransacao)
{
  Recomeca(tiServicos);
  Buscar(TMeio::Teclado);
  ASSERT_EQ(Encontradas(), 2);
  const TDBGridZEP* g = form->gridResultado;
  const TModeloDataSet* m = g->Modelo();
  QStringList lTitulos;
  for (int i = 0; i < g->ColumnCount(); ++i)
    if (!g->isColumnHidden(i))
      lTitulos << g->TituloColuna(i);
  EXPECT_TRUE(lTitulos.contains(u"Revenda"_qs)) << lTitulos.join(u", "_qs).toStdString();
  EXPECT_TRUE(lTitulos.contains(u"Transação"_qs)) << lTitulos.join(u", "_qs).toStdString();
  const int iRevenda = m->ColunaDoCampo(u"REVENDA"_qs);
  const int iTransacao = m->ColunaDoCampo(u"TIPO_TRANSACAO"_qs);
  ASSERT_GE(iRevenda, 0);
  ASSERT_GE(iTransacao, 0);
  QStringList lLinhas;
  for (int i = 0; i < m->rowCount(); ++i)
    lLinhas << m->TextoCelula(i, iRevenda) + u' ' + m->TextoCelula(i, m->ColunaDoCampo(u"NUMERO_NOTA_FISCAL"_qs)) +
                   u' ' + m->TextoCelula(i, iTransacao);
  EXPECT_EQ(lLinhas, (QStringList{u"1 9001 S01"_qs, u"2 9001 S01"_qs}));
}

// Executar after a search starts at the selected row on both pages: on the services page too, the
// rows above are skipped only when the user says so, and the log tells it.
TEST_F(AtualizaDadosFiltro, ServicosExecutamAPartirDaNotaSelecionada)
{
  Recomeca(tiServicos);
  Buscar(TMeio::Teclado);
  ASSERT_EQ(Encontradas(), 2);
  form->gridResultado->setFocus();
  QTest::keyClick(form->gridResultado, Qt::Key_Down);
  ASSERT_EQ(form->gridResultado->Modelo()->LinhaAtual(), 1);

  const QString sPergunta = u"A atualização começa a partir da nota selecionada (nota 9001, linha 2 de 2).\n"
                            "Notas acima dela que não serão atualizadas: 1.\nDeseja continuar?"_qs;
  dialogos.RespondeMensagem(mrNo);
  Botao(form->btnExecutar, Qt::Key_E, TMeio::Teclado);
  EXPECT_EQ(Mensagens(), QStringList{sPergunta});
  EXPECT_EQ(Gravadas(), 0);
  EXPECT_TRUE(LinhasMemo().isEmpty());

  dialogos.Mensagens.clear();
  dialogos.RespondeMensagem(mrYes);
  Botao(form->btnExecutar, Qt::Key_E, TMeio::Mouse);
  EXPECT_EQ(Mensagens(), (QStringList{sPergunta, sProcessoConcluido}));
  EXPECT_EQ(LinhasMemo(), (QStringList{u"Atualização a partir da nota selecionada (nota 9001, linha 2 de 2); notas "
                                       "acima dela não processadas: 1."_qs,
                                       u"1.2/9001/S01 - OK"_qs}));
  EXPECT_EQ(con.Valor(u"select REVENDA from FAT_MOVIMENTO_CAPA where VAL_PIS is not null"_qs).toInt(), 2);
  EXPECT_EQ(ServicosRecalculados(), 1);
}

// The log's heading names the columns of the run it shows, whatever "Tipo" is changed to after
// it; the printed listing carries it. "Salvar Log" saves a name typed without extension as a .log
// file, as its filter says (the program's own file dialog, answered as the user would).
TEST_F(AtualizaDadosFiltro, LogSalvoComoLogComOCabecalhoDaExecucao)
{
  Recomeca(tiPecas);
  Buscar(TMeio::Teclado);
  Botao(form->btnExecutar, Qt::Key_E, TMeio::Teclado);
  ASSERT_EQ(LinhasMemo(), (QStringList{sOk16, sOk4}));
  const QString sCabecalhoNotas = u"Nota/Transação       Chave NFe                                  Mensagem"_qs;
  form->rbtTipoItensServicos->setChecked(true);
  EXPECT_EQ(form->pnlCabecalho->text(), sCabecalhoNotas);
  QTemporaryDir pasta;
  QString sImpresso;
  form->AntesDeImprimir = [&](TfrmImpErros& imp) {
    imp.VNomeArqErros = pasta.filePath(u"TMP1.XML"_qs);
    sImpresso = imp.labCabecalho;
    imp.ExibePreview = [](TfrmImpErros&) {};
  };
  form->btnImprimirClick();
  EXPECT_EQ(sImpresso, sCabecalhoNotas);

  {
    TServicoDialogoQt servico;
    TServicoDialogo* pRoteirizado = DefineServicoDialogo(&servico);
    QString sSufixo;
    RespondeModal([&](QWidget* w) {
      auto* dlg = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dlg, nullptr);
      sSufixo = dlg->defaultSuffix();
      dlg->selectFile(pasta.filePath(u"meulog"_qs));
      static_cast<QDialog*>(dlg)->accept();
    });
    form->PageControl1->setCurrentWidget(form->tabLog);
    QTest::mouseClick(form->btnSalvarLog, Qt::LeftButton);
    DefineServicoDialogo(pRoteirizado);
    EXPECT_EQ(sSufixo, u"log"_qs);
  }
  QFile arq(pasta.filePath(u"meulog.log"_qs));
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly)) << QDir(pasta.path()).entryList(QDir::Files).join(u", "_qs).toStdString();
  EXPECT_EQ(arq.readAll(), (sOk16 + u"\r\n"_qs + sOk4 + u"\r\n"_qs).toLatin1());

  // Emptied, the log's heading is the kind's that "Tipo" shows.
  form->btnLimparClick();
  EXPECT_EQ(form->pnlCabecalho->text(), u"Revenda/Nota/Transação      Mensagem"_qs);
}

// Each kind keeps its own layout of the result grid: a column the user moves in one kind's grid
// (saved when the mouse is let go on it) stays in that kind's place, in this window and the next
// one opened; the other kinds show their own columns as they left them. Read back from
// GER_USUARIO_GRID too.
TEST_F(AtualizaDadosFiltro, CadaTipoGuardaADisposicaoDaSuaGrade)
{
  const QStringList lPecas{u"Número NF"_qs,        u"Série NF"_qs,         u"Data emissão"_qs,
                           u"Chave NFE"_qs,        u"CNPJ do emitente"_qs, u"Razão Social"_qs};
  const QStringList lServicos{u"Revenda"_qs,   u"Número NF"_qs,       u"Série NF"_qs,
                              u"Transação"_qs, u"Data Ent./Saída"_qs, u"CPF/CNPJ do cliente"_qs,
                              u"Razão Social"_qs};
  // The kind's rows listed, its stored layout read (at the grid's first paint), and the titles in
  // their places on screen.
  const auto lista = [this](TTipoItens Tipo) {
    Recomeca(Tipo);
    Buscar(TMeio::Teclado);
    TDBGridZEP* g = form->gridResultado;
    EXPECT_TRUE(QTest::qWaitFor([g] { return g->estado_gravado; }, iEsperaTeste));
    QStringList l;
    for (int p = 0; p < g->ColumnCount(); ++p)
      l << g->TituloColuna(g->ColunaNaPosicao(p));
    return l;
  };
  // The column of that title dragged to the first place, and the mouse let go on the grid.
  const auto primeira = [this](const QString& sTitulo) {
    TDBGridZEP* g = form->gridResultado;
    for (int c = 0; c < g->ColumnCount(); ++c)
      if (g->TituloColuna(c) == sTitulo)
        g->horizontalHeader()->moveSection(g->PosicaoColuna(c), 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 0)).center());
  };

  ASSERT_EQ(lista(tiPecas), lPecas);
  primeira(u"Série NF"_qs);
  EXPECT_EQ(lista(tiServicos), lServicos);
  primeira(u"Razão Social"_qs);
  EXPECT_EQ(lista(tiVeiculos), lPecas);
  QStringList lPecasMovidas = lPecas;
  lPecasMovidas.move(1, 0);
  EXPECT_EQ(lista(tiPecas), lPecasMovidas);
  QStringList lServicosMovidos = lServicos;
  lServicosMovidos.move(6, 0);
  EXPECT_EQ(lista(tiServicos), lServicosMovidos);

  // The next opening of the window.
  form = std::make_unique<TfrmAtualizaDados>(con.Apl(), con.Conexao(), geral, funcoes);
  MostraAtivo(*form);
  EXPECT_EQ(lista(tiServicos), lServicosMovidos);
  EXPECT_EQ(lista(tiPecas), lPecasMovidas);
  EXPECT_EQ(lista(tiVeiculos), lPecas);

  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.exec(u"select NOME_GRID, NOME_CAMPO from GER_USUARIO_GRID where NOME_UNIT = 'FRMATUALIZADADOS'"
                     " and POSICAO = 0 order by NOME_GRID"_qs));
  QStringList lPrimeiras;
  while (q.next())
    lPrimeiras << q.value(0).toString() + u' ' + q.value(1).toString();
  EXPECT_EQ(lPrimeiras,
            (QStringList{u"GRIDRESULTADO SERIE_NOTA_FISCAL"_qs, u"GRIDRESULTADOSERVICOS RAZAO_SOCIAL"_qs}));
}

// A column dragged by its title with the mouse moves, and only moves: the rows keep their order
// and the place is kept from the release (no other click follows), in this window and the next
// one opened. A title pressed and released without a drag still sorts by its column.
TEST_F(AtualizaDadosFiltro, TituloArrastadoMoveAColunaESoOCliqueOrdena)
{
  const auto titulos = [this] {
    TDBGridZEP* g = form->gridResultado;
    QStringList l;
    for (int p = 0; p < g->ColumnCount(); ++p)
      l << g->TituloColuna(g->ColunaNaPosicao(p));
    return l;
  };
  const auto numeros = [this] {
    QList<int> l;
    for (int r = 0; r < form->gridResultado->Modelo()->rowCount(); ++r)
      l << form->gridResultado->Modelo()->Valor(r, u"NUMERO_NOTA_FISCAL"_qs).toInt();
    return l;
  };
  const auto lista = [this] {
    Recomeca(tiPecas);
    Buscar(TMeio::Teclado);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->gridResultado->estado_gravado; }, iEsperaTeste));
  };
  // The point in the middle of a column's title, or a quarter into it.
  const auto ponto = [this](const QString& sTitulo, int iQuartos) {
    TDBGridZEP* g = form->gridResultado;
    QHeaderView* h = g->horizontalHeader();
    for (int c = 0; c < g->ColumnCount(); ++c)
      if (g->TituloColuna(c) == sTitulo)
        return QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) * iQuartos / 4, h->height() / 2);
    ADD_FAILURE() << sTitulo.toStdString();
    return QPoint();
  };
  const QStringList lPecas{u"Número NF"_qs, u"Série NF"_qs,         u"Data emissão"_qs,
                           u"Chave NFE"_qs, u"CNPJ do emitente"_qs, u"Razão Social"_qs};
  ASSERT_NO_FATAL_FAILURE(lista());
  ASSERT_EQ(titulos(), lPecas);
  // As stored: 47649 (issued on 10/08/2018), then 47605.
  const QList<int> lListadas = numeros();
  ASSERT_EQ(lListadas, (QList<int>{47649, 47605}));

  // "Data emissão" pressed, dragged with the button held past "Série NF" onto the first quarter of
  // "Número NF", and let go there.
  QWidget* pTitulos = form->gridResultado->horizontalHeader()->viewport();
  const QPoint de = ponto(u"Data emissão"_qs, 2);
  const QPoint para = ponto(u"Número NF"_qs, 1);
  QTest::mousePress(pTitulos, Qt::LeftButton, {}, de);
  QTest::mouseMove(pTitulos, ponto(u"Série NF"_qs, 2));
  QTest::mouseMove(pTitulos, para);
  QTest::mouseRelease(pTitulos, Qt::LeftButton, {}, para);
  QStringList lMovidas = lPecas;
  lMovidas.move(2, 0);
  EXPECT_EQ(titulos(), lMovidas);
  EXPECT_EQ(numeros(), lListadas);
  EXPECT_EQ(form->gridResultado->Modelo()->IndexFieldNames(), QString());
  EXPECT_EQ(con.Valor(u"select NOME_CAMPO from GER_USUARIO_GRID where NOME_UNIT = 'FRMATUALIZADADOS'"
                      " and NOME_GRID = 'GRIDRESULTADO' and POSICAO = 0"_qs)
                .toString(),
            u"DTA_EMISSAO"_qs);

  // The next opening of the window.
  form = std::make_unique<TfrmAtualizaDados>(con.Apl(), con.Conexao(), geral, funcoes);
  MostraAtivo(*form);
  ASSERT_NO_FATAL_FAILURE(lista());
  EXPECT_EQ(titulos(), lMovidas);
  EXPECT_EQ(numeros(), lListadas);

  // A click on a title sorts by its column, and the layout stays.
  QTest::mouseClick(form->gridResultado->horizontalHeader()->viewport(), Qt::LeftButton, {}, ponto(u"Número NF"_qs, 2));
  EXPECT_EQ(numeros(), (QList<int>{47605, 47649}));
  lMovidas[1] += u"[*]"_qs;
  EXPECT_EQ(titulos(), lMovidas);
}

// A sort asked for by a click on a title is its kind's own: after "Número NF" sorts the parts
// listed, the services search lists its rows in the search's order with no title marked, and so do
// the parts searched again after it. Read from the grid: its order, its rows' records and its titles.
TEST_F(AtualizaDadosFiltro, OrdemDeUmTipoNaoPassaAOutro)
{
  TDBGridZEP* g = form->gridResultado;
  const auto registros = [g] {
    QList<int> l;
    for (int r = 0; r < g->Modelo()->rowCount(); ++r)
      l << g->Modelo()->Registro(r);
    return l;
  };
  const auto numeros = [g] {
    QList<int> l;
    for (int r = 0; r < g->Modelo()->rowCount(); ++r)
      l << g->Modelo()->Valor(r, u"NUMERO_NOTA_FISCAL"_qs).toInt();
    return l;
  };
  const auto marcados = [g] {
    QStringList l;
    for (int c = 0; c < g->ColumnCount(); ++c)
      if (const QString s = g->Modelo()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); s.contains(u"[*]"))
        l << s;
    return l;
  };
  Recomeca(tiPecas);
  Buscar(TMeio::Mouse);
  ASSERT_EQ(numeros(), (QList<int>{47649, 47605}));
  QHeaderView* h = g->horizontalHeader();
  const int iNumero = g->Modelo()->ColunaDoCampo(u"NUMERO_NOTA_FISCAL"_qs);
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(iNumero) + h->sectionSize(iNumero) / 2, h->height() / 2));
  ASSERT_EQ(numeros(), (QList<int>{47605, 47649}));
  ASSERT_EQ(marcados(), QStringList{u"Número NF[*]"_qs});

  Recomeca(tiServicos);
  Buscar(TMeio::Mouse);
  ASSERT_EQ(g->Modelo()->rowCount(), 2);
  EXPECT_EQ(g->Modelo()->IndexFieldNames(), QString());
  EXPECT_EQ(registros(), (QList<int>{1, 2}));
  EXPECT_EQ(marcados(), QStringList());

  Recomeca(tiPecas);
  Buscar(TMeio::Mouse);
  EXPECT_EQ(g->Modelo()->IndexFieldNames(), QString());
  EXPECT_EQ(numeros(), (QList<int>{47649, 47605}));
  EXPECT_EQ(marcados(), QStringList());
}

// The rows of a search listed, the Resultado tab shown: the columns fill the grid's width, the last
// one taking what the others leave (no empty strip after it), with the rows needing no vertical
// scroll bar, after a parts search of one row or two and a services search. Compared with the
// width of the grid's viewport.
TEST_F(AtualizaDadosFiltro, UltimaColunaPreencheAGradeMostrada)
{
  const struct
  {
    const char* sCaso;
    TTipoItens Tipo;
    int iNumero; // 0: any
    int iLinhas;
  } Casos[] = {
      {"peças, uma nota", tiPecas, 47605, 1},
      {"peças", tiPecas, 0, 2},
      {"serviços", tiServicos, 0, 2},
  };
  TDBGridZEP* g = form->gridResultado;
  const auto preenche = [g] {
    return QTest::qWaitFor([g] { return g->horizontalHeader()->length() >= g->viewport()->width(); }, iEsperaTeste);
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    Recomeca(c.Tipo);
    if (c.iNumero)
      Digita(form->edtNumeroNota, c.iNumero);
    Buscar(TMeio::Mouse);
    ASSERT_EQ(g->Modelo()->rowCount(), c.iLinhas);
    ASSERT_EQ(form->PageControl1->currentWidget(), form->tabResultado);
    ASSERT_TRUE(QTest::qWaitFor([g] { return g->isVisible() && !g->verticalScrollBar()->isVisible(); }, iEsperaTeste));
    EXPECT_TRUE(preenche()) << g->horizontalHeader()->length() << " < " << g->viewport()->width();
  }
  // Another kind clicked while the tab is shown: its columns, sized to their titles, fill it too.
  ComandoPorCliqueNaMarca(form->rbtTipoItensPecas);
  ASSERT_EQ(g->TituloColuna(g->ColumnCount() - 1), u"Razão Social"_qs);
  ASSERT_EQ(form->PageControl1->currentWidget(), form->tabResultado);
  EXPECT_TRUE(preenche()) << g->horizontalHeader()->length() << " < " << g->viewport()->width();
}

// The prefixes and the cleaning of the public code serve the parts run only: for vehicles and
// services, whose runs do not read them, they are shut.
TEST_F(AtualizaDadosFiltro, OpcoesDasPecasSoNasPecas)
{
  for (const TTipoItens Tipo : {tiPecas, tiVeiculos, tiServicos, tiPecas}) {
    SCOPED_TRACE(int(Tipo));
    Recomeca(Tipo);
    for (QWidget* w : std::initializer_list<QWidget*>{form->edtPrefixos, form->ckbRemoverZeros, form->ckbRemoverEspacos,
                                                      form->ckbRemoverBarras, form->ckbRemoveponto,
                                                      form->ckbRemovertraco, form->rgpRetirarPrefixo,
                                                      form->EdtRetirar})
      EXPECT_EQ(w->isEnabled(), Tipo == tiPecas) << w->objectName().toStdString();
  }
}

} // namespace

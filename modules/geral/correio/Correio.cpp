/*
 * Shows the user's internal mail in three grids over two datasets: inbox and trash are the
 * received messages split by the CAIXA field, and the sent ones have their own. Showing the window
 * loads the messages and runs the tab rules, which choose the row, the text below and the buttons.
 * A grid's row and its dataset's cursor can differ, so a command first moves the dataset to the
 * grid's row. The flag bPvMarcando is set while the program itself moves rows, so that this does
 * not mark messages as read. Deleting changes a status field, and printing works from a copy of
 * the message's lines.
 */
#include "modules/geral/correio/Correio.h"

#include "modules/geral/Geral.h"
#include "modules/geral/correio/DadosCorreio.h"
#include "modules/geral/correio/NovaMensagem.h"
#include "modules/geral/correio/OpcoesCorreio.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/Dialogos.h"
#include "db/Conexao.h"
#include "ui/ModeloDataSet.h"
#include "ui/PreviewImpressao.h"
#include "ui/TextoColuna.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString DataHoraTexto(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }


// The lines of a text as written (its line breaks, without carriage returns).
QStringList LinhasDoTexto(const QString& sTexto)
{
  // Empty lines are kept, so blank lines between paragraphs are printed too: "a\r\n\r\nb" gives
  // "a", an empty line and "b".
  QStringList l = sTexto.split(u'\n');
  for (QString& sLinha : l)
    sLinha.remove(u'\r');
  return l;
}

// Breaks a printed line into lines no wider than iLargura pixels of the font, at blanks where
// it can, inside a word where the word alone is wider.
QStringList QuebraNaLargura(const QString& sLinha, const QFontMetrics& fm, int iLargura)
{
  // With characters of 10 pixels and a width of 50, "ab cdefgh" has five that fit; the last blank
  // up to there is at 2, so "ab" is cut off. "cdefgh" has no blank and is cut at five, giving
  // "cdefg" and "h".
  QStringList l;
  QString sResto = sLinha;
  while (fm.horizontalAdvance(sResto) > iLargura) {
    // Starts at one, not zero, so that each pass takes at least one character off the rest and the
    // loop ends even when a single character is wider than the line.
    qsizetype iCabe = 1;
    while (iCabe < sResto.size() && fm.horizontalAdvance(sResto.left(iCabe + 1)) <= iLargura)
      ++iCabe;
    // The search begins at iCabe itself, the first character that does not fit: a blank there
    // means the words before it fill the line exactly. A blank at 0 is not used, as it would cut
    // nothing off.
    const qsizetype iBranco = sResto.lastIndexOf(u' ', iCabe);
    const qsizetype iCorte = iBranco > 0 ? iBranco : iCabe;
    l << sResto.left(iCorte);
    sResto = sResto.mid(iCorte).trimmed();
  }
  l << sResto;
  return l;
}

// The fields that tell a message: when, from whom, to whom.
const char* const CamposChave[] = {"DTA_MENSAGEM", "USUARIO_ORIGEM", "USUARIO_DESTINO"};

// Row numbers change when messages arrive or go, so GuardaPosicao and RestauraPosicao recognise a
// message by these values instead.
QVariantList ChaveDaLinha(const TModeloDataSet& modelo, int iLinha)
{
  QVariantList l;
  for (const char* sCampo : CamposChave)
    l << modelo.Valor(iLinha, QLatin1String(sCampo));
  return l;
}

} // namespace

TfrmCorreio::TfrmCorreio(TAplicacao& apl, TdmGeral& geral, QWidget* pPai)
    : QWidget(pPai), aplPv(apl), geralPv(geral), dadosPv(TDadosCorreio::Do(geral))
{
  setObjectName(QStringLiteral("frmCorreio"));
  setWindowTitle(QStringLiteral("Correio Eletrônico"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(653, 423);
  auto* layout = new QHBoxLayout(this);
  auto* centro = new QVBoxLayout;
  ckbTodas = new QCheckBox(QStringLiteral("&Todas as Mensagens"), this);
  centro->addWidget(ckbTodas);
  pgeCaixa = new QTabWidget(this);
  // Builds one tab with its grid, model and connections. The members are passed by reference to be
  // filled in; the connections below copy the grid pointer, so they stay valid after the lambda
  // returns.
  auto grade = [this](QWidget*& tab, QTableView*& grd, const char* sNome, const QString& sTitulo, TClientDataSet* cds,
                      const char* sCaixa, const char* sLogin, const QString& sTituloLogin) {
    tab = new QWidget(pgeCaixa);
    grd = new QTableView(tab);
    grd->setObjectName(QLatin1String(sNome));
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the grid (the arrows move between its rows).
    grd->setTabKeyNavigation(false);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* modelo = new TModeloDataSet(grd);
    modelo->SetDataSet(cds);
    modelo->DefineColunas({{QStringLiteral("LIDA"), QStringLiteral("Lida"), {}},
                           {QLatin1String(sLogin), sTituloLogin, {}},
                           {QStringLiteral("ASSUNTO"), QStringLiteral("Assunto"), {}},
                           {QStringLiteral("DTA_MENSAGEM"), QStringLiteral("Data Mensagem"), {}},
                           {QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("Usuário origem"), {}},
                           {QStringLiteral("USUARIO_DESTINO"), QStringLiteral("Usuário destino"), {}}});
    // The inbox and the trash read the same dataset, and this filter on CAIXA is what separates
    // them: "E" inbox, "L" trash, "V" sent.
    modelo->SetFiltroCampos({{QStringLiteral("CAIXA"), QString::fromLatin1(sCaixa)}});
    grd->setModel(modelo);
    // Read at a glance: a check mark for a message read, the users' names (the rows keep "S"/"N"
    // and the users' codes).
    grd->setItemDelegateForColumn(
        0, new TTextoColuna([](const QVariant& v) { return v.toString() == u"S" ? QStringLiteral("\u2713") : QString(); },
                            Qt::AlignHCenter, grd));
    // Columns 4 and 5 are the two user fields in the order given to DefineColunas, so a column
    // added before them shifts these numbers. The name is looked up when the cell is drawn; a code
    // without a name is shown as the code.
    for (int iColuna : {4, 5})
      grd->setItemDelegateForColumn(
          iColuna, new TTextoColuna([this](const QVariant& v) { return hPvNomes.value(v.toInt(), v.toString()); },
                                    Qt::AlignLeft, grd));
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(grd->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, grd](const QModelIndex& atual) { LinhaAlterada(grd, atual.row()); });
    // Reading the rows again (a save, Receber) keeps the grid on its message.
    connect(modelo, &QAbstractItemModel::modelAboutToBeReset, this, [this, grd] { GuardaPosicao(grd); });
    // The view connected itself to this signal in setModel, so it has already dropped its current
    // row when the position is restored here.
    connect(modelo, &QAbstractItemModel::modelReset, this, [this, grd] { RestauraPosicao(grd); });
    // Lets eventFilter see Escape while the grid has the focus.
    grd->installEventFilter(this);
    auto* l = new QVBoxLayout(tab);
    l->addWidget(grd);
    pgeCaixa->addTab(tab, sTitulo);
  };
  grade(tabEntrada, grdEntrada, "grdEntrada", QStringLiteral("&Entrada"), dadosPv.cdsMensagemRec, "E", "ENVIADOPOR",
        QStringLiteral("Enviado por"));
  grade(tabEnviados, grdEnviados, "grdEnviados", QStringLiteral("En&viados"), dadosPv.cdsMensagemEnv, "V",
        "ENVIADOPARA", QStringLiteral("Enviado para"));
  grade(tabLixeira, grdLixeira, "grdLixeira", QStringLiteral("Li&xeira"), dadosPv.cdsMensagemRec, "L", "ENVIADOPOR",
        QStringLiteral("Enviado por"));
  // A click on the row that is already current changes no row and so does not reach LinhaAlterada;
  // this connection still marks that message as read.
  connect(grdEntrada, &QTableView::clicked, this, [this](const QModelIndex& i) { grdEntradaCellClick(i.row()); });
  centro->addWidget(pgeCaixa);
  mmoMensagem = new QPlainTextEdit(this);
  mmoMensagem->setReadOnly(true);
  // Reached by Tab, its text selected and copied from the keyboard.
  mmoMensagem->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  mmoMensagem->setFocusPolicy(Qt::StrongFocus);
  mmoMensagem->setTabChangesFocus(true);
  mmoMensagem->installEventFilter(this);
  centro->addWidget(mmoMensagem);
  layout->addLayout(centro);

  auto* botoes = new QVBoxLayout;
  auto botao = [this, botoes](const QString& sTexto, const QString& sDica) {
    auto* b = new QPushButton(sTexto, this);
    b->setToolTip(sDica);
    botoes->addWidget(b);
    return b;
  };
  btnNova = botao(QStringLiteral("&Nova"), QStringLiteral("Nova mensagem"));
  btnExcluir = botao(QStringLiteral("Ex&cluir"), QStringLiteral("Exclui mensagem"));
  btnEncaminhar = botao(QStringLiteral("Encamin&har"), QStringLiteral("Encaminha mensagem"));
  btnOpcoes = botao(QStringLiteral("&Opções"), QStringLiteral("Configura opções do correio"));
  btnResponder = botao(QStringLiteral("&Responder"), QStringLiteral("Responde ao remetente"));
  btnReceber = botao(QStringLiteral("Rece&ber"), QStringLiteral("Atualiza caixa de entrada"));
  btnImprimeEmail = botao(QStringLiteral("&Imprimir"), QString());
  btnFechar = botao(QStringLiteral("&Fechar"), QString());
  botoes->addStretch();
  layout->addLayout(botoes);

  connect(btnNova, &QPushButton::clicked, this, &TfrmCorreio::btnNovaClick);
  connect(btnExcluir, &QPushButton::clicked, this, &TfrmCorreio::btnExcluirClick);
  connect(btnEncaminhar, &QPushButton::clicked, this, &TfrmCorreio::btnEncaminharClick);
  connect(btnOpcoes, &QPushButton::clicked, this, &TfrmCorreio::btnOpcoesClick);
  connect(btnResponder, &QPushButton::clicked, this, &TfrmCorreio::btnResponderClick);
  connect(btnReceber, &QPushButton::clicked, this, &TfrmCorreio::btnReceberClick);
  connect(btnImprimeEmail, &QPushButton::clicked, this, &TfrmCorreio::btnImprimeEmailClick);
  connect(btnFechar, &QPushButton::clicked, this, &TfrmCorreio::btnFecharClick);
  connect(ckbTodas, &QCheckBox::clicked, this, &TfrmCorreio::ckbTodasClick);
  // Connected last, since adding the first tab above already changes the current one and
  // pgeCaixaChange needs the buttons and the text box. The width adjustment is connected after it
  // and so measures columns that have just been fitted.
  connect(pgeCaixa, &QTabWidget::currentChanged, this, &TfrmCorreio::pgeCaixaChange);
  // Each tab's grid, its columns fitted to its messages, is seen whole too.
  connect(pgeCaixa, &QTabWidget::currentChanged, this, [this] {
    if (isVisible())
      AjustaLarguraAGrade();
  });

  // A replaceable function, so that a caller can show the preview in another way. The printer is
  // declared before the dialog that uses it and outlives it.
  ExibePreview = [](TfrmCorreio& frm) {
    QPrinter impressora(QPrinter::HighResolution);
    frm.CriaPreview(impressora)->exec();
  };
}

void TfrmCorreio::showEvent(QShowEvent* pEvento)
{
  QWidget::showEvent(pEvento);
  // Spontaneous events come from the window system, such as a restore after minimising; they must
  // not reload the mail and move the user to the inbox.
  if (!pEvento->spontaneous())
    FormShow();
}

// Closes the window on Escape from the grids and the message text, the widgets it is installed on.
// Returning true ends the event there, before the widget handles the key itself.
bool TfrmCorreio::eventFilter(QObject* pObjeto, QEvent* pEvento)
{
  if (pEvento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvento)->key() == Qt::Key_Escape) {
    btnFecharClick();
    return true;
  }
  return QWidget::eventFilter(pObjeto, pEvento);
}

// The cast holds because the constructor gives the grids no other kind of model.
TModeloDataSet* TfrmCorreio::Modelo(QTableView* grd) const { return static_cast<TModeloDataSet*>(grd->model()); }

QTableView* TfrmCorreio::GradeAtiva() const
{
  if (pgeCaixa->currentWidget() == tabEnviados)
    return grdEnviados;
  return pgeCaixa->currentWidget() == tabLixeira ? grdLixeira : grdEntrada;
}

TClientDataSet* TfrmCorreio::DataSetAtivo() const
{
  return GradeAtiva() == grdEnviados ? dadosPv.cdsMensagemEnv : dadosPv.cdsMensagemRec;
}

// CampoIndice is set first because the tab rules sort by it. Selecting a tab that is already
// current sends no signal, hence the direct call in the other branch.
void TfrmCorreio::FormShow()
{
  CampoIndice = QStringLiteral("DTA_MENSAGEM");
  btnReceberClick();
  if (pgeCaixa->currentWidget() != tabEntrada)
    pgeCaixa->setCurrentWidget(tabEntrada); // runs the tab rules
  else
    pgeCaixaChange();
}

void TfrmCorreio::btnReceberClick()
{
  // The keyboard stays where the user left it.
  const QPointer<QWidget> foco = QApplication::focusWidget();
  // Without the check box the messages start 30 days before the processing date: on the 31st of a
  // month, from the beginning of its 1st day. The year 1900 stands for no limit.
  const QDateTime dIni =
      InicioDoDia(ckbTodas->isChecked() ? QDate(1900, 1, 1) : aplPv.DataProcessamento().addDays(-30));
  TDadosCorreio::Abre(dadosPv.cdsMensagemRec, dIni, aplPv.Usuario());
  // The sent messages are read again only while their tab is shown; on other tabs this can wait,
  // because pgeCaixaChange opens them when the user goes there.
  if (pgeCaixa->currentWidget() == tabEnviados)
    TDadosCorreio::Abre(dadosPv.cdsMensagemEnv, dIni, aplPv.Usuario());
  // Comes before the grids are reloaded, as Recarrega fits the columns to the names it shows.
  CarregaNomesUsuarios();
  for (QTableView* grd : {grdEntrada, grdEnviados, grdLixeira})
    Recarrega(grd);
  MostraMensagem();
  if (foco && foco->isVisible() && foco->isEnabled())
    foco->setFocus();
}

void TfrmCorreio::Recarrega(QTableView* grd)
{
  Modelo(grd)->Recarrega();
  // Titles and values shown whole, and the last column takes what the others leave of the grid's
  // width: stretched, the header keeps the width it had when stretching began as its least, so it is
  // fitted to its contents first.
  QHeaderView* pCabecalho = grd->horizontalHeader();
  pCabecalho->setStretchLastSection(false);
  grd->resizeColumnsToContents();
  pCabecalho->setStretchLastSection(true);
}

// Reads all user names at once, so that drawing the grids needs no query per cell. cdsConsulta is
// shared with BuscaNomeUsuario, which closes it and changes its command, so the two must not be
// interleaved.
void TfrmCorreio::CarregaNomesUsuarios()
{
  hPvNomes.clear();
  TClientDataSet* cds = geralPv.Cds(QStringLiteral("cdsConsulta"));
  cds->Close();
  cds->SetCommandText(QStringLiteral("select USUARIO, NOME from GER_USUARIO"));
  cds->Open();
  for (cds->First(); !cds->Eof(); cds->Next())
    hPvNomes.insert(cds->FieldByName(QStringLiteral("USUARIO"))->AsInteger(),
                    cds->FieldByName(QStringLiteral("NOME"))->AsString());
  cds->Close();
}

// The rules of the tab just entered: fresh rows, the starting row, the text and the buttons. It
// also runs after a message has been sent, to bring the window to the same state.
void TfrmCorreio::pgeCaixaChange()
{
  QTableView* grd = GradeAtiva();
  if (grd == grdEnviados) {
    const QDateTime dIni =
        InicioDoDia(ckbTodas->isChecked() ? QDate(1900, 1, 1) : aplPv.DataProcessamento().addDays(-30));
    TDadosCorreio::Abre(dadosPv.cdsMensagemEnv, dIni, aplPv.Usuario());
  }
  TModeloDataSet* modelo = Modelo(grd);
  Recarrega(grd);
  // The default order is given only to a model that has none, so an order already set survives a
  // change of tab.
  if (modelo->IndexFieldNames().isEmpty())
    modelo->SetIndexFieldNames(CampoIndice);
  // The first row, or -1 with no messages. In the inbox the first one still unread is preferred:
  // with the statuses L, L, N, N the grid starts on row 2.
  int iLinha = modelo->rowCount() > 0 ? 0 : -1;
  if (grd == grdEntrada)
    for (int i = 0; i < modelo->rowCount(); ++i)
      if (modelo->Valor(i, QStringLiteral("SITUACAO")).toString() == u"N") {
        iLinha = i;
        break;
      }
  bPvMarcando = true; // positioning by the tab rules marks nothing
  if (iLinha >= 0) {
    grd->setCurrentIndex(modelo->index(iLinha, 0));
    // LinhaAlterada returns at once while bPvMarcando is set, so the dataset is moved here and the
    // text shown below by hand.
    modelo->PosicionaDataSet(iLinha);
  }
  bPvMarcando = false;
  MostraMensagem();
  // The trash deletes for good and needs permission 342, whose number the button shows; the other
  // two tabs ask for none.
  btnExcluir->setText(grd == grdLixeira ? QStringLiteral("Ex&cluir (342)") : QStringLiteral("Ex&cluir"));
  btnExcluir->setEnabled(grd != grdLixeira || geralPv.PermissaoFuncao(aplPv.Usuario(), 342));
  btnResponder->setEnabled(grd != grdEnviados);
  grd->setFocus();
}

// The grid's current row, or -1 when it has none or the index lies beyond the rows the model now
// has.
int TfrmCorreio::LinhaMostrada(QTableView* grd) const
{
  const QModelIndex atual = grd->currentIndex();
  return atual.isValid() && atual.row() < Modelo(grd)->rowCount() ? atual.row() : -1;
}

// The common start of the commands on a message: gives the row, or warns and returns -1, on which
// the caller stops. sAcao completes the sentence and is read as UTF-8 because of its accents.
int TfrmCorreio::LinhaDoComando(QTableView* grd, const char* sAcao) const
{
  const int iLinha = LinhaMostrada(grd);
  if (iLinha < 0)
    MensagemDlg(QStringLiteral("Mensagem a ser %1 não encontrada!").arg(QString::fromUtf8(sAcao)), mtWarning, mbOK);
  return iLinha;
}

void TfrmCorreio::GuardaPosicao(QTableView* grd)
{
  // Closed and opened again (Receber): the place it had before it was closed.
  const int iLinha = LinhaMostrada(grd);
  // Closing and opening reset the model twice. With row 3 current, the first reset stores 3; at
  // the second the grid has no row, and storing -1 would lose the place.
  if (iLinha < 0 && hPvPosicoes.contains(grd))
    return;
  hPvPosicoes.insert(grd, TPosicao{iLinha, iLinha >= 0 ? ChaveDaLinha(*Modelo(grd), iLinha) : QVariantList()});
}

void TfrmCorreio::RestauraPosicao(QTableView* grd)
{
  const TModeloDataSet* modelo = Modelo(grd);
  if (modelo->rowCount() == 0)
    return;
  // Taken out only once there are rows: the reset of a closed dataset leaves above and keeps the
  // stored place for the next one.
  const TPosicao posicao = hPvPosicoes.take(grd);
  if (posicao.iLinha < 0)
    return;
  // Used when the message itself is gone: with the last of five rows, row 4, deleted, four remain
  // and the smaller of 4 and 3 selects the new last row. After a deletion further up, the next
  // message moves into the same place.
  int iLinha = std::min(posicao.iLinha, modelo->rowCount() - 1);
  for (int i = 0; i < modelo->rowCount(); ++i)
    if (ChaveDaLinha(*modelo, i) == posicao.lChave) {
      iLinha = i;
      break;
    }
  // Put back by the program: nothing is marked read.
  const QScopedValueRollback<bool> semMarcar(bPvMarcando, true);
  // The guard puts back the earlier value of the flag, so a reset that comes while another method
  // has it set does not clear it. The dataset is not moved here, which is why the commands call
  // PosicionaDataSet themselves.
  grd->setCurrentIndex(modelo->index(iLinha, 0));
  if (grd == GradeAtiva())
    MostraMensagem();
}

// Takes the text from the row of the grid, not from the dataset's cursor, since inbox and trash
// share that cursor. Without a row the text is emptied.
void TfrmCorreio::MostraMensagem()
{
  QTableView* grd = GradeAtiva();
  const int iLinha = LinhaMostrada(grd);
  mmoMensagem->setPlainText(iLinha >= 0 ? Modelo(grd)->Valor(iLinha, QStringLiteral("MENSAGEM")).toString()
                                        : QString());
}

// The user moved to another row. An inbox message counts as read only when the grid has the focus,
// so a row that changes while the user is elsewhere keeps its status.
void TfrmCorreio::LinhaAlterada(QTableView* grd, int iLinha)
{
  if (bPvMarcando || iLinha < 0)
    return;
  Modelo(grd)->PosicionaDataSet(iLinha);
  if (grd == GradeAtiva())
    MostraMensagem();
  if (grd == grdEntrada && grdEntrada->hasFocus())
    MarcaMensagemLida();
}

void TfrmCorreio::grdEntradaCellClick(int iLinha)
{
  if (iLinha < 0 || iLinha >= Modelo(grdEntrada)->rowCount())
    return;
  // Keeps LinhaAlterada out while the row is set; the steps it would do follow here, once, whether
  // or not the row changed.
  bPvMarcando = true;
  grdEntrada->setCurrentIndex(Modelo(grdEntrada)->index(iLinha, 0));
  bPvMarcando = false;
  Modelo(grdEntrada)->PosicionaDataSet(iLinha);
  MostraMensagem();
  MarcaMensagemLida();
}

void TfrmCorreio::AplicaEPermaneceEmEdicao(TClientDataSet* cds)
{
  // -1 sets no limit on errors, and the result is the number of changes refused. The row then goes
  // back to edit instead of passing for saved.
  if (cds->ApplyUpdates(-1) > 0)
    cds->Edit();
}

// Changes the status of the dataset's current message from "N" to "L" and writes it at once. The
// dataset must already be on the message. This "L" in SITUACAO means read and has nothing to do
// with the "L" of CAIXA, the trash.
void TfrmCorreio::MarcaMensagemLida()
{
  TClientDataSet* cds = dadosPv.cdsMensagemRec;
  if (bPvMarcando || !cds->Active() || cds->IsEmpty())
    return;
  // Saving can reset the models and move their rows; the flag keeps those moves from marking
  // further messages.
  bPvMarcando = true;
  const int iRegistro = cds->RecNo();
  if (cds->FieldByName(QStringLiteral("SITUACAO"))->AsString() == u"N") {
    cds->Edit();
    cds->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("L"));
    cds->Post();
    AplicaEPermaneceEmEdicao(cds);
  }
  // The post may have moved the cursor, so it goes back to the record. A refused change has left
  // the dataset in edit, and moving away would disturb that.
  if (cds->State() == dsBrowse)
    cds->SetRecNo(iRegistro);
  bPvMarcando = false;
}

QString TfrmCorreio::BuscaNomeUsuario(const QString& sUsuario)
{
  TClientDataSet* cds = geralPv.Cds(QStringLiteral("cdsConsulta"));
  cds->Close();
  // The code is turned into a number before it joins the command: text that is not a number
  // becomes 0, and a user that is not found gives an empty name.
  cds->SetCommandText(QStringLiteral("select NOME from GER_USUARIO where USUARIO = ") +
                      QString::number(sUsuario.toInt()));
  cds->Open();
  const QString sNome = cds->IsEmpty() ? QString() : cds->FieldByName(QStringLiteral("NOME"))->AsString();
  cds->Close();
  return sNome;
}

// Two lines, the name and then weekday, date and time. New messages end with it, and replies and
// forwards use it for both the writer and the quoted sender.
QString TfrmCorreio::Assinatura(const QString& sNome, const QDateTime& dData) const
{
  return sNome + u'\n' + DiaDaSemana(1, dData.date()) + QStringLiteral(", ") + DataHoraTexto(dData);
}

void TfrmCorreio::Compoe(const QString& sPara, const QString& sAssunto, const QString& sTexto)
{
  TfrmNovaMensagem frm(aplPv, geralPv, this);
  frm.Preenche(sPara, sAssunto, sTexto);
  // ExibeNovaMensagem, when set, stands in for the modal dialog and gives its result. The mail is
  // read again only if the message was accepted; a cancelled one leaves grids and selection alone.
  const int iResultado = ExibeNovaMensagem ? ExibeNovaMensagem(frm) : frm.exec();
  if (iResultado == QDialog::Accepted) {
    btnReceberClick();
    pgeCaixaChange();
  }
}

void TfrmCorreio::btnNovaClick()
{
  Compoe(QString(), QString(), QStringLiteral("\n\n") + Assinatura(aplPv.NomeUsuario(), QDateTime::currentDateTime()));
}

void TfrmCorreio::btnResponderClick()
{
  TClientDataSet* cds = dadosPv.cdsMensagemRec;
  // Sent messages are not answered, so from that tab the command falls back to the inbox row. The
  // grid is thus one over cdsMensagemRec, the dataset read below.
  QTableView* grd = GradeAtiva() == grdEnviados ? grdEntrada : GradeAtiva();
  const int iLinha = LinhaDoComando(grd, "respondida");
  if (iLinha < 0)
    return;
  Modelo(grd)->PosicionaDataSet(iLinha);
  const QString sRemetente = BuscaNomeUsuario(cds->FieldByName(QStringLiteral("USUARIO_ORIGEM"))->AsString());
  QString sTexto = cds->FieldByName(QStringLiteral("MENSAGEM"))->AsString();
  // A message written here normally ends with its sender's signature already; it is added only
  // where the name does not occur in the text, so that the quote still tells who wrote it and
  // when.
  if (!sTexto.contains(sRemetente))
    sTexto += u'\n' + Assinatura(sRemetente, cds->FieldByName(QStringLiteral("DTA_MENSAGEM"))->AsDateTime());
  const QString sCabecalho = Assinatura(aplPv.NomeUsuario(), QDateTime::currentDateTime()) +
                             QStringLiteral("\n-------------- MENSAGEM ORIGINAL --------------");
  // The new text starts with two line breaks, where the user writes, followed by the user's
  // signature, the separator and the quoted message.
  Compoe(cds->FieldByName(QStringLiteral("ENVIADOPOR"))->AsString(),
         QStringLiteral("RESPOSTA: ") + cds->FieldByName(QStringLiteral("ASSUNTO"))->AsString(),
         QStringLiteral("\n\n") + sCabecalho + u'\n' + sTexto);
}

void TfrmCorreio::btnEncaminharClick()
{
  QTableView* grd = GradeAtiva();
  TClientDataSet* cds = DataSetAtivo();
  const int iLinha = LinhaDoComando(grd, "encaminhada");
  if (iLinha < 0)
    return;
  Modelo(grd)->PosicionaDataSet(iLinha);
  const QString sRemetente = BuscaNomeUsuario(cds->FieldByName(QStringLiteral("USUARIO_ORIGEM"))->AsString());
  // The name looked for in the text depends on the tab: received rows carry it in ENVIADOPOR,
  // while for sent ones it is the name found by the sender's code.
  const QString sProcura = grd == grdEnviados ? sRemetente : cds->FieldByName(QStringLiteral("ENVIADOPOR"))->AsString();
  QString sTexto = cds->FieldByName(QStringLiteral("MENSAGEM"))->AsString();
  if (!sTexto.contains(sProcura))
    sTexto += u'\n' + Assinatura(sRemetente, cds->FieldByName(QStringLiteral("DTA_MENSAGEM"))->AsDateTime());
  const QString sCabecalho = Assinatura(aplPv.NomeUsuario(), QDateTime::currentDateTime()) +
                             QStringLiteral("\n-------------- MENSAGEM ORIGINAL --------------");
  // The recipient is left empty for the user to choose; otherwise the text is laid out as in a
  // reply.
  Compoe(QString(), QStringLiteral("ENC.: ") + cds->FieldByName(QStringLiteral("ASSUNTO"))->AsString(),
         QStringLiteral("\n\n") + sCabecalho + u'\n' + sTexto);
}

// Deletes by status, not by removing the row: a received message goes to "E" and so to the trash,
// and from there to "D" after a confirmation.
void TfrmCorreio::btnExcluirClick()
{
  QTableView* grd = GradeAtiva();
  const int iLinha = LinhaDoComando(grd, "excluída");
  if (iLinha < 0)
    return;
  TClientDataSet* cds = DataSetAtivo();
  Modelo(grd)->PosicionaDataSet(iLinha);
  // Sender and recipient have a status field each, so deleting a sent message does not take it
  // from the recipient's inbox.
  const char* sCampo = grd == grdEnviados ? "SITUACAO_ORIGEM" : "SITUACAO";
  QString sNovo = QStringLiteral("E");
  if (grd == grdLixeira) {
    // The status is read after the user has answered; a message no longer at "E" is left as it is.
    if (MensagemDlg(QStringLiteral("Deseja excluir permanentemente esta mensagem?"), mtConfirmation, mbYes | mbNo) !=
            mrYes ||
        cds->FieldByName(QStringLiteral("SITUACAO"))->AsString() != u"E")
      return;
    sNovo = QStringLiteral("D");
  }
  cds->Edit();
  cds->FieldByName(QLatin1String(sCampo))->SetAsString(sNovo);
  cds->Post();
  AplicaEPermaneceEmEdicao(cds);
  // All three grids are reloaded because a message can leave one and appear in another, as from
  // inbox to trash.
  for (QTableView* g : {grdEntrada, grdEnviados, grdLixeira})
    Recarrega(g);
  MostraMensagem();
}

void TfrmCorreio::btnFecharClick()
{
  // Inside the MDI area the subwindow has to be closed, or its empty frame would stay behind;
  // elsewhere the widget closes itself.
  if (auto* janela = qobject_cast<QMdiSubWindow*>(parentWidget()))
    janela->close();
  else
    close();
}

void TfrmCorreio::btnOpcoesClick()
{
  TfrmOpcoesCorreio frm(aplPv, geralPv, this);
  if (ExibeOpcoes)
    ExibeOpcoes(frm);
  else
    frm.exec();
  btnOpcoes->setFocus();
}

void TfrmCorreio::btnImprimeEmailClick()
{
  QTableView* grd = GradeAtiva();
  const int iLinha = LinhaDoComando(grd, "impressa");
  if (iLinha < 0)
    return;
  TClientDataSet* cds = DataSetAtivo();
  Modelo(grd)->PosicionaDataSet(iLinha);
  // Subject, title and lines are kept in members because Imprime runs later, from the preview or
  // the PDF, perhaps several times; they must be filled before ExibePreview.
  AssuntoImpressao = cds->FieldByName(QStringLiteral("ASSUNTO"))->AsString();
  TituloImpressao = grd == grdEnviados  ? QStringLiteral("Mensagem Enviada")
                    : grd == grdEntrada ? QStringLiteral("Mensagem Recebida")
                                        : QStringLiteral("Mensagem");
  const QDateTime dData = cds->FieldByName(QStringLiteral("DTA_MENSAGEM"))->AsDateTime();
  LinhasImpressao = {
      QStringLiteral("De: ") + BuscaNomeUsuario(cds->FieldByName(QStringLiteral("USUARIO_ORIGEM"))->AsString()),
      QStringLiteral("Para: ") + BuscaNomeUsuario(cds->FieldByName(QStringLiteral("USUARIO_DESTINO"))->AsString()),
      QStringLiteral("Assunto: ") + cds->FieldByName(QStringLiteral("ASSUNTO"))->AsString(),
      QStringLiteral("Enviado em: ") + DiaDaSemana(1, dData.date()) + QStringLiteral(", ") + DataHoraTexto(dData),
      QString()};
  // The text as written: printing wraps each line once, to the width of the page.
  LinhasImpressao << LinhasDoTexto(cds->FieldByName(QStringLiteral("MENSAGEM"))->AsString());
  ExibePreview(*this);
}

// Draws the stored message on the given printer and returns false when painting cannot begin or
// end. Positions are baselines in printer pixels, counted in line heights, so the layout follows
// the printer's resolution.
bool TfrmCorreio::Imprime(QPrinter& Impressora)
{
  QPainter p;
  if (!p.begin(&Impressora))
    return false;
  const QRect area = p.viewport();
  QFont fonte(QStringLiteral("Courier New"), 10);
  fonte.setStyleHint(QFont::TypeWriter);
  p.setFont(fonte);
  const int iAltura = p.fontMetrics().height();
  int iPagina = 1;
  int y = 0;
  // Works on y and iPagina of the method: it draws the page number as it stands, so the number is
  // raised first, and leaves y at the first text line.
  auto cabecalho = [&]() {
    p.drawText(0, iAltura, QStringLiteral("Data: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    p.drawText(area.width() / 3, iAltura, aplPv.NomeEmpresa());
    p.drawText(area.width() - 20 * p.fontMetrics().averageCharWidth(), iAltura,
               QStringLiteral("Página: ") + QString::number(iPagina));
    // A company of one dealership: its name once.
    if (aplPv.RazaoSocial() != aplPv.NomeEmpresa())
      p.drawText(area.width() / 3, 2 * iAltura, aplPv.RazaoSocial());
    p.drawText(0, 4 * iAltura, QStringLiteral("Email´s do Correio Eletrônico do Trov DMS"));
    p.drawText(0, 6 * iAltura, TituloImpressao);
    y = 8 * iAltura;
  };
  auto rodape = [&]() { p.drawText(0, area.height() - iAltura, aplPv.NomeUsuario()); };
  cabecalho();
  // Each row within the page's width, whatever the printer and the font it gets.
  QStringList lLinhas;
  for (const QString& sLinha : LinhasImpressao)
    lLinhas << QuebraNaLargura(sLinha, p.fontMetrics(), area.width());
  for (const QString& sLinha : lLinhas) {
    // With a line height of 100 and a page of 5000, text runs from 800 to 4700, 40 lines, and the
    // footer stands at 4900. The test comes before drawing, so a page is begun only when there is
    // a line for it.
    if (y > area.height() - 3 * iAltura) {
      rodape();
      Impressora.newPage();
      ++iPagina;
      cabecalho();
    }
    p.drawText(0, y, sLinha);
    y += iAltura;
  }
  rodape();
  return p.end();
}

std::unique_ptr<QPrintPreviewDialog> TfrmCorreio::CriaPreview(QPrinter& Impressora)
{
  Impressora.setDocName(AssuntoImpressao);
  TPreviewImpressao preview;
  preview.sTitulo = TituloImpressao;
  preview.sChave = QStringLiteral("PreviewCorreio");
  preview.sArquivoPDF = QStringLiteral("Mensagem.pdf");
  // The preview calls back into this window for its pages and for the PDF, so the window must
  // outlive the dialog.
  preview.fImprime = [this](QPrinter* p) { Imprime(*p); };
  preview.fGeraPDF = [this](const QString& sArquivo, QString* psErro) { return GeraPDF(sArquivo, psErro); };
  return CriaPreviewImpressao(Impressora, this, preview);
}

// Uses the same Imprime as the preview; an error is handed back through psErro.
bool TfrmCorreio::GeraPDF(const QString& sArquivo, QString* psErro)
{
  return GravaPDF(
      sArquivo, AssuntoImpressao, [this](QPrinter& Impressora) { return Imprime(Impressora); }, psErro);
}

// Keeps one mail window per MDI area: an open one is shown and activated, otherwise a new one is
// created.
TfrmCorreio* AbreCorreio(QMdiArea& mdiArea, TAplicacao& apl, TdmGeral& geral)
{
  for (QMdiSubWindow* janela : mdiArea.subWindowList())
    if (auto* frm = qobject_cast<TfrmCorreio*>(janela->widget())) {
      janela->show();
      mdiArea.setActiveSubWindow(janela);
      return frm;
    }
  auto* frm = new TfrmCorreio(apl, geral);
  QMdiSubWindow* janela = mdiArea.addSubWindow(frm);
  // Closing destroys the subwindow with the form in it, so the search above does not find a closed
  // window and the next call builds a new one.
  janela->setAttribute(Qt::WA_DeleteOnClose);
  janela->show();
  // Comes after show, which loads the messages and fits the columns; before that there is no width
  // to measure.
  frm->AjustaLarguraAGrade();
  return frm;
}

void TfrmCorreio::AjustaLarguraAGrade()
{
  auto* janela = qobject_cast<QMdiSubWindow*>(parentWidget());
  QMdiArea* area = janela ? janela->mdiArea() : nullptr;
  if (!area || janela->isMaximized())
    return;
  const QTableView* grd = GradeAtiva();
  // How much the columns exceed the visible grid. With columns of 900 in a viewport of 600, 300
  // are missing; a subwindow of 700 would grow to 1000, but an area of 950 limits it to 950.
  const int iFalta = grd->horizontalHeader()->length() - grd->viewport()->width();
  if (iFalta <= 0)
    return;
  const int iLargura = std::min(janela->width() + iFalta, area->viewport()->width());
  // Moves the window left just as far as needed to keep its right edge inside the area: at x 100
  // with the width 950 of that example, it goes to 0.
  janela->setGeometry(std::min(janela->x(), area->viewport()->width() - iLargura), janela->y(), iLargura,
                      janela->height());
}

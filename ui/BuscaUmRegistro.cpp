/*
 * Lets the user search a table and pick rows, either by ticking them or by copying them to a
 * second grid. The host sets the options and SQL pieces, declares fields with CriaCampos and
 * CriaCamposDetalhe, then calls CriaIndice, which assembles SQL_Busca. Showing the window arranges
 * the panels and, without a search field, runs the query at once. Results pass through the
 * connection's shared cdsAux into in-memory datasets, which the grids display. The "name;SQL
 * field" entries in LstCampos drive both the loading and the copying of chosen rows.
 */
#include "ui/BuscaUmRegistro.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/widgets/LarguraEntradas.h"
#include "db/Conexao.h"
#include "ui/FindRegistro.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A typed text as a LIKE prefix taken literally: "\", "%" and "_" escaped with "\".
QString PrefixoLike(const QString& sTexto)
{
  // For example, 10%_a becomes 10\%\_a%, where only the last % is a wildcard. An empty text gives
  // a lone %, which matches any value that is not NULL.
  QString s;
  for (QChar c : sTexto) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
      s += QLatin1Char('\\');
    s += c;
  }
  return s + QLatin1Char('%');
}

// A list of names or keys: pieces between "," or ";", trimmed, without quotes.
QStringList Pecas(const QString& sTexto)
{
  // For example, "1; '2',," gives 1 and 2. Trimming comes before the quotes are removed, so spaces
  // inside quotes are kept.
  QStringList l;
  for (QString s : sTexto.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
    s = s.trimmed().remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    if (!s.isEmpty())
      l << s;
  }
  return l;
}

QPushButton* Botao(const QString& sTexto, const QString& sNome, QWidget* pPai)
{
  auto* b = new QPushButton(sTexto, pPai);
  b->setObjectName(sNome);
  return b;
}

// Makes a grid that fills pPai and hands its view back through pView; the return value is the grid
// itself.
TcxDBGridZEP* Grade(const QString& sNome, const QString& sView, QWidget* pPai, TcxGridDBTableView*& pView)
{
  auto* lay = new QVBoxLayout(pPai);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* g = new TcxDBGridZEP(pPai);
  g->setObjectName(sNome);
  pView = g->CriaView(sView);
  lay->addWidget(g);
  return g;
}

QWidget* Painel(const QString& sNome, QWidget* pPai)
{
  auto* p = new QWidget(pPai);
  p->setObjectName(sNome);
  return p;
}

} // namespace

TfrmBuscaUmRegistro::TfrmBuscaUmRegistro(QWidget* pPai) : QDialog(pPai)
{
  setObjectName(QStringLiteral("frmBuscaUmRegistro"));
  setWindowTitle(QStringLiteral("Selecione um registro"));
  resize(631, 623);
  cdsConsRegistro = new TClientDataSet(this);
  cdsConsRegistro->SetName(QStringLiteral("cdsConsRegistro"));
  cdsSelecionado = new TClientDataSet(this);
  cdsSelecionado->SetName(QStringLiteral("cdsSelecionado"));
  cdsConsDetalhe = new TClientDataSet(this);
  cdsConsDetalhe->SetName(QStringLiteral("cdsConsDetalhe"));

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 0);

  pnlSELECAO = Painel(QStringLiteral("pnlSELECAO"), this);
  auto* laySelecao = new QHBoxLayout(pnlSELECAO);
  laySelecao->setContentsMargins(0, 0, 0, 0);
  lblCampoBusca = new QLabel(QStringLiteral("Seleciona"), pnlSELECAO);
  lblCampoBusca->setObjectName(QStringLiteral("lblCampoBusca"));
  edtSeleciona = new QLineEdit(pnlSELECAO);
  edtSeleciona->setObjectName(QStringLiteral("edtSeleciona"));
  edtSeleciona->setFixedWidth(349);
  SpdBuscaCli = new QToolButton(pnlSELECAO);
  SpdBuscaCli->setObjectName(QStringLiteral("SpdBuscaCli"));
  SpdBuscaCli->setText(QStringLiteral("..."));
  SpdBuscaCli->setToolTip(QStringLiteral("Selecionar cliente através do filtro"));
  SpdBuscaCli->setEnabled(false);
  laySelecao->addWidget(lblCampoBusca);
  laySelecao->addWidget(edtSeleciona);
  laySelecao->addWidget(SpdBuscaCli);
  laySelecao->addStretch(1);
  pnlSELECAO->hide();
  lay->addWidget(pnlSELECAO);

  pnlEsquerdo = Painel(QStringLiteral("pnlEsquerdo"), this);
  auto* layEsquerdo = new QVBoxLayout(pnlEsquerdo);
  layEsquerdo->setContentsMargins(0, 0, 0, 0);
  splPaineis = new QSplitter(Qt::Vertical, pnlEsquerdo);
  splPaineis->setObjectName(QStringLiteral("splPaineis"));
  splPaineis->setChildrenCollapsible(false);
  layEsquerdo->addWidget(splPaineis);
  lay->addWidget(pnlEsquerdo, 1);

  // The splitter takes its children in order of creation, so creating the panels in another order
  // would rearrange the window: query, buttons, detail, chosen items.
  pnlConsulta = Painel(QStringLiteral("pnlConsulta"), splPaineis);
  pnlConsulta->setMinimumHeight(229);
  cxdbgrdzepConsulta =
      Grade(QStringLiteral("cxdbgrdzepConsulta"), QStringLiteral("cxgrdtvConsulta"), pnlConsulta, cxgrdtvConsulta);
  cxgrdtvConsulta->SetPainelBuscaVisivel(true);
  cxgrdtvConsulta->SetLinhaFiltroVisivel(true);
  cxgrdtvConsulta->SetIndicador(true);
  // The tick column is created before any field column and so holds position 0; CriaCampoEm counts
  // on that when it places the columns of this grid.
  columnCheck = cxgrdtvConsulta->CriaColunaCheck(QStringLiteral("Sel"), QStringLiteral("Sel."), 29);

  PanelBotoes = Painel(QStringLiteral("PanelBotoes"), splPaineis);
  auto* layPanelBotoes = new QHBoxLayout(PanelBotoes);
  layPanelBotoes->setContentsMargins(0, 2, 0, 2);
  pnlButtons = Painel(QStringLiteral("pnlButtons"), PanelBotoes);
  auto* layButtons = new QHBoxLayout(pnlButtons);
  layButtons->setContentsMargins(0, 0, 0, 0);
  btnSelecionar = Botao(QStringLiteral("Seleciona"), QStringLiteral("btnSelecionar"), pnlButtons);
  // Stays disabled, like btnSelTodos, until a search brings rows.
  btnSelecionar->setEnabled(false);
  btnRemover = Botao(QStringLiteral("Remove"), QStringLiteral("btnRemover"), pnlButtons);
  btnSelTodos = Botao(QStringLiteral("Seleciona Todos"), QStringLiteral("btnSelTodos"), pnlButtons);
  btnSelTodos->setEnabled(false);
  BitBtn2 = Botao(QStringLiteral("Remove Todos"), QStringLiteral("BitBtn2"), pnlButtons);
  for (QPushButton* b : {btnSelecionar, btnRemover, btnSelTodos, BitBtn2})
    layButtons->addWidget(b);
  layPanelBotoes->addStretch(1);
  layPanelBotoes->addWidget(pnlButtons);
  layPanelBotoes->addStretch(1);
  // A fixed height keeps the splitter from giving spare space to the button strip.
  PanelBotoes->setFixedHeight(PanelBotoes->sizeHint().height());

  pnlDetalhe = Painel(QStringLiteral("pnlDetalhe"), splPaineis);
  cxdbgrdzepDetalhe =
      Grade(QStringLiteral("cxdbgrdzepDetalhe"), QStringLiteral("cxgrdDetalhe"), pnlDetalhe, cxgrdDetalhe);
  // Both lower panels start hidden; showEvent decides which one appears from TemDetalhes and
  // EscolhaSelecao.
  pnlDetalhe->hide();
  pnlSelecionado = Painel(QStringLiteral("pnlSelecionado"), splPaineis);
  cxdbgrdzepSelecionado = Grade(QStringLiteral("cxdbgrdzepSelecionado"), QStringLiteral("cxgrdSelecionado"),
                                pnlSelecionado, cxgrdSelecionado);
  pnlSelecionado->hide();
  for (TcxGridDBTableView* v : {cxgrdDetalhe, cxgrdSelecionado})
    v->SetEdicao(false);

  pnlProcura = Painel(QStringLiteral("pnlProcura"), this);
  auto* layProcura = new QHBoxLayout(pnlProcura);
  layProcura->setContentsMargins(0, 0, 0, 0);
  btnMarcaTodos = Botao(QStringLiteral("&Todos"), QStringLiteral("btnMarcaTodos"), pnlProcura);
  btnMarcaTodos->setToolTip(QStringLiteral("Marca Todos os Itens"));
  btnNenhum = Botao(QStringLiteral("&Nenhum"), QStringLiteral("btnNenhum"), pnlProcura);
  btnNenhum->setToolTip(QStringLiteral("Desmarca Todos os Itens"));
  btnOk = Botao(QStringLiteral("OK"), QStringLiteral("btnOk"), pnlProcura);
  btnOk->setDefault(true);
  btnCancel = Botao(QStringLiteral("Cancelar"), QStringLiteral("btnCancel"), pnlProcura);
  layProcura->addWidget(btnMarcaTodos);
  layProcura->addWidget(btnNenhum);
  layProcura->addStretch(1);
  layProcura->addWidget(btnOk);
  layProcura->addWidget(btnCancel);
  lay->addWidget(pnlProcura);
  barMsg = new QStatusBar(this);
  barMsg->setObjectName(QStringLiteral("barMsg"));
  lay->addWidget(barMsg);

  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnMarcaTodos, &QPushButton::clicked, this, &TfrmBuscaUmRegistro::btnMarcaTodosClick);
  connect(btnNenhum, &QPushButton::clicked, this, &TfrmBuscaUmRegistro::btnNenhumClick);
  connect(btnSelecionar, &QPushButton::clicked, this, &TfrmBuscaUmRegistro::btnSelecionarClick);
  connect(btnSelTodos, &QPushButton::clicked, this, &TfrmBuscaUmRegistro::btnSelTodosClick);
  connect(btnRemover, &QPushButton::clicked, this, &TfrmBuscaUmRegistro::btnRemoverClick);
  connect(BitBtn2, &QPushButton::clicked, this, &TfrmBuscaUmRegistro::BitBtn2Click);
  // The button goes through PesquisaNaJanela and not straight to SpdBuscaCliClick, because an
  // exception must not leave a Qt slot.
  connect(SpdBuscaCli, &QToolButton::clicked, this, &TfrmBuscaUmRegistro::PesquisaNaJanela);
  connect(edtSeleciona, &QLineEdit::textChanged, this,
          [this](const QString& s) { SpdBuscaCli->setEnabled(!s.trimmed().isEmpty()); });
  // Without the filter, Enter in the search box would reach the dialog and press the default
  // button, OK, closing the window in place of searching.
  edtSeleciona->installEventFilter(this);
  // Each move to another row of the query narrows the detail grid to that row's keys.
  cdsConsRegistro->AfterScroll = [this](TClientDataSet*) { FiltraDetalhe(); };

  // Creation (FormCreate): datasets without fields, the lists, the form-placement offset.
  cdsConsRegistro->FieldDefs().clear();
  cdsConsDetalhe->FieldDefs().clear();
  // Only the tick column exists at this point; showEvent builds the list again once the field
  // columns are there.
  for (int i = 0; i < cxgrdtvConsulta->ColumnCount(); ++i)
    LstNomeCol << cxgrdtvConsulta->TituloColuna(i);
  if (Aplicacao)
    Aplicacao->SetPosicaoForm(Aplicacao->PosicaoForm() + 30);
}

TfrmBuscaUmRegistro::~TfrmBuscaUmRegistro() = default;

TdmConexao& TfrmBuscaUmRegistro::Con() const
{
  // A connection set by the host wins over the application's global one; with neither, the error
  // is raised here before a null pointer can be used.
  TdmConexao* p = Conexao ? Conexao : dmConexao;
  if (!p)
    throw EDatabaseError(QString::fromUtf8("Conexão com o banco de dados não disponível."));
  return *p;
}

// ---------------------------------------------------------------- fields and datasets

void TfrmBuscaUmRegistro::CriaCampoEm(TClientDataSet* cds, TcxGridDBTableView* pView, int& iContador,
                                      QStringList& lLista, const QString& TNome, TFieldType TTipo, int TTamanho,
                                      const QString& TCampoSQL)
{
  // Field and column get the same name.
  cds->FieldDefs().push_back(TFieldDef{TNome, TTipo, TTamanho});
  const int i = pView->CriaColuna(TNome, TNome);
  // In the query grid the position is shifted by one to stay right of the tick column: with
  // iContador 0 the column goes to position 1, in the detail grid to 0.
  pView->MoveColuna(i, iContador + (pView == cxgrdtvConsulta ? 1 : 0));
  ++iContador;
  // For example, "CODIGO;CLI_COD" means that field CODIGO is loaded from result column CLI_COD. A
  // field declared without an SQL name gets no entry, so neither the search nor the copy to the
  // chosen items fills it.
  if (!TCampoSQL.isEmpty())
    lLista << TNome + QLatin1Char(';') + TCampoSQL;
}

void TfrmBuscaUmRegistro::CriaCampos(const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL)
{
  TFieldDefs& defs = cdsConsRegistro->FieldDefs();
  // The tick field is added only ahead of the first field, so SelecaoMultipla and EscolhaSelecao
  // must be set before the first call. Choosing into the second grid replaces ticking and needs no
  // such field.
  if (SelecaoMultipla && !EscolhaSelecao && defs.empty())
    defs.push_back(TFieldDef{QStringLiteral("Sel"), ftBoolean, 0});
  // The chosen dataset receives the same fields under the same names, since SelecionaAtual copies
  // values by name.
  if (EscolhaSelecao) {
    cdsSelecionado->FieldDefs().push_back(TFieldDef{TNome, TTipo, TTamanho});
    cxgrdSelecionado->CriaColuna(TNome, TNome);
    ++iColunaSelecao;
  }
  CriaCampoEm(cdsConsRegistro, cxgrdtvConsulta, iColuna, LstCampos, TNome, TTipo, TTamanho, TCampoSQL);
}

// A key field must have the same name here as in CriaCampos, because FiltraDetalhe filters the
// detail rows by the field names of the query.
void TfrmBuscaUmRegistro::CriaCamposDetalhe(const QString& TNome, TFieldType TTipo, int TTamanho,
                                            const QString& TCampoSQL)
{
  CriaCampoEm(cdsConsDetalhe, cxgrdDetalhe, iColunaDetalhe, LstCamposDetalhe, TNome, TTipo, TTamanho, TCampoSQL);
}

void TfrmBuscaUmRegistro::CriaDataSet()
{
  cdsConsRegistro->CreateDataSet();
  cxgrdtvConsulta->SetDataSet(cdsConsRegistro);
  if (TemDetalhes) {
    cdsConsDetalhe->CreateDataSet();
    cxgrdDetalhe->SetDataSet(cdsConsDetalhe);
  }
  // Created only once: each search passes through here again, and the items already chosen must
  // survive it.
  if (EscolhaSelecao && !cdsSelecionado->Active()) {
    cdsSelecionado->CreateDataSet();
    cxgrdSelecionado->SetDataSet(cdsSelecionado);
  }
  // Any keys kept for SelecionaRegistros are dropped with the old rows, so a host must set them
  // after this call.
  ListaCamposChave.clear();
  SelecaoString.clear();
}

// Call it after the fields are declared and the SQL pieces are set: it creates the datasets still
// closed and fixes the search statement, which is not assembled again when a piece changes later.
// TIndice lists field names separated by ";" and sorts each grid in use.
void TfrmBuscaUmRegistro::CriaIndice(const QString& TIndice)
{
  if (!cdsConsRegistro->Active())
    cdsConsRegistro->CreateDataSet();
  cxgrdtvConsulta->SetDataSet(cdsConsRegistro);
  cxgrdtvConsulta->Modelo()->SetIndexFieldNames(TIndice);
  if (TemDetalhes) {
    if (!cdsConsDetalhe->Active())
      cdsConsDetalhe->CreateDataSet();
    cxgrdDetalhe->SetDataSet(cdsConsDetalhe);
    cxgrdDetalhe->Modelo()->SetIndexFieldNames(TIndice);
  }
  if (EscolhaSelecao) {
    if (!cdsSelecionado->Active())
      cdsSelecionado->CreateDataSet();
    cxgrdSelecionado->SetDataSet(cdsSelecionado);
    cxgrdSelecionado->Modelo()->SetIndexFieldNames(TIndice);
  }
  if (!LinhaSELECT.isEmpty()) {
    // The typed text goes as a bound value, its wildcards escaped.
    SQL_Busca = LinhaSELECT;
    if (!LinhaJOIN.isEmpty())
      SQL_Busca += LinhaJOIN;
    // With LinhaSELECT "select * from T" and CampoBUSCA "NOME" this adds " WHERE NOME LIKE :BUSCA
    // ESCAPE '\'". When LinhaJOIN is present the test is joined with AND, so that piece must
    // already end in a condition.
    if (!CampoBUSCA.isEmpty())
      SQL_Busca += (LinhaJOIN.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral("   AND ")) + CampoBUSCA +
                   QStringLiteral(" LIKE :BUSCA ESCAPE '\\'");
    // Appended exactly as given, so the piece must bring its own leading space.
    if (!LinhaORDEM.isEmpty())
      SQL_Busca += LinhaORDEM;
  }
  // Kept because SelecionaAtual uses the same fields as the key that recognises an item already
  // chosen.
  vIndice = TIndice;
}

void TfrmBuscaUmRegistro::FinalizaSelecao()
{
  cdsConsRegistro->Close();
  cdsSelecionado->Close();
  cdsConsDetalhe->Close();
  LstCampos.clear();
  LstCamposDetalhe.clear();
  LstNomeCol.clear();
}

void TfrmBuscaUmRegistro::SelecionaRegistros(const QString& RegSelecionados)
{
  // "-1" stands for the list stored in SelecaoString; any other text is itself the list of keys.
  MarcaPorListaChaves(cdsConsRegistro, ListaCamposChave,
                      RegSelecionados == QLatin1String("-1") ? SelecaoString : RegSelecionados);
}

// ---------------------------------------------------------------- showing

void TfrmBuscaUmRegistro::showEvent(QShowEvent* pEvento)
{
  QDialog::showEvent(pEvento);
  LstNomeCol.clear();
  for (int i = 0; i < cxgrdtvConsulta->ColumnCount(); ++i)
    LstNomeCol << cxgrdtvConsulta->TituloColuna(i);
  // A search field rules out ticking, so this must come before the lines that set columns and
  // buttons from SelecaoMultipla.
  if (!CampoBUSCA.isEmpty())
    SelecaoMultipla = false;
  // Every column is read-only except the tick, and that one too unless several rows may be ticked.
  for (int i = 0; i < cxgrdtvConsulta->ColumnCount(); ++i)
    cxgrdtvConsulta->SetColunaSomenteLeitura(i, !(SelecaoMultipla && i == columnCheck));
  btnMarcaTodos->setVisible(SelecaoMultipla);
  btnNenhum->setVisible(SelecaoMultipla);
  cxgrdtvConsulta->SetColunaVisivel(columnCheck, SelecaoMultipla);
  PanelBotoes->setVisible(!SelecaoMultipla);
  // Gives all the spare height to one panel of the splitter, by stretch 1 for it and 0 for the
  // others.
  auto alinhaAoCliente = [this](QWidget* p) {
    for (int i = 0; i < splPaineis->count(); ++i)
      splPaineis->setStretchFactor(i, splPaineis->widget(i) == p ? 1 : 0);
  };
  if (TemDetalhes) {
    pnlSelecionado->hide();
    pnlDetalhe->show();
    alinhaAoCliente(pnlDetalhe);
  }
  // With a search field the user types first; without one the query runs now, before the ticks
  // below are completed and the grids are bound.
  if (!LinhaSELECT.isEmpty()) {
    if (!CampoBUSCA.isEmpty()) {
      pnlSELECAO->show();
      edtSeleciona->setFocus();
    } else {
      PesquisaNaJanela();
    }
  }
  // Comes after the detail block on purpose: when both options are set, the chosen items take the
  // place of the detail panel.
  if (EscolhaSelecao) {
    pnlDetalhe->hide();
    pnlSelecionado->show();
    alinhaAoCliente(pnlSelecionado);
    btnSelTodos->setVisible(PermiteSelTodos);
    BitBtn2->setVisible(PermiteSelTodos);
    // The wide size holds four buttons, the narrow one the two that remain.
    pnlButtons->setFixedWidth(PermiteSelTodos ? 441 : 210);
  }
  // isVisibleTo asks whether the panel would be seen once the window is, so the answer does not
  // depend on how far the showing has got.
  if (!pnlSelecionado->isVisibleTo(this) && !pnlDetalhe->isVisibleTo(this))
    alinhaAoCliente(pnlConsulta);
  if (SelecaoMultipla && cdsConsRegistro->Active()) {
    TField* pSel = cdsConsRegistro->FindField(QStringLiteral("Sel"));
    if (pSel) {
      cdsConsRegistro->DisableControls();
      // Rows the host loaded itself may have a NULL tick; it becomes false, so that each row is
      // plainly ticked or not. Controls are disabled to keep the grid from following the loop.
      for (cdsConsRegistro->First(); !cdsConsRegistro->Eof(); cdsConsRegistro->Next())
        if (pSel->IsNull()) {
          cdsConsRegistro->Edit();
          pSel->SetAsBoolean(false);
          cdsConsRegistro->Post();
        }
      cdsConsRegistro->EnableControls();
    }
  }
  // Binding again here also covers a host that filled the datasets without calling CriaDataSet.
  cxgrdtvConsulta->SetDataSet(cdsConsRegistro);
  cxgrdSelecionado->SetDataSet(cdsSelecionado);
  cxgrdDetalhe->SetDataSet(cdsConsDetalhe);
  if (cdsConsRegistro->Active())
    cdsConsRegistro->First();
  // Its size is a larger screen's: on a smaller one it keeps inside, its buttons within reach.
  CabeNaTela(this);
}

bool TfrmBuscaUmRegistro::eventFilter(QObject* pObjeto, QEvent* pEvento)
{
  // Enter in the search box (a key it receives: it holds the focus) searches.
  if (pObjeto == edtSeleciona && pEvento->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(pEvento)->key();
    // With a blank text, or the search panel hidden, Enter keeps its usual effect in the dialog.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && pnlSELECAO->isVisible() &&
        !edtSeleciona->text().trimmed().isEmpty()) {
      SpdBuscaCli->click();
      return true;
    }
  }
  return QDialog::eventFilter(pObjeto, pEvento);
}

// ---------------------------------------------------------------- search

bool TfrmBuscaUmRegistro::Selecionado(const QString& sValor) const
{
  // Whole keys: "12" ticks 12, not 1 nor 2.
  return Pecas(CamposSelecionados).contains(sValor.trimmed());
}

void TfrmBuscaUmRegistro::CopiaLinhas(TClientDataSet* cds, const QStringList& lEntradas, bool bMarcaSelecionados)
{
  // The rows come from the shared auxiliary dataset, which the caller must have opened with the
  // right statement.
  TClientDataSet* aux = Con().cdsAux;
  struct TCopia
  {
    TField* pDestino;
    TField* pOrigem;
  };
  // The field pairs are looked up once before the loop, so no name is searched for each row.
  std::vector<TCopia> lCopias;
  for (const QString& sEntrada : lEntradas) {
    // "CODIGO;CLI_COD" splits into destination CODIGO and origin CLI_COD.
    const int i = int(sEntrada.indexOf(QLatin1Char(';')));
    lCopias.push_back({cds->FieldByName(sEntrada.left(i)), aux->FieldByName(sEntrada.mid(i + 1))});
  }
  TField* pSel = bMarcaSelecionados ? cds->FindField(QStringLiteral("Sel")) : nullptr;
  // Rows are compared with the preselected keys only when both the field name and the key list
  // were given; otherwise every tick is written as false, not left NULL.
  TField* pComparado = pSel && !NomeCampoSelecionados.isEmpty() && !CamposSelecionados.isEmpty()
                           ? aux->FieldByName(NomeCampoSelecionados)
                           : nullptr;
  for (aux->First(); !aux->Eof(); aux->Next()) {
    cds->Append();
    for (const TCopia& c : lCopias)
      c.pDestino->SetValue(c.pOrigem->Value());
    if (pSel)
      pSel->SetAsBoolean(pComparado && Selecionado(pComparado->AsString()));
    cds->Post();
  }
  // Makes the loaded rows the starting state of the dataset, so they do not count as pending
  // insertions.
  cds->MergeChangeLog();
}

void TfrmBuscaUmRegistro::PesquisaNaJanela()
{
  // An error of the statement reaches the user as a message; the window stays open.
  try {
    SpdBuscaCliClick();
  } catch (const std::exception& e) {
    MensagemDlg(QString::fromUtf8(e.what()), mtError, mbOK);
  }
}

// Empties the grids, runs SQL_Busca, copies the result and then loads the detail. It may throw,
// for instance on a bad statement, so the window calls it through PesquisaNaJanela.
void TfrmBuscaUmRegistro::SpdBuscaCliClick()
{
  cdsConsRegistro->DisableControls();
  cdsConsDetalhe->DisableControls();
  // The destructor turns the controls back on at each way out: the end, the early return for no
  // rows, and an exception.
  struct TReativa
  {
    TfrmBuscaUmRegistro* p;
    ~TReativa()
    {
      p->cdsConsRegistro->EnableControls();
      p->cdsConsDetalhe->EnableControls();
    }
  } reativa{this};
  cdsConsRegistro->Close();
  cdsConsDetalhe->Close();
  // Recreates the closed datasets empty from their field definitions, so no row of the previous
  // search remains.
  CriaDataSet();
  TClientDataSet* aux = Con().cdsAux;
  aux->Close();
  aux->SetCommandText(SQL_Busca);
  aux->Params().Clear();
  aux->FetchParams();
  // The parameter exists only when CriaIndice added the search condition; a statement without it
  // runs as it is.
  if (aux->Params().FindParam(QStringLiteral("BUSCA")))
    aux->Params().ParamByName(QStringLiteral("BUSCA")).SetAsString(PrefixoLike(edtSeleciona->text()));
  // The auxiliary dataset is shared by the connection, so it is left closed and without parameters
  // even after an error. Being declared after reativa, this runs before the controls come back on.
  struct TFecha
  {
    TClientDataSet* aux;
    ~TFecha()
    {
      aux->Close();
      aux->Params().Clear();
    }
  } fecha{aux};
  aux->Open();
  // The query grid stays open and empty, and the detail is not loaded.
  if (aux->IsEmpty()) {
    MensagemDlg(QStringLiteral("Nenhum registro foi encontrado para as opções informadas."), mtWarning, mbOK);
    return;
  }
  CopiaLinhas(cdsConsRegistro, LstCampos, SelecaoMultipla);
  cdsConsRegistro->First();
  btnSelecionar->setEnabled(true);
  btnSelTodos->setEnabled(true);
  // The same dataset serves the detail statement next, so the first result must be closed, and
  // only after its rows were copied.
  aux->Close();
  if (TemDetalhes && !LinhaSELECT_Detalhe.isEmpty()) {
    aux->SetCommandText(LinhaSELECT_Detalhe);
    aux->Params().Clear();
    aux->FetchParams();
    aux->Open();
    // All detail rows are loaded once; moving through the query then only changes the filter, with
    // no new statement.
    CopiaLinhas(cdsConsDetalhe, LstCamposDetalhe, false);
    FiltraDetalhe();
  }
}

// ---------------------------------------------------------------- detail

void TfrmBuscaUmRegistro::FiltraDetalhe()
{
  // With no current row there are no keys to filter by, so the previous filter is left in place.
  if (!TemDetalhes || !cdsConsRegistro->Active() || cdsConsRegistro->IsEmpty())
    return;
  const QStringList lChaves = Pecas(CamposChave);
  TModeloDataSet::TCondicoesCampos lCondicoes;
  QStringList lTexto;
  for (int i = 0; i < cdsConsRegistro->FieldCount(); ++i) {
    TField* f = cdsConsRegistro->Fields(i);
    // Field names are matched without regard to case, so "empresa" in CamposChave finds EMPRESA.
    if (!lChaves.contains(f->FieldName(), Qt::CaseInsensitive))
      continue;
    const bool bInteiro = f->DataType() == ftInteger || f->DataType() == ftSmallint || f->DataType() == ftLargeint ||
                          f->DataType() == ftWord || f->DataType() == ftAutoInc;
    // Builds a readable form of the filter, such as EMPRESA = 1 AND NOME = 'D''AVILA': integers
    // bare, other types quoted with inner quotes doubled. The grid itself is filtered by the typed
    // values in lCondicoes, not by this text.
    lTexto << f->FieldName() + QStringLiteral(" = ") +
                  (bInteiro
                       ? QString::number(f->AsLargeInt())
                       : QLatin1Char('\'') + QString(f->AsString()).replace(QLatin1Char('\''), QStringLiteral("''")) +
                             QLatin1Char('\''));
    lCondicoes.emplace_back(f->FieldName(), f->Value());
  }
  sPvFiltroDetalhe = lTexto.join(QStringLiteral(" AND "));
  cxgrdDetalhe->Modelo()->SetFiltroCampos(lCondicoes);
}

// ---------------------------------------------------------------- chosen items

void TfrmBuscaUmRegistro::SelecionaAtual()
{
  // For example, with vIndice "EMPRESA;CLIENTE" nChaves is 2 and lValores holds the current row's
  // two values, in the order Locate expects.
  const QStringList lNomes = vIndice.split(QLatin1Char(';'));
  const int nChaves = int(vIndice.count(QLatin1Char(';'))) + 1;
  QVariantList lValores;
  for (int i = 0; i < nChaves && i < lNomes.size(); ++i)
    lValores << cdsConsRegistro->FieldByName(lNomes[i])->Value();
  const TClientDataSet::TBookmark marca = cdsSelecionado->GetBookmark();
  // An item with the same key is not added twice; the chosen grid is left standing on the existing
  // one.
  if (!cdsSelecionado->IsEmpty() && cdsSelecionado->Locate(vIndice, lValores)) {
    return;
  }
  if (cdsSelecionado->BookmarkValid(marca))
    cdsSelecionado->GotoBookmark(marca);
  cdsSelecionado->Append();
  // Only the part before ";" is used, since both datasets name the field alike. Fields declared
  // without an SQL name are not in this list and stay empty in the copy.
  for (const QString& sEntrada : LstCampos) {
    const QString sCampo = sEntrada.left(sEntrada.indexOf(QLatin1Char(';')));
    cdsSelecionado->FieldByName(sCampo)->SetValue(cdsConsRegistro->FieldByName(sCampo)->Value());
  }
  cdsSelecionado->Post();
}

void TfrmBuscaUmRegistro::btnSelecionarClick()
{
  // The chosen dataset is open only when EscolhaSelecao was set, so without that option the button
  // does nothing.
  if (!cdsConsRegistro->Active() || cdsConsRegistro->IsEmpty() || !cdsSelecionado->Active())
    return;
  SelecionaAtual();
}

void TfrmBuscaUmRegistro::btnSelTodosClick()
{
  if (!cdsConsRegistro->Active() || cdsConsRegistro->IsEmpty() || !cdsSelecionado->Active())
    return;
  const int n = cdsConsRegistro->RecordCount();
  // Up to 99 rows are copied without asking; from 100 on the user may give up, because each row
  // costs a search for duplicates.
  if (n > 99 && MensagemDlgAplicacao(QStringLiteral("A Consulta atual tem %1 registros. Selecionar todos eles é uma "
                                                    "operação que pode ser demorada.\r\nContinuar mesmo assim?")
                                         .arg(n),
                                     mtWarning, mbYes | mbNo) == mrNo)
    return;
  // The loop moves the query's cursor, so the row number is kept and restored at the end.
  const int iAtual = cdsConsRegistro->RecNo();
  for (cdsConsRegistro->First(); !cdsConsRegistro->Eof(); cdsConsRegistro->Next()) {
    SelecionaAtual();
    // Lets the window repaint while a long copy runs.
    QApplication::processEvents();
  }
  cdsConsRegistro->SetRecNo(iAtual);
}

void TfrmBuscaUmRegistro::btnRemoverClick()
{
  // Removes the current row of the chosen grid only; the query's rows are untouched.
  if (cdsSelecionado->Active() && !cdsSelecionado->IsEmpty())
    cdsSelecionado->Delete();
}

void TfrmBuscaUmRegistro::BitBtn2Click()
{
  // Empties the rows but keeps the dataset open, so items can be chosen again at once.
  if (cdsSelecionado->Active())
    cdsSelecionado->EmptyDataSet();
}

// ---------------------------------------------------------------- marks

void TfrmBuscaUmRegistro::btnMarcaTodosClick() { MarcaLinhas(cdsConsRegistro, cxgrdtvConsulta->Modelo(), true, true); }

// The same call as btnMarcaTodosClick with false in place of true, so both buttons work on the
// same dataset and grid model.
void TfrmBuscaUmRegistro::btnNenhumClick() { MarcaLinhas(cdsConsRegistro, cxgrdtvConsulta->Modelo(), false, true); }

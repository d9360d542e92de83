/*
 * Runs the dialog in which one or several records are picked from a grid over a client dataset.
 * Fields and columns are defined first, by MontaCamposConsulta or by CriaCamposGrid and
 * CriaCampos; CriaDataSet then creates the dataset, and LinhasDoPacote and AcrescentaLinhas
 * convert and load the rows. In multiple selection the ticks live in the boolean field Sel,
 * written by MarcaLinhas and MarcaPorListaChaves. The find acts on the grid's model, so code that
 * must respect it goes from the model's rows to record numbers.
 */
#include "ui/FindRegistro.h"

#include "app/Dialogos.h"
#include "app/Texto.h"
#include "ui/FiltroInativo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFindRegistro::TfrmFindRegistro(QWidget* pPai) : QDialog(pPai)
{
  setObjectName(QStringLiteral("frmFindRegistro"));
  setWindowTitle(QStringLiteral("Selecione um registro"));
  resize(411, 431);

  cdsConsRegistro = new TClientDataSet(this);
  cdsConsRegistro->SetName(QStringLiteral("cdsConsRegistro"));

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 4);
  pnlEsquerdo = new QWidget(this);
  pnlEsquerdo->setObjectName(QStringLiteral("pnlEsquerdo"));
  auto* layEsquerdo = new QVBoxLayout(pnlEsquerdo);
  layEsquerdo->setContentsMargins(0, 0, 0, 0);
  pnlConsulta = new QWidget(pnlEsquerdo);
  pnlConsulta->setObjectName(QStringLiteral("pnlConsulta"));
  auto* layConsulta = new QVBoxLayout(pnlConsulta);
  layConsulta->setContentsMargins(0, 0, 0, 0);
  cxdbgrdzepConsulta = new TcxDBGridZEP(pnlConsulta);
  cxdbgrdzepConsulta->setObjectName(QStringLiteral("cxdbgrdzepConsulta"));
  cxgrdbtblvwConsulta = cxdbgrdzepConsulta->CriaView(QStringLiteral("cxgrdbtblvwConsulta"));
  cxgrdbtblvwConsulta->SetPainelBuscaVisivel(true);
  cxgrdbtblvwConsulta->AtrasoBusca = 500;
  cxgrdbtblvwConsulta->SetIndicador(true);
  cxgrdbtblvwConsulta->SetDataSet(cdsConsRegistro);
  // The check column is made first and so stands at position 0, which CriaCamposGrid and showEvent
  // count on. It exists in single selection too, where showEvent hides it.
  columnCheck = cxgrdbtblvwConsulta->CriaColunaCheck(QStringLiteral("Sel"), QStringLiteral("Sel."), 29);
  // Tab leaves the grid (the arrows move between its rows and cells).
  cxgrdbtblvwConsulta->Tabela()->setTabKeyNavigation(false);
  layConsulta->addWidget(cxdbgrdzepConsulta);
  layEsquerdo->addWidget(pnlConsulta);
  lay->addWidget(pnlEsquerdo, 1);

  pnlProcura = new QWidget(this);
  pnlProcura->setObjectName(QStringLiteral("pnlProcura"));
  auto* layBotoes = new QHBoxLayout(pnlProcura);
  layBotoes->setContentsMargins(0, 0, 0, 0);
  btnMarcaTodos = new QPushButton(QStringLiteral("&Todos"), pnlProcura);
  btnMarcaTodos->setObjectName(QStringLiteral("btnMarcaTodos"));
  btnMarcaTodos->setToolTip(QStringLiteral("Marca Todos os Itens"));
  btnNenhum = new QPushButton(QStringLiteral("&Nenhum"), pnlProcura);
  btnNenhum->setObjectName(QStringLiteral("btnNenhum"));
  btnNenhum->setToolTip(QStringLiteral("Desmarca Todos os Itens"));
  btnOk = new QPushButton(QStringLiteral("&OK"), pnlProcura);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancelar"), pnlProcura);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  layBotoes->addWidget(btnMarcaTodos);
  layBotoes->addWidget(btnNenhum);
  layBotoes->addStretch(1);
  layBotoes->addWidget(btnOk);
  layBotoes->addWidget(btnCancel);
  lay->addWidget(pnlProcura);

  // accept is virtual, so the click runs this class's accept() with its checks, although QDialog
  // is named here.
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnMarcaTodos, &QPushButton::clicked, this, &TfrmFindRegistro::btnMarcaTodosClick);
  connect(btnNenhum, &QPushButton::clicked, this, &TfrmFindRegistro::btnNenhumClick);
  // A double click on a row in single selection confirms it.
  connect(cxgrdbtblvwConsulta->Tabela(), &QAbstractItemView::doubleClicked, this, [this] {
    if (!SelecaoMultipla)
      accept();
  });
}

TfrmFindRegistro::~TfrmFindRegistro() = default;

namespace {

// Whether a row of the multiple selection is ticked; the dataset stays on its row.
bool HaMarcados(TClientDataSet* cds)
{
  // The walk is over the dataset, not the model, so ticks on rows hidden by the find count too. A
  // closed or empty dataset, or one without Sel, has nothing ticked.
  TField* pSel = cds->Active() ? cds->FindField(QStringLiteral("Sel")) : nullptr;
  if (!pSel || cds->IsEmpty())
    return false;
  const int iRegistro = cds->RecNo();
  cds->DisableControls();
  bool bMarcado = false;
  for (cds->First(); !cds->Eof() && !bMarcado; cds->Next())
    bMarcado = pSel->AsBoolean();
  cds->SetRecNo(iRegistro);
  cds->EnableControls();
  return bMarcado;
}

} // namespace

void TfrmFindRegistro::accept()
{
  // The find may still be waiting for its delay, so it is applied first and the checks below see
  // the rows that fit the typed text.
  cxgrdbtblvwConsulta->AplicaBuscaPendente();
  TModeloDataSet* pModelo = cxgrdbtblvwConsulta->Modelo();
  const auto recusa = [this](const QString& sMensagem) {
    MensagemDlg(sMensagem, mtWarning, mbOK);
    cxgrdbtblvwConsulta->EdtBusca()->setFocus();
  };
  const QString sNenhumExibido = QStringLiteral("Nenhum registro exibido para selecionar.");
  // Multiple selection without a find text is accepted even with nothing ticked; the refusals
  // below concern single selection or an active find.
  if (!SelecaoMultipla) {
    if (pModelo->LinhaAtual() < 0)
      return recusa(sNenhumExibido);
  } else if (!pModelo->TextoFiltro().trimmed().isEmpty() && !HaMarcados(cdsConsRegistro)) {
    // Nothing ticked under a find: the one row it shows is the one meant, as the single selection
    // takes it; among several rows, or none, nothing is taken (a caller may read nothing ticked as
    // every row).
    if (pModelo->rowCount() != 1)
      return recusa(pModelo->rowCount() == 0 ? sNenhumExibido
                                             : QStringLiteral("Nenhum dos registros exibidos foi marcado."));
    // The find is active here, so MarcaLinhas touches only the one row shown, and the caller meets
    // it ticked like a row marked by hand.
    MarcaLinhas(cdsConsRegistro, pModelo, true, false);
  }
  QDialog::accept();
}

void TfrmFindRegistro::CriaCampos(const QString& TNome, TFieldType TTipo, int TTamanho, const QString& TCampoSQL)
{
  TFieldDefs& defs = cdsConsRegistro->FieldDefs();
  // Sel has to be the first field, so it is added only while the list is empty, and the fields
  // after it move one place up. SelecaoMultipla and EscolhaSelecao must therefore have their
  // values before the first call.
  if (SelecaoMultipla && !EscolhaSelecao && defs.empty())
    defs.push_back(TFieldDef{QStringLiteral("Sel"), ftBoolean, 0});
  defs.push_back(TFieldDef{TNome, TTipo, TTamanho});
  if (!TCampoSQL.isEmpty())
    LstCampos << TNome + QLatin1Char(';') + TCampoSQL;
  // Only the check column is edited, and only in multiple selection.
  for (int i = 0; i < cxgrdbtblvwConsulta->ColumnCount(); ++i)
    cxgrdbtblvwConsulta->SetColunaSomenteLeitura(i, !(SelecaoMultipla && i == columnCheck));
}

void TfrmFindRegistro::CriaCamposGrid(const QString& TituloCampo, int Index)
{
  if (TituloCampo.isEmpty())
    return;
  // The column is tied to its field by the normalised title, so the field has to be created under
  // the same name, as MontaCamposConsulta does.
  const int iColuna = cxgrdbtblvwConsulta->CriaColuna(NormalizaTexto(TituloCampo), TituloCampo);
  // Position 0 belongs to the check column, so the data column with Index 0 goes to position 1.
  cxgrdbtblvwConsulta->MoveColuna(iColuna, Index + 1);
  cxgrdbtblvwConsulta->SetColunaSomenteLeitura(iColuna, true);
}

void TfrmFindRegistro::CriaDataSet()
{
  cdsConsRegistro->CreateDataSet();
  // The key fields and the stored selection are emptied here, so they have to be filled after this
  // call and before SelecionaRegistros.
  ListaCamposChave.clear();
  SelecaoString.clear();
}

void TfrmFindRegistro::CriaIndice(const QString& TIndice)
{
  if (!cdsConsRegistro->Active())
    cdsConsRegistro->CreateDataSet();
  cxgrdbtblvwConsulta->Modelo()->SetIndexFieldNames(TIndice);
  vIndice = TIndice;
}

void TfrmFindRegistro::FinalizaSelecao()
{
  cdsConsRegistro->Close();
  LstCampos.clear();
  LstCamposDetalhe.clear();
  LstNomeCol.clear();
}

void TfrmFindRegistro::SelecionaRegistros(const QString& RegSelecionados)
{
  // The text -1 stands for the list already held in SelecaoString; other text is taken as the list
  // itself, and an empty list marks nothing.
  MarcaPorListaChaves(cdsConsRegistro, ListaCamposChave,
                      RegSelecionados == QLatin1String("-1") ? SelecaoString : RegSelecionados);
}

bool TfrmFindRegistro::VerificaTipoTelaManutencao()
{
  return VerificaTelaManutencao(sdsBuscaInativo, Tecnologia, TVarianteFiltroInativo::Dialogo);
}

QString TfrmFindRegistro::VerificaColunaInativo(const QString& pCommandText)
{
  // AplicaFiltroInativo takes a maintenance screen for granted, hence the test first; on other
  // screens the command goes back untouched, not even upper-cased. Nothing is caught here, so an
  // EDatabaseError reaches the caller.
  if (!VerificaTipoTelaManutencao())
    return pCommandText;
  return AplicaFiltroInativo(pCommandText, sdsBuscaInativo, BancoDados, TVarianteFiltroInativo::Dialogo);
}

void TfrmFindRegistro::btnMarcaTodosClick() { MarcaTodos(true); }

void TfrmFindRegistro::btnNenhumClick() { MarcaTodos(false); }

void TfrmFindRegistro::MarcaTodos(bool bMarca)
{
  // Marking walks from the last row backwards, unmarking from the first.
  MarcaLinhas(cdsConsRegistro, cxgrdbtblvwConsulta->Modelo(), bMarca, bMarca);
}

// ---------------------------------------------------------------- shared with the search dialog

void MarcaPorListaChaves(TClientDataSet* cds, const QStringList& lCamposChave, QString sLista)
{
  if (sLista.isEmpty() || !cds->Active())
    return;
  // One comma at each end is dropped, so a list built as ,10.2,11.3, works. Commas separate
  // records and dots the key fields of one record: this list gives the keys 10 and 2, then 11 and
  // 3. Quotes around the parts are removed.
  if (sLista.startsWith(QLatin1Char(',')))
    sLista.remove(0, 1);
  if (sLista.endsWith(QLatin1Char(',')))
    sLista.chop(1);
  std::vector<QStringList> lChaves;
  for (QString sPeca : sLista.split(QLatin1Char(','))) {
    sPeca.remove(QLatin1Char('"'));
    QStringList lPartes;
    for (const QString& sParte : sPeca.trimmed().split(QLatin1Char('.')))
      lPartes << QString(sParte).remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    lChaves.push_back(lPartes);
  }
  TField* pSel = cds->FindField(QStringLiteral("Sel"));
  if (!pSel)
    return;
  std::vector<TField*> lCampos;
  for (const QString& sNome : lCamposChave)
    lCampos.push_back(cds->FieldByName(sNome));
  cds->DisableControls();
  for (cds->First(); !cds->Eof(); cds->Next()) {
    for (const QStringList& lPartes : lChaves) {
      bool bIgual = true;
      // Dots are taken out of the field's text because the list uses them as separators: a value
      // 1.234 must appear in the list as 1234. A key with fewer parts than there are fields does
      // not match; parts beyond the fields are ignored.
      for (size_t j = 0; j < lCampos.size() && bIgual; ++j)
        bIgual = int(j) < lPartes.size() && QString(lCampos[j]->AsString()).remove(QLatin1Char('.')) == lPartes[int(j)];
      // Ticks are only added; a row that matches no key keeps the one it had.
      if (bIgual) {
        cds->Edit();
        pSel->SetAsBoolean(true);
        cds->Post();
        break;
      }
    }
  }
  cds->First();
  cds->EnableControls();
}

void MarcaLinhas(TClientDataSet* cds, TModeloDataSet* pModelo, bool bMarca, bool bDoUltimo)
{
  if (!cds->Active() || cds->IsEmpty())
    return;
  TField* pSel = cds->FindField(QStringLiteral("Sel"));
  if (!pSel)
    return;
  // The record numbers are gathered before the first edit, so the loop that writes does not read
  // the model while rows change.
  std::vector<int> lRegistros;
  if (!pModelo->TextoFiltro().trimmed().isEmpty()) {
    // Only the rows the find panel shows.
    for (int i = 0; i < pModelo->rowCount(); ++i)
      lRegistros.push_back(pModelo->Registro(i));
  } else {
    // Record numbers start at 1. With three records and bDoUltimo the order is 3, 2, 1; under a
    // find the order is the model's and bDoUltimo has no effect.
    for (int i = 1; i <= cds->RecordCount(); ++i)
      lRegistros.push_back(i);
    if (bDoUltimo)
      std::reverse(lRegistros.begin(), lRegistros.end());
  }
  cds->DisableControls();
  for (int iRegistro : lRegistros) {
    cds->SetRecNo(iRegistro);
    cds->Edit();
    pSel->SetAsBoolean(bMarca);
    cds->Post();
  }
  cds->First();
  cds->EnableControls();
}

void TfrmFindRegistro::MontaCamposConsulta(const TCamposColumns& lColunas, const TFieldDefs& lCampos)
{
  const int nCampos = int(lCampos.size());
  // Columns pair with fields by position. Fields beyond the given columns get their own name as
  // title, with no width and no mask: three fields with one column leave the second and third to
  // the loop below. Columns beyond the fields are not used.
  std::vector<TCamposColumn> lDefinicoes(lColunas.begin(), lColunas.end());
  for (int i = int(lDefinicoes.size()); i < nCampos; ++i)
    lDefinicoes.push_back(TCamposColumn{lCampos[size_t(i)].Name, 0, QString(), false});
  for (int i = 0; i < nCampos; ++i) {
    const TFieldDef& def = lCampos[size_t(i)];
    const TCamposColumn& c = lDefinicoes[size_t(i)];
    CriaCamposGrid(c.Titulo, i);
    // A masked field is created as ftFloat whatever its source type, so the mask has a number to
    // format. LinhasDoPacote later converts the values to the type chosen here.
    CriaCampos(NormalizaTexto(c.Titulo), c.Mascara.isEmpty() ? def.DataType : ftFloat,
               def.DataType == ftString || def.DataType == ftWideString ? def.Size : 0, QString());
  }
  CriaDataSet();
  for (int i = 0; i < nCampos; ++i) {
    const TCamposColumn& c = lDefinicoes[size_t(i)];
    if (c.Tamanho > 0)
      DefineLarguraCampo(NormalizaTexto(c.Titulo), c.Tamanho);
    if (!c.Mascara.isEmpty())
      DefineFormatoCampo(NormalizaTexto(c.Titulo), c.Mascara);
  }
}

std::vector<QVariantList> TfrmFindRegistro::LinhasDoPacote(const TPacoteDados& pacote, int iPrimeiro) const
{
  const int nCampos = int(pacote.lCampos.size());
  std::vector<QVariantList> lLinhas;
  lLinhas.reserve(size_t(pacote.Linhas()));
  for (int r = 0; r < pacote.Linhas(); ++r) {
    QVariantList linha;
    // The package holds its values row after row in one vector: with 3 fields, field 1 of row 2 is
    // at 2 * 3 + 1 = 7. iPrimeiro is the number of leading dataset fields, such as Sel, to skip;
    // the rows returned hold no value for them. The dataset must already have its fields.
    for (int c = 0; c < nCampos; ++c)
      linha << ConverteValor(pacote.vValores[size_t(r) * size_t(nCampos) + size_t(c)],
                             cdsConsRegistro->Fields(c + iPrimeiro)->DataType());
    lLinhas.push_back(std::move(linha));
  }
  return lLinhas;
}

void TfrmFindRegistro::AcrescentaLinhas(std::vector<QVariantList>& lLinhas, const std::vector<int>& lOrdem)
{
  // Sorts the caller's rows in place. lOrdem lists positions within a row, the first deciding
  // most: {2, 0} compares position 2 and uses position 0 on a tie. Rows equal in all of them keep
  // their order, and an empty lOrdem changes nothing.
  std::stable_sort(lLinhas.begin(), lLinhas.end(), [&](const QVariantList& a, const QVariantList& b) {
    for (int iCampo : lOrdem) {
      const int c = ComparaValores(a[iCampo], b[iCampo]);
      if (c != 0)
        return c < 0;
    }
    return false;
  });
  cdsConsRegistro->DisableControls();
  for (const QVariantList& linha : lLinhas)
    cdsConsRegistro->AppendRecord(linha);
  // After the merge the loaded rows count as original data and not as pending inserts.
  cdsConsRegistro->MergeChangeLog();
  cdsConsRegistro->First();
  cdsConsRegistro->EnableControls();
}

void TfrmFindRegistro::DefineLarguraCampo(const QString& sCampo, int iCaracteres)
{
  const int iColuna = cxgrdbtblvwConsulta->ColunaDoCampo(sCampo);
  if (iColuna < 0 || iCaracteres <= 0)
    return;
  // Never narrower than its title: a short code under a longer title shows the whole title.
  const int iLargura = iCaracteres * cxgrdbtblvwConsulta->fontMetrics().averageCharWidth() + 12;
  // With an average character of 7 pixels, 10 characters ask for 10 * 7 + 12 = 82 pixels; a title
  // that needs 95 wins.
  cxgrdbtblvwConsulta->SetLarguraColuna(
      iColuna, std::max(iLargura, cxgrdbtblvwConsulta->Tabela()->horizontalHeader()->sectionSizeHint(iColuna)));
}

void TfrmFindRegistro::DefineFormatoCampo(const QString& sCampo, const QString& sMascara)
{
  const int iColuna = cxgrdbtblvwConsulta->ColunaDoCampo(sCampo);
  if (iColuna >= 0)
    cxgrdbtblvwConsulta->SetFormatoColuna(iColuna, sMascara);
}

void TfrmFindRegistro::showEvent(QShowEvent* pEvento)
{
  QDialog::showEvent(pEvento);
  LstNomeCol.clear();
  for (int i = 0; i < cxgrdbtblvwConsulta->ColumnCount(); ++i)
    LstNomeCol << cxgrdbtblvwConsulta->CampoColuna(i);
  if (VAbrirOrdenada && cdsConsRegistro->FieldCount() > 0) {
    TField* pPrimeiro = cdsConsRegistro->Fields(0);
    cxgrdbtblvwConsulta->Modelo()->SetIndexFieldNames(pPrimeiro->FieldName());
    // The check column at position 0 is passed over when there is another, so a first data column
    // on the field CODIGO gives the label CODIGO[*].
    const int iPrimeiraColuna = cxgrdbtblvwConsulta->ColumnCount() > 1 ? 1 : 0;
    pPrimeiro->SetDisplayLabel(cxgrdbtblvwConsulta->CampoColuna(iPrimeiraColuna) + QStringLiteral("[*]"));
  }
  // Applied on showing and not in the constructor, so that SelecaoMultipla can be set in between.
  btnMarcaTodos->setVisible(SelecaoMultipla);
  btnNenhum->setVisible(SelecaoMultipla);
  cxgrdbtblvwConsulta->SetColunaVisivel(columnCheck, SelecaoMultipla);
  if (cdsConsRegistro->Active())
    cdsConsRegistro->First();
  // The keyboard starts in the find box: what is typed finds, and Enter takes the row shown.
  cxgrdbtblvwConsulta->EdtBusca()->setFocus();
}

// Record selection of the client half: the rows of a query offered in the record-search
// dialog for one choice or several ticks, the keys travelling in the caller's list.
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Texto.h"
#include "db/SQLDataSetTrov.h"
#include "ui/BuscaUmRegistro.h"
#include "ui/CamposColumns.h"
#include "ui/ModeloDataSet.h"

#include <QSet>

#include <algorithm>

#include <stdexcept>

namespace {

// "Title|width" items of the title list: the width is the up to five characters after the
// first "|".
TCamposColumns ColunasDosTitulos(const QString& ListaTitulos)
{
  QStringList lTitulos;
  SeparaLista(ListaTitulos, lTitulos);
  TCamposColumns lColunas;
  for (const QString& sTitulo : lTitulos) {
    const qsizetype iBarra = sTitulo.indexOf(u'|');
    if (iBarra < 0) {
      // A title without a bar gets width 0, which SelecionaRegistros takes as "leave the column's
      // width alone".
      lColunas.Add(sTitulo, 0, QString());
      continue;
    }
    // "Nome|30" gives the title "Nome" and width 30, while "Nome|" yields an empty text, which is
    // no number and throws.
    const QString sLargura = sTitulo.mid(iBarra + 1, 5);
    bool bNumero = false;
    const int iLargura = sLargura.toInt(&bNumero);
    if (!bNumero)
      throw std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido.").arg(sLargura).toStdString());
    lColunas.Add(sTitulo.left(iBarra), iLargura, QString());
  }
  return lColunas;
}

} // namespace

bool TFuncoesGeraisSelecao::SelecionaRegistros(const QString& SqlString, const QString& CampoChave,
                                               const QString& TituloJanela, const QString& ListaTitulos, int SeleIndex,
                                               QStringList& SeleStList)
{
  // The confirm-only option serves one call, also one that fails or is cancelled.
  struct TFimSelecao
  {
    TdmFuncoesGerais* p;
    ~TFimSelecao() { p->FApenasConfirmaMultiSelecaoRegistros = false; }
  } fimSelecao{&Modulo()};

  auto dlg = std::make_unique<TfrmBuscaUmRegistro>();
  MarcaDonoNaoVisual(dlg.get());
  const bool bMultipla = !TituloJanela.startsWith(u"NOTMULT");
  // The marker is seven characters long, so "NOTMULTEscolha" is captioned "Escolha".
  dlg->setWindowTitle(bMultipla ? TituloJanela : TituloJanela.mid(7));
  dlg->SelecaoMultipla = bMultipla;

  TCamposColumns lColunas = ColunasDosTitulos(ListaTitulos);
  QStringList lChave;
  SeparaLista(CampoChave, lChave);

  TSQLDataSetTrov* sds = SdsTrov(QStringLiteral("sdsAux"));
  sds->Close();
  sds->SetCommandText(SqlString);
  sds->Open();
  // The rows are copied out before the shared sdsAux is closed again, so the rest of the method
  // works on the packet alone.
  const TPacoteDados pacote = sds->Data();
  sds->Close();
  const int nCampos = int(pacote.lCampos.size());

  // One dialog column per field, named by its title (fields beyond the titles by their display
  // name); texts keep their size.
  for (int i = lColunas.Count(); i < nCampos; ++i) {
    const TFieldDef& def = pacote.lCampos[size_t(i)];
    lColunas.Add(def.DisplayLabel.isEmpty() ? def.Name : def.DisplayLabel, 0, QString());
  }
  // The fields are created under their titles, which is why CampoChave must name titles and not
  // query columns. Titles beyond the query's fields are ignored.
  for (int i = 0; i < nCampos; ++i) {
    const TFieldDef& def = pacote.lCampos[size_t(i)];
    const bool bTexto = def.DataType == ftString || def.DataType == ftWideString;
    dlg->CriaCampos(lColunas.Items(i).Titulo, def.DataType, bTexto ? def.Size : 0, QString());
  }
  dlg->CriaDataSet();
  TcxGridDBTableView* pGrade = dlg->cxgrdtvConsulta;
  // Widths are given in characters: 30 at an average of 7 pixels becomes 30 * 7 + 12 = 222 pixels.
  for (int i = 0; i < nCampos; ++i)
    if (const int iLargura = lColunas.Items(i).Tamanho; iLargura > 0)
      pGrade->SetLarguraColuna(pGrade->ColunaDoCampo(lColunas.Items(i).Titulo),
                               iLargura * pGrade->fontMetrics().averageCharWidth() + 12);

  TClientDataSet* cds = dlg->cdsConsRegistro;
  std::vector<int> lIndiceChave;
  for (const QString& sCampo : lChave)
    lIndiceChave.push_back(cds->FieldByName(sCampo)->Index());

  QSet<QString> setPreSelecao;
  for (const QString& sChave : SeleStList)
    setPreSelecao.insert(sChave.toCaseFolded());
  // With several choices the tick column "Sel" is field 0 of the dialog's dataset, so query field
  // c sits at c + 1 there.
  const int iDeslocamento = bMultipla ? 1 : 0;
  std::vector<QVariantList> lLinhas;
  lLinhas.reserve(size_t(pacote.Linhas()));
  for (int r = 0; r < pacote.Linhas(); ++r) {
    QVariantList linha;
    if (bMultipla)
      linha << false;
    // The packet stores its values row by row: with 5 fields, row 2, column 3 is value 2 * 5 + 3 =
    // 13.
    for (int c = 0; c < nCampos; ++c)
      linha << ConverteValor(pacote.vValores[size_t(r) * size_t(nCampos) + size_t(c)],
                             cds->Fields(c + iDeslocamento)->DataType());
    if (bMultipla) {
      QString sChave;
      // SeleIndex counts the query's fields without "Sel", so it reads the packet. The indexes of
      // a composite key come from the dialog's dataset and already include "Sel", so they read the
      // built row.
      if (lChave.size() < 2) {
        if (SeleIndex >= 0 && SeleIndex < nCampos)
          sChave = ValorComoTexto(pacote.vValores[size_t(r) * size_t(nCampos) + size_t(SeleIndex)]);
      } else {
        QStringList lPartes;
        for (int iCampo : lIndiceChave)
          lPartes << ValorComoTexto(linha[iCampo]);
        sChave = lPartes.join(SeparadorChave);
      }
      linha[0] = setPreSelecao.contains(sChave.toCaseFolded());
    }
    lLinhas.push_back(std::move(linha));
  }
  // Ordered by the key columns, on the first row.
  std::stable_sort(lLinhas.begin(), lLinhas.end(), [&](const QVariantList& a, const QVariantList& b) {
    // Rows with equal keys, or a call without key columns, keep the order of the query because the
    // sort is stable.
    for (int iCampo : lIndiceChave)
      if (const int c = ComparaValores(a[iCampo], b[iCampo]); c != 0)
        return c < 0;
    return false;
  });
  cds->DisableControls();
  for (const QVariantList& linha : lLinhas)
    cds->AppendRecord(linha);
  cds->MergeChangeLog();
  cds->EnableControls();
  if (!lChave.isEmpty())
    dlg->CriaIndice(lChave.join(u';'));
  cds->First();

  if (FApenasConfirmaMultiSelecaoRegistros) {
    // The rows are ticked first; with SelecaoMultipla then off, OK takes the single-row branch
    // below and returns the key of the current row.
    dlg->btnMarcaTodosClick();
    dlg->SelecaoMultipla = false;
    dlg->setWindowTitle(FTextoJanela.isEmpty() ? QStringLiteral("Confirme os dados") : FTextoJanela);
  }

  // Builds the key of the row under the cursor. A single key returned here is ticked again by a
  // later call only if SeleIndex points at that same column in the query.
  auto chaveAtual = [&] {
    QStringList lPartes;
    for (int iCampo : lIndiceChave)
      lPartes << cds->Fields(iCampo)->AsString();
    return lPartes.join(SeparadorChave);
  };
  if (AntesDeExibirSelecao)
    AntesDeExibirSelecao(dlg.get());
  bool bResultado = false;
  if (dlg->exec() == QDialog::Accepted) {
    // The list is emptied only after OK, so a cancelled dialog leaves the caller's keys as they
    // were.
    SeleStList.clear();
    if (dlg->SelecaoMultipla) {
      TField* pSel = cds->FieldByName(QStringLiteral("Sel"));
      // Collecting the ticked rows moves the cursor, so the user's position is kept and restored
      // afterwards.
      const TClientDataSet::TBookmark posicao = cds->GetBookmark();
      cds->DisableControls();
      for (cds->First(); !cds->Eof(); cds->Next())
        if (pSel->AsBoolean())
          SeleStList << chaveAtual();
      if (cds->BookmarkValid(posicao))
        cds->GotoBookmark(posicao);
      cds->EnableControls();
    } else if (!cds->IsEmpty()) {
      SeleStList << chaveAtual();
    }
    // OK on an empty result also answers true, with an empty list.
    bResultado = true;
  }
  dlg->FinalizaSelecao();
  return bResultado;
}

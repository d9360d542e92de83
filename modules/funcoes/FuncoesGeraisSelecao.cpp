// Record selection of the client half: the rows of a query offered in the record-search
// dialog for one choice or several ticks, the keys travelling in the caller's list.
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Texto.h"
#include "db/SQLDataSetTrov.h"
#include "ui/FindRegistro.h"

#include <QSet>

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
      lColunas.Add(sTitulo, 0, QString());
      continue;
    }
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

void TdmFuncoesGerais::ApenasConfirmaMultiSelecaoRegistros(const QString& ATextoJanela)
{
  FApenasConfirmaMultiSelecaoRegistros = true;
  FTextoJanela = ATextoJanela;
}

bool TdmFuncoesGerais::SelecionaRegistros(const QString& SqlString, const QString& CampoChave,
                                          const QString& TituloJanela, const QString& ListaTitulos, int SeleIndex,
                                          QStringList& SeleStList)
{
  // The confirm-only option serves one call, also one that fails or is cancelled.
  struct TFimSelecao
  {
    TdmFuncoesGerais* p;
    ~TFimSelecao() { p->FApenasConfirmaMultiSelecaoRegistros = false; }
  } fimSelecao{this};

  auto dlg = std::make_unique<TfrmFindRegistro>();
  MarcaDonoNaoVisual(dlg.get());
  const bool bMultipla = !TituloJanela.startsWith(u"NOTMULT");
  dlg->setWindowTitle(bMultipla ? TituloJanela : TituloJanela.mid(7));
  dlg->SelecaoMultipla = bMultipla;

  const TCamposColumns lColunas = ColunasDosTitulos(ListaTitulos);
  QStringList lChave;
  SeparaLista(CampoChave, lChave);

  TSQLDataSetTrov* sds = SdsTrov(QStringLiteral("sdsAux"));
  sds->Close();
  sds->SetCommandText(SqlString);
  sds->Open();
  TPacoteDados pacote = sds->Data();
  sds->Close();
  const int nCampos = int(pacote.lCampos.size());

  // Columns beyond the titles given are titled by the field's display name.
  TFieldDefs lCampos = pacote.lCampos;
  for (TFieldDef& def : lCampos)
    if (!def.DisplayLabel.isEmpty())
      def.Name = def.DisplayLabel;
  dlg->MontaCamposConsulta(lColunas, lCampos);

  TClientDataSet* cds = dlg->cdsConsRegistro;
  std::vector<int> lIndiceChave;
  QStringList lNomesChave;
  for (const QString& sCampo : lChave) {
    lNomesChave << NormalizaTexto(sCampo);
    lIndiceChave.push_back(cds->FieldByName(lNomesChave.last())->Index());
  }

  QSet<QString> setPreSelecao;
  for (const QString& sChave : SeleStList)
    setPreSelecao.insert(sChave.toCaseFolded());
  const int iDeslocamento = bMultipla ? 1 : 0;
  std::vector<QVariantList> lLinhas = dlg->LinhasDoPacote(pacote, iDeslocamento);
  for (int r = 0; bMultipla && r < int(lLinhas.size()); ++r) {
    QVariantList& linha = lLinhas[size_t(r)];
    linha.prepend(false);
    QString sChave;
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
  // Ordered by the key columns, on the first row.
  dlg->AcrescentaLinhas(lLinhas, lIndiceChave);
  if (!lNomesChave.isEmpty())
    dlg->CriaIndice(lNomesChave.join(u';'));
  cds->First();

  if (FApenasConfirmaMultiSelecaoRegistros) {
    dlg->btnMarcaTodosClick();
    dlg->SelecaoMultipla = false;
    dlg->setWindowTitle(FTextoJanela.isEmpty() ? QStringLiteral("Confirme os dados") : FTextoJanela);
  }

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
    SeleStList.clear();
    if (dlg->SelecaoMultipla) {
      TField* pSel = cds->FieldByName(QStringLiteral("Sel"));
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
    bResultado = true;
  }
  dlg->FinalizaSelecao();
  return bResultado;
}

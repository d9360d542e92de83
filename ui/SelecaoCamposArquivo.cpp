/*
 * Builds a pick list of a table's fields and turns the ticked rows into a quoted, comma-separated
 * text. Names go first into the caller's cdsCampos, then from there into the dialog's own dataset,
 * which is read back once the dialog is accepted. cdsCampos must arrive open and is closed here
 * before the dialog is shown, so it ends closed even on cancel.
 */
#include "ui/SelecaoCamposArquivo.h"

#include "ui/BuscaUmRegistro.h"

QString SelecionaCamposArquivo(TClientDataSet* dtsTabela, TClientDataSet* cdsCampos, const QString& NomeTabela,
                               const std::function<bool(const QString&)>& Selecionado,
                               const std::function<int(TfrmBuscaUmRegistro&)>& Exibe)
{
  TfrmBuscaUmRegistro dlg;
  dlg.setWindowTitle(QStringLiteral("Selecione os Campos ") + NomeTabela);
  dlg.SelecaoMultipla = true;
  dlg.CriaCampos(QStringLiteral("Ordem"), ftInteger, 0, QStringLiteral("ORDEM"));
  dlg.CriaCampos(QStringLiteral("Campo"), ftString, 70, QStringLiteral("CAMPO"));
  dlg.CriaIndice(QStringLiteral("Ordem"));

  for (int i = 0; i < dtsTabela->FieldCount(); ++i) {
    const TField* f = dtsTabela->Fields(i);
    if (f->ConstraintErrorMessage() == u"NAO MOSTRA" || f->FieldName().startsWith(QLatin1String("QUEBRA")))
      continue;
    // ORDEM is the position in dtsTabela, so skipped fields leave gaps: with field 1 hidden the
    // rows get 0, 2, 3.
    cdsCampos->AppendRecord({i, f->FieldName()});
  }
  TClientDataSet* cdsDlg = dlg.cdsConsRegistro;
  for (cdsCampos->First(); !cdsCampos->Eof(); cdsCampos->Next()) {
    const QString sCampo = cdsCampos->FieldByName(QStringLiteral("CAMPO"))->AsString();
    cdsDlg->Append();
    cdsDlg->FieldByName(QStringLiteral("Ordem"))->SetValue(cdsCampos->FieldByName(QStringLiteral("ORDEM"))->Value());
    cdsDlg->FieldByName(QStringLiteral("Campo"))->SetAsString(sCampo);
    cdsDlg->FieldByName(QStringLiteral("Sel"))->SetAsBoolean(Selecionado(sCampo));
    cdsDlg->Post();
  }
  cdsCampos->Close();

  if ((Exibe ? Exibe(dlg) : dlg.exec()) != QDialog::Accepted)
    return QStringLiteral("Cancelou");
  // Confirming with nothing ticked gives an empty text, which callers can tell from "Cancelou".
  QStringList l;
  for (cdsDlg->First(); !cdsDlg->Eof(); cdsDlg->Next())
    if (cdsDlg->FieldByName(QStringLiteral("Sel"))->AsBoolean())
      l << u'\'' + cdsDlg->FieldByName(QStringLiteral("Campo"))->AsString() + u'\'';
  return l.join(u',');
}

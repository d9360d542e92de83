/*
 * Rebuilds an in-memory dataset from scratch, leaving it on its first row without pending changes.
 */
#include "tests/ui/FixtureUI.h"

void PreencheDataSet(TClientDataSet& cds, const TFieldDefs& lCampos, const std::vector<QVariantList>& lLinhas)
{
  cds.Close();
  cds.FieldDefs() = lCampos;
  cds.CreateDataSet();
  for (const QVariantList& l : lLinhas)
    cds.AppendRecord(l);
  cds.MergeChangeLog();
  cds.First();
}

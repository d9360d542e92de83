/*
 * Checks that a model given a data set but no columns makes one column for each field, titled and
 * formatted from the field's definition.
 */
#include "db/ClientDataSet.h"
#include "tests/ui/FixtureUI.h"
#include "ui/ModeloDataSet.h"

#include <gtest/gtest.h>

// A grid without defined columns titles and formats each column as its field says.
TEST(ModeloDataSet, ColunasAutomaticasUsamRotuloEMascaraDoCampo)
{
  TClientDataSet cds;
  TFieldDef codigo{"CODIGO", ftInteger};
  TFieldDef valor{"VALOR", ftFloat};
  valor.DisplayLabel = "Valor Total";
  valor.DisplayFormat = "#,##0.00";
  PreencheDataSet(cds, {codigo, valor}, {{1, 1234.5}});

  TModeloDataSet modelo;
  modelo.SetDataSet(&cds);
  ASSERT_EQ(modelo.columnCount(), 2);
  // Without a DisplayLabel the title falls back to the field's name.
  EXPECT_EQ(modelo.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "CODIGO");
  EXPECT_EQ(modelo.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Valor Total");
  // The mask yields Brazilian separators: 1234.5 becomes 1.234,50.
  EXPECT_EQ(modelo.data(modelo.index(0, 1), Qt::DisplayRole).toString(), "1.234,50");
}

-- PIS rate of an imported part (above 0: the part is imported).
ALTER TABLE PEC_ITEM_ESTOQUE ADD PCT_PIS_IMPORTA NUMERIC(9,4);

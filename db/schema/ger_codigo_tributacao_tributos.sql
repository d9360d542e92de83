-- ICMS base reduction, the normal base of the simple regime and the ST base of a tax code.
ALTER TABLE GER_CODIGO_TRIBUTACAO
  ADD PERC_RED_BASE_ICM NUMERIC(9,4),
  ADD BASE_ICMS_NORMAL NUMERIC(9,4),
  ADD PCT_BASE_ICMS_RETIDO NUMERIC(9,4);

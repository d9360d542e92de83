-- Rates of a CFOP per state for interstate sales to final consumers: internal rate of the
-- destination, interstate rate, poverty fund (FCP) and the base percentage.
ALTER TABLE FAT_CFOP_UF
  ADD ALIQ_ICMS_COMB_POBRE NUMERIC(9,4),
  ADD ALIQ_ICMS_UF_DESTINO NUMERIC(9,4),
  ADD ALIQ_ICMS_UF_ENVOLVI NUMERIC(9,4),
  ADD PCT_BASE NUMERIC(9,4);

-- ICMS rates of the destination state and of the states involved, and the price increase of the
-- interstate ICMS sharing, per CFOP and state.
ALTER TABLE FAT_CFOP_UF
  ADD ALIQ_ICMS_UF_DESTINO NUMERIC(9,4),
  ADD ALIQ_ICMS_UF_ENVOLVI NUMERIC(9,4),
  ADD PER_ACRESCIMO_PARTILHA NUMERIC(9,4);

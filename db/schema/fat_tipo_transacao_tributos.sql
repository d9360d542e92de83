-- Whether a transaction computes PIS/COFINS and exempts a free-trade-zone final consumer.
ALTER TABLE FAT_TIPO_TRANSACAO
  ADD CALCULA_PIS_COFINS CHAR(1),
  ADD ISENTO_CALCULA_PIS_COFINS_ZFM CHAR(1);

-- Cost rules of a transaction type: valuation ("M" average cost), the increase of the average
-- cost and where it applies, the PIS/COFINS increase, the free-zone exemption, whether the
-- type stores goods for third parties and whether it is blocked while the vehicle has an open
-- internal workshop order.
ALTER TABLE FAT_TIPO_TRANSACAO
  ADD VALORIZACAO CHAR(1),
  ADD PCT_ACRESC_CUSTO_MED NUMERIC(9,4),
  ADD APLICA_PCT_ACRESC_CUSTOMED CHAR(1),
  ADD PCT_ACRE_CUSMED_PISCOF NUMERIC(9,4),
  ADD APLICA_ACRESC_CUSTMED_PISCOF CHAR(1),
  ADD ISENTO_CALCULA_PIS_COFINS_ZFM CHAR(1),
  ADD CALCULA_PIS_COFINS CHAR(1),
  ADD USA_PCT_ACRESC_DESC_TRAN CHAR(1),
  ADD ARMAZENAGEM CHAR(1),
  ADD BLOQUEAR_TRAN_OS_INT_ABERTA CHAR(1);

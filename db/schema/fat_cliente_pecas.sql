-- A customer's own discount limit, default segment and days to return a reconditioned part.
ALTER TABLE FAT_CLIENTE
  ADD PCT_DESCONTO NUMERIC(9,4),
  ADD SEGMENTO_PADRAO INTEGER,
  ADD DIASFAT_RECON INTEGER;

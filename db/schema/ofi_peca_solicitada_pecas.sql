-- A requested part: its kit, allocated quantity, discount percentage and kind, total indicator.
ALTER TABLE OFI_PECA_SOLICITADA
  ADD KIT INTEGER,
  ADD QTD_ALOCADA NUMERIC(15,3),
  ADD PER_DESCONTO NUMERIC(9,4),
  ADD TIPO_DESCONTO CHAR(1),
  ADD INDTOT INTEGER;

-- A part's ABC (value) and XYZ (frequency) classes at the dealership, its code in the
-- distributor's catalogue, and the quantities held for third parties and sold or bought for
-- future delivery.
ALTER TABLE PEC_ITEM_REVENDA
  ADD CLASS_ABC CHAR(1),
  ADD CLASS_XYZ CHAR(1),
  ADD CODIGO_ITEM_KESTRAL VARCHAR(30),
  ADD QTD_PERTENCE_TERCEIROS NUMERIC(15,3),
  ADD QTD_ENTREGA_FUTURA NUMERIC(15,3),
  ADD QTD_VENDA_FUTURA NUMERIC(15,3);

-- Discount rules of a part: its economic batch and whether its price may be lowered ("D"),
-- raised ("A"), neither ("N") or both (empty).
ALTER TABLE PEC_ITEM_ESTOQUE
  ADD LOTE_ECONOMICO INTEGER,
  ADD ACRESCIMO_DESCONTO CHAR(1);

-- Whether the dealership sells parts at the mark-up price.
ALTER TABLE PEC_PARAMETRO
  ADD USA_PRECO_MARKUP CHAR(1);

-- Values of a workshop-order part: its request, quantity and unit value, freight, insurance,
-- packing, charges, IPI, ICMS given as discount, discount, ICMS withheld; SITUACAO "B" given back.
ALTER TABLE OFI_PECA_OS
  ADD NRO_SOLICITACAO INTEGER,
  ADD VAL_FRETE NUMERIC(15,2),
  ADD VAL_SEGURO NUMERIC(15,2),
  ADD VAL_EMBALAGEM NUMERIC(15,2),
  ADD VAL_ENCARGOS_FINANCEIROS NUMERIC(15,2),
  ADD VAL_IPI NUMERIC(15,2),
  ADD VAL_ICMS_DESCONTO NUMERIC(15,2),
  ADD VAL_DESCONTO NUMERIC(15,2),
  ADD VALOR_ICMS_RETIDO NUMERIC(15,2);

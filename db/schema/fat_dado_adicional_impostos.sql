-- Additional data of a sale per origin: the delivery place (customer code and state) and the
-- freight, insurance, financial charges and packing spread over its items.
ALTER TABLE FAT_DADO_ADICIONAL
  ADD ORIGEM VARCHAR(5),
  ADD COD_LOCAL_ENTREGA INTEGER,
  ADD UF_ENTREGA CHAR(2),
  ADD VAL_FRETE NUMERIC(15,2),
  ADD VAL_SEGURO NUMERIC(15,2),
  ADD VAL_ENCARGOS_FINANCEIROS NUMERIC(15,2),
  ADD VAL_EMBALAGEM NUMERIC(15,2);

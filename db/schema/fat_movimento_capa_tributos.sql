-- Invoice header totals (goods, IPI and whether IPI is computed), the invoice kind and the
-- situation of its electronic invoice.
ALTER TABLE FAT_MOVIMENTO_CAPA
  ADD TOT_MERCADORIA NUMERIC(15,2),
  ADD TOT_IPI NUMERIC(15,2),
  ADD CALCULAR_IPI CHAR(1),
  ADD TIPO_NF CHAR(1),
  ADD NFE_SITUACAO CHAR(1);

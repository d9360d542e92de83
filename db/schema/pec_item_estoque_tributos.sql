-- Category, economic batch, supplier and cost price of a part (its imported PIS comes with the reports).
ALTER TABLE PEC_ITEM_ESTOQUE
  ADD CATEGORIA VARCHAR(10),
  ADD LOTE_ECONOMICO INTEGER,
  ADD FORNECEDOR INTEGER,
  ADD PRECO_CUSTO NUMERIC(15,2);

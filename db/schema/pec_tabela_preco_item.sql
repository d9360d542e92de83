-- Price tables of parts: the price of each part in table TABELA (the dealership's parts
-- parameters say which table each price column is read from).
CREATE TABLE PEC_TABELA_PRECO_ITEM (
  EMPRESA      INTEGER NOT NULL,
  TABELA       INTEGER NOT NULL,
  ITEM_ESTOQUE INTEGER NOT NULL,
  PRECO        NUMERIC(15,2),
  CONSTRAINT PK_PEC_TABELA_PRECO_ITEM PRIMARY KEY (EMPRESA, TABELA, ITEM_ESTOQUE)
);

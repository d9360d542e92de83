-- Stock of each part at a dealership: book quantity and value, pending orders, demand, the
-- available and quoted figures of the counter and workshop areas, first movement and closing.
CREATE TABLE PEC_ITEM_REVENDA (
  EMPRESA                   INTEGER NOT NULL,
  REVENDA                   INTEGER NOT NULL,
  ITEM_ESTOQUE              INTEGER NOT NULL,
  QTD_CONTABIL              NUMERIC(15,3),
  VAL_ESTOQUE               NUMERIC(15,2),
  QTD_PEDIDA                NUMERIC(15,3),
  DEMANDA_MEDIA             NUMERIC(15,3),
  QTD_DISPONIVEL_BALCAO     NUMERIC(15,3),
  QTD_DISPONIVEL_OFICINA    NUMERIC(15,3),
  QTD_ORCADA_BALCAO         NUMERIC(15,3),
  QTD_ORCADA_OFICINA        NUMERIC(15,3),
  DTA_PRIMEIRA_MOVIMENTACAO TIMESTAMP,
  ENCERRADO                 CHAR(1),
  CONSTRAINT PK_PEC_ITEM_REVENDA PRIMARY KEY (EMPRESA, REVENDA, ITEM_ESTOQUE)
);

-- Lines of a vehicle cost formula: how each line enters the total cost, the gross profit, the
-- contribution margin and the book cost ("+", "-" or neither).
CREATE TABLE VEI_FORMULA_LINHA (
  EMPRESA             INTEGER NOT NULL,
  FORMULA             INTEGER NOT NULL,
  LINHA_FORMULA       INTEGER NOT NULL,
  DES_LINHA           VARCHAR(60),
  STATUS              CHAR(1),
  TIPO                CHAR(1),
  INCIDENCIA          CHAR(1),
  CUSTO_TOTAL         CHAR(1),
  LUCRO_BRUTO         CHAR(1),
  MARGEM_CONTRIBUICAO CHAR(1),
  CUSTO_CONTABIL      CHAR(1),
  CONSTRAINT PK_VEI_FORMULA_LINHA PRIMARY KEY (EMPRESA, FORMULA, LINHA_FORMULA)
);

-- Cash desks of a dealership.
CREATE TABLE FIN_CAIXA (
  EMPRESA   INTEGER NOT NULL,
  REVENDA   INTEGER NOT NULL,
  CAIXA     INTEGER NOT NULL,
  DES_CAIXA VARCHAR(60),
  -- The desk's fiscal printer and the folder of its control file (ends with a separator).
  IMPRESSORA              INTEGER,
  PASTA_ARQ_CRIPTOGRF_ECF VARCHAR(250),
  CONSTRAINT PK_FIN_CAIXA PRIMARY KEY (EMPRESA, REVENDA, CAIXA)
);

-- Parts promotions of a dealership: validity dates and the departments they are valid for
-- (a comma list; empty: any).
CREATE TABLE PEC_PROMOCAO (
  EMPRESA                INTEGER NOT NULL,
  REVENDA                INTEGER NOT NULL,
  PROMOCAO               INTEGER NOT NULL,
  DES_PROMOCAO           VARCHAR(100),
  DTA_INICIO             DATE,
  DTA_FIM                DATE,
  DEPARTAMENTOS_VALIDADE VARCHAR(250),
  CONSTRAINT PK_PEC_PROMOCAO PRIMARY KEY (EMPRESA, REVENDA, PROMOCAO)
);

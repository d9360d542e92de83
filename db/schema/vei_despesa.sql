-- Kinds of vehicle expense, with the sign they carry and whether they make up the book cost.
CREATE TABLE VEI_DESPESA (
  EMPRESA               INTEGER NOT NULL,
  DESPESA               INTEGER NOT NULL,
  DES_DESPESA           VARCHAR(60),
  SINAL                 CHAR(1),
  COMPOE_CUSTO_CONTABIL CHAR(1),
  CONSTRAINT PK_VEI_DESPESA PRIMARY KEY (EMPRESA, DESPESA)
);

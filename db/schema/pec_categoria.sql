-- Parts categories of a company: the kind of item they are for income tax (IDENTIFICACAO: "A"
-- accessory, "C" fuel, "L" lubricants, "O" others, "P" parts ...) and the ICMS-ST margin.
CREATE TABLE PEC_CATEGORIA (
  EMPRESA          INTEGER NOT NULL,
  CATEGORIA        VARCHAR(10) NOT NULL,
  DES_CATEGORIA    VARCHAR(60),
  IDENTIFICACAO    VARCHAR(20),
  PCT_MARGEM_LUCRO NUMERIC(9,4),
  CONSTRAINT PK_PEC_CATEGORIA PRIMARY KEY (EMPRESA, CATEGORIA)
);

-- CFOP reference of the tax rules: for a transaction type, state, customer category and origin
-- tax code, the tax code and CFOP of the operation, the ICMS-ST margin and tax-benefit codes.
CREATE TABLE FAT_REF_CODIGO_FISCAL (
  EMPRESA                 INTEGER NOT NULL,
  REVENDA                 INTEGER NOT NULL,
  TIPO_TRANSACAO          VARCHAR(5) NOT NULL,
  UF                      CHAR(2) NOT NULL,
  CATEGORIA               INTEGER NOT NULL,
  CODIGO_TRIBUTACAO_ORI   INTEGER NOT NULL,
  CODIGO_TRIBUTACAO       INTEGER,
  CODFISCAL_OPERACAO      INTEGER,
  PCT_MARGEM_LUCRO_CFOP   NUMERIC(9,4),
  COD_BENEF_FISCAL_RBC    VARCHAR(10),
  COD_BENEF_CREDPRESUMIDO VARCHAR(10)
);

-- Fiscal operations (CFOP) of a dealership with their ICMS rate.
CREATE TABLE FAT_CODFISCAL_OPERACAO (
  EMPRESA                INTEGER NOT NULL,
  REVENDA                INTEGER NOT NULL,
  CODFISCAL_OPERACAO     INTEGER NOT NULL,
  DES_CODFISCAL_OPERACAO VARCHAR(100),
  ALIQUOTA_ICMS          NUMERIC(9,4),
  ANTECIPACAO            CHAR(1),
  ICMS_RETIDO_SUBST      CHAR(1),
  ALIQ_DIFERIMENTO_ICMS  NUMERIC(9,4),
  INDTOT                 INTEGER,
  -- ICMS-ST of the operation: whether its value is added to the invoice (of the dealership's
  -- own operation, of natural persons), its rate, whether it is computed on the gross value, and
  -- the poverty-fund rate.
  SOMA_ICMS_RETIDO_NOTA    CHAR(1),
  SOMA_ICMS_RETIDO_NOTA_DE CHAR(1),
  SOMA_ICMS_RETIDO_NOTA_PF CHAR(1),
  ICMS_RETIDO              NUMERIC(9,4),
  CALCULAR_ICMS_ST_BRUTO   CHAR(1),
  PCT_FECOP                NUMERIC(9,4),
  CONSTRAINT PK_FAT_CODFISCAL_OPERACAO PRIMARY KEY (EMPRESA, REVENDA, CODFISCAL_OPERACAO)
);

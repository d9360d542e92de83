-- NCM reference of the tax rules: for an NCM range, transaction type, state, customer category
-- and origin tax code, the tax code and CFOP of the operation, the PIS/COFINS rates and bases,
-- the ICMS-ST margins and the tax-benefit codes.
CREATE TABLE FAT_REF_NCM_COD_TRIB (
  EMPRESA                       INTEGER NOT NULL,
  REVENDA                       INTEGER NOT NULL,
  NCM_INICIAL                   BIGINT NOT NULL,
  NCM_FINAL                     BIGINT NOT NULL,
  TIPO_TRANSACAO                VARCHAR(5) NOT NULL,
  UF                            CHAR(2) NOT NULL,
  CATEGORIA                     INTEGER NOT NULL,
  COD_TRIBUTACAO_ORI            INTEGER NOT NULL,
  COD_TRIBUTACAO_DEST           INTEGER,
  CODFISCAL_OPERACAO            INTEGER,
  PCT_PIS                       NUMERIC(9,4),
  PCT_COFINS                    NUMERIC(9,4),
  PCT_BASE_PIS                  NUMERIC(9,4),
  PCT_BASE_COFINS               NUMERIC(9,4),
  PCT_MARGEM_LUCRO_NCM          NUMERIC(9,4),
  PCT_MARGEM_LUCRO_NCM_PARALELO NUMERIC(9,4),
  COD_BENEF_FISCAL_RBC          VARCHAR(10),
  COD_BENEF_CREDPRESUMIDO       VARCHAR(10)
);

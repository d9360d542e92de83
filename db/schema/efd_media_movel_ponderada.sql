-- Moving weighted average unit values of the ICMS, ICMS-ST, ICMS-ST base and FCP-ST of the parts
-- in stock, per item and day, for the digital tax bookkeeping; HISTORICO lists the day's movements.
CREATE TABLE EFD_MEDIA_MOVEL_PONDERADA (
  EMPRESA                     INTEGER NOT NULL,
  REVENDA                     INTEGER NOT NULL,
  ITEM_ESTOQUE                INTEGER NOT NULL,
  DTA_OPERACAO                DATE NOT NULL,
  VL_UNIT_ICMS_OP_ESTOQUE     NUMERIC(15,2),
  VL_UNIT_ICMS_ST_ESTOQUE     NUMERIC(15,2),
  VL_BASE_ICMS_ST_ESTOQUE     NUMERIC(15,2),
  VL_UNIT_FCP_ICMS_ST_ESTOQUE NUMERIC(15,2),
  HISTORICO                   VARCHAR(400),
  CONSTRAINT PK_EFD_MEDIA_MOVEL_PONDERADA PRIMARY KEY (EMPRESA, REVENDA, ITEM_ESTOQUE, DTA_OPERACAO)
);

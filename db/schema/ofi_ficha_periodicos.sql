-- Schedule of periodic services of a followed vehicle: one row per revision type, due at
-- KILOMETRAGEM kilometres or QTD_MESES months (null: kilometres only) on DTA_PREVISTA; STATUS
-- P pending, R done (DTA_REALIZACAO, by the contact EMPRESA_CONTATO/REVENDA_CONTATO/CONTATO);
-- TIPO_LCTO A written by the schedule rebuild, M entered by hand.
CREATE TABLE OFI_FICHA_PERIODICOS (
  CHASSI          VARCHAR(30) NOT NULL,
  TIPO_REVISAO    VARCHAR(20) NOT NULL,
  KILOMETRAGEM    INTEGER,
  QTD_MESES       INTEGER,
  STATUS          CHAR(1),
  DTA_PREVISTA    DATE,
  DTA_REALIZACAO  DATE,
  TIPO_LCTO       CHAR(1),
  EMPRESA_CONTATO INTEGER,
  REVENDA_CONTATO INTEGER,
  CONTATO         INTEGER,
  CONSTRAINT PK_OFI_FICHA_PERIODICOS PRIMARY KEY (CHASSI, TIPO_REVISAO)
);

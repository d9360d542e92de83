-- Time-recording parameters of the workshop: the minimum completion of a warranty service.
CREATE TABLE OFI_PARAMETRO_CDT (
  EMPRESA              INTEGER NOT NULL,
  REVENDA              INTEGER NOT NULL,
  PERC_MIN_TRAB_OS_GAR NUMERIC(9,4),
  CONSTRAINT PK_OFI_PARAMETRO_CDT PRIMARY KEY (EMPRESA, REVENDA)
);

-- Labour operations of the workshop services, with the service category they belong to.
CREATE TABLE OFI_MAODEOBRA (
  EMPRESA           INTEGER NOT NULL,
  MAODEOBRA         VARCHAR(20) NOT NULL,
  DES_RESUMIDA      VARCHAR(60),
  CATEGORIA_SERVICO INTEGER,
  CONSTRAINT PK_OFI_MAODEOBRA PRIMARY KEY (EMPRESA, MAODEOBRA)
);

-- Services of a workshop order, with their service type and kit, the attendance (contact) and
-- the service's situation (N: carried out).
CREATE TABLE OFI_SERVICO_OS (
  EMPRESA      INTEGER NOT NULL,
  REVENDA      INTEGER NOT NULL,
  NRO_OS       INTEGER NOT NULL,
  SEQUENCIA    INTEGER NOT NULL,
  SERVICO      VARCHAR(20),
  TIPO_SERVICO INTEGER,
  KIT          INTEGER,
  CONTATO      INTEGER,
  SITUACAO     CHAR(1),
  CONSTRAINT PK_OFI_SERVICO_OS PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, SEQUENCIA)
);

-- Workshop orders of an attendance (contact); the states of its external, periodic-service and
-- franchise parts (9: none).
CREATE TABLE OFI_ORDEM_SERVICO (
  EMPRESA           INTEGER NOT NULL,
  REVENDA           INTEGER NOT NULL,
  NRO_OS            INTEGER NOT NULL,
  CONTATO           INTEGER,
  SERVICO_EXTERNO   INTEGER,
  SERVICO_REVISAO   INTEGER,
  SITUACAO_FRANQUIA INTEGER,
  CONSTRAINT PK_OFI_ORDEM_SERVICO PRIMARY KEY (EMPRESA, REVENDA, NRO_OS)
);

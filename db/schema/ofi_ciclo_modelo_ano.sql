-- Periodic-service table of a cycle for a range of model years and sale dates (null bounds:
-- open).
CREATE TABLE OFI_CICLO_MODELO_ANO (
  CICLO             INTEGER NOT NULL,
  SEQUENCIA         INTEGER NOT NULL,
  ANO_INI           INTEGER,
  ANO_FIM           INTEGER,
  DTA_VENDA_INI     DATE,
  DTA_VENDA_FIM     DATE,
  TABELA_PERIODICOS INTEGER,
  CONSTRAINT PK_OFI_CICLO_MODELO_ANO PRIMARY KEY (CICLO, SEQUENCIA)
);

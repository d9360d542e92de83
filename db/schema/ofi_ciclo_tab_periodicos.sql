-- Periodic-service tables; REVISAO_RESETA_DATA S: a revision done restarts the count from its
-- own date and kilometres.
CREATE TABLE OFI_CICLO_TAB_PERIODICOS (
  ID                  INTEGER NOT NULL,
  DES_TABELA          VARCHAR(60),
  REVISAO_RESETA_DATA CHAR(1),
  CONSTRAINT PK_OFI_CICLO_TAB_PERIODICOS PRIMARY KEY (ID)
);

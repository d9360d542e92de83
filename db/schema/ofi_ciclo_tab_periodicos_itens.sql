-- Services of a periodic-service table: due at KM kilometres or QTD_MESES months, the labour
-- code that carries it out, its maintenance group and revision kind.
CREATE TABLE OFI_CICLO_TAB_PERIODICOS_ITENS (
  TABELA_PERIODICOS    INTEGER NOT NULL,
  ITEM                 INTEGER NOT NULL,
  KM                   INTEGER,
  QTD_MESES            INTEGER,
  MAODEOBRA            VARCHAR(20),
  GRUPO_MANUTENCAO     INTEGER,
  TIPO_REVISAO_SERVICO VARCHAR(20),
  CONSTRAINT PK_OFI_CICLO_TAB_PERIODICOS_IT PRIMARY KEY (TABELA_PERIODICOS, ITEM)
);

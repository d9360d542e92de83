-- The generated file of a period movement: its name without folder and its bytes.
CREATE TABLE GER_PERIODO_MOV_ARQ (
  ID                      INTEGER NOT NULL,
  ID_PERIODO_MOVIMENTACAO INTEGER,
  NOME_ARQUIVO            VARCHAR(250),
  ARQUIVO                 BLOB SUB_TYPE 0,
  CONSTRAINT PK_GER_PERIODO_MOV_ARQ PRIMARY KEY (ID)
);

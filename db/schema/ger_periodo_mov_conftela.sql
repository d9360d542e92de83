-- Screen snapshot of a period movement: one row of kind "T" holding the screen text (CAMPO
-- empty) and one row of kind "C" per grid dataset (CAMPO the dataset's name, the rows as JSON).
CREATE TABLE GER_PERIODO_MOV_CONFTELA (
  ID                      INTEGER NOT NULL,
  ID_PERIODO_MOVIMENTACAO INTEGER,
  TIPO                    CHAR(1),
  CAMPO                   VARCHAR(100),
  CONFIGURACAO            BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_GER_PERIODO_MOV_CONFTELA PRIMARY KEY (ID)
);

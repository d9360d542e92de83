-- Controls of an export screen whose value changed between two snapshots: kind "A", the
-- control's label, the old and the new value as shown to the user.
CREATE TABLE GER_PERIODO_MOV_LOG (
  ID                      INTEGER NOT NULL,
  ID_PERIODO_MOVIMENTACAO INTEGER,
  TIPO                    CHAR(1),
  CAMPO                   VARCHAR(200),
  VALOR_ANTERIOR          BLOB SUB_TYPE TEXT,
  VALOR_ATUAL             BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_GER_PERIODO_MOV_LOG PRIMARY KEY (ID)
);

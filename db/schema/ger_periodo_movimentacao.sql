-- Saves of an export period by a user, with the status asked for ("G" a screen snapshot, "F" a
-- stored file, "A" or "C").
CREATE TABLE GER_PERIODO_MOVIMENTACAO (
  ID            INTEGER NOT NULL,
  ID_PERIODO    INTEGER,
  STATUS        CHAR(1),
  USUARIO       INTEGER,
  DATA_INCLUSAO TIMESTAMP,
  CONSTRAINT PK_GER_PERIODO_MOVIMENTACAO PRIMARY KEY (ID)
);

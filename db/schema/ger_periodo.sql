-- Export periods: one date range of one menu command in one company and dealership. STATUS
-- "A" open, "F" file stored, "C" closed (a closed period is no longer the range's current one).
CREATE TABLE GER_PERIODO (
  ID            INTEGER NOT NULL,
  EMPRESA       INTEGER,
  REVENDA       INTEGER,
  MENU          INTEGER,
  DATA_INICIO   DATE,
  DATA_FIM      DATE,
  STATUS        CHAR(1),
  DATA_INCLUSAO TIMESTAMP,
  CONSTRAINT PK_GER_PERIODO PRIMARY KEY (ID)
);

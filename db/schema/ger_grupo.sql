-- User groups with the transaction types their users may use on invoices (separated by blanks).
CREATE TABLE GER_GRUPO (
  GRUPO                  INTEGER NOT NULL,
  DES_GRUPO              VARCHAR(60),
  TRANSACOES_EMITIR_NOTA VARCHAR(500),
  CONSTRAINT PK_GER_GRUPO PRIMARY KEY (GRUPO)
);

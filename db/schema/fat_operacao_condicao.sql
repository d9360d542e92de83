-- Payment conditions of a sale operation, with the identifiers of a card payment reported by
-- the fiscal integrator of the MF-e (client reference, payment, queue and return).
CREATE TABLE FAT_OPERACAO_CONDICAO (
  EMPRESA                  INTEGER NOT NULL,
  REVENDA                  INTEGER NOT NULL,
  OPERACAO                 INTEGER NOT NULL,
  CONDICAO                 INTEGER NOT NULL,
  ID_REFERENCIA_CLIENT_SAT INTEGER,
  ID_PAGAMENTO_SEFAZ_SAT   INTEGER,
  ID_FILA_SEFAZ_SAT        INTEGER,
  ID_RETORNO_SEFAZ_SAT     INTEGER,
  CONSTRAINT PK_FAT_OPERACAO_CONDICAO PRIMARY KEY (EMPRESA, REVENDA, OPERACAO, CONDICAO)
);

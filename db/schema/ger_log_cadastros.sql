-- Change log of master records: one row per logged change (kind "I" insertion, "A" alteration,
-- "E" deletion), numbered by the numbering service for company 1, dealership 1; the operations
-- query of the general module reads the rows that carry a TIPO_OPERACAO.
CREATE TABLE GER_LOG_CADASTROS (
  LOG_CADASTROS  INTEGER NOT NULL,
  EMPRESA        INTEGER,
  REVENDA        INTEGER,
  USUARIO        INTEGER,
  DTA_ALTERACAO  TIMESTAMP,
  TIPO_ALTERACAO CHAR(1),
  TABELA         VARCHAR(60),
  TIPO_OPERACAO  VARCHAR(20),
  CONSTRAINT PK_GER_LOG_CADASTROS PRIMARY KEY (LOG_CADASTROS)
);

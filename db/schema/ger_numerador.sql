-- Counters of the numbering service: per company and dealership, the next number of a column
-- (NUMERADOR) of a table (TABELA); the key locks the row while numbers are taken.
CREATE TABLE GER_NUMERADOR (
  EMPRESA        INTEGER NOT NULL,
  REVENDA        INTEGER NOT NULL,
  NUMERADOR      VARCHAR(60) NOT NULL,
  TABELA         VARCHAR(60) NOT NULL,
  PROXIMO_NUMERO BIGINT,
  CONSTRAINT PK_GER_NUMERADOR PRIMARY KEY (EMPRESA, REVENDA, NUMERADOR, TABELA)
);

-- Financial parameters of each dealership: which title types count against the credit limit,
-- the group and monthly limit switches, the unbilled sales added to the exposure and the days
-- of overdue titles that block credit (at the counter and in the workshop).
CREATE TABLE FIN_PARAMETRO (
  EMPRESA                       INTEGER NOT NULL,
  REVENDA                       INTEGER NOT NULL,
  CONS_LIMITECRED_CARTAO        CHAR(1),
  CONS_LIMITECRED_CHEQUE        CHAR(1),
  CONS_LIMITECRED_CTARECEBER    CHAR(1),
  CONS_AD_RECEB_COMPRA_PRAZO    CHAR(1),
  UTILIZAR_LIMITE_GRUPO         CHAR(1),
  LIMITE_CREDITO_MENSAL         CHAR(1),
  SOMAR_VENDAS_NAOREALIZADAS    CHAR(1),
  SOMAR_VENDAS_BALCAO           CHAR(1),
  SOMAR_VENDAS_OFICINA          CHAR(1),
  SOMAR_VENDAS_ORCAMENTOS       CHAR(1),
  SOMAR_TODO_ATENDIMENTO        CHAR(1),
  DIAS_BLOQUEIO_CREDITO         INTEGER,
  DIAS_BLOQUEIO_CREDITO_BALCAO  CHAR(1),
  DIAS_BLOQUEIO_CREDITO_OFICINA CHAR(1),
  CONSTRAINT PK_FIN_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

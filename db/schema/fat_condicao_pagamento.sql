-- Payment conditions of a company: the kind of payment (TIPO_PAGTO; P, F and N are credit
-- payments, A needs an approval) and whether the condition goes through the credit check
-- (BLOQUEIA_CREDITO 'S').
CREATE TABLE FAT_CONDICAO_PAGAMENTO (
  EMPRESA          INTEGER NOT NULL,
  CONDICAO         INTEGER NOT NULL,
  DES_CONDICAO     VARCHAR(60),
  TIPO_PAGTO       CHAR(1),
  BLOQUEIA_CREDITO CHAR(1),
  CONSTRAINT PK_FAT_CONDICAO_PAGAMENTO PRIMARY KEY (EMPRESA, CONDICAO)
);

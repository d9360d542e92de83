-- CST of IPI of an invoice item by transaction type, CFOP, person kind ("F", "J", "O"), whether
-- the item has an IPI value and base ("C" with, "S" without) and a range of fiscal positions.
CREATE TABLE FAT_CST_IPI (
  EMPRESA                INTEGER NOT NULL,
  REVENDA                INTEGER NOT NULL,
  TIPO_TRANSACAO         VARCHAR(5) NOT NULL,
  CODFISCAL_OPERACAO     INTEGER NOT NULL,
  PESSOA_FISICA_JURIDICA CHAR(1) NOT NULL,
  COM_SEM_VALOR_IPI      CHAR(1) NOT NULL,
  COM_SEM_BASE_IPI       CHAR(1) NOT NULL,
  POSICAO_FISCAL1        BIGINT NOT NULL,
  POSICAO_FISCAL2        BIGINT NOT NULL,
  CST_IPI                VARCHAR(3)
);

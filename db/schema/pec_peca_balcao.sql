-- Parts of a counter attendance (ATENDE_BALCAO: the attendance's CONTATO), each drawn from an
-- entry batch (the entry invoice item *_E); SITUACAO 'N': not yet sent to the cash desk; their
-- values (total, IPI, freight, insurance, packing, financial charges, ICMS given as discount and
-- the ICMS withheld) and the attendance's customer.
CREATE TABLE PEC_PECA_BALCAO (
  EMPRESA                  INTEGER NOT NULL,
  REVENDA                  INTEGER NOT NULL,
  ATENDE_BALCAO            INTEGER NOT NULL,
  SEQUENCIA                INTEGER NOT NULL,
  ITEM_ESTOQUE             INTEGER,
  QUANTIDADE               NUMERIC(15,3),
  SITUACAO                 CHAR(1),
  EMPRESA_NOTA_FISCAL_E    INTEGER,
  REVENDA_NOTA_FISCAL_E    INTEGER,
  NUMERO_NOTA_FISCAL_E     INTEGER,
  SERIE_NOTA_FISCAL_E      VARCHAR(3),
  TIPO_TRANSACAO_E         VARCHAR(5),
  CONTADOR_E               INTEGER,
  ORDEM_ITEM_NF_E          INTEGER,
  VAL_TOTAL                NUMERIC(15,2),
  VAL_IPI                  NUMERIC(15,2),
  VAL_FRETE                NUMERIC(15,2),
  VAL_SEGURO               NUMERIC(15,2),
  VAL_EMBALAGEM            NUMERIC(15,2),
  VAL_ENCARGOS_FINANCEIROS NUMERIC(15,2),
  VAL_ICMS_DESCONTO        NUMERIC(15,2),
  VALOR_ICMS_RETIDO        NUMERIC(15,2),
  CLIENTE_ATENDIMENTO      INTEGER,
  CONSTRAINT PK_PEC_PECA_BALCAO PRIMARY KEY (EMPRESA, REVENDA, ATENDE_BALCAO, SEQUENCIA)
);

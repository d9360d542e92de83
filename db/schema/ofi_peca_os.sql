-- Parts of a workshop order, with the service type they are charged to and their kit, the
-- request of its contact they belong to, and their values: unit value, freight, insurance,
-- packing, financial charges, IPI, ICMS given as discount, discount and the ICMS withheld;
-- SITUACAO "B" marks a part given back.
CREATE TABLE OFI_PECA_OS (
  EMPRESA                  INTEGER NOT NULL,
  REVENDA                  INTEGER NOT NULL,
  NRO_OS                   INTEGER NOT NULL,
  SEQUENCIA                INTEGER NOT NULL,
  ITEM_ESTOQUE             INTEGER,
  TIPO_SERVICO             INTEGER,
  KIT                      INTEGER,
  CONTATO                  INTEGER,
  NRO_SOLICITACAO          INTEGER,
  QUANTIDADE               NUMERIC(15,3),
  VAL_UNITARIO             NUMERIC(15,4),
  SITUACAO                 CHAR(1),
  VAL_FRETE                NUMERIC(15,2),
  VAL_SEGURO               NUMERIC(15,2),
  VAL_EMBALAGEM            NUMERIC(15,2),
  VAL_ENCARGOS_FINANCEIROS NUMERIC(15,2),
  VAL_IPI                  NUMERIC(15,2),
  VAL_ICMS_DESCONTO        NUMERIC(15,2),
  VAL_DESCONTO             NUMERIC(15,2),
  VALOR_ICMS_RETIDO        NUMERIC(15,2),
  CONSTRAINT PK_OFI_PECA_OS PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, SEQUENCIA)
);

-- Additional invoice data of a customer contact, per origin of the sale: the buyer-presence
-- indicator and final-consumer flag chosen for its invoice, the delivery place (a customer
-- code and its state), and the freight, insurance, financial charges and packing to be spread
-- over the invoice's items.
CREATE TABLE FAT_DADO_ADICIONAL (
  EMPRESA                  INTEGER NOT NULL,
  REVENDA                  INTEGER NOT NULL,
  CONTATO                  INTEGER NOT NULL,
  ORIGEM                   VARCHAR(5),
  INDICADOR_PRESENCA       INTEGER,
  CONSUMIDOR_FINAL         CHAR(1),
  COD_LOCAL_ENTREGA        INTEGER,
  UF_ENTREGA               CHAR(2),
  VAL_FRETE                NUMERIC(15,2),
  VAL_SEGURO               NUMERIC(15,2),
  VAL_ENCARGOS_FINANCEIROS NUMERIC(15,2),
  VAL_EMBALAGEM            NUMERIC(15,2),
  CONSTRAINT PK_FAT_DADO_ADICIONAL PRIMARY KEY (EMPRESA, REVENDA, CONTATO)
);

-- Additional invoice data of a customer contact: the buyer-presence indicator and the
-- final-consumer flag chosen for its invoice.
CREATE TABLE FAT_DADO_ADICIONAL (
  EMPRESA            INTEGER NOT NULL,
  REVENDA            INTEGER NOT NULL,
  CONTATO            INTEGER NOT NULL,
  INDICADOR_PRESENCA INTEGER,
  CONSUMIDOR_FINAL   CHAR(1),
  CONSTRAINT PK_FAT_DADO_ADICIONAL PRIMARY KEY (EMPRESA, REVENDA, CONTATO)
);

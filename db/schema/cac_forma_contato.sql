-- Forms of customer contact (telephone, counter, e-mail ...) of a company, with the NF-e
-- buyer-presence indicator (indPres) an operation of that form gets.
CREATE TABLE CAC_FORMA_CONTATO (
  EMPRESA            INTEGER NOT NULL,
  FORMA_CONTATO      INTEGER NOT NULL,
  DES_FORMA_CONTATO  VARCHAR(60),
  INDICADOR_PRESENCA VARCHAR(2),
  CONSTRAINT PK_CAC_FORMA_CONTATO PRIMARY KEY (EMPRESA, FORMA_CONTATO)
);

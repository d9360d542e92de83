-- Rental parameters of a dealership: the form numbers of rental invoices and of their bank
-- collection forms.
CREATE TABLE LOC_PARAMETRO (
  EMPRESA          INTEGER NOT NULL,
  REVENDA          INTEGER NOT NULL,
  MODELO_NFLOCACAO INTEGER,
  MODELO_BLOQUETO  INTEGER,
  CONSTRAINT PK_LOC_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

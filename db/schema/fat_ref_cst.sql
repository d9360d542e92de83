-- CST reference rules of the consumption taxes; a rule applies where all three of its filter
-- tables (transaction types, customer categories, delivery states) hold a row for it.
CREATE TABLE FAT_REF_CST (
  ID_REFERENCIA_CST VARCHAR(40) NOT NULL,
  DESCRICAO         VARCHAR(250),
  CONSTRAINT PK_FAT_REF_CST PRIMARY KEY (ID_REFERENCIA_CST)
);

-- Companies among the customers and suppliers, by their CNPJ (14 digits with leading zeros).
CREATE TABLE FAT_PESSOA_JURIDICA (
  CLIENTE INTEGER NOT NULL,
  CGC     VARCHAR(14),
  CONSTRAINT PK_FAT_PESSOA_JURIDICA PRIMARY KEY (CLIENTE)
);

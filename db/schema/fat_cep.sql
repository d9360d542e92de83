-- Postal codes with their state and municipality code.
CREATE TABLE FAT_CEP (
  CEP           INTEGER NOT NULL,
  UF            CHAR(2),
  COD_MUNICIPIO VARCHAR(10),
  CONSTRAINT PK_FAT_CEP PRIMARY KEY (CEP)
);

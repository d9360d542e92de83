-- Natural persons among customers and suppliers, with their CPF and, for rural producers,
-- their state registration.
CREATE TABLE FAT_PESSOA_FISICA (
  CLIENTE            INTEGER NOT NULL,
  CPF                VARCHAR(11),
  INSCRICAO_ESTADUAL VARCHAR(20),
  CONSTRAINT PK_FAT_PESSOA_FISICA PRIMARY KEY (CLIENTE)
);
CREATE INDEX IX_FAT_PESSOA_FISICA_CPF ON FAT_PESSOA_FISICA (CPF);

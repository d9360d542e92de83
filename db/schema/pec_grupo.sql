-- Part groups of a brand, with the maker's own group code.
CREATE TABLE PEC_GRUPO (
  MARCA              VARCHAR(10) NOT NULL,
  GRUPO              INTEGER NOT NULL,
  DES_GRUPO          VARCHAR(60),
  GRUPO_DA_MONTADORA VARCHAR(20),
  CONSTRAINT PK_PEC_GRUPO PRIMARY KEY (MARCA, GRUPO)
);

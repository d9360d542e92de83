-- Service kits and the version of their inspection check-list.
CREATE TABLE PEC_KIT (
  EMPRESA          INTEGER NOT NULL,
  KIT              INTEGER NOT NULL,
  DES_KIT          VARCHAR(100),
  VERSAO_CHECKLIST VARCHAR(20),
  CONSTRAINT PK_PEC_KIT PRIMARY KEY (EMPRESA, KIT)
);

-- Menu entries of the suite under their parent (MENU_PAI); TIPO_TELA "M" marks a maintenance
-- screen; ATIVO "N" hides the entry.
CREATE TABLE GER_MENU (
  MENU       INTEGER NOT NULL PRIMARY KEY,
  TIPO_TELA  CHAR(1),
  MENU_PAI   INTEGER,
  DES_MENU   VARCHAR(100),
  ATIVO      CHAR(1),
  ICONE      BLOB SUB_TYPE BINARY
);

-- Menu entries of the suite; TIPO_TELA "M" marks a maintenance screen.
CREATE TABLE GER_MENU (
  MENU       INTEGER NOT NULL PRIMARY KEY,
  TIPO_TELA  CHAR(1)
);

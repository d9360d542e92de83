-- Menus of the suite's systems whose web application is in use in a company and dealership
-- (70000 workshop, 80000 parts sales, 90000 vehicles): after sign-in the desktop opens the web
-- application instead.
CREATE TABLE GER_CONTROLE_MENU (
  MENU    INTEGER NOT NULL,
  EMPRESA INTEGER NOT NULL,
  REVENDA INTEGER NOT NULL,
  CONSTRAINT PK_GER_CONTROLE_MENU PRIMARY KEY (MENU, EMPRESA, REVENDA)
);

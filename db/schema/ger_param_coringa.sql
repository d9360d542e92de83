-- Free-form parameters of the suite by name (dates of tax rules and the like).
CREATE TABLE GER_PARAM_CORINGA (
  PARAMETRO VARCHAR(60) NOT NULL,
  VALOR     VARCHAR(250),
  CONSTRAINT PK_GER_PARAM_CORINGA PRIMARY KEY (PARAMETRO)
);

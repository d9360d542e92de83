-- States (UF) of Brazil.
CREATE TABLE GER_ESTADO (
  UF          VARCHAR(2) NOT NULL,
  DES_ESTADO  VARCHAR(60),
  CODIGO_IBGE INTEGER,
  COD_UF      INTEGER,
  -- The row of GER_NFE_WEBSERVICE that serves the state, and the organ that receives its
  -- NF-e events.
  WS_UF       VARCHAR(2),
  ORGAO_RECEPCAO_EVENTO_NFE VARCHAR(5),
  CONSTRAINT PK_GER_ESTADO PRIMARY KEY (UF)
);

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
  -- Tax rules of the state: formula of the relieved ICMS ("N" none, "D" gross-up, else simple),
  -- ICMS-ST of final-consumer sales by the difference of rates (also for new vehicles, and
  -- whether the FCP joins it), the method of the interstate ICMS sharing.
  ICMSDESONERADO_NOVAFORMULA    CHAR(1),
  ICMSST_PELA_DIFAL             CHAR(1),
  ICMSST_DIFAL_VEI_NOVO         CHAR(1),
  FCP_COMPOE_ICMSST_DIFAL       CHAR(1),
  FORMA_CALC_IMPOSTOS_NT2015_03 CHAR(1),
  CONSTRAINT PK_GER_ESTADO PRIMARY KEY (UF)
);

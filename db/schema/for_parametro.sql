-- Parameters of the FORD dealerships: the maker's dealer number and the sales platform switch.
CREATE TABLE FOR_PARAMETRO (
  EMPRESA          INTEGER NOT NULL,
  REVENDA          INTEGER NOT NULL,
  UTILIZA_FORDSEIS CHAR(1),
  UTILIZA_SALES_FORCE CHAR(1),
  NUMERO_DN        VARCHAR(20),
  CONSTRAINT PK_FOR_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

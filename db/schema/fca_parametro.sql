-- Parameters of the FCA-group dealerships (FIAT, JEEP, CHRY, LEAP): the maker's online service
-- scheduling.
CREATE TABLE FCA_PARAMETRO (
  EMPRESA                        INTEGER NOT NULL,
  REVENDA                        INTEGER NOT NULL,
  UTILIZA_AGENDAMENTO_ONLINE_FCA CHAR(1),
  CONSTRAINT PK_FCA_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

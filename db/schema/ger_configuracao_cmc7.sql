-- How many characters of the account field of a bank's cheque line (CMC-7) make the account.
CREATE TABLE GER_CONFIGURACAO_CMC7 (
  NRO_BANCO         INTEGER NOT NULL,
  NRO_DIGITOS_CONTA INTEGER,
  CONSTRAINT PK_GER_CONFIGURACAO_CMC7 PRIMARY KEY (NRO_BANCO)
);

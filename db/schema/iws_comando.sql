-- Commands for the ERP integration service (a separate program): a credit-limit query is the
-- process 'LIM CRED' with the customer code in COMPLEMENTO_SQL; STATUS stays null until the
-- service has handled the command.
CREATE TABLE IWS_COMANDO (
  ID              INTEGER NOT NULL,
  PROCESSO        VARCHAR(30),
  COMPLEMENTO_SQL VARCHAR(2000),
  STATUS          VARCHAR(10),
  CONSTRAINT PK_IWS_COMANDO PRIMARY KEY (ID)
);

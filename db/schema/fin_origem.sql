-- Financial origins of a company; PROCESSO_AUTOMATICO_SALDO 'S': the requests of the origin
-- commit budget value as soon as they are approved.
CREATE TABLE FIN_ORIGEM (
  EMPRESA                   INTEGER NOT NULL,
  ORIGEM                    INTEGER NOT NULL,
  DES_ORIGEM                VARCHAR(60),
  PROCESSO_AUTOMATICO_SALDO CHAR(1),
  CONSTRAINT PK_FIN_ORIGEM PRIMARY KEY (EMPRESA, ORIGEM)
);

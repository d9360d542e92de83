-- E-mail addresses of a customer or supplier and which automatic mails each one receives.
CREATE TABLE FAT_CLIENTE_EMAIL (
  CLIENTE                      INTEGER NOT NULL,
  SEQUENCIA                    INTEGER NOT NULL,
  E_MAIL                       VARCHAR(100),
  RECEBE_EMAIL_TITULOS_PAGAR   CHAR(1),
  RECEBE_EMAIL_TITULOS_RECEBER CHAR(1),
  CONSTRAINT PK_FAT_CLIENTE_EMAIL PRIMARY KEY (CLIENTE, SEQUENCIA)
);

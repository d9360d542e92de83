-- Scheduled runs of a menu command: the stored snapshot of the form's input controls
-- (CONFIGURACAO), the form, panel and button to replay, when and how often it runs, the
-- period code that moves its dates and the date of its last run.
CREATE TABLE GER_AGENDAMENTO (
  MENU             INTEGER NOT NULL,
  CONTADOR         INTEGER NOT NULL,
  FREQUENCIA       VARCHAR(20),
  PARAMETROS       VARCHAR(2000),
  FORMULARIO       VARCHAR(100),
  PANEL            VARCHAR(100),
  BOTAO            VARCHAR(100),
  CONFIGURACAO     BLOB SUB_TYPE TEXT,
  EMPRESA          INTEGER,
  REVENDA          INTEGER,
  USUARIO          INTEGER,
  SITUACAO         CHAR(1),
  PROGRAMA         VARCHAR(100),
  DIA_GERACAO      VARCHAR(10),
  HORA_GERACAO     TIME,
  DIRETORIO        VARCHAR(250),
  PERIODO          VARCHAR(2),
  PROCESSO         INTEGER,
  ULTIMA_GERACAO   TIMESTAMP,
  EMAIL_DESTINO    VARCHAR(500),
  CORPO_MENSAGEM   VARCHAR(2000),
  CORPO_NO_ASSUNTO CHAR(1),
  CONSTRAINT PK_GER_AGENDAMENTO PRIMARY KEY (MENU, CONTADOR)
);

-- Workshop and counter attendances (ORIGEM O workshop, P counter); SITUACAO 0 and 1 are the
-- open states; the department that serves it and the customer it is invoiced to.
CREATE TABLE OFI_ATENDIMENTO (
  EMPRESA             INTEGER NOT NULL,
  REVENDA             INTEGER NOT NULL,
  CONTATO             INTEGER NOT NULL,
  DEPARTAMENTO        INTEGER,
  CLIENTE_FATURAMENTO INTEGER,
  ORIGEM              CHAR(1),
  SITUACAO            INTEGER,
  CONSTRAINT PK_OFI_ATENDIMENTO PRIMARY KEY (EMPRESA, REVENDA, CONTATO)
);

-- Vehicle parameters of each dealership, with the roots of the vehicles' attachment folders and
-- of the proposals' linked-document folders.
CREATE TABLE VEI_PARAMETRO (
  EMPRESA              INTEGER NOT NULL,
  REVENDA              INTEGER NOT NULL,
  UTILIZA_PRECO_PACOTE CHAR(1),
  UTILIZA_PRECO_EDICAO CHAR(1),
  UTILIZA_WEBMOTORS    CHAR(1),
  USA_INTEGRACAO_AVONALE CHAR(1),
  URL_AVONALE          VARCHAR(250),
  FORMA_CONTATO               INTEGER,
  DIR_PASTA_ANEXOS        VARCHAR(250),
  DIR_PASTA_DOC_VINCULADO VARCHAR(250),
  CONSTRAINT PK_VEI_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

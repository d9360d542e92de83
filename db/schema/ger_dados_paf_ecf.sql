-- Data of the fiscal-printer program (PAF-ECF) per state: the MD5 code of its file list.
CREATE TABLE GER_DADOS_PAF_ECF (
  UF         CHAR(2) NOT NULL,
  CODIGO_MD5 VARCHAR(64),
  CONSTRAINT PK_GER_DADOS_PAF_ECF PRIMARY KEY (UF)
);

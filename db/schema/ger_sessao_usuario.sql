-- Open user sessions of every program sharing the database, valid until DTA_VALIDADE.
CREATE TABLE GER_SESSAO_USUARIO (
  ID              BIGINT NOT NULL,
  USUARIO         INTEGER,
  DTA_VALIDADE    TIMESTAMP,
  NOME_APLICATIVO VARCHAR(100),
  EMPRESA         INTEGER,
  REVENDA         INTEGER,
  ID_BANCO        BIGINT,
  ACERTA_ESTOQUE  CHAR(1)
);

-- Feature projects: a project code switched on for lists of users, company.dealership pairs,
-- brand kinds and brands (comma lists; empty lets everybody through).
CREATE TABLE GER_PROJETOS (
  PROJETO         VARCHAR(20) NOT NULL,
  DESCRICAO       VARCHAR(200),
  TIPO            CHAR(1),
  ATIVO           CHAR(1),
  SITUACAO        CHAR(1),
  USUARIO         VARCHAR(2000),
  EMPRESA_REVENDA VARCHAR(2000),
  TIPO_MARCA      VARCHAR(50),
  MARCA           VARCHAR(1000)
);

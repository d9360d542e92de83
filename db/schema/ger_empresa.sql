-- Companies of the dealer group; company 1 also carries the federated sign-in settings and the
-- time of the last sweep of expired user sessions, and the folder of its vehicle photos. A master
-- company (EMPRESA_MASTER 'S') lists in EMPRESAS_DESTINO the companies its records are
-- duplicated to, separated by commas.
CREATE TABLE GER_EMPRESA (
  EMPRESA                   INTEGER NOT NULL,
  AUTENTICACAO_FEDERADA     CHAR(1),
  TENANT_ID                 VARCHAR(100),
  APPLICATION_ID            VARCHAR(100),
  URL_CALLBACK_WEB          VARCHAR(250),
  URL_CALLBACK_DESKTOP      VARCHAR(250),
  ESCOPO_AUTH_FEDERADA      VARCHAR(250),
  ULTIMA_ATUALIZACAO_SESSAO TIMESTAMP,
  BASE_PRODUCAO             VARCHAR(250),
  DIR_FOTO_VEI              VARCHAR(250),
  TIPOINT_NFE               CHAR(1),
  EMPRESA_MASTER            CHAR(1),
  EMPRESAS_DESTINO          VARCHAR(250),
  CONSTRAINT PK_GER_EMPRESA PRIMARY KEY (EMPRESA)
);

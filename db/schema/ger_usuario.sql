-- Users of the suite: login, password in stored form, group, state, the wrong-password count of
-- the day and the lock, workstation address, extension, manager, the transaction types the
-- user may use on invoices (separated by blanks), how the user handles approvals and the
-- user's interface skin (empty or "Padrão": none).
CREATE TABLE GER_USUARIO (
  USUARIO                    INTEGER NOT NULL,
  LOGIN                      VARCHAR(30),
  SENHA                      VARCHAR(100),
  EMAIL                      VARCHAR(150),
  POLITICA_VENDAPC           VARCHAR(10),
  GRUPO                      INTEGER,
  NOME                       VARCHAR(60),
  STATUS                     CHAR(1),
  ATIVO                      CHAR(1),
  IP                         VARCHAR(40),
  DTA_DIGITACAO_SENHA_ERRADA DATE,
  NRO_DIGITACAO_SENHA_ERRADA INTEGER,
  BLOQUEADO                  CHAR(1),
  IP_BLOQUEIO                VARCHAR(40),
  RAMAL_TELEFONICO           VARCHAR(20),
  GERENTE                    INTEGER,
  TRANSACOES_EMITIR_NOTA     VARCHAR(500),
  TIPO_TELA_AUTORIZACAO      CHAR(1),
  PCTDESC_PERMITIDO          NUMERIC(15,2),
  PCTDESC_PERMITIDO_MO       NUMERIC(15,2),
  LIMITE_CREDITO             NUMERIC(15,2),
  DTA_ULT_TROCA_SENHA        DATE,
  TEMPO_MAXIMO               INTEGER,
  ALTERA_SENHA_PRIMEIRO_ACESSO CHAR(1),
  UTILIZAR_SESSAO_UNICA      CHAR(1),
  INTERVALO_MSG              INTEGER,
  SKIN                       VARCHAR(60),
  TIPO_TELA_SOLICITACAO      CHAR(1),
  PER_MARGEM_MIN_RENT_ATACADO NUMERIC(9,4),
  PER_MARGEM_MIN_RENT_VAREJO  NUMERIC(9,4),
  CONSTRAINT PK_GER_USUARIO PRIMARY KEY (USUARIO)
);

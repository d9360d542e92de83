-- Uses of a manager's function on behalf of a user.
CREATE TABLE GER_LOG_SISTEMA (
  DTA_LOG TIMESTAMP,
  USUARIO INTEGER,
  GERENTE INTEGER,
  FUNCAO  INTEGER
);

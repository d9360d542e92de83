-- Per-user column layouts of the data grids: one row per column of one grid of one user.
CREATE TABLE GER_USUARIO_GRID (
  USUARIO       INTEGER NOT NULL,
  NOME_UNIT     VARCHAR(100) NOT NULL,
  NOME_GRID     VARCHAR(100) NOT NULL,
  NOME_CAMPO    VARCHAR(100) NOT NULL,
  POSICAO       INTEGER,
  LARGURA       INTEGER,
  FIXO          CHAR(1),
  TITULO_CAMPO  VARCHAR(200)
);

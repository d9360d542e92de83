-- Version of the database schema; its rows also serve the database-clock queries.
-- ATUALIZADO 'N' while the monthly-closing converter has not finished.
CREATE TABLE GER_DBVERSAO (
  VERSAO     VARCHAR(20),
  ATUALIZADO CHAR(1)
);
INSERT INTO GER_DBVERSAO (VERSAO) VALUES ('1');

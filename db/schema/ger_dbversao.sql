-- Version of the database schema; its rows also serve the database-clock queries.
CREATE TABLE GER_DBVERSAO (
  VERSAO VARCHAR(20)
);
INSERT INTO GER_DBVERSAO (VERSAO) VALUES ('1');

-- The outside credit-analysis integration of a dealership; ATIVO P and H are the active states.
CREATE TABLE GER_INTEGRA_DEPS (
  EMPRESA INTEGER NOT NULL,
  REVENDA INTEGER NOT NULL,
  ATIVO   CHAR(1),
  CONSTRAINT PK_GER_INTEGRA_DEPS PRIMARY KEY (EMPRESA, REVENDA)
);

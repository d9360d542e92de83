-- The round robin of the CRM contact distribution: the salesperson who took the last turn in a
-- company and dealership and the line of the list that named him (a salesperson may be listed
-- more than once). A distribution holds this row (locked) while it hands out a turn.
CREATE TABLE CAC_VEZ_DISTRIBUICAO (
  EMPRESA  INTEGER NOT NULL,
  REVENDA  INTEGER NOT NULL,
  VENDEDOR INTEGER,
  POSICAO  INTEGER,
  CONSTRAINT PK_CAC_VEZ_DISTRIBUICAO PRIMARY KEY (EMPRESA, REVENDA)
);

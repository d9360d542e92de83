-- Items of the online payments of an attendance (contact), written by the web front end's
-- payment page; STATUS 3 and 5 are the completed states.
CREATE TABLE FAT_PAGTO_QRTROV_ITEM (
  EMPRESA   INTEGER NOT NULL,
  REVENDA   INTEGER NOT NULL,
  CONTATO   INTEGER NOT NULL,
  SEQUENCIA INTEGER NOT NULL,
  STATUS    INTEGER,
  CONSTRAINT PK_FAT_PAGTO_QRTROV_ITEM PRIMARY KEY (EMPRESA, REVENDA, CONTATO, SEQUENCIA)
);

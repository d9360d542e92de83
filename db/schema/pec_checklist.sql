-- Inspection check-list items; TIPO '0' internal, '1' external, '2' raised vehicle, '3' vehicle
-- on the ground, '4' test drive.
CREATE TABLE PEC_CHECKLIST (
  EMPRESA       INTEGER NOT NULL,
  CHECKLIST     INTEGER NOT NULL,
  DES_CHECKLIST VARCHAR(200),
  TIPO          CHAR(1),
  CONSTRAINT PK_PEC_CHECKLIST PRIMARY KEY (EMPRESA, CHECKLIST)
);

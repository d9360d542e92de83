-- Vehicle sale proposals: the attendance (CONTATO) whose invoice bills them and the vehicle
-- they reserve; SITUACAO '8' is a proposal that no longer holds its vehicle.
CREATE TABLE VEI_PROPOSTA (
  EMPRESA  INTEGER NOT NULL,
  REVENDA  INTEGER NOT NULL,
  PROPOSTA INTEGER NOT NULL,
  CONTATO  INTEGER,
  VEICULO  INTEGER,
  SITUACAO VARCHAR(2),
  CONSTRAINT PK_VEI_PROPOSTA PRIMARY KEY (EMPRESA, REVENDA, PROPOSTA)
);

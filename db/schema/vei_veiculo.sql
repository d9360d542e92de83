-- Vehicles of a company's stock: chassis (its follow-up record holds model, colour, options and
-- years), stock situation, date bought from the factory and package, the tax code of their sale
-- and their PIS/COFINS base percentages, and the sale (dealership, model, date, new N or used U).
CREATE TABLE VEI_VEICULO (
  EMPRESA            INTEGER NOT NULL,
  VEICULO            INTEGER NOT NULL,
  CHASSI             VARCHAR(30),
  SITUACAO           INTEGER,
  DTA_COMPRA_FABRICA DATE,
  PACOTE             VARCHAR(20),
  TRIBUTA_VEICULO    INTEGER,
  PCT_BASE_PIS       NUMERIC(9,4),
  PCT_BASE_COFINS    NUMERIC(9,4),
  REVENDA            INTEGER,
  MODELO             VARCHAR(20),
  DTA_VENDA          DATE,
  NOVO_USADO         CHAR(1),
  CONSTRAINT PK_VEI_VEICULO PRIMARY KEY (EMPRESA, VEICULO)
);

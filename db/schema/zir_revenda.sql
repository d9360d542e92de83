-- Dealerships of the executive information system (ZIR) and the suite's company and dealership
-- each one is linked to (EMPRESA_ORVANE, REVENDA_ORVANE; 0 when released).
CREATE TABLE ZIR_REVENDA (
  EMPRESA        INTEGER NOT NULL,
  REVENDA        INTEGER NOT NULL,
  EMPRESA_ORVANE INTEGER,
  REVENDA_ORVANE INTEGER,
  CONSTRAINT PK_ZIR_REVENDA PRIMARY KEY (EMPRESA, REVENDA)
);

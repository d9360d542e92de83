-- Customers and suppliers.
CREATE TABLE FAT_CLIENTE (
  CLIENTE               INTEGER NOT NULL,
  NOME                  VARCHAR(100),
  FISJUR                CHAR(1),
  CATEGORIA             INTEGER,
  UF_ENTREGA            CHAR(2),
  UF_COBRANCA           CHAR(2),
  ENDERECO_MALA         INTEGER,
  EH_ZONA_FRANCA_MANAUS CHAR(1),
  CGCCPF                NUMERIC(14,0),
  CONSTRAINT PK_FAT_CLIENTE PRIMARY KEY (CLIENTE)
);

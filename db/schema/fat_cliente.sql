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
  PRODUTOR_RURAL        CHAR(1),
  INDICADOR_IE          INTEGER,
  -- Income tax the customer withholds ("S") and its rates per kind of item.
  RETER_IR              CHAR(1),
  PCT_IR_ACESSORIO      NUMERIC(9,4),
  PCT_IR_COMBUSTIVEL    NUMERIC(9,4),
  PCT_IR_LUBRIFICANTES  NUMERIC(9,4),
  PCT_IR_OUTROS         NUMERIC(9,4),
  PCT_IR_PECA           NUMERIC(9,4),
  PCT_IR_SERVICO        NUMERIC(9,4),
  PCT_IR_VEICULO        NUMERIC(9,4),
  CONSTRAINT PK_FAT_CLIENTE PRIMARY KEY (CLIENTE)
);

-- Vehicle orders sent to the FORD sales platform: the dealer number, the order of the suite, its
-- state there, whether the state is still to be sent (STATUS_ENVIO 'A') and the delivery date.
CREATE TABLE FOR_SALES_PEDIDO (
  NUMERO_DN         VARCHAR(20) NOT NULL,
  NUMERO_PEDIDO_DMS INTEGER NOT NULL,
  STATUS            VARCHAR(30),
  STATUS_ENVIO      CHAR(1),
  DATA_ENTREGA      TIMESTAMP,
  CONSTRAINT PK_FOR_SALES_PEDIDO PRIMARY KEY (NUMERO_DN, NUMERO_PEDIDO_DMS)
);

-- Customer-relationship parameters of each dealership: the special-customer classification
-- and its three parameter sets (vehicle count, acquisition months, condition 1 with complete
-- periodic services or 2 without, brands and models as quoted lists, purchase places as
-- company.dealership pairs, new or used, services flag).
CREATE TABLE CAC_PARAMETRO (
  EMPRESA                     INTEGER NOT NULL,
  REVENDA                     INTEGER NOT NULL,
  CLASSIFICA_CLIENTE_ESPECIAL CHAR(1),
  NRO_VEICULO_C1              INTEGER,
  PERIODO_AQUISICAO_C1        INTEGER,
  CONDICAO_C1                 INTEGER,
  MARCA_C1                    VARCHAR(200),
  MODELO_C1                   VARCHAR(1000),
  LOCAL_COMPRA_C1             VARCHAR(200),
  TIPO_VEICULO_C1             VARCHAR(10),
  REVISAO_C1                  CHAR(1),
  NRO_VEICULO_C2              INTEGER,
  PERIODO_AQUISICAO_C2        INTEGER,
  CONDICAO_C2                 INTEGER,
  MARCA_C2                    VARCHAR(200),
  MODELO_C2                   VARCHAR(1000),
  LOCAL_COMPRA_C2             VARCHAR(200),
  TIPO_VEICULO_C2             VARCHAR(10),
  REVISAO_C2                  CHAR(1),
  NRO_VEICULO_C3              INTEGER,
  PERIODO_AQUISICAO_C3        INTEGER,
  CONDICAO_C3                 INTEGER,
  MARCA_C3                    VARCHAR(200),
  MODELO_C3                   VARCHAR(1000),
  LOCAL_COMPRA_C3             VARCHAR(200),
  TIPO_VEICULO_C3             VARCHAR(10),
  REVISAO_C3                  CHAR(1),
  CONSTRAINT PK_CAC_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

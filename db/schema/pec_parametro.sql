-- Parts parameters of each dealership: stock closing date, two tax regimes, price policies and
-- the price table (PEC_TABELA_PRECO_ITEM.TABELA) each price column of the parts is read from.
CREATE TABLE PEC_PARAMETRO (
  EMPRESA                     INTEGER NOT NULL,
  REVENDA                     INTEGER NOT NULL,
  DATA_ENCERRAMENTO           DATE,
  PECA_MAIS_DE_UMA_TRIBUTACAO CHAR(1),
  PCT_POLITICA_1              DOUBLE PRECISION,
  PCT_POLITICA_2              DOUBLE PRECISION,
  PCT_POLITICA_3              DOUBLE PRECISION,
  PCT_POLITICA_4              DOUBLE PRECISION,
  PCT_POLITICA1_GAR           DOUBLE PRECISION,
  PCT_POLITICA2_GAR           DOUBLE PRECISION,
  PCT_POLITICA3_GAR           DOUBLE PRECISION,
  PCT_POLITICA4_GAR           DOUBLE PRECISION,
  DES_POLITICA_1              VARCHAR(30),
  DES_POLITICA_2              VARCHAR(30),
  DES_POLITICA_3              VARCHAR(30),
  DES_POLITICA_4              VARCHAR(30),
  PRECO_PUBLICO_ATUAL         INTEGER,
  PRECO_GARANTIA              INTEGER,
  PRECO_ALTERNATIVO           INTEGER,
  PRECO_A_VISTA               INTEGER,
  FORMA_CONTATO               INTEGER,
 PRIMARY KEY (EMPRESA, REVENDA)
);

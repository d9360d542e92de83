-- Documents addressed to the dealership known from the national distribution (NF-e, NF-e
-- summaries, CT-e), one row per company, dealership and access key; NFE_DOWNLOAD 'S' once the
-- whole document was received, NSU the sequence number of its last delivery.
CREATE TABLE FAT_NFE_DOWNLOAD (
  EMPRESA                 INTEGER NOT NULL,
  REVENDA                 INTEGER NOT NULL,
  CHAVE_NFE               VARCHAR(44) NOT NULL,
  NRO_DOCUMENTO           INTEGER,
  SERIE_DOCUMENTO         INTEGER,
  VAL_DOCUMENTO           NUMERIC(15,2),
  DT_EMISSAO              TIMESTAMP,
  STATUS_DOCTO            VARCHAR(2),
  COD_MODELO_NF_USOFISCAL VARCHAR(2),
  CNPJ_EMITENTE           VARCHAR(14),
  IE_EMITENTE             VARCHAR(20),
  RAZAO_SOCIAL            VARCHAR(100),
  NSU                     BIGINT,
  NFE_DOWNLOAD            CHAR(1),
  CONSTRAINT PK_FAT_NFE_DOWNLOAD PRIMARY KEY (EMPRESA, REVENDA, CHAVE_NFE)
);

-- Documents of the national distribution that the download could not store, one row per
-- company, dealership, NSU sequence (TABELA: 'FAT_NFE_DOWNLOAD' for NF-e, 'FAT_CTE_DOWNLOAD' for
-- CT-e, as the NSU counters of GER_NUMERADOR) and NSU: the item's schema, its access key when
-- it could be read (the document can then be asked for again by key), why it was left out and
-- when. The download goes on past such a document. NSU_RESOLUCAO and DTA_RESOLUCAO: the NSU of
-- the delivery of the same key that stored it later, and when; null while it still needs
-- attention.
CREATE TABLE FAT_NFE_DOWNLOAD_FALHA (
  EMPRESA      INTEGER NOT NULL,
  REVENDA      INTEGER NOT NULL,
  TABELA       VARCHAR(20) NOT NULL,
  NSU          BIGINT NOT NULL,
  SCHEMA_DOC   VARCHAR(60),
  CHAVE_NFE    VARCHAR(44),
  MOTIVO       VARCHAR(1000),
  DTA_REGISTRO TIMESTAMP,
  NSU_RESOLUCAO BIGINT,
  DTA_RESOLUCAO TIMESTAMP,
  CONSTRAINT PK_FAT_NFE_DOWNLOAD_FALHA PRIMARY KEY (EMPRESA, REVENDA, TABELA, NSU)
);

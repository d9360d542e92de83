-- The pacing of the national distribution services, per CNPJ, environment (NFE_AMBIENTE: 1
-- production, 2 homologation) and NSU sequence (TABELA: 'FAT_NFE_DOWNLOAD' for NF-e,
-- 'FAT_CTE_DOWNLOAD' for CT-e, as the NSU counters of GER_NUMERADOR): the status of the last
-- answer after which the service must not be asked for an hour ("137" nothing more, "138" a
-- batch that reached the service's maxNSU, "656" improper use) and when it came, in UTC. The table is made only when missing, so that the
-- script brings an existing database up to date as well.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'FAT_NFE_DOWNLOAD_ESPERA')) THEN
    EXECUTE STATEMENT 'CREATE TABLE FAT_NFE_DOWNLOAD_ESPERA (CNPJ VARCHAR(14) NOT NULL, AMBIENTE INTEGER NOT NULL, TABELA VARCHAR(20) NOT NULL, STATUS_RESPOSTA VARCHAR(4), DTA_RESPOSTA_UTC TIMESTAMP NOT NULL, CONSTRAINT PK_FAT_NFE_DOWNLOAD_ESPERA PRIMARY KEY (CNPJ, AMBIENTE, TABELA))';
END^
SET TERM ; ^

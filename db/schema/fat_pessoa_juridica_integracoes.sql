-- Foundation date of a company.
-- Columns are added only when missing, so that other families adding the same columns keep the
-- schema valid.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FAT_PESSOA_JURIDICA'
                  AND RDB$FIELD_NAME = 'DTA_FUNDACAO')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FAT_PESSOA_JURIDICA ADD DTA_FUNDACAO DATE';
END^
SET TERM ; ^

-- Data-lake export: the foundation date of a customer that is a company.
-- Columns are added only when missing: other families add some of them too.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FAT_PESSOA_JURIDICA'
                  AND RDB$FIELD_NAME = 'DTA_FUNDACAO')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FAT_PESSOA_JURIDICA ADD DTA_FUNDACAO DATE';
END^
SET TERM ; ^

-- Birth date of a person.
-- Columns are added only when missing, so that other families adding the same columns keep the
-- schema valid.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FAT_PESSOA_FISICA'
                  AND RDB$FIELD_NAME = 'DTA_NASCIMENTO')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FAT_PESSOA_FISICA ADD DTA_NASCIMENTO DATE';
END^
SET TERM ; ^

-- Category of a workshop service.
-- Columns are added only when missing, so that other families adding the same columns
-- in files of their own leave the schema valid.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'OFI_SERVICO'
                  AND RDB$FIELD_NAME = 'CATEGORIA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE OFI_SERVICO ADD CATEGORIA INTEGER';
END^
SET TERM ; ^

-- Data-lake export: the plate of a vehicle served by the workshop.
-- Columns are added only when missing: other families add some of them too.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'OFI_FICHA_SEGUIMENTO'
                  AND RDB$FIELD_NAME = 'PLACA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE OFI_FICHA_SEGUIMENTO ADD PLACA VARCHAR(10)';
END^
SET TERM ; ^

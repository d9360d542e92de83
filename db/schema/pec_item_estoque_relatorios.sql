-- PIS rate of an imported part (above 0: the part is imported).
-- Columns are added only when missing: other families add some of them too.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'PEC_ITEM_ESTOQUE'
                  AND RDB$FIELD_NAME = 'PCT_PIS_IMPORTA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE PEC_ITEM_ESTOQUE ADD PCT_PIS_IMPORTA NUMERIC(9,4)';
END^
SET TERM ; ^

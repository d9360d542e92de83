-- How rental invoices are checked against the movements of their contracts.
-- Columns are added only when missing, so that other families adding the same columns keep the
-- schema valid.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LOC_PARAMETRO'
                  AND RDB$FIELD_NAME = 'METODO_CONSISTE_MOV')) THEN
    EXECUTE STATEMENT 'ALTER TABLE LOC_PARAMETRO ADD METODO_CONSISTE_MOV CHAR(1)';
END^
SET TERM ; ^

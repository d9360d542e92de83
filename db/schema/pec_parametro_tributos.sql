-- Whether the dealership sells parts at the mark-up price.
-- Columns are added only when missing: other families add some of them too.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'PEC_PARAMETRO'
                  AND RDB$FIELD_NAME = 'USA_PRECO_MARKUP')) THEN
    EXECUTE STATEMENT 'ALTER TABLE PEC_PARAMETRO ADD USA_PRECO_MARKUP CHAR(1)';
END^
SET TERM ; ^

-- Name of a department.
-- Columns are added only when missing, so that other families adding the same columns keep the
-- schema valid.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'GER_DEPARTAMENTO'
                  AND RDB$FIELD_NAME = 'NOME')) THEN
    EXECUTE STATEMENT 'ALTER TABLE GER_DEPARTAMENTO ADD NOME VARCHAR(60)';
END^
SET TERM ; ^

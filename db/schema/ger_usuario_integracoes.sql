-- E-mail address of a user.
-- Columns are added only when missing, so that other families adding the same columns keep the
-- schema valid.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'GER_USUARIO'
                  AND RDB$FIELD_NAME = 'EMAIL')) THEN
    EXECUTE STATEMENT 'ALTER TABLE GER_USUARIO ADD EMAIL VARCHAR(100)';
END^
SET TERM ; ^

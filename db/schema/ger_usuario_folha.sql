-- CPF of a user, read by the payroll movement export when the movement row and the user's
-- salesman row carry none. Added only when missing, so that other families adding the same
-- column in files of their own leave the schema valid.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'GER_USUARIO'
                  AND RDB$FIELD_NAME = 'CPF')) THEN
    EXECUTE STATEMENT 'ALTER TABLE GER_USUARIO ADD CPF NUMERIC(11,0)';
END^
SET TERM ; ^

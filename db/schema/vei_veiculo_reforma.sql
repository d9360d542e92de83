-- Fiscal classification (NCM) of a vehicle.
-- Columns are added only when missing, so that other families adding the same columns
-- in files of their own leave the schema valid.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'VEI_VEICULO'
                  AND RDB$FIELD_NAME = 'POSICAO_FISCAL')) THEN
    EXECUTE STATEMENT 'ALTER TABLE VEI_VEICULO ADD POSICAO_FISCAL VARCHAR(12)';
END^
SET TERM ; ^

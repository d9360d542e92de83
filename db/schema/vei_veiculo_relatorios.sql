-- A vehicle's fiscal classification and imported PIS rate, the entry invoice it came with and
-- the additional values of its purchase (floor plan, holdback, contribution, bonus).
ALTER TABLE VEI_VEICULO ADD PCT_PIS_IMPORTA NUMERIC(9,4);
ALTER TABLE VEI_VEICULO ADD VAL_FLOOR_PLAN NUMERIC(15,2);
ALTER TABLE VEI_VEICULO ADD VAL_HOLDBACK NUMERIC(15,2);
ALTER TABLE VEI_VEICULO ADD VAL_CONTRIBUICAO NUMERIC(15,2);
ALTER TABLE VEI_VEICULO ADD VAL_BONUS NUMERIC(15,2);

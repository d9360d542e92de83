-- Whether the dealership prices parts by the department and ABC-curve policy.
ALTER TABLE PEC_PARAMETRO ADD UTILIZA_POLT_DEPTO_ABC CHAR(1);

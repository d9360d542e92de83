-- Kind of a calendar day ("N" full working day, "1"/"2" half days, other: day off) and the mark
-- of the day from which the month's closing period runs.
ALTER TABLE GER_CALENDARIO ADD TIPO_DA_DATA CHAR(1);
ALTER TABLE GER_CALENDARIO ADD ULTIMO_DIA CHAR(1);

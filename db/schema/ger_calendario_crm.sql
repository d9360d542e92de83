-- Kind of each calendar date: TIPO_DA_DATA "N" working day, "1" or "2" half shift, "F" holiday,
-- any other letter another day off; TIPO_FERIADO "R" marks a regional holiday.
ALTER TABLE GER_CALENDARIO ADD TIPO_FERIADO CHAR(1);

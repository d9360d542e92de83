-- Kind of a menu entry: TIPO "F" is a fixed command of the program, "V" an outside program
-- (PROGRAMA, started with the arguments PARAMETROS).
ALTER TABLE GER_MENU ADD TIPO CHAR(1);
ALTER TABLE GER_MENU ADD PROGRAMA VARCHAR(250);
ALTER TABLE GER_MENU ADD PARAMETROS VARCHAR(250);

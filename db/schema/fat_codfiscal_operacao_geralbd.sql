-- Where the operation of a CFOP goes: 1 inside the state, 2 to another state, 3 abroad.
ALTER TABLE FAT_CODFISCAL_OPERACAO ADD IDENT_DESTINO CHAR(1);

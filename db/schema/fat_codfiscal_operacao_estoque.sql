-- CFOP of a plain shipment (goods held for or with third parties).
ALTER TABLE FAT_CODFISCAL_OPERACAO ADD SIMPLES_REMESSA_FCA CHAR(1);

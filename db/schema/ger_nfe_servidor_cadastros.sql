-- Whether a fiscal-service server was already set up and whether it is in use.
ALTER TABLE GER_NFE_SERVIDOR ADD CRIADO CHAR(1);
ALTER TABLE GER_NFE_SERVIDOR ADD ATIVO CHAR(1);

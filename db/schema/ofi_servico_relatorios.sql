-- Unit value of a workshop service (0: the default price policy's public price).
ALTER TABLE OFI_SERVICO ADD VAL_SERVICO_UNITARIO NUMERIC(15,2);

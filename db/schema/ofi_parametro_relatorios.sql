-- The dealership's default price policy of workshop services.
ALTER TABLE OFI_PARAMETRO ADD POLITICA_PADRAO INTEGER;

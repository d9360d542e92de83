-- The service type a request is charged to.
ALTER TABLE OFI_SOLICITACAO ADD TIPO_SERVICO INTEGER;

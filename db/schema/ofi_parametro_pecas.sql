-- Whether workshop orders are closed request by request.
ALTER TABLE OFI_PARAMETRO ADD ENCERRAR_OS_POR_SOLICITACAO CHAR(1);

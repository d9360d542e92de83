-- Workshop switches: orders closed request by request; average mileage from the delivery date.
ALTER TABLE OFI_PARAMETRO ADD ENCERRAR_OS_POR_SOLICITACAO CHAR(1);
ALTER TABLE OFI_PARAMETRO ADD USAR_DTAENTREGA_CICLODEVIDA CHAR(1);

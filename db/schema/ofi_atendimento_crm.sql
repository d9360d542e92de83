-- The salesperson of a workshop attendance, the customer its invoice is made out to and the
-- date its booking stays valid.
ALTER TABLE OFI_ATENDIMENTO ADD VENDEDOR INTEGER;
ALTER TABLE OFI_ATENDIMENTO ADD CLIENTE_EMISSAO_NF INTEGER;
ALTER TABLE OFI_ATENDIMENTO ADD DTA_VALIDADE DATE;

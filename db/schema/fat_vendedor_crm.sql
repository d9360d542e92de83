-- A salesperson's daily quota of CRM contacts (0: none), function (O operator, V salesperson)
-- and whether still active.
ALTER TABLE FAT_VENDEDOR ADD NRO_CONTATOS INTEGER;
ALTER TABLE FAT_VENDEDOR ADD FUNCAO CHAR(1);
ALTER TABLE FAT_VENDEDOR ADD ATIVO CHAR(1);

-- Columns of OFI_ATENDIMENTO used by the CRM SMS messages, visits, periodic maintenance and workshop rules.
ALTER TABLE OFI_ATENDIMENTO ADD VENDEDOR_AGENDADO INTEGER;

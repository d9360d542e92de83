-- Columns of FIN_PARAMETRO used by the CRM SMS messages, visits, periodic maintenance and workshop rules.
ALTER TABLE FIN_PARAMETRO ADD FREQUENCIA_AGENDA INTEGER;

-- Columns of VEI_FAMILIA used by the CRM SMS messages, visits, periodic maintenance and workshop rules.
ALTER TABLE VEI_FAMILIA ADD TIPO_FAMILIA VARCHAR(20);

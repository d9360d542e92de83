-- Kind of a document of the company ('C' for the ones the maintenance creates).
ALTER TABLE GER_DOCUMENTO ADD TIPO CHAR(1);

-- Time of the last search for database update scripts of the company (shown by the about box).
ALTER TABLE GER_EMPRESA ADD ULTIMA_BUSCA_SCRIPT TIMESTAMP;

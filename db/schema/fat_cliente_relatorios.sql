-- Sales region of a customer.
ALTER TABLE FAT_CLIENTE ADD REGIAO VARCHAR(2);

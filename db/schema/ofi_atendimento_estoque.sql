-- Chassis of the vehicle an attendance serves.
ALTER TABLE OFI_ATENDIMENTO ADD CHASSI VARCHAR(30);

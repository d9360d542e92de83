-- Identifier of a cycle as the schedule rebuild joins it, and the family it is filed under.
ALTER TABLE OFI_CICLO_MODELO ADD ID INTEGER;
ALTER TABLE OFI_CICLO_MODELO ADD DES_FAMILIA VARCHAR(60);

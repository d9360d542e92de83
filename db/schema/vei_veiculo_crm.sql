-- The model of a vehicle in stock.
ALTER TABLE VEI_VEICULO ADD MODELO VARCHAR(20);

-- Which workshop-order date counts for the vehicle inventory: E issue, N closing.
ALTER TABLE VEI_PARAMETRO ADD DTA_INVENTARIO_VEICULO CHAR(1);

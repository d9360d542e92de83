-- The manufacturer order of a vehicle proposal.
ALTER TABLE VEI_PROPOSTA ADD PEDIDO_FORD VARCHAR(20);

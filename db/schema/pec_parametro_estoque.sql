-- Transactions that do not move stock (blank-separated) and the fulfilment invoice's transaction.
ALTER TABLE PEC_PARAMETRO ADD TRANSACOES_NAO_MOVIMENTA VARCHAR(200);
ALTER TABLE PEC_PARAMETRO ADD TIPO_TRANSACAO_NFFULFILL VARCHAR(5);

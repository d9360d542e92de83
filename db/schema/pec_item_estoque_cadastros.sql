-- E-commerce price stamp of a part: when its price last changed for the e-commerce integration,
-- and the part's own price index (a part with an index keeps its own stamp).
ALTER TABLE PEC_ITEM_ESTOQUE ADD DTA_ALTER_PRECO_ECOMMERCE TIMESTAMP;
ALTER TABLE PEC_ITEM_ESTOQUE ADD INDICE_VUDEDEDEDIDA NUMERIC(15,4);

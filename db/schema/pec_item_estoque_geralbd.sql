-- What the part selection shows of a part: maker flags and codes, substitute, use, warranty
-- prices, factory class, group, registration and price dates, packing, category, daily demand,
-- supplier, distribution and factory cancellation, situation, exchange base, reconditioned
-- flag, purchase batch, imported PIS, the makers' substitution flags and the origin (national
-- or imported).
ALTER TABLE PEC_ITEM_ESTOQUE
  ADD DRT_MBB CHAR(1),
  ADD ITEM_ESTOQUE_SUBSTITUTO INTEGER,
  ADD UTILIZACAO_ITEM VARCHAR(100),
  ADD PRECO_GARANTIA_BALCAO NUMERIC(15,2),
  ADD PRECO_BASE_GARANTIA NUMERIC(15,2),
  ADD CLASSE_FABRICA VARCHAR(10),
  ADD DTA_DO_CADASTRO DATE,
  ADD QTD_EMBALAGEM NUMERIC(15,3),
  ADD CATEGORIA VARCHAR(10),
  ADD DTA_PRECO_ATUAL DATE,
  ADD DEMANDA_DIARIA_GMB NUMERIC(15,3),
  ADD FORNECEDOR INTEGER,
  ADD CANCEL_DISTRIB CHAR(1),
  ADD DTA_CANCEL_DISTRIB DATE,
  ADD SITUACAO CHAR(1),
  ADD CANCELADO_FABRICA CHAR(1),
  ADD BASE_DA_TROCA CHAR(1),
  ADD ITEM_RECON CHAR(1),
  ADD LOTE_COMPRA NUMERIC(15,3),
  ADD PCT_PIS_IMPORTA NUMERIC(9,4),
  ADD SUBSTITUIDO_VNR_FIAT CHAR(1),
  ADD SUBSTITUIDO_CITROEN_PEUGEOT CHAR(1),
  ADD ORIGEM_PECA CHAR(1);

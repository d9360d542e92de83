-- Parts parameters of a dealership: the maximum discount by economic batch, the markup price
-- and the departments that use it, the days of a reconditioned-part return and of its warning,
-- and the price policy by the origin of a part (national or imported).
ALTER TABLE PEC_PARAMETRO
  ADD CONSISTE_DESC_LOTE CHAR(1),
  ADD USA_PRECO_MARKUP CHAR(1),
  ADD DEPTOS_USAM_PRECO_MARCKUP VARCHAR(250),
  ADD DIASFAT_RECON INTEGER,
  ADD DIASAVISO_RECON INTEGER,
  ADD UTILIZA_POLITICA_ORIGEM_PC_IT CHAR(1),
  ADD PER_ORIGEM_NACIONAL_PC_IT NUMERIC(9,4),
  ADD PER_ORIGEM_IMPORTADO_PC_IT NUMERIC(9,4);

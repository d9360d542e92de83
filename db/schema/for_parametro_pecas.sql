-- Loyalty cost of the maker's parts: the loyalty percentage, the adjustment factors of the two
-- replacement-cost rules and which one applies ("B": the BA factor, otherwise the SP factor).
ALTER TABLE FOR_PARAMETRO
  ADD PERC_FIDELIDADE NUMERIC(15,6),
  ADD FAT_AJUSTE_BA NUMERIC(15,6),
  ADD FAT_AJUSTE_SP NUMERIC(15,6),
  ADD OPC_CALC_REPOS CHAR(1);

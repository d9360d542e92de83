-- Tax rules of a dealership: PIS/COFINS rates, the regional benefit and PIS/COFINS in the
-- relieved ICMS, the destination share and method of interstate sales to final consumers, and
-- the income-tax rates withheld on parts, services and services to public bodies.
ALTER TABLE GER_REVENDA
  ADD PCT_PIS NUMERIC(9,4),
  ADD PCT_COFINS NUMERIC(9,4),
  ADD UTILIZA_SUFRAMA_NORDESTE CHAR(1),
  ADD EXCL_PIS_COFINS_SUFRAMA_NORDT CHAR(1),
  ADD PCT_PARTILHA_ICMS_INTER NUMERIC(9,4),
  ADD FORMA_CALC_IMPOSTOS_NT2015_03 CHAR(1),
  ADD PCT_IR_PECAS NUMERIC(9,4),
  ADD PCT_IR NUMERIC(9,4),
  ADD PCT_IR_SERVICOS_GOVERNO NUMERIC(9,4);

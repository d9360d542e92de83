-- Tax switches of a state: relieved-ICMS formula, ST by the difference of rates (also for new
-- vehicles, FCP included) and the method of interstate sales to final consumers.
ALTER TABLE GER_ESTADO
  ADD ICMSDESONERADO_NOVAFORMULA CHAR(1),
  ADD ICMSST_PELA_DIFAL CHAR(1),
  ADD ICMSST_DIFAL_VEI_NOVO CHAR(1),
  ADD FCP_COMPOE_ICMSST_DIFAL CHAR(1),
  ADD FORMA_CALC_IMPOSTOS_NT2015_03 CHAR(1);

-- Kind of a reason ('T' for the ones the maintenance creates).
ALTER TABLE GER_MOTIVO ADD TIPO_MOTIVO CHAR(1);

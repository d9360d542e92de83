-- Whether new vehicles get the maker's connected service.
ALTER TABLE VEI_PARAMETRO ADD SN_UTILIZA_SERVICO_CONECTADO CHAR(1);

-- Whether a user receives corrective actions (a recipient group of the internal mail).
ALTER TABLE GER_USUARIO ADD RECEBE_ACAO_CORRETIVA CHAR(1);

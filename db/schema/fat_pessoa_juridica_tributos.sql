-- State registration of a company and whether it is a public body.
ALTER TABLE FAT_PESSOA_JURIDICA
  ADD INSCRICAO_ESTADUAL VARCHAR(20),
  ADD EH_ORGAO_PUBLICO CHAR(1);

-- State registration of a natural person (rural producer).
ALTER TABLE FAT_PESSOA_FISICA
  ADD INSCRICAO_ESTADUAL VARCHAR(20);

-- The kind of item of a fiscal class for income tax, which overrides the part category's.
ALTER TABLE PEC_CLASS_FISCAL
  ADD TIPO_CATEGORIA VARCHAR(20);

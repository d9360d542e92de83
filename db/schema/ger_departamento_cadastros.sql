-- Department defaults kept by the department maintenance: whether the department charges a fee
-- and whether its NF-e mail carries the PDF.
ALTER TABLE GER_DEPARTAMENTO ADD COBRA_TAXA CHAR(1);
ALTER TABLE GER_DEPARTAMENTO ADD NFE_ENVIA_PDF CHAR(1);

-- A user's defaults of a form as one text: the input controls as entries "name||value;;".
ALTER TABLE GER_DEFAULT ADD CONFIGURACAO BLOB SUB_TYPE TEXT;

-- Whether a kit is active and when it last changed (the e-commerce integration reads it).
ALTER TABLE PEC_KIT ADD KIT_ATIVO CHAR(1);
ALTER TABLE PEC_KIT ADD DTA_ULTIMA_ALTERACAO TIMESTAMP;

-- Answers of the ERP integration service; a credit answer is found by 'LC' + customer code and
-- carries the limit, the used and the available credit, then the ERP code, "@" and the block flag.
CREATE TABLE IWS_SAP_RETORNO (
  ID_REGISTRO VARCHAR(60) NOT NULL,
  MESSAGE_V1  VARCHAR(60),
  MESSAGE_V2  VARCHAR(60),
  MESSAGE_V3  VARCHAR(60),
  MESSAGE_V4  VARCHAR(60),
  CONSTRAINT PK_IWS_SAP_RETORNO PRIMARY KEY (ID_REGISTRO)
);

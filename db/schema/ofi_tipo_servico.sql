-- Service types of the workshop; TIPO_SERVICO_OS is the kind of order ('E' external, 'I'
-- internal, 'G' warranty, 'C' warranty of the maker's campaign, 'R' revision, 'X' other).
CREATE TABLE OFI_TIPO_SERVICO (
  EMPRESA          INTEGER NOT NULL,
  REVENDA          INTEGER NOT NULL,
  TIPO_SERVICO     INTEGER NOT NULL,
  DES_TIPO_SERVICO VARCHAR(60),
  TIPO_SERVICO_OS  CHAR(1),
  CONSTRAINT PK_OFI_TIPO_SERVICO PRIMARY KEY (EMPRESA, REVENDA, TIPO_SERVICO)
);

-- S: the revision falls due by whichever comes first, time or kilometres; N: by time only.
ALTER TABLE OFI_REVISAO_SERVICO ADD CONSIDERA_CLASSIFICAO_VEICULO CHAR(1);

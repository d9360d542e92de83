-- Identifiers of the export periods, their movements, files, snapshots and change log: one
-- sequence per table, so that two workstations saving at once never take the same ID. On a
-- database whose tables already hold rows the program moves each sequence past the largest ID
-- of its table at its first draw.
CREATE SEQUENCE GEN_GER_PERIODO;
CREATE SEQUENCE GEN_GER_PERIODO_MOVIMENTACAO;
CREATE SEQUENCE GEN_GER_PERIODO_MOV_ARQ;
CREATE SEQUENCE GEN_GER_PERIODO_MOV_CONFTELA;
CREATE SEQUENCE GEN_GER_PERIODO_MOV_LOG;

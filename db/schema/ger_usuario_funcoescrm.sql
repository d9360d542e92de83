-- Most visits a salesperson makes in a full working day.
ALTER TABLE GER_USUARIO ADD QTD_VISITAS_DIA INTEGER;

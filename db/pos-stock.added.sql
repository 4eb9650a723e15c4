-- Columns added to the stock tables after their first release.
ALTER TABLE LOTES ADD ID INTEGER;
ALTER TABLE LOTEMOVBAIXA ADD ID_LOTE INTEGER;

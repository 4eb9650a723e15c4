-- Columns added to the synchroniser's registers after their first release.

ALTER TABLE CIDADES ADD ALIQIRRF DOUBLE PRECISION;
ALTER TABLE CIDADES ADD ALIQIRRFPROD DOUBLE PRECISION;

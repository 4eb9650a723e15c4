-- Columns the upload payloads read that older databases may lack.

-- The card authorisation of a receivable and the agreement it belongs to.
ALTER TABLE DOCUREC ADD CODAUTORIZACAO VARCHAR(30);
ALTER TABLE DOCUREC ADD DOCTOAUTORIZACAO VARCHAR(30);
ALTER TABLE DOCUREC ADD CODVINCULO VARCHAR(6);

-- The serial number of a CF-e SAT line.
ALTER TABLE CFESATI ADD NUMSERIE VARCHAR(30);

-- Columns the synchroniser reads that older databases may lack.

-- 1 when the branch uses the checkout program; the engine reads false when the column is absent.
ALTER TABLE FILIAIS ADD UTILIZAMIRVANOCHECKOUT INTEGER;

-- The lock an exchange takes on the sold item it takes from: two stations exchanging the same item
-- one after the other, the second reads the quantity left after the first. Locking a row takes the
-- right to change it; a user who saves exchanges may only read the sales' items, so the rows are
-- locked through this procedure, which alone holds that right and changes nothing.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE SP_TRAVA_ITEM_TROCA (
  PCODEMPRESA VARCHAR(3), PTIPOPEDIDO VARCHAR(2), PCODPEDIDO VARCHAR(15), PCODPROD VARCHAR(20), PCODGRADE VARCHAR(4))
AS
  DECLARE VARIABLE VCODPROD VARCHAR(20);
BEGIN
  FOR SELECT CODPROD FROM PEDIDOI WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO
      AND CODPEDIDO = :PCODPEDIDO AND CODPROD = :PCODPROD AND CODGRADE = :PCODGRADE WITH LOCK INTO :VCODPROD DO
  BEGIN
  END
END^

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'SP_TRAVA_ITEM_TROCA' AND RDB$USER_TYPE = 5
      AND RDB$RELATION_NAME = 'PEDIDOI' AND RDB$PRIVILEGE = 'U')) THEN
    EXECUTE STATEMENT 'GRANT UPDATE ON PEDIDOI TO PROCEDURE SP_TRAVA_ITEM_TROCA';
END^
SET TERM ; ^

-- What keeps two synchronisation cycles on one database from storing one web record twice, for
-- databases made before it: the cycle's lock table, and a unique index on each web id that finds a
-- row (sellers, payment conditions, kits, promotions; the shop's own rows, with no web id, hold NULL,
-- 0 or an empty text and stay free).
-- Where earlier cycles already stored a web id twice, the row with the lowest code keeps it and
-- the others lose it, so that the index can be made; the rows themselves stay, as sales name them.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TRAVASINCJAVA')) THEN
    EXECUTE STATEMENT 'CREATE TABLE TRAVASINCJAVA (ID INTEGER NOT NULL PRIMARY KEY, INICIO TIMESTAMP)';
END^
SET TERM ; ^

-- Each fix runs only while its index is missing: once the index is there no web id can be doubled,
-- and a run on a database up to date writes nothing (a user who may only read it upgrades it too).
-- Each row that loses its web id is named: the block leaves one line per row in the transaction's
-- context (MVDB_ACERTOS, the count; MVDB_ACERTO_n, the lines), which mvdb upgrade prints.
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE VARIABLE TABELA VARCHAR(31);
  DECLARE VARIABLE CHAVE VARCHAR(31);
  DECLARE VARIABLE COLUNA VARCHAR(31);
  DECLARE VARIABLE TEXTO INTEGER;
  DECLARE VARIABLE VALOR VARCHAR(100);
  DECLARE VARIABLE OUTRO VARCHAR(100);
  DECLARE VARIABLE CODIGO VARCHAR(40);
  DECLARE VARIABLE WEB VARCHAR(40);
  DECLARE VARIABLE DONO VARCHAR(40);
  DECLARE VARIABLE N INTEGER;
  DECLARE VARIABLE X INTEGER;
BEGIN
  FOR SELECT TRIM(T), TRIM(K), TRIM(C), E FROM (
        SELECT 'VENDEND' AS T, 'CODVENDEDOR' AS K, 'COD_VENDEDOR_JAVA' AS C, 0 AS E, 'UK_VENDEND_WEB' AS I
          FROM RDB$DATABASE
        UNION ALL SELECT 'CONDPAG', 'CODPRAZO', 'COD_CONDPAG_JAVA', 1, 'UK_CONDPAG_WEB' FROM RDB$DATABASE
        UNION ALL SELECT 'KITCAB', 'ID_KIT', 'IDKITJAVA', 0, 'UK_KITCAB_WEB' FROM RDB$DATABASE
        UNION ALL SELECT 'PROMOCAOPRODUTO', 'CODPROMOCAO', 'IDPROMOCAOJAVA', 0, 'UK_PROMOCAOPRODUTO_WEB'
          FROM RDB$DATABASE) L
      WHERE NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = L.I)
      INTO :TABELA, :CHAVE, :COLUNA, :TEXTO DO
  BEGIN
    -- The shop's own rows (no web id: NULL, 0, or for a text an empty one) stay free.
    VALOR = IIF(TEXTO = 1, 'TRIM(V.' || COLUNA || ')', 'V.' || COLUNA);
    OUTRO = IIF(TEXTO = 1, 'TRIM(O.' || COLUNA || ')', 'O.' || COLUNA);
    FOR EXECUTE STATEMENT 'SELECT V.' || CHAVE || ', ' || VALOR || ', (SELECT MIN(O.' || CHAVE || ') FROM ' || TABELA
        || ' O WHERE ' || OUTRO || ' = ' || VALOR || ') FROM ' || TABELA || ' V WHERE '
        || IIF(TEXTO = 1, 'COALESCE(' || VALOR || ', '''') <> ''''', 'COALESCE(' || VALOR || ', 0) <> 0')
        || ' AND EXISTS(SELECT 1 FROM ' || TABELA || ' O WHERE ' || OUTRO || ' = ' || VALOR || ' AND O.' || CHAVE
        || ' < V.' || CHAVE || ') ORDER BY 1'
        INTO :CODIGO, :WEB, :DONO DO
    BEGIN
      EXECUTE STATEMENT ('UPDATE ' || TABELA || ' SET ' || COLUNA || ' = NULL WHERE ' || CHAVE || ' = ?') (:CODIGO);
      N = COALESCE(CAST(RDB$GET_CONTEXT('USER_TRANSACTION', 'MVDB_ACERTOS') AS INTEGER), 0) + 1;
      X = RDB$SET_CONTEXT('USER_TRANSACTION', 'MVDB_ACERTOS', N);
      X = RDB$SET_CONTEXT('USER_TRANSACTION', 'MVDB_ACERTO_' || N, TABELA || ' ' || CHAVE || ' ' || CODIGO || ': '
        || COLUNA || ' ' || WEB || ' retirado, repetido (fica com ' || CHAVE || ' ' || DONO || ')');
    END
  END
END^
SET TERM ; ^

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UK_VENDEND_WEB')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UK_VENDEND_WEB ON VENDEND COMPUTED BY (NULLIF(COD_VENDEDOR_JAVA, 0))';
  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UK_CONDPAG_WEB')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UK_CONDPAG_WEB ON CONDPAG COMPUTED BY (NULLIF(TRIM(COD_CONDPAG_JAVA), ''''))';
  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UK_KITCAB_WEB')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UK_KITCAB_WEB ON KITCAB COMPUTED BY (NULLIF(IDKITJAVA, 0))';
  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UK_PROMOCAOPRODUTO_WEB')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UK_PROMOCAOPRODUTO_WEB ON PROMOCAOPRODUTO COMPUTED BY (NULLIF(IDPROMOCAOJAVA, 0))';
END^
SET TERM ; ^

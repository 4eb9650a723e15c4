-- Lot movements of point-of-sale sales (the till's counterpart of LOTEMOVBAIXA) and the ANVISA
-- columns of the product that the lot texts of fiscal documents read.
CREATE TABLE MVLOTES (
  CODEMPRESA             VARCHAR(3) NOT NULL,
  TIPOMOV                VARCHAR(2) NOT NULL,
  DOCUMENTO              VARCHAR(15) NOT NULL,
  CODPROD                VARCHAR(20) NOT NULL,
  CODLOTE                VARCHAR(20) NOT NULL,
  ID_ITEM                INTEGER DEFAULT 0 NOT NULL,
  CODCLIENTE             VARCHAR(6),
  DT_MOVIMENTO           DATE,
  QUANTIDADE             DOUBLE PRECISION DEFAULT 0,
  DOCTOORIG              VARCHAR(15),
  DT_FABRICACAO          DATE,
  DT_VALIDADE            DATE,
  PRIMARY KEY (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, ID_ITEM)
);

ALTER TABLE PRODUTO ADD ISENTOANVISA SMALLINT;
ALTER TABLE PRODUTO ADD MOTIVOISENTOANVISA VARCHAR(255);

-- Lots are looked up by product and lot code (the register's key starts with the supplier's
-- document).
CREATE INDEX IX_LOTES_PRODUTO_LOTE ON LOTES (CODPROD, CODLOTE);

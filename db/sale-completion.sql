-- Completing an electronic-document sale at the till: the SAT session generator of each till,
-- the receivables liquidation order and the liquidation sequence, and the exchange coupons a
-- sale prints. Tables other areas make are extended in sale-completion.added.sql.

-- Session numbers of the SAT or MF-e device of till 0001 (one generator per till, named with the
-- till's number on 4 digits; installations create the others).
CREATE GENERATOR G_SAT_COD_SESSAO_PDV0001;

-- Liquidation order of receivables settled at the till, and the liquidation rows' sequence.
CREATE GENERATOR G_ORDEMLIQRECEBER;
CREATE GENERATOR G_ENCELIQ;

-- Exchange coupons printed with a sale: their number, the coupon they came with and how long
-- they are valid.
CREATE TABLE CUPOMTROCA (
  CODEMPRESA     VARCHAR(3) NOT NULL,
  NUMCUPOMTROCA  VARCHAR(20) NOT NULL,
  PDV            VARCHAR(4),
  CUPOM          VARCHAR(20),
  VALIDADE       DATE,
  DEVOLVIDO      INTEGER DEFAULT 0,
  PRIMARY KEY (CODEMPRESA, NUMCUPOMTROCA)
);

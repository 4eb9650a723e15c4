-- Numbers of the DAV family per branch: DAVs, quotes and billed DAVs draw "yyyy" + nine digits
-- from GEN_DAV + branch; pre-sales and orders ten digits from GEN_PREVENDA + branch.
CREATE GENERATOR GEN_DAV001;
CREATE GENERATOR GEN_PREVENDA001;

-- Trade-ins: used products (with their serial numbers) taken in part payment of a new product
-- of an order; billing cancellation reverses their movements with the order's.
CREATE TABLE CTPERMU (
  CODEMPRESA    VARCHAR(3) NOT NULL,
  TIPOPEDIDO    VARCHAR(3) NOT NULL,
  CODPEDIDO     VARCHAR(20) NOT NULL,
  CODPRODNOVO   VARCHAR(20) NOT NULL,
  CODPRODUSADO  VARCHAR(20) NOT NULL,
  NUMSERIE      VARCHAR(30) NOT NULL,
  PRIMARY KEY (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPRODNOVO, CODPRODUSADO, NUMSERIE)
);

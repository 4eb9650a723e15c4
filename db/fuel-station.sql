-- Fuel station and till extras: sellers' shifts and their expenses, tanks, customers' promotional
-- prices, advance vouchers, freight letters, change cheques, mobile-operator promotions, the web
-- parameters of the operator plans, and popular-pharmacy prescriptions. Nozzles and fuellings
-- (BOMBAS, MVABAST) come from other areas; their columns used here are in fuel-station.added.sql.

CREATE TABLE TURNOS (
  CODTURNO                VARCHAR(2) NOT NULL PRIMARY KEY,
  DESCRICAO               VARCHAR(20)
);

CREATE TABLE MVTURNO (
  CONTROLE                VARCHAR(15) NOT NULL PRIMARY KEY,
  CODEMPRESA              VARCHAR(3),
  CODTURNO                VARCHAR(2),
  CODVENDEDOR             VARCHAR(6),
  DTMOVIMENTO             DATE,
  HRABERTURA              VARCHAR(8),
  DTTERMINO               DATE,
  HRTERMINO               VARCHAR(8),
  STATUS                  VARCHAR(1)
);
CREATE INDEX MVTURNO_VENDEDOR ON MVTURNO (CODVENDEDOR);

CREATE TABLE HISTPAD (
  CODHISTORICO            VARCHAR(4) NOT NULL PRIMARY KEY,
  DESCRICAO               VARCHAR(60)
);

CREATE TABLE MVLANCDESP (
  NUMORD                  VARCHAR(15) NOT NULL PRIMARY KEY,
  CODEMPRESA              VARCHAR(3),
  CONTROLE                VARCHAR(15),
  CODVENDEDOR             VARCHAR(6),
  CONTACX                 VARCHAR(10),
  HISTORICO               VARCHAR(100),
  DTMOVIMENTO             DATE,
  CODFORMA                VARCHAR(3),
  MAQUINA                 VARCHAR(10),
  VALOR                   DOUBLE PRECISION,
  CODTURNO                VARCHAR(2),
  VLRDINHEIRO             DOUBLE PRECISION,
  VLRCHTROCO              DOUBLE PRECISION
);

CREATE TABLE TANQUES (
  CODEMPRESA              VARCHAR(3) NOT NULL,
  CODTANQUE               VARCHAR(3) NOT NULL,
  DESCRICAO               VARCHAR(60),
  CODPROD                 VARCHAR(20),
  PRIMARY KEY (CODEMPRESA, CODTANQUE)
);

CREATE TABLE CLIENTEPROM (
  CODCLIENTE              VARCHAR(8) NOT NULL,
  CODPROD                 VARCHAR(20) NOT NULL,
  CODGRADE                VARCHAR(4) NOT NULL,
  PRECOPROM               DOUBLE PRECISION,
  QUANTMAX                DOUBLE PRECISION,
  VALORMAX                DOUBLE PRECISION,
  PRIMARY KEY (CODCLIENTE, CODPROD, CODGRADE)
);

CREATE TABLE MVLANCVALE (
  CODDOCTO                VARCHAR(8) NOT NULL PRIMARY KEY,
  CODEMPRESA              VARCHAR(3),
  CONTROLE                VARCHAR(15),
  CODVENDEDOR             VARCHAR(6),
  CODCLIENTE              VARCHAR(8),
  DTMOVIMENTO             DATE,
  MAQUINA                 VARCHAR(10),
  VALOR                   DOUBLE PRECISION,
  CODTURNO                VARCHAR(2)
);

-- A freight letter is used once: company, document and customer are its key.
CREATE TABLE MVCARTAFRETE (
  CODEMPRESA              VARCHAR(3) NOT NULL,
  NUMDOCUMENTO            VARCHAR(20) NOT NULL,
  CODCLIENTE              VARCHAR(8) NOT NULL,
  DTMOVIMENTO             DATE,
  VLRCARTAFRETE           DOUBLE PRECISION,
  VLRUTILIZADO            DOUBLE PRECISION,
  NOMEFUNCCLIE            VARCHAR(60),
  PDV                     VARCHAR(4),
  CUPOM                   VARCHAR(9),
  NUMDOCORIG              VARCHAR(20),
  TRANSPORTADORA          VARCHAR(60),
  PRIMARY KEY (CODEMPRESA, NUMDOCUMENTO, CODCLIENTE)
);

CREATE TABLE CHEQUETROCO (
  CODEMPRESA              VARCHAR(3) NOT NULL,
  CODBANCO                VARCHAR(4) NOT NULL,
  CODAGENCIA              VARCHAR(10) NOT NULL,
  CONTA                   VARCHAR(20) NOT NULL,
  NUMCHEQUE               VARCHAR(10) NOT NULL,
  DTCADASTRO              DATE,
  EMITIDO                 VARCHAR(1),
  VENCIMENTO              DATE,
  CODTURNO                VARCHAR(2),
  VLRCHEQUE               DOUBLE PRECISION,
  CONTROLE                VARCHAR(15),
  PDV                     VARCHAR(4),
  CUPOM                   VARCHAR(9),
  SERIE                   VARCHAR(3),
  NUMNF                   VARCHAR(9),
  PRIMARY KEY (CODEMPRESA, CODBANCO, CODAGENCIA, CONTA, NUMCHEQUE)
);

CREATE TABLE PROMOCAOCLARO (
  CODPROMO                INTEGER NOT NULL PRIMARY KEY,
  DESCPROMO               VARCHAR(60),
  DATAINICIAL             DATE,
  DATAFINAL               DATE,
  PROMOCAOPOC             VARCHAR(1),
  SEGUNDOPRODUTOCUSTOZERO VARCHAR(1),
  DDDPROMOCAO             VARCHAR(3)
);

CREATE TABLE PARAWEB2 (
  EXIBECLAROTESTE         VARCHAR(1)
);

CREATE TABLE FARMACIAPOPULARC (
  CODEMPRESA              VARCHAR(3) NOT NULL,
  PDV                     VARCHAR(4) NOT NULL,
  CUPOM                   VARCHAR(9) NOT NULL,
  DATAPRESCRICAO          DATE,
  CPFPACIENTE             VARCHAR(14),
  CRMMEDICO               VARCHAR(20),
  UF                      VARCHAR(2),
  NUMEROAUTORIZACAO       VARCHAR(40),
  NOMEPACIENTE            VARCHAR(60),
  CANCELADO               VARCHAR(1),
  PRIMARY KEY (CODEMPRESA, PDV, CUPOM)
);

CREATE TABLE FARMACIAPOPULARI (
  CODEMPRESA              VARCHAR(3) NOT NULL,
  PDV                     VARCHAR(4) NOT NULL,
  CUPOM                   VARCHAR(9) NOT NULL,
  ITEM                    VARCHAR(3) NOT NULL,
  CODPROD                 VARCHAR(20),
  CODGRADE                VARCHAR(4),
  QUANTIDADEAUTORIZADA    INTEGER,
  POSOLOGIA               INTEGER,
  PARCELAMS               DOUBLE PRECISION,
  PARCELAPACIENTE         DOUBLE PRECISION,
  PRIMARY KEY (CODEMPRESA, PDV, CUPOM, ITEM)
);

CREATE GENERATOR GEN_CODSOLICITACAO;
-- The row id of a fuelling (MVABAST.ID), drawn by the trigger of fuel-station.added.sql.
CREATE GENERATOR GEN_MVABAST_ID;

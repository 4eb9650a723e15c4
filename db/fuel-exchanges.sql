-- Fuel installation and integrity records, customer plates and holidays, and the small registers
-- of card payments: pumps and their seals, closing totaliser readings of a shift, recorded
-- totaliser gaps, the mirrors of fuellings and of electronic-board substitutions, customer
-- vehicle plates, promotion protocols of mobile operators, holidays and card acquirers.
-- Tanks (TANQUES), nozzles (BOMBAS) and fuellings (MVABAST) come from other areas; the columns
-- read here are in fuel-exchanges.added.sql.

CREATE TABLE BOMBAS_C (
  CODEMPRESA              VARCHAR(3) NOT NULL,
  CODBOMBA                VARCHAR(2) NOT NULL,
  NUMSERIE                VARCHAR(30),
  NOMEFABRICANTE          VARCHAR(60),
  MODELO                  VARCHAR(30),
  PRIMARY KEY (CODEMPRESA, CODBOMBA)
);

CREATE TABLE BOMBAS_LACRE (
  CODEMPRESA              VARCHAR(3) NOT NULL,
  CODBOMBA                VARCHAR(2) NOT NULL,
  NUMERO_LACRE            VARCHAR(20) NOT NULL,
  DATA                    DATE,
  PRIMARY KEY (CODEMPRESA, CODBOMBA, NUMERO_LACRE)
);

CREATE TABLE MVENCERRANTES (
  CODEMPRESA              VARCHAR(3) NOT NULL,
  CODTURNO                VARCHAR(15) NOT NULL,
  CODBICO                 VARCHAR(10) NOT NULL,
  DATALEITURA             TIMESTAMP NOT NULL,
  ENCERRANTEINI           DOUBLE PRECISION,
  ENCERRANTEFIM           DOUBLE PRECISION
);
CREATE INDEX MVENCERRANTES_BICO ON MVENCERRANTES (CODEMPRESA, CODTURNO, CODBICO);

CREATE TABLE DESCONTINUIDADE_ENCERRANTE (
  CODDESCONTINUIDADE      INTEGER NOT NULL PRIMARY KEY,
  CODEMPRESA              VARCHAR(3),
  CODBOMBA                VARCHAR(2),
  CODBICO                 VARCHAR(2),
  SEQUENCIA               INTEGER,
  DATA                    DATE,
  HORA                    VARCHAR(8),
  ENCERRANTEINICIAL       DOUBLE PRECISION,
  ENCERRANTEFINAL         DOUBLE PRECISION,
  VARIACAO                DOUBLE PRECISION,
  MOTIVO                  BLOB SUB_TYPE 1 SEGMENT SIZE 80,
  JUSTIFICATIVA           BLOB SUB_TYPE 1 SEGMENT SIZE 80,
  MEDIDAS                 BLOB SUB_TYPE 1 SEGMENT SIZE 80
);
CREATE INDEX DESCONTINUIDADE_BICO ON DESCONTINUIDADE_ENCERRANTE (CODBOMBA, CODBICO, SEQUENCIA);

-- A fuelling is known by its day, time and nozzle.
CREATE TABLE ESPELHOMVABAST (
  DATA                    DATE NOT NULL,
  HORA                    VARCHAR(8) NOT NULL,
  CODBICO                 VARCHAR(10) NOT NULL,
  MD5                     VARCHAR(32)
);
CREATE INDEX ESPELHOMVABAST_CHAVE ON ESPELHOMVABAST (DATA, HORA, CODBICO);

CREATE TABLE ESPELHO_SUBST_PLACA_ELETRONICA (
  CODSUBSTITUICAO         INTEGER NOT NULL,
  MD5                     VARCHAR(32)
);
CREATE INDEX ESPELHO_SUBST_PLACA_CHAVE ON ESPELHO_SUBST_PLACA_ELETRONICA (CODSUBSTITUICAO);

CREATE TABLE CLIENTEPLACA (
  CODCLIENTE              VARCHAR(8) NOT NULL,
  PLACA                   VARCHAR(10) NOT NULL,
  VEICULO                 VARCHAR(60),
  PRIMARY KEY (CODCLIENTE, PLACA)
);

CREATE TABLE CONV_PROM_OPERADORA (
  PROTOCOLO               VARCHAR(40) NOT NULL PRIMARY KEY,
  DESCRICAO               VARCHAR(60)
);

-- Holidays by day and month ("dd/mm").
CREATE TABLE FERIADOS (
  DATA                    VARCHAR(5) NOT NULL PRIMARY KEY,
  DESCRICAO               VARCHAR(60)
);

CREATE TABLE OPERADORASADQUIRENTES (
  ID                      INTEGER NOT NULL PRIMARY KEY,
  DESCRICAO               VARCHAR(60)
);

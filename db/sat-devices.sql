-- The CF-e SAT and MF-e devices: every checked answer of a SAT function (LOGFUNCOESSAT) and the
-- CF-e number of each till (NUMEROSAT).
CREATE TABLE LOGFUNCOESSAT (
  CODEMPRESA                       VARCHAR(3),
  PDV                              VARCHAR(4),
  NUMEROSERIE                      VARCHAR(20),
  NUMSESSAO                        VARCHAR(20),
  DATA                             DATE,
  NOMEFUNCAO                       VARCHAR(60),
  HORA                             VARCHAR(12),
  RETORNO_SAT                      BLOB SUB_TYPE 1
);

CREATE TABLE NUMEROSAT (
  CODEMPRESA                       VARCHAR(3) NOT NULL,
  NUMEROSERIE                      VARCHAR(20) NOT NULL,
  PDV                              VARCHAR(4) NOT NULL,
  NUMSAT                           INTEGER,
  CONSTRAINT PK_NUMEROSAT PRIMARY KEY (CODEMPRESA, NUMEROSERIE, PDV)
);

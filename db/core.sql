-- Core services: audit rows and the cash registers the user business object asks about.

CREATE TABLE MOVLOG (
  NOMETAB     VARCHAR(40),
  CHAVE       VARCHAR(100),
  ACAO        VARCHAR(20),
  USUARIO     VARCHAR(20),
  DATA        DATE,
  HORA        VARCHAR(8),
  SISTEMA     VARCHAR(20),
  OBSERVACAO  VARCHAR(1000)
);

-- A register is open while DATAFECHAMENTO is null.
CREATE TABLE ABERTURACAIXA (
  CODEMPRESA      VARCHAR(3) NOT NULL,
  USUARIO         VARCHAR(20) NOT NULL,
  DATAABERTURA    DATE NOT NULL,
  CODTURNO        VARCHAR(3),
  DATAFECHAMENTO  DATE
);

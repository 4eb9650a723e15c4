-- The installation's versions header and its available module versions (self-update, update
-- service client). SQL dialect 1, character set WIN1252. Both tables are optional for the programs.

CREATE TABLE VERSOESCAB (
  CAMINHOVERSOES             VARCHAR(255),
  CAMINHOVALIDO              INTEGER,
  NOMESERVIDOR               VARCHAR(60),
  USAATUALIZADORONLINE       CHAR(1),
  USUARIOSATUALIZAVERSAO     VARCHAR(500),
  DT_AGENDAMENTO             DATE,
  HR_AGENDAMENTO             VARCHAR(5),
  USUARIOAGENDOUATUALIZACAO  VARCHAR(30),
  DATARECUSAATUALIZACAO      DATE,
  VERSAORECUSAATUALIZACAO    VARCHAR(30)
);

CREATE TABLE VERSOESITEM (
  CODSISTEMA  VARCHAR(4) NOT NULL,
  VERSAO      VARCHAR(30)
);

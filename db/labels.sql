-- Label layouts: one row per layout of any kind ("P" products, "V" salespeople, and the kinds of
-- the customer and supplier selections); codes are unique across kinds. COMANDO is the SELECT that
-- reads the printed fields, in the exact text the layout screen builds and reads back.
CREATE TABLE CONFIGETIQUETA (
  CODETIQ             VARCHAR(3) NOT NULL PRIMARY KEY,
  NOME                VARCHAR(15),
  COMANDO             VARCHAR(8000),
  MARGEMLATERAL       NUMERIC(9,2),
  MARGEMSUPERIOR      NUMERIC(9,2),
  LARGURA             NUMERIC(9,3),
  ALTURA              NUMERIC(9,3),
  LINHA               INTEGER,
  COLUNA              INTEGER,
  MASCARA             VARCHAR(15),
  FONTE               INTEGER,
  TAMANHOTEXTO        INTEGER,
  LARGURACODBARRA     NUMERIC(9,3),
  ALTURACODBARRA      NUMERIC(9,3),
  USACODBARRA         CHAR(1),
  CAMPOUSACODBARRA    INTEGER,
  NEGRITOCODBARRA     CHAR(1),
  ITALICOCODBARRA     CHAR(1),
  USAROTULO           CHAR(1),
  ROTULO              VARCHAR(40),
  MODELO              INTEGER,
  TABELA              VARCHAR(1),
  ATENDERDECRETO5903  CHAR(1)
);

-- Print settings of one field of one layout.
CREATE TABLE CONFIGETIQUETACAMPOS (
  CODETIQ         VARCHAR(3) NOT NULL,
  CAMPO           VARCHAR(60) NOT NULL,
  MASCARA         VARCHAR(30),
  ALINHAMENTO     CHAR(1),
  TAMANHOFONTE    INTEGER,
  ROTULO          VARCHAR(40),
  ESPSUPERIOR     NUMERIC(9,2),
  NAOQUEBRALINHA  CHAR(1),
  CODIFICACAO     VARCHAR(12),
  NEGRITO         CHAR(1),
  ITALICO         CHAR(1),
  PRIMARY KEY (CODETIQ, CAMPO)
);

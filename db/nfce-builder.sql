-- NFC-e builder and issuing run: the web-service addresses (QR-code and consult URLs too) and
-- schema files of the NFC-e, and the voided number ranges of the till's series.

-- Web-service address per state, service type ("1" status ... "6" query by key, "Q" QR code,
-- "C" consult URL), environment and layout version.
CREATE TABLE PARANFCEWS (
  UFWS       VARCHAR(2) NOT NULL,
  TIPOWS     VARCHAR(2) NOT NULL,
  TIPOAMB    VARCHAR(1) NOT NULL,
  VERSAOXML  VARCHAR(10) NOT NULL,
  URLWS      VARCHAR(500),
  CONSTRAINT PK_PARANFCEWS PRIMARY KEY (UFWS, TIPOWS, TIPOAMB, VERSAOXML)
);

-- Schema files of a kind ("NFC" the note, "CAN" the cancellation event) and layout version, in
-- the order they are loaded.
CREATE TABLE PARANFCEXSD (
  TIPOARQUIVO  VARCHAR(10) NOT NULL,
  VERSAOXML    VARCHAR(10) NOT NULL,
  NOMEARQUIVO  VARCHAR(100) NOT NULL,
  ORDEM        INTEGER,
  CONSTRAINT PK_PARANFCEXSD PRIMARY KEY (TIPOARQUIVO, VERSAOXML, NOMEARQUIVO)
);

-- Number ranges of a series voided at the tax authority.
CREATE TABLE INUTILIZACAONFCE (
  ID             INTEGER NOT NULL,
  CODEMPRESA     VARCHAR(3),
  SERIE          VARCHAR(3),
  LIMITEINICIAL  INTEGER,
  LIMITEFINAL    INTEGER,
  DATA           DATE,
  MOTIVO         VARCHAR(255),
  PROTOCOLO      VARCHAR(60),
  CONSTRAINT PK_INUTILIZACAONFCE PRIMARY KEY (ID)
);
CREATE INDEX IDX_INUTILIZACAONFCE_SERIE ON INUTILIZACAONFCE (SERIE, LIMITEINICIAL);

-- Last NFC-e emission the tax authority accepted, for the check of the computer's clock; one
-- row with ID 1.
CREATE TABLE FUSOHORARIO (
  ID INTEGER NOT NULL,
  FUSOHORARIO VARCHAR(10),
  DATA DATE,
  ULTIMADATA_SEFAZ DATE,
  ULTIMAHORA_SEFAZ VARCHAR(8),
  CONSTRAINT PK_FUSOHORARIO PRIMARY KEY (ID)
);

-- What the print-parameter window of a manual invoice's certificate or
-- permit reads of the company's sales parameters: the series, temperature
-- and copies it proposes, and whether the user types the SIF number (1).
ALTER TABLE KORVA_VEN.PARAMETROS ADD (
  SERIE_CERTIFICADO    VARCHAR2(3),
  GRAUS_CERTIFICADO    VARCHAR2(10),
  VIAS_CERTIFICADO     NUMBER(3),
  INFORMAR_NUMERO_SIF  NUMBER(1)
);

-- Reference host schema, one text for both backends: written once here and made concrete
-- per backend when applied (BLOB becomes BYTEA on PostgreSQL; on SQLite a sequence is a row
-- of SCHEMA.SEQUENCIA and an index is named inside its schema).

-- Session, configuration, rights, audit -------------------------------------------------

CREATE TABLE KORVA.CONFIG_KORVA (
    EMPRESA_PADRAO INTEGER,
    GERA_LOG_ALTERACAO VARCHAR(1) DEFAULT 'N'
);

-- Key lists: each session sees only its own rows, through the view KORVA.CLAUSULA_IN.
CREATE TABLE KORVA.CLAUSULA_IN_DADOS (
    SESSAO VARCHAR(40) NOT NULL,
    CHAVE INTEGER NOT NULL,
    NUMERO NUMERIC(20,6),
    DATA TIMESTAMP,
    CARACTER VARCHAR(4000)
);
CREATE INDEX IX_CLAUSULA_IN_SESSAO ON KORVA.CLAUSULA_IN_DADOS (SESSAO, CHAVE);

-- Returns -------------------------------------------------------------------------------

CREATE SEQUENCE KORVA_FIN.SQ_ARQUIVO_RETORNO;

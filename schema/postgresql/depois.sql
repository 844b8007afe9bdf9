-- Session routines of the host (company, language settings), key lists, rights of the role.

CREATE OR REPLACE FUNCTION korva.pkg_korva_set_empresa(p_empresa numeric) RETURNS void
LANGUAGE sql AS $$
    SELECT set_config('korva.empresa', COALESCE(p_empresa, 0)::text, false);
$$;

CREATE OR REPLACE FUNCTION korva.pkg_korva_get_empresa() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT COALESCE(NULLIF(current_setting('korva.empresa', true), ''), '0')::numeric::integer;
$$;

CREATE OR REPLACE FUNCTION korva.set_nls_parameters() RETURNS void
LANGUAGE sql AS $$
    SELECT set_config('DateStyle', 'ISO, DMY', false);
    SELECT set_config('lc_monetary', 'C', false);
$$;

ALTER TABLE korva.clausula_in_dados
    ALTER COLUMN sessao SET DEFAULT current_setting('korva.sessao', true);
CREATE VIEW korva.clausula_in AS
    SELECT chave, numero, data, caracter FROM korva.clausula_in_dados
    WHERE sessao = current_setting('korva.sessao', true);

-- Audit rows take their key from the database.
CREATE SEQUENCE korva.sq_log_korva;
ALTER TABLE korva.log_korva ALTER COLUMN id_log_korva SET DEFAULT nextval('korva.sq_log_korva');

-- Small helpers of the routines below -------------------------------------------------

CREATE OR REPLACE FUNCTION korva.fn_digitos(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT regexp_replace(COALESCE(p_texto, ''), '[^0-9]', '', 'g');
$$;

-- Zeros on the left up to p_largura; a longer text is kept whole.
CREATE OR REPLACE FUNCTION korva.fn_zeros(p_texto text, p_largura integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT lpad(p_texto, greatest(p_largura, length(p_texto)), '0');
$$;

-- A code held as a number, as the digits of its whole part.
CREATE OR REPLACE FUNCTION korva.fn_inteiro_texto(p_numero numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT COALESCE(trunc(p_numero)::bigint::text, '');
$$;

-- Sum of the digits times the weights, the first weight on the rightmost digit, the
-- weights repeating as the digits go on.
CREATE OR REPLACE FUNCTION korva.fn_soma_pesos(p_digitos text, p_pesos integer[]) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    soma integer := 0;
    j integer := 1;
    n integer := array_length(p_pesos, 1);
BEGIN
    FOR i IN REVERSE length(p_digitos)..1 LOOP
        soma := soma + substr(p_digitos, i, 1)::integer * p_pesos[j];
        j := j % n + 1;
    END LOOP;
    RETURN soma;
END $$;

-- Modulo 11, weights 2 to 9 from the right; remainders 0 and 1 give 0, others 11 - remainder.
CREATE OR REPLACE FUNCTION korva.fn_dv11(p_digitos text, p_pesos integer[]) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN r < 2 THEN '0' ELSE (11 - r)::text END
    FROM (SELECT korva.fn_soma_pesos(p_digitos, p_pesos) % 11 AS r) s;
$$;

-- A money amount written as text, either "1234.56" or "1.234,56"; anything else counts 0.
-- The stored number zero-filled to p_largura followed by its modulo-11 digit; null without
-- digits. The plain case of most banks' printed numbers.
CREATE OR REPLACE FUNCTION korva.fn_numero_dv11(p_numero text, p_largura integer, p_pesos integer[])
RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN n = '' THEN NULL
                ELSE korva.fn_zeros(n, p_largura) || korva.fn_dv11(korva.fn_zeros(n, p_largura), p_pesos) END
    FROM (SELECT korva.fn_digitos(p_numero) AS n) s;
$$;

CREATE OR REPLACE FUNCTION korva.fn_valor_texto(p_texto text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    s text := btrim(COALESCE(p_texto, ''));
BEGIN
    IF position(',' in s) > 0 THEN
        s := replace(replace(s, '.', ''), ',', '.');
    END IF;
    IF s ~ '^-?[0-9]+(\.[0-9]+)?$' THEN
        RETURN s::numeric;
    END IF;
    RETURN 0;
END $$;

-- Host routines ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION korva.so_numero(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT NULLIF(regexp_replace(p_texto, '[^0-9]', '', 'g'), '');
$$;

-- Rights of the session's login user (KORVA.PERMISSAO_USUARIO): 1 = not allowed.
CREATE OR REPLACE FUNCTION korva.pkg_korva_get_no_insert() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT COALESCE(MAX(p.no_insert), 0) FROM korva.permissao_usuario p
    WHERE upper(p.usuario) = upper(session_user::text);
$$;

CREATE OR REPLACE FUNCTION korva.pkg_korva_get_no_update() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT COALESCE(MAX(p.no_update), 0) FROM korva.permissao_usuario p
    WHERE upper(p.usuario) = upper(session_user::text);
$$;

CREATE OR REPLACE FUNCTION korva.pkg_korva_get_no_delete() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT COALESCE(MAX(p.no_delete), 0) FROM korva.permissao_usuario p
    WHERE upper(p.usuario) = upper(session_user::text);
$$;

-- Printed bank numbers (KORVA_FIN.PKG_REMESSA). Each takes the stored number as text and
-- gives the number the bank prints, zero-filled, with its check digit; null when the stored
-- number has no digit. Codes held as numbers in the ledger (agency, post, beneficiary) are
-- numeric arguments; wallets and numbers are text. The SQLite twins are in
-- src/frame/rotinas_host_sqlite.cpp and must give the same results.

-- 11 digits and the digit of modulo 11, weights 2 to 7, over wallet (2) and number (11);
-- remainder 0 gives 0, remainder 1 gives P.
CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_bradesco(p_carteira text, p_numero text)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    n text := korva.fn_digitos(p_numero);
    r integer;
BEGIN
    IF n = '' THEN RETURN NULL; END IF;
    n := korva.fn_zeros(n, 11);
    r := korva.fn_soma_pesos(korva.fn_zeros(korva.fn_digitos(p_carteira), 2) || n,
                             ARRAY[2, 3, 4, 5, 6, 7]) % 11;
    RETURN n || CASE r WHEN 0 THEN '0' WHEN 1 THEN 'P' ELSE (11 - r)::text END;
END $$;

-- Agreements of 7 digits: the 17-digit number, no check digit. Shorter agreements: 11
-- digits (agreement and sequence) and the remainder of modulo 11 with weights 9 to 2 from
-- the right, 10 written X.
CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_brasil(p_numero text, p_tamanho_convenio integer)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    n text := korva.fn_digitos(p_numero);
    r integer;
BEGIN
    IF n = '' THEN RETURN NULL; END IF;
    IF COALESCE(p_tamanho_convenio, 0) >= 7 THEN RETURN korva.fn_zeros(n, 17); END IF;
    n := korva.fn_zeros(n, 11);
    r := korva.fn_soma_pesos(n, ARRAY[9, 8, 7, 6, 5, 4, 3, 2]) % 11;
    RETURN n || CASE WHEN r = 10 THEN 'X' ELSE r::text END;
END $$;

-- Wallet (2) and number (15), then modulo 11 weights 2 to 9; the component that reads the
-- returns of CobreBemX accounts reports the number without its digit.
CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_banco_cef(p_carteira text, p_numero text,
                                                                        p_utiliza_cobrebemx integer)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    n text := korva.fn_digitos(p_numero);
BEGIN
    IF n = '' THEN RETURN NULL; END IF;
    n := korva.fn_zeros(korva.fn_digitos(p_carteira), 2) || korva.fn_zeros(n, 15);
    IF COALESCE(p_utiliza_cobrebemx, 0) = 1 THEN RETURN n; END IF;
    RETURN n || korva.fn_dv11(n, ARRAY[2, 3, 4, 5, 6, 7, 8, 9]);
END $$;

-- 10 digits, modulo 11 with weights 2 to 7.
CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_hsbc(p_numero text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT korva.fn_numero_dv11(p_numero, 10, ARRAY[2, 3, 4, 5, 6, 7]);
$$;

-- 7 digits; the digit covers agency (4) and number.
CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_bicbanco(p_agencia numeric, p_numero text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN n = '' THEN NULL
                ELSE korva.fn_zeros(n, 7)
                     || korva.fn_dv11(korva.fn_zeros(korva.fn_inteiro_texto(p_agencia), 4) || korva.fn_zeros(n, 7),
                                      ARRAY[2, 3, 4, 5, 6, 7, 8, 9]) END
    FROM (SELECT korva.fn_digitos(p_numero) AS n) s;
$$;

CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_unibanco(p_numero text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT korva.fn_numero_dv11(p_numero, 10, ARRAY[2, 3, 4, 5, 6, 7, 8, 9]);
$$;

-- 8 digits, modulo 11 weights 2 to 9; remainder 0 gives 1 and remainder 1 gives 0.
CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_safra(p_numero text)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    n text := korva.fn_digitos(p_numero);
    r integer;
BEGIN
    IF n = '' THEN RETURN NULL; END IF;
    n := korva.fn_zeros(n, 8);
    r := korva.fn_soma_pesos(n, ARRAY[2, 3, 4, 5, 6, 7, 8, 9]) % 11;
    RETURN n || CASE r WHEN 0 THEN '1' WHEN 1 THEN '0' ELSE (11 - r)::text END;
END $$;

-- 7 digits; the digit covers the company's billing identification and the number.
CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_rural(p_identificacao text, p_numero text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN n = '' THEN NULL
                ELSE korva.fn_zeros(n, 7)
                     || korva.fn_dv11(korva.fn_digitos(p_identificacao) || korva.fn_zeros(n, 7),
                                      ARRAY[2, 3, 4, 5, 6, 7, 8, 9]) END
    FROM (SELECT korva.fn_digitos(p_numero) AS n) s;
$$;

CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_citibank(p_numero text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT korva.fn_numero_dv11(p_numero, 11, ARRAY[2, 3, 4, 5, 6, 7, 8, 9]);
$$;

CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_santander(p_numero text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT korva.fn_numero_dv11(p_numero, 7, ARRAY[2, 3, 4, 5, 6, 7, 8, 9]);
$$;

-- 8 digits (year, generator byte, sequence); the digit covers cooperative agency (4), post
-- (2), beneficiary (5) and number.
CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_sicredi(p_agencia numeric, p_posto numeric,
                                                                      p_cedente numeric, p_numero text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN n = '' THEN NULL
                ELSE korva.fn_zeros(n, 8)
                     || korva.fn_dv11(korva.fn_zeros(korva.fn_inteiro_texto(p_agencia), 4)
                                      || korva.fn_zeros(korva.fn_inteiro_texto(p_posto), 2)
                                      || korva.fn_zeros(korva.fn_inteiro_texto(p_cedente), 5)
                                      || korva.fn_zeros(n, 8),
                                      ARRAY[2, 3, 4, 5, 6, 7, 8, 9]) END
    FROM (SELECT korva.fn_digitos(p_numero) AS n) s;
$$;

-- Only the check digit: modulo 10 with weights 2 and 1 from the right, two-digit products
-- counted by their digits, over the digits given (agency, account, wallet, number).
CREATE OR REPLACE FUNCTION korva_fin.pkg_remessa_numero_titulo_kobold(p_numero text)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    n text := korva.fn_digitos(p_numero);
    soma integer := 0;
    produto integer;
    peso integer := 2;
BEGIN
    IF n = '' THEN RETURN NULL; END IF;
    FOR i IN REVERSE length(n)..1 LOOP
        produto := substr(n, i, 1)::integer * peso;
        soma := soma + produto / 10 + produto % 10;
        peso := 3 - peso;
    END LOOP;
    RETURN ((10 - soma % 10) % 10)::text;
END $$;

-- Open value: the title's value less its rebate, the gross value of its receipts (title and
-- invoice receipts) and the rebates booked with receipts; never below 0; null without title.
CREATE OR REPLACE FUNCTION korva_fin.pkg_titulo_receber_valor_aberto(p_titulo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT greatest(0, round(t.valor - COALESCE(t.valor_abatimento, 0)
        - COALESCE((SELECT SUM(r.valor_bruto) FROM korva_fin.recebimento_titulo r
                    WHERE r.sequencial_titulo_receber = t.sequencial_titulo_receber), 0)
        - COALESCE((SELECT SUM(f.valor_bruto) FROM korva_fin.recebimento_fatura f
                    WHERE f.sequencial_titulo_receber = t.sequencial_titulo_receber), 0)
        - COALESCE((SELECT SUM(korva.fn_valor_texto(i.complemento))
                    FROM korva_fin.instrucao_titulo i
                    JOIN korva_fin.relac_abatimento_cobranca a
                      ON a.sequencial_instrucao_receber = i.sequencial_instrucao_receber
                    WHERE i.sequencial_titulo_receber = t.sequencial_titulo_receber), 0), 2))
    FROM korva_fin.titulo_receber t
    WHERE t.sequencial_titulo_receber = p_titulo::bigint;  -- an integer compare keeps the index
$$;

-- The ledger settles a title (DATA_BAIXA, the date of the receipt that does it) once its
-- receipts and rebates leave nothing open; the rules that skip settled titles rely on it.
-- PL/pgSQL keeps the update's plan for the session: a SQL function planned it on every receipt.
CREATE OR REPLACE FUNCTION korva_fin.fn_baixa_titulo_quitado(p_titulo bigint, p_data date)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    UPDATE korva_fin.titulo_receber SET data_baixa = p_data
    WHERE sequencial_titulo_receber = p_titulo AND data_baixa IS NULL
      AND korva_fin.pkg_titulo_receber_valor_aberto(p_titulo) = 0;
END $$;

CREATE OR REPLACE FUNCTION korva_fin.tg_recebimento_baixa_titulo() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM korva_fin.fn_baixa_titulo_quitado(NEW.sequencial_titulo_receber, NEW.data);
    RETURN NULL;
END $$;

-- A rebate counts with the receipt it came with, and settles on that receipt's date.
CREATE OR REPLACE FUNCTION korva_fin.tg_abatimento_baixa_titulo() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM korva_fin.fn_baixa_titulo_quitado(r.sequencial_titulo_receber, r.data)
    FROM korva_fin.recebimento_titulo r WHERE r.id_recebimento_titulo = NEW.id_recebimento_titulo;
    RETURN NULL;
END $$;

CREATE TRIGGER tg_recebimento_titulo_baixa AFTER INSERT OR UPDATE ON korva_fin.recebimento_titulo
    FOR EACH ROW EXECUTE FUNCTION korva_fin.tg_recebimento_baixa_titulo();
CREATE TRIGGER tg_recebimento_fatura_baixa AFTER INSERT OR UPDATE ON korva_fin.recebimento_fatura
    FOR EACH ROW EXECUTE FUNCTION korva_fin.tg_recebimento_baixa_titulo();
CREATE TRIGGER tg_relac_abatimento_baixa AFTER INSERT OR UPDATE ON korva_fin.relac_abatimento_cobranca
    FOR EACH ROW EXECUTE FUNCTION korva_fin.tg_abatimento_baixa_titulo();

-- Liquidation settings of an account (KORVA_FIN.CONTA_CORRENTE_RETORNO) for a title and a
-- bank portfolio: the most specific matching row, or none.
CREATE OR REPLACE FUNCTION korva_fin.pkg_conta_corrente_ppl_conta_corrente_retorno(
    p_conta numeric, p_titulo numeric, p_carteira numeric)
RETURNS TABLE (sequencial_conta_liquidacao integer, codigo_tipo_baixa integer, codigo_historico integer)
LANGUAGE sql STABLE AS $$
    SELECT r.sequencial_conta_liquidacao, r.codigo_tipo_baixa, r.codigo_historico
    FROM korva_fin.conta_corrente_retorno r
    WHERE r.sequencial_conta_corrente = p_conta::bigint
      AND (r.carteira_banco IS NULL OR r.carteira_banco = p_carteira::bigint)
      AND (r.id_carteira IS NULL OR r.id_carteira =
           (SELECT e.id_carteira FROM korva_fin.titulo_receber t
            JOIN korva_fin.especie_cobranca e ON e.id_especie_cobranca = t.id_especie_cobranca
            WHERE t.sequencial_titulo_receber = p_titulo::bigint))
    ORDER BY r.carteira_banco IS NULL, r.id_carteira IS NULL, r.id_conta_corrente_retorno
    LIMIT 1;
$$;

-- 'RET': the ledger instruction (not sent to banks) a bank's return occurrence stands for;
-- 'REM': the bank's code of a ledger instruction sent to it. 0 when there is no mapping.
CREATE OR REPLACE FUNCTION korva_fin.pkg_instrucao_cobranca_troca_instrucao_cobranca(
    p_banco numeric, p_codigo numeric, p_sentido text)
RETURNS integer LANGUAGE sql STABLE AS $$
    SELECT COALESCE(CASE upper(btrim(p_sentido))
        WHEN 'RET' THEN
            (SELECT ib.codigo_instrucao_cobranca FROM korva_fin.instrucao_banco ib
             JOIN korva_fin.instrucao_cobranca ic ON ic.codigo_instrucao_cobranca = ib.codigo_instrucao_cobranca
             WHERE ib.codigo_banco = p_banco::bigint AND ib.codigo_instrucao = p_codigo::bigint
               AND COALESCE(ic.gera_remessa, 0) = 0
             ORDER BY ib.id_instrucao_banco LIMIT 1)
        WHEN 'REM' THEN
            (SELECT ib.codigo_instrucao FROM korva_fin.instrucao_banco ib
             JOIN korva_fin.instrucao_cobranca ic ON ic.codigo_instrucao_cobranca = ib.codigo_instrucao_cobranca
             WHERE ib.codigo_banco = p_banco::bigint AND ib.codigo_instrucao_cobranca = p_codigo::bigint
               AND ic.gera_remessa = 1
             ORDER BY ib.id_instrucao_banco LIMIT 1)
        END, 0);
$$;

GRANT USAGE ON SCHEMA korva, korva_fin, korva_fis, korva_mat, korva_ven TO korva_user;
GRANT ALL ON ALL TABLES IN SCHEMA korva, korva_fin, korva_fis, korva_mat, korva_ven TO korva_user;
GRANT ALL ON ALL SEQUENCES IN SCHEMA korva, korva_fin, korva_fis, korva_mat, korva_ven TO korva_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA korva, korva_fin, korva_fis, korva_mat, korva_ven TO korva_user;

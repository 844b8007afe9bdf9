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

GRANT USAGE ON SCHEMA korva, korva_fin, korva_fis, korva_mat, korva_ven TO korva_user;
GRANT ALL ON ALL TABLES IN SCHEMA korva, korva_fin, korva_fis, korva_mat, korva_ven TO korva_user;
GRANT ALL ON ALL SEQUENCES IN SCHEMA korva, korva_fin, korva_fis, korva_mat, korva_ven TO korva_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA korva, korva_fin, korva_fis, korva_mat, korva_ven TO korva_user;

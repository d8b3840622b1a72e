-- Number formatting with explicit decimal and group characters, and the user's wording of
-- database errors (pkg_erro.mensagem_erro).

-- to_char(number, format, 'NLS_NUMERIC_CHARACTERS=''dg''') : the format's D and G elements
-- give the decimal character d and the group character g; literal "." and "," in the format
-- stay as they are. Without a recognisable NLS_NUMERIC_CHARACTERS setting the result is the
-- two-argument to_char with "." and ",".
CREATE FUNCTION public.to_char(p_numero numeric, p_formato text, p_nls text)
RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
  v_caracteres text;
  v_decimal    text := '.';
  v_grupo      text := ',';
  v_formato    text := '';
  v_char       text;
  v_anterior   text := '';
  v_aspas      boolean := false;
  v_usa_nls    boolean := false;
  i            integer;
BEGIN
  IF p_numero IS NULL OR p_formato IS NULL THEN
    RETURN NULL;
  END IF;
  v_caracteres := substring(p_nls FROM '(?i)nls_numeric_characters\s*=\s*''?([^'']{2})');
  IF v_caracteres IS NOT NULL THEN
    v_decimal := substr(v_caracteres, 1, 1);
    v_grupo := substr(v_caracteres, 2, 1);
  END IF;
  -- Replace the D and G elements (outside double-quoted text, and not the G of SG) by the
  -- fixed "." and "," and remember that the result must be translated.
  FOR i IN 1 .. length(p_formato) LOOP
    v_char := substr(p_formato, i, 1);
    IF v_char = '"' THEN
      v_aspas := NOT v_aspas;
      v_formato := v_formato || v_char;
    ELSIF NOT v_aspas AND upper(v_char) = 'D' THEN
      v_formato := v_formato || '.';
      v_usa_nls := true;
    ELSIF NOT v_aspas AND upper(v_char) = 'G' AND upper(v_anterior) <> 'S' THEN
      v_formato := v_formato || ',';
      v_usa_nls := true;
    ELSE
      v_formato := v_formato || v_char;
    END IF;
    v_anterior := v_char;
  END LOOP;
  IF NOT v_usa_nls THEN
    RETURN pg_catalog.to_char(p_numero, p_formato);
  END IF;
  RETURN translate(pg_catalog.to_char(p_numero, v_formato), '.,', v_decimal || v_grupo);
END $$;

-- Numbers bound as float8 reach the numeric version.
CREATE FUNCTION public.to_char(p_numero double precision, p_formato text, p_nls text)
RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT public.to_char(p_numero::numeric, p_formato, p_nls) $$;

CREATE SCHEMA IF NOT EXISTS pkg_erro;

-- The user's wording of a constraint violation, by constraint name. Constraints without a row
-- get a general text naming the constraint.
-- MENSAGEM is shown when a row breaks the constraint; MENSAGEM_EXCLUSAO (foreign keys) when
-- a referenced row is deleted or changed.
CREATE TABLE vorda.mensagem_restricao (
  nome_restricao    varchar(128) PRIMARY KEY,
  mensagem          varchar(2000) NOT NULL,
  mensagem_exclusao varchar(2000)
);

-- The text to show for a database error. Accepts the error as the client reports it (with
-- or without a severity prefix and DETAIL/HINT/CONTEXT lines). Unique, foreign-key, check
-- and not-null violations get a Portuguese text (from vorda.mensagem_restricao when the
-- constraint has one); any other error keeps its own message (the first line without the
-- severity prefix: the routines of this database raise their refusals in Portuguese).
CREATE FUNCTION pkg_erro.mensagem_erro(p_erro text)
RETURNS text LANGUAGE plpgsql STABLE
AS $$
DECLARE
  v_texto      text := coalesce(p_erro, '');
  v_mensagem   text;
  v_restricao  text;
  v_tabela     text;
  v_coluna     text;
  v_detalhe    text;
  v_amigavel   text;
  v_exclusao   text;
BEGIN
  IF btrim(v_texto) = '' THEN
    RETURN v_texto;
  END IF;
  -- First line without the severity prefix.
  v_mensagem := split_part(replace(v_texto, E'\r', ''), E'\n', 1);
  v_mensagem := regexp_replace(v_mensagem, '^\s*(ERROR|ERRO|FATAL|PANIC)\s*:\s*', '');
  v_mensagem := regexp_replace(v_mensagem, '^\s*[0-9A-Z]{5}\s*:\s*', '');
  v_detalhe := substring(v_texto FROM '(?:DETAIL|DETALHE):\s*([^\n]*)');

  v_restricao := substring(v_mensagem FROM 'constraint "([^"]+)"');
  IF v_restricao IS NOT NULL THEN
    SELECT mensagem, mensagem_exclusao INTO v_amigavel, v_exclusao FROM vorda.mensagem_restricao
     WHERE nome_restricao = v_restricao;
  END IF;

  IF v_mensagem ~* 'duplicate key value violates unique constraint' THEN
    RETURN coalesce(v_amigavel,
      'Registro já cadastrado (' || v_restricao || ').'
      || coalesce(' ' || v_detalhe, ''));
  ELSIF v_mensagem ~* 'violates foreign key constraint' THEN
    IF v_mensagem ~* '^update or delete on table' THEN
      RETURN coalesce(v_exclusao,
        'O registro não pode ser excluído ou alterado: existem registros que dependem dele ('
        || v_restricao || ').');
    END IF;
    RETURN coalesce(v_amigavel,
      'Registro relacionado não encontrado (' || v_restricao || ').'
      || coalesce(' ' || v_detalhe, ''));
  ELSIF v_mensagem ~* 'violates check constraint' THEN
    RETURN coalesce(v_amigavel, 'Valor inválido (' || v_restricao || ').');
  ELSIF v_mensagem ~* 'violates not-null constraint' THEN
    v_coluna := substring(v_mensagem FROM 'column "([^"]+)"');
    v_tabela := substring(v_mensagem FROM 'relation "([^"]+)"');
    RETURN 'Campo obrigatório não informado: ' || upper(coalesce(v_coluna, '?'))
      || coalesce(' (' || upper(v_tabela) || ')', '') || '.';
  ELSIF v_mensagem ~* 'violates exclusion constraint' THEN
    RETURN coalesce(v_amigavel, 'Registro em conflito com outro já cadastrado ('
      || v_restricao || ').');
  END IF;
  RETURN v_mensagem;
END $$;

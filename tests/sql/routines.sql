-- Server routines: what each caller relies on.

-- vorda.permissao_empresa: 1 only for companies the session's user may work for.
INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Frigorífico Um', '1234'), (2, 'Frigorífico Dois', '99');
INSERT INTO vorda.usuario_empresa (usuario, codigo_empresa) VALUES (upper(session_user), 1);
DO $$
BEGIN
  IF vorda.permissao_empresa(1) <> 1 THEN RAISE EXCEPTION 'permissao_empresa(1) should be 1'; END IF;
  IF vorda.permissao_empresa(2) <> 0 THEN RAISE EXCEPTION 'permissao_empresa(2) should be 0'; END IF;
  IF vorda.permissao_empresa(1::float8) <> 1 THEN RAISE EXCEPTION 'permissao_empresa(float8) failed'; END IF;
  IF vorda.permissao_empresa(1::bigint) <> 1 THEN RAISE EXCEPTION 'permissao_empresa(bigint) failed'; END IF;
  IF vorda.permissao_empresa(99) <> 0 THEN RAISE EXCEPTION 'permissao_empresa of an unknown company should be 0'; END IF;
  IF vorda.permissao_empresa(NULL) <> 0 THEN RAISE EXCEPTION 'permissao_empresa(null) should be 0'; END IF;
  -- The rule follows the login user, also after SET ROLE.
  SET LOCAL ROLE vorda_user;
  IF vorda.permissao_empresa(1) <> 1 THEN RAISE EXCEPTION 'permissao_empresa as vorda_user should be 1'; END IF;
END $$;

-- pkg_erro.mensagem_erro: Portuguese texts for constraint violations, the message itself
-- otherwise.
INSERT INTO vorda.mensagem_restricao VALUES ('empresa_pkey', 'Empresa já cadastrada!');
DO $$
DECLARE
  m text;
  c record;
BEGIN
  FOR c IN SELECT * FROM (VALUES
      ('ERROR:  duplicate key value violates unique constraint "empresa_pkey"' || E'\nDETAIL:  Key (codigo_empresa)=(1) already exists.',
       'Empresa já cadastrada!'),
      ('duplicate key value violates unique constraint "xyz_uk"' || E'\nDETAIL:  Key (a)=(1) already exists.',
       'Registro já cadastrado (xyz_uk). Key (a)=(1) already exists.'),
      ('ERROR:  insert or update on table "t" violates foreign key constraint "t_fk"',
       'Registro relacionado não encontrado (t_fk).'),
      ('ERROR:  update or delete on table "t" violates foreign key constraint "u_fk" on table "u"',
       'O registro não pode ser excluído ou alterado: existem registros que dependem dele (u_fk).'),
      ('ERROR:  new row for relation "t" violates check constraint "t_ck"',
       'Valor inválido (t_ck).'),
      ('ERROR:  null value in column "numero_caixa" of relation "lote_entrada" violates not-null constraint',
       'Campo obrigatório não informado: NUMERO_CAIXA (LOTE_ENTRADA).'),
      ('ERROR:  Caixa já estornada!' || E'\nCONTEXT:  PL/pgSQL function x line 3 at RAISE',
       'Caixa já estornada!'),
      ('some client error', 'some client error'),
      ('', '')) AS t(entrada, esperado)
  LOOP
    m := pkg_erro.mensagem_erro(c.entrada);
    IF m IS DISTINCT FROM c.esperado THEN
      RAISE EXCEPTION 'mensagem_erro(%) = %, expected %', c.entrada, m, c.esperado;
    END IF;
  END LOOP;
  IF (SELECT mensagem FROM (SELECT pkg_erro.mensagem_erro('x') mensagem FROM dual) q) <> 'x' THEN
    RAISE EXCEPTION 'mensagem_erro from dual failed';
  END IF;
END $$;
-- A real violation caught and translated.
DO $$
BEGIN
  INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Outra');
  RAISE EXCEPTION 'duplicate company accepted';
EXCEPTION WHEN unique_violation THEN
  IF pkg_erro.mensagem_erro(SQLERRM) <> 'Empresa já cadastrada!' THEN
    RAISE EXCEPTION 'translation of a real unique violation: %', pkg_erro.mensagem_erro(SQLERRM);
  END IF;
END $$;

-- to_char with NLS_NUMERIC_CHARACTERS.
DO $$
DECLARE c record; r text;
BEGIN
  FOR c IN SELECT * FROM (VALUES
      (1234.5::numeric, '9G990D000', 'NLS_NUMERIC_CHARACTERS='',.''', ' 1.234,500'),
      (1234.5::numeric, 'FM9G990D000', 'NLS_NUMERIC_CHARACTERS='',.''', '1.234,500'),
      (0.25::numeric, 'FM990D00', 'NLS_NUMERIC_CHARACTERS=''.,''', '0.25'),
      (-7.5::numeric, 'FM990D0', 'nls_numeric_characters = '',.''', '-7,5'),
      (12.5::numeric, '990.00', 'NLS_NUMERIC_CHARACTERS='',.''', '  12.50'),
      (42::numeric, '00000000', 'NLS_NUMERIC_CHARACTERS='',.''', ' 00000042'))
    AS t(n, f, nls, esperado)
  LOOP
    r := to_char(c.n, c.f, c.nls);
    IF r IS DISTINCT FROM c.esperado THEN
      RAISE EXCEPTION 'to_char(%, %, %) = "%", expected "%"', c.n, c.f, c.nls, r, c.esperado;
    END IF;
  END LOOP;
  IF to_char(1.5::float8, 'FM0D0', 'NLS_NUMERIC_CHARACTERS='',.''') <> '1,5' THEN
    RAISE EXCEPTION 'to_char(float8, ...) failed';
  END IF;
  IF to_char(3::bigint, 'FM0D0', 'NLS_NUMERIC_CHARACTERS='',.''') <> '3,0' THEN
    RAISE EXCEPTION 'to_char(bigint, ...) failed';
  END IF;
  IF to_char(NULL::numeric, 'FM0D0', 'NLS_NUMERIC_CHARACTERS='',.''') IS NOT NULL THEN
    RAISE EXCEPTION 'to_char(null, ...) should be null';
  END IF;
END $$;

-- pkg_layout_exp.setar_data_utilizacao records the time and user of the layout's use;
-- an unknown layout is an error.
INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao) VALUES (10, 'Caixa'), (11, 'Outro');
SELECT pkg_layout_exp.setar_data_utilizacao(id_layout_exp => 10::float8);
SELECT pkg_layout_exp.setar_data_utilizacao(11::bigint);
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM vorda_ven.layout_exp WHERE id_layout_exp = 10
                   AND data_utilizacao BETWEEN LOCALTIMESTAMP(0) - interval '1 minute' AND LOCALTIMESTAMP(0)) THEN
    RAISE EXCEPTION 'setar_data_utilizacao did not record the time';
  END IF;
  IF (SELECT usuario_utilizacao FROM vorda_ven.layout_exp WHERE id_layout_exp = 11) <> upper(session_user) THEN
    RAISE EXCEPTION 'setar_data_utilizacao did not record the user';
  END IF;
  PERFORM pkg_layout_exp.setar_data_utilizacao(id_layout_exp => 999::numeric);
  RAISE EXCEPTION 'setar_data_utilizacao accepted an unknown layout';
EXCEPTION WHEN no_data_found THEN
  IF SQLERRM NOT LIKE '%999%' THEN RAISE EXCEPTION 'message does not name the layout: %', SQLERRM; END IF;
END $$;

-- Untyped parameters (the client's text binding) resolve to the routines.
PREPARE uso_layout(unknown) AS SELECT pkg_layout_exp.setar_data_utilizacao(id_layout_exp => $1);
EXECUTE uso_layout('10');
PREPARE to_char_sem_tipo(unknown, unknown, unknown) AS SELECT to_char($1, $2, $3);
DO $$
BEGIN
  -- to_char with three untyped arguments stays ambiguous only in theory: layout SQL always
  -- passes a column of a known type; check the typed forms the layouts produce.
  IF to_char(12.5::real, 'FM90D0', 'NLS_NUMERIC_CHARACTERS='',.''') <> '12,5' THEN
    RAISE EXCEPTION 'to_char(real, ...)';
  END IF;
  IF to_char(12::integer, 'FM90D0', 'NLS_NUMERIC_CHARACTERS='',.''') <> '12,0' THEN
    RAISE EXCEPTION 'to_char(integer, ...)';
  END IF;
END $$;

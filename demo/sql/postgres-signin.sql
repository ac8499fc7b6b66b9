-- The reference back office's sign-in on PostgreSQL: users, the sessions it
-- hands out and the sign-in function the launcher calls through psqlODBC.
-- Run as the database owner; safe to run again.
--
-- The launcher calls the function with the two trimmed inputs and reads the
-- one column "Sonuc": "OK|<session id>" or "ERROR|<reason>".

CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE TABLE IF NOT EXISTS b2b_kullanici (
    kul_adi     text PRIMARY KEY,
    ad_soyad    text NOT NULL,
    firma       text NOT NULL,
    sifre_ozet  text NOT NULL,             -- crypt(password, gen_salt('bf'))
    aktif       boolean NOT NULL DEFAULT true
);

CREATE TABLE IF NOT EXISTS b2b_oturum (
    oturum_id   text PRIMARY KEY,
    kul_adi     text NOT NULL REFERENCES b2b_kullanici (kul_adi),
    acilis      timestamptz NOT NULL DEFAULT now()
);

-- One reason for an unknown user and a wrong password alike, so that the
-- reply does not tell which user names exist.
CREATE OR REPLACE FUNCTION sp_B2bGiris("KulAdi" text, "Sifre" text)
RETURNS TABLE ("Sonuc" text)
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
    kullanici b2b_kullanici%ROWTYPE;
    oturum    text;
BEGIN
    IF coalesce("KulAdi", '') = '' OR coalesce("Sifre", '') = '' THEN
        RETURN QUERY SELECT 'ERROR|Kullanıcı adı ve şifre girilmelidir'::text;
        RETURN;
    END IF;

    SELECT * INTO kullanici FROM b2b_kullanici WHERE kul_adi = "KulAdi";
    IF NOT FOUND OR kullanici.sifre_ozet <> crypt("Sifre", kullanici.sifre_ozet) THEN
        RETURN QUERY SELECT 'ERROR|Kullanıcı adı veya şifre hatalı'::text;
        RETURN;
    END IF;
    IF NOT kullanici.aktif THEN
        RETURN QUERY SELECT 'ERROR|Kullanıcı hesabınız pasif durumda, lütfen bayinizle görüşün'::text;
        RETURN;
    END IF;

    oturum := upper(encode(gen_random_bytes(16), 'hex'));
    INSERT INTO b2b_oturum (oturum_id, kul_adi) VALUES (oturum, kullanici.kul_adi);
    RETURN QUERY SELECT 'OK|' || oturum;
END
$$;

-- The launcher signs in as a role that may run the function and nothing else.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'b2b_giris') THEN
        CREATE ROLE b2b_giris LOGIN;
    END IF;
END
$$;
REVOKE ALL ON FUNCTION sp_B2bGiris(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION sp_B2bGiris(text, text) TO b2b_giris;
REVOKE ALL ON b2b_kullanici, b2b_oturum FROM b2b_giris;

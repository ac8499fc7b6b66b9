-- The demo's users; the passwords are stored as bcrypt hashes only.
-- Safe to run again: it puts every demo user back as described here.
INSERT INTO b2b_kullanici (kul_adi, ad_soyad, firma, sifre_ozet, aktif) VALUES
    ('demo',   'Deniz Yılmaz',  'Yılmaz Yapı Market',   crypt('demo123',    gen_salt('bf')), true),
    ('gülşen', 'Gülşen Çağlar', 'Çağlar Hırdavat Ltd.', crypt('Şeker.2016', gen_salt('bf')), true),
    ('pasif',  'Pınar Kaya',    'Kaya Boya',            crypt('pasif123',   gen_salt('bf')), false)
ON CONFLICT (kul_adi) DO UPDATE
    SET ad_soyad = EXCLUDED.ad_soyad, firma = EXCLUDED.firma,
        sifre_ozet = EXCLUDED.sifre_ozet, aktif = EXCLUDED.aktif;

-- The sign-in procedure for a back office on SQL Server (2016 or later).
-- The launcher calls {call sp_B2bGiris(?,?)}, the name of its SignInProcedure
-- setting, which on SQL Server is procedure number 1 of that group: created
-- here as "sp_B2bGiris;1", the same as "sp_B2bGiris". It passes @KulAdi and
-- @Sifre, nvarchar(50), and reads
-- the column Sonuc of the first row: "OK|<session id>" or "ERROR|<reason>".
-- Run in the back office's database; the file is UTF-8: sqlcmd -f 65001 -d <database> -i <file>.

IF OBJECT_ID(N'dbo.B2bKullanici', N'U') IS NULL
CREATE TABLE dbo.B2bKullanici (
    KulAdi     nvarchar(50)  NOT NULL PRIMARY KEY,
    AdSoyad    nvarchar(100) NOT NULL,
    Firma      nvarchar(100) NOT NULL,
    SifreTuz   varbinary(16) NOT NULL,   -- random salt of each user
    SifreOzet  varbinary(32) NOT NULL,   -- SHA2_256 of salt + password (UTF-16)
    Aktif      bit           NOT NULL DEFAULT 1
);
GO

IF OBJECT_ID(N'dbo.B2bOturum', N'U') IS NULL
CREATE TABLE dbo.B2bOturum (
    OturumId   char(32)      NOT NULL PRIMARY KEY,
    KulAdi     nvarchar(50)  NOT NULL REFERENCES dbo.B2bKullanici (KulAdi),
    Acilis     datetime2(0)  NOT NULL DEFAULT SYSDATETIME()
);
GO

-- Sets (or resets) a user's password: a new salt, the salted hash.
CREATE OR ALTER PROCEDURE dbo.B2bSifreBelirle
    @KulAdi nvarchar(50), @Sifre nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @Tuz varbinary(16) = CRYPT_GEN_RANDOM(16);
    UPDATE dbo.B2bKullanici
       SET SifreTuz = @Tuz,
           SifreOzet = HASHBYTES('SHA2_256', @Tuz + CAST(@Sifre AS varbinary(100)))
     WHERE KulAdi = @KulAdi;
END
GO

-- A numbered procedure cannot be altered in place: drop the group, create #1.
IF OBJECT_ID(N'dbo.sp_B2bGiris', N'P') IS NOT NULL
    DROP PROCEDURE dbo.sp_B2bGiris;
GO

-- One reason for an unknown user and a wrong password alike, so that the
-- reply does not tell which user names exist.
CREATE PROCEDURE dbo.sp_B2bGiris;1
    @KulAdi nvarchar(50) = NULL,
    @Sifre  nvarchar(50) = NULL
AS
BEGIN
    SET NOCOUNT ON;   -- the reply must be the first result set
    DECLARE @Tuz varbinary(16), @Ozet varbinary(32), @Aktif bit, @Oturum char(32);

    IF ISNULL(@KulAdi, N'') = N'' OR ISNULL(@Sifre, N'') = N''
    BEGIN
        SELECT N'ERROR|Kullanıcı adı ve şifre girilmelidir' AS Sonuc;
        RETURN 0;
    END

    SELECT @Tuz = SifreTuz, @Ozet = SifreOzet, @Aktif = Aktif
      FROM dbo.B2bKullanici WHERE KulAdi = @KulAdi;

    IF @Ozet IS NULL
       OR @Ozet <> HASHBYTES('SHA2_256', @Tuz + CAST(@Sifre AS varbinary(100)))
    BEGIN
        SELECT N'ERROR|Kullanıcı adı veya şifre hatalı' AS Sonuc;
        RETURN 0;
    END

    IF @Aktif = 0
    BEGIN
        SELECT N'ERROR|Kullanıcı hesabınız pasif durumda, lütfen bayinizle görüşün' AS Sonuc;
        RETURN 0;
    END

    SET @Oturum = CONVERT(char(32), CRYPT_GEN_RANDOM(16), 2);
    INSERT INTO dbo.B2bOturum (OturumId, KulAdi) VALUES (@Oturum, @KulAdi);
    SELECT N'OK|' + @Oturum AS Sonuc;
    RETURN 0;
END
GO

-- The launcher's database user may run the sign-in and nothing else, e.g.:
--   CREATE USER b2b_giris FOR LOGIN b2b_giris;
--   GRANT EXECUTE ON dbo.sp_B2bGiris TO b2b_giris;
-- A user of the portal, e.g.:
--   INSERT INTO dbo.B2bKullanici (KulAdi, AdSoyad, Firma, SifreTuz, SifreOzet)
--        VALUES (N'demo', N'Deniz Yılmaz', N'Yılmaz Yapı Market', 0x00, 0x00);
--   EXEC dbo.B2bSifreBelirle N'demo', N'demo123';

"""The updater's ends, by exit code, with the text each shows the user: the
table the roll-out page reads them from. The texts are those of
update/UpdateTexts.h (a test keeps the two in step); {1} and {2} stand for
the details a run puts in. The new launcher's start and "İptal" show no
message of their own: their words here are the page's.
"""

# exit code: text
UPDATE_ENDS = {
    0: "Yeni sürüm başlatıldı",  # Done: the new launcher runs
    10: "ToviraB2bTm.exe, Tovira B2b'nin güncelleyicisidir ve yalnızca Tovira B2b tarafından başlatılır. Lütfen Tovira B2b'yi açın.",  # WrongStart
    11: 'Güncelleme zaten sürüyor; bitmesini bekleyin.',  # SecondCopy
    12: 'Tovira B2b kapanmadığı için güncelleme yapılamadı. Programı kapatıp yeniden açın.',  # LauncherStillRunning
    13: "Güncelleme sunucusuna ulaşılamadı. İnternet bağlantınızı kontrol edip Tovira B2b'yi yeniden açın.",  # ServiceUnreachable
    14: 'Güncelleme sunucusunun sertifikası geçersiz olduğu için bağlantı kurulmadı. Bayinize bildirin.',  # CertificateRefused
    15: 'Güncelleme tanımı okunamadı ({1}). Bayinize bildirin.',  # DescriptionUnusable
    16: 'Yayımlanan sürüm ({1}) ile güncelleme tanımındaki sürüm ({2}) farklı; güncelleme yapılmadı. Bayinize bildirin.',  # DescriptionMismatch
    17: 'Güncelleme tanımında bu kurulum için ({1}) paket yok. Bayinize bildirin.',  # NoPackageForInstall
    18: "Güncelleme indirilirken bağlantı kesildi; hiçbir şey kurulmadı. Tovira B2b'yi yeniden açıp tekrar deneyin.",  # DownloadBroken
    19: 'Güncelleme indirilirken sunucu yanıt vermez oldu; hiçbir şey kurulmadı. Daha sonra tekrar deneyin.',  # DownloadStalled
    20: "Diskte yer kalmadığı için güncelleme indirilemedi. Yer açıp Tovira B2b'yi yeniden açın.",  # DiskFull
    21: 'İndirilen paketin boyutu tanımdakinden farklı ({1} bayt); kurulmadı. Bayinize bildirin.',  # WrongSize
    22: 'İndirilen paket tanımdakiyle aynı değil (SHA-256 tutmuyor); kurulmadı. Bayinize bildirin.',  # WrongHash
    23: 'İndirilen paket imzasız; kurulmadı. Bayinize bildirin.',  # PackageUnsigned
    24: 'İndirilen paketin imzası bozuk (imzadan sonra değiştirilmiş); kurulmadı. Bayinize bildirin.',  # SignatureBroken
    25: 'İndirilen paket başka bir sertifikayla imzalanmış ({1}); kurulmadı. Bayinize bildirin.',  # SignedByOther
    26: 'Bu güncelleyici imzasız olduğu için paketin kimden geldiği doğrulanamıyor; kurulmadı. Bayinize bildirin.',  # UpdaterUnsigned
    27: "Kullanıcı İptal'e bastı; hiçbir şey kurulmadı.",  # Cancelled: no message of its own
    28: 'Güncelleme için geçici dosya hazırlanamadı ({1}).',  # StagingFailed
    29: 'Yeni sürüm yerine konamadı ({1}); kurulu sürüm olduğu gibi duruyor.',  # ReplaceFailed
    30: "Bilgisayarda şu anda başka bir kurulum sürüyor. O bitince Tovira B2b'yi yeniden açın.",  # InstallerBusy
    31: 'Kurulum iptal edildi; kurulu sürüm olduğu gibi duruyor.',  # InstallCancelled
    32: 'Bu paketin kurulması yönetici izni istiyor ve izin verilmedi; kurulu sürüm değişmedi. BT bölümünüze bildirin.',  # NeedsAdministrator
    33: 'Kurulum başarısız oldu (kod {1}); kurulu sürüm olduğu gibi duruyor. Kurulum kaydı: {2}',  # InstallFailed
    34: 'Kurulum süre sınırı içinde bitmedi. Kurulum kaydı: {2}',  # InstallTimedOut
    35: 'Yeni sürüm kuruldu; tamamlanması için bilgisayarı yeniden başlatın.',  # RestartWanted
    36: 'Kurulu Tovira B2b\'nin sürümü ({1}) yayımlanan sürüm ({2}) değil; güncelleme döngüye gireceği için program yeniden başlatılmadı. Bayinize şunu bildirin: "yayımlanan sürüm metni, paketin yapı damgasıyla aynı değil".',  # VersionNotInstalled
    37: "Yeni sürüm kuruldu ama başlatılamadı. Tovira B2b'yi kendiniz açın.",  # StartFailed
}

DONE = 0


def end_text(code):
    """The text of an exit code, its details shown as an ellipsis."""
    text = UPDATE_ENDS.get(code)
    if text is None:
        return f"Bilinmeyen çıkış kodu {code}"
    return text.replace("{1}", "…").replace("{2}", "…")

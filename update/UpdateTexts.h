#pragma once
// Every text the updater shows: its window's words and one message for each
// way an update can end without the new launcher, each with its own exit
// code for IT's tools. Windows-1254, as the displays take them.
#include "base/Texts.h"

// The ways an update ends; the value is the process's exit code.
enum class UpdateEnd {
  Done = 0,              // the new launcher started
  WrongStart = 10,       // not started by its own launcher
  SecondCopy = 11,
  LauncherStillRunning = 12,
  ServiceUnreachable = 13,
  CertificateRefused = 14,
  DescriptionUnusable = 15,
  DescriptionMismatch = 16,
  NoPackageForInstall = 17,
  DownloadBroken = 18,
  DownloadStalled = 19,
  DiskFull = 20,
  WrongSize = 21,
  WrongHash = 22,
  PackageUnsigned = 23,
  SignatureBroken = 24,
  SignedByOther = 25,
  UpdaterUnsigned = 26,
  Cancelled = 27,
  StagingFailed = 28,
  ReplaceFailed = 29,
  InstallerBusy = 30,
  InstallCancelled = 31,
  NeedsAdministrator = 32,
  InstallFailed = 33,
  InstallTimedOut = 34,
  RestartWanted = 35,
  VersionNotInstalled = 36,  // the installed launcher is not the published version: no loop
  StartFailed = 37,
  NotTheLauncher = 38,       // the package is not the described launcher of this firm
  OlderBuild = 39,           // the described build is older than the installed one
  DownloadTooLong = 40,      // the whole download's limit passed (slow but moving)
  UnexpectedFailure = 41,    // a fault the run does not expect
};

namespace update_texts {

inline const Text kCaption = Cp1254FromUtf8(u8"Tovira B2b Güncelleme");
inline const Text kWindowTitle = Cp1254FromUtf8(u8"Tovira B2b Güncelleme");

// The steps the window names.
inline const Text kPreparing = Cp1254FromUtf8(u8"Güncelleme hazırlanıyor...");
inline const Text kDownloading = Cp1254FromUtf8(u8"Yeni sürüm indiriliyor...");
inline const Text kVerifying = Cp1254FromUtf8(u8"Paket doğrulanıyor...");
inline const Text kInstalling = Cp1254FromUtf8(u8"Yeni sürüm kuruluyor...");
inline const Text kCancel = Cp1254FromUtf8(u8"İptal");
inline const Text kProgressName = Cp1254FromUtf8(u8"İlerleme");

// The message of an end other than Done and Cancelled; {1} and {2} stand for
// the details the run hands over.
inline Text Message(UpdateEnd end) {
  const auto t = [](const char8_t* s) { return Cp1254FromUtf8(s); };
  switch (end) {
    case UpdateEnd::WrongStart:
      return t(u8"ToviraB2bTm.exe, Tovira B2b'nin güncelleyicisidir ve yalnızca Tovira B2b tarafından başlatılır. "
               u8"Lütfen Tovira B2b'yi açın.");
    case UpdateEnd::SecondCopy: return t(u8"Güncelleme zaten sürüyor; bitmesini bekleyin.");
    case UpdateEnd::LauncherStillRunning:
      return t(u8"Tovira B2b kapanmadığı için güncelleme yapılamadı. Programı kapatıp yeniden açın.");
    case UpdateEnd::ServiceUnreachable:
      return t(u8"Güncelleme sunucusuna ulaşılamadı. İnternet bağlantınızı kontrol edip Tovira B2b'yi yeniden açın.");
    case UpdateEnd::CertificateRefused:
      return t(u8"Güncelleme sunucusunun sertifikası geçersiz olduğu için bağlantı kurulmadı. Bayinize bildirin.");
    case UpdateEnd::DescriptionUnusable:
      return t(u8"Güncelleme tanımı okunamadı ({1}). Bayinize bildirin.");
    case UpdateEnd::DescriptionMismatch:
      return t(u8"Yayımlanan sürüm ({1}) ile güncelleme tanımındaki sürüm ({2}) farklı; güncelleme yapılmadı. "
               u8"Bayinize bildirin.");
    case UpdateEnd::NoPackageForInstall:
      return t(u8"Güncelleme tanımında bu kurulum için ({1}) paket yok. Bayinize bildirin.");
    case UpdateEnd::DownloadBroken:
      return t(u8"Güncelleme indirilirken bağlantı kesildi; hiçbir şey kurulmadı. Tovira B2b'yi yeniden açıp tekrar deneyin.");
    case UpdateEnd::DownloadStalled:
      return t(u8"Güncelleme indirilirken sunucu yanıt vermez oldu; hiçbir şey kurulmadı. Daha sonra tekrar deneyin.");
    case UpdateEnd::DiskFull:
      return t(u8"Diskte yer kalmadığı için güncelleme indirilemedi. Yer açıp Tovira B2b'yi yeniden açın.");
    case UpdateEnd::WrongSize:
      return t(u8"İndirilen paketin boyutu tanımdakinden farklı ({1} bayt); kurulmadı. Bayinize bildirin.");
    case UpdateEnd::WrongHash:
      return t(u8"İndirilen paket tanımdakiyle aynı değil (SHA-256 tutmuyor); kurulmadı. Bayinize bildirin.");
    case UpdateEnd::PackageUnsigned:
      return t(u8"İndirilen paket imzasız; kurulmadı. Bayinize bildirin.");
    case UpdateEnd::SignatureBroken:
      return t(u8"İndirilen paketin imzası bozuk (imzadan sonra değiştirilmiş); kurulmadı. Bayinize bildirin.");
    case UpdateEnd::SignedByOther:
      return t(u8"İndirilen paket başka bir sertifikayla imzalanmış ({1}); kurulmadı. Bayinize bildirin.");
    case UpdateEnd::UpdaterUnsigned:
      return t(u8"Bu güncelleyici imzasız olduğu için paketin kimden geldiği doğrulanamıyor; kurulmadı. "
               u8"Bayinize bildirin.");
    case UpdateEnd::StagingFailed:
      return t(u8"Güncelleme için geçici dosya hazırlanamadı ({1}).");
    case UpdateEnd::ReplaceFailed:
      return t(u8"Yeni sürüm yerine konamadı ({1}); kurulu sürüm olduğu gibi duruyor.");
    case UpdateEnd::InstallerBusy:
      return t(u8"Bilgisayarda şu anda başka bir kurulum sürüyor. O bitince Tovira B2b'yi yeniden açın.");
    case UpdateEnd::InstallCancelled:
      return t(u8"Kurulum iptal edildi; kurulu sürüm olduğu gibi duruyor.");
    case UpdateEnd::NeedsAdministrator:
      return t(u8"Bu paketin kurulması yönetici izni istiyor ve izin verilmedi; kurulu sürüm değişmedi. "
               u8"BT bölümünüze bildirin.");
    case UpdateEnd::InstallFailed:
      return t(u8"Kurulum başarısız oldu (kod {1}); kurulu sürüm olduğu gibi duruyor. Kurulum kaydı: {2}");
    case UpdateEnd::InstallTimedOut:
      return t(u8"Kurulum süre sınırı içinde bitmedi. Kurulum kaydı: {2}");
    case UpdateEnd::RestartWanted:
      return t(u8"Yeni sürüm kuruldu; tamamlanması için bilgisayarı yeniden başlatın.");
    case UpdateEnd::VersionNotInstalled:
      return t(u8"Kurulu Tovira B2b'nin sürümü ({1}) yayımlanan sürüm ({2}) değil; güncelleme döngüye gireceği için "
               u8"program yeniden başlatılmadı. Bayinize şunu bildirin: \"yayımlanan sürüm metni, paketin yapı "
               u8"damgasıyla aynı değil\".");
    case UpdateEnd::StartFailed:
      return t(u8"Yeni sürüm kuruldu ama başlatılamadı. Tovira B2b'yi kendiniz açın.");
    case UpdateEnd::NotTheLauncher:
      return t(u8"İndirilen dosya bu firmanın Tovira B2b {2} sürümü değil ({1}); kurulmadı, kurulu sürüm olduğu gibi "
               u8"duruyor. Bayinize bildirin.");
    case UpdateEnd::OlderBuild:
      return t(u8"Yayımlanan sürüm ({1}) kurulu sürümden ({2}) eski; eski sürüm kurulmaz, kurulu sürüm olduğu gibi "
               u8"duruyor. Bayinize bildirin.");
    case UpdateEnd::DownloadTooLong:
      return t(u8"Güncelleme {1} dakika içinde indirilemedi: bağlantı çok yavaş. Hiçbir şey kurulmadı; daha sonra "
               u8"tekrar deneyin.");
    case UpdateEnd::UnexpectedFailure:
      return t(u8"Güncelleme beklenmeyen bir hata yüzünden durdu ({1}). Tovira B2b'yi yeniden açın; sorun sürerse "
               u8"bayinize bildirin.");
    case UpdateEnd::Done:
    case UpdateEnd::Cancelled:
      break;
  }
  return {};
}

// The message with its details put in.
inline Text MessageWith(UpdateEnd end, const Text& one, const Text& two) {
  Text text = Message(end);
  for (auto [mark, value] : {std::pair{"{1}", &one}, std::pair{"{2}", &two}})
    if (const std::size_t at = text.find(mark); at != Text::npos) text.replace(at, 3, *value);
  return text;
}

}  // namespace update_texts

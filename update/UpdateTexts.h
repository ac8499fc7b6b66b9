#pragma once
// Every text the updater shows: its window's words and one message for each
// way an update can end without the new launcher, each with its own exit
// code for IT's tools. Windows-1254, as the displays take them.
#include "base/Texts.h"

// The ways an update ends; the value is the process's exit code.
enum class UpdateEnd {
  Done = 0,         // the new launcher started
  WrongStart = 10,  // not started by its own launcher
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
  ServiceRefused = 40,      // the service answered with a status other than 2xx
  NotAVersion = 41,         // the version text is not a build stamp
  AnswerTooLarge = 42,      // the version text or the description is too large
  PackageRedirected = 43,   // the package's address sends elsewhere
  PackageRefused = 44,      // the package's server answered with a status other than 2xx
  DownloadShort = 45,       // fewer bytes than described arrived
  VerificationFailed = 46,  // the package's hash or signature could not be read
  PackageOfAnotherProduct = 38,  // the MSI's UpgradeCode is not the firm's
  PackageVersionMismatch = 39,   // the MSI's ProductVersion is not the described Version's
  OlderThanInstalled = 47,
  HandedOver = 48,      // the updater in the install folder started its copy, which goes on
  HandOverFailed = 49,
  NotTheLauncher = 50,       // the package is not the described launcher of this firm
  DownloadTooLong = 51,      // the whole download's limit passed (slow but moving)
  UnexpectedFailure = 52,    // a fault the run does not expect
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
    case UpdateEnd::ServiceRefused:
      return t(u8"Güncelleme sunucusu isteği karşılamadı (yanıt: {1}); güncelleme yapılmadı. Bayinize bildirin.");
    case UpdateEnd::NotAVersion:
      return t(
          u8"Güncelleme sunucusu sürüm metni yerine başka bir şey gönderdi (örneğin bir web sayfası); "
          u8"güncelleme yapılmadı. Daha sonra tekrar deneyin; yine olursa bayinize bildirin.");
    case UpdateEnd::AnswerTooLarge:
      return t(u8"Güncelleme sunucusunun yanıtı çok büyük (1 MB'tan fazla); güncelleme yapılmadı. Bayinize bildirin.");
    case UpdateEnd::PackageRedirected:
      return t(
          u8"Paketin adresi başka bir adrese yönlendiriliyor (yanıt {1}); paket indirilmedi, hiçbir şey "
          u8"kurulmadı. Bayinize bildirin: güncelleme tanımı paketin kendi adresini vermeli.");
    case UpdateEnd::PackageRefused:
      return t(u8"Paket sunucusu paketi vermedi (yanıt: {1}); hiçbir şey kurulmadı. Bayinize bildirin.");
    case UpdateEnd::DownloadShort:
      return t(
          u8"Paketin {2} baytından yalnızca {1} bayt geldi: bağlantı erken kapandı ya da sunucudaki paket "
          u8"tanımdakinden kısa. Hiçbir şey kurulmadı. Tovira B2b'yi yeniden açıp tekrar deneyin; yine olursa "
          u8"bayinize bildirin.");
    case UpdateEnd::VerificationFailed: return t(u8"İndirilen paket doğrulanamadı ({1}); kurulmadı.");
    case UpdateEnd::PackageOfAnotherProduct:
      return t(u8"İndirilen paket bu firmanın Tovira B2b paketi değil ({1}); kurulmadı. Bayinize bildirin.");
    case UpdateEnd::PackageVersionMismatch:
      return t(u8"İndirilen paketin sürümü ({1}) güncelleme tanımındaki sürüm ({2}) değil; kurulmadı. "
               u8"Bayinize bildirin.");
    case UpdateEnd::OlderThanInstalled:
      return t(u8"Yayımlanan sürüm ({2}), kurulu sürümden ({1}) daha eski; eski bir sürüm kurulmaz, kurulu sürüm "
               u8"olduğu gibi duruyor. Bayinize bildirin: geri dönmek için daha yüksek damgalı yeni bir yapı "
               u8"yayımlanmalı.");
    case UpdateEnd::HandOverFailed:
      return t(u8"Güncelleme başlatılamadı: güncelleyicinin kopyası hazırlanamadı ({1}). Tovira B2b'yi yeniden "
               u8"açın; sürerse bayinize bildirin.");
    case UpdateEnd::NotTheLauncher:
      return t(u8"İndirilen dosya bu firmanın Tovira B2b {2} sürümü değil ({1}); kurulmadı, kurulu sürüm olduğu gibi "
               u8"duruyor. Bayinize bildirin.");
    case UpdateEnd::DownloadTooLong:
      return t(u8"Güncelleme {1} dakika içinde indirilemedi: bağlantı çok yavaş. Hiçbir şey kurulmadı; daha sonra "
               u8"tekrar deneyin.");
    case UpdateEnd::UnexpectedFailure:
      return t(u8"Güncelleme beklenmeyen bir hata yüzünden durdu ({1}). Tovira B2b'yi yeniden açın; sorun sürerse "
               u8"bayinize bildirin.");
    case UpdateEnd::Done:
    case UpdateEnd::Cancelled:
    case UpdateEnd::HandedOver:
      break;
  }
  return {};
}

// An answer's status in words, for the messages.
inline Text StatusInWords(unsigned status) {
  const auto t = [](const char8_t* s) { return Cp1254FromUtf8(s); };
  Text words;
  switch (status) {
    case 400: words = t(u8"istek geçersiz"); break;
    case 401: words = t(u8"kimlik istendi"); break;
    case 403: words = t(u8"erişim yasak"); break;
    case 404: words = t(u8"adres bulunamadı"); break;
    case 410: words = t(u8"adres kaldırılmış"); break;
    case 429: words = t(u8"çok fazla istek"); break;
    case 500: words = t(u8"sunucu hatası"); break;
    case 502: words = t(u8"ağ geçidi hatası"); break;
    case 503: words = t(u8"hizmet şu anda kullanılamıyor"); break;
    case 504: words = t(u8"ağ geçidi zaman aşımı"); break;
    default:
      if (status >= 300 && status <= 399) words = t(u8"başka bir adrese yönlendirme");
      else if (status >= 400 && status <= 499) words = t(u8"istek kabul edilmedi");
      else if (status >= 500 && status <= 599) words = t(u8"sunucu hatası");
      else words = t(u8"beklenmeyen yanıt");
  }
  return DecimalText(status) + " " + words;
}

// The longest detail a message shows: what comes from outside (a system's
// words, a server's) is cut, so that no box grows past the screen.
inline constexpr std::size_t kMaxDetail = 200;

inline Text BoundedDetail(const Text& detail) {
  if (detail.size() <= kMaxDetail) return detail;
  return detail.substr(0, kMaxDetail) + "\x85";  // "…" in Windows-1254
}

// The message with its details put in.
inline Text MessageWith(UpdateEnd end, const Text& one, const Text& two) {
  // In one pass: a detail's own text is never read for marks.
  const Text pattern = Message(end);
  Text text;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern.compare(at, 3, "{1}") == 0 || pattern.compare(at, 3, "{2}") == 0) {
      text += BoundedDetail(pattern[at + 1] == '1' ? one : two);
      at += 2;
    } else {
      text += pattern[at];
    }
  }
  return text;
}

}  // namespace update_texts

#pragma once
// Every text the launcher shows the user in its message displays, in one
// table, in the Windows-1254 form the displays take. The window's own
// captions and labels stay with the window (ui/).
#include "base/Texts.h"

namespace user_texts {

// Captions of the captioned box.
inline const Text kSecondCopyCaption = "Dikkat..!!";
inline const Text kBackOfficeCaption = "Dikkat...!!!";

inline const Text kAlreadyRunning = Cp1254FromUtf8(u8"Program Zaten Çalışıyor. Tekrar Açmanıza İzin Verilmiyor.");
inline const Text kEnterUserName = Cp1254FromUtf8(u8"Lütfen Öncelikle Kullanıcı Adını Belirtiniz");
inline const Text kEnterPassword = Cp1254FromUtf8(u8"Lütfen Öncelikle Şifreyi Belirtiniz");
inline const Text kConnectionTextRequestFailed = Cp1254FromUtf8(u8"İnternet Bağlantı Hatası.1");
inline const Text kWebBaseRequestFailed = Cp1254FromUtf8(u8"İnternet Bağlantı Hatası.2");
inline const Text kServerConnectionFailed = Cp1254FromUtf8(u8"Sunucu Bağlantı Hatası.");
// Followed by the back office's reason.
inline const Text kSignInRefused = Cp1254FromUtf8(u8"Girişte Hata Oluştu : ");
inline const Text kChromeNotFound = Cp1254FromUtf8(u8"Google Chrome Tarayıcısına Ulaşılamadı.!");
inline const Text kFirefoxNotFound = Cp1254FromUtf8(u8"Mozilla Firefox Tarayıcısına Ulaşılamadı.!");
inline const Text kAddressNotHandedOver = Cp1254FromUtf8(u8"Portal Adresi Tarayıcıya Aktarılamadı.!");

// A new version is published but the updater could not be started.
inline Text UpdaterNotStarted(const Text& updaterPath) {
  return Cp1254FromUtf8(u8"Tovira B2b'nin yeni sürümü yayımlandı, ancak güncelleyici başlatılamadı:\r\n") +
         updaterPath +
         Cp1254FromUtf8(
             u8"\r\n\r\nBayinize şunu bildirin: \"ToviraB2bTm.exe, ToviraB2b.exe ile aynı klasörde "
             u8"olmalı\".");
}

}  // namespace user_texts

/*
 * Turns a failed request step or a rejected answer into a thrown HttpError. A WinHTTP error code
 * is mapped twice, to words for the message and to an HttpCause; a refusal decided by the client
 * itself brings its own cause and reason. Neither path returns to its caller.
 */
#include "platform/win32/WinHttpErrors.h"

#include <winhttp.h>

#include <string>

#include "platform/Errors.h"
#include "platform/win32/Win32Errors.h"

Text WinHttpErrorText(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:  // what Wine reports
      return "the time limit ran out";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server name could not be resolved";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "no connection to the server could be made";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "the connection was reset or closed";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "the server's answer could not be read";
    case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW: return "the answer's headers are too long";
    case ERROR_WINHTTP_INVALID_URL: return "the address is not valid";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "the address's scheme is not http or https";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return "the server's certificate failed the system's checks";
    // Any other code gets the system's own text, so the message still says something.
    default: return SystemErrorText(code);
  }
}

// Matches more certificate codes than WinHttpErrorText does: 12157 gives Certificate here, while
// its words come from SystemErrorText.
HttpCause WinHttpCause(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT: return HttpCause::TimedOut;
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:  // 12037
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:    // 12038
    case 12039:
    case 12040:
    case 12041:
    case 12042:
    case 12043:
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:  // 12044
    case ERROR_WINHTTP_SECURE_INVALID_CA:        // 12045
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:   // 12057
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:     // 12157
    case ERROR_WINHTTP_SECURE_INVALID_CERT:      // 12169
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:      // 12170
    case ERROR_WINHTTP_SECURE_FAILURE:           // 12175
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:  // 12179
      return HttpCause::Certificate;
    default: return HttpCause::Transport;
  }
}

// For example, "connecting" with 12029 reads "HTTP request failed (connecting): no connection to
// the server could be made [WinHTTP 12029]", with cause Transport.
[[noreturn]] void Fail(const char* step, DWORD code) {
  throw HttpError("HTTP request failed (" + std::string(step) + "): " + WinHttpErrorText(code) + " [WinHTTP " +
                      std::to_string(code) + "]",
                  WinHttpCause(code), "WinHTTP", code);
}

// No system call failed here, so the API name stays empty and the code 0; a refused redirect, say,
// passes its status 302.
[[noreturn]] void Fail(HttpCause cause, const Text& reason, unsigned status) {
  throw HttpError("HTTP request failed: " + reason, cause, {}, 0, status);
}

#include "platform/win32/WinHttpClient.h"

#include "platform/Errors.h"

WinHttpClient::WinHttpClient(const THttpLimits& limits) : limits_(limits) {}
WinHttpClient::~WinHttpClient() = default;
Text WinHttpClient::Get(const Text&) { throw HttpError("not built yet"); }

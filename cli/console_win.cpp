#include "cli/console.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

void PrepareStandardStreams() {
  // Text mode would turn every line feed into CR LF, and end a picture read
  // from standard input at its first byte 26.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
}

bool WriteStandardOutput(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

bool StandardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

std::optional<TerminalSize> StandardOutputTerminalSize() { return std::nullopt; }

void EnableTerminalColors() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // Only a console window answers GetConsoleMode; files and pipes take the bytes as they are.
  if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode)) {
    SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool WriteTextToStandardOutput(std::string_view bytes, std::string_view utf8) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // Only a console window answers GetConsoleMode; files and pipes get the bytes.
  if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return WriteStandardOutput(bytes);
  std::fflush(stdout);
  const int length = static_cast<int>(utf8.size());
  const int wide_length = length == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  if (wide_length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), wide_length);
  // The console takes a limited amount per call.
  constexpr std::size_t kChunk = 8192;
  for (std::size_t at = 0; at < wide.size(); at += kChunk) {
    const DWORD count = static_cast<DWORD>(std::min(kChunk, wide.size() - at));
    DWORD written = 0;
    if (!WriteConsoleW(out, wide.data() + at, count, &written, nullptr) || written != count) return false;
  }
  return true;
}

namespace {

std::string Narrowed(const wchar_t* wide, UINT code_page) {
  const int length = WideCharToMultiByte(code_page, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, wide, -1, narrow.data(), length, nullptr, nullptr);
  narrow.pop_back();  // the terminating null
  return narrow;
}

}  // namespace

std::vector<std::string> ArgumentsInUtf8(const std::vector<std::string>& args) {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count), LocalFree);
  std::vector<std::string> utf8 = args;
  // The wide list holds the program and the command before the arguments.
  if (!wide || count != static_cast<int>(args.size()) + 2) return utf8;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const wchar_t* argument = wide.get()[i + 2];
    // The C runtime made argv the same way; where the two split the command
    // line differently, the argument stays as argv has it.
    if (Narrowed(argument, CP_ACP) == args[i]) utf8[i] = Narrowed(argument, CP_UTF8);
  }
  return utf8;
}

// Text between this program's UTF-8 and Windows's UTF-16, for the Windows
// implementation of the layer alone.
#ifndef QUORL_OS_WINDOWS_UNICODE_H_
#define QUORL_OS_WINDOWS_UNICODE_H_

#include <windows.h>

#include <string>
#include <string_view>

namespace quorl {

// Returns `text`, bytes of the code page `code_page` (UTF-8 unless told
// otherwise), as UTF-16.
inline std::wstring wide(std::string_view text, UINT code_page = CP_UTF8) {
  if (text.empty()) return L"";
  const int length = static_cast<int>(text.size());
  const int size =
      MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return L"";
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), length, result.data(), size);
  return result;
}

// Returns UTF-16 `text` as UTF-8.
inline std::string narrow(std::wstring_view text) {
  if (text.empty()) return "";
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr,
                                       0, nullptr, nullptr);
  if (size <= 0) return "";
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), size,
                      nullptr, nullptr);
  return result;
}

}  // namespace quorl

#endif  // QUORL_OS_WINDOWS_UNICODE_H_

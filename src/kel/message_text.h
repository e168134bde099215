// message_text.h: outside bytes made fit to show in an error message.
//
// Names in messages come from scripts, archives and command lines and may
// hold any byte. EscapeForMessage keeps printable ASCII and well-formed UTF-8
// as they are and writes every other byte (control bytes, NUL, DEL, bytes
// that are not part of a valid UTF-8 sequence) as \xHH, so a message never
// carries a raw control byte to a terminal or a message box. A backslash
// stays as it is: Windows-style names (".\tolvex_a.TSB") read as written.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::string EscapeForMessage(std::string_view bytes);

// EscapeForMessage of at most the first `limit` bytes (cut at a character
// boundary); a longer text ends in "... (N bytes)", so a message quoting a
// huge word stays short.
inline constexpr size_t kQuotedBytes = 60;
std::string ExcerptForMessage(std::string_view bytes, size_t limit = kQuotedBytes);
